/*
 * Passes device context calls on to the implementation object of another DC, so that a subclass
 * can override a few and leave the rest as they are. Pen, font, clip, scale and origin are kept in
 * the target, and the getters read them back from there; what is set through this object therefore
 * stays in the target afterwards. The target is held by reference and must outlive this object.
 * Since the target's implementation runs on its own, calls it makes internally do not come back
 * through a subclass's overrides.
 */
#include "graphics/ForwardingDCImpl.h"

#include <wx/affinematrix2d.h>
#include <wx/graphics.h>

namespace graphics {

CForwardingDCImpl::CForwardingDCImpl(wxDC* owner, wxDC& target) : wxDCImpl(owner), m_target(target)
{
    // Copied once for base class code that reads the field; IsOk below asks the target anew.
    m_ok = target.IsOk();
    // Gives the base class the target's window, for code that asks this DC which window it belongs
    // to.
    SetWindow(target.GetWindow());
}

CForwardingDCImpl::~CForwardingDCImpl() = default;

bool CForwardingDCImpl::IsOk() const
{
    return m_target.GetImpl()->IsOk();
}

bool CForwardingDCImpl::CanDrawBitmap() const
{
    return m_target.GetImpl()->CanDrawBitmap();
}

bool CForwardingDCImpl::CanGetTextExtent() const
{
    return m_target.GetImpl()->CanGetTextExtent();
}

// Whoever draws on this handle works on the target directly and passes by the overrides of a
// subclass.
void* CForwardingDCImpl::GetCairoContext() const
{
    return m_target.GetImpl()->GetCairoContext();
}

// As with the cairo context, drawing through the native handle bypasses a subclass.
void* CForwardingDCImpl::GetHandle() const
{
    return m_target.GetImpl()->GetHandle();
}

// The target's extent, since this object has no surface of its own.
void CForwardingDCImpl::DoGetSize(int* width, int* height) const
{
    m_target.GetImpl()->DoGetSize(width, height);
}

void CForwardingDCImpl::DoGetSizeMM(int* width, int* height) const
{
    m_target.GetImpl()->DoGetSizeMM(width, height);
}

int CForwardingDCImpl::GetDepth() const
{
    return m_target.GetImpl()->GetDepth();
}

// CEffectDC's implementation overrides this with its own resolution and falls back to it when none
// is set.
wxSize CForwardingDCImpl::GetPPI() const
{
    return m_target.GetImpl()->GetPPI();
}

// Changes the direction for everything that draws on the target, not just for this DC.
void CForwardingDCImpl::SetLayoutDirection(wxLayoutDirection dir)
{
    m_target.GetImpl()->SetLayoutDirection(dir);
}

wxLayoutDirection CForwardingDCImpl::GetLayoutDirection() const
{
    return m_target.GetImpl()->GetLayoutDirection();
}

// The result must reach the caller, who may print pages only when the document was started.
bool CForwardingDCImpl::StartDoc(const wxString& message)
{
    return m_target.GetImpl()->StartDoc(message);
}

void CForwardingDCImpl::EndDoc()
{
    m_target.GetImpl()->EndDoc();
}

// Pages are opened and closed on the target, in the usual nesting: StartDoc, StartPage, EndPage,
// EndDoc.
void CForwardingDCImpl::StartPage()
{
    m_target.GetImpl()->StartPage();
}

void CForwardingDCImpl::EndPage()
{
    m_target.GetImpl()->EndPage();
}

void CForwardingDCImpl::Flush()
{
    m_target.GetImpl()->Flush();
}

// The target has to convert, because scale and origin are set there; the base class would
// calculate with its own fields, which these setters do not touch.
wxPoint CForwardingDCImpl::DeviceToLogical(wxCoord x, wxCoord y) const
{
    return m_target.GetImpl()->DeviceToLogical(x, y);
}

wxPoint CForwardingDCImpl::LogicalToDevice(wxCoord x, wxCoord y) const
{
    return m_target.GetImpl()->LogicalToDevice(x, y);
}

// Converts a distance: the scale counts, the origin does not.
wxSize CForwardingDCImpl::DeviceToLogicalRel(int x, int y) const
{
    return m_target.GetImpl()->DeviceToLogicalRel(x, y);
}

// With a user scale of 2 and no other scaling, a logical size of 10 by 5 becomes 20 by 10.
wxSize CForwardingDCImpl::LogicalToDeviceRel(int x, int y) const
{
    return m_target.GetImpl()->LogicalToDeviceRel(x, y);
}

// The extent of what was drawn is collected in the target.
void CForwardingDCImpl::CalcBoundingBox(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->CalcBoundingBox(x, y);
}

// The last step for fonts: CEffectDC's implementation calls this after its caching test.
void CForwardingDCImpl::SetFont(const wxFont& font)
{
    m_target.GetImpl()->SetFont(font);
}

const wxFont& CForwardingDCImpl::GetFont() const
{
    return m_target.GetImpl()->GetFont();
}

// Receives the pen after a subclass has converted it, or a forced pen directly.
void CForwardingDCImpl::SetPen(const wxPen& pen)
{
    m_target.GetImpl()->SetPen(pen);
}

// Returns the pen as the target holds it: after a greyscale conversion that is the grey pen, not
// the one the caller passed.
const wxPen& CForwardingDCImpl::GetPen() const
{
    return m_target.GetImpl()->GetPen();
}

void CForwardingDCImpl::SetBrush(const wxBrush& brush)
{
    m_target.GetImpl()->SetBrush(brush);
}

// Like GetPen, gives back the converted or forced brush.
const wxBrush& CForwardingDCImpl::GetBrush() const
{
    return m_target.GetImpl()->GetBrush();
}

// The brush that Clear paints with; it is separate from the brush for shapes.
void CForwardingDCImpl::SetBackground(const wxBrush& brush)
{
    m_target.GetImpl()->SetBackground(brush);
}

const wxBrush& CForwardingDCImpl::GetBackground() const
{
    return m_target.GetImpl()->GetBackground();
}

// Decides whether text is drawn with its background colour behind it or leaves the surface
// visible.
void CForwardingDCImpl::SetBackgroundMode(int mode)
{
    m_target.GetImpl()->SetBackgroundMode(mode);
}

int CForwardingDCImpl::GetBackgroundMode() const
{
    return m_target.GetImpl()->GetBackgroundMode();
}

void CForwardingDCImpl::SetTextForeground(const wxColour& colour)
{
    m_target.GetImpl()->SetTextForeground(colour);
}

// A reference into the target, so a later SetTextForeground may change what it shows; copy the
// colour to restore it afterwards.
const wxColour& CForwardingDCImpl::GetTextForeground() const
{
    return m_target.GetImpl()->GetTextForeground();
}

void CForwardingDCImpl::SetTextBackground(const wxColour& colour)
{
    m_target.GetImpl()->SetTextBackground(colour);
}

const wxColour& CForwardingDCImpl::GetTextBackground() const
{
    return m_target.GetImpl()->GetTextBackground();
}

#if wxUSE_PALETTE
// Compiled under the same switch as the base class's virtual; without palettes there is nothing to
// override.
void CForwardingDCImpl::SetPalette(const wxPalette& palette)
{
    m_target.GetImpl()->SetPalette(palette);
}

#endif
// The target takes font and colours from the window through its own setters, so a subclass's
// filters do not see them.
void CForwardingDCImpl::InheritAttributes(wxWindow* win)
{
    m_target.GetImpl()->InheritAttributes(win);
}

// The raster operation stays in force for later drawing on the target, whoever does it.
void CForwardingDCImpl::SetLogicalFunction(wxRasterOperationMode function)
{
    m_target.GetImpl()->SetLogicalFunction(function);
}

wxRasterOperationMode CForwardingDCImpl::GetLogicalFunction() const
{
    return m_target.GetImpl()->GetLogicalFunction();
}

// Measured with the font selected in the target.
wxCoord CForwardingDCImpl::GetCharHeight() const
{
    return m_target.GetImpl()->GetCharHeight();
}

wxCoord CForwardingDCImpl::GetCharWidth() const
{
    return m_target.GetImpl()->GetCharWidth();
}

void CForwardingDCImpl::DoGetFontMetrics(int* height, int* ascent, int* descent, int* internalLeading,
                                         int* externalLeading, int* averageWidth) const
{
    m_target.GetImpl()->DoGetFontMetrics(height, ascent, descent, internalLeading, externalLeading,
                                         averageWidth);
}

// A null font means the one selected in the target. Text set round a circle is spaced by the
// widths measured here, character by character.
void CForwardingDCImpl::DoGetTextExtent(const wxString& string, wxCoord* x, wxCoord* y, wxCoord* descent,
                                        wxCoord* externalLeading, const wxFont* theFont) const
{
    m_target.GetImpl()->DoGetTextExtent(string, x, y, descent, externalLeading, theFont);
}

// The target splits the lines and measures them itself; a subclass's DoGetTextExtent is not asked.
void CForwardingDCImpl::GetMultiLineTextExtent(const wxString& string, wxCoord* width, wxCoord* height,
                                               wxCoord* heightLine, const wxFont* font) const
{
    m_target.GetImpl()->GetMultiLineTextExtent(string, width, height, heightLine, font);
}

// Fills in the running widths: entry i is the width of the text up to and including character i.
bool CForwardingDCImpl::DoGetPartialTextExtents(const wxString& text, wxArrayInt& widths) const
{
    return m_target.GetImpl()->DoGetPartialTextExtents(text, widths);
}

void CForwardingDCImpl::Clear()
{
    m_target.GetImpl()->Clear();
}

// In logical coordinates of the target; wx intersects the new region with one already set.
void CForwardingDCImpl::DoSetClippingRegion(wxCoord x, wxCoord y, wxCoord w, wxCoord h)
{
    m_target.GetImpl()->DoSetClippingRegion(x, y, w, h);
}

// Unlike DoSetClippingRegion this takes device coordinates, so scale and origin do not apply.
void CForwardingDCImpl::DoSetDeviceClippingRegion(const wxRegion& region)
{
    m_target.GetImpl()->DoSetDeviceClippingRegion(region);
}

bool CForwardingDCImpl::DoGetClippingRect(wxRect& rect) const
{
    return m_target.GetImpl()->DoGetClippingRect(rect);
}

// Drops the target's clip entirely, including one set before this object was made.
void CForwardingDCImpl::DestroyClippingRegion()
{
    m_target.GetImpl()->DestroyClippingRegion();
}

// Position conversion for a single axis; like the point versions it needs the target's origin and
// scale.
wxCoord CForwardingDCImpl::DeviceToLogicalX(wxCoord x) const
{
    return m_target.GetImpl()->DeviceToLogicalX(x);
}

wxCoord CForwardingDCImpl::DeviceToLogicalY(wxCoord y) const
{
    return m_target.GetImpl()->DeviceToLogicalY(y);
}

// Distance conversion, without the origin.
wxCoord CForwardingDCImpl::DeviceToLogicalXRel(wxCoord x) const
{
    return m_target.GetImpl()->DeviceToLogicalXRel(x);
}

wxCoord CForwardingDCImpl::DeviceToLogicalYRel(wxCoord y) const
{
    return m_target.GetImpl()->DeviceToLogicalYRel(y);
}

// The inverse direction: from logical to device position.
wxCoord CForwardingDCImpl::LogicalToDeviceX(wxCoord x) const
{
    return m_target.GetImpl()->LogicalToDeviceX(x);
}

wxCoord CForwardingDCImpl::LogicalToDeviceY(wxCoord y) const
{
    return m_target.GetImpl()->LogicalToDeviceY(y);
}

// Converts a width, so it scales without shifting.
wxCoord CForwardingDCImpl::LogicalToDeviceXRel(wxCoord x) const
{
    return m_target.GetImpl()->LogicalToDeviceXRel(x);
}

wxCoord CForwardingDCImpl::LogicalToDeviceYRel(wxCoord y) const
{
    return m_target.GetImpl()->LogicalToDeviceYRel(y);
}

void CForwardingDCImpl::SetMapMode(wxMappingMode mode)
{
    m_target.GetImpl()->SetMapMode(mode);
}

wxMappingMode CForwardingDCImpl::GetMapMode() const
{
    return m_target.GetImpl()->GetMapMode();
}

// The scale is stored in the target and multiplies with its logical scale and mapping mode.
void CForwardingDCImpl::SetUserScale(double x, double y)
{
    m_target.GetImpl()->SetUserScale(x, y);
}

void CForwardingDCImpl::GetUserScale(double* x, double* y) const
{
    m_target.GetImpl()->GetUserScale(x, y);
}

void CForwardingDCImpl::SetLogicalScale(double x, double y)
{
    m_target.GetImpl()->SetLogicalScale(x, y);
}

void CForwardingDCImpl::GetLogicalScale(double* x, double* y) const
{
    m_target.GetImpl()->GetLogicalScale(x, y);
}

// The logical point that falls on the device origin.
void CForwardingDCImpl::SetLogicalOrigin(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->SetLogicalOrigin(x, y);
}

void CForwardingDCImpl::DoGetLogicalOrigin(wxCoord* x, wxCoord* y) const
{
    m_target.GetImpl()->DoGetLogicalOrigin(x, y);
}

// Measured in device units, so the user scale does not affect it.
void CForwardingDCImpl::SetDeviceOrigin(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->SetDeviceOrigin(x, y);
}

void CForwardingDCImpl::DoGetDeviceOrigin(wxCoord* x, wxCoord* y) const
{
    m_target.GetImpl()->DoGetDeviceOrigin(x, y);
}

#if wxUSE_DC_TRANSFORM_MATRIX
bool CForwardingDCImpl::CanUseTransformMatrix() const
{
    return m_target.GetImpl()->CanUseTransformMatrix();
}

// The result tells whether the target took the matrix; a caller has to check it, as not every kind
// of DC supports one.
bool CForwardingDCImpl::SetTransformMatrix(const wxAffineMatrix2D& matrix)
{
    return m_target.GetImpl()->SetTransformMatrix(matrix);
}

wxAffineMatrix2D CForwardingDCImpl::GetTransformMatrix() const
{
    return m_target.GetImpl()->GetTransformMatrix();
}

void CForwardingDCImpl::ResetTransformMatrix()
{
    m_target.GetImpl()->ResetTransformMatrix();
}

#endif
void CForwardingDCImpl::SetDeviceLocalOrigin(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->SetDeviceLocalOrigin(x, y);
}

// Must run in the target, whose combined scale and origin are derived from the values set there.
void CForwardingDCImpl::ComputeScaleAndOrigin()
{
    m_target.GetImpl()->ComputeScaleAndOrigin();
}

void CForwardingDCImpl::SetAxisOrientation(bool xLeftRight, bool yBottomUp)
{
    m_target.GetImpl()->SetAxisOrientation(xLeftRight, yBottomUp);
}

// Lets callers choose bitmaps that match the pixel density of the real surface.
double CForwardingDCImpl::GetContentScaleFactor() const
{
    return m_target.GetImpl()->GetContentScaleFactor();
}

// The target converts by its own density, not by a resolution that a subclass reports in GetPPI.
wxSize CForwardingDCImpl::FromDIP(const wxSize& sz) const
{
    return m_target.GetImpl()->FromDIP(sz);
}

wxSize CForwardingDCImpl::ToDIP(const wxSize& sz) const
{
    return m_target.GetImpl()->ToDIP(sz);
}

// Fills in the target's pixels with the target's brush; false reports failure.
bool CForwardingDCImpl::DoFloodFill(wxCoord x, wxCoord y, const wxColour& col, wxFloodFillStyle style)
{
    return m_target.GetImpl()->DoFloodFill(x, y, col, style);
}

// The colours arrive unchanged: CEffectDC's implementation does not override the gradient fills,
// so its mask and greyscale modes do not convert them.
void CForwardingDCImpl::DoGradientFillLinear(const wxRect& rect, const wxColour& initialColour,
                                             const wxColour& destColour, wxDirection nDirection)
{
    m_target.GetImpl()->DoGradientFillLinear(rect, initialColour, destColour, nDirection);
}

void CForwardingDCImpl::DoGradientFillConcentric(const wxRect& rect, const wxColour& initialColour,
                                                 const wxColour& destColour, const wxPoint& circleCenter)
{
    m_target.GetImpl()->DoGradientFillConcentric(rect, initialColour, destColour, circleCenter);
}

// Reads what is on the target, including what others have drawn there.
bool CForwardingDCImpl::DoGetPixel(wxCoord x, wxCoord y, wxColour* col) const
{
    return m_target.GetImpl()->DoGetPixel(x, y, col);
}

void CForwardingDCImpl::DoDrawPoint(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->DoDrawPoint(x, y);
}

void CForwardingDCImpl::DoDrawLine(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2)
{
    m_target.GetImpl()->DoDrawLine(x1, y1, x2, y2);
}

// Runs counter-clockwise from the first point to the second about the centre (xc, yc).
void CForwardingDCImpl::DoDrawArc(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2, wxCoord xc, wxCoord yc)
{
    m_target.GetImpl()->DoDrawArc(x1, y1, x2, y2, xc, yc);
}

void CForwardingDCImpl::DoDrawCheckMark(wxCoord x, wxCoord y, wxCoord width, wxCoord height)
{
    m_target.GetImpl()->DoDrawCheckMark(x, y, width, height);
}

// The two angles are in degrees, counter-clockwise from the three o'clock position.
void CForwardingDCImpl::DoDrawEllipticArc(wxCoord x, wxCoord y, wxCoord w, wxCoord h, double sa, double ea)
{
    m_target.GetImpl()->DoDrawEllipticArc(x, y, w, h, sa, ea);
}

// Also used by CEffectDC's implementation to stand in for an opaque bitmap in mask mode.
void CForwardingDCImpl::DoDrawRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height)
{
    m_target.GetImpl()->DoDrawRectangle(x, y, width, height);
}

void CForwardingDCImpl::DoDrawRoundedRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height,
                                               double radius)
{
    m_target.GetImpl()->DoDrawRoundedRectangle(x, y, width, height, radius);
}

void CForwardingDCImpl::DoDrawEllipse(wxCoord x, wxCoord y, wxCoord width, wxCoord height)
{
    m_target.GetImpl()->DoDrawEllipse(x, y, width, height);
}

void CForwardingDCImpl::DoCrossHair(wxCoord x, wxCoord y)
{
    m_target.GetImpl()->DoCrossHair(x, y);
}

// Goes straight to the target's icon drawing, so a subclass's DoDrawBitmap does not see icons.
void CForwardingDCImpl::DoDrawIcon(const wxIcon& icon, wxCoord x, wxCoord y)
{
    m_target.GetImpl()->DoDrawIcon(icon, x, y);
}

// Receives either the caller's bitmap or the coverage picture that CEffectDC's implementation
// makes of it.
void CForwardingDCImpl::DoDrawBitmap(const wxBitmap& bmp, wxCoord x, wxCoord y, bool useMask)
{
    m_target.GetImpl()->DoDrawBitmap(bmp, x, y, useMask);
}

void CForwardingDCImpl::DoDrawText(const wxString& text, wxCoord x, wxCoord y)
{
    m_target.GetImpl()->DoDrawText(text, x, y);
}

// The angle is in degrees, counter-clockwise. Text along a path reaches the target through this
// call, one character at a time.
void CForwardingDCImpl::DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double angle)
{
    m_target.GetImpl()->DoDrawRotatedText(text, x, y, angle);
}

// The target is the destination; `source` is handed on as it came. Copied pixels are not converted
// by mask or greyscale mode.
bool CForwardingDCImpl::DoBlit(wxCoord xdest, wxCoord ydest, wxCoord width, wxCoord height, wxDC* source,
                               wxCoord xsrc, wxCoord ysrc, wxRasterOperationMode rop, bool useMask,
                               wxCoord xsrcMask, wxCoord ysrcMask)
{
    return m_target.GetImpl()->DoBlit(xdest, ydest, width, height, source, xsrc, ysrc, rop, useMask, xsrcMask,
                                      ysrcMask);
}

// Like DoBlit, but scales when the source and destination sizes differ.
bool CForwardingDCImpl::DoStretchBlit(wxCoord xdest, wxCoord ydest, wxCoord dstWidth, wxCoord dstHeight,
                                      wxDC* source, wxCoord xsrc, wxCoord ysrc, wxCoord srcWidth,
                                      wxCoord srcHeight, wxRasterOperationMode rop, bool useMask,
                                      wxCoord xsrcMask, wxCoord ysrcMask)
{
    return m_target.GetImpl()->DoStretchBlit(xdest, ydest, dstWidth, dstHeight, source, xsrc, ysrc, srcWidth,
                                             srcHeight, rop, useMask, xsrcMask, ysrcMask);
}

// A null rectangle asks for the whole surface.
wxBitmap CForwardingDCImpl::DoGetAsBitmap(const wxRect* subrect) const
{
    return m_target.GetImpl()->DoGetAsBitmap(subrect);
}

// The offsets are added to each point by the target; the array itself is not changed.
void CForwardingDCImpl::DoDrawLines(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset)
{
    m_target.GetImpl()->DoDrawLines(n, points, xoffset, yoffset);
}

// The target walks the list on its own, so a subclass that filters lines has to override this as
// well as DoDrawLines.
void CForwardingDCImpl::DrawLines(const wxPointList* list, wxCoord xoffset, wxCoord yoffset)
{
    m_target.GetImpl()->DrawLines(list, xoffset, yoffset);
}

void CForwardingDCImpl::DoDrawPolygon(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset,
                                      wxPolygonFillMode fillStyle)
{
    m_target.GetImpl()->DoDrawPolygon(n, points, xoffset, yoffset, fillStyle);
}

// `points` holds the polygons one after another: with counts 3 and 4 the second one starts at
// index 3.
void CForwardingDCImpl::DoDrawPolyPolygon(int n, const int count[], const wxPoint points[], wxCoord xoffset,
                                          wxCoord yoffset, wxPolygonFillMode fillStyle)
{
    m_target.GetImpl()->DoDrawPolyPolygon(n, count, points, xoffset, yoffset, fillStyle);
}

#if wxUSE_SPLINES
void CForwardingDCImpl::DoDrawSpline(const wxPointList* points)
{
    m_target.GetImpl()->DoDrawSpline(points);
}

#endif
// Exchanges the bitmap the target draws on, which concerns its other users too.
void CForwardingDCImpl::DoSelect(const wxBitmap& bmp)
{
    m_target.GetImpl()->DoSelect(bmp);
}

const wxBitmap& CForwardingDCImpl::GetSelectedBitmap() const
{
    return m_target.GetImpl()->GetSelectedBitmap();
}

// The const and non-const forms are separate virtuals, so both are forwarded; this one lets the
// caller change the bitmap.
wxBitmap& CForwardingDCImpl::GetSelectedBitmap()
{
    return m_target.GetImpl()->GetSelectedBitmap();
}

wxRect CForwardingDCImpl::GetPaperRect() const
{
    return m_target.GetImpl()->GetPaperRect();
}

// A separate query from GetPPI, so a subclass that substitutes a resolution there does not alter
// this one.
int CForwardingDCImpl::GetResolution() const
{
    return m_target.GetImpl()->GetResolution();
}

#if wxUSE_GRAPHICS_CONTEXT
// TEffectGraphicsContext::create and drawOpaqueBGRA get their context through this. What they draw
// on it does not pass a subclass's setters, which is why the former converts colours for mask mode
// itself.
wxGraphicsContext* CForwardingDCImpl::GetGraphicsContext() const
{
    return m_target.GetImpl()->GetGraphicsContext();
}

// The context is installed in the target, so GetGraphicsContext returns it from there.
void CForwardingDCImpl::SetGraphicsContext(wxGraphicsContext* ctx)
{
    m_target.GetImpl()->SetGraphicsContext(ctx);
}

#endif
} // namespace graphics
