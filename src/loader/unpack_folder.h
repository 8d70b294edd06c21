// The folder a bundle is unpacked into, and its removal.
#pragma once
#include <windows.h>

#include <string>

namespace loader {

// The security descriptor of a private folder: an access list, not
// inherited from the parent folder, that lets only the administrators,
// SYSTEM and the running account in (full control, passed on to everything
// made inside). Holds the storage the descriptor points into.
class PrivateFolderSecurity {
public:
    PrivateFolderSecurity();
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;
    // False (with error()) when the system couldn't make it.
    bool ok() const { return m_error == 0; }
    DWORD error() const { return m_error; }
    SECURITY_DESCRIPTOR* descriptor() { return &m_descriptor; }

private:
    unsigned char m_user[256];
    unsigned char m_admins[SECURITY_MAX_SID_SIZE];
    unsigned char m_system[SECURITY_MAX_SID_SIZE];
    unsigned char m_acl[1024];
    SECURITY_DESCRIPTOR m_descriptor;
    DWORD m_error = 0;
};

// The next name to try for a new folder; false when no more can be had.
using FolderNameSource = bool (*)(void* context, std::wstring* name);

// Makes a new folder in parent under a name from source, with the security
// of PrivateFolderSecurity, given as it is made (there is no moment in
// which it has another). A name that already exists (a folder, a
// file, a link) is never used: the next one is tried, up to 16 names. The
// full path, or empty with error set.
std::wstring MakePrivateFolder(const std::wstring& parent, FolderNameSource source, void* context, DWORD* error);

// An unpredictable name for MakePrivateFolder: "Tav" and 16 hexadecimal
// digits from the system's random numbers.
bool RandomFolderName(void* context, std::wstring* name);

// Makes folder and its missing parents; true when it is a folder then.
bool MakeFolderChain(const std::wstring& folder);

// Deletes folder and everything below it. A link or junction inside is
// removed itself, never followed. True when the folder is gone.
bool RemoveTree(const std::wstring& folder);

}  // namespace loader
