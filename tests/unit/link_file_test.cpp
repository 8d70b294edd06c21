// Shortcut files read from their bytes: links the shell saved with the
// program's settings read as saying them; any change to one of the settings,
// to one of the forms of its target, or to what the reading follows, and
// any cut file, reads as not saying them.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "install/link_file.h"
#include "installation.h"
#include "platform/handles.h"
#include "platform/wide_text.h"
#include "sandbox.h"

namespace {

using testing_support::ReadFileText;
using testing_support::TempFolder;
using testing_support::WriteFileText;

// Gives a test its own temporary folder holding the two possible targets, and COM for the shell
// objects that Save uses. Save writes a link through the shell; Says asks the code under test
// about the link's bytes.
class LinkFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        for (const char* name : {"Tavlo6.exe", "readme.txt"}) WriteFileText(m_folder / name, "x");
    }
    void TearDown() override { CoUninitialize(); }

    // Returns false when the shell objects can't be made or the file can't be written. A null
    // workingFolder leaves SetWorkingDirectory uncalled, so the link is saved without one. Both
    // interface pointers are local, so they end before TearDown closes COM.
    bool Save(const std::string& path, const std::string& target, const char* workingFolder) {
        platform::ComPtr<IShellLinkW> link;
        platform::ComPtr<IPersistFile> file;
        if (!testing_support::NewShellLink(&link, &file)) return false;
        link->SetPath(platform::Wide(target).c_str());
        link->SetDescription(L"");
        if (workingFolder != nullptr) link->SetWorkingDirectory(platform::Wide(workingFolder).c_str());
        return SUCCEEDED(file->Save(platform::Wide(path).c_str(), TRUE));
    }
    // A link saved with a null working folder is asked about with an empty string here.
    bool Says(const std::string& link, const std::string& target, const std::string& workingFolder) {
        return LinkFileSays(platform::Wide(link), platform::Wide(target), platform::Wide(workingFolder));
    }

    TempFolder m_folder;
    // Built from m_folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const std::string m_exe = m_folder / "Tavlo6.exe";
};

// Copied with memcpy because the offset needn't be aligned for a uint32_t. The caller must make
// sure that four bytes follow at; nothing is checked here.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
// Overwrites four bytes in place, so the length and all later offsets stay as they were.
void SetU32(std::string* b, size_t at, uint32_t v) { memcpy(&(*b)[at], &v, 4); }
uint16_t U16(const std::string& b, size_t at) {
    uint16_t v;
    memcpy(&v, b.data() + at, 2);
    return v;
}

// Where the volume and path record starts: after the item list.
size_t LinkInfoAt(const std::string& b) { return 0x4E + U16(b, 0x4C); }

// A data block of size bytes with that signature.
std::string Block(uint32_t size, uint32_t signature) {
    // Zero-filled beyond its two header fields, so size must be at least 8: Block(0x60, ...) has
    // 96 bytes, 88 of them zero after the header.
    std::string block(size, '\0');
    SetU32(&block, 0, size);
    SetU32(&block, 4, signature);
    return block;
}

TEST_F(LinkFileTest, ShellSavedLinkReadsAsItsSettingsAndNoOthers) {
    const std::string withFolder = m_folder / "with.lnk";
    const std::string without = m_folder / "without.lnk";
    ASSERT_TRUE(Save(withFolder, m_exe, "%APPDATA%"));
    ASSERT_TRUE(Save(without, m_folder / "readme.txt", nullptr));

    EXPECT_TRUE(Says(withFolder, m_exe, "%APPDATA%"));
    EXPECT_TRUE(Says(without, m_folder / "readme.txt", ""));

    EXPECT_FALSE(Says(withFolder, m_exe, ""));
    EXPECT_FALSE(Says(withFolder, m_exe, "%TEMP%"));
    EXPECT_FALSE(Says(withFolder, m_folder / "readme.txt", "%APPDATA%"));
    // The asked target is the saved one less its last letter, so a comparison that accepts a mere
    // beginning would fail here.
    EXPECT_FALSE(Says(withFolder, m_folder / "Tavlo6.ex", "%APPDATA%"));
    EXPECT_FALSE(Says(without, m_folder / "readme.txt", "%APPDATA%"));

    // Files that aren't such a link, or aren't there.
    WriteFileText(m_folder / "text.lnk", "no link");
    EXPECT_FALSE(Says(m_folder / "text.lnk", m_exe, "%APPDATA%"));
    EXPECT_FALSE(Says(m_folder / "missing.lnk", m_exe, "%APPDATA%"));
    EXPECT_FALSE(Says(m_folder.path(), m_exe, "%APPDATA%"));
}

TEST_F(LinkFileTest, ChangedBytesReadAsNotSayingItUnlessTheyChangeNoSetting) {
    const std::string link = m_folder / "link.lnk";
    ASSERT_TRUE(Save(link, m_exe, "%APPDATA%"));
    const std::string saved = ReadFileText(link);
    // Without this, the cases below that expect false could pass merely because the link never
    // read as true.
    ASSERT_TRUE(Says(link, m_exe, "%APPDATA%"));
    // The item list's 16-bit length stands at 0x4C and the list itself starts at 0x4E, so a list
    // of 0x100 bytes puts the record at 0x14E.
    const size_t info = LinkInfoAt(saved);
    ASSERT_LT(info, saved.size());
    // The target's name as the item list and the path record give it.
    const size_t inList = saved.find("Tavlo6.exe", 0x4E);
    // Also fails when the name isn't found, since npos is larger than any offset.
    ASSERT_LT(inList, info);
    const size_t inInfo = saved.find("Tavlo6.exe", info);
    ASSERT_NE(inInfo, std::string::npos);
    ASSERT_EQ(U32(saved, saved.size() - 4), 0u) << "the data ends with an empty block";
    // Blocks inserted here come before the closing four zero bytes, so the data still ends with
    // the empty block. Writing a size here instead replaces that end: 0x100 bytes are announced
    // where four are left.
    const size_t dataEnd = saved.size() - 4;

    // The offsets were measured in the saved bytes and hold because a change starts from an
    // unchanged copy. Replacing the T by U keeps a name's length, so nothing else moves. Setting
    // the byte at 0x4D, the high one of the list's length, to 0x7F makes that length at least
    // 0x7F00, or 32512 bytes.
    const struct {
        const char* note;
        std::function<void(std::string*)> change;
        bool says;
    } cases[] = {
        {"a tracking record added", [&](std::string* b) { b->insert(dataEnd, Block(0x60, 0xA0000003)); }, true},
        {"a known-folder record added", [&](std::string* b) { b->insert(dataEnd, Block(0x1C, 0xA000000B)); }, true},
        {"environment strings added", [&](std::string* b) { b->insert(dataEnd, Block(0x314, 0xA0000001)); }, false},
        {"a block running past the end", [&](std::string* b) { SetU32(b, dataEnd, 0x100); }, false},
        {"environment strings flagged", [](std::string* b) { SetU32(b, 0x14, U32(*b, 0x14) | 0x200); }, false},
        {"run as administrator flagged", [](std::string* b) { SetU32(b, 0x14, U32(*b, 0x14) | 0x2000); }, false},
        {"ANSI strings", [](std::string* b) { SetU32(b, 0x14, U32(*b, 0x14) & ~0x80u); }, false},
        {"no item list", [](std::string* b) { SetU32(b, 0x14, U32(*b, 0x14) & ~0x1u); }, false},
        {"an icon index", [](std::string* b) { SetU32(b, 0x38, 1); }, false},
        {"shown maximised", [](std::string* b) { SetU32(b, 0x3C, SW_SHOWMAXIMIZED); }, false},
        {"a key", [](std::string* b) { (*b)[0x40] = 'T'; }, false},
        {"another class", [](std::string* b) { (*b)[4] ^= 1; }, false},
        {"the item list names another file", [&](std::string* b) { (*b)[inList] = 'U'; }, false},
        {"the path record names another file", [&](std::string* b) { (*b)[inInfo] = 'U'; }, false},
        {"the path record on a network share", [&](std::string* b) { SetU32(b, info + 8, 3); }, false},
        {"the item list longer than the file", [](std::string* b) { (*b)[0x4D] = '\x7F'; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        std::string bytes = saved;
        c.change(&bytes);
        WriteFileText(link, bytes);
        EXPECT_EQ(Says(link, m_exe, "%APPDATA%"), c.says);
    }

    // Every cut of the file falls short of it.
    for (size_t size = 0; size < saved.size(); ++size) {
        // Runs from the empty file to one that lacks only the last byte of the closing empty
        // block.
        WriteFileText(link, saved.substr(0, size));
        ASSERT_FALSE(Says(link, m_exe, "%APPDATA%")) << size << " bytes";
    }
}

}  // namespace
