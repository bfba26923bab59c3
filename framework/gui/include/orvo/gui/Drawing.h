#pragma once

// Drawing targets of the toolkit: a drawing with a current colour, opacity,
// font, origin and a stack of clip rectangles, and its offscreen form over an
// image. Colours are Windows colour values (red in bits 0-7, green 8-15, blue
// 16-23); opacities run from 0 (invisible) to 1. A drawing belongs to the
// thread that paints with it.

#include "orvo/Rect.h"
#include "orvo/String.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo::gui {

class IFont;
class IIcon;
class IImage;

// A snapshot of a drawing's state, for restoreState.
class IDrawState : public virtual IBase {};

class IDraw : public virtual IBase {
public:
    virtual void setColour(std::uint32_t colour) = 0;
    virtual std::uint32_t getColour() = 0;
    // Clamped to 0..1.
    virtual void setOpacity(double opacity) = 0;
    // The set opacity, without the factor.
    virtual double getOpacity() = 0;
    // Multiplies the factor that every opacity is drawn with (clamped to 0..1).
    virtual void multiplyOpacityFactor(double factor) = 0;
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    // Moves the origin: drawing at (0, 0) afterwards lands at the offset.
    virtual void translate(CPoint offset) = 0;
    // Pushes the intersection of the current clip and the rectangle.
    virtual void intersectClipRect(const CRect& rect) = 0;
    // Pops what intersectClipRect pushed; the first clip always stays.
    virtual void popClipRect() = 0;
    // Replaces the top clip by the one below it intersected with the rectangle.
    virtual void setClipRect(const CRect& rect) = 0;
    virtual CRect getClipRect() = 0;
    virtual P<IDrawState> saveState() = 0;
    virtual void restoreState(IDrawState* state) = 0;
    virtual std::int32_t getTextWidth(const String& text) = 0;
    virtual CSize getTextExtent(const String& text) = 0;
    virtual void drawPixel(CPoint point) = 0;
    // Both end points included.
    virtual void drawLine(CPoint from, CPoint to) = 0;
    // A one-pixel outline.
    virtual void drawRectangle(const CRect& rect) = 0;
    virtual void fillRectangle(const CRect& rect) = 0;
    virtual void drawEllipse(const CRect& bounds, std::int32_t penWidth) = 0;
    virtual void fillEllipse(const CRect& bounds) = 0;
    virtual void drawText(CPoint topLeft, const String& text) = 0;
    // Places the text by factors of the free space (0 left or top, 0.5
    // centred, 1 right or bottom), clipped to the rectangle when asked.
    virtual void drawTextInRect(const CRect& rect, const String& text, double horizontal, double vertical,
                                bool clip) = 0;
    // source null: the whole image. The flag is not used by the GDI drawings.
    virtual void drawImage(CPoint topLeft, IImage* image, const CRect* source, bool flag) = 0;
    virtual void drawImageScaled(const CRect& destination, IImage* image, const CRect* source, bool flag) = 0;
    virtual void drawIcon(CPoint topLeft, IIcon* icon) = 0;
    // Puts what is still held back onto the target.
    virtual void flush() = 0;
};

class IImageDraw : public virtual IDraw {
public:
    virtual P<IImage> getImage() = 0;
};

} // namespace orvo::gui
