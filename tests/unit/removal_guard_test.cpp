// Which folder an uninstaller may remove, over a sandboxed registry and
// folders laid out as an installation and as an unpacked release.
#include <gtest/gtest.h>

#include <string>

#include "app/removal_guard.h"
#include "base/product.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Checks byte-for-byte file comparison, then asks folder by folder whether an uninstaller lying
// there may remove its surroundings. The fixture writes the same program text into three temporary
// folders, and its tests vary only the registry or a single file before asking again. With a
// registration present, the answer follows the registered folder. With none, a folder is refused
// when its setup.exe equals the running program.
TEST(SameFileContent, ComparesEveryByte) {
    TempFolder dir;
    const std::string big(10000, 'x');
    std::string bigChangedAtEnd = big;
    bigChangedAtEnd.back() = 'y';
    const struct {
        const char* note;
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"same bytes", "program", "program", true},
        {"both empty", "", "", true},
        {"same size, other bytes", "program", "progrAm", false},
        {"one is the other's start", "program", "programs", false},
        {"longer than one read, same", big, big, true},
        {"longer than one read, last byte differs", big, bigChangedAtEnd, false},
    };
    // Both files are rewritten for every case, and each pair is compared both ways round, because
    // "program" against "programs" runs out on a different side depending on the order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(dir / "a", c.a);
        WriteFileText(dir / "b", c.b);
        EXPECT_EQ(SameFileContent(dir / "a", dir / "b"), c.same);
        EXPECT_EQ(SameFileContent(dir / "b", dir / "a"), c.same);
    }
    // File "a" is left over from the last case, so here just one side is missing. With both
    // missing, even the same path twice must not count as equal.
    EXPECT_FALSE(SameFileContent(dir / "a", dir / "missing"));
    EXPECT_FALSE(SameFileContent(dir / "missing", dir / "missing"));
}

class RemovalGuard : public ::testing::Test {
protected:
    void SetUp() override {
        // The running program, its copy installed as the uninstaller, and a
        // release: the setup program beside its copy and the manifest.
        WriteFileText(m_own / "program.exe", "the program");
        WriteFileText(m_install / "TavUnInst.exe", "the program");
        WriteFileText(m_install / "TavUnInst.log", "File Copy: TavUnInst.exe\r\n");
        WriteFileText(m_release / "setup.exe", "the program");
        WriteFileText(m_release / "TavUnInst.exe", "the program");
        WriteFileText(m_release / "TavUnInst.log", "File Copy: TavUnInst.exe\r\n");
    }

    // Keeps the running program fixed at m_own, so that only the folder varies. The uninstaller
    // need not exist: m_own holds no TavUnInst.exe, and "sub" is never created.
    bool Removable(const std::string& folder) {
        return IsRemovableInstallation(folder + "\\TavUnInst.exe", m_own / "program.exe");
    }

    RegistrySandbox m_registry;
    TempFolder m_own;
    TempFolder m_install;
    TempFolder m_release;
};

TEST_F(RemovalGuard, RegisteredInstallFolderAloneIsRemovable) {
    std::string upper = m_install.path();
    // The cast to unsigned char matters for path bytes above 127: as a negative char they would be
    // undefined input to toupper.
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    const struct {
        const char* note;
        const char* key;
        const char* value;
        std::string data;
    } registrations[] = {
        {"product key", product::kProductKey, product::kPathValue, m_install.path()},
        {"other letter case", product::kProductKey, product::kPathValue, upper},
        {"trailing backslash", product::kProductKey, product::kPathValue, m_install.path() + "\\"},
        {"application path only", product::kAppPathKey, "", m_install / "Tavlo6.exe"},
    };
    for (const auto& r : registrations) {
        SCOPED_TRACE(r.note);
        // Both keys go before each row, or the product key of an earlier row would still answer
        // for the application path row.
        DeleteRegTree(HKEY_LOCAL_MACHINE, product::kProductKey);
        DeleteRegTree(HKEY_LOCAL_MACHINE, product::kAppPathKey);
        // The last row stores a file's path, not a folder's, so m_install can match only as the
        // parent of that file.
        RegSet(HKEY_LOCAL_MACHINE, r.key, r.value, r.data);

        EXPECT_TRUE(Removable(m_install.path()));
        EXPECT_FALSE(Removable(m_release.path())) << "the release of a product installed elsewhere";
        EXPECT_FALSE(Removable(m_own.path())) << "any other folder";
        EXPECT_FALSE(Removable(m_install / "sub")) << "a folder below the installation";
    }
}

TEST_F(RemovalGuard, WithoutRegistrationOnlyAReleaseFolderIsRefused) {
    EXPECT_TRUE(Removable(m_install.path())) << "the install log alone tells what to remove";
    EXPECT_FALSE(Removable(m_release.path()));
    // Another setup program is no copy of this one: the folder is no
    // release of it.
    WriteFileText(m_release / "setup.exe", "another program");
    // TavUnInst.exe still equals the running program here, so the changed setup.exe alone turns
    // the answer.
    EXPECT_TRUE(Removable(m_release.path()));
    // A relative uninstaller path has no folder to judge.
    EXPECT_FALSE(IsRemovableInstallation("TavUnInst.exe", m_own / "program.exe"));
}

}  // namespace
