/*
 * Chooses an anti-aliasing DC for a paint target, computes pixels per document unit and draws the
 * captions of placeholders. The functions keep no state of their own and work from the DC or paint
 * context they are handed.
 */
#include "ElementPainting.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"

#include <typeinfo>

namespace graphics {

std::unique_ptr<CEffectDC> makeGraphicsEffectDC(wxDC& target)
{
    wxDC& inner = CEffectDC::unwrap(target);
    // The type test looks at the innermost DC, while the new effect DC is built over the target as
    // passed, so an effect DC in between is not bypassed.
    if (dynamic_cast<wxMemoryDC*>(&inner)) {
        return std::make_unique<CMemoryGCEffectDC>(target);
    }
    if (dynamic_cast<wxWindowDC*>(&inner)) {
        return std::make_unique<CWindowGCEffectDC>(target);
    }
    return nullptr;
}

CDoublePoint getDeviceFactors(const CPaintContext& context)
{
    switch (context.unitMode) {
    case 0: {
        const wxSize ppi =
            context.dc ? context.dc->GetPPI() : wxSize(CEffectDC::kDocumentPPI, CEffectDC::kDocumentPPI);
        // An inch is 25.4 mm, so a target of 254 ppi gives 10 pixels per millimetre. The axes are
        // kept apart because their resolutions may differ.
        return CDoublePoint(ppi.GetWidth() / 25.4, ppi.GetHeight() / 25.4);
    }
    case 1:
        return CDoublePoint(context.zoom, context.zoom);
    default:
        return CDoublePoint(1, 1);
    }
}

void drawPlaceholderCaption(wxDC& dc, const wxString& text, const wxString& artName, const wxRect& rect,
                            bool highlighted)
{
    const wxBitmap* art = CSkinManager::getInstance()->getArtBitmap(artName, false);
    drawStyledCaption(dc, text, rect, highlighted, art);
}

} // namespace graphics
