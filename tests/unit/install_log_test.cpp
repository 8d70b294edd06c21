// Writing and reading the lines of install logs and manifests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/install_log.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Pins down the log format byte by byte: what appending leaves in the file, and what reading makes
// of it. The reading tests write exact bytes into a temporary folder, open the file with
// OpenLogForReading and call ReadLogLine until it returns false, mostly through ReadPieces. The
// tests for appending and copying go the other way and compare the raw file content, so that the
// reader can't hide a wrong encoding or line break. A long line arrives as several pieces, which
// is why the tests speak of pieces and not of lines.
std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Every piece ReadLogLine returns for the file at path, in order.
std::vector<std::string> ReadPieces(const std::string& path) {
    std::vector<std::string> pieces;
    LogReader f = OpenLogForReading(path);
    // A file that can't be opened looks like an empty one to callers of this helper; a test that
    // needs the difference asks OpenLogForReading itself.
    if (!f) return pieces;
    // One buffer serves all calls, so each piece is copied into a string before the next call
    // overwrites it.
    char line[kLogLineBufferSize];
    while (ReadLogLine(f.get(), line)) pieces.push_back(line);
    return pieces;
}

// A piece holds up to 511 UTF-16 units, the line break counting as one. "File Copy: " is 11 units,
// so 499 letters make 510 and the break still fits. With two spaces the prefix is 12: 249 emoji of
// two units each bring it to 510, and the 250th, which would need unit 512, moves whole to the
// next piece.
TEST(ReadLogLine, CutsTrailingControlBytesAndSplitsLongLines) {
    TempFolder dir;
    const std::string longArgument(589, 'a');  // with the prefix: 600 characters
    struct Case {
        const char* note;
        std::string written;                 // bytes of one line in the file
        // Trailing characters of code 32 or less are cut, but the first character of a piece stays
        // whatever it is. Six spaces therefore give " ", and an empty line gives "\n" and not an
        // empty string.
        std::vector<std::string> pieces;     // what ReadLogLine gives for them
    } const cases[] = {
        {"600 characters arrive as 511 and the rest",
         "File Copy: " + longArgument + "\r\n",
         {"File Copy: " + longArgument.substr(0, 500), longArgument.substr(500)}},
        {"spaces, tabs and CR after the name",
         "File Copy: Tavlo6.exe  \t \t\r\r\n", {"File Copy: Tavlo6.exe"}},
        {"other bytes of 32 or less",
         std::string("Make Dir: Samples\x01\x1f\x0b\x0c \x7f\x10\x05\r\n"),
         {"Make Dir: Samples\x01\x1f\x0b\x0c \x7f"}},
        {"a line of the ANSI code page arrives in UTF-8, also at the end",
         "Shell Link: C:\\Gr\xfc\xdf" "e\\Tavelon \xe9.lnk\xa0\xff\r\n",
         {"Shell Link: C:\\Grüße\\Tavelon é.lnk\u00a0ÿ"}},
        {"a UTF-8 line of 510 characters and its break is one piece, whatever its bytes",
         "File Copy: " + Repeat("Ж", 499) + "\r\n", {"File Copy: " + Repeat("Ж", 499)}},
        {"a character outside the basic plane counts two, and isn't split",
         "File Copy:  " + Repeat("🎉", 250) + "\r\n",
         {"File Copy:  " + Repeat("🎉", 249), "🎉"}},
        {"only spaces keep the first", "      \r\n", {" "}},
        {"an empty line keeps its line break", "\r\n", {"\n"}},
        {"a lone tab", "\t\r\n", {"\t"}},
        {"inner white space stays", "File Copy:  a  b .txt\r\n", {"File Copy:  a  b .txt"}},
        {"last line without line break", "File Del: old*.txt", {"File Del: old*.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(dir / "case.log", c.written);
        EXPECT_EQ(ReadPieces(dir / "case.log"), c.pieces);
    }
}

TEST(ReadLogLine, LinesComeInFileOrderThenEnd) {
    TempFolder dir;
    // CR LF and a bare LF are mixed on purpose: both end a line, and neither leaves a trace in the
    // text before it.
    WriteFileText(dir / "TavUnInst.log",
                  "File Copy: Tavlo6.exe\r\n\r\nMake Dir: Samples\nMade Dir: C:\\G\r\n");
    const std::vector<std::string> expected = {"File Copy: Tavlo6.exe", "\n",
                                               "Make Dir: Samples", "Made Dir: C:\\G"};
    EXPECT_EQ(ReadPieces(dir / "TavUnInst.log"), expected);

    LogReader f = OpenLogForReading(dir / "TavUnInst.log");
    ASSERT_TRUE(f);
    char line[kLogLineBufferSize];
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(ReadLogLine(f.get(), line));
    // The end shows in the return value alone; an empty line in the middle still returns true,
    // with "\n" as its text.
    EXPECT_FALSE(ReadLogLine(f.get(), line));
}

TEST(ReadLogLine, TellsWhetherAPieceEndsItsLine) {
    TempFolder dir;
    // Fills a piece completely. The line break after it finds no room and arrives as a second
    // piece, and that one ends the line.
    const std::string a511(511, 'a');
    struct Case {
        const char* note;
        // The row with a NUL byte gives its length explicitly, as a string built from the bare
        // literal would stop at the NUL.
        std::string written;
        // False only for a piece whose line goes on in the next one; the end of the file ends a
        // line too.
        std::vector<bool> ended;  // per piece
    } const cases[] = {
        {"short lines", "File Copy: a\r\nFile Copy: b\r\n", {true, true}},
        {"a long line's first piece doesn't", a511 + "bbb\r\nc\r\n", {false, true, true}},
        {"exactly 511 characters: its line break comes alone", a511 + "\r\nc\r\n", {false, true, true}},
        {"the last line without a line break", "a\r\nb", {true, true}},
        {"a NUL byte doesn't hide the line break", std::string("a\0b\r\nc\r\n", 7), {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(dir / "case.log", c.written);
        LogReader f = OpenLogForReading(dir / "case.log");
        ASSERT_TRUE(f);
        char line[kLogLineBufferSize];
        std::vector<bool> ended;
        bool lineEnded = false;
        while (ReadLogLine(f.get(), line, &lineEnded)) ended.push_back(lineEnded);
        EXPECT_EQ(ended, c.ended);
    }
}

// A mark at the start selects UTF-8 or UTF-16. Without one, each line is judged by itself: valid
// UTF-8 is taken as such, anything else as the ANSI code page. That is what lets a log begin with
// ANSI lines and go on in UTF-8.
TEST(ReadLogLine, EveryEncodingAMakerOrAnOlderVersionWritesReadsTheSame) {
    TempFolder dir;
    const std::vector<std::string> expected = {"File Copy: Größe.txt", "Make Dir: Ωmega",
                                               "Made Dir: C:\\Алиса 下载 🎉"};
    // UTF-16 of the same three lines, little-endian with its mark.
    const std::wstring wide = L"File Copy: Gr\u00f6\u00dfe.txt\r\nMake Dir: \u03a9mega\r\n"
                              L"Made Dir: C:\\\u0410\u043b\u0438\u0441\u0430 \u4e0b\u8f7d "
                              L"\U0001F389\r\n";
    std::string utf16le = "\xff\xfe", utf16be = "\xfe\xff";
    // wchar_t has 16 bits on Windows, so U+1F389 is already the pair D83C DF89 here and is written
    // as two units: 3C D8 89 DF in little-endian order.
    for (wchar_t c : wide) {
        utf16le += static_cast<char>(c & 0xff);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xff);
    }
    const std::string utf8 = "File Copy: Größe.txt\r\nMake Dir: Ωmega\r\nMade Dir: C:\\Алиса 下载 🎉\r\n";
    struct Case {
        const char* note;
        std::string written;
        // The first four rows share one list, so a mark that slipped into the first piece would
        // fail its row.
        std::vector<std::string> pieces;
    } const cases[] = {
        {"UTF-8 without a mark", utf8, expected},
        {"UTF-8 with its mark", "\xef\xbb\xbf" + utf8, expected},
        {"UTF-16 little-endian with its mark", utf16le, expected},
        {"UTF-16 big-endian with its mark", utf16be, expected},
        {"an older version's ANSI log, appended to in UTF-8",
         "File Copy: Gr\xf6\xdf" "e.txt\r\nMake Dir: \xa9 2006\r\nMade Dir: C:\\Алиса 下载 🎉\r\n",
         {"File Copy: Größe.txt", "Make Dir: © 2006", "Made Dir: C:\\Алиса 下载 🎉"}},
        {"a line cut inside a UTF-8 sequence is taken as ANSI",
         "File Copy: a\xd0\r\n", {"File Copy: a\xc3\x90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(dir / "case.log", c.written);
        EXPECT_EQ(ReadPieces(dir / "case.log"), c.pieces);
    }
}

TEST(CopyLogAsUtf8, TheInstallLogStartsAsTheManifestInUtf8) {
    TempFolder dir;
    // The second line is ANSI although the file starts with the UTF-8 mark. The copy converts that
    // line, E9 becoming C3 A9, passes the first one through unchanged and drops the mark.
    WriteFileText(dir / "manifest.log", "\xef\xbb\xbf" "File Copy: Gr\xc3\xb6\xc3\x9f" "e.txt\r\n"
                                        "File Del: \xe9t\xe9*.dat\r\n");
    ASSERT_TRUE(CopyLogAsUtf8(dir / "manifest.log", dir / "TavUnInst.log"));
    EXPECT_EQ(ReadFileText(dir / "TavUnInst.log"),
              "File Copy: Gr\xc3\xb6\xc3\x9f" "e.txt\r\nFile Del: \xc3\xa9t\xc3\xa9*.dat\r\n");
    EXPECT_FALSE(CopyLogAsUtf8(dir / "missing.log", dir / "other.log"));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(FileExists(dir / "other.log"));
}

TEST(ReadLogLine, MissingFileReadsAsEmpty) {
    TempFolder dir;
    EXPECT_FALSE(OpenLogForReading(dir / "install.log"));
    EXPECT_TRUE(ReadPieces(dir / "install.log").empty());
}

TEST(AppendLogLine, WritesOneLineWithCrLf) {
    TempFolder dir;
    struct Case {
        const char* note;
        bool exists;
        std::string before;    // file content before the appends
        // An empty string writes just CR LF. After "File Copy: a.exe" without a break it completes
        // that line; after a finished line it adds an empty one.
        std::vector<std::string> lines;
        std::string after;
    } const cases[] = {
        {"creates the file", false, "", {"Made Dir: C:\\G"}, "Made Dir: C:\\G\r\n"},
        {"empty text writes a bare line break", false, "", {""}, "\r\n"},
        {"after a last line without line break", true, "File Copy: a.exe",
         {"", "Made Dir: C:\\G"}, "File Copy: a.exe\r\nMade Dir: C:\\G\r\n"},
        {"after a last line with line break", true, "File Copy: a.exe\r\n",
         {"", "Made Dir: C:\\G", "Shell Link: C:\\G\\Tavelon 6.lnk"},
         "File Copy: a.exe\r\n\r\nMade Dir: C:\\G\r\nShell Link: C:\\G\\Tavelon 6.lnk\r\n"},
        {"written in UTF-8, without a byte-order mark", false, "",
         {"Shell Link: C:\\Ärger Алиса 下载 🎉.lnk"},
         "Shell Link: C:\\\xc3\x84rger \xd0\x90\xd0\xbb\xd0\xb8\xd1\x81\xd0\xb0 "
         "\xe4\xb8\x8b\xe8\xbd\xbd \xf0\x9f\x8e\x89.lnk\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string path = dir / "TavUnInst.log";
        // Appending would otherwise continue the file of the row before.
        DeleteFileA(path.c_str());
        if (c.exists) WriteFileText(path, c.before);
        for (const std::string& line : c.lines) EXPECT_TRUE(AppendLogLine(path, line));
        EXPECT_EQ(ReadFileText(path), c.after);
    }
}

TEST(AppendLogLine, UnopenableFileLosesTheLineAndSaysSo) {
    TempFolder dir;
    EXPECT_FALSE(AppendLogLine(dir / "missing\\TavUnInst.log", "Made Dir: C:\\G"));
    // The missing parent folder isn't created on the way.
    EXPECT_FALSE(FolderExists(dir / "missing"));
    // A folder in the file's place can't be opened for appending either.
    CreateDirectoryA((dir / "TavUnInst.log").c_str(), nullptr);
    EXPECT_FALSE(AppendLogLine(dir / "TavUnInst.log", "Made Dir: C:\\G"));
    // What stands in the log's place is left there, not removed to make room.
    EXPECT_TRUE(FolderExists(dir / "TavUnInst.log"));
}

}  // namespace
