// SHA-256 through the system's own cryptography (CryptoAPI's AES provider),
// for checking downloads and recording what a bundle holds.
#pragma once
#include <windows.h>

#include <cstddef>

namespace platform {

class Sha256 {
public:
    static constexpr size_t kSize = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when the system has no SHA-256 (Windows XP before SP3), or once
    // a step failed; the digest is then never complete.
    bool ok() const { return m_ok; }
    void Add(const void* data, size_t size);
    // Writes the 32 bytes of the digest; false when ok() is false.
    bool Finish(unsigned char digest[kSize]);

private:
    HCRYPTPROV m_provider = 0;
    HCRYPTHASH m_hash = 0;
    bool m_ok = false;
};

}  // namespace platform
