// The folder a bundle is unpacked into: new, made by this run, with a name
// nobody can guess, and writable only by the administrators, SYSTEM and the
// installing account, so that no un-elevated process can change the
// unpacked files before the elevated setup.exe runs them.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace loader {

// Fills size bytes of buffer with random bytes; false when it can't.
using RandomSource = bool (*)(void* buffer, DWORD size);

// The system's cryptographic random numbers (RtlGenRandom).
bool SystemRandom(void* buffer, DWORD size);

struct PrivateFolder {
    std::wstring path;  // empty when none could be made
    // The folder held open without delete sharing while the run needs it:
    // nobody can rename it away and put another folder in its place (an
    // un-elevated process may rename entries of its own temporary folder).
    platform::KernelHandle hold;
    DWORD error = 0;  // why none could be made
};

// The security descriptor the folder is made with, in the system's string
// form: a list of access of its own (protected: nothing inherited from the
// temporary folder, whose owner may be an un-elevated user) that grants
// everything to the administrators, SYSTEM and the account this process runs
// as, and nothing to anyone else; passed on to what is made inside.
std::wstring PrivateFolderSddl();

// Makes "<parent>\tav" followed by 16 random hexadecimal digits. A name
// already taken (by a folder or a file) is never used, not even when it is
// empty: another name is drawn, up to 16 times.
PrivateFolder MakePrivateFolder(const std::wstring& parent, RandomSource random = SystemRandom);

}  // namespace loader
