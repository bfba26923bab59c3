#pragma once

// Input that wxUIActionSimulator cannot give: the pointer's wheel, turned on
// the display through XTest (velmora_wx_test_main).

namespace testsupport {

// One notch towards the user (button 5) or away from the user (button 4)
// where the pointer is; false when the display has no XTest.
bool turnWheel(bool towardsUser);

} // namespace testsupport
