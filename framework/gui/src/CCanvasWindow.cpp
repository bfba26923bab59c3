/*
 * Keeps a canvas window's painter and double-buffering flag, and passes changes on to the core
 * window when there is one. The core comes from a factory of the effective window system. Without
 * a window system none is made, and the stored values simply stay here.
 */
#include "orvo/gui/CCanvasWindow.h"

#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

CCanvasWindow::~CCanvasWindow()
{
    // Done in this body because the object is still a CCanvasWindow here; virtual calls made
    // later, from a base destructor, would no longer reach this class's overrides.
    destroyCoreWindow();
}

void CCanvasWindow::setDoubleBuffered(bool doubleBuffered)
{
    m_doubleBuffered = doubleBuffered;
    if (ICoreCanvasWindow* core = canvasCore()) {
        core->setDoubleBuffered(doubleBuffered);
    }
}

void CCanvasWindow::setPainter(ICanvasWindowPainter* painter)
{
    // The true flag makes this a strong hold; setFrailPainter passes false, so there the painter's
    // lifetime is up to its owner.
    m_painter = PFrail<ICanvasWindowPainter>(painter, true);
    if (ICoreCanvasWindow* core = canvasCore()) {
        core->setPainter(painter);
    }
}

void CCanvasWindow::setFrailPainter(ICanvasWindowPainter* painter)
{
    m_painter = PFrail<ICanvasWindowPainter>(painter, false);
    if (ICoreCanvasWindow* core = canvasCore()) {
        core->setFrailPainter(painter);
    }
}

P<IVirtualWindowParent> CCanvasWindow::getVirtualWindowParent()
{
    P<IBase> parent = queryAttachedObject(typeid(IVirtualWindowParent));
    return dynamicCast<IVirtualWindowParent>(parent.get());
}

void CCanvasWindow::makeCoreWindow()
{
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<IBase> factory = system->getCoreWindowFactory(factory::kCoreCanvasWindow);
    P<ICoreCanvasWindow> core =
        checkedCast<ICoreCanvasWindowFactory>(factory.get())->create(this, nullptr, false);
    setCoreWindow(core.get());
    if (core) {
        core->setLayoutHints(getLayoutHints());
        core->setBounds(getBounds());
    }
}

} // namespace orvo::gui
