// A picture of what a program can leave behind in the test's Wine prefix:
// the registry and the files of drive C:, taken in-process so that two
// pictures can be compared.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Entry name -> what it holds. Keys are named "HKLM\..." (the 64-bit view),
// "HKLM32\SOFTWARE\..." (the 32-bit view, which differs only there),
// "HKCU\..." and "HKU\..." (the other profiles) and map to "key", or "link"
// for a registry link, which is not followed; values are "<key> [<name>]"
// and map to their type and data. Files and
// folders are named by their path and map to "folder" or their size, a
// checksum of their content and their read-only, hidden and system bits.
using PrefixSnapshot = std::map<std::string, std::string>;

// Everything of the prefix but the keys that Wine changes by itself, the
// folders of C:\windows (links to the shared template prefix; the files
// directly in it, such as WININIT.INI, are included) and the tests' own
// working folders C:\tavtest and C:\src. Takes some seconds: HKLM alone
// holds about 40000 keys and values.
PrefixSnapshot TakePrefixSnapshot();

// The files and folders below folder only, named and skipped as above.
PrefixSnapshot TakeFileSnapshot(const std::string& folder);

// The differences of after against before, one line each and sorted:
// "- name" gone, "+ name" new, "~ name" changed.
std::vector<std::string> CompareSnapshots(const PrefixSnapshot& before, const PrefixSnapshot& after);

}  // namespace testing_support
