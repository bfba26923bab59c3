/*
 * Window state lives in the members here, so most plain getters answer from a field without asking
 * the platform and work with or without a core window. The core window comes from makeCoreWindow,
 * which hands it over through setCoreWindow, and hasCoreWindow then turns true. Its end runs
 * through destroyCoreWindow, whether the portable side asks for it or the native side reports it
 * gone. Children are kept in two arrays, one for the tree and one for the stacking order.
 * Listeners sit in lists that the core side can walk through the enum methods.
 */
#pragma once

// The portable window: a layout group that mirrors every window property,
// keeps the child tree, the stacking order and the listener lists, and holds
// a core window while it is linked into a tree whose parent has one. The
// subclass makes the core window (makeCoreWindow). GUI thread only.

#include "orvo/Array.h"
#include "orvo/ListenerList.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CLayoutGroup.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Window.h"
#include "orvo/gui/WindowSystem.h"

#include <cstdint>

namespace orvo::gui {

// The interfaces are virtual bases so that a subclass can add a more special one, such as
// ICanvasWindow, which itself derives virtually from IWindow, and still hold a single IWindow that
// these overrides serve. The class stays abstract until a subclass supplies makeCoreWindow.
class CWindow : public CLayoutGroup, public virtual IWindow, public virtual IValueListListener {
public:
    // "visible" and "enabled" of the properties (both true by default) give
    // the start state; the window system, when given, is the window's own.
    explicit CWindow(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr);
    ~CWindow() override;

    // IWindow
    void setText(const String& text) override;
    String getText() override;
    void setOwner(IBase* owner) override;
    P<IBase> getOwner() override { return m_owner; }
    void setTextColour(std::uint32_t colour) override;
    void resetTextColour() override;
    bool getTextColour(std::uint32_t* colour) override;
    void setBackgroundColour(std::uint32_t colour) override;
    void resetBackgroundColour() override;
    bool getBackgroundColour(std::uint32_t* colour) override;
    void setVisible(bool visible) override;
    // This is the window's own flag, not the state on the screen: a child set visible inside a
    // hidden parent still returns true here. Callers that need the real state ask isShownOnScreen.
    bool isVisible() override { return m_visible; }
    bool isShownOnScreen() override;
    CRect getBoundsInFrame() override;
    void setEnabled(bool enabled) override;
    // The window's own flag as well; the parent's enabled state is not looked at here.
    bool isEnabled() override { return m_enabled; }
    void setFocus() override;
    // Answers from the stored flag, so it is only as current as the last update of m_focused; the
    // platform is not asked.
    bool hasFocus() override { return m_focused; }
    void setSkin(const String& skin) override;
    void setHintAdjuster(std::int32_t kind, IBase* adjuster) override;
    P<IBase> getHintAdjuster(std::int32_t kind) override;
    void setParentObject(IBase* parentObject) override;
    P<IBase> getParentObject() override { return m_parentObject; }
    P<IWindow> queryParentObject1() override;
    P<IWindow> getNextTabWindow() override;
    P<IWindow> queryParentObject3() override;
    P<IWindow> getPreviousTabWindow() override;
    CRect getClientRect() override;
    CSize clientToWindowSize(CSize size) override;
    CSize contentToWindowSize(CSize size) override;
    CSize windowToClientSize(CSize size) override;
    CPoint getChildOrigin(CPoint point) override;
    CPoint getClientOffset() override;

    void addMouseCrossListener(IMouseCrossListener* listener) override;
    void addOwnedMouseCrossListener(IMouseCrossListener* listener) override;
    bool removeMouseCrossListener(IMouseCrossListener* listener) override;
    P<IFrailEnum> enumMouseCrossListeners() override { return m_mouseCrossListeners.getEnum(); }
    void addMouseMoveListener(IMouseMoveListener* listener) override;
    void addOwnedMouseMoveListener(IMouseMoveListener* listener) override;
    bool removeMouseMoveListener(IMouseMoveListener* listener) override;
    P<IFrailEnum> enumMouseMoveListeners() override { return m_mouseMoveListeners.getEnum(); }
    void addMouseButtonListener(IMouseButtonListener* listener) override;
    void addOwnedMouseButtonListener(IMouseButtonListener* listener) override;
    bool removeMouseButtonListener(IMouseButtonListener* listener) override;
    P<IFrailEnum> enumMouseButtonListeners() override { return m_mouseButtonListeners.getEnum(); }
    void addMouseDragListener(IMouseDragListener* listener) override;
    void addOwnedMouseDragListener(IMouseDragListener* listener) override;
    bool removeMouseDragListener(IMouseDragListener* listener) override;
    P<IFrailEnum> enumMouseDragListeners() override { return m_mouseDragListeners.getEnum(); }
    void addTouchListener(ITouchListener* listener) override;
    void addOwnedTouchListener(ITouchListener* listener) override;
    bool removeTouchListener(ITouchListener* listener) override;
    P<IFrailEnum> enumTouchListeners() override { return m_touchListeners.getEnum(); }
    void addGestureListener(IGestureListener* listener) override;
    void addOwnedGestureListener(IGestureListener* listener) override;
    bool removeGestureListener(IGestureListener* listener) override;
    P<IFrailEnum> enumGestureListeners() override { return m_gestureListeners.getEnum(); }
    // Hands out the address of a member, so the pointer is good for as long as the window lives
    // and the caller must not delete it. The same holds for getCallbackListB.
    WheelCallbackList* getCallbackListA() override { return &m_callbackListA; }
    KeyCallbackList* getCallbackListB() override { return &m_callbackListB; }

    P<ICoreWindow> getWin32Window() override;
    P<ICoreWindow> getNativeWindow() override;
    bool hasCoreWindow() override { return m_coreWindow != nullptr; }
    void destroyCoreWindow() override;
    void createCoreWindow() override;
    // The native side going first takes the same path as a wanted destruction. destroyCoreWindow
    // is virtual, so an override of it runs here too and has to cope with a native window that is
    // already gone.
    void nativeWindowDestroyed() override { destroyCoreWindow(); }
    void refreshWindowSystem() override;
    void addChild(IWindow* child, ILayoutGroup* group) override;
    bool removeChild(IWindow* child) override;
    void removeAllChildren() override;
    P<IWindow> findWindowConst(const String& name, bool recursive) override
    {
        // Forwards to the virtual findWindow, so a subclass that changes the search overrides that
        // one method and both entries follow.
        return findWindow(name, recursive);
    }
    P<IWindow> findWindow(const String& name, bool recursive) override;
    P<IEnum> enumChildren() override { return m_children->getEnum(); }
    // Walks the stacking array from its first entry to its last. With A, B, C stored it gives A,
    // B, C, while enumStackedChildrenFromTop reads the same array backwards and gives C, B, A; the
    // last entry therefore counts as the topmost.
    P<IEnum> enumStackedChildren() override { return m_stackingOrder->getEnum(); }
    P<IEnum> enumStackedChildrenFromTop() override { return m_stackingOrder->getReverseEnum(); }
    // Wraps the raw m_parentWindow in a P for the caller, so the pointer must still be valid at
    // this moment, or null for a window without a parent.
    P<IWindow> getParentWindow() override { return m_parentWindow; }
    void detachFromParent() override;
    void setParentWindow(IWindow* parent) override;
    void clearParentWindow(IWindow* parent) override;
    void raiseChild(IWindow* child) override;
    void redrawNow(const CRect* rect, bool flag) override;
    void redraw(const CRect* rect, bool flag) override;
    void update() override;
    void setFont(IFont* font) override;
    // Returns the stored font alone, with no fallback to getDefaultFont, so callers must allow for
    // null.
    P<IFont> getFont() override { return m_font; }
    P<IFont> getDefaultFont() override;
    CSize measureTextWithFont(const String& text, IFont* font, bool flag) override;
    // Replaces the object held before and drops the window's reference to it; null just lets go.
    void setAttachedObject(IBase* object) override { m_attachedObject = object; }
    P<IBase> getAttachedObject() override { return m_attachedObject; }
    void addFileDropListener(IFileDropListener* listener) override;
    void addOwnedFileDropListener(IFileDropListener* listener) override;
    bool removeFileDropListener(IFileDropListener* listener) override;
    P<IFrailEnum> enumFileDropListeners() override { return m_fileDropListeners.getEnum(); }
    bool setAcceptFiles(bool accept) override;
    bool getAcceptFiles() override { return m_acceptFiles; }
    void setFocused(bool focused) override;
    void addFocusListener(IWindowFocusListener* listener) override;
    void addOwnedFocusListener(IWindowFocusListener* listener) override;
    bool removeFocusListener(IWindowFocusListener* listener) override;
    P<IFrailEnum> enumFocusListeners() override { return m_focusListeners.getEnum(); }
    void setMenu(IBase* menu) override;
    P<IBase> getMenu() override { return m_menu; }
    void setCursor(IMouseCursor* cursor) override;
    P<IMouseCursor> getCursor() override { return m_cursor; }
    void addDestructListener(IObjectDestructListener* listener) override
    {
        // Weak: the list does not keep the listener alive, so its owner must see to its lifetime.
        // The owned variant below adds it strongly instead, for listeners nobody else holds.
        m_destructListeners.addWeak(listener);
    }
    void addOwnedDestructListener(IObjectDestructListener* listener) override
    {
        m_destructListeners.addStrong(listener);
    }
    bool removeDestructListener(IObjectDestructListener* listener) override
    {
        // One removal serves both ways of adding, since weak and strong entries share the list.
        return m_destructListeners.removeListener(listener);
    }
    void addDisplayLinkListener(IWindowDisplayLinkListener* listener) override
    {
        // Changes just the list and tells the core window nothing, so a new listener is noticed
        // when the list is next walked.
        m_displayLinkListeners.addWeak(listener);
    }
    void addOwnedDisplayLinkListener(IWindowDisplayLinkListener* listener) override
    {
        m_displayLinkListeners.addStrong(listener);
    }
    bool removeDisplayLinkListener(IWindowDisplayLinkListener* listener) override
    {
        return m_displayLinkListeners.removeListener(listener);
    }
    P<IFrailEnum> enumDisplayLinkListeners() override { return m_displayLinkListeners.getEnum(); }
    void setWindowSystem(IWindowSystem* system) override;
    P<IWindowSystem> getOwnWindowSystem() override { return m_ownWindowSystem; }
    // Gives the stored window system without climbing to the parent or asking for a default, so a
    // change further up shows here after m_windowSystem has been updated. getOwnWindowSystem gives
    // the one set for this window itself.
    P<IWindowSystem> getWindowSystem() override { return m_windowSystem; }
    void setChildWindowSystem(IWindowSystem* system) override;
    P<IWindowSystem> getOwnChildWindowSystem() override { return m_ownChildWindowSystem; }
    P<IWindowSystem> getChildWindowSystem() override { return m_childWindowSystem; }
    P<IBase> queryAttachedObject(const std::type_info& type) override;
    P<IObservableValueList> getObservableProperties() override;
    void addWindowRectListener(IWindowRectListener* listener) override;
    void addOwnedWindowRectListener(IWindowRectListener* listener) override;
    bool removeWindowRectListener(IWindowRectListener* listener) override;
    P<IFrailEnum> enumWindowRectListeners() override { return m_windowRectListeners.getEnum(); }
    void addVisibilityListener(IWindowVisibilityListener* listener) override
    {
        // As with the display link listeners, nothing beyond the list is touched.
        m_visibilityListeners.addWeak(listener);
    }
    void addOwnedVisibilityListener(IWindowVisibilityListener* listener) override
    {
        m_visibilityListeners.addStrong(listener);
    }
    bool removeVisibilityListener(IWindowVisibilityListener* listener) override
    {
        return m_visibilityListeners.removeListener(listener);
    }
    P<IFrailEnum> enumVisibilityListeners() override { return m_visibilityListeners.getEnum(); }
    void setDropTarget(IBase* target) override;
    void setDropTargetListener(IBase* listener) override;
    // A PFrail, unlike the P of the neighbouring getters: the target may be held without a
    // reference, so the caller must not count on the window to keep it alive.
    PFrail<IBase> getDropTarget() override { return m_dropTarget; }
    void setToolTip(const String& text) override;
    String getToolTip() override { return m_toolTip; }
    void addKeyTrigger(IKeyTrigger* trigger) override;
    void removeKeyTrigger(IKeyTrigger* trigger) override;
    P<IEnum> enumKeyTriggers() override { return m_keyTriggers->getEnum(); }
    void passKeyToTriggers(IKeyEvent* event) override;
    void releaseAllKeys(std::int32_t argument) override;

    // ILayoutItem: the core window takes part in every step.
    void setPosition(CPoint position) override;
    void setSize(CSize size) override;
    void setBounds(const CRect& bounds) override;
    void resetLayoutFlags() override;
    bool refineLayoutHints(std::int32_t pass) override;
    void finishLayout() override;
    void placeAt(CPoint position) override;
    void setLayoutHints(const LayoutHints& hints) override;
    LayoutHints computeLayoutHints(std::int32_t kind) override;
    bool hasSizeConstraint() override;
    void constrainSize(CSize* size) override;
    void bringToFront() override;

    // IValueListListener: events of the observable properties only.
    void valueChanged(IObservableValueList* list, const String& name) override;
    void valueAdded(IObservableValueList* list, const String& name) override;
    void valueRemoved(IObservableValueList* list, const String& name) override;
    void valuesCleared(IObservableValueList* list) override;

    // CLayoutGroup hooks: the children live in the client area.
    LayoutHints toInnerLayoutHints(const LayoutHints& hints) override;
    LayoutHints toOuterLayoutHints(const LayoutHints& hints) override;
    void dispose() override;

    // The start properties (an empty list is made on first request).
    virtual P<IValueList> getProperties();
    // Data, text, and the parent's addChild with the group.
    void initialise(const String& text, IWindow* parent, ILayoutGroup* group, IBase* data);

protected:
    // Stores a new core window for this window (its class and factory).
    virtual void makeCoreWindow() = 0;
    // This and the next two are virtual with a base version, so an override that leaves out the
    // base call also drops whatever CWindow does at that step.
    virtual void onCoreWindowCreated();
    virtual void onCoreWindowDestroying();
    virtual void releaseCoreWindow();
    // A top-level window links itself: its own window systems, then
    // makeCoreWindow and the cascade to the children.
    void linkTopLevel();
    // The way for a subclass to store its core window, as the field is private. It swaps the
    // pointer and does nothing else: the previous core window is not told, and null makes
    // hasCoreWindow false.
    void setCoreWindow(ICoreWindow* core) { m_coreWindow = core; }
    // Returns a reference to the member, not a copy. Code that calls something which may destroy
    // or replace the core window should take its own P first, or the pointer changes under it.
    const P<ICoreWindow>& coreWindow() const { return m_coreWindow; }

private:
    // Picks the IWindow base explicitly where this could also pass as a layout group. The cast can
    // change the address, so windows are to be compared as IWindow pointers.
    IWindow* self() { return static_cast<IWindow*>(this); }
    void notifyWindowRectListeners();
    P<IWindow> tabNeighbour(int operation);

    String m_text = "";
    P<IBase> m_owner;
    bool m_visible = true;
    bool m_enabled = true;
    // Raw and uncounted, so a child does not keep its parent alive. It has to be cleared before
    // the parent goes, or getParentWindow would touch a dead object.
    IWindow* m_parentWindow = nullptr;
    // Null exactly while hasCoreWindow is false; code that forwards to it must test it first.
    P<ICoreWindow> m_coreWindow;
    // Callers can walk either this array or m_stackingOrder, so a child belongs in both, and
    // adding or removing must keep them in step. The enum methods use both without a null check,
    // so they must exist before the first call.
    P<IArray> m_children;
    P<IArray> m_stackingOrder;
    TFrailArray<IMouseCrossListener> m_mouseCrossListeners;
    TFrailArray<IMouseMoveListener> m_mouseMoveListeners;
    TFrailArray<IMouseDragListener> m_mouseDragListeners;
    TFrailArray<IMouseButtonListener> m_mouseButtonListeners;
    TFrailArray<ITouchListener> m_touchListeners;
    TFrailArray<IGestureListener> m_gestureListeners;
    TFrailArray<IFileDropListener> m_fileDropListeners;
    bool m_acceptFiles = false;
    std::uint32_t m_textColour = 0;
    // Needed because 0 is also a value a caller may set: m_textColour 0 with this flag true is a
    // chosen colour, and 0 with it false means none was chosen. The background pair works alike.
    bool m_hasTextColour = false;
    std::uint32_t m_backgroundColour = 0;
    bool m_hasBackgroundColour = false;
    bool m_focused = false;
    P<IFont> m_font;
    // The window systems come in two pairs, one for this window and one for its children. The
    // "own" fields hold what was set on this window; the other two hold what is in force and must
    // be brought up to date when an own one changes.
    P<IWindowSystem> m_windowSystem;
    P<IWindowSystem> m_ownWindowSystem;
    P<IWindowSystem> m_childWindowSystem;
    P<IWindowSystem> m_ownChildWindowSystem;
    // A plain list that sends no events to the window; changes reported to valueChanged and its
    // siblings come from m_observableProperties.
    P<IValueList> m_properties;
    P<IBase> m_attachedObject;
    // A counted reference, unlike m_parentWindow. If the parent object also holds this window, the
    // two keep each other alive until one side lets go.
    P<IBase> m_parentObject;
    TFrailArray<IWindowFocusListener> m_focusListeners;
    P<IBase> m_menu;
    TFrailArray<IObjectDestructListener> m_destructListeners;
    TFrailArray<IWindowDisplayLinkListener> m_displayLinkListeners;
    P<CObservableValueList> m_observableProperties;
    TFrailArray<IWindowRectListener> m_windowRectListeners;
    TFrailArray<IWindowVisibilityListener> m_visibilityListeners;
    // Three slots, so 0 to 2 are the usable indexes. The kind callers pass is a signed 32-bit
    // number, and values such as -1 or 3 must not reach the subscript.
    P<IBase> m_hintAdjusters[3];
    WheelCallbackList m_callbackListA;
    KeyCallbackList m_callbackListB;
    P<IMouseCursor> m_cursor;
    PFrail<IBase> m_dropTarget;
    String m_toolTip = "";
    // Used by enumKeyTriggers without a null check, so the array must exist even while the window
    // has no triggers.
    P<IArray> m_keyTriggers;
};

} // namespace orvo::gui
