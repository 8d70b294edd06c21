// The loader's own exit codes. Every other code is setup.exe's, passed on.
#pragma once

namespace loader {

// The download is damaged or cut short: nothing was unpacked or installed.
// (Windows Installer's "the installation package could not be opened".)
constexpr int kExitDamagedDownload = 1620;
// The setup files could not be unpacked, or setup.exe not started.
constexpr int kExitUnpackFailed = 1603;

}  // namespace loader
