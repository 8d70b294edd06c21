// What the install work reports while it runs, for a window that shows its
// progress. The work is counted in steps: a manifest entry, the install
// log, the program group's shortcuts, another shortcut, the registration.
// This base class reports into nothing, as a silent install needs; a window
// derives from it. Its calls come from the thread that runs the install.
#pragma once
#include <string>

class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    // The work ahead: total steps, none of them done.
    virtual void Begin(int /*total*/) {}
    // One step starts, on item (an entry's argument, a folder, a file);
    // done counts the steps finished before it.
    virtual void Step(int /*done*/, const std::string& /*item*/) {}
    // Every step is done.
    virtual void End() {}
};
