/*
 * Lets a test that makes wx bitmaps skip itself when the test program has not started wx on a
 * display.
 */
#pragma once

extern bool pictureTestsHaveDisplay;

#define REQUIRE_DISPLAY()                                                                                    \
    if (!pictureTestsHaveDisplay) {                                                                          \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }
