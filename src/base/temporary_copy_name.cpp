/*
 * Checks a lower-cased name's length, prefix and ending; "uni1.tmp", with eight characters, has
 * the shortest accepted length.
 */
#include "base/temporary_copy_name.h"

#include "platform/paths.h"

bool IsTemporaryCopyName(const std::string& name) {
    const std::string lower = platform::LowerAscii(name);
    return lower.size() > 7 && lower.compare(0, 3, "uni") == 0 &&
           lower.compare(lower.size() - 4, 4, ".tmp") == 0;
}
