// The wizard's resources as the built setup.exe holds them: the dialog
// templates read back control by control, the picture, the icon, the
// manifest and the wizard's strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expected.h"
#include "framework/string_table.h"
#include "platform/handles.h"
#include "sandbox.h"

using namespace testing_support;

namespace {

// Control classes as a template names them by number.
constexpr char kButton[] = "Button";
constexpr char kEdit[] = "Edit";
constexpr char kStatic[] = "Static";

// Styles every control has: a visible child (NOT_VISIBLE takes the second away).
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// Styles are compared as whole values, so a control that the template starts hidden has to be
// listed with this constant. With kShown the missing WS_VISIBLE bit alone would fail the
// comparison.
constexpr DWORD kHidden = WS_CHILD;
// DS_SETFONT does double duty here: it is part of the style that ExpectPage compares, and it is
// the bit that tells TemplateReader::Read that a font size and face name follow the caption.
constexpr DWORD kPageStyle = DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT;

// One control, used both for what was read and for what is expected. The tests fill it from brace
// lists without names, so the order of the members is the order of the values in every list below
// and can't change alone.
struct Control {
    int id;
    std::string kind;
    std::string text;  // "#101": the resource number 101
    // Dialog units as stored in the template, not pixels. They are signed 16-bit values there.
    short x, y, cx, cy;
    DWORD style;
};

struct Template {
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::string caption;
    // The size and the face name stay 0 and empty when the template has no DS_SETFONT, because the
    // fields are then absent from the data.
    int fontSize = 0;
    std::string font;
    std::vector<Control> controls;
};

// Reads a DIALOG or DIALOGEX template resource.
class TemplateReader {
public:
    // The reader copies nothing, so the bytes must outlive it. Members are initialised in the
    // order of their declaration, and m_end is computed from m_p, so m_p must stay declared first.
    TemplateReader(const void* data, size_t size)
        : m_p(static_cast<const BYTE*>(data)), m_end(m_p + size), m_start(m_p) {}

    // Walks the template once from front to back, since each field's place depends on the length
    // of the strings before it. Returns false when the cursor ended beyond the data, which is how
    // a truncated template shows. Bytes left over after the last control are accepted.
    bool Read(Template* t) {
        // An extended template starts with the words 1 and 0xFFFF, a plain one directly with its
        // style. Both words are only peeked at, so the plain branch can still read the style from
        // the very first byte.
        const bool extended = Word(0) == 1 && Word(2) == 0xFFFF;
        DWORD exStyle;
        if (extended) {
            Skip(8);  // version, signature, help id
            exStyle = Dword();
            t->style = Dword();
        } else {
            // The plain header holds the style before the extended style, the extended header the
            // other way round. The controls below differ in the same way.
            t->style = Dword();
            exStyle = Dword();
        }
        (void)exStyle;
        const int count = Word();
        Skip(4);  // x, y
        t->cx = static_cast<short>(Word());
        t->cy = static_cast<short>(Word());
        // Menu and class are read only to move the cursor past them, as their length varies: an
        // absent one is a single zero word, a number takes two words, a name runs to its zero.
        NameOrNumber();  // menu
        NameOrNumber();  // class
        t->caption = String();
        if (t->style & DS_SETFONT) {
            t->fontSize = Word();
            if (extended) Skip(4);  // weight, italic, charset
            t->font = String();
        }
        // The second condition ends the loop early on short data, whatever count the header
        // claims. Fewer controls are then returned, and the size check in ExpectControls fails.
        for (int i = 0; i < count && m_p < m_end; ++i) {
            // Every control starts on a multiple of four bytes, while the strings before it end on
            // any even offset. Without this step the fields of a control could be read two bytes
            // too early.
            Align();
            Control c;
            DWORD style;
            if (extended) {
                Skip(4);  // help id
                Dword();  // extended style
                style = Dword();
            } else {
                style = Dword();
                Dword();  // extended style
            }
            c.style = style;
            c.x = static_cast<short>(Word());
            c.y = static_cast<short>(Word());
            c.cx = static_cast<short>(Word());
            c.cy = static_cast<short>(Word());
            // The id takes four bytes in an extended template and two in a plain one. The cast
            // through short turns 0xFFFF into -1, the same value the four-byte 0xFFFFFFFF gives,
            // so the tests can write -1 for either format.
            c.id = extended ? static_cast<int>(Dword()) : static_cast<short>(Word());
            c.kind = NameOrNumber();
            c.text = NameOrNumber();
            // The control's creation data: its length comes first, and the bytes themselves are
            // passed over so that the next round finds the next control.
            const WORD extra = Word();
            Skip(extra);
            t->controls.push_back(c);
        }
        return m_p <= m_end;
    }

private:
    // Peeks at a word without moving. Past the end it gives 0 instead of reading foreign memory,
    // and that 0 also ends any string being read.
    WORD Word(size_t at) const {
        return m_p + at + 2 <= m_end ? *reinterpret_cast<const WORD*>(m_p + at) : 0;
    }
    // The cursor advances even when nothing was left to read. Read relies on this: only a cursor
    // beyond m_end tells it that the data was too short.
    WORD Word() {
        WORD w = Word(0);
        m_p += 2;
        return w;
    }
    // The low word comes first, and it is read in a statement of its own because the operands of |
    // have no fixed order. The words 0x0001 and 0x5000 give 0x50000001.
    DWORD Dword() {
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    void Skip(size_t n) { m_p += n; }
    // Rounds the offset from the template's start up to a multiple of four: 26 becomes 28, and 28
    // stays 28. It counts from m_start and not from the memory address, since the copy of the
    // resource may lie anywhere.
    void Align() { m_p = m_start + ((m_p - m_start + 3) & ~static_cast<ptrdiff_t>(3)); }
    // Reads UTF-16 up to and including the zero word, which isn't added to the result. Only the
    // low byte of each unit is kept, which is enough for the ASCII texts expected here; a
    // character above 0xFF would come out as another one.
    std::string String() {
        std::string s;
        for (WORD c; m_p < m_end && (c = Word()) != 0;) s += static_cast<char>(c);
        return s;
    }
    // A name, or a number written as 0xFFFF and the number: classes by
    // their number, anything else as "#number".
    std::string NameOrNumber() {
        if (Word(0) != 0xFFFF) {
            // Class names are compared without regard to case.
            std::string name = String();
            // Returns the constant's own spelling, so a class stored as "BUTTON" is reported as
            // "Button" and compares equal to the lists. Titles pass through this method too and
            // are treated alike.
            for (const char* known : {kButton, kEdit, kStatic})
                if (_stricmp(name.c_str(), known) == 0) return known;
            return name;
        }
        // The 0xFFFF marker was only peeked at above, so it still has to be stepped over. A class
        // outside the three below keeps its number in decimal: 0x83 would give "#131".
        Skip(2);
        const WORD n = Word();
        switch (n) {
        case 0x80: return kButton;
        case 0x81: return kEdit;
        case 0x82: return kStatic;
        default: return "#" + std::to_string(n);
        }
    }

    // The cursor, which may run beyond m_end. m_start never moves, as Align measures from it.
    const BYTE* m_p;
    const BYTE* m_end;
    const BYTE* m_start;
};

// Opens the built setup.exe afresh for each test and offers its resources as bytes, as a parsed
// dialog, or as a page checked in one call.
class WizardResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file: none of its code runs and its imports aren't resolved, but the
        // resource functions accept the handle. A fatal failure in SetUp keeps the test's body
        // from running.
        m_module.reset(LoadLibraryExA((ReleaseDir() + "\\setup.exe").c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(m_module.valid()) << "setup.exe of the sample release";
    }

    // Returns a copy of the resource's bytes, or an empty string when it isn't there. The length
    // is passed explicitly because the data is binary and holds zeros. Nothing is freed here, as
    // the memory belongs to the loaded module.
    std::string Resource(const char* type, int id) const {
        HRSRC found = FindResourceA(m_module.get(), MAKEINTRESOURCEA(id), type);
        if (found == nullptr) return std::string();
        HGLOBAL loaded = LoadResource(m_module.get(), found);
        const char* data = static_cast<const char*>(LockResource(loaded));
        return data != nullptr ? std::string(data, SizeofResource(m_module.get(), found)) : std::string();
    }

    // Uses EXPECT and not ASSERT, which can't be used in a method that returns a value. For a
    // missing dialog the reader gets no bytes, runs past the end at once and fails, and the caller
    // receives a template of zeros.
    Template Dialog(int id) const {
        Template t;
        const std::string data = Resource(reinterpret_cast<const char*>(RT_DIALOG), id);
        EXPECT_FALSE(data.empty()) << "no dialog " << id;
        EXPECT_TRUE(TemplateReader(data.data(), data.size()).Read(&t));
        return t;
    }

    // The five inner pages share style, empty caption and font, so a caller gives only the size
    // and the controls. The style must match bit for bit.
    void ExpectPage(int id, short cx, short cy, const std::vector<Control>& controls) const {
        SCOPED_TRACE(id);
        const Template t = Dialog(id);
        EXPECT_EQ(t.style, kPageStyle);
        EXPECT_EQ(t.cx, cx);
        EXPECT_EQ(t.cy, cy);
        EXPECT_EQ(t.caption, "");
        EXPECT_EQ(t.fontSize, 8);
        EXPECT_EQ(t.font, "MS Sans Serif");
        ExpectControls(t, controls);
    }

    // The sizes are asserted first because the loop indexes both lists with one counter. The order
    // counts too: it is the order in which the Tab key visits the controls.
    static void ExpectControls(const Template& t, const std::vector<Control>& expected) {
        ASSERT_EQ(t.controls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const Control& want = expected[i];
            const Control& got = t.controls[i];
            SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(want.id));
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.style, want.style) << std::hex << got.style << " " << want.style;
        }
    }

    platform::Module m_module;
};

// The picture's control starts hidden and names bitmap 101, which PictureIconAndManifest checks.
// Ids 1 and 2 are IDOK and IDCANCEL, so the dialog manager sends Enter to the default button Next
// and Esc to Cancel.
TEST_F(WizardResources, FrameTemplate) {
    const Template t = Dialog(103);
    EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT)
        << "no centring style: the framework centres it";
    EXPECT_EQ(t.cx, 318);
    EXPECT_EQ(t.cy, 204);
    EXPECT_EQ(t.caption, "Tavelon Setup");
    EXPECT_EQ(t.fontSize, 8);
    EXPECT_EQ(t.font, "MS Sans Serif");
    ExpectControls(t, {
        {3, kButton, "< &Back", 147, 184, 50, 14, kShown | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {1, kButton, "&Next >", 202, 184, 50, 14, kShown | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {2, kButton, "Cancel", 257, 184, 50, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP},
        {1002, kStatic, "#101", 11, 8, 81, 161, kHidden | SS_BITMAP | SS_SUNKEN},
        {-1, kStatic, "", 11, 176, 296, 1, kShown | SS_ETCHEDHORZ},
    });
}

// The text of control 1003 is expected with its placeholders unfilled, as the template is only
// data here. They are the ones that the VersionText test passes to FormatVersionText.
TEST_F(WizardResources, WelcomePageTemplate) {
    ExpectPage(105, 217, 161, {
        {-1, kStatic, "Welcome to Tavelon Setup! This program will install Tavelon on your computer.",
         5, 0, 207, 28, kShown | SS_LEFT | WS_GROUP},
        {-1, kStatic,
         "Please click the \"Next >\" button to continue setup, or \"Cancel\" button to abort.", 5,
         32, 207, 18, kShown | SS_LEFT | WS_GROUP},
        {1003, kStatic,
         "Tavelon ver. %d.%02d.%02d %s\nCopyright (C) 1999-2008 Orvane Technology LLC.\nAll rights "
         "reserved.",
         18, 72, 191, 25, kShown | SS_LEFT | WS_GROUP},
        {-1, kStatic, "http://www.orvane.example", 18, 100, 191, 10, kShown | SS_LEFT | WS_GROUP},
    });
}

// At 313 units this page nearly fills the frame's 318. The frame's picture ends at 11 + 81 = 92,
// so a page of 217 fits beside it (309) and this one doesn't.
TEST_F(WizardResources, AgreementPageTemplate) {
    ExpectPage(104, 313, 174, {
        {1000, kEdit, "", 0, 0, 313, 155,
         kShown | ES_LEFT | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {-1, kStatic, "Do you accept this agreement?", 2, 160, 306, 10, kShown | SS_LEFT | WS_GROUP},
    });
}

// WS_GROUP on the first radio button and on the static text after the second makes the two one
// group, in which choosing one clears the other. Id 1002 is also the picture's in the frame, which
// is no clash, as ids count within one dialog.
TEST_F(WizardResources, DestinationPageTemplate) {
    ExpectPage(106, 217, 163, {
        {-1, kStatic, "Please select how to install Tavelon:", 5, 0, 207, 10, kShown | SS_LEFT | WS_GROUP},
        {1001, kButton, "Install for the Current User only", 8, 12, 205, 9,
         kShown | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1002, kButton,
         "Install for All Users of this computer (you should be an Administrator to install that way)",
         8, 23, 205, 29, kShown | BS_AUTORADIOBUTTON | BS_MULTILINE | BS_TOP},
        {-1, kStatic, "Setup will install Tavelon into the following folder.", 5, 71, 207, 10,
         kShown | SS_LEFT | WS_GROUP},
        {1006, kStatic, expected::kFolderNote, 5, 83, 205, 27, kShown | SS_LEFT | WS_GROUP},
        {-1, kButton, "Destination Folder", 5, 111, 207, 51, kShown | BS_GROUPBOX},
        {1013, kStatic, "Static", 11, 122, 197, 17, kShown | SS_LEFT | WS_GROUP},
        {1005, kButton, "B&rowse...", 134, 141, 71, 16, kShown | BS_PUSHBUTTON | WS_TABSTOP},
    });
}

// The edit box comes last in the template though it sits above both check boxes (48 against 88 and
// 99), so Tab reaches it after them. ES_AUTOHSCROLL lets a name grow longer than the box.
TEST_F(WizardResources, GroupPageTemplate) {
    ExpectPage(107, 217, 163, {
        {-1, kStatic, "Enter the name of the Program Manager group to add Tavelon icons to:", 5, 28,
         207, 17, kShown | SS_LEFT | WS_GROUP},
        {1008, kButton, "Auto-start Tavelon when Windows starts", 5, 88, 207, 10,
         kShown | BS_AUTOCHECKBOX | WS_TABSTOP},
        {1009, kButton, "Add Tavelon icon to the desktop", 5, 99, 207, 10,
         kShown | BS_AUTOCHECKBOX | WS_TABSTOP},
        {1000, kEdit, "", 3, 48, 211, 12, kShown | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    });
}

// The waiting line and the run check box are both expected without WS_VISIBLE, so the page opens
// with its two texts alone.
TEST_F(WizardResources, ReadyPageTemplate) {
    ExpectPage(108, 217, 163, {
        {1010, kStatic, expected::kReadyText, 5, 0, 207, 16, kShown | SS_LEFT | WS_GROUP},
        {1011, kStatic, expected::kReadyHint, 5, 19, 207, 28, kShown | SS_LEFT | WS_GROUP},
        {1009, kStatic, "Installing Tavelon, please wait...", 5, 80, 207, 20,
         kHidden | SS_CENTER | WS_GROUP},
        {1012, kButton, "Run Tavelon", 5, 66, 206, 11, kHidden | BS_AUTOCHECKBOX | WS_TABSTOP},
    });
}

TEST_F(WizardResources, PictureIconAndManifest) {
    // A bitmap resource has no file header and starts directly with the BITMAPINFOHEADER. The size
    // is asserted before the header is copied out, and the copy avoids any demand on the alignment
    // of the string's bytes.
    const std::string bitmap = Resource(reinterpret_cast<const char*>(RT_BITMAP), 101);
    ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    memcpy(&header, bitmap.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 120);
    EXPECT_EQ(header.biHeight, 260);
    EXPECT_EQ(header.biBitCount, 8);

    // The icon group: one image of 32 x 32 pixels in 16 colours.
    const std::string group = Resource(reinterpret_cast<const char*>(RT_GROUP_ICON), 102);
    // Six bytes of group header and fourteen for one image entry; the reads below stay within
    // these twenty.
    ASSERT_GE(group.size(), 6u + 14u);
    const BYTE* g = reinterpret_cast<const BYTE*>(group.data());
    // The count is a little-endian word at offset 4. The first entry starts at offset 6 with one
    // byte each for width, height and colours.
    EXPECT_EQ(g[4] | (g[5] << 8), 1) << "images";
    EXPECT_EQ(g[6], 32);
    EXPECT_EQ(g[7], 32);
    EXPECT_EQ(g[8], 16) << "colours";

    // Number 1 is the id under which Windows looks for the manifest of a program file. The
    // searches below compare raw text, so the order of attributes and the spaces between them
    // matter as well.
    const std::string manifest = Resource(reinterpret_cast<const char*>(RT_MANIFEST), 1);
    EXPECT_NE(manifest.find("name=\"Orvane.Software.TavUnInst\" version=\"5.0.0.0\" processorArchitecture=\"x86\""),
              std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
                            "processorArchitecture=\"x86\""),
              std::string::npos);
    EXPECT_NE(manifest.find("language=\"*\""), std::string::npos);

    // What the manifest declares besides: each element inside the one
    // named before it, in the namespace Windows reads it from.
    struct Declared {
        const char* note;
        std::vector<std::string> inOrder;
    } const declared[] = {
        // The person's own rights: an install for all users asks for more
        // itself, and only then.
        {"the rights of whoever starts it",
         {"<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "<security>", "<requestedPrivileges>",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          "</requestedPrivileges>", "</security>", "</trustInfo>"}},
        {"Windows Vista to 10 and 11",
         {"<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">", "<application>",
          "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",
          "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
          "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
          "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", "</application>",
          "</compatibility>"}},
        {"aware of the screen's resolution",
         {"<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">", "<windowsSettings>",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">system</dpiAwareness>",
          "</windowsSettings>", "</application>"}},
    };
    // Every declaration is searched for from the dependency element on, so each must come after
    // it. The search starts again there for each entry, which leaves their order among themselves
    // free.
    const size_t identity = manifest.find("<dependency>");
    for (const Declared& d : declared) {
        SCOPED_TRACE(d.note);
        size_t at = identity;
        for (const std::string& element : d.inOrder) {
            // Stops as soon as the previous search failed, since find can't go on from npos. Each
            // search starts where the last element was found, and this is what enforces the order
            // within a block.
            ASSERT_NE(at, std::string::npos);
            at = manifest.find(element, at);
            EXPECT_NE(at, std::string::npos) << element;
        }
        EXPECT_LT(at, manifest.find("</assembly>"));
    }
    // The first and the last match being the same means there is no second one. The space after
    // the word keeps "<assemblyIdentity" from counting.
    EXPECT_EQ(manifest.find("<assembly "), manifest.rfind("<assembly ")) << "one assembly";
}

// The ids are written as plain numbers, so a text that moves to another id fails here even if the
// code and the table change together.
TEST(WizardTexts, StringTableHoldsTheExactTexts) {
    struct Case {
        UINT id;
        const char* text;
    } const cases[] = {
        {7, expected::kAgreementCaption},
        {8, expected::kFinishButton},
        {9, expected::kInstalledOk},
        {10, expected::kPressFinish},
        {11, expected::kCancelQuestion},
        {12, expected::kBrowseTitle},
        {13, expected::kInvalidFolder},
        {14, expected::kOldVersionFolder},
        {19, expected::kPreviousCopy},
        {21, expected::kYesButton},
        {22, expected::kNoButton},
        {23, expected::kGroupTooShort},
        {24, expected::kGroupReserved},
        {26, expected::kInstallIncomplete},
        {27, expected::kEntriesNotPlaced},
        {28, expected::kInstallNotRecorded},
        {29, expected::kInstalling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LoadResString(c.id), c.text);
    }
}

}  // namespace
