// The infile printer and readers, and the calculator's inputs, under a locale
// whose decimal mark is a comma: numbers must stay in the C form.

#include "InfileTestSupport.h"
#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace vantel::infilexml;
using namespace mediatest;
using orvo::P;

TEST(InfileLocale, NumbersIgnoreTheDecimalComma)
{
    testsupport::DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%g", 2.5);
    ASSERT_STREQ(formatted, "2,5") << "the locale is not in effect";

    P<CTrack> track = newTrack(3, 0.25, 1234567.25);
    track->setWidth(0.5);
    P<CFilter> filter = newFilter(2.5, "f");
    filter->addFloatParam("rotation", -0.1234567);
    track->setItem(filter.get());
    const std::string text = print(*track, "track");
    EXPECT_EQ(text, "<track duration=\"1.23457e+06\" width=\"0.5\" start=\"0.25\" index=\"3\">\n"
                    "\t<filter duration=\"2.5\" src=\"f\">\n"
                    "\t\t<float name=\"rotation\" value=\"-0.123457\" />\n"
                    "\t</filter>\n"
                    "</track>\n");

    P<CTrack> back = newTrack(0, 0, 0);
    back->read(parseElement(text).element);
    EXPECT_EQ(back->getStart(), 0.25);
    EXPECT_EQ(back->getWidth(), 0.5);
    // A comma ends the number as in the C locale.
    back->read(parseElement("<track start=\"2,75\" />").element);
    EXPECT_EQ(back->getStart(), 2);

    P<CInfile> show = makeSlideshowInfile();
    EXPECT_EQ(print(*show, "infile"), readFile(VELMORA_MEDIA_TEST_DATA "/slideshow.infile"));
}

} // namespace
