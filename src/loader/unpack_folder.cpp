#include "loader/unpack_folder.h"

#include <sddl.h>
#include <wincrypt.h>

#include <cwchar>
#include <vector>

#include "loader/relative_files.h"

namespace loader {

namespace {

// The SID of the account the process runs as, in storage of the caller.
bool CurrentUserSid(unsigned char* storage, DWORD size) {
    // TOKEN_USER comes first in storage and its Sid points further into the same bytes, so the
    // storage must not move while the SID is used. Too small a size makes the call fail.
    platform::KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
    DWORD needed = 0;
    return GetTokenInformation(token.get(), TokenUser, storage, size, &needed) != FALSE;
}

bool Allow(ACL* acl, DWORD access, PSID sid) {
    return AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, access, sid) != FALSE;
}

// The folder's own access to what it holds: listing, and deleting it.
constexpr ACCESS_MASK kTreeAccess = DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr ACCESS_MASK kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool RunsElevated() {
    platform::KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool RandomFolderName(void*, std::wstring* name) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    unsigned char random[8];
    const bool ok = CryptGenRandom(provider, sizeof random, random) != FALSE;
    CryptReleaseContext(provider, 0);
    if (!ok) return false;
    wchar_t text[24] = L"Tav";
    // The count of 3 takes two digits and the terminator, which the next round overwrites: byte
    // 0x0A gives "0A", and the last terminator lands at index 19 of 24.
    for (size_t i = 0; i < sizeof random; ++i) _snwprintf(text + 3 + 2 * i, 3, L"%02X", random[i]);
    *name = text;
    return true;
}

bool IsUnpackFolderName(const std::wstring& name) {
    if (name.size() != 19 || name.compare(0, 3, L"Tav") != 0) return false;
    for (size_t i = 3; i < name.size(); ++i)
        if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'A' && name[i] <= L'F'))) return false;
    return true;
}

PrivateFolderSecurity::PrivateFolderSecurity(FolderAccess access, bool elevated) {
    DWORD adminSize = sizeof m_admins;
    DWORD systemSize = sizeof m_system;
    DWORD everyoneSize = sizeof m_everyone;
    ACL* acl = reinterpret_cast<ACL*>(m_acl);
    const bool withUser = access == FolderAccess::kPrivate && !elevated;
    const bool withEveryone = access == FolderAccess::kEveryoneReads;
    // The account's SID lies in m_user once it has been read.
    auto user = [this] { return reinterpret_cast<TOKEN_USER*>(m_user)->User.Sid; };
    if ((withUser && !CurrentUserSid(m_user, sizeof m_user)) ||
        !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, m_admins, &adminSize) ||
        !CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system, &systemSize) ||
        !CreateWellKnownSid(WinWorldSid, nullptr, m_everyone, &everyoneSize) ||
        !InitializeAcl(acl, sizeof m_acl, ACL_REVISION) || !Allow(acl, FILE_ALL_ACCESS, m_admins) ||
        !Allow(acl, FILE_ALL_ACCESS, m_system) || (withUser && !Allow(acl, FILE_ALL_ACCESS, user())) ||
        (withEveryone && !Allow(acl, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, m_everyone)) ||
        !InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
        // Protected: nothing granted on the parent folder reaches in.
        !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        m_error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    }
}

std::wstring PrivateFolderSecurity::Text() {
    LPWSTR text = nullptr;
    if (!ok() || !ConvertSecurityDescriptorToStringSecurityDescriptorW(&m_descriptor, SDDL_REVISION_1,
                                                                       DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::wstring MakePrivateFolder(const std::wstring& parent, FolderNameSource source, void* context,
                               PrivateFolderSecurity* security, platform::KernelHandle* held, DWORD* error) {
    if (!security->ok()) {
        *error = security->error();
        return std::wstring();
    }
    std::wstring base = parent;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring name;
        if (!source(context, &name)) {
            *error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
            return std::wstring();
        }
        const std::wstring path = base + name;
        // Made and opened in one call, so there is no moment in which the
        // folder exists unheld or with another access list, and one of that
        // name left by anyone else is never taken over. Shared for reading
        // and writing (the unpacking and setup.exe work inside), never for
        // deleting: the folder can't be renamed away while held.
        // The handle itself has no delete access: a process started with
        // the folder as its current one opens it shared for reading and
        // writing only, which such a handle would conflict with.
        *held = OpenRelative(nullptr, path, OpenKind::kNewFolder, kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             security->descriptor(), error);
        if (*held) return path;
        if (*error != ERROR_ALREADY_EXISTS && *error != ERROR_FILE_EXISTS && *error != ERROR_ACCESS_DENIED)
            return std::wstring();
    }
    return std::wstring();
}

bool WriteMarker(HANDLE folder, DWORD* error) {
    platform::KernelHandle marker =
        OpenRelative(folder, kMarkerName, OpenKind::kNewFile, GENERIC_WRITE, 0, nullptr, error);
    DWORD written = 0;
    const DWORD size = sizeof kMarkerText - 1;
    if (marker && WriteFile(marker.get(), kMarkerText, size, &written, nullptr) && written == size) return true;
    if (marker) *error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    return false;
}

platform::KernelHandle HoldFile(HANDLE folder, const std::wstring& name, DWORD* error) {
    platform::KernelHandle file =
        OpenRelative(folder, name, OpenKind::kExistingFile, GENERIC_READ, FILE_SHARE_READ, nullptr, error);
    BY_HANDLE_FILE_INFORMATION info;
    if (file && (!GetFileInformationByHandle(file.get(), &info) ||
                 (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)) {
        *error = ERROR_BAD_FILE_TYPE;
        file.reset();
    }
    return file;
}

bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeFolderChain(const std::wstring& folder, PrivateFolderSecurity* security) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    const size_t cut = folder.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && folder[cut - 1] != L':' && folder[cut - 1] != L'\\' &&
        !MakeFolderChain(folder.substr(0, cut), security))
        return false;
    SECURITY_ATTRIBUTES given = {sizeof given, security ? security->descriptor() : nullptr, FALSE};
    return CreateDirectoryW(folder.c_str(), &given) != FALSE;
}

namespace {

bool RemoveBelow(HANDLE folder, int depth) {
    if (depth > 64) return false;  // deeper than any bundle makes
    std::vector<ListedEntry> entries;
    if (!ListHeldFolder(folder, &entries)) return false;
    bool all = true;
    for (const ListedEntry& listed : entries) {
        DWORD error = 0;
        platform::KernelHandle entry =
            OpenRelative(folder, listed.name, OpenKind::kExistingAny, kTreeAccess, kShareAll, nullptr, &error);
        BY_HANDLE_FILE_INFORMATION info;
        if (!entry || !GetFileInformationByHandle(entry.get(), &info)) {
            all = false;
            continue;
        }
        const DWORD attributes = info.dwFileAttributes;
        const bool link = ((attributes | listed.attributes) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            // Where Wine differs from Windows: a Linux link is listed as a
            // link but opened as its target. Nothing is done through such a
            // handle; on Windows the link itself is open and is deleted.
            all = false;
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            FILE_BASIC_INFO basic = {};
            basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof basic);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !link && !RemoveBelow(entry.get(), depth + 1)) all = false;
        if (!DeleteByHandle(entry.get())) all = false;
    }
    return all;
}

}  // namespace

bool EmptyHeldFolder(HANDLE folder) { return RemoveBelow(folder, 0); }

bool RemoveHeldTree(HANDLE folder) {
    RemoveBelow(folder, 0);
    return DeleteByHandle(folder);
}

bool RemoveTree(const std::wstring& folder) {
    const DWORD pathAttributes = GetFileAttributesW(folder.c_str());
    if (pathAttributes == INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = 0;
    platform::KernelHandle held =
        OpenRelative(nullptr, folder, OpenKind::kExistingAny, kTreeAccess, kShareAll, nullptr, &error);
    BY_HANDLE_FILE_INFORMATION info;
    if (!held || !GetFileInformationByHandle(held.get(), &info)) return false;
    if ((pathAttributes | info.dwFileAttributes) & FILE_ATTRIBUTE_REPARSE_POINT)
        // (Wine: a Linux link opened as its target; left alone.)
        return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && DeleteByHandle(held.get());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveHeldTree(held.get());
    return DeleteByHandle(held.get());
}

}  // namespace loader
