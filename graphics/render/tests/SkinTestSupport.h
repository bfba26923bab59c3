#pragma once

// What the skin and animation tests share: the display check and small
// fixtures made at test time.

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

namespace skintest {

// True once wx's GUI is up (a display was found).
bool wxReady();

#define REQUIRE_DISPLAY()                                                                                    \
    if (!skintest::wxReady()) {                                                                              \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }

// A picture of one colour.
wxImage solidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b);
// The picture encoded in the given type.
std::string encodeImage(const wxImage& image, wxBitmapType type);
// A zip archive of (name, bytes) entries, stored or deflated.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = true);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Saves a PNG under the screenshot folder; returns its path.
std::string saveScreenshot(const wxImage& image, const std::string& name);

} // namespace skintest
