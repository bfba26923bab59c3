#pragma once

// Helpers shared by the drawing tests: the display check, pixel access and
// the place for screenshots.

#include "testsupport/WxTestMain.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

namespace rendertest {

#define REQUIRE_DISPLAY()                                                                                    \
    if (!testsupport::wxStarted()) {                                                                         \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }

inline wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                    image.HasAlpha() ? image.GetAlpha(x, y) : 255);
}

// "r,g,b,a" for messages.
inline std::string text(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue()) + "," +
           std::to_string(c.Alpha());
}

// Each channel within `tolerance` of the expected one.
inline ::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 0)
{
    const int d[] = {actual.Red() - expected.Red(), actual.Green() - expected.Green(),
                     actual.Blue() - expected.Blue(), actual.Alpha() - expected.Alpha()};
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure() << text(actual) << " is not " << text(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Saves a picture under the build's screenshot folder.
bool saveScreenshot(const wxImage& image, const wxString& name);

} // namespace rendertest
