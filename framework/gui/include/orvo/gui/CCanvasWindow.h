#pragma once

// The plain portable canvas: it keeps the painter (strong or frail) and the
// double-buffer flag and forwards them to its native half, made by the
// window system's canvas factory when the canvas is linked into a parent.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/CanvasWindow.h"

namespace orvo::gui {

class CCanvasWindow : public CWindow, public virtual ICanvasWindow {
public:
    explicit CCanvasWindow(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr)
        : CWindow(properties, windowSystem)
    {
    }
    ~CCanvasWindow() override;

    void setDoubleBuffered(bool doubleBuffered) override;
    bool isDoubleBuffered() override { return m_doubleBuffered; }
    void setPainter(ICanvasWindowPainter* painter) override;
    void setFrailPainter(ICanvasWindowPainter* painter) override;
    PFrail<ICanvasWindowPainter> getPainter() override { return m_painter; }

    // The native half's virtual window parent; null while unlinked.
    P<IVirtualWindowParent> getVirtualWindowParent();

protected:
    void makeCoreWindow() override;

private:
    ICoreCanvasWindow* canvasCore() const { return dynamicCast<ICoreCanvasWindow>(coreWindow().get()); }

    PFrail<ICanvasWindowPainter> m_painter;
    bool m_doubleBuffered = false;
};

} // namespace orvo::gui
