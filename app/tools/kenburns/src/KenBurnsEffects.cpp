/*
 * Chooses the start and end of a Ken Burns motion as two x, y, z triples, either computed from the
 * frame and picture sizes or drawn from a table of motions. The computed path builds two windows
 * in frame pixels and turns them into values at its end. The random path goes through
 * CKenBurnsRandomParams, which supplies the amounts and the application's shared generator.
 * Because of that shared state, random draws are held to the GUI thread, while the computed types
 * do not touch the generator.
 */
#include "halv/KenBurnsEffects.h"

#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "orvo/Random.h"
#include "vantel/infilexml/InfileFilters.h"
#include "wxutil/GuiThread.h"
#include "wxutil/StringLocalizer.h"

#include <algorithm>
#include <array>

namespace halv {

namespace {

struct Window {
    double x, y, width, height;
};

void windowToValues(double frameWidth, double frameHeight, const Window& w, double& x, double& y, double& z)
{
    kenBurnsParamsFromRectangle(frameWidth, frameHeight, w.x, w.y, w.width, w.height, x, y, z);
}

} // namespace

// A number outside the four cases gives an empty string, not an error.
wxString kenBurnsEffectTypeCaption(std::int32_t type)
{
    switch (type) {
    case kKenBurnsNone:
        return wxutil::localizeToWxString(u"halv.KenBurnsEffectType.none", u"No default KenBurns effect");
    case kKenBurnsZoomNoBorder:
        return wxutil::localizeToWxString(u"halv.KenBurnsEffectType.zoomnoborder", u"Zoom with no border");
    case kKenBurnsZoomSomeBorder:
        return wxutil::localizeToWxString(u"halv.KenBurnsEffectType.someborder", u"Zoom with some border");
    case kKenBurnsRandom:
        return wxutil::localizeToWxString(u"halv.KenBurnsEffectType.randomeffect", u"Random KenBurns effect");
    default:
        return wxString();
    }
}

// Takes one value from the generator per call, so a seeded sequence of motions can be reproduced.
// Each amount is doubled and capped at 0.5: 0.05 gives 0.1, 0.3 gives 0.5. The first nine rows
// start zoomed at a place of a 3 x 3 grid and end on the whole frame; the other eight run the
// opposite way, with no row that ends at -x, y.
void drawRandomKenBurnsMotion(orvo::CMersenneTwisterRandomNumberGenerator& random, float horizontal,
                              float vertical, float zoom, double& startX, double& startY, double& startZ,
                              double& endX, double& endY, double& endZ)
{
    // Single-precision amounts widened to double.
    const double x = static_cast<double>(std::min(2 * horizontal, 0.5f));
    const double y = static_cast<double>(std::min(2 * vertical, 0.5f));
    const double z = static_cast<double>(std::min(2 * zoom, 0.5f));
    // Rows: startx, starty, startz, endx, endy, endz.
    const std::array<std::array<double, 6>, 17> motions = {{
        {-x, y, z, 0, 0, 0},
        {0, y, z, 0, 0, 0},
        {x, y, z, 0, 0, 0},
        {-x, 0, z, 0, 0, 0},
        {0, 0, z, 0, 0, 0},
        {x, 0, z, 0, 0, 0},
        {-x, -y, z, 0, 0, 0},
        {0, -y, z, 0, 0, 0},
        {x, -y, z, 0, 0, 0},
        {0, 0, 0, x, -y, z},
        {0, 0, 0, 0, -y, z},
        {0, 0, 0, -x, -y, z},
        {0, 0, 0, x, 0, z},
        {0, 0, 0, 0, 0, z},
        {0, 0, 0, -x, 0, z},
        {0, 0, 0, x, y, z},
        {0, 0, 0, 0, y, z},
    }};
    // The divisor is 2 to the power of 32, so for a 32-bit draw u stays below 1 and the index
    // within 0 to 16: a draw of 2147483648 gives 0.5, then 8.5 and so row 8.
    const double u = random.next() / 4294967296.0;
    const auto& m = motions[static_cast<std::size_t>(17 * u)];
    startX = m[0];
    startY = m[1];
    startZ = m[2];
    endX = m[3];
    endY = m[4];
    endZ = m[5];
}

CKenBurnsRandomParams::CKenBurnsRandomParams() : m_horizontal(0.05f), m_vertical(0.05f), m_zoom(0.075f) {}

void CKenBurnsRandomParams::randomize(double& startX, double& startY, double& startZ, double& endX,
                                      double& endY, double& endZ)
{
    // The application's generator has no lock: writers off the GUI thread
    // take values drawn here before.
    wxutil::requireGuiThread("drawing a random Ken Burns motion");
    drawRandomKenBurnsMotion(*getApp()->getRandomNumberGenerator(), m_horizontal, m_vertical, m_zoom, startX,
                             startY, startZ, endX, endY, endZ);
}

void CKenBurnsRandomParams::appendTo(vantel::infilexml::CFilter* filter)
{
    // Filled in the order of the names below; both orders must change together, or a filter
    // parameter gets another one's number.
    double values[6];
    randomize(values[0], values[1], values[2], values[3], values[4], values[5]);
    const char* const names[] = {"startx", "starty", "startz", "endx", "endy", "endz"};
    for (int i = 0; i < 6; ++i)
        filter->addFloatParam(names[i], values[i]);
}

// The picture size is that of the picture already fitted into the frame. Equal heights mean free
// strips at the left and right and a window travelling down; any other picture is treated as
// filling the width, and its window travels to the right.
void computeKenBurnsRectangles(std::int32_t frameWidth, std::int32_t frameHeight, std::int32_t pictureWidth,
                               std::int32_t pictureHeight, std::int32_t type, double& startX, double& startY,
                               double& startZ, double& endX, double& endY, double& endZ)
{
    // Cleared first because kKenBurnsNone and unknown types return below without writing. All
    // zeros stand for the whole frame at both ends.
    startX = startY = startZ = endX = endY = endZ = 0;
    if (type == kKenBurnsRandom) {
        orvo::createObject<CKenBurnsRandomParams>()->randomize(startX, startY, startZ, endX, endY, endZ);
        return;
    }
    if (type != kKenBurnsZoomNoBorder && type != kKenBurnsZoomSomeBorder)
        return;
    const double fw = frameWidth;
    const double fh = frameHeight;
    const double g = fw / fh;
    Window start{};
    Window end{};
    if (type == kKenBurnsZoomNoBorder) {
        if (pictureHeight == frameHeight) {
            const std::int32_t l = (frameWidth - pictureWidth) / 2;
            // As wide as the picture and of the frame's shape, so no strip shows: 384x288 in
            // 512x288 gives l = 64 and a window of 384x216 that goes from y 0 to y 72.
            start = {double(l), 0, double(pictureWidth), pictureWidth / g};
            end = start;
            end.y = fh - pictureWidth / g;
        } else {
            const std::int32_t l = (frameHeight - pictureHeight) / 2;
            start = {0, double(l), g * pictureHeight, double(pictureHeight)};
            end = start;
            end.x = fw - g * pictureHeight;
        }
    } else if (pictureHeight == frameHeight) {
        // Half of the free width is added to the window and a quarter is cut off on either side:
        // 384 in 512 gives l = 448 and m = 32, a window 252 high that ends at y 36.
        const std::int32_t l = pictureWidth + (frameWidth - pictureWidth) / 2;
        const std::int32_t m = (frameWidth - pictureWidth) / 4;
        start = {double(m), 0, double(l), l / g};
        end = start;
        end.y = fh - l / g;
    } else {
        const std::int32_t l = pictureHeight + (frameHeight - pictureHeight) / 2;
        const std::int32_t m = (frameHeight - pictureHeight) / 4;
        start = {0, double(m), g * l, double(l)};
        end = start;
        end.x = fw - g * l;
    }
    windowToValues(fw, fh, start, startX, startY, startZ);
    windowToValues(fw, fh, end, endX, endY, endZ);
}

} // namespace halv
