#pragma once

// What the painting element kinds share: an anti-aliasing effect DC over
// whatever DC a paint context targets, and the device factors that turn
// document units into target pixels.

#include "graphics/EffectDC.h"
#include "graphics/Geometry.h"

#include <memory>

class wxBitmap;
class wxDC;
class wxRect;
class wxString;

namespace graphics {

class CGraphicBase;
class CPaintContext;

// A graphics-context effect DC over a memory DC, a window DC or an effect DC
// over one of them (its mask mode and forced pen and brush taken over); null
// for any other kind of target.
std::unique_ptr<CEffectDC> makeGraphicsEffectDC(wxDC& target);

// Pixels per document unit: unit mode 0 millimetres at the target's
// resolution, 1 the context's zoom, else 1.
CDoublePoint getDeviceFactors(const CPaintContext& context);

// The editor placeholder: the localised caption with an art picture of the
// graphics skin manager (normal variant), centred in the rectangle.
void drawPlaceholderCaption(wxDC& dc, const wxString& text, const wxString& artName, const wxRect& rect,
                            bool highlighted);

} // namespace graphics
