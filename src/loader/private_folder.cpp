/*
 * Makes a new folder with an access list of its own and hands it back held open. MakePrivateFolder
 * first turns the text from PrivateFolderSddl into a descriptor, then draws random names until
 * CreateDirectoryW accepts one. The descriptor goes into that same call, so the folder never
 * exists with inherited rights. After a failure the path stays empty and error says why.
 */
#include "loader/private_folder.h"

#include <sddl.h>

namespace loader {

namespace {

typedef BOOLEAN(WINAPI* GenRandomFn)(PVOID, ULONG);

// The string form of the account this process runs as; empty when unknown.
std::wstring CurrentUserSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::wstring();
    platform::KernelHandle token(raw);
    DWORD size = 0;
    // The first call passes no buffer and just learns the size. The data holds both the TOKEN_USER
    // and the SID it points to, so the buffer has to live until the SID is converted to text.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return std::wstring();
    // The extra character covers the rounding of an odd size: 45 bytes give 23 characters, which
    // is 46 bytes.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!GetTokenInformation(token.get(), TokenUser, &buffer[0], size, &size)) return std::wstring();
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(&buffer[0])->User.Sid, &text)) return std::wstring();
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

// The descriptor of PrivateFolderSddl, freed once.
class FolderSecurity {
public:
    FolderSecurity() {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PrivateFolderSddl().c_str(), SDDL_REVISION_1,
                                                                  &m_descriptor, nullptr))
            m_descriptor = nullptr;
    }
    ~FolderSecurity() {
        if (m_descriptor != nullptr) LocalFree(m_descriptor);
    }
    // A copy would free the same descriptor twice.
    FolderSecurity(const FolderSecurity&) = delete;
    FolderSecurity& operator=(const FolderSecurity&) = delete;
    PSECURITY_DESCRIPTOR get() const { return m_descriptor; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

}  // namespace

std::wstring PrivateFolderSddl() {
    const std::wstring user = CurrentUserSid();
    std::wstring sddl = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
    // An unknown account still leaves a valid list of two entries, so making the folder can go on.
    if (!user.empty()) sddl += L"(A;OICI;FA;;;" + user + L")";
    return sddl;
}

bool SystemRandom(void* buffer, DWORD size) {
    // RtlGenRandom, exported by advapi32 as SystemFunction036.
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    auto generate = reinterpret_cast<GenRandomFn>(
        reinterpret_cast<void*>(advapi != nullptr ? GetProcAddress(advapi, "SystemFunction036") : nullptr));
    return generate != nullptr && generate(buffer, size);
}

PrivateFolder MakePrivateFolder(const std::wstring& parent, RandomSource random) {
    PrivateFolder folder;
    FolderSecurity security;
    if (security.get() == nullptr) {
        folder.error = GetLastError();
        return folder;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, security.get(), FALSE};
    std::wstring base = parent;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    folder.error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char bytes[8];
        if (!random(bytes, sizeof bytes)) {
            folder.error = ERROR_GEN_FAILURE;
            return folder;
        }
        std::wstring path = base + L"tav";
        for (unsigned char b : bytes) {
            // High half first: byte 0xA7 adds "a7", so 8 bytes give 16 digits.
            path += L"0123456789abcdef"[b >> 4];
            path += L"0123456789abcdef"[b & 15];
        }
        // Fails with ERROR_ALREADY_EXISTS for anything of that name, which
        // is then left alone.
        if (!CreateDirectoryW(path.c_str(), &attributes)) {
            folder.error = GetLastError();
            if (folder.error == ERROR_ALREADY_EXISTS) continue;
            return folder;
        }
        // Backup semantics are needed to open a folder at all, and the reparse flag opens the
        // entry itself rather than a link's target.
        folder.hold.reset(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!folder.hold) {
            // Read before RemoveDirectoryW, which can replace the thread's last error.
            folder.error = GetLastError();
            RemoveDirectoryW(path.c_str());
            return folder;
        }
        folder.path = path;
        folder.error = 0;
        return folder;
    }
    return folder;
}

}  // namespace loader
