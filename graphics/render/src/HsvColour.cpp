/*
 * Converts colours between 8-bit RGB and HSV, with hue, saturation and value as fractions from 0
 * to 1; both functions return true for every input.
 */
#include "graphics/HsvColour.h"

#include <algorithm>

namespace graphics {

bool rgbToHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double& hue, double& saturation,
              double& value)
{
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double d = mx - mn;
    value = mx;
    // Greys, black included, have no hue. Returning here also avoids dividing by d or mx when they
    // are 0.
    if (d == 0) {
        hue = 0;
        saturation = 0;
        return true;
    }
    saturation = d / mx;
    // Each term grows as its channel falls further below the maximum; the difference of two places
    // the hue around the strongest channel. Pure green gives dr = db = 2/3, so the hue is 1/3.
    const double dr = ((mx - r) / 6 + d / 2) / d;
    const double dg = ((mx - g) / 6 + d / 2) / d;
    const double db = ((mx - b) / 6 + d / 2) / d;
    if (r == mx) {
        hue = db - dg;
    } else if (g == mx) {
        hue = 1.0 / 3 + dr - db;
    } else {
        hue = 2.0 / 3 + dg - dr;
    }
    // Hue is a circle. Magenta (255, 0, 255) takes the red branch, gives 1/2 - 2/3 = -1/6 and
    // becomes 5/6.
    if (hue < 0) {
        hue += 1;
    }
    if (hue > 1) {
        hue -= 1;
    }
    return true;
}

bool hsvToRgb(double hue, double saturation, double value, std::uint8_t& red, std::uint8_t& green,
              std::uint8_t& blue)
{
    // Truncates rather than rounds: 0.5 gives 127.
    auto toByte = [](double x) { return std::uint8_t(int(x * 255)); };
    if (saturation == 0) {
        red = green = blue = toByte(value);
        return true;
    }
    double w = hue * 6;
    // Hue 1 is the same red as hue 0.
    if (w == 6) {
        w = 0;
    }
    // The whole part picks one of six sectors and f is the position within it. Hue 0.5 at full
    // saturation and value gives sector 3 with f = 0, so p = 0 and q = 1: cyan.
    const int i = int(w);
    const double f = w - i;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    double r, g, b;
    switch (i) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
    red = toByte(r);
    green = toByte(g);
    blue = toByte(b);
    return true;
}

} // namespace graphics
