/*
 * Cuts a program's file into consecutive runs by its section table. Sections are first collected
 * and sorted by file offset, then one walk emits them and fills each hole before, between or after
 * them with a part of its own.
 */
#include "loader/program_parts.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "loader/bundle_format.h"

namespace bundle {

bool SplitProgram(const std::string& file, std::vector<ProgramPart>* parts) {
    parts->clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (ImageEnd(bytes, std::min<size_t>(file.size(), 4096)) == 0) return false;
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    memcpy(&dos, bytes, sizeof dos);
    memcpy(&nt, bytes + dos.e_lfanew, sizeof nt);
    if (nt.FileHeader.Machine != IMAGE_FILE_MACHINE_I386) return false;
    // The table follows the optional header, whose length the file states itself.
    const size_t table = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    std::vector<ProgramPart> sections;
    for (size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER header;
        memcpy(&header, bytes + table + i * sizeof header, sizeof header);
        const uint64_t from = header.PointerToRawData;
        // A section said to run past the file's end is cut there; one left with no bytes is
        // skipped.
        const uint64_t to = std::min<uint64_t>(from + header.SizeOfRawData, file.size());
        if (header.SizeOfRawData == 0 || from >= to) continue;
        ProgramPart part;
        part.offset = from;
        part.size = to - from;
        // A name of all 8 bytes has no ending zero, hence strnlen.
        part.kind.assign(reinterpret_cast<const char*>(header.Name), strnlen(reinterpret_cast<const char*>(header.Name), 8));
        part.code = (header.Characteristics & IMAGE_SCN_CNT_CODE) != 0;
        sections.push_back(part);
    }
    std::sort(sections.begin(), sections.end(),
              [](const ProgramPart& a, const ProgramPart& b) { return a.offset < b.offset; });
    // The end of what is covered so far: with sections at 1024..5120 and 5120..6144 of 7000 bytes,
    // "headers" gets 1024 bytes and "after" 856.
    uint64_t at = 0;
    for (const ProgramPart& section : sections) {
        if (section.offset < at) {
            // Earlier parts may already be in the list.
            parts->clear();
            return false;
        }
        if (section.offset > at) {
            ProgramPart gap;
            gap.offset = at;
            gap.size = section.offset - at;
            gap.kind = at == 0 ? "headers" : "between";
            parts->push_back(gap);
        }
        parts->push_back(section);
        at = section.offset + section.size;
    }
    if (at < file.size()) {
        ProgramPart rest;
        rest.offset = at;
        rest.size = file.size() - at;
        rest.kind = at == 0 ? "headers" : "after";
        parts->push_back(rest);
    }
    return !parts->empty();
}

}  // namespace bundle
