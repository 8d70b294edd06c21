// The x86 call converter: the 32-bit relative target of each CALL (E8 rel32)
// in machine code becomes the absolute one, so that the calls of one
// function, spread over a program, become equal bytes that LZMA finds as
// matches; decoding turns them back. Only targets within 16 MB of the call
// are converted, as code has them; what merely looks like a call in data is
// converted too, and comes back as it was.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bundle {

// Converts the calls in code[0, size), where code[0] lies at position of the
// converted stretch (positions count from its start). Returns how many
// bytes are final: the rest, at most 4, may start a call whose operand
// follows, and is given again with what follows; at the stretch's end it is
// left as it is. Encoding and decoding take the same decisions, so the
// pieces of a decoding may be of any size.
size_t ConvertX86Calls(unsigned char* code, size_t size, uint32_t position, bool encoding);

}  // namespace bundle
