#include "platform/sha256.h"

#include <wincrypt.h>

namespace platform {

Sha256::Sha256() {
    // A context of its own without keys: nothing is read from or written to
    // the user's key store.
    if (!CryptAcquireContextW(&m_provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
        m_provider = 0;
        return;
    }
    m_ok = CryptCreateHash(m_provider, CALG_SHA_256, 0, 0, &m_hash) != FALSE;
    if (!m_ok) m_hash = 0;
}

Sha256::~Sha256() {
    if (m_hash) CryptDestroyHash(m_hash);
    if (m_provider) CryptReleaseContext(m_provider, 0);
}

void Sha256::Add(const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    // CryptHashData takes a 32-bit count.
    while (m_ok && size > 0) {
        const DWORD piece = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        m_ok = CryptHashData(m_hash, bytes, piece, 0) != FALSE;
        bytes += piece;
        size -= piece;
    }
}

bool Sha256::Finish(unsigned char digest[kSize]) {
    DWORD size = kSize;
    if (!m_ok || !CryptGetHashParam(m_hash, HP_HASHVAL, digest, &size, 0) || size != kSize) {
        m_ok = false;
        return false;
    }
    return true;
}

}  // namespace platform
