/*
 * Tells why a line that isn't an entry still resembles one: each known prefix is compared without
 * its trailing space and in any letter case, and the first departure from the exact spelling
 * becomes the message.
 */
#include "entry_spelling.h"

#include <cstring>

#include "log/install_log.h"

namespace reltool {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const char* text, const char* start, size_t n) {
    // A NUL in text ends the comparison, so a line shorter than n isn't read past its end.
    for (size_t i = 0; i < n; ++i)
        if (text[i] == '\0' || LowerAscii(text[i]) != LowerAscii(start[i])) return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string WhyNotAnEntry(const char* line) {
    const char* text = line;
    while (*text != '\0' && static_cast<unsigned char>(*text) <= 32) ++text;
    for (const char* prefix : kEntryPrefixes) {
        // The prefix without its trailing space: "File Copy:".
        const size_t core = strlen(prefix) - 1;
        if (!StartsWithNoCase(text, prefix, core)) continue;
        const std::string written(text, core);
        // Position is tested before letter case, so "  file copy: a" is told only about its first
        // character.
        if (text != line) return "the prefix " + Quoted(prefix) + " must start at the first character";
        if (strncmp(text, prefix, core) != 0)
            return "it begins with " + Quoted(written) + ", but the prefix is " + Quoted(prefix) +
                   " in exactly this letter case";
        if (text[core] == '\0') return Quoted(written) + " names nothing";
        if (text[core] != ' ') return "the prefix " + Quoted(prefix) + " ends with a space";
    }
    return std::string();
}

}  // namespace reltool
