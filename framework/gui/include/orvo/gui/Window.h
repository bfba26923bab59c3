#pragma once

// The portable half of a window: it keeps every property and can exist
// without a native window. Setters store and forward to the core window when
// there is one; getters answer from the portable window.

#include "orvo/CallbackList.h"
#include "orvo/Enumerators.h"
#include "orvo/FrailArray.h"
#include "orvo/ObservableValueList.h"
#include "orvo/String.h"
#include "orvo/gui/Events.h"
#include "orvo/gui/Layout.h"
#include "orvo/gui/Listeners.h"
#include "orvo/gui/Resources.h"

#include <cstdint>
#include <typeinfo>

namespace orvo {
class IKeyTrigger;
} // namespace orvo

namespace orvo::gui {

class ICoreWindow;
class IWindowSystem;

// Callback lists of a window: list A gets the wheel events, list B the keys.
using WheelCallbackList = TCallbackList<IMouseWheelEvent*>;
using KeyCallbackList = TCallbackList<IKeyEvent*>;

// The object given to setParentObject: it knows the Tab order of windows.
class ITabParentObject : public virtual IBase {
public:
    virtual P<IWindow> getFirstWindow(IWindow* window) = 0;
    // After and before `window`; null at the end.
    virtual P<IWindow> getNextWindow(IWindow* window) = 0;
    virtual P<IWindow> getLastWindow(IWindow* window) = 0;
    virtual P<IWindow> getPreviousWindow(IWindow* window) = 0;
};

// Adjusts the hints a window computes for one kind.
class ILayoutHintAdjuster : public virtual IBase {
public:
    virtual void adjustLayoutHints(IWindow* window, LayoutHints* hints) = 0;
};

class IWindow : public virtual ILayoutGroup {
public:
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    virtual void setOwner(IBase* owner) = 0;
    virtual P<IBase> getOwner() = 0;
    // Colours are Windows colour values; the getters answer false when unset.
    virtual void setTextColour(std::uint32_t colour) = 0;
    virtual void resetTextColour() = 0;
    virtual bool getTextColour(std::uint32_t* colour) = 0;
    virtual void setBackgroundColour(std::uint32_t colour) = 0;
    virtual void resetBackgroundColour() = 0;
    virtual bool getBackgroundColour(std::uint32_t* colour) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual bool isShownOnScreen() = 0;
    // Relative to the frame window the window lies in.
    virtual CRect getBoundsInFrame() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setFocus() = 0;
    virtual bool hasFocus() = 0;
    virtual void setSkin(const String& skin) = 0;
    virtual void setHintAdjuster(std::int32_t kind, IBase* adjuster) = 0;
    virtual P<IBase> getHintAdjuster(std::int32_t kind) = 0;
    // An ITabParentObject for Tab navigation.
    virtual void setParentObject(IBase* parentObject) = 0;
    virtual P<IBase> getParentObject() = 0;
    // The parent object's first, next, last and previous window from this one.
    virtual P<IWindow> queryParentObject1() = 0;
    virtual P<IWindow> getNextTabWindow() = 0;
    virtual P<IWindow> queryParentObject3() = 0;
    virtual P<IWindow> getPreviousTabWindow() = 0;

    // Without a core window: (0, 0, size) and the sizes unchanged.
    virtual CRect getClientRect() = 0;
    virtual CSize clientToWindowSize(CSize size) = 0;
    virtual CSize contentToWindowSize(CSize size) = 0;
    virtual CSize windowToClientSize(CSize size) = 0;
    virtual CPoint getChildOrigin(CPoint point) = 0;
    virtual CPoint getClientOffset() = 0;

    // Listener families: add (frail), add owned, remove, enumerate.
    virtual void addMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual void addOwnedMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual bool removeMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual P<IFrailEnum> enumMouseCrossListeners() = 0;
    virtual void addMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual void addOwnedMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual bool removeMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual P<IFrailEnum> enumMouseMoveListeners() = 0;
    virtual void addMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual void addOwnedMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual bool removeMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual P<IFrailEnum> enumMouseButtonListeners() = 0;
    virtual void addMouseDragListener(IMouseDragListener* listener) = 0;
    virtual void addOwnedMouseDragListener(IMouseDragListener* listener) = 0;
    virtual bool removeMouseDragListener(IMouseDragListener* listener) = 0;
    virtual P<IFrailEnum> enumMouseDragListeners() = 0;
    virtual void addTouchListener(ITouchListener* listener) = 0;
    virtual void addOwnedTouchListener(ITouchListener* listener) = 0;
    virtual bool removeTouchListener(ITouchListener* listener) = 0;
    virtual P<IFrailEnum> enumTouchListeners() = 0;
    virtual void addGestureListener(IGestureListener* listener) = 0;
    virtual void addOwnedGestureListener(IGestureListener* listener) = 0;
    virtual bool removeGestureListener(IGestureListener* listener) = 0;
    virtual P<IFrailEnum> enumGestureListeners() = 0;

    virtual WheelCallbackList* getCallbackListA() = 0;
    virtual KeyCallbackList* getCallbackListB() = 0;

    // Null without a core window.
    virtual P<ICoreWindow> getWin32Window() = 0;
    virtual P<ICoreWindow> getNativeWindow() = 0;
    virtual bool hasCoreWindow() = 0;
    virtual void destroyCoreWindow() = 0;
    virtual void createCoreWindow() = 0;
    // The core window's native window is gone.
    virtual void nativeWindowDestroyed() = 0;
    virtual void refreshWindowSystem() = 0;

    // A child joins the group (null: this window's own) and is linked when
    // this window is.
    virtual void addChild(IWindow* child, ILayoutGroup* group) = 0;
    virtual bool removeChild(IWindow* child) = 0;
    virtual void removeAllChildren() = 0;
    virtual P<IWindow> findWindowConst(const String& name, bool recursive) = 0;
    // Children before grandchildren.
    virtual P<IWindow> findWindow(const String& name, bool recursive) = 0;
    // In the order they were added.
    virtual P<IEnum> enumChildren() = 0;
    // Bottom (first) to top, and top down.
    virtual P<IEnum> enumStackedChildren() = 0;
    virtual P<IEnum> enumStackedChildrenFromTop() = 0;
    // Null for a top-level window.
    virtual P<IWindow> getParentWindow() = 0;
    virtual void detachFromParent() = 0;
    virtual void setParentWindow(IWindow* parent) = 0;
    virtual void clearParentWindow(IWindow* parent) = 0;
    virtual void raiseChild(IWindow* child) = 0;

    // Null: the whole window.
    virtual void redrawNow(const CRect* rect, bool flag) = 0;
    virtual void redraw(const CRect* rect, bool flag) = 0;
    virtual void update() = 0;
    // Null: the default GUI font.
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    virtual P<IFont> getDefaultFont() = 0;
    virtual CSize measureTextWithFont(const String& text, IFont* font, bool flag) = 0;
    virtual void setAttachedObject(IBase* object) = 0;
    virtual P<IBase> getAttachedObject() = 0;

    virtual void addFileDropListener(IFileDropListener* listener) = 0;
    virtual void addOwnedFileDropListener(IFileDropListener* listener) = 0;
    virtual bool removeFileDropListener(IFileDropListener* listener) = 0;
    virtual P<IFrailEnum> enumFileDropListeners() = 0;
    virtual bool setAcceptFiles(bool accept) = 0;
    virtual bool getAcceptFiles() = 0;
    // Called by the core window when the native window gains or loses focus.
    virtual void setFocused(bool focused) = 0;
    virtual void addFocusListener(IWindowFocusListener* listener) = 0;
    virtual void addOwnedFocusListener(IWindowFocusListener* listener) = 0;
    virtual bool removeFocusListener(IWindowFocusListener* listener) = 0;
    virtual P<IFrailEnum> enumFocusListeners() = 0;
    // A portable menu (IMenu), or null.
    virtual void setMenu(IBase* menu) = 0;
    virtual P<IBase> getMenu() = 0;
    virtual void setCursor(IMouseCursor* cursor) = 0;
    virtual P<IMouseCursor> getCursor() = 0;
    virtual void addDestructListener(IObjectDestructListener* listener) = 0;
    virtual void addOwnedDestructListener(IObjectDestructListener* listener) = 0;
    virtual bool removeDestructListener(IObjectDestructListener* listener) = 0;
    virtual void addDisplayLinkListener(IWindowDisplayLinkListener* listener) = 0;
    virtual void addOwnedDisplayLinkListener(IWindowDisplayLinkListener* listener) = 0;
    virtual bool removeDisplayLinkListener(IWindowDisplayLinkListener* listener) = 0;
    virtual P<IFrailEnum> enumDisplayLinkListeners() = 0;

    // Own: set explicitly (null inherits); effective: the one in use.
    virtual void setWindowSystem(IWindowSystem* system) = 0;
    virtual P<IWindowSystem> getOwnWindowSystem() = 0;
    virtual P<IWindowSystem> getWindowSystem() = 0;
    virtual void setChildWindowSystem(IWindowSystem* system) = 0;
    virtual P<IWindowSystem> getOwnChildWindowSystem() = 0;
    virtual P<IWindowSystem> getChildWindowSystem() = 0;
    virtual P<IBase> queryAttachedObject(const std::type_info& type) = 0;
    // Made on first request; "visible", "enabled", "skin", "window-caption".
    virtual P<IObservableValueList> getObservableProperties() = 0;

    virtual void addWindowRectListener(IWindowRectListener* listener) = 0;
    virtual void addOwnedWindowRectListener(IWindowRectListener* listener) = 0;
    virtual bool removeWindowRectListener(IWindowRectListener* listener) = 0;
    virtual P<IFrailEnum> enumWindowRectListeners() = 0;
    virtual void addVisibilityListener(IWindowVisibilityListener* listener) = 0;
    virtual void addOwnedVisibilityListener(IWindowVisibilityListener* listener) = 0;
    virtual bool removeVisibilityListener(IWindowVisibilityListener* listener) = 0;
    virtual P<IFrailEnum> enumVisibilityListeners() = 0;

    // The drop target is held frail, the drop-target listener strongly.
    virtual void setDropTarget(IBase* target) = 0;
    virtual void setDropTargetListener(IBase* listener) = 0;
    virtual PFrail<IBase> getDropTarget() = 0;
    virtual void setToolTip(const String& text) = 0;
    virtual String getToolTip() = 0;
    virtual void addKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual void removeKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual P<IEnum> enumKeyTriggers() = 0;
    // Passes on to the key triggers of this window and its ancestors.
    virtual void passKeyToTriggers(IKeyEvent* event) = 0;
    virtual void releaseAllKeys(std::int32_t argument) = 0;
};

// A window that frames its children on the screen (FrameWindow.h).
class IFrameWindow;

} // namespace orvo::gui
