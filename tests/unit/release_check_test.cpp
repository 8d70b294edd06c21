// The release check: each kind of manifest line that fails silently at
// install time, or does other than it seems to, with the message it gets;
// the release's own files; the plan of an install.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release_check.h"
#include "upgrade_removals.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Plain copies of the four files the program relies on.
const std::string kRequired =
    "File Copy: Tavlo6.exe\r\nFile Copy: TavUnInst.exe\r\nFile Copy: Tavlo6Man.chm\r\nFile Copy: readme.txt\r\n";

// A release folder that passes the check with the manifest kRequired:
// setup.exe and its copy, the product with its version, the help, the
// read-me and the agreement, plus notes.txt to place.
class ReleaseCheck : public ::testing::Test {
protected:
    // GoogleTest runs this before each test, and the two table tests call it again for each case.
    // Calling it twice on the same folder therefore has to work: it puts back the files it names
    // but removes nothing that a test has added. A failing ASSERT here returns only from SetUp;
    // when GoogleTest made the call the test body is then skipped, but when a test body made it
    // the body goes on.
    void SetUp() override {
        // The programs are real executables because the check reads the version of Tavlo6.exe and
        // compares TavUnInst.exe with setup.exe. FALSE lets CopyFileA replace an existing file,
        // which the repeated calls depend on.
        for (const char* name : {"setup.exe", "TavUnInst.exe", "Tavlo6.exe"})
            ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\" + name).c_str(), (m_release / name).c_str(), FALSE)) << name;
        // Each text file simply holds its own name; the tests here that expect no findings pass
        // with that text. notes.txt is not named in kRequired, and a release file that no entry
        // names draws no finding.
        for (const char* name : {"Tavlo6Man.chm", "readme.txt", "agreement.txt", "notes.txt"})
            WriteFileText(m_release / name, name);
        // This manifest is the starting point that passes. Tests that need other entries overwrite
        // it after SetUp, so writing theirs before a SetUp call would lose it.
        WriteFileText(m_release / "TavUnInst.log", kRequired);
    }

    // Adds files ("sub\name") and folders ("sub\") to the release.
    void AddFiles(const std::vector<std::string>& names) {
        // A name must not be empty, since name.back() below reads its last character.
        for (const std::string& name : names) {
            // CreateDirectoryA makes one level at a time, so the loop goes from the outermost
            // folder inwards: "a\b\c.txt" makes "a" and then "a\b". The result is ignored because
            // the folder may already be there from an earlier name.
            for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1))
                CreateDirectoryA((m_release / name.substr(0, slash)).c_str(), nullptr);
            // A name ending in a backslash has had its last folder made by the loop and gets no
            // file, which is how "Empty\" becomes a folder with nothing in it. Any other name
            // becomes a file with that name as its text.
            if (name.back() != '\\') WriteFileText(m_release / name, name);
        }
    }

    // The findings, as the tool prints them.
    std::vector<std::string> Findings() {
        // The check runs afresh on each call, against whatever the release folder holds at that
        // moment, so files and manifest must be in place before the call.
        std::vector<std::string> lines;
        // The range expression takes findings from a temporary report. Being a member of that
        // temporary, it keeps the report alive until the loop ends.
        for (const reltool::Finding& f : reltool::CheckRelease(m_release.path()).findings)
            lines.push_back(reltool::FormatFinding(f));
        // The order of the findings is kept, and the tests compare whole vectors, so they fix the
        // order as well as the wording.
        return lines;
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's release folder. The
    // cases of one table test do share it, which is why those loops have to restore it.
    TempFolder m_release;
};

// Each case changes a release that otherwise passes and compares the complete list of findings, so
// a surplus message fails it just as a missing one does. Cases that expect an empty list guard
// against false alarms: they sit near a bad line, such as a folder entry that is repeated after
// its subfolders' entries.
TEST_F(ReleaseCheck, EveryBadLineGetsItsMessage) {
    // "File Copy: " has 11 characters, so the entry line is 600 characters long, beyond the 511
    // the program reads at once. After "Remark: " the same text gives 597, also too long, but that
    // line is no entry and draws no finding. The messages quote only the first 60 characters of a
    // long name.
    const std::string a600(589, 'a');
    // The default install folder "C:\Program Files (x86)\Tavelon 6" has 32 characters. With a
    // backslash and these 230 the path comes to 263, over the limit of 259, while the manifest
    // line itself has only 240 and stays below 511. So the case meets the path limit alone.
    const std::string a230(230, 'a');
    // One row of the table: what is put into the release and the full list of messages that must
    // come out.
    struct Case {
        const char* note;
        // Paths are relative to the release folder, in the form AddFiles takes. The loop deletes
        // them again after the case, so a name that SetUp also writes should not be listed here.
        std::vector<std::string> files;  // besides the standard ones
        std::string manifest;
        // Findings about a manifest line come first, in the order of the lines. Those about the
        // manifest as a whole, such as a required file that no entry places, have no line number
        // and follow them.
        std::vector<std::string> expected;
    } const cases[] = {
        {"a good manifest", {"Samples\\a.tvs"},
         kRequired + "Make Dir: Samples\r\nFile Copy: Samples\\*.tvs\r\nFile Copy: agreement.txt > License.txt\r\n"
                     "File Del: Tavlo5Notes.txt\r\n",
         {}},
        // The installer makes the install folder before it places anything.
        {"a rename before any plain copy", {}, "File Copy: agreement.txt > License.txt\r\n" + kRequired, {}},
        {"\"Make Dir: \" before any plain copy", {"Samples\\a.tvs"},
         "Make Dir: Samples\r\n" + kRequired + "File Copy: Samples\\a.tvs\r\n", {}},
        {"a wildcard into a subfolder made later", {"Samples\\a.tvs"},
         kRequired + "File Copy: Samples\\*.tvs\r\nMake Dir: Samples\r\n",
         {"line 5: error: copies into the folder \"Samples\", which isn't made before this line (line 6 makes "
          "it, too late): nothing is copied"}},
        {"a subfolder that no line makes", {"Samples\\a.tvs"}, kRequired + "File Copy: Samples\\*.tvs\r\n",
         {"line 5: error: copies into the folder \"Samples\", which isn't made before this line (no \"Make "
          "Dir: \" entry makes it): nothing is copied"}},
        {"a folder made before its parent", {}, kRequired + "Make Dir: a\\b\r\nMake Dir: a\r\n",
         {"line 5: error: \"Make Dir: \" makes only the last folder level, and \"a\" isn't made before this "
          "line: the folder isn't made"}},
        {"a folder that removal leaves behind", {}, kRequired + "Make Dir: Docs\r\nMake Dir: Docs\\Guide\r\n",
         {"line 5: warning: removal leaves the folder \"Docs\" behind, and with it the install folder: it tries "
          "each \"Make Dir: \" folder once, in file order, and \"Docs\\Guide\" is still there at this line; "
          "repeat this entry after the entries of its subfolders"}},
        {"a folder's entry repeated after its subfolders'", {},
         kRequired + "Make Dir: Docs\r\nMake Dir: Docs\\Guide\r\nMake Dir: Docs\r\n", {}},
        {"remarks", {},
         kRequired + "File Copy: notes.txt | shown by a shortcut\r\nMake Dir: Samples | pictures\r\n"
                     "File Del: old.txt | of version 5\r\n",
         {"line 5: error: text after \" | \" is a remark only when removing: placement takes \"notes.txt | shown "
          "by a shortcut\" as it stands and copies nothing",
          "line 6: error: text after \" | \" is no remark in a \"Make Dir: \" entry: the folder \"Samples | "
          "pictures\" can't be made"}},
        {"prefixes that aren't", {},
         kRequired + "file copy: notes.txt\r\n File Copy: notes.txt\r\nFile Copy:notes.txt\r\nMAKE DIR: x\r\n"
                     "File Copy:\r\nA remark about File Copy: entries\r\n",
         {"line 5: error: not an entry, so the program passes over this line: it begins with \"file copy:\", "
          "but the prefix is \"File Copy: \" in exactly this letter case",
          "line 6: error: not an entry, so the program passes over this line: the prefix \"File Copy: \" must "
          "start at the first character",
          "line 7: error: not an entry, so the program passes over this line: the prefix \"File Copy: \" ends "
          "with a space",
          "line 8: error: not an entry, so the program passes over this line: it begins with \"MAKE DIR:\", but "
          "the prefix is \"Make Dir: \" in exactly this letter case",
          "line 9: error: not an entry, so the program passes over this line: \"File Copy:\" names nothing"}},
        {"a line longer than 511 characters", {}, kRequired + "File Copy: " + a600 + "\r\nFile Copy: notes.txt\r\n",
         {"line 5: error: is longer than 511 characters: the program reads it in pieces of 511, so the entry is "
          "cut short and the rest is read as a line of its own",
          "line 5: error: \"" + a600.substr(0, 60) + "...\" is too long: its path in the release folder exceeds "
          "259 characters, and the program skips it"}},
        {"a long remark line is harmless", {}, kRequired + "Remark: " + a600 + "\r\n", {}},
        {"names that match no file", {},
         kRequired + "File Copy: Tavlo7.exe\r\nFile Copy:  notes.txt\r\nFile Copy: missing.txt > here.txt\r\n",
         {"line 5: error: \"Tavlo7.exe\" matches no file in the release folder: nothing is copied",
          "line 6: error: \" notes.txt\" matches no file in the release folder: nothing is copied (the name "
          "begins with a space)",
          "line 7: error: \"missing.txt\" is not in the release folder: nothing is copied"}},
        {"a pattern that finds only an empty folder's \".\" and \"..\"", {"Empty\\"},
         kRequired + "Make Dir: Empty\r\nFile Copy: Empty\\*\r\n",
         {"line 6: error: \"Empty\\*\" matches no file in the release folder: nothing is copied"}},
        {"the files the program relies on", {},
         "File Copy: notes.txt\r\nFile Copy x64: Tavlo6Man.chm\r\nFile Copy ind: readme.txt\r\n",
         {"line 2: error: \"Tavlo6Man.chm\" is placed only on 64-bit Windows, and the program relies on it "
          "everywhere",
          "line 3: error: \"readme.txt\" is placed only where the system folder has no readme.txt, and the "
          "program relies on it everywhere",
          "error: no entry places \"Tavlo6.exe\" in the install folder, and the program relies on it",
          "error: no entry places \"TavUnInst.exe\" in the install folder, and the program relies on it"}},
        {"paths that leave their folder", {},
         kRequired + "File Copy: ..\\notes.txt\r\nFile Copy: notes.txt > ..\\notes.txt\r\n"
                     "File Copy: Sub\\..\\..\\x\\notes.txt > y.txt\r\nMake Dir: .\r\nMake Dir: a/../../Shared\r\n"
                     "File Del: ..\\*.*\r\nFile Copy: Sub\\..\\notes.txt\r\nFile Copy: .\r\n"
                     "File Copy: Samples\\\r\nFile Del: Samples\\.\r\nFile Copy: notes.txt > Samples\\..\r\n",
         {"line 5: error: \"..\\notes.txt\" resolves to a path outside the release folder: the program passes "
          "over this entry",
          "line 6: error: \"..\\notes.txt\" resolves to a path outside the install folder: the program passes "
          "over this entry",
          "line 7: error: \"Sub\\..\\..\\x\\notes.txt\" resolves to a path outside the release folder: the "
          "program passes over this entry",
          "line 8: error: \".\" resolves to the install folder itself: the program passes over this entry",
          "line 9: error: \"a/../../Shared\" resolves to a path outside the install folder: the program passes "
          "over this entry",
          "line 10: error: \"..\\*.*\" resolves to a path outside the install folder: the program passes over "
          "this entry",
          "line 12: error: \".\" resolves to the release folder itself: the program passes over this entry",
          "line 13: error: \"Samples\\\" names a folder, not a file: the program passes over this entry",
          "line 14: error: \"Samples\\.\" names a folder, not a file: the program passes over this entry",
          "line 15: error: \"Samples\\..\" resolves to the install folder itself: the program passes over this "
          "entry"}},
        {"repeated entries", {},
         kRequired + "File Copy: notes.txt\r\nMake Dir: Samples\r\nFile Copy: notes.txt\r\nMake Dir: samples\r\n"
                     "File Copy: agreement.txt > NOTES.TXT\r\nFile Del: old.txt\r\nFile Del: old.txt\r\n",
         {"line 7: warning: repeats the entry of line 5", "line 8: warning: the folder \"samples\" is already made by line 6",
          "line 9: warning: places \"NOTES.TXT\" again, over the copy of line 7",
          "line 11: warning: repeats the entry of line 10"}},
        {"a repeated folder entry", {}, "Make Dir: Docs\r\n" + kRequired + "Make Dir: Docs\r\n",
         {"line 6: warning: repeats the entry of line 1"}},
        {"deleting a file the manifest places", {},
         kRequired + "File Copy: notes.txt\r\nFile Del: readme.*\r\nFile Del: old > NOTES.txt\r\n",
         {"line 6: warning: deletes \"readme.txt\", which line 4 places: a re-install deletes it before placing "
          "it again",
          "line 7: warning: deletes \"notes.txt\", which line 5 places: a re-install deletes it before placing "
          "it again"}},
        {"entries that place nothing", {},
         kRequired + "File Overwrite: cache.dat\r\nShell Link: C:\\Desk\\Tavelon 6.lnk\r\nMade Dir: C:\\Group\r\n"
                     "File Del: | nothing\r\n",
         {"line 5: warning: \"File Overwrite: \" places nothing: \"cache.dat\" is only deleted at removal",
          "line 6: error: \"Shell Link: \" entries are written by the installer, not for a manifest: if "
          "\"C:\\Desk\\Tavelon 6.lnk\" is a shortcut in a programs, desktop or startup folder, removal deletes "
          "it, and in a programs folder a re-install takes its folder for the program group",
          "line 7: error: \"Made Dir: \" entries are written by the installer, not for a manifest: if the folder "
          "\"C:\\Group\" lies in a programs folder, removal removes it and every empty folder above it up to the "
          "programs folder",
          "line 8: warning: names nothing once the remark after \" | \" is cut"}},
        {"a pattern that matches only a folder", {"Samples\\a.tvs"},
         kRequired + "File Copy: Sampl*\r\nFile Copy: Samples\r\n",
         {"line 5: error: \"Sampl*\" matches no file in the release folder, only the folder \"Samples\", which "
          "placement skips: nothing is copied",
          "line 6: error: \"Samples\" matches no file in the release folder, only the folder \"Samples\", which "
          "placement skips: nothing is copied"}},
        // The files on both sides of the folder are copied: the second
        // entry places again what the first placed.
        {"a pattern that matches a folder and files", {"Samples\\a.tvs", "Sampla.txt", "Samplz.txt"},
         kRequired + "File Copy: Sampl*\r\nFile Copy: Sampla.txt\r\nFile Copy: Samplz.txt\r\n",
         {"line 5: warning: \"Sampl*\" matches the folder \"Samples\", which placement skips: only the files it "
          "matches are copied",
          "line 6: warning: places \"Sampla.txt\" again, over the copy of line 5",
          "line 7: warning: places \"Samplz.txt\" again, over the copy of line 5"}},
        // Either separator ends a pattern's folder part, in copies and
        // deletions alike.
        {"a pattern's folder written with a slash", {"Samples\\a.tvs", "Docs\\b.txt", "b.txt"},
         kRequired + "Make Dir: Samples\r\nFile Copy: Samples/*.tvs\r\nFile Copy: Docs/b.txt\r\n"
                     "File Del: Samples/a.*\r\n",
         {"line 7: error: copies into the folder \"Docs\", which isn't made before this line (no \"Make Dir: \" "
          "entry makes it): nothing is copied",
          "line 8: warning: deletes \"Samples\\a.tvs\", which line 6 places: a re-install deletes it before "
          "placing it again"}},
        {"renames that can't work", {"Samples\\a.tvs"},
         kRequired + "File Copy: > b.txt\r\nFile Copy: notes.txt >\r\nFile Copy: *.txt > all.txt\r\n"
                     "File Copy: Samples > Pictures\r\nFile Copy: notes.txt > a?b.txt\r\n"
                     "File Copy: notes.txt > Docs\\notes.txt\r\n",
         {"line 5: error: the rename names no file before \">\": nothing is copied",
          "line 6: error: the rename names no new name after \">\": nothing is copied",
          "line 7: error: a rename copies one file, and \"*.txt\" holds a wildcard, which a rename takes as part "
          "of the name: nothing is copied",
          "line 8: error: \"Samples\" is a folder, and a rename copies one file: nothing is copied",
          "line 9: error: the new name \"a?b.txt\" holds a character that file names can't hold: nothing is "
          "copied",
          "line 10: error: copies into the folder \"Docs\", which isn't made before this line (no \"Make Dir: \" "
          "entry makes it): nothing is copied"}},
        {"a conditional entry first", {"lib64.dll"},
         "File Copy x64: lib64.dll\r\nFile Copy: agreement.txt > License.txt\r\nMake Dir: Docs\r\n" + kRequired +
             "Make Dir: Plugins\r\n",
         {}},
        {"a path too long below the default install folder", {}, kRequired + "Make Dir: " + a230 + "\r\n",
         {"line 5: error: \"" + a230.substr(0, 60) + "...\" is too long: below the install folder \"C:\\Program "
          "Files (x86)\\Tavelon 6\" its path would exceed 259 characters, and the program skips it"}},
        {"a Ctrl-Z before the end", {},
         kRequired + "File Copy: notes.txt\x1a\r\nFile Copy: missing.txt\r\n",
         {"line 5: error: holds byte 26 (Ctrl-Z), where the program stops reading the manifest: the text after "
          "it is never read"}},
        {"a Ctrl-Z at the very end", {}, kRequired + "\x1a", {}},
        {"a NUL byte", {}, kRequired + std::string("File Copy: notes.txt\0 | x\r\n", 26),
         {"line 5: error: holds a NUL byte: the program reads this line only up to it"}},
    };
    // The cases run one after another in the same release folder, so each has to start from the
    // standard content and take its own files away.
    for (const Case& c : cases) {
        // The note is added to the message of any failure in this round, which tells the rows of
        // the table apart.
        SCOPED_TRACE(c.note);
        SetUp();
        AddFiles(c.files);
        // Must follow SetUp, which has just written kRequired into the same file.
        WriteFileText(m_release / "TavUnInst.log", c.manifest);
        // EXPECT rather than ASSERT: after a mismatch the clean-up below still runs and the
        // remaining cases are still checked.
        EXPECT_EQ(Findings(), c.expected);
        // Cuts each name at its first backslash and deletes what that names: "Samples\a.tvs" takes
        // the folder "Samples" with it, while "Sampla.txt" has no backslash, so find returns npos
        // and the whole name is used. Without this, a later case's patterns and folder entries
        // could meet files it doesn't list.
        for (const std::string& name : c.files) DeleteTree(m_release / name.substr(0, name.find('\\')));
    }
}

// The manifest stays kRequired here except where a case deletes it, so the findings come from the
// damage to the folder. They concern no single line and so carry no line number. The expected
// lists also show what one fault must not set off: without setup.exe there is no further warning
// that TavUnInst.exe differs from it.
TEST_F(ReleaseCheck, TheReleaseItselfMustLetSetupRun) {
    struct Case {
        const char* note;
        // A plain function pointer, so the lambdas in the table can't capture anything and get the
        // release folder as their argument. The path comes without a trailing backslash, which
        // each lambda adds itself.
        void (*damage)(const std::string& release);
        std::vector<std::string> expected;
    } const cases[] = {
        {"no setup program", [](const std::string& r) { DeleteFileA((r + "\\setup.exe").c_str()); },
         {"error: there is no setup.exe in the release folder"}},
        {"no manifest", [](const std::string& r) { DeleteFileA((r + "\\TavUnInst.log").c_str()); },
         {"error: there is no install manifest TavUnInst.log in the release folder: setup stops with its "
          "damaged-setup message"}},
        {"a main program without version",
         [](const std::string& r) {
             // Replaces the program rather than deleting it, so the entry "File Copy: Tavlo6.exe"
             // still finds its file and the version is all that is wrong.
             CopyFileA((VariantsDir() + "\\none\\Tavlo6.exe").c_str(), (r + "\\Tavlo6.exe").c_str(), FALSE);
         },
         {"error: Tavlo6.exe in the release folder is missing or has no version of major number 1 or above: "
          "setup stops with its damaged-setup message"}},
        {"a main program of major version 0",
         [](const std::string& r) {
             // Here a version can be read, but its major number 0 is below the required 1. The
             // check treats this like a missing version and gives the same message.
             CopyFileA((VariantsDir() + "\\0.9.0.0\\Tavlo6.exe").c_str(), (r + "\\Tavlo6.exe").c_str(), FALSE);
         },
         {"error: Tavlo6.exe in the release folder is missing or has no version of major number 1 or above: "
          "setup stops with its damaged-setup message"}},
        {"an uninstaller of another build",
         [](const std::string& r) { WriteFileText(r + "\\TavUnInst.exe", "MZ another build"); },
         {"warning: TavUnInst.exe is not a copy of setup.exe: the uninstaller placed from this release is "
          "another build of the program"}},
        {"no agreement", [](const std::string& r) { DeleteFileA((r + "\\agreement.txt").c_str()); },
         {"warning: there is no agreement.txt beside setup.exe: the wizard's agreement page shows an empty "
          "text"}},
        {"agreements of languages setup.exe speaks, any case",
         [](const std::string& r) {
             // The check lists the language as "pt-BR" while the second file is named "PT-br", so
             // the empty list of findings shows that the letter case of the language is ignored.
             WriteFileText(r + "\\agreement.de.txt", "Lizenz");
             WriteFileText(r + "\\agreement.PT-br.txt", "Licença");
         },
         {}},
        {"an agreement of a language setup.exe doesn't speak",
         [](const std::string& r) { WriteFileText(r + "\\agreement.xx.txt", "?"); },
         {"warning: agreement.xx.txt names no language setup.exe speaks (en, ar, de, fr, it, ja, pl, pt-BR, ru, "
          "zh-CN, es): no one sees it"}},
    };
    // The order of the cases matters, because nothing at the end of a round deletes the files it
    // added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Brings back files that the case before deleted or overwrote, but leaves added ones. The
        // agreements for "de" and "PT-br" therefore stay for the next case, where they draw no
        // finding, and agreement.xx.txt is added only by the last case. A new case whose added
        // file draws a finding must come last too, or delete that file.
        SetUp();
        c.damage(m_release.path());
        // The whole list is compared, so a case also fails when its damage sets off a second
        // message.
        EXPECT_EQ(Findings(), c.expected);
    }
}

// One manifest with copies, a rename, a folder, a pattern, both conditional kinds and deletions is
// checked once, and the plan and the findings are then compared as complete texts. Any change of
// wording, indentation or order in either has to be made here as well.
TEST_F(ReleaseCheck, PlanShowsEveryStepInTheProgramsOrder) {
    // The files that the pattern and the two conditional entries need in order to match. Nothing
    // is made for Tavlo5*.txt or cache.dat: those entries delete in the install folder and need no
    // match in the release.
    AddFiles({"Samples\\a.tvs", "lib64.dll", "msvcr71.dll"});
    WriteFileText(m_release / "TavUnInst.log",
                  kRequired +
                      "File Copy: agreement.txt > License.txt\r\nMake Dir: Samples\r\nFile Copy: Samples\\*.tvs\r\n"
                      "File Copy x64: lib64.dll\r\nFile Copy ind: msvcr71.dll\r\nFile Del: Tavlo5*.txt\r\n"
                      "File Overwrite: cache.dat\r\nFile Copy: Missing.txt\r\n");
    // Both texts below are made from this one report, so they describe the same run of the check.
    const reltool::ReleaseReport report = reltool::CheckRelease(m_release.path());
    EXPECT_EQ(reltool::FormatPlan(report),
              "Plan of an install (the first name of a copy is in the release folder, every other name in the "
              "install folder):\n"
              "  On a re-install, before placement:\n"
              "    line 10: delete Tavlo5*.txt\n"
              "    line 6: remove the folder Samples if it is empty\n"
              "  First:\n"
              "    make the install folder and any missing folder above it, and copy TavUnInst.log into it, "
              "which starts the install log\n"
              "  Placement:\n"
              "    line 1: copy Tavlo6.exe\n"
              "    line 2: copy TavUnInst.exe\n"
              "    line 3: copy Tavlo6Man.chm\n"
              "    line 4: copy readme.txt\n"
              "    line 5: copy agreement.txt to License.txt\n"
              "    line 6: make the folder Samples\n"
              "    line 7: copy Samples\\a.tvs\n"
              "    line 8: copy lib64.dll (only on 64-bit Windows)\n"
              "    line 9: copy msvcr71.dll (only where the system folder has no msvcr71.dll)\n"
              "  Removal deletes what was placed and besides:\n"
              "    line 10: delete Tavlo5*.txt\n"
              "    line 11: delete cache.dat\n");
    EXPECT_EQ(reltool::FormatFindings(report),
              "line 11: warning: \"File Overwrite: \" places nothing: \"cache.dat\" is only deleted at removal\n"
              "line 12: error: \"Missing.txt\" matches no file in the release folder: nothing is copied\n"
              "1 error, 1 warning.\n");
}

TEST_F(ReleaseCheck, ChangesNothingInTheReleaseOrTheTemporaryFolder) {
    // These files give the pattern and the "ind" entry something to match, so the check has to
    // look into the subfolder as well as the release folder.
    AddFiles({"Samples\\a.tvs", "msvcr71.dll"});
    WriteFileText(m_release / "TavUnInst.log",
                  kRequired + "Make Dir: Samples\r\nFile Copy: Samples\\*.tvs\r\nFile Copy ind: msvcr71.dll\r\n");
    char temp[MAX_PATH];
    // GetTempPathA returns the length of the path, or 0 when it fails. Without a path there is
    // nothing to compare, so the test stops here.
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    // Both listings are taken after the fixture and the lines above have written their files, so
    // only changes made during the check can show up as a difference.
    const std::vector<std::string> tempBefore = ListFolder(temp);
    const std::vector<std::string> releaseBefore = ListFolder(m_release.path());

    // Expecting no findings makes sure that the check accepted all the entries, rather than
    // stopping early at a fault with little work done.
    EXPECT_EQ(reltool::CheckRelease(m_release.path()).findings.size(), 0u);

    EXPECT_EQ(ListFolder(temp), tempBefore);
    EXPECT_EQ(ListFolder(m_release.path()), releaseBefore);
    // The subfolder is compared with a fixed list instead of an earlier listing: it must still
    // hold just the one file that AddFiles put there.
    EXPECT_EQ(ListFolder(m_release / "Samples"), std::vector<std::string>{"a.tvs"});
}

}  // namespace

namespace {

// What an upgrade from one release to the next deletes, as the installer
// decides it: files the first placed (by name, by pattern, by rename) that
// the second no longer names.
TEST(UpgradeRemovals, FilesTheNextReleaseNoLongerNames) {
    // This test has no fixture, so each of the two releases gets a folder of its own.
    TempFolder previous;
    TempFolder next;
    // Both folders get the same files. Any removal therefore follows from the manifests: extra.dat
    // still lies in the next release, yet it is to be removed because no entry there names it.
    for (const TempFolder* release : {&previous, &next}) {
        // The folder has to exist before the two files below "Samples" are written.
        CreateDirectoryA((*release / "Samples").c_str(), nullptr);
        for (const char* name : {"Tavlo6.exe", "TavUnInst.exe", "extra.dat", "notes.txt", "Samples\\a.tvs",
                                 "Samples\\b.tvs"})
            WriteFileText(*release / name, name);
    }
    WriteFileText(previous / "TavUnInst.log",
                  "File Copy: Tavlo6.exe\r\nFile Copy: TavUnInst.exe\r\nFile Copy: extra.dat\r\n"
                  "File Copy: notes.txt > Notes.txt\r\nMake Dir: Samples\r\nFile Copy: Samples\\*.tvs\r\n");
    // Naming only Samples\b.tvs splits the two files of the earlier pattern: b.tvs stays and a.tvs
    // goes. TavUnInst.exe isn't named here either, but it is absent from the expected removals:
    // the uninstaller is not treated as a dropped file.
    WriteFileText(next / "TavUnInst.log",
                  "File Copy: Tavlo6.exe\r\nMake Dir: Samples\r\nFile Copy: Samples\\b.tvs\r\n");

    std::vector<std::string> removed;
    // The older release is the first argument and the newer one the second. ASSERT stops the test
    // on failure, since the list would then mean nothing.
    ASSERT_TRUE(reltool::UpgradeRemovals(previous.path(), next.path(), &removed));
    EXPECT_EQ(removed, (std::vector<std::string>{"extra.dat", "Notes.txt", "Samples\\a.tvs"}));

    // A release compared with itself drops nothing. The vector still holds the three names from
    // the call above, so the empty result also shows that the function replaces the old content
    // rather than adding to it.
    ASSERT_TRUE(reltool::UpgradeRemovals(next.path(), next.path(), &removed));
    EXPECT_EQ(removed, std::vector<std::string>{});
}

}  // namespace
