// Placement on its worker threads ends as placing in the manifest's order
// does, shown here on cases a release's author may write; generated
// manifests are compared run against run by tools/fuzz-placement.
#include <gtest/gtest.h>

#include <string>

#include "installation.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

class PlacementOrder : public ::testing::Test {
protected:
    void SetUp() override {
        m_source = CopyRelease("C:\\src");
        m_dir = DefaultInstallDir();
        CreateDirectoryA((m_source + "\\late").c_str(), nullptr);
        WriteFileText(m_source + "\\late\\c.dat", "late data");
    }

    // The sample release's manifest followed by lines.
    void AppendToManifest(const std::string& lines) {
        const std::string manifest = m_source + "\\TavUnInst.log";
        WriteFileText(manifest, ReadFileText(manifest) + lines);
    }

    std::string m_source;
    std::string m_dir;
};

// In the manifest's order the copy finds no folder, so the file isn't
// placed and the install fails; the folder is made afterwards, empty. A
// copy a worker couldn't make isn't made later into that folder.
TEST_F(PlacementOrder, FilesBeforeTheirFolderAreNotPlaced) {
    AppendToManifest("File Copy: late\\*.dat\r\nMake Dir: late\r\n");
    const RunResult run = RunSetup(m_source, "-s");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1603u);
    EXPECT_TRUE(FolderExists(m_dir + "\\late"));
    EXPECT_FALSE(FileExists(m_dir + "\\late\\c.dat"));
    EXPECT_TRUE(ListFolder(m_dir + "\\late").empty());
}

// A failed copy in a pattern's walk doesn't stop the walk: the other
// matches are placed, whether a worker's copy or this thread's fails first.
TEST_F(PlacementOrder, AFolderInAFilesPlaceFailsThatFileOnly) {
    const char* const others[] = {"a.dat", "e.dat", "g.dat", "k.dat", "m.dat", "q.dat"};
    for (const char* name : others) WriteFileText(m_source + "\\late\\" + name, name);
    CreateDirectoryA(m_dir.c_str(), nullptr);
    CreateDirectoryA((m_dir + "\\late").c_str(), nullptr);
    CreateDirectoryA((m_dir + "\\late\\c.dat").c_str(), nullptr);
    AppendToManifest("Make Dir: late\r\nFile Copy: late\\*.dat\r\n");
    const RunResult run = RunSetup(m_source, "-s");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1603u);
    EXPECT_TRUE(FolderExists(m_dir + "\\late\\c.dat"));
    for (const char* name : others) EXPECT_EQ(ReadFileText(m_dir + "\\late\\" + name), name) << name;
}

}  // namespace
