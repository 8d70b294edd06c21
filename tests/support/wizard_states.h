// What the wizard shows in each of its states, checked against the real
// program through WizardRun.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "wizard_driver.h"

namespace testing_support {

// The wizard's states: the five pages, the install and the finished page.
enum WizardStep {
    kWelcomePage = 0,
    kAgreementPage,
    kDestinationPage,
    kGroupPage,
    kReadyPage,
    kInstalling,
    kFinishedPage,
};

// Which page the frame shows now (kWelcomePage to kReadyPage), or -1.
int ShownPage(const WizardRun& wizard);

// The frame's state table row for step: the page and where it stands, the
// caption, the picture, and the Back, Next and Cancel buttons (texts,
// shown, enabled). Just after a step the Next button has the focus (but on
// the agreement page); later a click elsewhere may have moved it.
void ExpectFrameState(const WizardRun& wizard, WizardStep step, bool justEntered = true);

// Presses Next until step is shown, checking each state on the way; false
// when a step didn't come.
bool NextTo(WizardRun& wizard, WizardStep step);

// A message box of the wizard: owned by the frame, captioned "Tavelon
// Setup", with text, and showing the standard icon named by icon
// (IDI_QUESTION, IDI_EXCLAMATION).
void ExpectWizardBox(const WizardRun& wizard, HWND box, const std::string& text, LPCSTR icon);

// The Cancel question: string 11, Yes and No with No the default, the
// question icon.
void ExpectCancelQuestion(const WizardRun& wizard, HWND box);

// Whether the screen shows icon on the message box, waiting for it to be
// painted.
bool BoxShowsIcon(HWND box, LPCSTR icon);

// The pixels of a size x size square: from the screen at (x, y) when icon
// is null, else icon drawn on the dialog colour. Each process holds its own
// copy of a system icon under another handle, so icons of another
// process's box are compared by what the screen shows.
std::vector<DWORD> IconPixels(int x, int y, int size, HICON icon);

}  // namespace testing_support
