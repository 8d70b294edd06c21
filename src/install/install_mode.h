// The install mode (all users or the current user) of an earlier
// installation, for a re-install that keeps it.
#pragma once

// The product key's "AllUsers" value: "B" all users, any other text the
// current user. A removal that stopped part-way may have taken that value
// (the product key goes first) and left the rest; then the install log in
// g_setup.installDir tells (TavUnInst.log, else install.log): its last
// "Made Dir: " entry, the program group, lying below the all-users
// programs folder means all users, below the current user's the current
// user. Where neither says, fallback.
bool PreviousAllUsers(bool fallback);
