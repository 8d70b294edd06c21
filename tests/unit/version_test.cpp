// File versions: the comparison number, the two written forms, and the
// reading of a version resource into the setup state.
#include <gtest/gtest.h>

#include "base/setup_state.h"
#include "base/version.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

VersionQuad Quad(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) {
    VersionQuad v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.revision = revision;
    return v;
}

TEST(VersionNumber, DecimalWeightsAndWrapAround) {
    struct Case {
        const char* note;
        VersionQuad v;
        uint32_t number;
    } const cases[] = {
        {"nothing read", Quad(0, 0, 0, 0), 0u},
        {"sample release", Quad(6, 0, 1, 0), 6000100u},
        {"revision weighs 1", Quad(6, 0, 0, 99), 6000099u},
        {"minor of 100 carries into major", Quad(6, 100, 0, 0), 7000000u},
        {"next major", Quad(7, 0, 0, 0), 7000000u},
        {"all four places", Quad(1, 2, 3, 4), 1020304u},
        // 4295 * 1000000 is 2^32 + 32704.
        {"major 4295 wraps", Quad(4295, 0, 0, 0), 32704u},
        {"largest quad wraps", Quad(65535, 65535, 65535, 65535), 1772459595u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(VersionNumber(c.v), c.number);
    }
    // The build weighs 100 and the revision 1, so 6.0.1.0 is the newer.
    EXPECT_GT(VersionNumber(Quad(6, 0, 1, 0)), VersionNumber(Quad(6, 0, 0, 99)));
    // After the wrap a huge major compares as a tiny version.
    EXPECT_EQ(VersionNumber(Quad(4295, 0, 0, 0)), VersionNumber(Quad(0, 3, 27, 4)));
}

TEST(VersionNumber, WrittenForms) {
    struct Case {
        VersionQuad v;
        const char* message;  // "%d.%02d.%02d.%02d"
        const char* entry;    // "%d.%02d.%02d", the uninstall entry
    } const cases[] = {
        {Quad(6, 0, 1, 0), "6.00.01.00", "6.00.01"},
        {Quad(6, 0, 0, 99), "6.00.00.99", "6.00.00"},
        {Quad(0, 0, 0, 0), "0.00.00.00", "0.00.00"},
        {Quad(6, 100, 0, 5), "6.100.00.05", "6.100.00"},
        {Quad(65535, 65535, 65535, 65535), "65535.65535.65535.65535", "65535.65535.65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(VersionText(c.v), c.message);
        EXPECT_EQ(DisplayVersionText(c.v), c.entry);
    }
}

class ReadFileVersionTest : public ::testing::Test {
protected:
    void SetUp() override { g_setup.version = Quad(9, 9, 9, 9); }

    // The four checks don't stop at a failure, so one run reports each part that is wrong.
    static void ExpectVersion(const VersionQuad& v, uint32_t major, uint32_t minor,
                              uint32_t build, uint32_t revision) {
        EXPECT_EQ(v.major, major);
        EXPECT_EQ(v.minor, minor);
        EXPECT_EQ(v.build, build);
        EXPECT_EQ(v.revision, revision);
    }
};

TEST_F(ReadFileVersionTest, ReadsTheFixedFileVersion) {
    struct Case {
        std::string path;
        uint32_t major, minor, build, revision;
    } const cases[] = {
        {ReleaseDir() + "\\Tavlo6.exe", 6, 0, 1, 0},
        {VariantsDir() + "\\6.0.0.99\\Tavlo6.exe", 6, 0, 0, 99},
        {VariantsDir() + "\\6.0.2.0\\Tavlo6.exe", 6, 0, 2, 0},
        {VariantsDir() + "\\0.9.0.0\\Tavlo6.exe", 0, 9, 0, 0},
        // The setup program carries a version resource of its own.
        {ReleaseDir() + "\\setup.exe", 6, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The result arrives in g_setup.version, which each call overwrites, so it has to be
        // checked before the next read.
        ReadFileVersion(c.path);
        ExpectVersion(g_setup.version, c.major, c.minor, c.build, c.revision);
    }
}

TEST_F(ReadFileVersionTest, FailingReadLeavesZeroNotThePreviousVersion) {
    TempFolder dir;
    WriteFileText(dir / "plain.txt", "no version resource here");
    const std::string failing[] = {
        VariantsDir() + "\\none\\Tavlo6.exe",  // an exe without a version resource
        dir / "plain.txt",                       // not an exe at all
        dir / "missing.exe",                     // no file
        "",
    };
    for (const std::string& path : failing) {
        SCOPED_TRACE(path);
        // Each failing path follows a good read that is checked first. The zeros afterwards can
        // then come only from the failing read, not from the case before it.
        ReadFileVersion(VariantsDir() + "\\6.0.2.0\\Tavlo6.exe");
        ExpectVersion(g_setup.version, 6, 0, 2, 0);
        ReadFileVersion(path);
        ExpectVersion(g_setup.version, 0, 0, 0, 0);
        // An unreadable file thus counts as 0, lower than the number of any release read in these
        // tests.
        EXPECT_EQ(VersionNumber(g_setup.version), 0u);
    }
}

}  // namespace
