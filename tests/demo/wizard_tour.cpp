// Drives the real setup.exe's wizard through a whole install, as a person
// would click through it, and saves a picture of each page on the way
// (tools/demo --wizard without a display).
// Usage: wizard_tour.exe SOURCE_FOLDER
// The pictures go to the folder named by TAVELON_SCREENSHOTS; the hook
// library that holds the install for its picture is found through
// TAVELON_TOOLS. Exit code 0 when the install went through to Finish.
#include <windows.h>

#include <cstdio>
#include <string>

#include "instance_helpers.h"
#include "resources/resource.h"
#include "wizard_driver.h"

using namespace testing_support;

namespace {

int Fail(const char* what) {
    printf("The tour stopped: %s\n", what);
    return 1;
}

void Picture(const WizardRun& wizard, const char* name, const char* what) {
    printf("  %s\n", what);
    wizard.SaveScreenshot(name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Fail("no source folder given");
    setvbuf(stdout, nullptr, _IONBF, 0);
    WizardRun wizard(argv[1]);
    if (!wizard.started()) return Fail("setup.exe didn't start");
    if (wizard.WaitForFrame() == nullptr) return Fail("the wizard didn't open");
    const HWND next = wizard.FrameItem(IDOK);

    Picture(wizard, "1-welcome", "Welcome page, then Next");
    if (!wizard.Click(next)) return Fail("Next");
    Picture(wizard, "2-agreement", "Agreement page, then Yes");
    if (!wizard.Click(next)) return Fail("Yes");
    Picture(wizard, "3-destination", "Destination page; Browse, and the browser cancelled");
    wizard.PostClick(wizard.PageItem(IDC_BROWSE));
    HWND browser = wizard.WaitForBrowser();
    if (browser == nullptr) return Fail("no folder browser");
    Picture(wizard, "4-browse", "The folder browser");
    if (!wizard.CloseBrowser(browser, IDCANCEL)) return Fail("the browser didn't close");
    if (!wizard.Click(next)) return Fail("Next");
    Picture(wizard, "5-group", "Group page, then Next");
    if (!wizard.Click(next)) return Fail("Next");
    Picture(wizard, "7-ready", "Ready page, then Next: the install");
    {
        InstallHold hold(wizard, InstallHold::kPartWay);
        wizard.PostClick(next);
        if (hold.armed() && hold.WaitUntilHeld()) Picture(wizard, "8-installing", "Installing");
    }
    if (!wizard.WaitForInstallEnd()) return Fail("the install didn't end");
    if (!wizard.Click(wizard.PageItem(IDC_RUN_AFTER))) return Fail("Run Tavelon");
    Picture(wizard, "9-finished", "Finished page, \"Run Tavelon\" ticked, then Finish");
    if (!wizard.Click(next)) return Fail("Finish");
    if (!wizard.WaitForEnd()) return Fail("setup.exe didn't end");
    if (!WaitUntil([] { return FindWindowA(nullptr, "Tavelon 6") != nullptr; }, kWizardDeadline))
        return Fail("Tavelon didn't start");
    printf("  Setup has ended, and Tavelon 6 runs.\n");
    return 0;
}
