// The test build's seam for a person without administrator rights: linked
// into a variant of setup.exe before the program's code, this definition
// takes the place of the token check, so that every run holds no rights.
// The request for them goes through the shell as in the real program; Wine
// starts the program without a prompt. (Wine gives every process an
// elevated token, so no real run of the program there lacks rights.)
#include "platform/elevation.h"

namespace platform {

bool HoldsAdminRights() { return false; }

}  // namespace platform
