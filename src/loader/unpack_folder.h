// The folder a bundle is unpacked into, its access list, the handles that
// hold it while setup runs, and its removal.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace loader {

// Who may reach a folder the loader makes.
enum class FolderAccess {
    // The unpack folder: administrators and SYSTEM, and the running account
    // only when it runs without administrator rights. An elevated token
    // carries the same user SID as the person's un-elevated programs, so an
    // elevated run leaves that SID out: those programs can't change what
    // the elevated setup.exe runs and reads.
    kPrivate,
    // A folder made for -extract: administrators and SYSTEM may change it,
    // everyone may read and run what is in it.
    kEveryoneReads,
};

// Whether the process runs with administrator rights (an elevated token).
bool RunsElevated();

// The security descriptor of a folder the loader makes: an access list,
// protected from what its parent grants, passed on to everything made
// inside. Holds the storage the descriptor points into.
class PrivateFolderSecurity {
public:
    PrivateFolderSecurity(FolderAccess access, bool elevated);
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;
    // False (with error()) when the system couldn't make it.
    bool ok() const { return m_error == 0; }
    DWORD error() const { return m_error; }
    SECURITY_DESCRIPTOR* descriptor() { return &m_descriptor; }
    // The access list in the system's text form (SDDL), for the log; "?"
    // when it can't be had.
    std::wstring Text();

private:
    unsigned char m_user[256];
    unsigned char m_admins[SECURITY_MAX_SID_SIZE];
    unsigned char m_system[SECURITY_MAX_SID_SIZE];
    unsigned char m_everyone[SECURITY_MAX_SID_SIZE];
    unsigned char m_acl[1024];
    SECURITY_DESCRIPTOR m_descriptor;
    DWORD m_error = 0;
};

// The next name to try for a new folder; false when no more can be had.
using FolderNameSource = bool (*)(void* context, std::wstring* name);

// Makes a new folder in parent under a name from source, with security
// given as it is made, and opens it in the same call: held (the handle put
// in held) without delete sharing, it can't be renamed or deleted by
// anyone else until held is closed, not even through a right on the parent
// (a person's temporary folder lets them rename what lies in it). A name
// that already exists (a folder, a file, a link) is never used: the next
// one is tried, up to 16 names. The full path, or empty with error set.
std::wstring MakePrivateFolder(const std::wstring& parent, FolderNameSource source, void* context,
                               PrivateFolderSecurity* security, platform::KernelHandle* held, DWORD* error);

// An unpredictable name for MakePrivateFolder: "Tav" and 16 hexadecimal
// digits from the system's random numbers.
bool RandomFolderName(void* context, std::wstring* name);

// Whether name has the form RandomFolderName gives.
bool IsUnpackFolderName(const std::wstring& name);

// The marker file in every unpack folder, and its text: a folder left by a
// loader that was killed is recognised by it (leftover_folders.h).
constexpr wchar_t kMarkerName[] = L"TavLoader.unpack";
constexpr char kMarkerText[] = "Tavelon 6 setup files unpacked by the download; removed when setup ends\r\n";

// Writes the marker into the folder held as folder; false with error.
bool WriteMarker(HANDLE folder, DWORD* error);

// Opens name in the folder held as folder for reading, shared for reading
// only: while the handle is held nobody can write, replace, rename or
// delete the file. No handle (with error) when it isn't a plain file.
platform::KernelHandle HoldFile(HANDLE folder, const std::wstring& name, DWORD* error);

// Whether path exists and is a link or junction itself (looked at without
// following it).
bool IsLink(const std::wstring& path);

// Makes folder and its missing parents, each new one with security (null:
// what its parent passes on). True when it is a folder then; false when it
// or a part of its path is a link or junction, or it can't be made.
bool MakeFolderChain(const std::wstring& folder, PrivateFolderSecurity* security);

// Deletes everything in the folder held as folder (opened with list
// access); true when it is empty then. Each entry is opened through the
// folder's handle, as below.
bool EmptyHeldFolder(HANDLE folder);

// Deletes everything in the folder held as folder (opened with DELETE and
// list access), then the folder itself. Each entry is opened through the
// folder's handle without following a link, checked through its own handle
// and deleted through it: a link or junction is removed itself, never
// followed, and a folder renamed or relinked meanwhile can't redirect it.
// True when the folder is gone.
bool RemoveHeldTree(HANDLE folder);

// Opens folder (not following a link) and removes it as RemoveHeldTree
// does; a link there is removed itself. True when nothing is left.
bool RemoveTree(const std::wstring& folder);

}  // namespace loader
