// Libraries planted under the names of system libraries, as a download
// folder may hold them: each is a copy of tests/planted/marker_library.cpp,
// which records every load into the record file of a PlantRecord.
#pragma once
#include <string>
#include <vector>

#include "sandbox.h"

namespace testing_support {

// Copies the marker library into folder as name + ".dll" for each name.
void PlantLibraries(const std::string& folder, const std::vector<std::string>& names);

// While it lives, loads of a planted library, in this process and in the
// programs it starts, are recorded in a file of its own.
class PlantRecord {
public:
    PlantRecord();
    ~PlantRecord();
    PlantRecord(const PlantRecord&) = delete;
    PlantRecord& operator=(const PlantRecord&) = delete;
    // One line per load: "<library file> in <program file>".
    std::vector<std::string> Loads() const;
    void Clear() const;

private:
    TempFolder m_folder;
    std::string m_path;
};

// While it lives, the programs this process starts are told by Wine to
// prefer a library of these names found in the search path (a "native"
// one) over Wine's own, as Windows takes whichever it finds first. Written
// to the prefix's registry: Wine reads WINEDLLOVERRIDES from the Unix
// environment a program starts with, not from what this process passes on.
class PreferPlantedLibraries {
public:
    explicit PreferPlantedLibraries(const std::vector<std::string>& names);
    ~PreferPlantedLibraries();
    PreferPlantedLibraries(const PreferPlantedLibraries&) = delete;
    PreferPlantedLibraries& operator=(const PreferPlantedLibraries&) = delete;

private:
    std::vector<std::string> m_names;
};

}  // namespace testing_support
