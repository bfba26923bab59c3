/*
 * Checks the free helper functions for geometry, colours, number and length formatting, and
 * arrange types against worked values. Length formatting depends on a shared measurement system,
 * so those checks pin it with a scoped MeasurementSystem, while the locale test leaves it unpinned
 * and steers it through LC_ALL, which it puts back at the end.
 */
#include "graphics/GraphicsFunctions.h"
#include "graphics/WXError.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace graphics;

namespace {

// Pins the measurement system for the scope.
class MeasurementSystem {
public:
    explicit MeasurementSystem(int system) { detail::overrideMeasurementSystem(system); }
    // -1 lifts the pin, so that a later test such as MeasurementSystemFromLocale gets its answer
    // from the locale again.
    ~MeasurementSystem() { detail::overrideMeasurementSystem(-1); }
};

bool localeInstalled(const char* name)
{
    locale_t l = newlocale(LC_MEASUREMENT_MASK, name, locale_t(0));
    if (l) {
        freelocale(l);
    }
    return l != locale_t(0);
}

} // namespace

TEST(Functions, GeometryPredicates)
{
    // The second size is scaled by the smaller of the two ratios, which keeps its shape: min(200 /
    // 50, 100 / 50) = 2 gives 100 x 100.
    EXPECT_EQ(fitSize(CDoubleSize(200, 100), CDoubleSize(50, 50)), CDoubleSize(100, 100));
    EXPECT_EQ(fitSize(CDoubleSize(100, 100), CDoubleSize(400, 200)), CDoubleSize(100, 50));
    // The 10s are diameters: the radii add up to 5 + 5, so centres 9.9 apart overlap and centres
    // 10 apart just touch.
    EXPECT_TRUE(circlesOverlap(CDoublePoint(0, 0), 10, CDoublePoint(9.9, 0), 10));
    EXPECT_FALSE(circlesOverlap(CDoublePoint(0, 0), 10, CDoublePoint(10, 0), 10));
    EXPECT_TRUE(isPointNearRect(CDoubleRect(0, 0, 10, 10), CDoublePoint(-2, 5), 5));
    EXPECT_FALSE(isPointNearRect(CDoubleRect(0, 0, 10, 10), CDoublePoint(-3, 5), 5));
    EXPECT_FALSE(rectsIntersect(CDoubleRect(0, 0, 10, 10), CDoubleRect(10, 0, 5, 5)));

    const CDoubleRect bar(0, 45, 100, 10); // centre (50, 50)
    EXPECT_TRUE(isPointInRotatedRect(bar, 0, CDoublePoint(95, 50)));
    EXPECT_FALSE(isPointInRotatedRect(bar, 90, CDoublePoint(95, 50)));
    EXPECT_TRUE(isPointInRotatedRect(bar, 90, CDoublePoint(50, 95)));
    // The point is about 42 from the centre along the diagonal, within the half length of 50. At
    // -45 degrees it lies 42 off the axis, beyond the half height of 5.
    EXPECT_TRUE(isPointInRotatedRect(bar, 45, CDoublePoint(80, 80)));
    EXPECT_FALSE(isPointInRotatedRect(bar, -45, CDoublePoint(80, 80)));
}

TEST(Functions, Colours)
{
    EXPECT_EQ(scaleColour(wxColour(200, 100, 10), 1.5), wxColour(255, 150, 15, 255));
    EXPECT_EQ(scaleColour(wxColour(200, 100, 10), -1), wxColour(0, 0, 0, 255));
}

TEST(Functions, NumbersAndUnits)
{
    wxString sep = wxutil::getLocaleDecimalSeparator();
    EXPECT_EQ(formatNumber(2.5, 1, 2), "2" + sep + "50");
    // Width 0 ignores the requested decimals and the locale's separator.
    EXPECT_EQ(formatNumber(2.5, 0, 2), "2.500000");
    EXPECT_EQ(formatNumber(-1, 6, 1), "  -1" + sep + "0");
    {
        MeasurementSystem metric(1);
        EXPECT_EQ(formatLength(254, true, 1, 1), "25 cm");
        EXPECT_EQ(getUnitName(true), "cm");
    }
    {
        MeasurementSystem us(2);
        EXPECT_EQ(formatLength(254, true, 1, 1), "10" + sep + "00 \"");
        EXPECT_EQ(getUnitName(true), "inches");
        EXPECT_EQ(getUnitName(false), "\"");
    }
    {
        MeasurementSystem unknown(0);
        EXPECT_EQ(formatLength(254, true, 1, 1), "254" + sep + "0 mm");
        EXPECT_EQ(formatLength(3, false, 1, 0), "3");
    }
}

TEST(Functions, MeasurementSystemFromLocale)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    struct Case {
        const char* locale;
        int system;
    } cases[] = {{"en_US.UTF-8", 2}, {"de_DE.UTF-8", 1}, {"C", 1}};
    for (const Case& c : cases) {
        if (!localeInstalled(c.locale)) {
            continue;
        }
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(getMeasurementSystem(), c.system) << c.locale;
    }
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(getMeasurementSystem(), 0);
    if (saved) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST(Functions, ArrangeTypes)
{
    EXPECT_EQ(ArrangeTypeToStr(0), "Center");
    EXPECT_EQ(ArrangeTypeToStr(4), "Fit to (Vertical)");
    try {
        ArrangeTypeToStr(6);
        FAIL() << "no error";
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(e.getMessage(), "ArrangeTypeToStr. Unknwown arrange type:");
    }
}
