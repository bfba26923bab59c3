#pragma once

// What the tests of velmora_wx_test_main's programs may ask of it.

namespace testsupport {

// True once wx's GUI has started (always, while the tests run).
bool wxStarted();

} // namespace testsupport
