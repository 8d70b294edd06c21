// The names of the events through which the install-hold hook and the test
// that sets it meet: the hook signals "held" and waits for "go".
#pragma once

namespace install_hold {

constexpr char kHeldEvent[] = "TavelonTest.InstallHeld";
constexpr char kGoEvent[] = "TavelonTest.InstallGo";
// The steps done when HoldInstallPartWay holds the install: some entries of
// the sample release are placed, most are not.
constexpr int kHoldAtStep = 3;

}  // namespace install_hold
