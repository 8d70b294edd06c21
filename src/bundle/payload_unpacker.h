// Unpacking a bundle's payload (bundle_format.h) into a folder: the LZMA
// stream decoded piece by piece with the LZMA SDK's decoder, each record's
// folder made and file written as the stream goes, through the wide calls
// of Windows. Check the payload (payload_location.h) first: the unpacker
// trusts nothing of it, but a payload that fails half-way has already
// written its first files.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "bundle/payload_location.h"

namespace bundle {

// Told how far the unpacking is, between pieces (a few hundred KB apart):
// advance(context, bytes unpacked, bytes in all), when advance isn't null.
struct UnpackProgress {
    void (*advance)(void* context, uint64_t done, uint64_t total) = nullptr;
    void* context = nullptr;
    void Advance(uint64_t done, uint64_t total) const {
        if (advance != nullptr) advance(context, done, total);
    }
};

enum class UnpackResult {
    kDone,
    kDamaged,      // the stream or a record isn't what a writer makes
    kReadFailed,   // reading the bundle failed (error says why)
    kWriteFailed,  // a folder or file couldn't be made or written (error, path)
};

struct UnpackOutcome {
    UnpackResult result = UnpackResult::kDone;
    DWORD error = 0;
    std::wstring path;  // the folder or file that failed
    unsigned files = 0;
    unsigned folders = 0;
};

// Unpacks the payload of file at place into folder, which must exist. A
// file already there is replaced when replaceExisting, else its record fails
// the unpacking (a folder of this run's own making holds none).
UnpackOutcome UnpackPayload(HANDLE file, const PayloadPlace& place, const std::wstring& folder,
                            bool replaceExisting, const UnpackProgress& progress = UnpackProgress());

// Whether name is a record's name that stays inside its folder: parts
// separated by "\", none empty, "." or "..", none with a drive, "/",
// control characters or the characters Windows refuses in names.
bool IsSafeRecordName(const std::string& name);

}  // namespace bundle
