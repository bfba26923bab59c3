/*
 * Keeps the settings of a top-level window and passes them on to a native half, the core window,
 * which may not exist yet. Setters store the value first and then forward it if a core is present,
 * so a call made before creation is remembered rather than lost. makeFrameCore builds the core for
 * the plain and the modal window alike; they differ only in the factory name they pass. The modal
 * window adds a result that endModal hands to the core and runModal returns.
 */
#include "orvo/gui/CFrameWindow.h"

#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

CFrameWindow::CFrameWindow(const IValueList* properties, IWindowSystem* windowSystem)
    : CWindow(properties, windowSystem)
{
}

CFrameWindow::~CFrameWindow()
{
    // Done while the members of this class still exist, because the core was created with a
    // pointer to this object.
    destroyCoreWindow();
}

ICoreFrameWindow* CFrameWindow::frameCore() const
{
    // Null both when there is no core and when the core lacks this interface, so callers need one
    // test. The pointer holds no reference and is meant for immediate use.
    return dynamicCast<ICoreFrameWindow>(coreWindow().get());
}

void CFrameWindow::setResizable(bool resizable)
{
    m_resizable = resizable;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setResizable(resizable);
    }
}

void CFrameWindow::setTopMost(bool topMost)
{
    m_topMost = topMost;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setTopMost(topMost);
    }
}

void CFrameWindow::setShapeMask(IShapeMask* mask)
{
    m_shapeMask = mask;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setShapeMask(mask);
    }
}

void CFrameWindow::setOpacity(double opacity)
{
    m_opacity = opacity;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setOpacity(opacity);
    }
}

void CFrameWindow::setMaximized(bool maximized)
{
    m_maximized = maximized;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setMaximized(maximized);
    }
}

bool CFrameWindow::isMaximized()
{
    ICoreFrameWindow* core = frameCore();
    // The core's answer wins because m_maximized only remembers the last call to setMaximized.
    return core ? core->isMaximized() : m_maximized;
}

void CFrameWindow::setDestroyAction(IAction* action)
{
    m_destroyAction = action;
    if (ICoreFrameWindow* core = frameCore()) {
        core->setDestroyAction(action);
    }
}

P<IAction> CFrameWindow::getDestroyAction()
{
    ICoreFrameWindow* core = frameCore();
    return core ? core->getDestroyAction() : m_destroyAction;
}

void CFrameWindow::addFrameWindowListener(IFrameWindowListener* listener)
{
    m_listeners.addWeak(listener);
    if (ICoreFrameWindow* core = frameCore()) {
        core->addFrameWindowListener(listener);
    }
}

void CFrameWindow::addOwnedFrameWindowListener(IFrameWindowListener* listener)
{
    m_listeners.addStrong(listener);
    if (ICoreFrameWindow* core = frameCore()) {
        core->addOwnedFrameWindowListener(listener);
    }
}

bool CFrameWindow::removeFrameWindowListener(IFrameWindowListener* listener)
{
    // The core goes first: the removal below may release a reference that keeps the listener
    // alive. The result comes from the own list alone.
    if (ICoreFrameWindow* core = frameCore()) {
        core->removeFrameWindowListener(listener);
    }
    return m_listeners.removeListener(listener);
}

void CFrameWindow::centerOnScreen()
{
    if (ICoreFrameWindow* core = frameCore()) {
        core->centerOnScreen();
        return;
    }
    P<IWindowSystem> system = getOwnWindowSystem();
    if (!system) {
        return;
    }
    CRect area = system->getWorkArea();
    CSize size = getSize();
    // Adding the area's origin keeps the result right where the work area does not start at 0,0. A
    // window of 800 by 600 in an area of 1920 by 1040 at 0,0 goes to 560,220; one wider than the
    // area gets a position left of it.
    setPosition({area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2});
}

void CFrameWindow::makeCoreWindow()
{
    makeFrameCore(factory::kCoreFrameWindow);
}

void CFrameWindow::makeFrameCore(const char16_t* factoryName)
{
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<IBase> made = system->getCoreWindowFactory(factoryName);
    P<ICoreFrameWindow> core;
    // The modal factory is tried first; any other object must be a plain frame factory.
    if (auto* modal = dynamicCast<ICoreModalFrameWindowFactory>(made.get())) {
        core = modal->create(this, m_options.get(), m_skipResources);
    } else {
        core =
            checkedCast<ICoreFrameWindowFactory>(made.get())->create(this, m_options.get(), m_skipResources);
    }
    setCoreWindow(core.get());
    if (core) {
        core->setLayoutHints(getLayoutHints());
        // A core that starts out maximized keeps its own bounds, which the stored ones would
        // override.
        if (!core->isMaximized()) {
            core->setBounds(getBounds());
        }
    }
}

void CModalFrameWindow::setDefaultResult(std::int32_t result)
{
    m_defaultResult = result;
    if (auto* core = dynamicCast<ICoreModalFrameWindow>(coreWindow().get())) {
        core->setDefaultResult(result);
    }
}

std::int32_t CModalFrameWindow::runModal()
{
    // A window with neither core nor parent has to be linked first, or there may be no core to
    // run.
    if (!hasCoreWindow() && !getParentWindow()) {
        link();
    }
    // The reference holds the core for the whole modal run, even if the window lets go of it
    // meanwhile. Without a modal core the default result is returned at once.
    P<ICoreModalFrameWindow> core = dynamicCast<ICoreModalFrameWindow>(coreWindow().get());
    return core ? core->runModal() : m_defaultResult;
}

void CModalFrameWindow::endModal(std::int32_t result)
{
    if (auto* core = dynamicCast<ICoreModalFrameWindow>(coreWindow().get())) {
        core->endModal(result);
    }
}

void CModalFrameWindow::makeCoreWindow()
{
    makeFrameCore(factory::kCoreModalFrameWindow);
}

} // namespace orvo::gui
