#include "wizard_states.h"

#include <gtest/gtest.h>

#include "expected.h"
#include "instance_helpers.h"
#include "screenshot.h"
#include "spoken_texts.h"
#include "resources/resource.h"

namespace testing_support {

namespace {

// Indexed by WizardStep, so the order must follow that enum: kInstalling is 5 and gives
// "installing".
const char* const kStepNames[] = {"welcome", "agreement", "destination", "group",
                                  "ready",   "installing", "finished"};

RECT WindowRect(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return r;
}

// The message text may be a Static control too, so the style's type bits, not the class alone,
// pick out the icon. Null when the box has none.
HWND IconControl(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {0};
        GetClassNameA(child, cls, sizeof cls);
        if (_stricmp(cls, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return child;
    }
    return nullptr;
}

}  // namespace

// A square of the screen at (x, y), or icon drawn on the dialog colour.
std::vector<DWORD> IconPixels(int x, int y, int size, HICON icon) {
    if (icon == nullptr) return CaptureScreen(RECT{x, y, x + size, y + size}).pixels;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    // A negative height makes the rows run top-down, so bits starts at the top left pixel.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, size, size};
    // The icon's transparent parts let this colour through, so it must be down before the icon is
    // drawn.
    FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // GDI may batch its drawing; it must be finished before bits is read directly.
    GdiFlush();
    // Rows of 32-bit pixels have no padding, so a size of 32 gives 1024 values in one run. They
    // are copied out because deleting the bitmap frees bits.
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + size * size);
    // The top byte is no part of the colour and would upset an exact comparison.
    for (DWORD& p : pixels) p &= 0x00FFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Each page is known by one control that it holds. -1 stands both for no page and for a page with
// none of these controls.
int ShownPage(const WizardRun& wizard) {
    HWND page = wizard.Page();
    if (page == nullptr) return -1;
    if (GetDlgItem(page, IDC_VERSION_TEXT) != nullptr) return kWelcomePage;
    if (GetDlgItem(page, IDC_BROWSE) != nullptr) return kDestinationPage;
    if (GetDlgItem(page, IDC_AUTOSTART) != nullptr) return kGroupPage;
    if (GetDlgItem(page, IDC_READY_TEXT) != nullptr) return kReadyPage;
    if (GetDlgItem(page, IDC_AGREEMENT_TEXT) != nullptr) return kAgreementPage;
    return -1;
}

void ExpectFrameState(const WizardRun& wizard, WizardStep step, bool justEntered) {
    SCOPED_TRACE(std::string("state: ") + kStepNames[step]);
    const HWND back = wizard.FrameItem(IDC_BACK);
    const HWND next = wizard.FrameItem(IDOK);
    const HWND cancel = wizard.FrameItem(IDCANCEL);
    const HWND picture = wizard.FrameItem(IDC_SIDE_ART);
    const bool agreement = step == kAgreementPage;
    const bool installed = step >= kInstalling;

    EXPECT_EQ(ShownPage(wizard), step >= kReadyPage ? kReadyPage : static_cast<int>(step));
    const FrameTexts& texts = SpokenFrameTexts();
    EXPECT_EQ(wizard.Caption(), agreement ? texts.agreementCaption : texts.caption);
    EXPECT_EQ(WizardRun::Shown(picture), !agreement);

    EXPECT_EQ(WizardRun::Shown(back), step != kWelcomePage);
    EXPECT_EQ(WizardRun::Enabled(back), !installed);
    EXPECT_TRUE(WizardRun::Shown(next));
    EXPECT_EQ(WizardRun::Text(next), agreement ? texts.yes : step == kFinishedPage ? texts.finish : texts.next);
    EXPECT_EQ(WizardRun::Enabled(next), step != kInstalling);
    EXPECT_TRUE(WizardRun::Shown(cancel));
    EXPECT_EQ(WizardRun::Text(cancel), agreement ? texts.no : texts.cancel);
    EXPECT_EQ(WizardRun::Enabled(cancel), !installed);
    // The focus is left alone on the agreement page, and nowhere while the
    // buttons are disabled.
    if (justEntered && !agreement && step != kInstalling) {
        EXPECT_EQ(wizard.Focus(), next);
    }

    // The page: beside the picture, level with its top, 4 pixels to its
    // right; the agreement page in the picture's place, at (4, 4) of the
    // frame's client area.
    // Mirrored (a language read right to left), the client area's origin
    // is its top right corner and the page stands left of the picture.
    const HWND page = wizard.Page();
    ASSERT_NE(page, nullptr);
    const RECT at = WindowRect(page);
    const bool mirrored = (GetWindowLongW(wizard.frame(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    if (agreement) {
        POINT origin = {0, 0};
        ClientToScreen(wizard.frame(), &origin);
        EXPECT_EQ(mirrored ? origin.x - at.right : at.left - origin.x, 4);
        EXPECT_EQ(at.top - origin.y, 4);
    } else {
        const RECT beside = WindowRect(picture);
        if (mirrored) {
            EXPECT_EQ(at.right, beside.left - 4);
        } else {
            EXPECT_EQ(at.left, beside.right + 4);
        }
        EXPECT_EQ(at.top, beside.top);
    }
}

// Going from page 0 to 2 clicks twice and checks states 1 and 2. The furthest step it can reach is
// kReadyPage, as ShownPage returns nothing higher; a page already past step gives false without a
// click.
bool NextTo(WizardRun& wizard, WizardStep step) {
    for (int shown = ShownPage(wizard); shown < step && shown >= 0; shown = ShownPage(wizard)) {
        if (!wizard.Click(wizard.FrameItem(IDOK)) || ShownPage(wizard) != shown + 1) return false;
        ExpectFrameState(wizard, static_cast<WizardStep>(shown + 1));
    }
    return ShownPage(wizard) == step;
}

void ExpectWizardBox(const WizardRun& wizard, HWND box, const std::string& text, LPCSTR icon) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), wizard.frame()) << "the wizard owns its boxes";
    EXPECT_EQ(WizardRun::Text(box), expected::kCaption);
    EXPECT_EQ(WizardRun::BoxText(box), text);
    EXPECT_TRUE(BoxShowsIcon(box, icon));
}

void ExpectCancelQuestion(const WizardRun& wizard, HWND box) {
    ExpectWizardBox(wizard, box, expected::kCancelQuestion, IDI_QUESTION);
    // A failed ASSERT in ExpectWizardBox leaves only that function, so a null box still gets here
    // and is stopped by this check.
    ASSERT_NE(GetDlgItem(box, IDYES), nullptr);
    ASSERT_NE(GetDlgItem(box, IDNO), nullptr);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
        << "No is the default";
}

bool BoxShowsIcon(HWND box, LPCSTR icon) {
    HWND control = IconControl(box);
    if (control == nullptr) return false;
    const int size = GetSystemMetrics(SM_CXICON);
    const std::vector<DWORD> wanted = IconPixels(0, 0, size, LoadIconA(nullptr, icon));
    // The place and the pixels are read again on each try, so a box that is painted late or moves
    // can still match. The match is exact, so the icon must not be covered by another window.
    return WaitUntil(
        [&] {
            const RECT r = WindowRect(control);
            return IconPixels(r.left, r.top, size, nullptr) == wanted;
        },
        kWizardDeadline);
}

}  // namespace testing_support
