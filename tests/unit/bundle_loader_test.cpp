// The pieces of the bundle's loader that need no bundle: its reading of the
// command line, the private folder it unpacks into, the names a payload may
// carry, and the folder's removal.
#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "bundle/payload_unpacker.h"
#include "loader/loader_args.h"
#include "loader/private_folder.h"
#include "loader/tree_removal.h"
#include "platform/handles.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

std::wstring W(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A "full path" that makes every relative value absolute below C:\dl.
std::wstring FullBelowDownloads(const std::wstring& path) {
    if (path.size() > 1 && path[1] == L':') return path;
    return L"C:\\dl\\" + path;
}

TEST(LoaderArgs, EverythingButExtractReachesSetupAsTyped) {
    const struct {
        const wchar_t* line;
        const wchar_t* setupArguments;
        bool silent, passive, extract;
        const wchar_t* log;
    } rows[] = {
        {L"\"C:\\dl\\T S.exe\" -s", L" -s", true, false, false, L""},
        {L"T.exe", L"", false, false, false, L""},
        {L"T.exe  -PASSIVE   -allusers", L"  -PASSIVE   -allusers", false, true, false, L""},
        // Full paths and the rest stay byte for byte, quotes and all.
        {L"T.exe -s -log \"C:\\l og.txt\" -instdir C:\\Apps \"a\\\"b\"", L" -s -log \"C:\\l og.txt\" -instdir C:\\Apps \"a\\\"b\"",
         true, false, false, L"C:\\l og.txt"},
        // Relative values of -log and -instdir are made full, quoted.
        {L"T.exe -log x.log -instdir Apps", L" -log \"C:\\dl\\x.log\" -instdir \"C:\\dl\\Apps\"", false, false, false,
         L"x.log"},
        // -instdir counts in its exact case only, as in setup.exe.
        {L"T.exe -INSTDIR Apps", L" -INSTDIR Apps", false, false, false, L""},
        // A log named -s doesn't make the run silent.
        {L"T.exe -log -s", L" -log \"C:\\dl\\-s\"", false, false, false, L"-s"},
        // -extract and its folder are the loader's alone.
        {L"T.exe -s -extract \"D:\\x y\" -log C:\\l.txt", L" -s -log C:\\l.txt", true, false, true, L"C:\\l.txt"},
        // A trailing -extract names no folder: it goes on like any argument.
        {L"T.exe -extract", L" -extract", false, false, false, L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.line)));
        const loader::LoaderArgs args = loader::ReadLoaderArgs(row.line, FullBelowDownloads);
        EXPECT_EQ(args.setupArguments, row.setupArguments);
        EXPECT_EQ(args.silent, row.silent);
        EXPECT_EQ(args.passive, row.passive);
        EXPECT_EQ(args.extract, row.extract);
        EXPECT_EQ(args.logFile, row.log);
    }
    EXPECT_EQ(loader::ReadLoaderArgs(L"T.exe -extract \"D:\\x y\"", FullBelowDownloads).extractFolder, L"D:\\x y");
}

TEST(LoaderArgs, QuotingKeepsBackslashesAndQuotes) {
    EXPECT_EQ(loader::QuoteArgument(L"C:\\a b\\"), L"\"C:\\a b\\\\\"");
    EXPECT_EQ(loader::QuoteArgument(L"a\\\"b"), L"\"a\\\\\\\"b\"");
    EXPECT_EQ(loader::QuoteArgument(L"plain"), L"\"plain\"");
}

// Random bytes from a list, for names the test knows in advance.
std::vector<unsigned char> g_random;
bool ListedRandom(void* buffer, DWORD size) {
    if (g_random.size() < size) return false;
    memcpy(buffer, g_random.data(), size);
    g_random.erase(g_random.begin(), g_random.begin() + size);
    return true;
}

TEST(PrivateFolder, NameAlreadyTakenIsNeverUsed) {
    TempFolder parent;
    // The first name drawn is taken by an empty folder of someone else's,
    // the second by a file; the third is free.
    g_random = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 0xab, 0xcd, 0xef, 0, 0, 0, 0, 1};
    const std::string first = parent / "tav0102030405060708";
    ASSERT_TRUE(CreateDirectoryA(first.c_str(), nullptr));
    WriteFileText(parent / "tav0909090909090909", "someone's file");
    loader::PrivateFolder folder = loader::MakePrivateFolder(W(parent.path()), ListedRandom);
    EXPECT_EQ(folder.path, W(parent / "tavabcdef0000000001"));
    EXPECT_TRUE(folder.hold.valid());
    EXPECT_EQ(ListFolder(first), std::vector<std::string>{}) << "left as it was";
    EXPECT_EQ(ReadFileText(parent / "tav0909090909090909"), "someone's file");
    // Held: it can't be renamed away and replaced while the loader needs it.
    EXPECT_FALSE(MoveFileA((parent / "tavabcdef0000000001").c_str(), (parent / "moved").c_str()));
}

// Checked on the descriptor the folder is made with: Wine keeps no
// descriptor of its own for a file on this file system and shows one made
// from the Unix file mode instead (the owner and SYSTEM), whatever was set.
TEST(PrivateFolder, OnlyAdministratorsSystemAndTheInstallingAccountHaveAccess) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(loader::PrivateFolderSddl().c_str(),
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the temporary folder";
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr);
    std::vector<std::string> trustees;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << "passed on to the unpacked files";
        char* sid = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidA(&ace->SidStart, &sid));
        trustees.push_back(sid);
        LocalFree(sid);
    }
    LocalFree(descriptor);
    ASSERT_EQ(trustees.size(), 3u) << testing::PrintToString(trustees);
    EXPECT_EQ(trustees[0], "S-1-5-32-544");  // the administrators
    EXPECT_EQ(trustees[1], "S-1-5-18");      // SYSTEM
    EXPECT_EQ(trustees[2].rfind("S-1-5-21-", 0), 0u) << trustees[2];  // this account
}

TEST(PayloadNames, OnlyNamesThatStayInsideTheirFolder) {
    const struct {
        const char* name;
        bool safe;
    } rows[] = {
        {"setup.exe", true},
        {"Samples\\Harbour.tvs", true},
        {"\xc3\x9c" "bersicht.txt", true},  // UTF-8
        {"", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {".\\x", false},
        {"\\x", false},           // rooted
        {"a\\", false},           // an empty part
        {"a\\\\b", false},
        {"C:\\x", false},         // a drive
        {"C:x", false},
        {"a/b", false},           // the other separator
        {"a\x01", false},
        {"a?", false},
        {"\xff\xfe", false},      // not UTF-8
    };
    for (const auto& row : rows) EXPECT_EQ(bundle::IsSafeRecordName(row.name), row.safe) << row.name;
}

TEST(TreeRemoval, RemovesEverythingReadOnlyFilesIncluded) {
    TempFolder parent;
    const std::string root = parent / "unpacked";
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((root + "\\Samples").c_str(), nullptr));
    WriteFileText(root + "\\Samples\\a.tvs", "a");
    WriteFileText(root + "\\setup.exe", "b");
    ASSERT_TRUE(SetFileAttributesA((root + "\\setup.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring wide = W(root);
    EXPECT_TRUE(loader::RemoveFolderContents(wide));
    EXPECT_TRUE(loader::RemoveEmptiedFolder(wide));
    EXPECT_FALSE(FolderExists(root));
}

}  // namespace
