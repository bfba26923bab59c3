#pragma once
// Credits pages for the frame and movie tests: white bars standing for
// lines of text, and the brightness of a row that shows them.

#include "graphics/GraphicContainer.h"
#include "halv/CreditsWizardResult.h"
#include "orvo/SmartPointers.h"

#include <wx/image.h>

#include <initializer_list>

namespace testsupport {

// A page 100 units wide and `height` high (its content box) with a bar
// 80 x 8 units at x 10 on each of the rows.
orvo::P<graphics::CGraphicDocument> barsPage(double height, std::initializer_list<double> rows);

// Fading credits over the colour (20, 40, 160), 6 s without fades: two
// pages `screen` units high with a bar at 10 and at 30 units.
orvo::P<halv::CCreditsWizardResult> twoPageFadingCredits(double screen);

// The mean channel value of the image's row.
double rowBrightness(const wxImage& image, int y);

} // namespace testsupport
