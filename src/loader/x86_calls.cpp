#include "loader/x86_calls.h"

namespace bundle {

size_t ConvertX86Calls(unsigned char* code, size_t size, uint32_t position, bool encoding) {
    size_t i = 0;
    while (i + 5 <= size) {
        // The operand's top byte 0x00 or 0xFF: a target within 16 MB. The
        // converted operand keeps that form (25 bits, sign-extended), so
        // the decoder meets the same test at the same places.
        if (code[i] != 0xE8 || (code[i + 4] != 0x00 && code[i + 4] != 0xFF)) {
            ++i;
            continue;
        }
        uint32_t operand = uint32_t(code[i + 1]) | (uint32_t(code[i + 2]) << 8) | (uint32_t(code[i + 3]) << 16) |
                           (uint32_t(code[i + 4]) << 24);
        const uint32_t next = position + static_cast<uint32_t>(i) + 5;
        operand = encoding ? operand + next : operand - next;
        operand &= 0x01FFFFFFu;
        if (operand & 0x01000000u) operand |= 0xFF000000u;
        for (int k = 0; k < 4; ++k) code[i + 1 + k] = static_cast<unsigned char>(operand >> (8 * k));
        i += 5;
    }
    return i;
}

}  // namespace bundle
