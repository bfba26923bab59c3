#pragma once

// Drawing through an anti-aliasing graphics DC over whatever the paint
// context's target is.

#include "graphics/EffectDC.h"

namespace graphics::detail {

// Runs draw(CEffectDC&) on a graphics effect DC over the target, which takes
// over the target's mask mode and forced pen and brush. False, without
// drawing, when the target is neither a memory DC nor a window DC (nor an
// effect DC over one).
template <class Draw> bool drawThroughGraphicsDC(wxDC& target, Draw&& draw)
{
    wxDC& inner = CEffectDC::unwrap(target);
    if (dynamic_cast<wxMemoryDC*>(&inner)) {
        CMemoryGCEffectDC dc(target);
        draw(static_cast<CEffectDC&>(dc));
        return true;
    }
    if (dynamic_cast<wxWindowDC*>(&inner)) {
        CWindowGCEffectDC dc(target);
        draw(static_cast<CEffectDC&>(dc));
        return true;
    }
    return false;
}

} // namespace graphics::detail
