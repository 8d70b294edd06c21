/*
 * Hashes memory or a stretch of a file with CryptoAPI. The constructor opens a provider and a
 * hash, Update feeds it and Finish reads the digest; a zero m_hash marks failed construction and
 * makes both return false. Sha256OfFileRange runs that sequence over a file and moves its file
 * pointer.
 */
#include "bundle/sha256.h"

#include <vector>

namespace bundle {

Sha256::Sha256() {
    // Hashing needs no stored keys, so no key container is opened, and no window may appear.
    if (!CryptAcquireContextW(&m_provider, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
        m_provider = 0;
        return;
    }
    if (!CryptCreateHash(m_provider, CALG_SHA_256, 0, 0, &m_hash)) m_hash = 0;
}

Sha256::~Sha256() {
    // The hash belongs to the provider and has to go first.
    if (m_hash != 0) CryptDestroyHash(m_hash);
    if (m_provider != 0) CryptReleaseContext(m_provider, 0);
}

bool Sha256::Update(const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        // CryptHashData takes a 32-bit length, so larger input is split: 0x50000000 bytes go as
        // 0x40000000 and 0x10000000.
        const DWORD piece = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        if (m_hash == 0 || !CryptHashData(m_hash, bytes, piece, 0)) return false;
        bytes += piece;
        size -= piece;
    }
    return m_hash != 0;
}

bool Sha256::Finish(uint8_t (&digest)[32]) {
    DWORD size = sizeof digest;
    return m_hash != 0 && CryptGetHashParam(m_hash, HP_HASHVAL, digest, &size, 0) && size == sizeof digest;
}

bool Sha256OfFileRange(HANDLE file, uint64_t offset, uint64_t size, uint8_t (&digest)[32]) {
    Sha256 hash;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!hash.valid() || !SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
    std::vector<uint8_t> buffer(1u << 20);
    while (size > 0) {
        const DWORD want = size < buffer.size() ? static_cast<DWORD>(size) : static_cast<DWORD>(buffer.size());
        DWORD got = 0;
        // A short read is fine and the loop asks for the rest; zero bytes mean the file ended
        // before the range did.
        if (!ReadFile(file, buffer.data(), want, &got, nullptr) || got == 0) return false;
        if (!hash.Update(buffer.data(), got)) return false;
        size -= got;
    }
    return hash.Finish(digest);
}

}  // namespace bundle
