// The release tool as the people who ship the product run it: a release it
// builds passes its check, installs with the real setup.exe and is removed
// by the installed uninstaller without a trace; a bad release fails the
// check with its messages; the sample release of the build passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installation.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/wide_text.h"
#include "prefix_snapshot.h"
#include "sandbox.h"
#include "uninstall_run.h"

using namespace testing_support;

namespace {

// The defaults stand for a run that never got going: finished is false, and the exit code is
// STILL_ACTIVE (259), which can't pass for the 0, 1 or 2 these tests expect.
struct ToolRun {
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    std::string output;  // standard output and error, without CRs
};

// The tool lies in the build's tools folder, beside its release folder.
std::string ToolPath() { return platform::ParentFolder(ReleaseDir()) + "\\tools\\tavrelease.exe"; }

// Runs the tool with arguments and takes what it writes.
ToolRun RunTool(const std::string& arguments) {
    ToolRun run;
    TempFolder folder;
    // The output goes to a file and not to a pipe, so nothing has to read while the tool runs. A
    // pipe's buffer could fill and block the tool during the wait below.
    const std::string outputPath = folder / "output.txt";
    // TRUE makes the file handle inheritable. Together with the TRUE passed to CreateProcessW it
    // lets the tool write to this file; either one alone would not do.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    platform::KernelHandle output(CreateFileW(platform::Wide(outputPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Without the file or the process the defaults are returned, and a test's ASSERT on finished
    // stops there.
    if (!output) return run;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    // Both streams share one handle and so one file position: errors and normal output land in the
    // order they are written, and neither overwrites the other.
    startup.hStdOutput = output.get();
    startup.hStdError = output.get();
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a buffer of its own and not a
    // constant. The tool's path is quoted here; quoting the paths in arguments is left to the
    // caller.
    std::wstring command = platform::Wide("\"" + ToolPath() + "\" " + arguments);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return run;
    // Both handles get an owner at once, so they are closed on the way out, whether or not the
    // tool ends in time.
    platform::KernelHandle processHandle(process.hProcess);
    platform::KernelHandle thread(process.hThread);
    // Two minutes at most. A tool that hangs then gives finished = false instead of holding up the
    // whole test run, and is ended so that it doesn't outlive the test.
    run.finished = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
    if (!run.finished) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    // The test's own write handle is closed before the file is read, since a reader that doesn't
    // share write access couldn't open it otherwise.
    output.reset();
    // Dropping the CRs turns "a\r\n" into "a\n", so the expected texts below can be written with
    // plain line feeds.
    for (char c : ReadFileText(outputPath))
        if (c != '\r') run.output += c;
    return run;
}

// Nothing inside path is escaped. Under the usual Windows argument rules a backslash at the end
// would take the closing quote with it, so folders are passed without one.
std::string Quote(const std::string& path) { return "\"" + path + "\""; }

// The order matters: build and check first, then the snapshot, then install, removal and restart,
// and last the comparison. The expected lists name every file, so a change to the sample release
// has to be followed here.
TEST(ReleaseTool, BuiltReleaseInstallsAndIsRemovedWithoutATrace) {
    TempFolder work;
    // The product's files of the sample release, with nested and empty
    // folders besides.
    const std::string staging = work / "staging";
    // Just a name at this point: the tool makes the folder itself.
    const std::string release = work / "release";
    CopyTree(ReleaseDir(), staging);
    // What is left is the product alone. The build has to supply these three itself, from the
    // setup.exe named in its third argument and the manifest it writes; the folder list after the
    // install shows that the uninstaller and the manifest are back.
    for (const char* name : {"setup.exe", "TavUnInst.exe", "TavUnInst.log"})
        ASSERT_TRUE(DeleteFileA((staging + "\\" + name).c_str())) << name;
    // Parents come before children, because CreateDirectoryA makes one level at a time. Plugins
    // stays empty, to show that a folder without files still gets an entry and is installed.
    for (const char* folder : {"Docs", "Docs\\Guide", "Plugins"})
        ASSERT_TRUE(CreateDirectoryA((staging + "\\" + folder).c_str(), nullptr)) << folder;
    WriteFileText(staging + "\\Docs\\faq.txt", "questions");
    WriteFileText(staging + "\\Docs\\Guide\\start.txt", "first steps");

    // "--rename" takes the name in the release and then the name to install under: agreement.txt
    // keeps its name in the release and arrives as License.txt. "--delete" names a file of an
    // earlier product, which needn't be in the staging folder.
    const ToolRun build = RunTool("build " + Quote(staging) + " " + Quote(release) + " " +
                                  Quote(ReleaseDir() + "\\setup.exe") +
                                  " --rename agreement.txt License.txt --delete Tavlo5Notes.txt");
    ASSERT_TRUE(build.finished);
    EXPECT_EQ(build.exitCode, 0u) << build.output;
    // A build ends with a check of its own result, so its output is one line more than that of
    // "check" alone. Comparing the whole text also rules out warnings, which the exit code might
    // not show.
    EXPECT_EQ(build.output, "Built the release in " + release + "\nChecking the release in " + release +
                                "\nNo problems found.\n");
    const ToolRun check = RunTool("check " + Quote(release));
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    EXPECT_EQ(check.output, "Checking the release in " + release + "\nNo problems found.\n");

    // Taken after the tool's runs and before setup starts, with the work folder already filled, so
    // that the comparison at the end shows what setup and the uninstaller left and not the files
    // of the build.
    const PrefixSnapshot pristine = TakePrefixSnapshot();
    const RunResult install = RunSetup(release, "-s");
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exitCode, 0u) << "every entry placed";
    ASSERT_TRUE(install.dialogs.empty()) << install.dialogs[0].text;
    const std::string dir = DefaultInstallDir();
    // The names are in byte order, capitals before small letters: "TavUnInst.exe" precedes
    // "Tavlo6.exe" because 'U' sorts before 'l', and readme.txt comes last. Neither setup.exe nor
    // agreement.txt may appear.
    EXPECT_EQ(ListFolder(dir), (std::vector<std::string>{"Docs", "HomePage.url", "License.txt", "Plugins",
                                                          "Samples", "TavUnInst.exe", "TavUnInst.log", "Tavlo6.exe",
                                                          "Tavlo6Man.chm", "readme.txt"}));
    EXPECT_EQ(ListFolder(dir + "\\Docs"), (std::vector<std::string>{"Guide", "faq.txt"}));
    EXPECT_EQ(ReadFileText(dir + "\\Docs\\Guide\\start.txt"), "first steps");
    EXPECT_EQ(ListFolder(dir + "\\Plugins"), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(dir + "\\Samples"), (std::vector<std::string>{"Harbour.tvs", "Sunset.tvs"}));
    EXPECT_EQ(ReadFileText(dir + "\\License.txt"), ReadFileText(staging + "\\agreement.txt"));

    const std::string uninstaller = dir + "\\TavUnInst.exe";
    const UninstallRun removal = RunUninstaller(Quote(uninstaller) + " -s", "", {});
    ExpectCompleteRun(removal, uninstaller, true);
    EXPECT_FALSE(FolderExists(dir));
    // The copy's own file goes at the next start of Windows; then nothing of
    // the install is left.
    SimulateRestart();
    EXPECT_EQ(CompareSnapshots(pristine, TakePrefixSnapshot()), std::vector<std::string>{});
}

// Folders and files named outside the system's code page: built, checked
// and reported in UTF-8, and installed with their names.
TEST(ReleaseTool, NamesOutsideTheCodePage) {
    TempFolder work;
    // Cyrillic, Chinese and an emoji, which takes two UTF-16 units, are mixed so that no single
    // legacy code page can hold the name.
    const std::string staging = work / "Сборка 下载 🎉";
    const std::string release = work / "Выпуск Ω";
    CopyTree(ReleaseDir(), staging);
    // The wide functions are needed here: DeleteFileA would read these UTF-8 bytes in the system's
    // code page and look for another name.
    for (const char* name : {"setup.exe", "TavUnInst.exe", "TavUnInst.log"})
        ASSERT_TRUE(DeleteFileW(platform::Wide(staging + "\\" + name).c_str())) << name;
    ASSERT_TRUE(CreateDirectoryW(platform::Wide(staging + "\\Примеры").c_str(), nullptr));
    WriteFileText(staging + "\\Примеры\\Гавань 港口.tvs", "a sample");
    WriteFileText(staging + "\\Größe Ω.txt", "notes");

    const ToolRun build = RunTool("build " + Quote(staging) + " " + Quote(release) + " " +
                                  Quote(ReleaseDir() + "\\setup.exe") +
                                  " --rename agreement.txt License.txt --delete Tavlo5Notes.txt");
    ASSERT_TRUE(build.finished);
    EXPECT_EQ(build.exitCode, 0u) << build.output;
    EXPECT_EQ(build.output, "Built the release in " + release + "\nChecking the release in " + release +
                                "\nNo problems found.\n");
    // The entries are looked up as whole lines, in any position, so the test doesn't depend on the
    // order in which the tool lists the folder.
    const std::vector<std::string> manifest = ReadLines(release + "\\TavUnInst.log");
    for (const char* entry : {"File Copy: Größe Ω.txt", "Make Dir: Примеры", "File Copy: Примеры\\Гавань 港口.tvs"})
        EXPECT_NE(std::find(manifest.begin(), manifest.end(), entry), manifest.end()) << entry;

    // A name the release lacks is reported as it is written.
    WriteFileText(release + "\\TavUnInst.log", ReadFileText(release + "\\TavUnInst.log") + "File Copy: Нет 无.txt\r\n");
    const ToolRun check = RunTool("check " + Quote(release));
    EXPECT_EQ(check.exitCode, 1u);
    EXPECT_NE(check.output.find("\"Нет 无.txt\" matches no file in the release folder"), std::string::npos)
        << check.output;

    // Takes the bad entry out again before setup runs. find gives the offset at which the added
    // line starts, and substr keeps what lies before it, which is the manifest as the build wrote
    // it. Both reads are done before WriteFileText is called, so the file isn't being overwritten
    // while it is read.
    WriteFileText(release + "\\TavUnInst.log", ReadFileText(release + "\\TavUnInst.log").substr(
                                                  0, ReadFileText(release + "\\TavUnInst.log").find("File Copy: Нет")));
    const RunResult install = RunSetup(release, "-s");
    ASSERT_TRUE(install.finished);
    EXPECT_EQ(install.exitCode, 0u);
    const std::string dir = DefaultInstallDir();
    EXPECT_EQ(ReadFileText(dir + "\\Größe Ω.txt"), "notes");
    EXPECT_EQ(ReadFileText(dir + "\\Примеры\\Гавань 港口.tvs"), "a sample");
}

TEST(ReleaseTool, BadReleaseFailsTheCheckWithItsMessages) {
    TempFolder work;
    const std::string release = work / "release";
    CopyTree(ReleaseDir(), release);
    WriteFileText(release + "\\TavUnInst.log",
                  "Make Dir: Samples\r\n"
                  "File Copy: Tavlo6.exe\r\n"
                  "File Copy: TavUnInst.exe\r\n"
                  "file copy: Tavlo6Man.chm\r\n"
                  "File Copy: readme.txt | shown by a shortcut\r\n"
                  "File Copy: Samples\\*.tvs\r\n"
                  "File Del: Tavlo6.*\r\n");
    const ToolRun check = RunTool("check " + Quote(release) + " --plan");
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 1u);
    EXPECT_EQ(check.output,
              "Checking the release in " + release + "\n"
              "line 4: error: not an entry, so the program passes over this line: it begins with \"file copy:\", "
              "but the prefix is \"File Copy: \" in exactly this letter case\n"
              "line 5: error: text after \" | \" is a remark only when removing: placement takes \"readme.txt | "
              "shown by a shortcut\" as it stands and copies nothing\n"
              "line 7: warning: deletes \"Tavlo6.exe\", which line 2 places: a re-install deletes it before "
              "placing it again\n"
              "error: no entry places \"Tavlo6Man.chm\" in the install folder, and the program relies on it\n"
              "error: no entry places \"readme.txt\" in the install folder, and the program relies on it\n"
              "4 errors, 1 warning.\n"
              "\n"
              "Plan of an install (the first name of a copy is in the release folder, every other name in the "
              "install folder):\n"
              "  On a re-install, before placement:\n"
              "    line 7: delete Tavlo6.*\n"
              "    line 1: remove the folder Samples if it is empty\n"
              "  First:\n"
              "    make the install folder and any missing folder above it, and copy TavUnInst.log into it, "
              "which starts the install log\n"
              "  Placement:\n"
              "    line 1: make the folder Samples\n"
              "    line 2: copy Tavlo6.exe\n"
              "    line 3: copy TavUnInst.exe\n"
              "    line 6: copy Samples\\Harbour.tvs\n"
              "    line 6: copy Samples\\Sunset.tvs\n"
              "  Removal deletes what was placed and besides:\n"
              "    line 7: delete Tavlo6.*\n");
}

TEST(ReleaseTool, SampleReleasePassesTheCheck) {
    const ToolRun check = RunTool("check " + Quote(ReleaseDir()) + " --plan");
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    // The first line holds the build's own path, so just its beginning is compared and the exact
    // comparison starts after the first line feed. Without a line feed, npos + 1 wraps to 0 and
    // the whole output is compared, which fails and shows it.
    const std::string heading = "Checking the release in ";
    ASSERT_EQ(check.output.compare(0, heading.size(), heading), 0) << check.output;
    EXPECT_EQ(check.output.substr(check.output.find('\n') + 1),
              "No problems found.\n"
              "\n"
              "Plan of an install (the first name of a copy is in the release folder, every other name in the "
              "install folder):\n"
              "  On a re-install, before placement:\n"
              "    line 10: delete Tavlo5Notes.txt\n"
              "    line 7: remove the folder Samples if it is empty\n"
              "  First:\n"
              "    make the install folder and any missing folder above it, and copy TavUnInst.log into it, "
              "which starts the install log\n"
              "  Placement:\n"
              "    line 1: copy Tavlo6.exe\n"
              "    line 2: copy TavUnInst.exe\n"
              "    line 3: copy Tavlo6Man.chm\n"
              "    line 4: copy readme.txt\n"
              "    line 5: copy HomePage.url\n"
              "    line 6: copy agreement.txt to License.txt\n"
              "    line 7: make the folder Samples\n"
              "    line 8: copy Samples\\Harbour.tvs\n"
              "    line 9: copy Samples\\Sunset.tvs\n"
              "  Removal deletes what was placed and besides:\n"
              "    line 10: delete Tavlo5Notes.txt\n");
}

// Exit code 2 keeps a command that couldn't be carried out apart from a check that found errors,
// which ends with 1.
TEST(ReleaseTool, CommandsItCantCarryOutEndWithExitCode2) {
    TempFolder work;
    // An output of "usage" stands for the usage text; anything else is the exact output expected.
    // The cases cover a missing or unknown command, too few or too many folders, an option without
    // its value, an option given twice and a staging folder that doesn't exist.
    struct Case {
        std::string arguments;
        std::string output;
    } const cases[] = {
        {"", "usage"},
        {"check", "usage"},
        {"check a b", "usage"},
        {"check a --previous", "usage"},
        {"check a --plan --plan", "usage"},
        {"publish " + work.path(), "usage"},
        {"product", "usage"},
        {"product " + Quote(ReleaseDir()) + " " + Quote(ReleaseDir()), "usage"},
        {"build " + work.path(), "usage"},
        {"build " + Quote(work / "none") + " " + Quote(work / "out") + " " + Quote(ReleaseDir() + "\\setup.exe"),
         "tavrelease: there is no staging folder " + (work / "none") + "\n"},
        {"build " + Quote(ReleaseDir()) + " " + Quote(work / "out") + " " + Quote(ReleaseDir() + "\\setup.exe") +
             " --rename",
         "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2u);
        // rfind with position 0 can match at the start alone, so this asks whether the output
        // begins with the first usage line, whatever follows it.
        if (c.output == "usage")
            EXPECT_EQ(run.output.rfind("usage: tavrelease check RELEASE_FOLDER [--plan] [--previous "
                                       "PREVIOUS_RELEASE_FOLDER]\n", 0),
                      0u)
                << run.output;
        else
            EXPECT_EQ(run.output, c.output);
    }
    // Two of the build cases name this folder, so a command that is refused must not have begun to
    // write its release.
    EXPECT_FALSE(FolderExists(work / "out"));
}

}  // namespace

namespace {

// --previous: what an upgrade from an older release folder deletes.
TEST(ReleaseTool, CheckListsWhatAnUpgradeFromThePreviousReleaseDeletes) {
    TempFolder work;
    const std::string previous = work / "previous";
    // The previous release is the sample plus old.dat, both as a file and as a manifest entry.
    // That makes old.dat the single difference, and so the single file the list may name.
    CopyTree(ReleaseDir(), previous);
    WriteFileText(previous + "\\old.dat", "only in the previous release");
    WriteFileText(previous + "\\TavUnInst.log",
                  ReadFileText(previous + "\\TavUnInst.log") + "File Copy: old.dat\r\n");
    const ToolRun check = RunTool("check " + Quote(ReleaseDir()) + " --previous " + Quote(previous));
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 0u) << check.output;
    const std::string tail = "No problems found.\n\nAn upgrade from the release in " + previous +
                             " deletes these files of the install folder:\n  old.dat\n";
    // Guards the subtraction below: with an output shorter than tail the unsigned result would
    // wrap, and substr would throw instead of failing with a message.
    ASSERT_GE(check.output.size(), tail.size());
    EXPECT_EQ(check.output.substr(check.output.size() - tail.size()), tail);

    // A release compared with itself has nothing to drop, and the tool has to say so in words
    // instead of printing an empty list.
    const ToolRun same = RunTool("check " + Quote(ReleaseDir()) + " --previous " + Quote(ReleaseDir()));
    EXPECT_NE(same.output.find("deletes no file\n"), std::string::npos) << same.output;
}

}  // namespace
