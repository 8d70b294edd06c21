/*
 * Creates folders, one kind with a private access list, and deletes whole trees. MakePrivateFolder
 * builds a PrivateFolderSecurity, asks its name source for names and lets CreateDirectoryW decide
 * whether a name is free; RandomFolderName can serve as that source. MakeFolderChain stands apart
 * and gives its folders default security. RemoveTree empties a real folder through EmptyFolder,
 * deepest entries first, and judges success by whether the folder itself could be removed.
 */
#include "loader/unpack_folder.h"

#include <wincrypt.h>

#include <cwchar>

#include "platform/handles.h"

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

bool AllowFullControl(ACL* acl, PSID sid) {
    return AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                                 sid) != FALSE;
}

}  // namespace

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

PrivateFolderSecurity::PrivateFolderSecurity() {
    DWORD adminSize = sizeof m_admins;
    DWORD systemSize = sizeof m_system;
    ACL* acl = reinterpret_cast<ACL*>(m_acl);
    // The account's SID lies in m_user once it has been read.
    auto user = [this] { return reinterpret_cast<TOKEN_USER*>(m_user)->User.Sid; };
    // The order matters: user() can be called only after CurrentUserSid has filled m_user, and the
    // list must be initialized before entries are added. The entries copy their SIDs, but the
    // descriptor keeps a pointer to m_acl, so this object has to outlive its use. Three entries
    // need at most 8 + 3 * (8 + 68) = 236 bytes.
    if (!CurrentUserSid(m_user, sizeof m_user) ||
        !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, m_admins, &adminSize) ||
        !CreateWellKnownSid(WinLocalSystemSid, nullptr, m_system, &systemSize) ||
        !InitializeAcl(acl, sizeof m_acl, ACL_REVISION) || !AllowFullControl(acl, m_admins) ||
        !AllowFullControl(acl, m_system) || !AllowFullControl(acl, user()) ||
        !InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) ||
        // Protected: nothing granted on the temporary folder reaches in.
        !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        // A failure without an error code must still leave m_error nonzero, or ok() would be true.
        m_error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    }
}

std::wstring MakePrivateFolder(const std::wstring& parent, FolderNameSource source, void* context, DWORD* error) {
    PrivateFolderSecurity security;
    if (!security.ok()) {
        *error = security.error();
        return std::wstring();
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, security.descriptor(), FALSE};
    std::wstring base = parent;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring name;
        if (!source(context, &name)) {
            *error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
            return std::wstring();
        }
        const std::wstring path = base + name;
        // CreateDirectoryW makes the folder or fails: one of that name left
        // by anyone else is never taken over.
        if (CreateDirectoryW(path.c_str(), &attributes)) return path;
        *error = GetLastError();
        // Access denied also moves on to the next name, since a name whose old entry is still
        // being deleted gives that error. A success after failed tries doesn't clear error, so
        // callers go by the returned path.
        if (*error != ERROR_ALREADY_EXISTS && *error != ERROR_FILE_EXISTS && *error != ERROR_ACCESS_DENIED)
            return std::wstring();
    }
    return std::wstring();
}

bool MakeFolderChain(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t cut = folder.find_last_of(L"\\/");
    // The recursion stops below a drive: "C:\a\b" makes "C:\a" first, whose parent "C:" isn't
    // tried. Its result is ignored, because a missing parent makes CreateDirectoryW below fail
    // anyway.
    if (cut != std::wstring::npos && cut > 0 && folder[cut - 1] != L':' && folder[cut - 1] != L'\\')
        MakeFolderChain(folder.substr(0, cut));
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

namespace {

void EmptyFolder(const std::wstring& folder, int depth) {
    // Whatever is left here makes removing the folders above it fail, so RemoveTree returns false.
    if (depth > 64) return;  // deeper than any bundle makes
    WIN32_FIND_DATAW found;
    platform::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction or folder link is removed as a link; what it
            // points at stays untouched.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) EmptyFolder(path, depth + 1);
            // (Wine shows a Linux link to a folder as such a link, and
            // deletes it only as a file.)
            if (!RemoveDirectoryW(path.c_str()) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                DeleteFileW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(find.get(), &found));
}

}  // namespace

bool RemoveTree(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A link in place of the folder isn't gone into; a plain file fails at RemoveDirectoryW and
    // gives false.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        EmptyFolder(folder, 0);
    return RemoveDirectoryW(folder.c_str()) != FALSE;
}

}  // namespace loader
