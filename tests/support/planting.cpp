/*
 * Copies one marker library under the wanted names, and lets two scope objects set and remove the
 * record file's environment variable and Wine's override values. A PlantRecord must exist before a
 * program starts, since a process gets its environment at creation.
 */
#include "planting.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace testing_support {

namespace {
constexpr char kRecordVariable[] = "TAVELON_PLANT_RECORD";
constexpr char kOverridesKey[] = "Software\\Wine\\DllOverrides";
}  // namespace

void PlantLibraries(const std::string& folder, const std::vector<std::string>& names) {
    const std::string marker = ToolsDir() + "\\planted.dll";
    // Overwrites an existing file. The first failed copy fails the test and skips the remaining
    // names, but the caller carries on.
    for (const std::string& name : names)
        ASSERT_TRUE(CopyFileA(marker.c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE))
            << folder << "\\" << name;
}

// Built from m_folder, which must stay declared before m_path.
PlantRecord::PlantRecord() : m_path(m_folder / "loads.txt") {
    SetEnvironmentVariableA(kRecordVariable, m_path.c_str());
}

PlantRecord::~PlantRecord() { SetEnvironmentVariableA(kRecordVariable, nullptr); }

std::vector<std::string> PlantRecord::Loads() const { return ReadLines(m_path); }

void PlantRecord::Clear() const { DeleteFileA(m_path.c_str()); }

PreferPlantedLibraries::PreferPlantedLibraries(const std::vector<std::string>& names)
    : m_names(names) {
    for (const std::string& name : m_names)
        RegSet(HKEY_CURRENT_USER, kOverridesKey, name.c_str(), "native,builtin");
}

PreferPlantedLibraries::~PreferPlantedLibraries() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kOverridesKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    for (const std::string& name : m_names) RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

}  // namespace testing_support
