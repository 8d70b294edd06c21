// Driving the real setup.exe's wizard from a test, as a person would: its
// buttons are clicked, its edit boxes typed into, its keys pressed, its
// message boxes and its folder browser answered, all through window
// messages. What the wizard shows is read the same way.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "instance_helpers.h"

namespace testing_support {

// How long the driver waits for the wizard to do something, in ms: long
// enough for a slow machine, so that a wait that runs out means a fault.
constexpr DWORD kWizardDeadline = 60000;

class WizardRun {
public:
    // Starts sourceFolder\setup.exe with arguments, its current folder the
    // source folder as a file browser starts a program, or workingFolder
    // when one is named. Variables the test has set in its own environment
    // are handed down.
    explicit WizardRun(const std::string& sourceFolder, const std::string& arguments = "",
                       const std::string& workingFolder = "");
    // Starts a bundle (the loader with a release appended) with arguments,
    // in its own folder; the wizard is that of the setup.exe it unpacks and
    // starts, and the run ends when the bundle does.
    struct Bundle {
        std::string path;
    };
    explicit WizardRun(const Bundle& bundle, const std::string& arguments = "");
    // Ends the setup program when it still runs. (A product it started is
    // the test's to end.)
    ~WizardRun();
    WizardRun(const WizardRun&) = delete;
    WizardRun& operator=(const WizardRun&) = delete;

    bool started() const { return m_process.started(); }

    // The frame, once it is shown; null when it didn't come.
    HWND WaitForFrame();
    HWND frame() const { return m_frame; }
    // The page shown in the frame, or null.
    HWND Page() const;
    HWND FrameItem(int id) const { return GetDlgItem(m_frame, id); }
    HWND PageItem(int id) const { return GetDlgItem(Page(), id); }
    std::string Caption() const { return Text(m_frame); }

    // Reading a window of the wizard.
    static std::string Text(HWND window);
    // The window's own visible flag (its parent's is not looked at).
    static bool Shown(HWND window);
    static bool Enabled(HWND window);
    static int Check(HWND button);
    // The control that has the keyboard focus in the wizard.
    HWND Focus() const;

    // A click whose handling ends without a message box or the browser;
    // returns once the wizard has handled it.
    bool Click(HWND button);
    // A click that opens a message box or the browser; returns at once.
    void PostClick(HWND button);
    // Replaces an edit box's text, as typing does.
    bool Type(HWND edit, const std::string& text);
    // A key pressed and released on the control with the focus, which the
    // wizard's dialog manager sees as a person's key.
    void PressKey(UINT virtualKey);
    // A click on the frame's close box.
    void PressCloseBox();
    // Returns once the wizard handles messages again (after a box it showed
    // has gone, say); false when it doesn't within the deadline.
    bool Sync() const;

    // A message box of the wizard (its owner is the frame); null when none
    // comes within ms.
    HWND WaitForMessageBox(DWORD ms = kWizardDeadline) const;
    // Any dialog of the program other than the frame and the browser that
    // shows now.
    HWND ShownMessageBox() const;
    // The message's text, without the icon.
    static std::string BoxText(HWND box);
    // Presses button (IDYES, IDNO, IDOK) and waits until the box has gone
    // and the wizard, once it is open, is handling messages again.
    bool Answer(HWND box, int button);

    // The folder browser opened by Browse; null when it doesn't come.
    HWND WaitForBrowser() const;
    // Selects folder (a path with a drive) in the browser's tree, opening
    // the drive and each folder on the way as a person does; false when an
    // item isn't there. (Wine's browser takes no typed name, and its own
    // selection by path fails at times in the first browser of a session.)
    bool SelectInBrowser(HWND browser, const std::string& folder);
    // The text of the browser's name box (the selected folder's name).
    static std::string BrowserNameBox(HWND browser);
    // Presses OK or Cancel and waits until the browser has gone and the
    // wizard is back.
    bool CloseBrowser(HWND browser, int button);

    // After Next on the ready page: waits until the install has ended and
    // the finished page is shown ("&Finish >" enabled); false when it isn't
    // within the deadline.
    bool WaitForInstallEnd() const;

    // Waits until the setup program has ended.
    bool WaitForEnd(DWORD ms = kWizardDeadline) const;
    DWORD ExitCode() const;

    // Waits until the screen shows the wizard fully painted and saves a
    // picture of the program's windows under the screenshot folder as
    // name.png. Does nothing when no screenshot folder is set.
    void SaveScreenshot(const std::string& name) const;
    // The screen rectangle around the program's shown windows.
    RECT WindowsArea() const;

private:
    std::vector<HWND> ShownDialogs() const;
    // The process whose windows are the wizard's: the started one, or the
    // setup.exe a bundle started (0 until it runs).
    DWORD WindowsPid() const;

    ChildProcess m_process;
    bool m_bundle = false;
    mutable DWORD m_windowsPid = 0;
    HWND m_frame = nullptr;
};

// Holds the install where a test looks at the screen, until the object
// goes or Release is called. Set up before Next is pressed on the ready page.
// kInstallStart: the wizard's thread stops at the start of the install,
// after the "please wait" text has been painted and the buttons disabled;
// the window handles no message meanwhile. kPartWay: the install stops
// once install_hold::kHoldAtStep of its steps are done, while the window
// goes on handling messages.
class InstallHold {
public:
    enum Point { kInstallStart, kPartWay };
    explicit InstallHold(const WizardRun& wizard, Point point = kInstallStart);
    ~InstallHold();
    InstallHold(const InstallHold&) = delete;
    InstallHold& operator=(const InstallHold&) = delete;

    bool armed() const { return m_hook != nullptr; }
    // Waits until the wizard has reached the hold.
    bool WaitUntilHeld(DWORD ms = kWizardDeadline) const;
    void Release();

private:
    platform::KernelHandle m_held;
    platform::KernelHandle m_go;
    platform::Module m_library;
    HHOOK m_hook = nullptr;
};

}  // namespace testing_support
