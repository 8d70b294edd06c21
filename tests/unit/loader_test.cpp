// The bundle loader's own rules: which names it unpacks, how it reads its
// command line and hands it on, the private folder it unpacks into, and
// the removal of that folder and of folders left by a killed loader.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loader/bundle_format.h"
#include "loader/leftover_folders.h"
#include "loader/loader_command_line.h"
#include "loader/unpack_folder.h"
#include "linux_link.h"
#include "platform/wide_text.h"
#include "process_runner.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

TEST(BundleNames, OnlyRelativeNamesBelowTheFolderAreUnpacked) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"setup.exe", true},
        {"Samples/Harbour.tvs", true},
        {"a/b/c d.txt", true},
        {"\xD0\x97\xD0\xB0\xD0\xB3/\xE4\xB8\x8B.txt", true},  // Cyrillic and CJK in UTF-8
        {"", false},
        {"../setup.exe", false},
        {"Samples/../../x", false},
        {"./x", false},
        {"/x", false},       // rooted
        {"x/", false},       // empty last part
        {"a//b", false},
        {"C:x", false},      // a drive
        {"a\\b", false},     // a backslash would be a separator on Windows
        {"x.", false},       // Windows drops the dot: another file's name
        {"x ", false},
        {"con\x01", false},
        {"a*b", false},
        {"a?b", false},
        {"a|b", false},
        {"\xC3", false},     // not UTF-8
        // Names Windows takes for devices, in any part and case, with or
        // without an extension.
        {"CON", false},
        {"nul.txt", false},
        {"Samples/aux.tvs", false},
        {"com1/readme.txt", false},
        {"LPT9.dll", false},
        {"conin$", false},
        {"CONOUT$.log", false},
        {"prn .txt", false},          // spaces before the extension are dropped
        {"COM\xC2\xB9.txt", false},   // COM and a superscript one
        {"lpt0", false},
        {"CONSOLE.txt", true},
        {"COM10", true},
        {"nuller.dll", true},
        {"Samples/CON-tract.txt", true},
        {"aux_files/a.txt", true},
    };
    for (const auto& c : cases) EXPECT_EQ(bundle::IsSafeName(c.name), c.safe) << c.name;
    EXPECT_FALSE(bundle::IsSafeName(std::string(256, 'a')));
    EXPECT_TRUE(bundle::IsSafeName(std::string(255, 'a')));
}

TEST(BundleNames, NamesEqualButForLetterCaseAreFound) {
    bundle::CaseFreeNames names;
    EXPECT_TRUE(names.Add("a.dll"));
    EXPECT_TRUE(names.Add("Samples/a.dll"));
    EXPECT_TRUE(names.Add("b.dll"));
    EXPECT_FALSE(names.Add("A.dll"));
    EXPECT_FALSE(names.Add("SAMPLES/A.DLL"));
    // Letters of other scripts too: Cyrillic "Ж" and "ж".
    EXPECT_TRUE(names.Add("\xD0\x96.txt"));
    EXPECT_FALSE(names.Add("\xD0\xB6.txt"));
    EXPECT_TRUE(names.Add("a.dl"));
}

TEST(LoaderCommandLine, SetupGetsTheArgumentsAsTypedWithLogAndFolderMadeFull) {
    const struct {
        const char* line;
        const char* setupArguments;
        bool silent, passive, quiet;
        const char* log;
        const char* extract;  // empty: none
    } cases[] = {
        {"T6.exe", "", false, false, false, "", ""},
        {"\"C:\\dl\\T6.exe\" -s", "-s", true, false, true, "", ""},
        {"T6.exe   -PASSIVE  -allusers", "-PASSIVE  -allusers", true, true, false, "", ""},
        // "-quiet" is handed on too: no window, or the progress alone with -passive.
        {"T6.exe -Quiet -allusers", "-Quiet -allusers", true, false, true, "", ""},
        {"T6.exe -passive -quiet", "-passive -quiet", true, true, false, "", ""},
        {"T6.exe -quiet -passive", "-quiet -passive", true, true, false, "", ""},
        // Every switch setup.exe knows, and unknown ones, as typed.
        {"T6.exe -install -s -nodeskico /s -runafter \"x y\" a\\\"b", "-install -s -nodeskico /s -runafter \"x y\" a\\\"b",
         true, false, true, "", ""},
        // The log and the install folder are taken from the loader's folder.
        {"T6.exe -s -log run.log", "-s -log \"C:\\dl\\run.log\"", true, false, true, "C:\\dl\\run.log", ""},
        {"T6.exe -LOG \"..\\logs\\a b.log\" -s", "-LOG \"C:\\logs\\a b.log\" -s", true, false, true,
         "C:\\logs\\a b.log", ""},
        {"T6.exe -log D:\\l.log", "-log \"D:\\l.log\"", false, false, false, "D:\\l.log", ""},
        {"T6.exe -instdir Apps -s", "-instdir \"C:\\dl\\Apps\" -s", true, false, true, "", ""},
        {"T6.exe -instdir \"D:\\Apps\\\\\"", "-instdir \"D:\\Apps\\\\\"", false, false, false, "", ""},
        // -instdir is exact in case, as setup.exe takes it.
        {"T6.exe -INSTDIR Apps", "-INSTDIR Apps", false, false, false, "", ""},
        // A log named "-s" doesn't make the run silent in setup.exe either.
        {"T6.exe -log -s", "-log \"C:\\dl\\-s\"", false, false, false, "C:\\dl\\-s", ""},
        // The loader's own switch is not handed on.
        {"T6.exe -extract out -s", "-s", true, false, true, "", "C:\\dl\\out"},
        {"T6.exe -s -Extract \"E:\\setup files\"", "-s", true, false, true, "", "E:\\setup files"},
        {"T6.exe -extract", "-extract", false, false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const loader::LoaderOptions o = loader::ReadLoaderCommandLine(platform::Wide(c.line), L"C:\\dl");
        EXPECT_EQ(platform::Narrow(o.setupArguments), c.setupArguments);
        EXPECT_EQ(o.silent, c.silent);
        EXPECT_EQ(o.passive, c.passive);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(platform::Narrow(o.logPath), c.log);
        EXPECT_EQ(o.extract, c.extract[0] != '\0');
        EXPECT_EQ(platform::Narrow(o.extractFolder), c.extract);
    }
}

TEST(LoaderCommandLine, QuotedArgumentsReadBackAsTheirText) {
    for (const wchar_t* text : {L"plain", L"a b", L"C:\\x y\\", L"say \"hi\"", L"\\\\server\\share\\", L""}) {
        const std::wstring line = L"T6.exe " + loader::QuoteArgument(text) + L" next";
        const std::vector<loader::Argument> args = loader::SplitArguments(line);
        ASSERT_EQ(args.size(), 2u) << platform::Narrow(line);
        EXPECT_EQ(args[0].value, text);
        EXPECT_EQ(args[1].value, L"next");
    }
}

// The access list of a folder as the system reports it (SDDL).
std::string FolderAccess(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return "?";
    LPWSTR text = nullptr;
    std::string sddl = "?";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = platform::Narrow(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

// Names from a list, for a folder whose name is known beforehand.
struct NameList {
    std::vector<std::wstring> names;
    size_t next = 0;
};
bool NextName(void* context, std::wstring* name) {
    auto* list = static_cast<NameList*>(context);
    if (list->next >= list->names.size()) return false;
    *name = list->names[list->next++];
    return true;
}

TEST(PrivateFolder, ANameTakenBeforeIsNeverUsed) {
    TempFolder parent;
    // Made beforehand by someone else: a folder with something in it, a
    // file, and a folder that is a link to another.
    CreateDirectoryA((parent / "TavFirst").c_str(), nullptr);
    WriteFileText(parent / "TavFirst\\planted.exe", "planted");
    WriteFileText(parent / "TavSecond", "a file");
    NameList list{{L"TavFirst", L"TavSecond", L"TavThird"}};
    DWORD error = 0;
    loader::PrivateFolderSecurity security(loader::FolderAccess::kPrivate, true);
    platform::KernelHandle held;
    const std::wstring made =
        loader::MakePrivateFolder(platform::Wide(parent.path()), NextName, &list, &security, &held, &error);
    EXPECT_TRUE(held.valid());
    EXPECT_EQ(platform::Narrow(made), parent / "TavThird");
    EXPECT_TRUE(FolderExists(parent / "TavThird"));
    EXPECT_EQ(ListFolder(parent / "TavThird"), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(parent / "TavFirst"), std::vector<std::string>{"planted.exe"});
    EXPECT_EQ(ReadFileText(parent / "TavSecond"), "a file");

    // When every name is taken, no folder.
    NameList taken{{L"TavFirst", L"TavSecond"}};
    platform::KernelHandle none;
    EXPECT_EQ(loader::MakePrivateFolder(platform::Wide(parent.path()), NextName, &taken, &security, &none, &error), L"");
    EXPECT_FALSE(none.valid());
}

// The account the test runs as, in the system's text form.
std::string UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
    unsigned char storage[256];
    DWORD size = 0;
    LPWSTR text = nullptr;
    std::string sid = "?";
    if (GetTokenInformation(token, TokenUser, storage, sizeof storage, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(storage)->User.Sid, &text)) {
        sid = platform::Narrow(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Where Wine differs from Windows: Wine keeps no security descriptor with a
// folder here (it derives one from the Unix permissions, which give the
// owner alone access), and every process is elevated, so the descriptor is
// checked as the loader builds it, for each case, and the folder's access
// as Wine reports it.
TEST(PrivateFolder, AnElevatedRunLetsOnlyAdministratorsAndSystemIn) {
    const struct {
        loader::FolderAccess access;
        bool elevated;
        std::string sddl;
    } cases[] = {
        // Protected (P): nothing inherited from the parent folder; full
        // access passed on to what is made inside. The person's own SID
        // only without rights: an elevated token shares it with every
        // un-elevated program the person runs.
        {loader::FolderAccess::kPrivate, true, "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"},
        {loader::FolderAccess::kPrivate, false, "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;" + UserSid() + ")"},
        // -extract: only administrators and SYSTEM change it; everyone
        // reads and runs (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE).
        {loader::FolderAccess::kEveryoneReads, true, "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)"},
    };
    for (const auto& c : cases) {
        loader::PrivateFolderSecurity security(c.access, c.elevated);
        ASSERT_TRUE(security.ok()) << security.error();
        EXPECT_EQ(platform::Narrow(security.Text()), c.sddl);
    }
    EXPECT_TRUE(loader::RunsElevated());  // every process under Wine

    TempFolder parent;
    DWORD error = 0;
    loader::PrivateFolderSecurity security(loader::FolderAccess::kPrivate, true);
    platform::KernelHandle held;
    const std::wstring made = loader::MakePrivateFolder(platform::Wide(parent.path()), loader::RandomFolderName,
                                                        nullptr, &security, &held, &error);
    ASSERT_NE(made, L"") << error;
    const std::wstring name = made.substr(made.find_last_of(L'\\') + 1);
    EXPECT_TRUE(loader::IsUnpackFolderName(name)) << platform::Narrow(name);
    EXPECT_EQ(name.size(), 19u);
    // Another run takes another name.
    platform::KernelHandle otherHeld;
    const std::wstring other = loader::MakePrivateFolder(platform::Wide(parent.path()), loader::RandomFolderName,
                                                         nullptr, &security, &otherHeld, &error);
    EXPECT_NE(other, made);
    // Nobody else may read or write it; a folder made without the
    // descriptor lets everyone (WD) read.
    EXPECT_EQ(FolderAccess(made).find(";;;WD)"), std::string::npos) << FolderAccess(made);
    CreateDirectoryA((parent / "plain").c_str(), nullptr);
    EXPECT_NE(FolderAccess(platform::Wide(parent / "plain")).find(";;;WD)"), std::string::npos);
}

TEST(PrivateFolder, UnpackFolderNamesHaveOneForm) {
    EXPECT_TRUE(loader::IsUnpackFolderName(L"Tav0123456789ABCDEF"));
    EXPECT_FALSE(loader::IsUnpackFolderName(L"Tav0123456789abcdef"));
    EXPECT_FALSE(loader::IsUnpackFolderName(L"Tav0123456789ABCDE"));
    EXPECT_FALSE(loader::IsUnpackFolderName(L"Tav0123456789ABCDEF0"));
    EXPECT_FALSE(loader::IsUnpackFolderName(L"Tax0123456789ABCDEF"));
    EXPECT_FALSE(loader::IsUnpackFolderName(L"Tav0123456789ABCDEG"));
}

// Held from its making: neither the folder nor setup.exe in it can be
// renamed, deleted or replaced by another program until the loader lets
// them go (Wine refuses these as Windows does).
TEST(PrivateFolder, HeldFolderAndSetupCantBeRenamedOrDeleted) {
    TempFolder parent;
    loader::PrivateFolderSecurity security(loader::FolderAccess::kPrivate, true);
    platform::KernelHandle held;
    DWORD error = 0;
    const std::string made = platform::Narrow(loader::MakePrivateFolder(
        platform::Wide(parent.path()), loader::RandomFolderName, nullptr, &security, &held, &error));
    ASSERT_NE(made, "") << error;
    ASSERT_TRUE(loader::WriteMarker(held.get(), &error)) << error;
    EXPECT_EQ(ReadFileText(made + "\\TavLoader.unpack"), loader::kMarkerText);
    WriteFileText(made + "\\setup.exe", "setup");
    WriteFileText(made + "\\other.dll", "other");
    platform::KernelHandle setup = loader::HoldFile(held.get(), L"setup.exe", &error);
    ASSERT_TRUE(setup.valid()) << error;
    // A folder name can't be held as a file.
    CreateDirectoryA((made + "\\sub").c_str(), nullptr);
    EXPECT_FALSE(loader::HoldFile(held.get(), L"sub", &error).valid());

    const std::string away = parent / "away";
    EXPECT_FALSE(MoveFileA(made.c_str(), away.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(RemoveDirectoryA(made.c_str()));
    EXPECT_FALSE(MoveFileA((made + "\\setup.exe").c_str(), (parent / "setup.exe").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA((made + "\\setup.exe").c_str()));
    HANDLE write = CreateFileA((made + "\\setup.exe").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(write, INVALID_HANDLE_VALUE);
    if (write != INVALID_HANDLE_VALUE) CloseHandle(write);
    EXPECT_EQ(ReadFileText(made + "\\setup.exe"), "setup");
    // The control: let go, the same rename works.
    setup.reset();
    held.reset();
    EXPECT_TRUE(MoveFileA(made.c_str(), away.c_str())) << GetLastError();
}

TEST(PrivateFolder, RemovalDeletesLinksButNotWhatTheyPointAt) {
    TempFolder outside;
    WriteFileText(outside / "keep.txt", "keep");
    TempFolder parent;
    const std::string root = parent / "TavRoot";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    WriteFileText(root + "\\sub\\a.txt", "a");
    WriteFileText(root + "\\b.txt", "b");
    SetFileAttributesA((root + "\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Where Wine differs from Windows: CreateSymbolicLinkW reports success
    // and makes nothing; a link of the Linux side (made here with ln through
    // drive Z:, relative to the folder) shows as a folder link.
    const std::string target = "../" + outside.path().substr(outside.path().find_last_of('\\') + 1);
    RunOptions options;
    options.workingFolder = root;
    ASSERT_EQ(RunProgram("Z:\\bin\\ln -s ../" + target + " link", options).exitCode, 0u);
    // A Linux program's end isn't awaited through its handle: wait for its work.
    for (int i = 0; i < 500 && !FileExists(root + "\\link\\keep.txt"); ++i) Sleep(10);
    ASSERT_NE(GetFileAttributesA((root + "\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    ASSERT_TRUE(FileExists(root + "\\link\\keep.txt"));

    loader::RemoveTree(platform::Wide(root));
    // What the link points at is untouched, everything else is gone. (Wine
    // can't remove a Linux link to a folder through RemoveDirectoryW, which
    // looks through it and finds it not empty, nor through DeleteFileW; on
    // Windows the link and the folder go too.)
    EXPECT_EQ(ReadFileText(outside / "keep.txt"), "keep");
    EXPECT_EQ(ListFolder(outside.path()), std::vector<std::string>{"keep.txt"});
    EXPECT_FALSE(FolderExists(root + "\\sub"));
    EXPECT_FALSE(FileExists(root + "\\b.txt"));
}


// A folder as a killed loader leaves it: its name, its marker, setup.exe
// and a folder of files.
std::string LeaveUnpackFolder(const std::string& parent, const std::string& name, bool marker = true) {
    const std::string folder = parent + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    if (marker) WriteFileText(folder + "\\TavLoader.unpack", loader::kMarkerText);
    WriteFileText(folder + "\\setup.exe", "setup");
    CreateDirectoryA((folder + "\\Samples").c_str(), nullptr);
    WriteFileText(folder + "\\Samples\\a.tvs", "a");
    return folder;
}

TEST(LeftoverFolders, OnlyFoldersALoaderMadeAndLeftAreRemoved) {
    TempFolder parent;
    TempFolder outside;
    WriteFileText(outside / "keep.txt", "keep");
    WriteFileText(outside / "TavLoader.unpack", loader::kMarkerText);
    const std::string left = LeaveUnpackFolder(parent.path(), "Tav00112233445566AA");
    const std::string leftToo = LeaveUnpackFolder(parent.path(), "TavFFEEDDCCBBAA9988");
    // Not made by a loader: no marker, another name, a marker that is no
    // file, a marker with other text.
    const std::string noMarker = LeaveUnpackFolder(parent.path(), "Tav0000000000000001", false);
    const std::string otherName = LeaveUnpackFolder(parent.path(), "Tavelon files");
    const std::string markerFolder = LeaveUnpackFolder(parent.path(), "Tav0000000000000002", false);
    CreateDirectoryA((markerFolder + "\\TavLoader.unpack").c_str(), nullptr);
    const std::string otherText = LeaveUnpackFolder(parent.path(), "Tav0000000000000003", false);
    WriteFileText(otherText + "\\TavLoader.unpack", "mine");
    // A link of that form to a folder with a marker: never followed.
    ASSERT_TRUE(MakeLinuxLink(outside.path(), parent / "Tav0000000000000004"));
    // In use: held by a running loader.
    loader::PrivateFolderSecurity security(loader::FolderAccess::kPrivate, true);
    NameList inUseName{{L"Tav0000000000000005"}};
    platform::KernelHandle held;
    DWORD error = 0;
    const std::string inUse = platform::Narrow(
        loader::MakePrivateFolder(platform::Wide(parent.path()), NextName, &inUseName, &security, &held, &error));
    ASSERT_NE(inUse, "") << error;
    ASSERT_TRUE(loader::WriteMarker(held.get(), &error));

    const std::vector<std::wstring> removed = loader::RemoveLeftoverFolders(platform::Wide(parent.path()) + L"\\");
    std::vector<std::string> names;
    for (const std::wstring& path : removed) names.push_back(platform::Narrow(path));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{left, leftToo}));
    EXPECT_FALSE(FolderExists(left));
    EXPECT_FALSE(FolderExists(leftToo));
    for (const std::string& kept : {noMarker, otherName, markerFolder, otherText})
        EXPECT_TRUE(FileExists(kept + "\\Samples\\a.tvs")) << kept;
    EXPECT_TRUE(FolderExists(inUse));
    EXPECT_EQ(ListFolder(outside.path()), (std::vector<std::string>{"TavLoader.unpack", "keep.txt"}));
    // Let go, the held one is removed by the next run.
    held.reset();
    EXPECT_EQ(loader::RemoveLeftoverFolders(platform::Wide(parent.path()) + L"\\").size(), 1u);
    EXPECT_FALSE(FolderExists(inUse));
}

}  // namespace

namespace {

// The exit code and clean-up of a library fault, as each program hands them
// to the platform layer at its start (the loader's clean-up removes its
// unpack folder): the clean-up runs once, also when it faults itself, and
// the process ends with the code handed over.
TEST(LibraryFault, EndsWithTheProgramsCodeAfterItsCleanUp) {
    TempFolder folder;
    const RunResult r = RunProgram("\"" + ToolsDir() + "\\library_fault_exit.exe\" \"" + (folder / "done.txt") + "\"");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1234u);
    EXPECT_EQ(ReadFileText(folder / "done.txt"), "cleaned\n");
}

}  // namespace
