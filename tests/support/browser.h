// Routes http addresses opened through the shell to the browser stand-in.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

// Registers tests/tools/browser_standin.exe as the http handler of the
// prefix (both registry views).
void InstallBrowserStandIn();

// The addresses opened so far, waiting up to waitMs for at least minCount.
std::vector<std::string> OpenedAddresses(size_t minCount = 0, unsigned waitMs = 10000);

// The current folders the browser was started in, one for each address
// opened so far.
std::vector<std::string> BrowserFolders();

// The executable file names of the processes that started the browser, one
// for each address opened so far.
std::vector<std::string> BrowserParents();

// Forgets what was opened so far (the stand-in's record files go).
void ForgetOpenedAddresses();

}  // namespace testing_support
