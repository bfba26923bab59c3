#pragma once

// The document view: a window that fits a graphic document (or a chosen part
// of it) into its area with a uniform scale, zooms between 0.5 and 3.0,
// scrolls, and draws the document with layers of containers, painters and
// controls over a background and under rulers, a title and a status line.
// It highlights what lies under the pointer, hands mouse events to hooks for
// derived classes, cross-fades to another document through a transition
// controller and renders its content into bitmaps. GUI thread only.
//
// Coordinates: window pixels of the client area (device and logical alike;
// the view never moves a DC's origin), document units, and the view
// transform from document to window. Device pixels are window pixels: the
// view is not scaled for GTK content scale factors yet.

#include "graphics/Geometry.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/TransformMatrix.h"
#include "graphics/TransitionController.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/GraphicScreenControl.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/region.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxMenu;
class wxPaintEvent;
class wxScrollBar;
class wxScrollEvent;
class wxToolBar;

namespace graphics::components {

// What the rest of the program holds of a view. The document is shared (a
// reference is kept).
class IView {
public:
    // Destroys the window (wx's Destroy).
    virtual void destroy() = 0;
    virtual orvo::P<graphics::CGraphicDocument> getDocument() const = 0;
    virtual void setDocument(graphics::CGraphicDocument* document) = 0;
    // The client area less the bars shown (or the fixed view area), with or
    // without the four insets.
    virtual graphics::CDoubleRect getViewArea(bool withInsets) const = 0;
    // The client rectangle inside the 1-pixel border and the rulers.
    virtual graphics::CDoubleRect getClientArea() const = 0;

protected:
    ~IView() = default;
};

// Paints over a view; the context's matrix maps document to window pixels,
// its visibleRect is the view area. Hosts implement it.
class IPainter : public virtual orvo::IBase {
public:
    virtual void paint(IView* view, graphics::CPaintContext& context) = 0;
};

// The look of the rulers. The label factor multiplies the positions printed
// as labels (1 until set).
class CRulerParam : public orvo::CObject {
public:
    static orvo::P<CRulerParam> create();

    void setSize(std::int32_t size) { m_size = size; }
    std::int32_t getSize() const { return m_size; }
    void setLabelFactor(double factor) { m_labelFactor = factor; }
    double getLabelFactor() const { return m_labelFactor; }
    void setUnitText(const wxString& text) { m_unitText = text; }
    const wxString& getUnitText() const { return m_unitText; }
    void setShowLabels(bool show) { m_showLabels = show; }
    bool getShowLabels() const { return m_showLabels; }
    void setFillColour(const wxColour& colour) { m_fillColour = colour; }
    const wxColour& getFillColour() const { return m_fillColour; }
    void setTextColour(const wxColour& colour) { m_textColour = colour; }
    const wxColour& getTextColour() const { return m_textColour; }

private:
    std::int32_t m_size = 20;
    double m_labelFactor = 1.0;
    wxString m_unitText;
    bool m_showLabels = true;
    wxColour m_fillColour = *wxWHITE;
    wxColour m_textColour = *wxBLACK;
};

// A timer bound to the view and an id: the view receives wxEVT_TIMER with it.
class CTimer : public wxTimer {
public:
    CTimer(wxEvtHandler* owner, int id) : wxTimer(owner, id) {}
};

class CView : public wxWindow, public IView {
public:
    enum {
        kIdZoomIn = 6099,
        kIdZoomOut = 6100,
        kIdZoomAll = 6101,
        kIdTransitionTimer = 6103,
        kIdAnimationTimer = 6104,
        kIdHorizontalBar = 6105,
        kIdVerticalBar = 6106,
    };
    // Scroll-bar modes.
    enum { kBarsNone = 0, kBarsHorizontal = 1, kBarsVertical = 2, kBarsBoth = 3 };
    // The mask of the view's own hit tests: hit-testable or selectable.
    static constexpr std::uint32_t kHitMask = 0x11;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;
    // The status line's height in pixels.
    static constexpr int kStatusLineHeight = 22;
    // At most this many accelerator entries are installed; more are dropped.
    static constexpr std::size_t kMaxAccelerators = 100;

    // One layer: drawn and hit-tested with the document (order: Algorithms
    // of paintContent and hitTest). Its pointers are shared.
    struct Layer {
        std::int32_t level = 0;
        // What removeLayer finds the layer by; none for painter layers.
        orvo::P<graphics::CGraphicContainer> object = nullptr;
        orvo::P<graphics::CGraphicContainer> container = nullptr;
        orvo::P<CGraphicControls> editorControls = nullptr;
        orvo::P<CGraphicScreenControls> screenControls = nullptr;
        // When set, the layer is drawn by the painter only.
        orvo::P<IPainter> painter = nullptr;
        bool visible = true;
        // Kept for derived classes; drawn like any other layer.
        bool blinking = false;
        bool extraFlag = false;
        // The content container is painted through it.
        orvo::P<graphics::CGraphicDocumentMask> mask = nullptr;
    };

    // The window gets the style plus wxWANTS_CHARS and wxTAB_TRAVERSAL.
    CView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0);
    // Two-step creation (XRC, derived classes): create makes the window.
    CView();
    ~CView() override;
    // Style wxWANTS_CHARS; false when the toolkit made no window (the view is
    // then not initialised).
    bool create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // IView.
    void destroy() override;
    orvo::P<graphics::CGraphicDocument> getDocument() const override;
    // Empties the content box and the view rectangle: a new document is first
    // shown whole.
    void setDocument(graphics::CGraphicDocument* document) override;
    graphics::CDoubleRect getViewArea(bool withInsets) const override;
    graphics::CDoubleRect getClientArea() const override;

    // Fades from the content shown to the document through the controller;
    // without a current document just setDocument.
    virtual void setDocumentWithTransition(graphics::CGraphicDocument* document,
                                           graphics::CTransitionController* controller);
    // The document is painted through the mask (null: none).
    virtual void setMask(graphics::CGraphicDocumentMask* mask);
    void setMaskElement(graphics::CGraphicElement* element);
    // The document rectangle as the only element of a new mask.
    void setMaskRectangle(const graphics::CDoubleRect& rect);
    graphics::CGraphicDocumentMask* getMask() const { return m_mask.get(); }

    // The add operations return the new layer's index (only an index at that
    // moment; removal goes by object).
    std::int32_t addPainterLayer(std::int32_t level, IPainter* painter);
    std::int32_t addEditorControlsLayer(std::int32_t level, CGraphicControls* controls, bool extraFlag);
    std::int32_t addControlsLayer(std::int32_t level, CGraphicScreenControls* screenControls, bool extraFlag);
    std::int32_t addContentLayer(std::int32_t level, graphics::CGraphicContainer* container,
                                 graphics::CGraphicDocumentMask* maskContainer, bool blinking);
    // The first layer (in list order) whose object it is; nothing when none.
    // Painter layers have no object. No refresh.
    void removeLayer(const orvo::IBase* object);
    virtual void removeAllLayers();
    // Releases document and mask, removes every layer.
    virtual void clear();
    std::int32_t getLayerCount() const { return std::int32_t(m_layers.size()); }
    const Layer& getLayer(std::int32_t index) const { return m_layers.at(std::size_t(index)); }
    // Hidden layers are neither drawn nor hit-tested.
    void setLayerVisible(std::int32_t index, bool visible);

    // Look and options; the setters refresh without erasing unless said.
    void setBackground(const graphics::CGradient& gradient);
    graphics::CGradient getBackground() const { return m_background; }
    void setViewFlags(std::uint32_t bits) { m_viewFlags |= bits; }
    void clearViewFlags(std::uint32_t bits) { m_viewFlags &= ~bits; }
    bool hasViewFlag(std::uint32_t bits) const { return (m_viewFlags & bits) != 0; }
    std::uint32_t getViewFlags() const { return m_viewFlags; }
    // Pixels kept free inside the view area when fitting (margins only; no
    // refresh).
    void setViewMargins(const graphics::CScaleMargins& margins) { m_viewMargins = margins; }
    // Window coordinates; replaces the computed view area while its width and
    // height are both non-zero (no refresh).
    virtual void setFixedViewArea(const graphics::CDoubleRect& rect);
    virtual bool getOverlayTexts() const { return m_overlayTexts; }
    // Off: the layout keeps room for the status line and the title.
    virtual void setOverlayTexts(bool overlay);
    // Painted after all layers (shared; null for none).
    void setOverlayPainter(IPainter* painter);
    IPainter* getOverlayPainter() const { return m_overlayPainter.get(); }

    // Rulers, title and status line.
    void setShowRulers(bool show);
    bool getShowRulers() const { return m_showRulers; }
    void setShowStatusLine(bool show);
    bool getShowStatusLine() const { return m_showStatusLine; }
    // 0 centred in the window, 1 at the top-left of the view area.
    void setTitlePlacement(std::int32_t placement);
    void setTitle(const wxString& title);
    void setTitleColour(const wxColour& colour) { m_titleColour = colour; }
    // Shared, null allowed; no refresh.
    void setRulerParam(CRulerParam* parameters) { m_rulerParam = parameters; }
    CRulerParam* getRulerParam() const { return m_rulerParam.get(); }
    // The same text again does nothing; a new one drops the cached strip.
    void setStatusText(const wxString& text);
    const wxString& getStatusText() const { return m_statusText; }
    // The rulers' parameters' size, 20 without them.
    std::int32_t getRulerSize() const;
    // Document rectangle marked as a band on the rulers (derived classes).
    void setRulerRange(const graphics::CDoubleRect& range) { m_rulerRange = range; }
    // The rulers are kept as painted while nothing they show changes (size,
    // zoom, scroll, document box, unit, number format, look); off paints
    // them afresh each time.
    void setRulerCacheEnabled(bool enabled);
    // How often the rulers were drawn rather than copied as kept.
    std::uint32_t getRulerDrawCount() const { return m_rulerDraws; }
    // The cached translucent status strip; null until painted.
    const wxBitmap* getStatusLineBitmap() const { return m_statusLineBitmap.get(); }
    // Text with the picture markup "img[" name "]" (the skin manager's art
    // bitmaps; a missing one takes no room) and the font markup.
    void drawMarkupText(wxDC& dc, const wxString& text, int x, int y);
    // Text with the weight markup "font[BOLD|NORMAL|LIGHT]" (any case; other
    // keywords change nothing); the weight set stays on the DC. The width
    // drawn.
    int drawFontMarkupText(wxDC& dc, const wxString& text, int x, int y);

    // Geometry.
    graphics::CTransformMatrix getTransform() const { return m_transform.getMatrix(); }
    // Window to document through the inverse of the view transform as it
    // stands.
    graphics::CDoublePoint screenToDocument(const graphics::CDoublePoint& point) const;
    // Lays the view out first.
    graphics::CDoublePoint documentToScreen(const graphics::CDoublePoint& point);
    // The view area with insets mapped back into the document.
    graphics::CDoubleRect getVisibleDocumentRect() const;
    // The view rectangle when set, else the document's content box (empty
    // without a document); scaledByZoom shrinks it about its centre.
    graphics::CDoubleRect getDocumentBounds(bool scaledByZoom) const;
    // Stores the view rectangle, lays out and updates the bars.
    void setVisibleDocumentRect(const graphics::CDoubleRect& rect);
    // The painted bounds of the last paint.
    virtual graphics::CDoubleRect getContentBox() const { return m_contentBox; }
    // Whole client rectangle, view area with insets, transform and zoom.
    virtual void getViewParams(graphics::CPaintContext& context) const;
    // The paint contexts' unit mode: one pixel per unit unless the document
    // measures otherwise (credits pages).
    void setUnitMode(std::int32_t mode);
    std::int32_t getUnitMode() const { return m_unitMode; }
    // The screen control's window rectangle as the view lays it out.
    graphics::CDoublePoint getScreenControlOrigin(CGraphicScreenControl* control);
    graphics::CDoubleSize measureScreenControl(CGraphicScreenControl* control);
    // Computes the view transform; nothing without a document.
    virtual void layoutView();

    // Zoom and scrolling.
    double getZoom() const { return m_zoom; }
    // Clamped to 0.5 .. 3.0. An anchor (window pixels) with x and y above 0
    // keeps the document point under it; otherwise the view rectangle's
    // centre stays.
    void zoomAt(double factor, const graphics::CDoublePoint& anchor = graphics::CDoublePoint());
    void zoomIn(const graphics::CDoublePoint& anchor = graphics::CDoublePoint());
    void zoomOut(const graphics::CDoublePoint& anchor = graphics::CDoublePoint());
    // Zoom 1.0 and the whole content box.
    void resetZoom();
    void setScrollBarMode(std::int32_t mode);
    std::int32_t getScrollBarMode() const { return m_scrollBarMode; }
    virtual void updateScrollBars();
    // Moves the view rectangle just enough to show the document rectangle.
    void scrollIntoView(const graphics::CDoubleRect& rect);
    wxScrollBar* getHorizontalBar() const { return m_horizontalBar; }
    wxScrollBar* getVerticalBar() const { return m_verticalBar; }
    const graphics::CDoublePoint& getScrollOrigin() const { return m_scrollOrigin; }

    // Fired after every size change and after every scroll-bar event (id 0,
    // no object); shared.
    orvo::P<CNotifyEventHub> getResizeHub() const;
    orvo::P<CNotifyEventHub> getScrollHub() const;

    // Commands: 6101 "Zoom all Objects" (F8), 6099 "Zoom In" (Ctrl+U), 6100
    // "Zoom Out" (Ctrl+J).
    virtual void appendToolBar(wxToolBar* toolBar);
    virtual void appendViewMenu(wxMenu* menu);
    virtual void appendAccelerators(std::vector<wxAcceleratorEntry>& entries);
    // The label with a tab and the accelerator when that is not empty; empty
    // for ids the view does not know.
    virtual wxString getCommandLabel(int id, const wxString& accelerator) const;
    // The entries of appendAccelerators as the window's table.
    void installAccelerators();

    // Transitions and snapshots. renderToBitmap keeps the controller and
    // takes a picture of the content, which stays the view's until
    // renderDocumentBitmap hands it with a second one (after the caller
    // changed the document) to the controller and starts the fade.
    const wxBitmap* renderToBitmap(graphics::CTransitionController* controller);
    void renderDocumentBitmap();
    // The content (background, layers, the document or the view's own,
    // foreground) at the context's whole-client size, 32-bit; the caller
    // owns it.
    std::unique_ptr<wxBitmap> renderContent(graphics::CPaintContext& context,
                                            graphics::CGraphicDocument* document, bool withAlpha);
    void stopTransition();
    graphics::CTransitionController* getTransitionController() const { return m_transitionController.get(); }
    graphics::CGraphicDocument* getNextDocument() const { return m_nextDocument.get(); }

    // The whole view, double-buffered, at (0, 0) of the DC.
    virtual void paint(wxDC& dc);
    // During a paint event of a view that clips to it: the window area being
    // painted; empty otherwise (the whole window).
    const wxRegion& getPaintClip() const { return m_paintClip; }
    // True while a paint event paints the window (not a bitmap).
    bool isPaintingWindow() const { return m_paintingWindow; }

    // The topmost element or control under the window point whose flags meet
    // the mask; null when none.
    virtual orvo::P<graphics::CGraphicElement> hitTest(double x, double y, graphics::CPaintContext& context,
                                                       std::uint32_t mask);

protected:
    // True: a paint event paints only its update region (what lies outside
    // stays on the window as the last paint left it).
    virtual bool clipsPaintToUpdate() const { return false; }
    // Painting steps, in the order paint calls them.
    virtual void paintBackground(graphics::CPaintContext& context, int width, int height);
    // The layers, or the transition's picture while one runs.
    virtual void paintContent(graphics::CPaintContext& context);
    // The given document or the view's own, as a level-0 layer through the
    // view's mask.
    virtual void paintDocument(graphics::CPaintContext& context,
                               graphics::CGraphicDocument* document = nullptr);
    virtual void paintUpperLayers(graphics::CPaintContext& context);
    virtual void paintLowerLayers(graphics::CPaintContext& context);
    virtual void paintRulers(graphics::CPaintContext& context);
    virtual void paintForeground(graphics::CPaintContext& context);
    virtual void paintTitle(graphics::CPaintContext& context);
    virtual void paintDecorations(graphics::CPaintContext& context);
    virtual void paintStatusLine(graphics::CPaintContext& context);
    virtual void paintLayer(graphics::CPaintContext& context, const Layer& layer);

    // Event handlers (the event table calls them virtually).
    virtual void onPaint(wxPaintEvent& event);
    virtual void onScroll(wxScrollEvent& event);
    virtual void onSize(wxSizeEvent& event);
    virtual void onMouseWheel(wxMouseEvent& event);
    virtual void onMouseMotion(wxMouseEvent& event);
    virtual void onMouseDown(wxMouseEvent& event);
    virtual void onMouseUp(wxMouseEvent& event);
    virtual void onDoubleClick(wxMouseEvent& event);
    virtual void onMiddleDoubleClick(wxMouseEvent& event);
    virtual void onMouseLeave(wxMouseEvent& event);
    virtual void onEraseBackground(wxEraseEvent& event);
    virtual void onTransitionTimer(wxTimerEvent& event);
    virtual void onAnimationTimer(wxTimerEvent& event);
    virtual void onZoomCommand(wxCommandEvent& event);
    // Hooks for derived classes, empty here; the item may be null.
    virtual void onElementMouseDown(wxMouseEvent& event, graphics::CGraphicElement* item);
    virtual void onElementDoubleClick(wxMouseEvent& event, graphics::CGraphicElement* item);
    virtual void onElementMouseLeave(wxMouseEvent& event, graphics::CGraphicElement* item);
    virtual void onElementEnter(wxMouseEvent& event, graphics::CGraphicElement* item);
    virtual void onElementMouseMove(wxMouseEvent& event, graphics::CGraphicElement* item);
    virtual void onElementMouseUp(wxMouseEvent& event, graphics::CGraphicElement* item);
    // The stock arrow, or the skin manager's cursor of the item's index.
    virtual void updateCursor(graphics::CGraphicElement* item);
    virtual void setContentBox(const graphics::CDoubleRect& rect) { m_contentBox = rect; }
    // For layouts of derived views: the view transform as given.
    void setTransform(const graphics::CTransformMatrix& matrix)
    {
        m_transform.reset();
        m_transform.push(matrix);
    }

    // Positions the bars in the client area by the mode.
    void positionScrollBars();
    // Starts the prepared transition from a rendering of the current and of
    // the next document.
    void startTransition(graphics::CPaintContext& context);
    // Swaps in the next document, keeping the view rectangle.
    void finishTransition();

    CTimer* getTransitionTimer() const { return m_transitionTimer.get(); }
    CTimer* getAnimationTimer() const { return m_animationTimer.get(); }
    const std::vector<orvo::P<graphics::CGraphicElement>>& getHighlighted() const { return m_highlighted; }
    const graphics::CDoublePoint& getLastPointerPosition() const { return m_lastPointer; }

private:
    void init();
    void paintLayers(graphics::CPaintContext& context, bool upper);
    // A paint context for hit tests and measurements, without a DC.
    graphics::CPaintContext makeViewContext();
    orvo::P<graphics::CGraphicElement> hitAtPointer(const wxMouseEvent& event);
    std::int32_t appendLayer(const Layer& layer);
    // The window rectangle inside the border.
    wxRect getInnerRect() const;
    bool hasBorder() const { return !m_noBorder; }
    // The status strip's rectangle before it dodges the pointer.
    wxRect getStatusStrip() const;
    bool isPointerNearStatusLine() const;
    // The bars' sizes while shown, else 0.
    int shownVerticalBarWidth() const;
    int shownHorizontalBarHeight() const;
    void paintRulerLabel(wxDC& dc, double position, const wxString& unitText, int x, int y, bool vertical,
                         int limit);
    wxString rulerLabel(double position) const;
    // Paints the rulers; false when a mark or label reached beyond them.
    bool drawRulers(graphics::CPaintContext& context);

    graphics::CGradient m_background;
    orvo::P<graphics::CGraphicDocument> m_document;
    orvo::P<graphics::CGraphicDocumentMask> m_mask;
    orvo::P<IPainter> m_overlayPainter;
    orvo::P<CRulerParam> m_rulerParam;
    bool m_showRulers = false;
    bool m_showStatusLine = false;
    std::uint32_t m_viewFlags = 0;
    graphics::CMatrixStack m_transform;
    graphics::CDoublePoint m_lastPointer;
    std::vector<orvo::P<graphics::CGraphicElement>> m_highlighted;
    std::vector<Layer> m_layers;
    wxString m_title;
    wxColour m_titleColour = *wxBLACK;
    std::int32_t m_insets[4] = {4, 4, 4, 4};
    std::int32_t m_titlePlacement = 0;
    std::unique_ptr<CTimer> m_animationTimer;
    bool m_overlayTexts = true;
    std::int32_t m_scrollBarMode = kBarsNone;
    orvo::P<CNotifyEventHub> m_resizeHub;
    orvo::P<CNotifyEventHub> m_scrollHub;
    wxScrollBar* m_verticalBar = nullptr;
    wxScrollBar* m_horizontalBar = nullptr;
    graphics::CDoubleRect m_contentBox;
    graphics::CDoubleRect m_viewRect;
    double m_zoom = 1.0;
    std::int32_t m_unitMode = graphics::CPaintContext::kUnitModePixels;
    std::unique_ptr<wxBitmap> m_statusLineBitmap;
    std::unique_ptr<wxBitmap> m_checkerboard;
    std::unique_ptr<wxBitmap> m_paintBuffer;
    wxRegion m_paintClip;
    bool m_paintingWindow = false;
    wxString m_statusText;
    graphics::CDoublePoint m_scrollOrigin;
    graphics::CDoubleRect m_fixedViewArea;
    graphics::CDoubleRect m_rulerRange;
    // What the cached rulers were painted from.
    struct RulerKey {
        wxRect inner;
        std::int32_t size = 0;
        wxUint32 fill = 0;
        wxUint32 text = 0;
        wxUint32 band = 0;
        bool labels = false;
        bool document = false;
        wxString unit;
        wxString font;
        wxString numbers; // two sample labels: the unit and the number format
        double matrix[16] = {};
        graphics::CDoubleRect range;
        graphics::CDoubleRect area;
        graphics::CDoubleRect box;
        bool operator==(const RulerKey&) const = default;
    };
    bool m_rulerCacheEnabled = true;
    std::uint32_t m_rulerDraws = 0;
    RulerKey m_rulerKey;
    // The top strip with the corner and the left strip below it, each with
    // its edge line.
    wxBitmap m_rulerTop;
    wxBitmap m_rulerLeft;
    std::unique_ptr<CTimer> m_transitionTimer;
    orvo::P<graphics::CGraphicDocument> m_nextDocument;
    // Guards the transition controller; re-entrant (wx 3.2's default kind on
    // Unix), as the finishing tick stops the transition while holding it.
    wxCriticalSection m_transitionLock;
    orvo::P<graphics::CTransitionController> m_transitionController;
    graphics::CScaleMargins m_viewMargins;
    graphics::CDoubleRect m_transitionArea;
    // The picture of renderToBitmap, the view's until renderDocumentBitmap
    // hands it over.
    std::unique_ptr<wxBitmap> m_snapshot;
    // Whether the status strip stood at the top at the last paint.
    bool m_statusLineAtTop = false;
    // wxBORDER_NONE in the style the view was made with: wx 3.2 on GTK adds
    // that bit to every plain window, so the window's own style cannot tell.
    bool m_noBorder = false;
    bool m_initialised = false;

    wxDECLARE_DYNAMIC_CLASS(CView);
    wxDECLARE_EVENT_TABLE();
};

// Resource objects of class "CView": a default-constructed view, its two-step
// create with the parent, the id, "pos" and "size", then the resource's
// window set-up.
class CViewXmlHandler : public wxXmlResourceHandler {
public:
    CViewXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CViewXmlHandler);
};

} // namespace graphics::components
