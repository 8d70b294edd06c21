// The wizard's shown controls measured inside its own process, where they
// are drawn: a hook library (tests/hooks/control_measure.cpp) set on the
// wizard's thread lays each control's text out with the control's font, as
// the control does, and reports it with the control's place on the screen.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "../hooks/control_measure.h"
#include "platform/handles.h"
#include "wizard_driver.h"

namespace testing_support {

class ControlMeasures {
public:
    explicit ControlMeasures(const WizardRun& wizard);
    // Set on the thread of another program's window (the loader's).
    explicit ControlMeasures(HWND window);
    ~ControlMeasures();
    ControlMeasures(const ControlMeasures&) = delete;
    ControlMeasures& operator=(const ControlMeasures&) = delete;

    bool armed() const { return m_hook != nullptr && m_table != nullptr; }
    // The shown controls of window (the frame: its own and its page's);
    // empty when the wizard didn't answer.
    std::vector<control_measure::Control> Measure(HWND window);
    // The screen's dots per inch as the wizard sees it, from the last
    // measurement.
    int dpi() const { return m_table != nullptr ? m_table->dpi : 0; }

private:
    platform::KernelHandle m_mapping;
    platform::MappedView m_view;
    control_measure::Table* m_table = nullptr;
    platform::Module m_library;
    HHOOK m_hook = nullptr;
};

// A control as the checks name it: its class, id and the start of its text.
std::string Describe(const control_measure::Control& control);

}  // namespace testing_support
