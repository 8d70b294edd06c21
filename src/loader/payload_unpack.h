// Unpacking a checked payload (bundle_format.h) into a folder.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "loader/payload_check.h"

namespace loader {

enum class UnpackResult {
    kDone,
    kDamaged,       // the stream doesn't decode, or a record is malformed or unsafe
    kWriteFailed,   // a folder or file couldn't be made or written
};

// Called after each decoded piece and each file written, with the bytes of
// the record stream unpacked so far.
using UnpackProgress = void (*)(void* context, uint64_t done, uint64_t total);

// Unpacks the payload at place of file into root (an existing folder).
// With replace off every folder and file must be new (the folder was made
// for this run); with it on, existing ones are taken or overwritten. what
// names the failing record or step.
UnpackResult UnpackPayload(HANDLE file, const PayloadPlace& place, const std::wstring& root, bool replace,
                           UnpackProgress progress, void* context, std::wstring* what);

}  // namespace loader
