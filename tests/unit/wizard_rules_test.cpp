// The rules behind the wizard's pages: the version line, the agreement
// file, the choice of destination, the group name check, and the folder
// browser's callback.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <thread>

#include "base/setup_state.h"
#include "expected.h"
#include "platform/wide_text.h"
#include "sandbox.h"
#include "wizard/agreement_dlg.h"
#include "wizard/folder_dlg.h"
#include "wizard/group_dlg.h"
#include "wizard/into_dlg.h"
#include "resources/resource.h"

using namespace testing_support;

namespace {

// The fourth number of the version picks the suffix: 0 gives none, 2 gives "Beta 2". %02d is a
// least width, so 3 becomes "03" while 65535 stays whole. The last check has no space before %s
// and shows that none is added.
TEST(VersionText, FilledFromTheTemplate) {
    const std::string format = "Tavelon ver. %d.%02d.%02d %s\n(C) Orvane";
    struct Case {
        VersionQuad version;
        const char* text;
    } const cases[] = {
        {{6, 0, 3, 0}, "Tavelon ver. 6.00.03 \n(C) Orvane"},  // no suffix: the space stays
        {{6, 10, 25, 2}, "Tavelon ver. 6.10.25 Beta 2\n(C) Orvane"},
        {{7, 0, 0, 1}, "Tavelon ver. 7.00.00 Beta 1\n(C) Orvane"},
        {{65535, 65535, 65535, 65535}, "Tavelon ver. 65535.65535.65535 Beta 65535\n(C) Orvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatVersionText(format, c.version), c.text);
    }
    // A translated template with the same placeholders.
    EXPECT_EQ(FormatVersionText("Version %d.%02d.%02d%s", {6, 1, 2, 3}), "Version 6.01.02Beta 3");
}

TEST(AgreementText, TheFileInUtf8WhateverItsEncoding) {
    TempFolder dir;
    // The zero byte is added as a string of length one because a literal converted to std::string
    // would end at it. It proves that the reader goes by the file's length and not by the first
    // zero.
    const std::string shown =
        "Line one\r\nCafé Ωmega Алиса 下载 🎉\r\n" + std::string(1, '\0') + "after a zero\r\n";
    // The same text as above in UTF-16, written with escapes; a change to one has to be made in
    // the other. The zero is joined on in the same way.
    const std::wstring wide = L"Line one\r\nCaf\u00e9 \u03a9mega \u0410\u043b\u0438\u0441\u0430 "
                              L"\u4e0b\u8f7d \U0001F389\r\n" +
                              std::wstring(1, L'\0') + L"after a zero\r\n";
    std::string utf16 = "\xff\xfe";
    // Writes each unit low byte first, as the mark FF FE announces: U+0410 becomes 10 04. The last
    // sign of the line is above U+FFFF and is already two units in a Windows wchar_t, D83C and
    // DF89, so it needs no case of its own.
    for (wchar_t c : wide) {
        utf16 += static_cast<char>(c & 0xff);
        utf16 += static_cast<char>(c >> 8);
    }
    // The two lengths are given because those literals contain a zero: 8 + 2 + 4 + 2 + 1 + 12 + 2
    // = 31 bytes, and 32 once the accented letter takes two bytes in UTF-8. That row needs an ANSI
    // code page in which E9 is that letter, such as 1252.
    struct Case {
        const char* note;
        std::string bytes;
        std::string text;
    } const cases[] = {
        {"UTF-8", shown, shown},
        {"UTF-8 with its mark", "\xef\xbb\xbf" + shown, shown},
        {"UTF-16 with its mark", utf16, shown},
        {"the ANSI code page", std::string("Line one\r\nCaf\xe9\r\n\0after a zero\r\n", 31),
         std::string("Line one\r\nCaf\xc3\xa9\r\n\0after a zero\r\n", 32)},
        {"lines broken by LF alone get CR LF", "a\nb\n", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        WriteFileText(dir / "agreement.txt", c.bytes);
        EXPECT_EQ(ReadAgreementText((dir / "agreement.txt").c_str()), c.text);
    }
    // An empty file and a missing one both give an empty text, so a caller can't tell them apart
    // by the result.
    WriteFileText(dir / "empty.txt", "");
    EXPECT_EQ(ReadAgreementText((dir / "empty.txt").c_str()), "");
    EXPECT_EQ(ReadAgreementText((dir / "missing.txt").c_str()), "");
}

TEST(AgreementText, FromTheCurrentFolderElseTheSetupsFolder) {
    TempFolder current;
    TempFolder setup;
    char before[MAX_PATH];
    // The current folder belongs to the whole process, so it is noted here and put back at the end
    // for the tests that run afterwards.
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
    // None here: the setup's own folder.
    EXPECT_EQ(AgreementPath(setup.path()), setup / "agreement.txt");
    // One here, even an empty one: the file by its bare name.
    WriteFileText(current / "agreement.txt", "");
    EXPECT_EQ(AgreementPath(setup.path()), "agreement.txt");
    // Removed again, so that the last check finds no file in the current folder and depends on the
    // empty setup folder alone.
    DeleteFileA((current / "agreement.txt").c_str());
    // No folder known for the setup: the bare name, which opens nothing.
    EXPECT_EQ(AgreementPath(""), "agreement.txt");
    // Has to happen before the TempFolder objects go out of scope, because Windows won't remove a
    // folder that is a process's current one.
    SetCurrentDirectoryA(before);
}

// Files are added step by step, so each check builds on those before it. The order that results:
// the language's file here, the language's file in the setup's folder, then the plain one here.
TEST(AgreementText, TheLanguagesOwnFileFirst) {
    TempFolder current;
    TempFolder setup;
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryA(current.path().c_str()));
    WriteFileText(current / "agreement.txt", "");
    // None of the language: the plain file, as without a language.
    EXPECT_EQ(AgreementPath(setup.path(), "de"), "agreement.txt");
    // The language's own in the setup's folder beats the plain one here.
    WriteFileText(setup / "agreement.de.txt", "");
    EXPECT_EQ(AgreementPath(setup.path(), "de"), setup / "agreement.de.txt");
    // The German file in the setup's folder doesn't count for French, so the plain file in the
    // current folder is used.
    EXPECT_EQ(AgreementPath(setup.path(), "fr"), "agreement.txt");
    // And one here beats the setup folder's.
    WriteFileText(current / "agreement.de.txt", "");
    EXPECT_EQ(AgreementPath(setup.path(), "de"), "agreement.de.txt");
    // The language code goes into the name unchanged, with its region and its capitals. An empty
    // code gives the plain name without a second dot.
    EXPECT_EQ(AgreementFileName("pt-BR"), "agreement.pt-BR.txt");
    EXPECT_EQ(AgreementFileName(""), "agreement.txt");
    SetCurrentDirectoryA(before);
}

// All six white space characters go, but only at the two ends: the space in "Tavelon 6" stays. A
// name of nothing but spaces becomes empty, which the group check then refuses as too short.
TEST(GroupName, TrimmedOfWhiteSpace) {
    struct Case {
        const char* typed;
        const char* trimmed;
    } const cases[] = {
        {"  abc  ", "abc"},
        {"\t\r\n\v\fTools\\Tavelon 6\f\v", "Tools\\Tavelon 6"},
        {"   ", ""},
        {"", ""},
        {"a b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TrimWhiteSpace(c.typed), c.trimmed);
    }
}

// The result is 0 for a usable name, otherwise the id of the message to show. The name is compared
// with the last part of each of the two folders without regard to case.
TEST(GroupName, RefusedWhenShortOrAStartupFolder) {
    const std::string startup[2] = {
        "C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"};
    // Folders that couldn't be read reserve nothing: with both empty even "Startup" is accepted.
    const std::string unreadable[2] = {"", ""};
    const std::string bare[2] = {"Autostart", ""};  // a value without a backslash counts whole
    // Here the reserved words hold Cyrillic and accented letters, so ignoring case has to work
    // beyond ASCII, and on UTF-8 text.
    const std::string localised[2] = {
        "C:\\users\\Алиса\\AppData\\Roaming\\Microsoft\\Windows\\Главное меню\\Программы\\Автозагрузка",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Démarrage"};
    // The rows refer to the arrays above instead of copying them. The sign rows fix what counts as
    // a character: two of them are 8 bytes in UTF-8 and 4 units in UTF-16 and are still too short,
    // three pass.
    struct Case {
        const char* name;
        const std::string (&folders)[2];
        unsigned problem;
    } const cases[] = {
        {"ab", startup, IDS_GROUP_TOO_SHORT},
        {"", startup, IDS_GROUP_TOO_SHORT},
        {"!.-", startup, 0},  // any three characters
        {"abc", startup, 0},
        {"Startup", startup, IDS_GROUP_RESERVED},
        {"STARTUP", startup, IDS_GROUP_RESERVED},
        {"My Startup", startup, 0},
        {"Startup2", startup, 0},
        {"Programs\\Startup", startup, 0},  // the whole name against the last part
        {"Startup", unreadable, 0},
        {"autostart", bare, IDS_GROUP_RESERVED},
        // Characters, not bytes: two letters of four bytes are too short.
        {"Ая", startup, IDS_GROUP_TOO_SHORT},
        {"🎉🎉", startup, IDS_GROUP_TOO_SHORT},
        {"🎉🎉🎉", startup, 0},
        {"Тав", startup, 0},
        {"АВТОЗАГРУЗКА", localised, IDS_GROUP_RESERVED},
        {"DÉMARRAGE", localised, IDS_GROUP_RESERVED},
        {"Автозагрузка 2", localised, 0},
    };
    // Without a readable programs folder only the last parts count.
    const std::string noPrograms[2] = {"", ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroupNameProblem(c.name, c.folders, noPrograms), c.problem);
    }
}

// Here the programs folders are known, so the name is judged by the folder it leads to and not
// just by its spelling. The Startup folders stay the same in every row while the programs folders
// vary.
TEST(GroupName, RefusedWhenItsFolderIsAStartupFolderOrNotBelowThePrograms) {
    // As the install makes the folder: trimmed of "\" and "/", resolved
    // below the programs folder in use, whichever of the two it is.
    const std::string startup[2] = {
        "C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"};
    const std::string programs[2] = {
        "C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"};
    // Only the person's own programs folder is known; names that lead to its Startup folder must
    // be refused all the same.
    const std::string userOnly[2] = {programs[0], ""};
    // "Tools\..\..\Desktop" cancels Tools, climbs out of Programs and ends outside it, so it is
    // refused, while "..\Programs\Tavelon" climbs out and returns. "Startup." is refused because
    // Windows drops dots and spaces at the end of a name. Three backslashes are too short although
    // they are three characters, so the length is taken after trimming.
    struct Case {
        const char* name;
        const std::string (&programs)[2];
        unsigned problem;
    } const cases[] = {
        {"Startup\\", programs, IDS_GROUP_RESERVED},
        {"/Startup", programs, IDS_GROUP_RESERVED},
        {"\\/startup//", programs, IDS_GROUP_RESERVED},
        {"Startup.", programs, IDS_GROUP_RESERVED},
        {"Startup. .", userOnly, IDS_GROUP_RESERVED},
        {"x\\..\\Startup", programs, IDS_GROUP_RESERVED},
        {"Tools\\..\\.\\STARTUP", userOnly, IDS_GROUP_RESERVED},
        {"\\\\\\", programs, IDS_GROUP_TOO_SHORT},  // nothing left but separators
        {"/\\/ ", programs, IDS_GROUP_TOO_SHORT},
        {"x\\..", programs, IDS_GROUP_RESERVED},     // the programs folder itself
        {"abc\\..\\.", programs, IDS_GROUP_RESERVED},
        {"..\\x", programs, IDS_GROUP_RESERVED},     // outside it
        {"Tools\\..\\..\\Desktop", programs, IDS_GROUP_RESERVED},
        // Names that stay below it and aren't a Startup folder.
        {"Tools\\Tavelon", programs, 0},
        {"Startup\\Tavelon", programs, 0},
        {"Programs\\Startup", programs, 0},
        {"Startup2", programs, 0},
        {"x\\..\\Tavelon 6", programs, 0},
        {"\\Tavelon 6/", programs, 0},
        {"..\\Programs\\Tavelon", programs, 0},  // out and back in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroupNameProblem(c.name, startup, c.programs), c.problem);
    }
}

// An empty or missing folder is used as it is, and so is one that holds Tavlo6.exe. Any other
// content adds the subfolder "Tavelon 6", which also keeps a new install apart from an old
// version's files.
TEST(Destination, ChosenFromWhatThePickedFolderHolds) {
    TempFolder dir;
    const std::string empty = dir / "empty";
    const std::string other = dir / "other";
    const std::string copy = dir / "copy";
    const std::string old5 = dir / "old5";
    const std::string old4 = dir / "old4";
    const std::string subfolderOnly = dir / "sub";
    // The folders must exist before the files are written into them. "missing" is left out on
    // purpose of its row.
    for (const std::string& f : {empty, other, copy, old5, old4, subfolderOnly}) CreateDirectoryA(f.c_str(), nullptr);
    WriteFileText(other + "\\a.txt", "a");
    WriteFileText(other + "\\b.txt", "b");
    WriteFileText(copy + "\\Tavlo6.exe", "6");
    WriteFileText(old5 + "\\Tavlo5.exe", "5");
    WriteFileText(old4 + "\\Tavlo.exe", "4");
    CreateDirectoryA((subfolderOnly + "\\inner").c_str(), nullptr);

    // The row for copy has one entry just like old5 and keeps its folder, so the name of the file
    // decides there and not the count.
    struct Case {
        std::string picked;
        int entries;
        std::string destination;
        bool old;
    } const cases[] = {
        {empty, 0, empty, false},
        {other, 2, other + "\\Tavelon 6", false},
        {copy, 1, copy, false},
        {old5, 1, old5 + "\\Tavelon 6", true},
        {old4, 1, old4 + "\\Tavelon 6", true},
        {subfolderOnly, 1, subfolderOnly + "\\Tavelon 6", false},  // folders count too
        {dir / "missing", 0, dir / "missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        EXPECT_EQ(CountFolderEntries(c.picked), c.entries);
        EXPECT_EQ(DestinationFor(c.picked), c.destination);
        EXPECT_EQ(HoldsOldVersion(c.picked), c.old);
    }
    // The root already ends in a backslash, so none is added before the subfolder. The check
    // relies on drive C: having something in its root and no Tavlo6.exe there.
    EXPECT_EQ(DestinationFor("C:\\"), "C:\\Tavelon 6") << "a drive: one backslash";
}

// A window that keeps the last message it got from the browser callback.
struct Recorded {
    UINT message = 0;
    WPARAM wParam = 0;
    // A UTF-8 copy of the path, since the pointer in the message is the sender's and need not stay
    // valid after the call.
    std::string text;
};
// Global because a window procedure is handed no pointer to the test that created its window.
Recorded g_recorded;

// Keeps only the message that selects a folder. All others go to DefWindowProcA, without which the
// window couldn't even be created, and so they don't overwrite the record.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BFFM_SETSELECTIONW) {
        g_recorded = {message, wParam, platform::Narrow(reinterpret_cast<const wchar_t*>(lParam))};
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Called by EnumThreadWindows for each window of a thread: TRUE goes on to the next, FALSE stops
// at the match. Message boxes have the dialog class #32770. A box not yet visible is passed over,
// the handle stays null and the caller tries again.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
    char cls[16] = {0};
    GetClassNameA(hwnd, cls, sizeof cls);
    if (strcmp(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
}

TEST(BrowseCallback, OpensOnTheDestinationAndKeepsABadNameOpen) {
    // The path has Cyrillic and Greek letters, which no single ANSI code page is sure to hold, so
    // it arrives whole only if it travels as UTF-16.
    g_setup.installDir = "C:\\Программы Ω\\Tavelon 6";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TavelonTestBrowser";
    RegisterClassA(&wc);
    HWND browser = CreateWindowA("TavelonTestBrowser", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(browser, nullptr);

    // The callback is called directly and no message loop runs before the checks below, so the
    // selection must be sent and not posted for the record to be there.
    EXPECT_EQ(CFolderDlg::BrowseCallbackProc(browser, BFFM_INITIALIZED, 0, 0), 0);
    EXPECT_EQ(g_recorded.message, static_cast<UINT>(BFFM_SETSELECTIONW)) << "the path in UTF-16";
    EXPECT_EQ(g_recorded.wParam, 1u) << "a path, not an item list";
    EXPECT_EQ(g_recorded.text, g_setup.installDir);

    EXPECT_EQ(CFolderDlg::BrowseCallbackProc(browser, BFFM_SELCHANGED, 0, 0), 0);

    // A typed name that is no folder: message 13, and the browser stays.
    std::string shown;
    // Taken here because inside the lambda the call would give the helper thread's own id, and the
    // message box belongs to this thread.
    const DWORD thread = GetCurrentThreadId();
    // The message box holds this thread inside the callback until someone answers it, so a second
    // thread, started beforehand, has to read it and press OK.
    std::thread answer([thread, &shown] {
        HWND box = nullptr;
        // Up to 2000 tries with 10 ms between them, about 20 seconds. If no box appears the helper
        // ends, shown stays empty and the text check fails.
        for (int i = 0; i < 2000 && box == nullptr; ++i) {
            EnumThreadWindows(thread, FindBox, reinterpret_cast<LPARAM>(&box));
            if (box == nullptr) Sleep(10);
        }
        if (box == nullptr) return;
        char text[512] = {0};
        // 0xFFFF is the id of the text in a message box. If it yields nothing, the loop below goes
        // through the box's children until one has a text.
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        for (HWND c = GetWindow(box, GW_CHILD); c != nullptr && !*text; c = GetWindow(c, GW_HWNDNEXT))
            GetWindowTextA(c, text, sizeof text);
        shown = text;
        // Posted, so the helper needn't wait for the box. The text is stored before this, while
        // the box surely still exists.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    // The wide browser reports a bad name in UTF-16.
    EXPECT_EQ(CFolderDlg::BrowseCallbackProc(browser, BFFM_VALIDATEFAILEDW,
                                             reinterpret_cast<LPARAM>(L"C:\\Нет такой"), 0),
              1);
    // Waits until the helper has written shown, so that reading it below is no race. A std::thread
    // destroyed without being joined would end the program.
    answer.join();
    EXPECT_NE(shown.find("You have entered and invalid folder name."), std::string::npos) << shown;
    // Only the thread that created a window can destroy it, so this stays in the test's own
    // thread.
    DestroyWindow(browser);
}

}  // namespace
