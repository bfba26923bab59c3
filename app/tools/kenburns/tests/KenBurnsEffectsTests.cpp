/*
 * Checks the captions, the computed motions, the random draws and the thread rule of the Ken Burns
 * functions. The helpers turn a call into one row of six numbers, start x, y, z and then end x, y,
 * z, which the tests compare as text or by value. One rectangle test goes back from values to
 * windows, and the draw test runs a second generator with the same seed to know which row must
 * come. The thread test needs wxWidgets initialised and swaps the global assert handler while it
 * runs.
 */
#include "halv/AppHelpers.h"
#include "halv/KenBurnsEffects.h"
#include "orvo/Random.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>

#include <wx/init.h>

#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using Motion = std::array<double, 6>;

Motion compute(int fw, int fh, int pw, int ph, int type)
{
    Motion m{};
    halv::computeKenBurnsRectangles(fw, fh, pw, ph, type, m[0], m[1], m[2], m[3], m[4], m[5]);
    return m;
}

// Text keeps the sign of a zero, which a comparison of doubles would not: -0.0 prints as
// -0.000000. A space follows each number, the last one too.
std::string printed(const Motion& m)
{
    std::string text;
    for (double v : m)
        text += std::string(wxutil::fromDouble(v).utf8_str()) + " ";
    return text;
}

TEST(KenBurnsEffectTypes, Captions)
{
    // Literal numbers in place of the constants, so that renumbering the types fails here; 4 and
    // -1 lie outside the list.
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(0), "No default KenBurns effect");
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(1), "Zoom with no border");
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(2), "Zoom with some border");
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(3), "Random KenBurns effect");
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(4), "");
    EXPECT_EQ(halv::kenBurnsEffectTypeCaption(-1), "");
}

TEST(KenBurnsRectangles, DefaultMotionsOfTheFrame)
{
    // In the first case the window is 384x216 and starts at y 0, so its centre is 36 above the
    // frame's, and -36 / 288 gives -0.125. A 512x288 picture fills the frame: the window is the
    // whole frame and nothing moves.
    struct Case {
        int pw, ph, type;
        const char* text;
    } cases[] = {
        {384, 288, 1, "-0.000000 -0.125000 0.137500 -0.000000 0.125000 0.137500 "},
        {384, 288, 2, "-0.000000 -0.062500 0.068750 -0.000000 0.062500 0.068750 "},
        {512, 288, 1, "-0.000000 0.000000 0.000000 -0.000000 0.000000 0.000000 "},
        {512, 288, 2, "-0.000000 0.000000 0.000000 -0.000000 0.000000 0.000000 "},
        {384, 288, 0, "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "},
        {384, 288, 4, "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "},
        {384, 288, 7, "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "},
        {384, 288, -2, "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(compute(512, 288, c.pw, c.ph, c.type)), c.text)
            << c.pw << "x" << c.ph << " " << c.type;
}

// A picture that fills the frame's width: the window runs from left to
// right along it; the renderer's window of the values is that window.
TEST(KenBurnsRectangles, TheRenderedWindowsAreTheComputedOnes)
{
    // The free height is 88, so the window starts 44 down; it is 200 high and about 355.6 wide and
    // travels from x 0 to about 156.4. A window left of the frame's centre has a positive x value.
    const Motion m = compute(512, 288, 512, 200, 1);
    EXPECT_GT(m[0], 0);
    EXPECT_LT(m[3], 0);
    EXPECT_DOUBLE_EQ(m[1], 0);
    EXPECT_DOUBLE_EQ(m[4], 0);
    const graphics::CDoubleRect start = halv::kenBurnsRectangleFromParams(512, 288, m[0], m[1], m[2]);
    const graphics::CDoubleRect end = halv::kenBurnsRectangleFromParams(512, 288, m[3], m[4], m[5]);
    const double g = 512.0 / 288.0;
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(start.y, 44, 1e-9);
    EXPECT_NEAR(start.width, g * 200, 1e-9);
    EXPECT_NEAR(start.height, 200, 1e-9);
    EXPECT_NEAR(end.x, 512 - g * 200, 1e-9);
    EXPECT_NEAR(end.y, 44, 1e-9);

    // Here m = 32 and l = 448, so the window is 252 high; at its end it lies at y 36 and touches
    // the frame's bottom at 288.
    const Motion b = compute(512, 288, 384, 288, 2);
    const graphics::CDoubleRect border = halv::kenBurnsRectangleFromParams(512, 288, b[3], b[4], b[5]);
    EXPECT_NEAR(border.x, 32, 1e-9);
    EXPECT_NEAR(border.width, 448, 1e-9);
    EXPECT_NEAR(border.y + border.height, 288, 1e-9);
}

TEST(KenBurnsRandom, DrawsTheSeventeenMotionsEvenly)
{
    orvo::CMersenneTwisterRandomNumberGenerator random;
    random.seed(5489);
    // Steps along with the generator under test: a call that drew more or fewer than one value
    // would put the two out of step.
    orvo::CMersenneTwisterRandomNumberGenerator reference;
    reference.seed(5489);
    // Widened from float, as the function does it. The double 0.1 is a different number, and the
    // exact comparisons below would fail with it.
    const double x = static_cast<double>(0.1f);
    const double z = static_cast<double>(0.15f);
    std::set<Motion> seen;
    for (int i = 0; i < 400; ++i) {
        Motion m{};
        halv::drawRandomKenBurnsMotion(random, 0.05f, 0.05f, 0.075f, m[0], m[1], m[2], m[3], m[4], m[5]);
        const auto k = static_cast<int>(17 * (reference.next() / 4294967296.0));
        // One end is the whole frame; the other is zoomed by Z.
        if (k < 9) {
            // The row number read as a grid: k = 5 gives the x factor 1 and the y factor 0, which
            // is the row x, 0, z.
            EXPECT_EQ(m[2], z);
            EXPECT_EQ(m[0], (k % 3 - 1) * x);
            EXPECT_EQ(m[1], (1 - k / 3) * x);
            EXPECT_EQ((Motion{m[3], m[4], m[5]}), (Motion{0, 0, 0}));
        } else {
            EXPECT_EQ((Motion{m[0], m[1], m[2]}), (Motion{0, 0, 0}));
            EXPECT_EQ(m[5], z);
        }
        seen.insert(m);
    }
    EXPECT_EQ(seen.size(), 17u);
    EXPECT_FALSE(seen.count(Motion{0, 0, 0, -x, x, z})) << "-X, Y is no zoom-in target";
}

void ignoreAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

TEST(KenBurnsRandom, IsDrawnOnTheGuiThreadOnly)
{
    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    const orvo::P<halv::CKenBurnsRandomParams> params = orvo::createObject<halv::CKenBurnsRandomParams>();
    Motion m{};
    EXPECT_NO_THROW(params->randomize(m[0], m[1], m[2], m[3], m[4], m[5]));
    // Replaced so that a wxWidgets assertion raised by the refused call is swallowed and the test
    // goes on to the exception.
    const wxAssertHandler_t previous = wxSetAssertHandler(ignoreAssertion);
    bool refused = false;
    std::thread([&] {
        // An exception leaving the thread's function would end the whole program, so it is caught
        // here and passed on through the flag, which is read only after the join.
        try {
            params->randomize(m[0], m[1], m[2], m[3], m[4], m[5]);
        } catch (const std::logic_error&) {
            refused = true;
        }
    }).join();
    wxSetAssertHandler(previous);
    EXPECT_TRUE(refused);
}

} // namespace
