// SHA-256 through Windows' own cryptography (CryptoAPI's AES provider, which
// every Windows since XP SP3 has and which advapi32, a library Windows always
// takes from its system folder, opens).
#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <cstdint>

namespace bundle {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when the provider or the hash couldn't be made (GetLastError
    // tells why); every call then fails.
    bool valid() const { return m_hash != 0; }
    bool Update(const void* data, size_t size);
    // The digest; the object takes no more data afterwards.
    bool Finish(uint8_t (&digest)[32]);

private:
    HCRYPTPROV m_provider = 0;
    HCRYPTHASH m_hash = 0;
};

// The SHA-256 of size bytes of file from offset on, read in large pieces;
// false when the file is shorter or can't be read.
bool Sha256OfFileRange(HANDLE file, uint64_t offset, uint64_t size, uint8_t (&digest)[32]);

}  // namespace bundle
