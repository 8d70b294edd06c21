// The run log's writer: nothing without a start, whole stamped lines
// appended (never truncating), a relative name made full at the start, and
// a file that can't be written passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_log.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

class RunLog : public ::testing::Test {
protected:
    void SetUp() override { GetCurrentDirectoryA(MAX_PATH, m_before); }
    void TearDown() override {
        runlog::Start("");
        SetCurrentDirectoryA(m_before);
    }
    TempFolder m_folder;
    char m_before[MAX_PATH] = {0};
};

// The text after "yyyy-mm-dd hh:mm:ss.mmm [pid] ".
std::string TextOf(const std::string& line) {
    const size_t end = line.find("] ");
    return end == std::string::npos ? std::string() : line.substr(end + 2);
}

TEST_F(RunLog, NothingIsWrittenWithoutAStart) {
    runlog::Start("");
    EXPECT_FALSE(runlog::Active());
    runlog::Write("not logged");
    runlog::Writef("not logged %d", 1);
    EXPECT_TRUE(ListFolder(m_folder.path()).empty());
}

TEST_F(RunLog, LinesAreAppendedWithStampAndProcessId) {
    const std::string path = m_folder / "run.log";
    WriteFileText(path, "an earlier run\r\n");
    runlog::Start(path);
    ASSERT_TRUE(runlog::Active());
    runlog::Write("first");
    runlog::Writef("second %d %s", 2, "with\r\nbreaks");
    runlog::Start(path);  // another process of the run, as the copy is
    runlog::Write("third");

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "an earlier run");
    EXPECT_EQ(TextOf(lines[1]), "first");
    EXPECT_EQ(TextOf(lines[2]), "second 2 with  breaks");
    EXPECT_EQ(TextOf(lines[3]), "third");
    SYSTEMTIME now;
    GetLocalTime(&now);
    char year[8];
    wsprintfA(year, "%04u-", now.wYear);
    char pid[24];
    wsprintfA(pid, " [%lu] ", GetCurrentProcessId());
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(year, 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find(pid), 23u) << lines[i];  // after "yyyy-mm-dd hh:mm:ss.mmm"
    }
}

TEST_F(RunLog, RelativeNameIsTakenFromTheCurrentFolderAtTheStart) {
    ASSERT_TRUE(SetCurrentDirectoryA(m_folder.path().c_str()));
    runlog::Start("relative.log");
    EXPECT_EQ(runlog::Path(), m_folder / "relative.log");
    SetCurrentDirectoryA("\\");  // as the removal does later
    runlog::Write("still there");
    EXPECT_EQ(TextOf(ReadLines(m_folder / "relative.log").at(0)), "still there");
}

TEST_F(RunLog, UnwritableLogIsPassedOverAndKeepsTheLastError) {
    for (const std::string& path : {m_folder / "missing\\run.log", m_folder.path(),
                                    std::string("C:\\") + std::string(300, 'x')}) {
        SCOPED_TRACE(path);
        runlog::Start(path);
        SetLastError(ERROR_DISK_FULL);
        runlog::Write("lost");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    EXPECT_FALSE(FolderExists(m_folder / "missing"));
}

TEST_F(RunLog, OnlyAPlainFileIsTaken) {
    const struct {
        const char* note;
        std::string path;
    } refused[] = {
        // Opening a device may block the run for ever (a serial port).
        {"a device name", "NUL"},
        {"a serial port", "COM1"},
        {"a device path", "\\\\.\\NUL"},
        {"a pipe", "\\\\.\\pipe\\tavelon-log"},
        {"a folder", m_folder.path()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.note);
        runlog::Start(c.path);
        EXPECT_FALSE(runlog::Active());
        EXPECT_TRUE(runlog::Path().empty());
    }
    runlog::Start(m_folder / "plain.log");
    EXPECT_TRUE(runlog::Active());
}

TEST_F(RunLog, TheFileIsOpenedOnceForTheRun) {
    // Renamed while the run writes (by someone, or by a share that went
    // away and came back as another file): the lines go on into the file
    // opened at the start, and nothing is made under the old name.
    const std::string path = m_folder / "run.log";
    runlog::Start(path);
    runlog::Write("first");
    ASSERT_TRUE(MoveFileA(path.c_str(), (m_folder / "moved.log").c_str()));
    runlog::Write("second");
    runlog::Start("");

    EXPECT_FALSE(FileExists(path));
    const std::vector<std::string> lines = ReadLines(m_folder / "moved.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(TextOf(lines[1]), "second");
}

TEST_F(RunLog, ErrorTextHasTheCodeAndTheSystemsText) {
    const std::string text = runlog::ErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text.rfind("error 2: ", 0), 0u) << text;
    EXPECT_GT(text.size(), 9u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(runlog::ErrorText(0xDEADBEEF).rfind("error 3735928559", 0), 0u);
}

}  // namespace
