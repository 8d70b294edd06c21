/*
 * Every caller shares one mutable table, built on first use.
 */
#include "platform/system_calls.h"

namespace platform {

SystemCalls& Calls() {
    static SystemCalls calls;
    return calls;
}

}  // namespace platform
