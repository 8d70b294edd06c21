// The release builder: the manifest it writes for a staging folder, the
// release folder it assembles, and what it refuses to build.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "release_builder.h"
#include "release_check.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// The cases of the refusal table change the staging folder through it.
class ReleaseBuilder : public ::testing::Test {
public:
    // Lays out the staging folder that Request() names. RefusesWhatItCantBuild calls it again for
    // every row, and the lambdas there reach Stage() and m_work through a ReleaseBuilder pointer.
    // A TEST_F body belongs to a derived class, so C++ allows that only while these members are
    // public.
    void SetUp() override {
        CreateDirectoryA(Staging().c_str(), nullptr);
        // A real program is needed here, because CheckRelease reports a Tavlo6.exe without a
        // version of major number 1 or above. Text files do for the rest.
        ASSERT_TRUE(CopyFileA((ReleaseDir() + "\\Tavlo6.exe").c_str(), (Staging() + "\\Tavlo6.exe").c_str(), FALSE));
        for (const char* name : {"Tavlo6Man.chm", "readme.txt", "agreement.txt", "HomePage.url", "zeta.txt",
                                 "Alpha.txt", "Data\\B.dat", "Data\\a.dat", "Data\\Inner\\c.dat"})
            Stage(name);
        // Folders without files reach an install only through their own "Make Dir: " lines.
        // Stage() can't make them, since it ends by writing a file.
        CreateDirectoryA((Staging() + "\\Data\\Empty").c_str(), nullptr);
        CreateDirectoryA((Staging() + "\\Plugins").c_str(), nullptr);
    }

    // Staging and release lie side by side in m_work, because the builder refuses one inside the
    // other. SetUp() leaves the release folder unmade.
    std::string Staging() const { return m_work / "staging"; }
    std::string Release() const { return m_work / "release"; }

    // A staged file holding its own name, with the folders above it.
    void Stage(const std::string& name) {
        // CreateDirectoryA adds one level at a time, so the folders are made from the top down:
        // "Data\Inner\c.dat" gives "Data", then "Data\Inner". For a folder that exists already the
        // call fails, and the result is ignored.
        for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1))
            CreateDirectoryA((Staging() + "\\" + name.substr(0, slash)).c_str(), nullptr);
        WriteFileText(Staging() + "\\" + name, name);
    }

    reltool::BuildRequest Request() const {
        reltool::BuildRequest request;
        request.staging = Staging();
        request.release = Release();
        request.setupProgram = ReleaseDir() + "\\setup.exe";
        // The second source is written with a slash and must come out with a backslash in the
        // manifest. The third moves a file from the top into a subfolder, so its line has to wait
        // until "Data\Inner" is made.
        request.renames = {{"agreement.txt", "License.txt"},
                           {"Data/a.dat", "Data\\first.dat"},
                           {"zeta.txt", "Data\\Inner\\zeta.txt"}};
        // Neither name is staged: deletions concern files of an existing install, and go to the
        // end of the manifest in this order, the pattern unexpanded.
        request.deletions = {"Tavlo5Notes.txt", "Data\\*.old"};
        return request;
    }

    TempFolder m_work;
};

TEST_F(ReleaseBuilder, WritesAManifestThatPlacesEveryStagedFile) {
    std::string problem;
    ASSERT_TRUE(reltool::BuildRelease(Request(), &problem)) << problem;

    // The required files first, plain copies before renames, each folder
    // made before its files and the renames into it, and named again after
    // its subfolders.
    const std::vector<std::string> expected = {
        "File Copy: Tavlo6.exe",
        "File Copy: TavUnInst.exe",
        "File Copy: Tavlo6Man.chm",
        "File Copy: readme.txt",
        "File Copy: Alpha.txt",
        "File Copy: HomePage.url",
        "File Copy: agreement.txt > License.txt",
        "Make Dir: Data",
        "File Copy: Data\\B.dat",
        "File Copy: Data\\a.dat > Data\\first.dat",
        "Make Dir: Data\\Empty",
        "Make Dir: Data\\Inner",
        "File Copy: Data\\Inner\\c.dat",
        "File Copy: zeta.txt > Data\\Inner\\zeta.txt",
        "Make Dir: Data",
        "Make Dir: Plugins",
        "File Del: Tavlo5Notes.txt",
        "File Del: Data\\*.old",
    };
    // The whole text is compared, so an extra, missing or misplaced line fails, as does a last
    // line without its CR LF. "Make Dir: Data" stands in it twice because removal tries each entry
    // once, in file order, and "Data" can go only after "Empty" and "Inner".
    std::string text;
    for (const std::string& line : expected) text += line + "\r\n";
    EXPECT_EQ(ReadFileText(Release() + "\\TavUnInst.log"), text);

    // The names come in byte order, capitals before small letters, and from one level only.
    // Renames happen at install time: agreement.txt and zeta.txt keep their names and places here,
    // and there is no License.txt.
    EXPECT_EQ(ListFolder(Release()),
              (std::vector<std::string>{"Alpha.txt", "Data", "HomePage.url", "Plugins", "TavUnInst.exe",
                                        "TavUnInst.log", "Tavlo6.exe", "Tavlo6Man.chm", "agreement.txt",
                                        "readme.txt", "setup.exe", "zeta.txt"}));
    EXPECT_EQ(ListFolder(Release() + "\\Data"), (std::vector<std::string>{"B.dat", "Empty", "Inner", "a.dat"}));
    EXPECT_EQ(ReadFileText(Release() + "\\Data\\Inner\\c.dat"), "Data\\Inner\\c.dat");
    const std::string setup = ReadFileText(ReleaseDir() + "\\setup.exe");
    // Without this, two empty texts would pass for equal copies below.
    ASSERT_FALSE(setup.empty());
    EXPECT_EQ(ReadFileText(Release() + "\\setup.exe"), setup);
    EXPECT_EQ(ReadFileText(Release() + "\\TavUnInst.exe"), setup);

    // The checker must accept what the builder writes, without even a warning.
    const reltool::ReleaseReport report = reltool::CheckRelease(Release());
    EXPECT_EQ(reltool::FormatFindings(report), "No problems found.\n");
}

TEST_F(ReleaseBuilder, AFileRenamedToARequiredOneStandsForIt) {
    DeleteFileA((Staging() + "\\readme.txt").c_str());
    Stage("readme-en.txt");
    reltool::BuildRequest request = Request();
    // Added to the renames that Request() already holds. The required name now exists only as the
    // target of a rename, which both the builder and the checker have to count as placed.
    request.renames.push_back({"readme-en.txt", "readme.txt"});
    std::string problem;
    ASSERT_TRUE(reltool::BuildRelease(request, &problem)) << problem;
    EXPECT_EQ(reltool::CheckRelease(Release()).findings.size(), 0u);
}

// Each row spoils one thing, in the staging folder or in the request, and works out the message it
// expects. The message is a function too, because the paths in it depend on where m_work lies.
TEST_F(ReleaseBuilder, RefusesWhatItCantBuild) {
    struct Case {
        const char* note;
        std::function<void(ReleaseBuilder*, reltool::BuildRequest*)> change;
        std::function<std::string(const ReleaseBuilder*)> problem;
    } const cases[] = {
        {"no staging folder", [](ReleaseBuilder* t, reltool::BuildRequest* r) { r->staging = t->m_work / "none"; },
         [](const ReleaseBuilder* t) { return "there is no staging folder " + (t->m_work / "none"); }},
        {"a setup program among the product's files", [](ReleaseBuilder* t, reltool::BuildRequest*) { t->Stage("Setup.exe"); },
         [](const ReleaseBuilder*) { return std::string("the staging folder holds Setup.exe, which the builder writes itself"); }},
        {"a manifest among the product's files",
         [](ReleaseBuilder* t, reltool::BuildRequest*) { t->Stage("TavUnInst.log"); },
         [](const ReleaseBuilder*) {
             return std::string("the staging folder holds TavUnInst.log, which the builder writes itself");
         }},
        {"a rename of a file that isn't there",
         [](ReleaseBuilder*, reltool::BuildRequest* r) { r->renames.push_back({"Data\\none.dat", "x.dat"}); },
         [](const ReleaseBuilder*) { return std::string("the staging folder has no file Data\\none.dat to rename"); }},
        {"no read-me",
         [](ReleaseBuilder* t, reltool::BuildRequest*) { DeleteFileA((t->Staging() + "\\readme.txt").c_str()); },
         [](const ReleaseBuilder*) {
             return std::string(
                 "the staging folder has no readme.txt (nor a file renamed to it), and the program relies on it");
         }},
        {"the main program renamed away",
         [](ReleaseBuilder*, reltool::BuildRequest* r) { r->renames.push_back({"Tavlo6.exe", "Tavlo.exe"}); },
         [](const ReleaseBuilder*) {
             // The counterpart of the rename that stands for a required file: Tavlo6.exe is
             // staged, but under its new name nothing would place it as Tavlo6.exe.
             return std::string(
                 "the staging folder has no Tavlo6.exe (nor a file renamed to it), and the program relies on it");
         }},
        {"no setup program",
         [](ReleaseBuilder* t, reltool::BuildRequest* r) { r->setupProgram = t->m_work / "setup.exe"; },
         [](const ReleaseBuilder* t) { return "there is no setup program " + (t->m_work / "setup.exe"); }},
        {"the release inside the staging folder",
         [](ReleaseBuilder* t, reltool::BuildRequest* r) { r->release = t->Staging() + "\\out"; },
         [](const ReleaseBuilder*) { return std::string("the release folder must lie apart from the staging folder"); }},
        {"the staging folder inside the release",
         [](ReleaseBuilder* t, reltool::BuildRequest* r) { r->release = t->m_work.path(); },
         [](const ReleaseBuilder*) { return std::string("the release folder must lie apart from the staging folder"); }},
        {"a release folder that isn't empty",
         [](ReleaseBuilder* t, reltool::BuildRequest*) {
             CreateDirectoryA(t->Release().c_str(), nullptr);
             WriteFileText(t->Release() + "\\old.txt", "of an earlier build");
         },
         [](const ReleaseBuilder* t) { return "the release folder " + t->Release() + " is not empty"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // SetUp() only adds files, so what the row before staged, such as Setup.exe, has to be
        // deleted first. A release left behind would make the next row fail as "not empty".
        DeleteTree(Staging());
        DeleteTree(Release());
        SetUp();
        reltool::BuildRequest request = Request();
        c.change(this, &request);
        // The folder that the request names stays as it stood: not made,
        // and nothing written into it or taken from it.
        const bool releaseExisted = FolderExists(request.release);
        // Taken after the row's change, which may point the request at another folder or fill the
        // release folder. With m_work itself as the release, the list holds "staging" and must not
        // grow.
        const std::vector<std::string> releaseHeld = ListFolder(request.release);
        // New for each row, so that an earlier message can't satisfy the comparison.
        std::string problem;
        EXPECT_FALSE(reltool::BuildRelease(request, &problem));
        EXPECT_EQ(problem, c.problem(this));
        EXPECT_EQ(FolderExists(request.release), releaseExisted);
        EXPECT_EQ(ListFolder(request.release), releaseHeld);
    }
}

}  // namespace
