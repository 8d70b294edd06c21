// An install's progress reports as texts, in the order they came: what a
// progress window would be told.
#pragma once
#include <string>
#include <vector>

#include "base/install_progress.h"

struct RecordedProgress : InstallProgress {
    void Begin(int total) override { steps.push_back("begin " + std::to_string(total)); }
    void Step(int done, const std::string& item) override {
        steps.push_back(std::to_string(done) + " " + item);
    }
    void End() override { steps.push_back("end"); }
    std::vector<std::string> steps;
};
