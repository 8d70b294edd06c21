// The wizard at the screen resolution its prefix is set to: CTest runs this
// program at 96, 144 and 192 dots per inch (100 %, 150 % and 200 %; the
// runner sets TAVELON_DPI), in English and, for the pass through every
// page, in each other language of the program, with Windows speaking it
// (TAVELON_LOCALE for the prefix, TAVELON_LANGUAGE its code). On every page
// no text is cut off by its control, no control overlaps another or leaves
// its window, and the side picture fills its place: as drawn at 96,
// smoothed to the larger place above.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "control_measures.h"
#include "installation.h"
#include "sandbox.h"
#include "screenshot.h"
#include "spoken_texts.h"
#include "wizard_driver.h"
#include "wizard_states.h"
#include "framework/resource_language.h"
#include "framework/string_table.h"
#include "platform/language_choice.h"
#include "platform/wide_text.h"
#include "resources/resource.h"

using namespace testing_support;
using control_measure::Control;

namespace {

// The picture's place and the line above the buttons in the frame's
// template, in dialog units.
constexpr int kPictureTop = 8;
constexpr int kPictureWidth = 81;
constexpr int kPictureHeight = 161;
constexpr int kLineTop = 176;
constexpr int kLineWidth = 296;

int PrefixDpi() {
    const char* dpi = getenv("TAVELON_DPI");
    return dpi != nullptr ? atoi(dpi) : 96;
}

// The language of this program's own resources (the same as setup.exe's)
// whose code that is; 0 when there is none.
LANGID LanguageOf(const std::string& code) {
    for (const platform::Language& l : ResourceLanguages())
        if (l.code == code) return l.id;
    return 0;
}

struct ReadingWalk {
    bool rightToLeft;
    int wrong;
};

BOOL CALLBACK CountWrongReading(HWND child, LPARAM lParam) {
    ReadingWalk& walk = *reinterpret_cast<ReadingWalk*>(lParam);
    walk.wrong += ((GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0) != walk.rightToLeft;
    return TRUE;
}

bool Intersect(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != 0;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool IsGroupBox(const Control& c) {
    return _stricmp(c.kind, "Button") == 0 && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Two colours a few steps apart in each channel at most.
bool Near(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class WizardScale : public ::testing::Test {
protected:
    void SetUp() override {
        m_source = CopyRelease("C:\\src");
        m_wizard.reset(new WizardRun(m_source));
        ASSERT_TRUE(m_wizard->started());
        ASSERT_NE(m_wizard->WaitForFrame(), nullptr) << "the wizard didn't open";
        m_measures.reset(new ControlMeasures(*m_wizard));
        ASSERT_TRUE(m_measures->armed());
    }

    WizardRun& wizard() { return *m_wizard; }
    std::string Shot(const std::string& name) const {
        const std::string language = PrefixLanguageCode() == "en" ? "" : PrefixLanguageCode() + "-";
        return language + std::to_string(PrefixDpi()) + "dpi-" + name;
    }

    // The wizard speaks the prefix's language: the frame's caption and the
    // Next button read as that language's template has them.
    void ExpectSpokenLanguage() {
        const LANGID language = LanguageOf(PrefixLanguageCode());
        ASSERT_NE(language, 0) << "no resources for " << PrefixLanguageCode();
        EXPECT_EQ((GetWindowLongW(wizard().frame(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, RightToLeft())
            << "the frame mirrored in a language read from the right, and only there";
        // Each text of the frame and its page reads from the right there.
        ReadingWalk walk = {RightToLeft(), 0};
        EnumChildWindows(wizard().frame(), CountWrongReading, reinterpret_cast<LPARAM>(&walk));
        EXPECT_EQ(walk.wrong, 0) << "controls whose reading order isn't the language's";
        EXPECT_EQ(WizardRun::Text(wizard().frame()), LoadStringIn(IDS_APP_TITLE, language));
        if (PrefixLanguageCode() != "en") {
            EXPECT_NE(WizardRun::Text(wizard().FrameItem(IDOK)), "&Next >") << "still English";
        }
    }

    // The finished page's other texts, each set in turn on the control that
    // shows it: the restart's, the shortcut's and the incomplete install's;
    // and the wait text of the install, shown again for its measure (the
    // held install measures nothing; the -passive window gives the same text
    // a control as wide and as high).
    void ExpectEveryFinishedTextFits() {
        const HWND wait = wizard().PageItem(IDC_WAIT_TEXT);
        ShowWindow(wait, SW_SHOWNA);
        ASSERT_TRUE(wizard().Sync());
        ExpectLaidOut("8-installing, its wait text");
        ShowWindow(wait, SW_HIDE);
        const struct {
            int control;
            UINT text;
        } finished[] = {
            {IDC_READY_TEXT, IDS_INSTALLED_AFTER_RESTART}, {IDC_READY_HINT, IDS_RESTART_BEFORE_RUN},
            {IDC_READY_HINT, IDS_START_FROM_SHORTCUT},     {IDC_READY_TEXT, IDS_INSTALL_INCOMPLETE},
            {IDC_READY_HINT, IDS_ENTRIES_NOT_PLACED},      {IDC_READY_HINT, IDS_INSTALL_NOT_RECORDED},
            {IDC_READY_TEXT, IDS_INSTALLED_AFTER_SIGN_IN}, {IDC_READY_HINT, IDS_SIGN_IN_BEFORE_RUN},
        };
        for (const auto& f : finished) ExpectTextFits(f.control, f.text, "9-finished");
    }

    // The page's control shows string id in the prefix's language (English
    // where that has none; "%d" as 9999), and the page is laid out still.
    void ExpectTextFits(int control, UINT id, const std::string& state) {
        std::string text = LoadStringIn(id, LanguageOf(PrefixLanguageCode()));
        if (text.empty()) text = LoadStringIn(id, platform::kEnglish);
        const size_t number = text.find("%d");
        if (number != std::string::npos) text.replace(number, 2, "9999");
        const std::wstring wide = platform::Wide(text);
        ASSERT_TRUE(SendMessageTimeoutW(wizard().PageItem(control), WM_SETTEXT, 0,
                                        reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, kWizardDeadline,
                                        nullptr));
        ExpectLaidOut(state + ", string " + std::to_string(id));
    }

    // The frame's shown controls and its page's: each text fits its
    // control, no two controls overlap (but for those inside a group box),
    // each stays inside the frame's client area and a page's inside its page.
    void ExpectLaidOut(const std::string& state) {
        SCOPED_TRACE("state: " + state + " at " + std::to_string(PrefixDpi()) + " dpi");
        const std::vector<Control> controls = m_measures->Measure(wizard().frame());
        ASSERT_FALSE(controls.empty()) << "the wizard answered no measurement";
        EXPECT_EQ(m_measures->dpi(), PrefixDpi()) << "the wizard runs at the prefix's resolution";
        // The frame's three buttons and at least one text of the page.
        size_t texts = 0;
        for (const Control& c : controls) texts += c.needed.cx > 0;
        EXPECT_GE(texts, 4u) << "texts measured";

        RECT client;
        GetClientRect(wizard().frame(), &client);
        MapWindowPoints(wizard().frame(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT page = {0, 0, 0, 0};
        if (wizard().Page() != nullptr) GetWindowRect(wizard().Page(), &page);

        for (const Control& c : controls) {
            SCOPED_TRACE(Describe(c) + " at " + RectText(c.rect));
            EXPECT_LE(c.needed.cx, c.client.cx) << "the text is cut off on the right";
            EXPECT_LE(c.needed.cy, c.client.cy) << "the text is cut off at the bottom";
            if (_stricmp(c.kind, "Edit") == 0 && !(c.style & ES_MULTILINE)) {
                EXPECT_LE(c.fontHeight, c.client.cy) << "a line of the edit box is cut off";
            }
            EXPECT_TRUE(Inside(c.rect, client)) << "outside the frame's client area";
            if (GetParent(c.window) != wizard().frame()) {
                EXPECT_TRUE(Inside(c.rect, page)) << "outside its page " << RectText(page);
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Control& a = controls[i];
                const Control& b = controls[j];
                if (!Intersect(a.rect, b.rect)) continue;
                // A group box frames the controls inside it.
                if (IsGroupBox(a) && Inside(b.rect, a.rect)) continue;
                if (IsGroupBox(b) && Inside(a.rect, b.rect)) continue;
                ADD_FAILURE() << Describe(a) << " at " << RectText(a.rect) << " overlaps " << Describe(b)
                              << " at " << RectText(b.rect);
            }
    }

    // A message box or the browser the wizard shows: each of its texts fits
    // its control and no two of its controls overlap; a picture of it.
    void ExpectWindowLaidOut(HWND window, const std::string& name) {
        SCOPED_TRACE("window: " + name + " at " + std::to_string(PrefixDpi()) + " dpi");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, RightToLeft())
            << "mirrored in a language read from the right, and only there";
        const std::vector<Control> controls = m_measures->Measure(window);
        ASSERT_FALSE(controls.empty()) << "the window answered no measurement";
        for (const Control& c : controls) {
            SCOPED_TRACE(Describe(c) + " at " + RectText(c.rect));
            EXPECT_LE(c.needed.cx, c.client.cx) << "the text is cut off on the right";
            EXPECT_LE(c.needed.cy, c.client.cy) << "the text is cut off at the bottom";
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (Intersect(controls[i].rect, controls[j].rect) && !IsGroupBox(controls[i]) &&
                    !IsGroupBox(controls[j]))
                    ADD_FAILURE() << Describe(controls[i]) << " overlaps " << Describe(controls[j]);
        wizard().SaveScreenshot(Shot(name));
    }

    static bool RightToLeft() { return platform::ReadsRightToLeft(LanguageOf(PrefixLanguageCode())); }

    // The windows the pages open, each shown, measured, pictured and closed
    // as a person leaves it: the question of Cancel, the browser of Browse
    // and the group page's error.
    void VisitCancelQuestion() {
        wizard().PostClick(wizard().FrameItem(IDCANCEL));
        const HWND box = wizard().WaitForMessageBox();
        ExpectWindowLaidOut(box, "cancel-question");
        ASSERT_TRUE(wizard().Answer(box, IDNO));
    }
    void VisitBrowser() {
        wizard().PostClick(wizard().PageItem(IDC_BROWSE));
        const HWND browser = wizard().WaitForBrowser();
        ASSERT_NE(browser, nullptr) << "no browser";
        // Wine's own dialog, in Wine's words for the language: pictured only.
        wizard().SaveScreenshot(Shot("4-browse"));
        ASSERT_TRUE(wizard().CloseBrowser(browser, IDCANCEL));
    }
    void VisitGroupError() {
        const HWND edit = wizard().PageItem(IDC_GROUP_NAME);
        const std::string name = WizardRun::Text(edit);
        ASSERT_TRUE(wizard().Type(edit, "ab"));
        wizard().PostClick(wizard().FrameItem(IDOK));
        const HWND box = wizard().WaitForMessageBox();
        ExpectWindowLaidOut(box, "6-group-error");
        ASSERT_TRUE(wizard().Answer(box, IDOK));
        ASSERT_TRUE(wizard().Type(edit, name));
    }

    // The measurement sees a text cut off: the version text of the welcome
    // page, its control made a third as high and half as wide, needs more
    // room than it has. (The page is left next, and built anew if it comes
    // again.)
    void ExpectCutTextSeen() {
        const HWND version = wizard().PageItem(IDC_VERSION_TEXT);
        RECT r;
        GetClientRect(version, &r);
        ASSERT_TRUE(SetWindowPos(version, nullptr, 0, 0, r.right / 2, r.bottom / 3,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(wizard().Sync());
        bool seen = false;
        for (const Control& c : m_measures->Measure(wizard().frame()))
            if (c.window == version) seen = c.needed.cx > c.client.cx || c.needed.cy > c.client.cy;
        EXPECT_TRUE(seen) << "a cut text goes unnoticed";
    }

    std::string m_source;
    std::unique_ptr<WizardRun> m_wizard;
    std::unique_ptr<ControlMeasures> m_measures;
};

// Every state of an install, with a picture of each under
// build/screenshots (named after the resolution).
TEST_F(WizardScale, EveryPageFitsItsTexts) {
    const struct {
        WizardStep step;
        const char* name;
    } pages[] = {
        {kWelcomePage, "1-welcome"}, {kAgreementPage, "2-agreement"}, {kDestinationPage, "3-destination"},
        {kGroupPage, "5-group"},     {kReadyPage, "7-ready"},
    };
    ExpectSpokenLanguage();
    for (const auto& p : pages) {
        ASSERT_TRUE(NextTo(wizard(), p.step)) << p.name;
        ExpectLaidOut(p.name);
        wizard().SaveScreenshot(Shot(p.name));
        if (p.step == kWelcomePage) {
            VisitCancelQuestion();
            ExpectCutTextSeen();
        }
        if (p.step == kDestinationPage) {
            VisitBrowser();
            // The other mode, whose default folder the page shows then.
            ASSERT_TRUE(wizard().Click(wizard().PageItem(IDC_ALL_USERS)));
            ASSERT_TRUE(wizard().Sync());
            EXPECT_EQ(WizardRun::Text(wizard().PageItem(IDC_FOLDER_TEXT)), DefaultInstallDir());
            ExpectLaidOut("3-destination-allusers");
            wizard().SaveScreenshot(Shot("3-destination-allusers"));
            ASSERT_TRUE(wizard().Click(wizard().PageItem(IDC_CURRENT_USER)));
            EXPECT_EQ(WizardRun::Text(wizard().PageItem(IDC_FOLDER_TEXT)), PersonsDefaultInstallDir());
            // The notes of a re-install: a folder holding the product, and
            // which of two installations is upgraded.
            const std::string note = WizardRun::Text(wizard().PageItem(IDC_FOLDER_NOTE));
            for (UINT id : {IDS_PREVIOUS_COPY, IDS_UPGRADES_ALL_USERS, IDS_UPGRADES_CURRENT_USER})
                ExpectTextFits(IDC_FOLDER_NOTE, id, "3-destination");
            const std::wstring wide = platform::Wide(note);
            SendMessageTimeoutW(wizard().PageItem(IDC_FOLDER_NOTE), WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, kWizardDeadline, nullptr);
        }
        if (p.step == kGroupPage) VisitGroupError();
    }
    {
        InstallHold hold(wizard());
        ASSERT_TRUE(hold.armed());
        wizard().PostClick(wizard().FrameItem(IDOK));
        ASSERT_TRUE(hold.WaitUntilHeld()) << "the install didn't start";
        // The held thread measures nothing: this state is only pictured.
        wizard().SaveScreenshot(Shot("8-installing"));
    }
    ASSERT_TRUE(WaitUntil([&] { return WizardRun::Shown(wizard().PageItem(IDC_RUN_AFTER)); }, kWizardDeadline));
    ASSERT_TRUE(wizard().Sync());
    ExpectLaidOut("9-finished");
    wizard().SaveScreenshot(Shot("9-finished"));
    ExpectEveryFinishedTextFits();
    ASSERT_TRUE(wizard().Click(wizard().FrameItem(IDOK)));
    EXPECT_TRUE(wizard().WaitForEnd());
}

// The picture reaches down through the place its template gives it, 161
// dialog units high (taken from the line above the buttons, 176 units below
// the frame's top; 296 wide), to a pixel or two of rounding, with the art's
// proportions and no wider than its place (81 units). At 96 dots per inch
// it is the art itself, pixel for pixel, its border around it.
TEST_F(WizardScale, SidePictureFillsItsPlace) {
    const HWND picture = wizard().FrameItem(IDC_SIDE_ART);
    ASSERT_TRUE(WizardRun::Shown(picture));
    const std::vector<Control> controls = m_measures->Measure(wizard().frame());
    const Control* line = nullptr;
    for (const Control& c : controls)
        if (_stricmp(c.kind, "Static") == 0 && (c.style & SS_TYPEMASK) == SS_ETCHEDHORZ) line = &c;
    ASSERT_NE(line, nullptr) << "the line above the buttons";
    RECT shown;
    GetWindowRect(picture, &shown);
    const double unitX = double(line->rect.right - line->rect.left) / kLineWidth;
    const double unitY = double(line->rect.top - shown.top) / (kLineTop - kPictureTop);
    SCOPED_TRACE("picture at " + RectText(shown) + ", line at " + RectText(line->rect));
    EXPECT_EQ(shown.left, line->rect.left);
    EXPECT_NEAR(shown.bottom - shown.top, kPictureHeight * unitY, 2.5) << "the height of its place";
    EXPECT_LE(shown.right - shown.left, kPictureWidth * unitX + 2.5) << "no wider than its place";
    RECT inside;
    GetClientRect(picture, &inside);
    EXPECT_NEAR(inside.right, inside.bottom * 120.0 / 260.0, 1.0) << "the art's proportions";

    // What the screen shows inside the border, against the art.
    MapWindowPoints(picture, nullptr, reinterpret_cast<POINT*>(&inside), 2);
    wizard().SaveScreenshot(Shot("picture"));
    const ScreenPixels screen = CaptureScreen(inside);
    HBITMAP art = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_SIDE_ART));
    ASSERT_NE(art, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 120;
    info.bmiHeader.biHeight = -260;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(120 * 260);
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, art, 0, 260, pixels.data(), &info, DIB_RGB_COLORS), 260);
    ReleaseDC(nullptr, dc);
    DeleteObject(art);
    for (DWORD& p : pixels) p &= 0x00FFFFFF;

    if (PrefixDpi() == 96) {
        ASSERT_EQ(screen.width, 120);
        ASSERT_EQ(screen.height, 260);
        EXPECT_TRUE(screen.pixels == pixels) << "the art as drawn, pixel for pixel";
        return;
    }
    ASSERT_GT(screen.height, 260) << "grown with the screen's scale";
    // Scaled, the picture keeps the art's colours: its corners near the
    // art's, and the mean of each channel within a few steps of the art's.
    auto channelMeans = [](const std::vector<DWORD>& all, double mean[3]) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (DWORD p : all) sum += (p >> (8 * c)) & 0xFF;
            mean[c] = sum / all.size();
        }
    };
    double artMean[3], shownMean[3];
    channelMeans(pixels, artMean);
    channelMeans(screen.pixels, shownMean);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shownMean[c], artMean[c], 4.0) << "channel " << c;
    EXPECT_TRUE(Near(screen.at(0, 0), pixels[0])) << std::hex << screen.at(0, 0) << " " << pixels[0];
    EXPECT_TRUE(Near(screen.at(screen.width - 1, screen.height - 1), pixels[120 * 260 - 1]))
        << std::hex << screen.at(screen.width - 1, screen.height - 1) << " " << pixels[120 * 260 - 1];
    // Each point of the screen's picture shows the art's colour at the
    // same place, scaled (the art is a smooth gradient, so smoothing
    // changes no colour by more than a few steps).
    size_t wrong = 0;
    for (int y = 0; y < screen.height; y += 7)
        for (int x = 0; x < screen.width; x += 5)
            wrong += !Near(screen.at(x, y), pixels[(y * 260 / screen.height) * 120 + x * 120 / screen.width]);
    EXPECT_EQ(wrong, 0u) << "points unlike the art's";
}

}  // namespace
