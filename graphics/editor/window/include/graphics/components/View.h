#pragma once

// A window that shows a graphic document over a background, with content
// layers below it (rendered pictures) and a painter listener that draws over
// everything. Scale 1.0 fits the whole content box into the window; a zoom
// rectangle shows a part of it instead. GUI thread only.
//
// Stand-in scope: document, content layers, zoom to a rectangle and back,
// the status line and the view menu. No rulers, scroll bars, screen
// controls or view transitions.

#include "graphics/Geometry.h"
#include "graphics/TransformMatrix.h"
#include "orvo/SmartPointers.h"

#include <wx/window.h>

#include <cstdint>
#include <vector>

class wxMenu;
class wxToolBar;
class wxPaintEvent;
class wxDC;

namespace graphics {
class CGraphicContainer;
class CPaintContext;
} // namespace graphics

namespace graphics::components {

class CView;

// Draws over the view after the document (host overlays). The context holds
// the device context, the document-to-window matrix and the visible rectangle.
class IPainter {
public:
    virtual ~IPainter() = default;
    virtual void paint(CView* view, graphics::CPaintContext& context) = 0;
};

class CView : public wxWindow {
public:
    enum {
        kIdZoomIn = 6099,
        kIdZoomOut = 6100,
        kIdZoomAll = 6101,
    };

    CView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0);
    ~CView() override;

    // The edited or shown document (a reference is kept); null for none.
    virtual void setDocument(graphics::CGraphicContainer* document);
    graphics::CGraphicContainer* getDocument() const { return m_document.get(); }

    // Containers painted below (level below 0) or above (level 0 or more) the
    // document, in level order; each fitted like the document.
    void addContentLayer(std::int32_t level, graphics::CGraphicContainer* container);
    virtual void removeAllLayers();
    std::int32_t getLayerCount() const { return std::int32_t(m_layers.size()); }

    // Shows the whole content box (scale 1.0).
    void resetZoom();
    // Shows the rectangle (document coordinates) fitted into the window; an
    // empty rectangle resets the zoom.
    void zoomToRect(const graphics::CDoubleRect& rect);
    void zoomIn();
    void zoomOut();
    // The scale against the whole content box: 1.0 after resetZoom.
    double getZoom() const;
    // The document area that the window shows: the zoom rectangle or the
    // content box (the document's, else its bounding box, else the window).
    graphics::CDoubleRect getVisibleDocumentRect() const;
    // Document to window pixels, keeping the aspect, centred.
    graphics::CTransformMatrix getTransform() const;

    void setViewListener(IPainter* painter) { m_painter = painter; }
    IPainter* getViewListener() const { return m_painter; }

    void setStatusText(const wxString& text);
    void setShowStatusLine(bool show);
    bool isStatusLineShown() const { return m_showStatusLine; }
    wxString getStatusText() const { return m_statusText; }

    void setViewFlags(std::uint32_t bits) { m_viewFlags |= bits; }
    void clearViewFlags(std::uint32_t bits) { m_viewFlags &= ~bits; }
    bool hasViewFlag(std::uint32_t bits) const { return (m_viewFlags & bits) != 0; }

    // "Zoom all Objects" (F8), "Zoom In" (Ctrl+U), "Zoom Out" (Ctrl+J).
    virtual void appendViewMenu(wxMenu* menu);
    virtual void appendToolBar(wxToolBar* toolBar);
    // The label of the id with a tab and the accelerator text when that is
    // not empty; empty for ids the view does not know.
    virtual wxString getCommandLabel(int id, const wxString& accelerator) const;

    // Paints the view into the device context at the window's size.
    void paintTo(wxDC& dc);

protected:
    // Paints the document and the upper layers; the editor adds its marks.
    virtual void paintContent(graphics::CPaintContext& context);

private:
    struct Layer {
        std::int32_t level;
        orvo::P<graphics::CGraphicContainer> container;
    };

    void onPaint(wxPaintEvent& event);
    void onZoomCommand(wxCommandEvent& event);
    void paintLayers(graphics::CPaintContext& context, bool upper);

    orvo::P<graphics::CGraphicContainer> m_document;
    std::vector<Layer> m_layers;
    bool m_hasZoomRect = false;
    graphics::CDoubleRect m_zoomRect;
    IPainter* m_painter = nullptr;
    wxString m_statusText;
    bool m_showStatusLine = false;
    std::uint32_t m_viewFlags = 0;
};

} // namespace graphics::components
