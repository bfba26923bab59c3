/*
 * Draws a rich text along a circle that fits into the element's box. Paint takes the largest
 * centred square, sets up a graphics DC with the origin at its centre, lays the text out if the
 * buffer is dirty, and then draws it with the DC in text path mode. Frame and edit caption follow
 * directly on the target.
 */
#include "graphics/GraphicTextCircle.h"

#include "ElementPainting.h"
#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/graphics.h>
#include <wx/richtext/richtextbuffer.h>

#include <algorithm>
#include <memory>

namespace graphics {

CGraphicTextCircle::CGraphicTextCircle() = default;

CGraphicTextCircle::~CGraphicTextCircle() = default;

orvo::P<CGraphicElement> CGraphicTextCircle::create()
{
    return orvo::P<CGraphicElement>(new CGraphicTextCircle(), orvo::takeOver);
}

orvo::P<CGraphicElement> CGraphicTextCircle::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

void CGraphicTextCircle::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    wxDC& target = *context.dc;
    // The shorter side gives the diameter: a 200 by 120 element uses a centred square of 120, and
    // the rest of the box stays unused.
    const double d = std::min(getSize().width, getSize().height);
    const CDoubleRect q = CTransformMatrix::transformRect(
                              context.matrix, CDoubleRect::fromCenter(getCenter(), CDoubleSize(d, d)))
                              .toIntegralBounds();
    wxRichTextBuffer* buffer = getRichTextBuffer();
    if (buffer) {
        std::unique_ptr<CEffectDC> dc = makeGraphicsEffectDC(target);
        if (dc && dc->GetGraphicsContext()) {
            dc->setGreyscale(!isColoured());
            wxGraphicsContext& gc = *dc->GetGraphicsContext();
            const CDoublePoint k = getDeviceFactors(context);
            const double sx = context.matrix.getScaleX() / k.x;
            const double sy = context.matrix.getScaleY() / k.y;
            const int boxWidth = int(d * k.y);
            const CDoublePoint centre = q.getCenter();
            wxGraphicsMatrix matrix = gc.CreateMatrix();
            matrix.Concat(gc.GetTransform());
            matrix.Translate(centre.x, centre.y);
            // No rotation enters the matrix; it is passed on through the text angle below.
            matrix.Scale(getAttributeFlag(kSwitchMirrorY) ? -sx : sx,
                         getAttributeFlag(kSwitchMirrorX) ? -sy : sy);
            gc.SetTransform(matrix);

            wxRichTextDrawingContext drawing(buffer);
            // The layout area is a constant, far larger than usual text, so that lines are not
            // wrapped at the element's width. As it does not depend on the size, resizing alone
            // needs no new layout.
            if (buffer->IsDirty()) {
                buffer->Invalidate(wxRICHTEXT_ALL);
                buffer->SetMargins(0);
                const wxRect layout(0, 0, 10000, 10000);
                buffer->Layout(*dc, drawing, layout, layout,
                               wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
            }
            // The start angle is a quarter turn behind the rotation: 0 degrees gives -90, about
            // -1.571 in radians.
            m_lastTextAngle = degreesToRadians(getRotation() - 90);
            // Half the box, the circle's radius in layout units, by integer division: 101 gives
            // 50.
            m_lastTextAdvance = boxWidth / 2;
            // Path mode is switched on after the layout and before Draw, so measuring is not
            // affected by it and the drawing is.
            dc->setTextPathMode(true);
            dc->setTextOrigin(CDoublePoint(0, 0));
            dc->setTextAngle(m_lastTextAngle);
            dc->setTextAdvance(m_lastTextAdvance);
            buffer->Draw(*dc, drawing, buffer->GetOwnRange(), wxRichTextSelection(), wxRect(), 0,
                         wxRICHTEXT_DRAW_IGNORE_CACHE);
            dc->SetUserScale(1, 1);
            gc.Flush();
        }
    }

    // An unfilled rectangle keeps the text under the highlight frame visible.
    target.SetBrush(*wxTRANSPARENT_BRUSH);
    if (context.mode != 1 && context.mode != 2) {
        return;
    }
    if (isHighlighted()) {
        target.SetPen(wxPen(CSkinManager::getColour(1), 1, wxPENSTYLE_SOLID));
        target.DrawRectangle(q.toWxRect());
    } else {
        target.SetPen(wxPen(CSkinManager::getColour(0), 1, wxPENSTYLE_SOLID));
        if (isEmpty()) {
            target.DrawRectangle(q.toWxRect());
        }
    }
    if (isEmpty()) {
        drawPlaceholderCaption(target,
                               wxutil::toWxString(orvo::localizeText("graphics.GraphicTextCircle.ClickToEdit",
                                                                     "Double click to edit!")),
                               "22x22_ClickText.png", q.toWxRect(), isHighlighted());
    }
}

} // namespace graphics
