/*
 * Builds credits pages out of white bars and measures the brightness of a pixel row, so a test can
 * tell from a picture which page is showing.
 */
#include "testsupport/CreditsPages.h"

#include "graphics/GraphicFigures.h"

#include <wx/brush.h>
#include <wx/pen.h>

namespace testsupport {

orvo::P<graphics::CGraphicDocument> barsPage(double height, std::initializer_list<double> rows)
{
    orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    // A row value is the bar's top edge: 10 gives a bar from y 10 to 18 and from x 10 to 90.
    for (double y : rows)
        page->addElement(graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, y, 80, 8),
                                                             *wxWHITE_PEN, *wxWHITE_BRUSH));
    page->setContentBox(graphics::CDoubleRect(0, 0, 100, height));
    return page;
}

orvo::P<halv::CCreditsWizardResult> twoPageFadingCredits(double screen)
{
    const orvo::P<halv::CCreditsWizardResult> fading = halv::CCreditsWizardResult::create();
    fading->setType(halv::CCreditsWizardResult::kFading);
    fading->setBackgroundColour(wxColour(20, 40, 160));
    fading->setDuration(6);
    fading->setFadeInOut(false);
    fading->addDocument(barsPage(screen, {10}));
    fading->addDocument(barsPage(screen, {30}));
    return fading;
}

double rowBrightness(const wxImage& image, int y)
{
    double sum = 0;
    for (int x = 0; x < image.GetWidth(); ++x)
        sum += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
    // The image must be at least one pixel wide. A row of plain (20, 40, 160) gives 220 / 3, about
    // 73.3, and a white row gives 255.
    return sum / (3.0 * image.GetWidth());
}

} // namespace testsupport
