// The parts of a 32-bit x86 program's file, for the bundle writer: LZMA
// packs a release of many programs best with like parts together (all
// code, then all data, ...), in parts of the bundle's stream (bundle_format.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

struct ProgramPart {
    uint64_t offset = 0;  // in the file
    uint64_t size = 0;
    std::string kind;     // which parts of other programs it goes with
    bool code = false;    // a section of machine code
};

// The parts of file, which together cover it once, in the order of their
// offsets: the headers, each section's bytes (kind: the section's name),
// what lies between them, what follows the last. False, with no parts, for
// anything but a 32-bit x86 program with sections that don't overlap.
bool SplitProgram(const std::string& file, std::vector<ProgramPart>* parts);

}  // namespace bundle
