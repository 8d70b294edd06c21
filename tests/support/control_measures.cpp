#include "control_measures.h"

#include "sandbox.h"

namespace testing_support {

ControlMeasures::ControlMeasures(const WizardRun& wizard) : ControlMeasures(wizard.frame()) {}

ControlMeasures::ControlMeasures(HWND window)
    : m_mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                   sizeof(control_measure::Table), control_measure::kMapping)),
      m_library(LoadLibraryA((ToolsDir() + "\\control_measure.dll").c_str())) {
    if (!m_mapping || !m_library || window == nullptr) return;
    m_view.reset(MapViewOfFile(m_mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
    m_table = static_cast<control_measure::Table*>(m_view.get());
    HOOKPROC measure = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(m_library.get(), "MeasureControls")));
    if (measure == nullptr) return;
    m_hook = SetWindowsHookExA(WH_CALLWNDPROC, measure, m_library.get(), GetWindowThreadProcessId(window, nullptr));
}

ControlMeasures::~ControlMeasures() {
    // The hook goes before the members release the library that holds its procedure.
    if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
}

std::vector<control_measure::Control> ControlMeasures::Measure(HWND window) {
    std::vector<control_measure::Control> controls;
    if (!armed()) return controls;
    // A count of -1 marks the table as unanswered; otherwise the previous measurement would pass
    // for a new one.
    m_table->count = -1;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, RegisterWindowMessageA(control_measure::kMessage), 0, 0, SMTO_NORMAL,
                             kWizardDeadline, &result) ||
        m_table->count < 0)
        return controls;
    controls.assign(m_table->controls, m_table->controls + m_table->count);
    return controls;
}

std::string Describe(const control_measure::Control& control) {
    // The cast to short shows an id of 65535 as -1.
    return std::string(control.kind) + " " + std::to_string(static_cast<short>(control.id)) + " \"" +
           control.text + "\"";
}

}  // namespace testing_support
