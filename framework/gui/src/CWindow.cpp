/*
 * Implements a window whose state outlives its core window, the native side that exists only part
 * of the time. Setters forward to the core if there is one and keep a copy, while questions only
 * the core can answer get a plain default without it. Core windows appear from parent to child,
 * when a window joins a parent that has one or when the parent gets its own, and vanish when the
 * tie is cut. Children sit in m_children and again in m_stackingOrder, whose end is the top.
 * Property, menu, layout and key trigger changes pass through to the core in the same way.
 */
#include "orvo/gui/CWindow.h"

#include "orvo/KeyTriggerManager.h"
#include "orvo/gui/FrameWindow.h"
#include "orvo/gui/Menu.h"
#include "orvo/gui/NotifySnapshot.h"

namespace orvo::gui {

namespace {

// The child at an index as a window; the array holds it.
IWindow* windowAt(const P<IArray>& array, std::int32_t index)
{
    // Null if the entry is not a window. The pointer is good only as long as the array keeps the
    // entry, so callers that may change the array wrap it in a P first.
    return dynamicCast<IWindow>(array->get(index));
}

} // namespace

CWindow::CWindow(const IValueList* properties, IWindowSystem* windowSystem)
    : m_children(createArray()), m_stackingOrder(createArray()), m_ownWindowSystem(windowSystem),
      m_keyTriggers(createArray())
{
    // Only an explicit false changes anything, since a missing entry reads as true. The list is
    // cloned, so later changes to the caller's list do not reach this window.
    if (properties) {
        if (!properties->getBool("visible", true)) {
            setVisible(false);
        }
        if (!properties->getBool("enabled", true)) {
            m_enabled = false;
        }
        m_properties = properties->clone();
    }
}

CWindow::~CWindow()
{
    // A window with a parent loses its core in here, through detachFromParent. The call after it
    // matters for a window without a parent, whose core is still present.
    dispose();
    // The native window goes while this object can still hear its messages.
    destroyCoreWindow();
    // Ends the listening started in getObservableProperties; the list may be held by others and
    // outlive this window.
    if (m_observableProperties) {
        m_observableProperties->removeListener(this);
    }
}

// Takes the window apart in a fixed order. Listeners hear of it first, while children, parent and
// menu are still in place, and the layout base goes last.
void CWindow::dispose()
{
    notifySnapshot(m_destructListeners,
                   [this](IObjectDestructListener* listener) { listener->objectDestroyed(self()); });
    removeAllChildren();
    detachFromParent();
    setMenu(nullptr);
    CLayoutGroup::dispose();
}

P<IValueList> CWindow::getProperties()
{
    if (!m_properties) {
        m_properties = createObject<CValueList>(true);
    }
    return m_properties;
}

// Data and text are set before the window joins its parent, because addChild may create the core
// window at once.
void CWindow::initialise(const String& text, IWindow* parent, ILayoutGroup* group, IBase* data)
{
    if (data) {
        setData(data);
    }
    setText(text);
    if (parent) {
        parent->addChild(this, group);
    }
}

void CWindow::setText(const String& text)
{
    if (m_coreWindow) {
        m_coreWindow->setText(text);
    }
    m_text = text;
}

// Refreshes the stored copy from the core, where the text may have changed without setText being
// called.
String CWindow::getText()
{
    if (m_coreWindow) {
        m_text = m_coreWindow->getText();
    }
    return m_text;
}

void CWindow::setOwner(IBase* owner)
{
    if (m_coreWindow) {
        m_coreWindow->setOwner(owner);
    }
    m_owner = owner;
}

// The flag records that a colour was chosen, so every colour value, including 0, can be a real
// choice.
void CWindow::setTextColour(std::uint32_t colour)
{
    if (m_coreWindow) {
        m_coreWindow->setTextColour(colour);
    }
    m_textColour = colour;
    m_hasTextColour = true;
}

void CWindow::resetTextColour()
{
    if (m_coreWindow) {
        m_coreWindow->resetTextColour();
    }
    m_hasTextColour = false;
}

// Returns false and leaves the output untouched when no colour was chosen; otherwise the pointer
// must be valid.
bool CWindow::getTextColour(std::uint32_t* colour)
{
    if (!m_hasTextColour) {
        return false;
    }
    *colour = m_textColour;
    return true;
}

void CWindow::setBackgroundColour(std::uint32_t colour)
{
    if (m_coreWindow) {
        m_coreWindow->setBackgroundColour(colour);
    }
    m_backgroundColour = colour;
    m_hasBackgroundColour = true;
}

void CWindow::resetBackgroundColour()
{
    if (m_coreWindow) {
        m_coreWindow->resetBackgroundColour();
    }
    m_hasBackgroundColour = false;
}

bool CWindow::getBackgroundColour(std::uint32_t* colour)
{
    if (!m_hasBackgroundColour) {
        return false;
    }
    *colour = m_backgroundColour;
    return true;
}

void CWindow::setVisible(bool visible)
{
    // Setting the same state again does nothing, so listeners hear only of real changes, and by
    // then m_visible holds the new value.
    if (visible == m_visible) {
        return;
    }
    if (m_coreWindow) {
        m_coreWindow->setVisible(visible);
    }
    m_visible = visible;
    notifySnapshot(m_visibilityListeners,
                   [this](IWindowVisibilityListener* listener) { listener->visibilityChanged(self()); });
}

bool CWindow::isShownOnScreen()
{
    return m_visible && m_coreWindow && m_coreWindow->isShownOnScreen();
}

// Adds the client offset and position of each ancestor up to and including the nearest frame
// window. A window at {10, 10} in a parent at {20, 30} with offset {2, 2}, in a frame at {100,
// 100} with offset {8, 30}, gives {140, 172}. Because the frame's own position is included, the
// result is in the space in which the frame is placed. The size is unchanged, and a frame window
// returns its plain bounds.
CRect CWindow::getBoundsInFrame()
{
    CRect bounds = getBounds();
    if (dynamicCast<IFrameWindow>(self())) {
        return bounds;
    }
    for (P<IWindow> ancestor = m_parentWindow; ancestor; ancestor = ancestor->getParentWindow()) {
        CPoint offset = ancestor->getClientOffset();
        CPoint position = ancestor->getPosition();
        bounds.x += offset.x + position.x;
        bounds.y += offset.y + position.y;
        if (dynamicCast<IFrameWindow>(ancestor.get())) {
            break;
        }
    }
    return bounds;
}

void CWindow::setEnabled(bool enabled)
{
    if (m_coreWindow) {
        m_coreWindow->setEnabled(enabled);
    }
    m_enabled = enabled;
}

void CWindow::setFocus()
{
    if (m_coreWindow) {
        m_coreWindow->setFocus();
    }
}

void CWindow::setSkin(const String& skin)
{
    // Kept in the observable properties, which are created if needed, so the skin is remembered
    // even without a core window.
    getObservableProperties()->setString("skin", skin);
    if (m_coreWindow) {
        m_coreWindow->setSkin(skin);
    }
}

// Valid kinds are 0 to 2, the slots of m_hintAdjusters; any other kind is ignored.
// computeLayoutHints applies the adjuster of the matching kind.
void CWindow::setHintAdjuster(std::int32_t kind, IBase* adjuster)
{
    if (kind < 0 || kind > 2) {
        return;
    }
    m_hintAdjusters[kind] = adjuster;
    if (m_coreWindow) {
        m_coreWindow->setHintAdjuster(kind, adjuster);
    }
}

P<IBase> CWindow::getHintAdjuster(std::int32_t kind)
{
    return kind >= 0 && kind <= 2 ? m_hintAdjusters[kind] : nullptr;
}

void CWindow::setParentObject(IBase* parentObject)
{
    if (m_coreWindow) {
        m_coreWindow->setParentWindow(parentObject);
    }
    m_parentObject = parentObject;
}

// Shared by the four tab queries: 1 asks for the first window, 2 for the next, 3 for the last and
// anything else for the previous one. Null when the parent object does not offer tab order.
P<IWindow> CWindow::tabNeighbour(int operation)
{
    auto* parent = dynamicCast<ITabParentObject>(m_parentObject.get());
    if (!parent) {
        return nullptr;
    }
    switch (operation) {
    case 1:
        return parent->getFirstWindow(self());
    case 2:
        return parent->getNextWindow(self());
    case 3:
        return parent->getLastWindow(self());
    default:
        return parent->getPreviousWindow(self());
    }
}

P<IWindow> CWindow::queryParentObject1()
{
    return tabNeighbour(1);
}

P<IWindow> CWindow::getNextTabWindow()
{
    return tabNeighbour(2);
}

P<IWindow> CWindow::queryParentObject3()
{
    return tabNeighbour(3);
}

P<IWindow> CWindow::getPreviousTabWindow()
{
    return tabNeighbour(4);
}

CRect CWindow::getClientRect()
{
    if (m_coreWindow) {
        return m_coreWindow->getClientRect();
    }
    // Without a core nothing is known about borders, so the whole window size counts as client
    // area, with its corner at the origin.
    CSize size = getSize();
    return {0, 0, size.width, size.height};
}

CSize CWindow::clientToWindowSize(CSize size)
{
    // The three size conversions return the size unchanged without a core, as if the window had no
    // border.
    return m_coreWindow ? m_coreWindow->clientToWindowSize(size) : size;
}

CSize CWindow::contentToWindowSize(CSize size)
{
    return m_coreWindow ? m_coreWindow->contentToWindowSize(size) : size;
}

CSize CWindow::windowToClientSize(CSize size)
{
    return m_coreWindow ? m_coreWindow->windowToClientSize(size) : size;
}

CPoint CWindow::getChildOrigin(CPoint point)
{
    return m_coreWindow ? m_coreWindow->getScrollOrigin() : point;
}

CPoint CWindow::getClientOffset()
{
    return m_coreWindow ? m_coreWindow->getClientOffset() : CPoint{0, 0};
}

// The listener families: the core window first, then the window's own list.
#define ORVO_GUI_LISTENER_FAMILY(Kind, Interface, list)                                                      \
    void CWindow::add##Kind##Listener(Interface* listener)                                                   \
    {                                                                                                        \
        if (m_coreWindow) {                                                                                  \
            m_coreWindow->add##Kind##Listener(listener);                                                     \
        }                                                                                                    \
        list.addWeak(listener);                                                                              \
    }                                                                                                        \
    void CWindow::addOwned##Kind##Listener(Interface* listener)                                              \
    {                                                                                                        \
        if (m_coreWindow) {                                                                                  \
            m_coreWindow->addOwned##Kind##Listener(listener);                                                \
        }                                                                                                    \
        list.addStrong(listener);                                                                            \
    }                                                                                                        \
    bool CWindow::remove##Kind##Listener(Interface* listener)                                                \
    {                                                                                                        \
        if (m_coreWindow) {                                                                                  \
            m_coreWindow->remove##Kind##Listener(listener);                                                  \
        }                                                                                                    \
        return list.removeListener(listener);                                                                \
    }

// Each line defines an add, an addOwned and a remove method for one kind of listener. Owned
// listeners are held strongly and the others weakly, and the result of remove comes from the
// window's own list, not from the core. A new kind needs its list as a member and matching methods
// on the core window.
ORVO_GUI_LISTENER_FAMILY(MouseCross, IMouseCrossListener, m_mouseCrossListeners)
ORVO_GUI_LISTENER_FAMILY(MouseMove, IMouseMoveListener, m_mouseMoveListeners)
ORVO_GUI_LISTENER_FAMILY(MouseButton, IMouseButtonListener, m_mouseButtonListeners)
ORVO_GUI_LISTENER_FAMILY(MouseDrag, IMouseDragListener, m_mouseDragListeners)
ORVO_GUI_LISTENER_FAMILY(Touch, ITouchListener, m_touchListeners)
ORVO_GUI_LISTENER_FAMILY(Gesture, IGestureListener, m_gestureListeners)
ORVO_GUI_LISTENER_FAMILY(FileDrop, IFileDropListener, m_fileDropListeners)
ORVO_GUI_LISTENER_FAMILY(Focus, IWindowFocusListener, m_focusListeners)
ORVO_GUI_LISTENER_FAMILY(WindowRect, IWindowRectListener, m_windowRectListeners)

#undef ORVO_GUI_LISTENER_FAMILY

P<ICoreWindow> CWindow::getWin32Window()
{
    return m_coreWindow ? m_coreWindow->getWin32Window() : nullptr;
}

P<ICoreWindow> CWindow::getNativeWindow()
{
    return m_coreWindow ? m_coreWindow->getNativeWindow() : nullptr;
}

// Does nothing if a core exists already, if there is no parent or if the parent has no core yet.
// In the last case the parent calls this again from onCoreWindowCreated, so windows can be put
// together in any order.
void CWindow::createCoreWindow()
{
    if (m_coreWindow || !m_parentWindow || !m_parentWindow->hasCoreWindow()) {
        return;
    }
    // A system set on this window wins over the one the parent offers its children. Both members
    // are settled before makeCoreWindow, so the new core is built with them in place.
    m_windowSystem = m_ownWindowSystem ? m_ownWindowSystem : m_parentWindow->getChildWindowSystem();
    m_childWindowSystem = m_ownChildWindowSystem ? m_ownChildWindowSystem : m_windowSystem;
    makeCoreWindow();
    // makeCoreWindow may end without a core; then neither children nor listeners are told
    // anything.
    if (m_coreWindow) {
        onCoreWindowCreated();
    }
}

// Counterpart of createCoreWindow for a window without a parent. There is nothing to inherit from,
// so the window's own system is used as it is.
void CWindow::linkTopLevel()
{
    if (m_coreWindow || m_parentWindow) {
        return;
    }
    m_windowSystem = m_ownWindowSystem;
    m_childWindowSystem = m_ownChildWindowSystem ? m_ownChildWindowSystem : m_windowSystem;
    makeCoreWindow();
    if (m_coreWindow) {
        onCoreWindowCreated();
    }
}

// Passes creation down to the children, then refreshes the menu and tells the listeners last. When
// linked is called, the children have already had their turn.
void CWindow::onCoreWindowCreated()
{
    for (std::int32_t i = m_children->getCount() - 1; i >= 0; --i) {
        // Creating a child may run code that shortens the list, so the index is checked again
        // before it is used.
        if (i < m_children->getCount()) {
            P<IWindow> child(windowAt(m_children, i));
            child->createCoreWindow();
        }
    }
    if (auto* menu = dynamicCast<IWindowMenu>(m_menu.get())) {
        menu->refresh();
    }
    notifySnapshot(m_displayLinkListeners,
                   [this](IWindowDisplayLinkListener* listener) { listener->linked(self()); });
}

// Takes down the children's core windows before this one. Without a core it does nothing, so
// repeated calls do no harm.
void CWindow::destroyCoreWindow()
{
    if (m_coreWindow) {
        onCoreWindowDestroying();
        releaseCoreWindow();
    }
}

void CWindow::onCoreWindowDestroying()
{
    // Told first, while this core and those of the children still exist, so a listener can still
    // use them.
    notifySnapshot(m_displayLinkListeners,
                   [this](IWindowDisplayLinkListener* listener) { listener->unlinked(self()); });
    for (std::int32_t i = m_children->getCount() - 1; i >= 0; --i) {
        if (i < m_children->getCount()) {
            P<IWindow> child(windowAt(m_children, i));
            child->destroyCoreWindow();
        }
    }
}

void CWindow::releaseCoreWindow()
{
    if (m_coreWindow) {
        // The last chance to read the text; getText returns this copy once the core is gone.
        m_text = m_coreWindow->getText();
        // The local reference keeps the core alive until m_coreWindow is empty. Calls that arrive
        // while it is being destroyed therefore find no core and do not reach a half destroyed
        // one.
        P<ICoreWindow> core = m_coreWindow;
        m_coreWindow = nullptr;
    }
}

// Rebuilds the core only if the system it should use differs from the one it was made with. A
// window with a system of its own is thus untouched by a change in its parent.
void CWindow::refreshWindowSystem()
{
    if (!m_coreWindow) {
        return;
    }
    P<IWindowSystem> wanted = m_ownWindowSystem;
    if (!wanted && m_parentWindow) {
        wanted = m_parentWindow->getChildWindowSystem();
    }
    if (wanted.get() != m_windowSystem.get()) {
        destroyCoreWindow();
        createCoreWindow();
    }
}

// Enters the child into both lists and a layout group, then sets the parent. Without a given group
// the window's own layout takes the child.
void CWindow::addChild(IWindow* child, ILayoutGroup* group)
{
    // Leaving the former parent may drop the last other reference to the child.
    P<IWindow> keep(child);
    ILayoutGroup* into = group ? group : checkedCast<ILayoutGroup>(static_cast<IWindow*>(this));
    // A child of another window leaves it first, so it keeps the group given here.
    P<IWindow> former = child->getParentWindow();
    if (former && former.get() != self()) {
        child->detachFromParent();
    }
    m_children->add(child);
    m_stackingOrder->add(child);
    into->addItem(child, nullptr);
    // Comes last because it may create the child's core window at once, and by then the child is
    // already in the lists and the layout.
    child->setParentWindow(self());
}

// Unties the child from parent, layout group and both lists, destroying its core window on the
// way. False means null or not a child of this window, and nothing has changed.
bool CWindow::removeChild(IWindow* child)
{
    if (!child || m_children->indexOf(child) < 0) {
        return false;
    }
    P<IWindow> keep(child);
    // Read before the parent is cleared, so the group is known whatever the listeners called
    // during that step do.
    P<ILayoutGroup> group = child->getParentGroup();
    child->clearParentWindow(self());
    if (group) {
        group->removeItem(child);
    }
    // Looked up again, since listeners and the group have run since the first check and the
    // position may have moved.
    m_children->removeAt(m_children->indexOf(child));
    std::int32_t stacked = m_stackingOrder->indexOf(child);
    if (stacked >= 0) {
        m_stackingOrder->removeAt(stacked);
    }
    return true;
}

void CWindow::removeAllChildren()
{
    while (m_children->getCount() > 0) {
        P<IWindow> child(windowAt(m_children, 0));
        // An entry that removeChild refuses, such as one that is no window, is dropped directly;
        // otherwise the loop would never end.
        if (!removeChild(child.get())) {
            m_children->removeAt(0);
        }
    }
}

// Checks all direct children before going deeper, so a near match wins. If child a contains a
// window named x and its sibling b is itself named x, b is returned. The window itself is not
// compared.
P<IWindow> CWindow::findWindow(const String& name, bool recursive)
{
    std::int32_t count = m_children->getCount();
    for (std::int32_t i = 0; i < count; ++i) {
        IWindow* child = windowAt(m_children, i);
        if (child && sameName(child->getName(), name)) {
            return child;
        }
    }
    if (recursive) {
        for (std::int32_t i = 0; i < m_children->getCount(); ++i) {
            P<IWindow> child(windowAt(m_children, i));
            if (P<IWindow> found = child ? child->findWindow(name, true) : nullptr) {
                return found;
            }
        }
    }
    return nullptr;
}

// Leaves the layout group first, then the parent. The parent's removeChild calls back into
// clearParentWindow, which destroys the core and clears m_parentWindow.
void CWindow::detachFromParent()
{
    removeFromParentGroup();
    if (m_parentWindow) {
        IWindow* parent = m_parentWindow;
        parent->removeChild(self());
        // Also covers a parent that no longer listed this window and so did not call
        // clearParentWindow.
        m_parentWindow = nullptr;
    }
}

// Meant to be called by the parent's addChild, which has already entered the child in its lists;
// this method only records the link. A different former parent is left first, and the core window
// is created if the new parent has one.
void CWindow::setParentWindow(IWindow* parent)
{
    if (m_parentWindow && m_parentWindow != parent) {
        detachFromParent();
    }
    m_parentWindow = parent;
    createCoreWindow();
}

void CWindow::clearParentWindow(IWindow* parent)
{
    // A call from any window other than the current parent is ignored, so a late one cannot cut a
    // newer link.
    if (parent == m_parentWindow) {
        destroyCoreWindow();
        m_parentWindow = nullptr;
    }
}

// Moves the child to the end of the stacking order, its top. m_children keeps its order, so
// searching and creation are not affected.
void CWindow::raiseChild(IWindow* child)
{
    std::int32_t index = m_stackingOrder->indexOf(child);
    if (index >= 0) {
        // Between removal and adding the order list does not hold the child.
        P<IWindow> keep(child);
        m_stackingOrder->removeAt(index);
        m_stackingOrder->add(child);
    }
}

void CWindow::redrawNow(const CRect* rect, bool flag)
{
    if (m_coreWindow) {
        m_coreWindow->redrawNow(rect, flag);
    }
}

void CWindow::redraw(const CRect* rect, bool flag)
{
    if (m_coreWindow) {
        m_coreWindow->redraw(rect, flag);
    }
}

void CWindow::update()
{
    if (m_coreWindow) {
        m_coreWindow->update();
    }
}

void CWindow::setFont(IFont* font)
{
    if (m_coreWindow) {
        m_coreWindow->setFont(font);
    }
    m_font = font;
}

P<IFont> CWindow::getDefaultFont()
{
    return m_coreWindow ? m_coreWindow->getDefaultFont() : nullptr;
}

CSize CWindow::measureTextWithFont(const String& text, IFont* font, bool flag)
{
    // Without a core no text can be measured and the size is {0, 0}, so layouts that depend on
    // text need the core first.
    return m_coreWindow ? m_coreWindow->measureTextWithFont(text, font, flag) : CSize{0, 0};
}

// Stores the wish even if the core answers otherwise; the result is the core's answer, or the wish
// itself without a core.
bool CWindow::setAcceptFiles(bool accept)
{
    bool result = m_coreWindow ? m_coreWindow->setAcceptFiles(accept) : accept;
    m_acceptFiles = accept;
    return result;
}

// Makes the parent release its keys when focus is gained as well as when it is lost.
void CWindow::setFocused(bool focused)
{
    m_focused = focused;
    if (m_parentWindow) {
        P<IWindow> parent(m_parentWindow);
        parent->releaseAllKeys(0);
    }
}

void CWindow::setMenu(IBase* menu)
{
    // The menu passed in may be the current one, whose reference is given up below before it is
    // attached again.
    P<IBase> keep(menu);
    if (m_coreWindow) {
        m_coreWindow->setMenuShown(menu != nullptr);
    }
    if (m_menu) {
        P<IBase> old = m_menu;
        // Emptied before detachWindow, so the old menu no longer finds itself attached if it asks
        // this window.
        m_menu = nullptr;
        if (auto* windowMenu = dynamicCast<IWindowMenu>(old.get())) {
            windowMenu->detachWindow(self());
        }
    }
    m_menu = menu;
    if (auto* windowMenu = dynamicCast<IWindowMenu>(menu)) {
        windowMenu->attachWindow(self());
    }
    // The core receives the menu only after it has been attached to this window.
    if (m_coreWindow) {
        m_coreWindow->setMenu(menu);
    }
}

void CWindow::setCursor(IMouseCursor* cursor)
{
    if (m_coreWindow) {
        m_coreWindow->setCursor(cursor);
    }
    m_cursor = cursor;
}

// Destroys the old core before switching, then builds a new one in the new system if the parent
// has a core. The children's cores are torn down and rebuilt along with it.
void CWindow::setWindowSystem(IWindowSystem* system)
{
    if (system == m_ownWindowSystem.get()) {
        return;
    }
    destroyCoreWindow();
    m_ownWindowSystem = system;
    createCoreWindow();
}

void CWindow::setChildWindowSystem(IWindowSystem* system)
{
    if (system == m_ownChildWindowSystem.get()) {
        return;
    }
    m_ownChildWindowSystem = system;
    // Null returns to the system this window itself uses.
    m_childWindowSystem = system ? P<IWindowSystem>(system) : m_windowSystem;
    // Without a core here the children have none to rebuild; they pick up the new system when they
    // are created. Children with a system of their own keep their core windows.
    if (m_coreWindow) {
        for (std::int32_t i = m_children->getCount() - 1; i >= 0; --i) {
            if (i < m_children->getCount()) {
                P<IWindow> child(windowAt(m_children, i));
                child->refreshWindowSystem();
            }
        }
    }
}

P<IBase> CWindow::queryAttachedObject(const std::type_info& type)
{
    return m_coreWindow ? m_coreWindow->queryAttachedObject(type) : nullptr;
}

// Created on first use, with this window as a weak listener, so that changes made directly in the
// list reach the core through the four value methods below.
P<IObservableValueList> CWindow::getObservableProperties()
{
    if (!m_observableProperties) {
        m_observableProperties = createObject<CObservableValueList>(true);
        m_observableProperties->addWeakListener(this);
    }
    return P<IObservableValueList>(m_observableProperties.get());
}

void CWindow::valueChanged(IObservableValueList* list, const String& name)
{
    // Notices are passed on only for the window's own list, and without a core they are dropped
    // here.
    if (list == m_observableProperties.get() && m_coreWindow) {
        m_coreWindow->onPropertyChanged(name);
    }
}

void CWindow::valueAdded(IObservableValueList* list, const String& name)
{
    if (list == m_observableProperties.get() && m_coreWindow) {
        m_coreWindow->onPropertyAdded(name);
    }
}

void CWindow::valueRemoved(IObservableValueList* list, const String& name)
{
    if (list == m_observableProperties.get() && m_coreWindow) {
        m_coreWindow->onPropertyRemoved(name);
    }
}

void CWindow::valuesCleared(IObservableValueList* list)
{
    if (list == m_observableProperties.get() && m_coreWindow) {
        m_coreWindow->onPropertiesCleared();
    }
}

// Shares m_dropTarget with setDropTargetListener, so the later of the two calls replaces the
// earlier. An object that is no IDropTargetListener is still stored, but the core receives null.
void CWindow::setDropTarget(IBase* target)
{
    m_dropTarget = PFrail<IBase>(target, false);
    if (m_coreWindow) {
        m_coreWindow->setDropTarget(target ? dynamicCast<IDropTargetListener>(target) : nullptr);
    }
}

void CWindow::setDropTargetListener(IBase* listener)
{
    m_dropTarget = PFrail<IBase>(listener, true);
    if (m_coreWindow) {
        m_coreWindow->setDropTargetListener(listener ? dynamicCast<IDropTargetListener>(listener) : nullptr);
    }
}

void CWindow::setToolTip(const String& text)
{
    if (m_coreWindow) {
        m_coreWindow->setToolTip(text);
    }
    m_toolTip = text;
}

void CWindow::addKeyTrigger(IKeyTrigger* trigger)
{
    // Kept in the window's list too, so the trigger is not forgotten while there is no core.
    m_keyTriggers->add(trigger);
    if (m_coreWindow) {
        m_coreWindow->addKeyTrigger(trigger);
    }
}

void CWindow::removeKeyTrigger(IKeyTrigger* trigger)
{
    // The list may hold the last reference, and the core still needs the trigger after it has been
    // removed there.
    P<IKeyTrigger> keep(trigger);
    m_keyTriggers->remove(trigger);
    if (m_coreWindow) {
        m_coreWindow->removeKeyTrigger(trigger);
    }
}

void CWindow::passKeyToTriggers(IKeyEvent* event)
{
    if (m_coreWindow) {
        m_coreWindow->passKeyToTriggers(event);
    }
}

void CWindow::releaseAllKeys(std::int32_t argument)
{
    if (m_coreWindow) {
        m_coreWindow->releaseAllKeys(argument);
    }
}

void CWindow::notifyWindowRectListeners()
{
    notifySnapshot(m_windowRectListeners,
                   [this](IWindowRectListener* listener) { listener->windowRectChanged(self()); });
}

// Position, size and bounds follow one order: core, layout base, then listeners, who thus read the
// new values. They are notified even if nothing changed, unlike in placeAt.
void CWindow::setPosition(CPoint position)
{
    if (m_coreWindow) {
        m_coreWindow->setPosition(position);
    }
    CLayoutGroup::setPosition(position);
    notifyWindowRectListeners();
}

void CWindow::setSize(CSize size)
{
    if (m_coreWindow) {
        m_coreWindow->setSize(size);
    }
    CLayoutGroup::setSize(size);
    notifyWindowRectListeners();
}

void CWindow::setBounds(const CRect& bounds)
{
    if (m_coreWindow) {
        m_coreWindow->setBounds(bounds);
    }
    CLayoutGroup::setBounds(bounds);
    notifyWindowRectListeners();
}

void CWindow::resetLayoutFlags()
{
    if (m_coreWindow) {
        m_coreWindow->resetLayoutFlags();
    }
    CLayoutGroup::resetLayoutFlags();
}

bool CWindow::refineLayoutHints(std::int32_t pass)
{
    // Both results are computed before they are joined, so the layout base gets its pass even when
    // the core has already reported a change.
    bool core = m_coreWindow && m_coreWindow->refineLayoutHints();
    bool group = CLayoutGroup::refineLayoutHints(pass);
    return core || group;
}

void CWindow::finishLayout()
{
    if (m_coreWindow) {
        m_coreWindow->finishLayout();
    }
    CLayoutGroup::finishLayout();
}

// Used for placing during layout. The bounds are compared before and after, so listeners are not
// disturbed when a layout run leaves the window where it was.
void CWindow::placeAt(CPoint position)
{
    CRect before = getBounds();
    if (m_coreWindow) {
        m_coreWindow->setBoundsIfChanged(position);
    }
    CLayoutGroup::placeAt(position);
    if (!(getBounds() == before)) {
        notifyWindowRectListeners();
    }
}

void CWindow::setLayoutHints(const LayoutHints& hints)
{
    if (m_coreWindow) {
        m_coreWindow->setLayoutHints(hints);
    }
    CLayoutGroup::setLayoutHints(hints);
}

// Builds the hints in three steps: the layout base, combined with the core's defaults, then the
// adjuster for this kind. The adjuster comes last and can override the rest; a kind outside 0 to 2
// has none.
LayoutHints CWindow::computeLayoutHints(std::int32_t kind)
{
    LayoutHints hints = CLayoutGroup::computeLayoutHints(kind);
    if (m_coreWindow) {
        hints = LayoutHints::combine(hints, m_coreWindow->getDefaultLayoutHints(kind));
    }
    if (kind >= 0 && kind <= 2) {
        if (auto* adjuster = dynamicCast<ILayoutHintAdjuster>(m_hintAdjusters[kind].get())) {
            adjuster->adjustLayoutHints(self(), &hints);
        }
    }
    return hints;
}

bool CWindow::hasSizeConstraint()
{
    bool group = CLayoutGroup::hasSizeConstraint();
    return group || (m_coreWindow && m_coreWindow->hasSizeConstraint());
}

// The core comes second and sees the size as already limited by the layout, so it has the last
// word.
void CWindow::constrainSize(CSize* size)
{
    CLayoutGroup::constrainSize(size);
    if (m_coreWindow) {
        m_coreWindow->constrainSize(size);
    }
}

// Raises the core window and then this window's entry in the parent's stacking order, so that both
// agree on what is on top.
void CWindow::bringToFront()
{
    if (m_coreWindow) {
        m_coreWindow->bringToFront();
    }
    if (m_parentWindow) {
        m_parentWindow->raiseChild(self());
    }
}

// Converts only the size from window to client measure and passes both flags through unchanged;
// toOuterLayoutHints goes the other way.
LayoutHints CWindow::toInnerLayoutHints(const LayoutHints& hints)
{
    CSize size = windowToClientSize({hints.width, hints.height});
    return {size.width, size.height, hints.horizontalFlag, hints.verticalFlag};
}

LayoutHints CWindow::toOuterLayoutHints(const LayoutHints& hints)
{
    CSize size = clientToWindowSize({hints.width, hints.height});
    return {size.width, size.height, hints.horizontalFlag, hints.verticalFlag};
}

} // namespace orvo::gui
