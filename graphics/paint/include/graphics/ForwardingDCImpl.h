/*
 * A decorator layer for wx drawing: calls made on a facade wxDC arrive here through wxDCImpl's
 * virtual functions and continue to the implementation of a second, already working DC. Pens,
 * fonts, clipping and scale therefore live in that target, and drawing, measuring and coordinate
 * conversion must all go to the same place to agree with each other. Derived classes change
 * behaviour at the point where a call enters. Once a call has been handed on, whatever the target
 * does internally stays in the target's own implementation and does not come back to the
 * overrides.
 */
#pragma once

// A device-context implementation that hands every operation to the
// implementation of another DC. In wx 3.2 a wxDC is a facade whose drawing
// and selection calls are non-virtual forwarders to its wxDCImpl, so a DC
// whose behaviour differs is built by deriving from this class, overriding the
// operations that change and passing the result to the protected
// wxDC(wxDCImpl*) constructor.

#include <wx/dc.h>

namespace graphics {

// A virtual of wxDCImpl that is not overridden here runs the base version on this object's own
// fields, not on the target, so a new toolkit virtual needs a forwarder too. For the same reason
// derived code should read state through the getters: inherited members such as m_pen or m_font
// belong to this object, not to the target.
class CForwardingDCImpl : public wxDCImpl {
public:
    // `owner` is the facade that owns this implementation; `target` is the DC
    // drawn on. Neither is owned; the target must outlive the owner.
    CForwardingDCImpl(wxDC* owner, wxDC& target);
    // The facade deletes its implementation, so this runs while the owner is being destroyed; the
    // target is held by reference and is not deleted with it.
    ~CForwardingDCImpl() override;

    wxDC& getTarget() const { return m_target; }
    // Looked up through the facade at each call instead of being cached. It yields a non-const
    // implementation even from a const method, which lets const overrides call any operation of
    // the target.
    wxDCImpl& getTargetImpl() const { return *m_target.GetImpl(); }

    bool IsOk() const override;
    bool CanDrawBitmap() const override;
    bool CanGetTextExtent() const override;
    // Code that draws with the cairo context directly lands on the target's surface without
    // passing through any override of a derived class.
    void* GetCairoContext() const override;
    void* GetHandle() const override;
    void DoGetSize(int* width, int* height) const override;
    void DoGetSizeMM(int* width, int* height) const override;
    int GetDepth() const override;
    wxSize GetPPI() const override;
    void SetLayoutDirection(wxLayoutDirection dir) override;
    wxLayoutDirection GetLayoutDirection() const override;
    bool StartDoc(const wxString& message) override;
    void EndDoc() override;
    void StartPage() override;
    void EndPage() override;
    void Flush() override;
    wxPoint DeviceToLogical(wxCoord x, wxCoord y) const override;
    wxPoint LogicalToDevice(wxCoord x, wxCoord y) const override;
    wxSize DeviceToLogicalRel(int x, int y) const override;
    wxSize LogicalToDeviceRel(int x, int y) const override;
    void CalcBoundingBox(wxCoord x, wxCoord y) override;

    // Selections change the target itself, so two facades over one target see each other's fonts,
    // pens and brushes.
    void SetFont(const wxFont& font) override;
    const wxFont& GetFont() const override;
    void SetPen(const wxPen& pen) override;
    const wxPen& GetPen() const override;
    void SetBrush(const wxBrush& brush) override;
    const wxBrush& GetBrush() const override;
    void SetBackground(const wxBrush& brush) override;
    const wxBrush& GetBackground() const override;
    void SetBackgroundMode(int mode) override;
    int GetBackgroundMode() const override;
    void SetTextForeground(const wxColour& colour) override;
    const wxColour& GetTextForeground() const override;
    void SetTextBackground(const wxColour& colour) override;
    const wxColour& GetTextBackground() const override;
#if wxUSE_PALETTE
    // The toolkit declares this virtual only when the feature is compiled in; without the same
    // guard, `override` would not compile. The other guarded groups follow the same rule.
    void SetPalette(const wxPalette& palette) override;
#endif
    void InheritAttributes(wxWindow* win) override;
    void SetLogicalFunction(wxRasterOperationMode function) override;
    wxRasterOperationMode GetLogicalFunction() const override;

    wxCoord GetCharHeight() const override;
    wxCoord GetCharWidth() const override;
    void DoGetFontMetrics(int* height, int* ascent, int* descent, int* internalLeading, int* externalLeading,
                          int* averageWidth) const override;
    // A null theFont means the font selected at the moment; another font is measured without
    // becoming selected.
    void DoGetTextExtent(const wxString& string, wxCoord* x, wxCoord* y, wxCoord* descent = nullptr,
                         wxCoord* externalLeading = nullptr, const wxFont* theFont = nullptr) const override;
    // Handed over whole, so the lines are measured by the target and a derived DoGetTextExtent is
    // not consulted for them.
    void GetMultiLineTextExtent(const wxString& string, wxCoord* width, wxCoord* height,
                                wxCoord* heightLine = nullptr, const wxFont* font = nullptr) const override;
    // The widths are cumulative: characters 7, 7 and 5 wide give 7, 14 and 19.
    bool DoGetPartialTextExtents(const wxString& text, wxArrayInt& widths) const override;

    void Clear() override;
    void DoSetClippingRegion(wxCoord x, wxCoord y, wxCoord w, wxCoord h) override;
    // Takes the region in device coordinates, whereas DoSetClippingRegion takes logical ones.
    void DoSetDeviceClippingRegion(const wxRegion& region) override;
    bool DoGetClippingRect(wxRect& rect) const override;
    void DestroyClippingRegion() override;

    // The plain conversions apply origin and scale, the Rel ones scale only. With a user scale of
    // 2 and a device origin of 10, logical x 5 becomes device 20, but a length of 5 becomes 10.
    // They must use the target's values, since the setters below store them there.
    wxCoord DeviceToLogicalX(wxCoord x) const override;
    wxCoord DeviceToLogicalY(wxCoord y) const override;
    wxCoord DeviceToLogicalXRel(wxCoord x) const override;
    wxCoord DeviceToLogicalYRel(wxCoord y) const override;
    wxCoord LogicalToDeviceX(wxCoord x) const override;
    wxCoord LogicalToDeviceY(wxCoord y) const override;
    wxCoord LogicalToDeviceXRel(wxCoord x) const override;
    wxCoord LogicalToDeviceYRel(wxCoord y) const override;
    void SetMapMode(wxMappingMode mode) override;
    wxMappingMode GetMapMode() const override;
    void SetUserScale(double x, double y) override;
    void GetUserScale(double* x, double* y) const override;
    void SetLogicalScale(double x, double y) override;
    void GetLogicalScale(double* x, double* y) const override;
    void SetLogicalOrigin(wxCoord x, wxCoord y) override;
    void DoGetLogicalOrigin(wxCoord* x, wxCoord* y) const override;
    void SetDeviceOrigin(wxCoord x, wxCoord y) override;
    void DoGetDeviceOrigin(wxCoord* x, wxCoord* y) const override;
#if wxUSE_DC_TRANSFORM_MATRIX
    bool CanUseTransformMatrix() const override;
    bool SetTransformMatrix(const wxAffineMatrix2D& matrix) override;
    wxAffineMatrix2D GetTransformMatrix() const override;
    void ResetTransformMatrix() override;
#endif
    void SetDeviceLocalOrigin(wxCoord x, wxCoord y) override;
    void ComputeScaleAndOrigin() override;
    void SetAxisOrientation(bool xLeftRight, bool yBottomUp) override;
    double GetContentScaleFactor() const override;
    wxSize FromDIP(const wxSize& sz) const override;
    wxSize ToDIP(const wxSize& sz) const override;

    bool DoFloodFill(wxCoord x, wxCoord y, const wxColour& col,
                     wxFloodFillStyle style = wxFLOOD_SURFACE) override;
    void DoGradientFillLinear(const wxRect& rect, const wxColour& initialColour, const wxColour& destColour,
                              wxDirection nDirection = wxEAST) override;
    void DoGradientFillConcentric(const wxRect& rect, const wxColour& initialColour,
                                  const wxColour& destColour, const wxPoint& circleCenter) override;
    bool DoGetPixel(wxCoord x, wxCoord y, wxColour* col) const override;
    void DoDrawPoint(wxCoord x, wxCoord y) override;
    void DoDrawLine(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2) override;
    void DoDrawArc(wxCoord x1, wxCoord y1, wxCoord x2, wxCoord y2, wxCoord xc, wxCoord yc) override;
    void DoDrawCheckMark(wxCoord x, wxCoord y, wxCoord width, wxCoord height) override;
    void DoDrawEllipticArc(wxCoord x, wxCoord y, wxCoord w, wxCoord h, double sa, double ea) override;
    void DoDrawRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height) override;
    void DoDrawRoundedRectangle(wxCoord x, wxCoord y, wxCoord width, wxCoord height, double radius) override;
    void DoDrawEllipse(wxCoord x, wxCoord y, wxCoord width, wxCoord height) override;
    void DoCrossHair(wxCoord x, wxCoord y) override;
    void DoDrawIcon(const wxIcon& icon, wxCoord x, wxCoord y) override;
    void DoDrawBitmap(const wxBitmap& bmp, wxCoord x, wxCoord y, bool useMask = false) override;
    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override;
    void DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double angle) override;
    // The default mask coordinates mean that the mask is read at the source position.
    bool DoBlit(wxCoord xdest, wxCoord ydest, wxCoord width, wxCoord height, wxDC* source, wxCoord xsrc,
                wxCoord ysrc, wxRasterOperationMode rop = wxCOPY, bool useMask = false,
                wxCoord xsrcMask = wxDefaultCoord, wxCoord ysrcMask = wxDefaultCoord) override;
    bool DoStretchBlit(wxCoord xdest, wxCoord ydest, wxCoord dstWidth, wxCoord dstHeight, wxDC* source,
                       wxCoord xsrc, wxCoord ysrc, wxCoord srcWidth, wxCoord srcHeight,
                       wxRasterOperationMode rop = wxCOPY, bool useMask = false,
                       wxCoord xsrcMask = wxDefaultCoord, wxCoord ysrcMask = wxDefaultCoord) override;
    wxBitmap DoGetAsBitmap(const wxRect* subrect) const override;
    void DoDrawLines(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset) override;
    // A separate path from DoDrawLines: a list goes straight to the target, so a derived class
    // that changes line drawing has to override both.
    void DrawLines(const wxPointList* list, wxCoord xoffset, wxCoord yoffset) override;
    void DoDrawPolygon(int n, const wxPoint points[], wxCoord xoffset, wxCoord yoffset,
                       wxPolygonFillMode fillStyle = wxODDEVEN_RULE) override;
    // The outlines lie one after another in points, and count holds the n lengths: {3, 4} means
    // points 0 to 2, then 3 to 6.
    void DoDrawPolyPolygon(int n, const int count[], const wxPoint points[], wxCoord xoffset, wxCoord yoffset,
                           wxPolygonFillMode fillStyle) override;
#if wxUSE_SPLINES
    void DoDrawSpline(const wxPointList* points) override;
#endif
    void DoSelect(const wxBitmap& bmp) override;
    // Both overloads are needed, because declaring just one would hide the other in this class.
    const wxBitmap& GetSelectedBitmap() const override;
    wxBitmap& GetSelectedBitmap() override;
    wxRect GetPaperRect() const override;
    // An int from wxDCImpl, separate from the wxSize getResolution of IEffectDC, whose value
    // GetPPI reports.
    int GetResolution() const override;
#if wxUSE_GRAPHICS_CONTEXT
    // Drawing on the returned context goes around the overrides of a derived class, which is why
    // TEffectGraphicsContext applies mask mode itself.
    wxGraphicsContext* GetGraphicsContext() const override;
    void SetGraphicsContext(wxGraphicsContext* ctx) override;
#endif

private:
    // A reference cannot be reseated, so an implementation stays bound to one target for life.
    wxDC& m_target;
};

} // namespace graphics
