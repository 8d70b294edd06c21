/*
 * Keeps one table for all callers, so a swapped entry reaches every later call.
 */
#include "platform/file_calls.h"

namespace platform {

FileCalls& Calls() {
    static FileCalls calls;
    return calls;
}

}  // namespace platform
