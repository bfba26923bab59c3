#pragma once

// The native half of every window of the toolkit. It subclasses its native
// window (a window property names the object, one shared procedure serves
// every window), offers each message to its message handlers, then to its
// message switch, and otherwise to the previous procedure. Notifications that
// Windows sends to a parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
// WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL) go on to the core window of the
// control that sent them. GUI thread only; no locks.

#include "orvo/FrailArray.h"
#include "orvo/KeyTriggerManager.h"
#include "orvo/ListenerList.h"
#include "orvo/gui/CGestureRecognizer.h"
#include "orvo/gui/Window.h"
#include "orvo/gui/win32/CDropTarget.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "orvo/gui/win32/IWin32WindowSystem.h"
#include "winapi/comctl32.h"
#include "winapi/shell32.h"

#include <cstdint>

namespace orvo::gui::win32 {

// Posted by a top-level core window to itself: apply the placement asked for
// while it was minimised.
constexpr winapi::UINT WM_CORE_APPLY_PLACEMENT = 4444;
// Posted to itself when a menu loop ends: the open menu is forgotten unless a
// chosen command waits in the queue.
constexpr winapi::UINT WM_CORE_MENU_LOOP_ENDED = 4446;

class CCoreWindow : public CObject, public virtual IWin32CoreWindow {
public:
    // The window property that holds the object.
    static const char16_t* const kThisProperty;

    // Subclasses `window` and copies the portable window's state into it.
    // Without a window system the background brush, the enter/leave tracking
    // and the optional entry points fall back to the window's own handling.
    // An owning core window destroys the native window with itself; one that
    // does not own it gives the window back its previous procedure.
    CCoreWindow(IWindow* portableWindow, IWin32WindowSystem* windowSystem, winapi::HWND window,
                bool ownsNativeWindow);
    // The light form, over a window the toolkit did not make: no window
    // property, no subclassing, no window system; only the colours come from
    // the portable window. installProcedure subclasses it when needed.
    struct Light {};
    CCoreWindow(Light, IWindow* portableWindow, winapi::HWND window);
    ~CCoreWindow() override;

    // The core window of a handle, or null.
    static CCoreWindow* fromHandle(winapi::HWND window);

    // ICoreWindow
    void setText(const String& text) override { setTextImpl(text); }
    String getText() override { return getTextImpl(); }
    void setOwner(IBase* owner) override { m_owner = owner; }
    void setTextColour(std::uint32_t colour) override;
    void resetTextColour() override;
    bool getTextColour(std::uint32_t* colour) override;
    void setBackgroundColour(std::uint32_t colour) override;
    void resetBackgroundColour() override;
    bool getBackgroundColour(std::uint32_t* colour) override;
    void setVisible(bool visible) override { setVisibleImpl(visible); }
    bool isVisible() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void setFocus() override;
    void setParentWindow(IBase* parentObject) override { m_parentObject = parentObject; }
    void setCursor(IMouseCursor* cursor) override;
    void setFont(IFont* font) override;
    P<IFont> getFont() override { return m_font; }
    P<IFont> getDefaultFont() override;
    CSize measureTextWithFont(const String& text, IFont* font, bool flag) override;
    void setPosition(CPoint position) override;
    CPoint getPosition() override { return getPositionImpl(); }
    void setSize(CSize size) override;
    CSize getSize() override { return getSizeImpl(); }
    void setBounds(const CRect& bounds) override;
    CRect getBounds() override { return getBoundsImpl(); }
    CRect getClientRect() override;
    CSize clientToWindowSize(CSize size) override { return clientToWindowSizeImpl(size); }
    CSize contentToWindowSize(CSize size) override { return contentToWindowSizeImpl(size); }
    CSize windowToClientSize(CSize size) override { return windowToClientSizeImpl(size); }
    CPoint getClientOffset() override;
    bool isShownOnScreen() override;
    void bringToFront() override { bringToFrontImpl(); }
    void setMenu(IBase* menu) override;
    void setMenuShown(bool shown) override;
    void redraw(const CRect* rect, bool flag) override;
    void update() override;
    void redrawNow(const CRect* rect, bool flag) override;
    P<ICoreWindow> getWin32Window() override { return getWin32WindowImpl(); }
    P<ICoreWindow> getNativeWindow() override { return getWin32WindowImpl(); }
    CPoint getScrollOrigin() override { return {0, 0}; }
    void resetLayoutFlags() override;
    bool refineLayoutHints() override { return refineLayoutHintsImpl(); }
    void finishLayout() override { finishLayoutImpl(); }
    void setBoundsIfChanged(CPoint position) override;
    void setLayoutHints(const LayoutHints& hints) override { m_layoutHints = hints; }
    LayoutHints getLayoutHints() override { return getLayoutHintsImpl(); }
    LayoutHints getDefaultLayoutHints(std::int32_t kind) override { return getDefaultLayoutHintsImpl(kind); }
    bool hasSizeConstraint() override { return hasSizeConstraintImpl(); }
    void constrainSize(CSize* size) override { constrainSizeImpl(size); }
    void setHintAdjuster(std::int32_t, IBase*) override {}
    void setSkin(const String&) override {}
    void onPropertyChanged(const String&) override {}
    void onPropertyAdded(const String&) override {}
    void onPropertyRemoved(const String&) override {}
    void onPropertiesCleared() override {}
    P<IBase> queryAttachedObject(const std::type_info&) override { return nullptr; }
    bool setAcceptFiles(bool accept) override;
    void setDropTarget(IDropTargetListener* listener) override;
    void setDropTargetListener(IDropTargetListener* listener) override;
    void setToolTip(const String& text) override;
    void addKeyTrigger(IKeyTrigger* trigger) override;
    void removeKeyTrigger(IKeyTrigger* trigger) override;
    void passKeyToTriggers(IKeyEvent* event) override;
    void releaseAllKeys(std::int32_t argument) override;

    // Text measuring for the controls' preferred sizes; a null font is the
    // DC's current one. (0, 0) and 0 when no DC can be had.
    CSize measureText(winapi::HFONT font, const char16_t* text, int count, bool useFontHeight);
    CSize measureString(winapi::HFONT font, const String& text);
    CSize measureTextInWindowFont(const String& text);
    std::int32_t getFontHeight(winapi::HFONT font, winapi::HDC dc);
    winapi::HFONT getFontHandle();

    void addMouseCrossListener(IMouseCrossListener* listener) override;
    void addOwnedMouseCrossListener(IMouseCrossListener* listener) override;
    bool removeMouseCrossListener(IMouseCrossListener* listener) override;
    void addMouseMoveListener(IMouseMoveListener* listener) override
    {
        m_mouseMoveListeners.addWeak(listener);
    }
    void addOwnedMouseMoveListener(IMouseMoveListener* listener) override
    {
        m_mouseMoveListeners.addStrong(listener);
    }
    bool removeMouseMoveListener(IMouseMoveListener* listener) override
    {
        return m_mouseMoveListeners.removeListener(listener);
    }
    void addMouseDragListener(IMouseDragListener* listener) override
    {
        m_mouseDragListeners.addWeak(listener);
    }
    void addOwnedMouseDragListener(IMouseDragListener* listener) override
    {
        m_mouseDragListeners.addStrong(listener);
    }
    bool removeMouseDragListener(IMouseDragListener* listener) override
    {
        return m_mouseDragListeners.removeListener(listener);
    }
    void addMouseButtonListener(IMouseButtonListener* listener) override
    {
        m_mouseButtonListeners.addWeak(listener);
    }
    void addOwnedMouseButtonListener(IMouseButtonListener* listener) override
    {
        m_mouseButtonListeners.addStrong(listener);
    }
    bool removeMouseButtonListener(IMouseButtonListener* listener) override
    {
        return m_mouseButtonListeners.removeListener(listener);
    }
    void addTouchListener(ITouchListener* listener) override
    {
        m_touchListeners.addWeak(listener);
        registerTouchWindow();
    }
    void addOwnedTouchListener(ITouchListener* listener) override
    {
        m_touchListeners.addStrong(listener);
        registerTouchWindow();
    }
    bool removeTouchListener(ITouchListener* listener) override
    {
        return m_touchListeners.removeListener(listener);
    }
    void addGestureListener(IGestureListener* listener) override { m_gestureListeners.addWeak(listener); }
    void addOwnedGestureListener(IGestureListener* listener) override
    {
        m_gestureListeners.addStrong(listener);
    }
    bool removeGestureListener(IGestureListener* listener) override
    {
        return m_gestureListeners.removeListener(listener);
    }
    void addFileDropListener(IFileDropListener* listener) override { m_fileDropListeners.addWeak(listener); }
    void addOwnedFileDropListener(IFileDropListener* listener) override
    {
        m_fileDropListeners.addStrong(listener);
    }
    bool removeFileDropListener(IFileDropListener* listener) override
    {
        return m_fileDropListeners.removeListener(listener);
    }
    void addFocusListener(IWindowFocusListener* listener) override { m_focusListeners.addWeak(listener); }
    void addOwnedFocusListener(IWindowFocusListener* listener) override
    {
        m_focusListeners.addStrong(listener);
    }
    bool removeFocusListener(IWindowFocusListener* listener) override
    {
        return m_focusListeners.removeListener(listener);
    }
    void addWindowRectListener(IWindowRectListener* listener) override
    {
        m_windowRectListeners.addWeak(listener);
    }
    void addOwnedWindowRectListener(IWindowRectListener* listener) override
    {
        m_windowRectListeners.addStrong(listener);
    }
    bool removeWindowRectListener(IWindowRectListener* listener) override
    {
        return m_windowRectListeners.removeListener(listener);
    }

    // IWin32CoreWindow
    winapi::HWND getHandle() override { return m_window; }
    std::int32_t allocateChildId() override { return ++m_nextChildId; }
    void setMouseInside(bool inside) override;
    void addMessageHandler(IWin32MessageHandler* handler) override { m_messageHandlers.addWeak(handler); }
    void addOwnedMessageHandler(IWin32MessageHandler* handler) override
    {
        m_messageHandlers.addStrong(handler);
    }
    bool removeMessageHandler(IWin32MessageHandler* handler) override
    {
        return m_messageHandlers.removeListener(handler);
    }
    void setStateFlag(bool defer) override { m_deferRectNotifications = defer; }
    bool getStateFlag() override { return m_deferRectNotifications; }

    bool isMouseInside() const { return m_mouseInside; }
    // The tool tip control, or null.
    winapi::HWND getToolTipWindow() const { return m_toolTipWindow; }
    // Tab navigation through the parent object, skipping windows that are
    // disabled or not on the screen; false when no window took the focus.
    bool focusNextWindow();
    bool focusPreviousWindow();
    IWindow* getPortableWindow() const { return m_portableWindow; }

    // The one procedure of every core window. No exception leaves it: one
    // that a handler throws is logged and the previous procedure answers.
    static winapi::LRESULT windowProc(winapi::HWND window, winapi::UINT message, winapi::WPARAM wParam,
                                      winapi::LPARAM lParam);

protected:
    // Message operations: true means handled, *result is then the answer.
    virtual bool onNcDestroy(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::LPARAM lParam);
    virtual bool onDestroy(winapi::LRESULT* result);
    virtual bool onThemeChanged(winapi::LRESULT*) { return false; }
    virtual bool onDrawItem(winapi::LRESULT* result, winapi::DRAWITEMSTRUCT* item);
    virtual bool drawItem(winapi::LRESULT*, winapi::DRAWITEMSTRUCT*) { return false; }
    virtual bool onCommand(winapi::LRESULT* result, std::int32_t code, std::int32_t id, winapi::HWND control);
    virtual bool handleCommand(winapi::LRESULT*, std::int32_t, std::int32_t) { return false; }
    virtual bool onCtlColorMessage(winapi::LRESULT* result, winapi::UINT message, winapi::HDC dc,
                                   winapi::HWND control);
    // A control's own colours: not handled unless the window has a colour.
    virtual bool onCtlColor(winapi::LRESULT* result, winapi::UINT message, winapi::HDC dc,
                            winapi::HWND control);
    virtual bool eraseBackground(winapi::LRESULT* result, winapi::HDC dc);
    virtual bool onMouseMove(winapi::LRESULT* result, winapi::WPARAM keys, std::int32_t x, std::int32_t y);
    // Button messages: press, release and click kinds, drags and the
    // "window-caption" strip that moves the top-level window.
    virtual bool onMouseButton(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                               std::int32_t x, std::int32_t y);
    // The position in screen coordinates.
    virtual bool onMouseWheel(winapi::LRESULT* result, std::int32_t keys, std::int32_t delta, std::int32_t x,
                              std::int32_t y);
    virtual bool onCaptureChanged(winapi::LRESULT* result, winapi::HWND gaining);
    virtual bool onKey(winapi::LRESULT* result, winapi::WPARAM virtualKey, bool down, std::int32_t repeat);
    virtual bool onMouseLeave(winapi::LRESULT* result);
    // WM_TOUCH, WM_GESTURE and WM_GESTURENOTIFY to the touch and gesture
    // listeners; never handled. Without the optional entry points they do nothing.
    virtual bool onTouch(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::LPARAM lParam);
    virtual bool onGesture(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::LPARAM lParam);
    virtual bool onGestureNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::LPARAM lParam);
    // Looks up the six touch and gesture entry points of "User32.dll".
    void loadTouchFunctions();
    // WM_DROPFILES: the files as URIs to the file-drop listeners while the
    // window accepts files; the drop is finished in every case.
    virtual bool onDropFiles(winapi::LRESULT* result, winapi::HDROP drop);
    virtual bool onNotify(winapi::LRESULT* result, winapi::WPARAM wParam, winapi::NMHDR* header);
    virtual bool handleNotify(winapi::LRESULT*, winapi::WPARAM, winapi::NMHDR*) { return false; }
    virtual bool onSetFocus(winapi::LRESULT* result);
    virtual bool onKillFocus(winapi::LRESULT* result);
    virtual bool onInitMenu(winapi::LRESULT* result, winapi::HMENU menu);
    void forgetOpenMenuWithoutChoice();
    virtual bool onMove(winapi::LRESULT* result);
    virtual bool onSize(winapi::LRESULT* result, winapi::WPARAM type);
    virtual bool onSizing(winapi::LRESULT*, winapi::WPARAM, winapi::LPARAM) { return false; }
    virtual bool onEnterSizeMove(winapi::LRESULT* result);
    virtual bool onExitSizeMove(winapi::LRESULT* result);
    virtual bool onSetCursor(winapi::LRESULT* result, winapi::HWND window, std::int32_t hitTest,
                             std::int32_t mouseMessage);
    virtual bool reflectScroll(winapi::LRESULT* result, winapi::UINT message, std::int32_t code,
                               winapi::HWND control);
    virtual bool handleScroll(winapi::LRESULT*, winapi::UINT, std::int32_t, winapi::HWND) { return false; }
    virtual bool onWindowPosChanged(winapi::LRESULT*, winapi::LPARAM) { return false; }
    virtual bool onGetMinMaxInfo(winapi::LRESULT*, winapi::LPARAM) { return false; }
    // The message switch.
    virtual bool handleMessage(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam,
                               winapi::LPARAM lParam);
    virtual bool dispatchToMessageHandlers(winapi::LRESULT* result, winapi::UINT message,
                                           winapi::WPARAM wParam, winapi::LPARAM lParam);

    virtual P<ICoreWindow> getWin32WindowImpl();
    virtual bool refineLayoutHintsImpl() { return false; }
    virtual void finishLayoutImpl() {}
    virtual LayoutHints getLayoutHintsImpl() { return m_layoutHints; }
    virtual LayoutHints getDefaultLayoutHintsImpl(std::int32_t) { return {}; }
    virtual bool hasSizeConstraintImpl() { return false; }
    virtual void constrainSizeImpl(CSize*) {}
    virtual bool onWindowPosChanging(winapi::LRESULT* result, winapi::WINDOWPOS* position);
    virtual CPoint getPositionImpl();
    virtual CSize getSizeImpl();
    virtual CRect getBoundsImpl();
    virtual CSize clientToWindowSizeImpl(CSize size);
    virtual CSize contentToWindowSizeImpl(CSize size) { return clientToWindowSizeImpl(size); }
    virtual CSize windowToClientSizeImpl(CSize size);
    virtual void bringToFrontImpl();
    // SetWindowPos that forces sizes above 32766 through WM_WINDOWPOSCHANGING
    // and leaves a minimised top-level window alone until it is restored.
    winapi::BOOL setWindowPos(winapi::HWND after, int x, int y, int width, int height, winapi::UINT flags);
    // The window rectangle; a minimised top-level window's from before.
    winapi::RECT getWindowRectTracked();
    void applyDeferredPlacement();
    virtual void setTextImpl(const String& text);
    virtual String getTextImpl();
    virtual void setVisibleImpl(bool visible);

    // A 16-bit mouse coordinate of a message widened next to the cursor's
    // position, so that points left of or above a capturing window are
    // negative.
    void pointFromMessage(winapi::LPARAM lParam, std::int32_t* x, std::int32_t* y);
    void notifyWindowRectListeners();
    void notifyFocusListeners();
    // While set, the window's own moves and sizes notify nobody.
    void setMovingByProgram(bool moving) { m_movingByProgram = moving; }
    // A light core window's subclass: installed once; removed only while it
    // is still the installed procedure.
    void installProcedure();
    void removeProcedure();
    // The background brush: the window system's shared one, or one of the
    // window's own without a window system.
    winapi::HBRUSH ensureBackgroundBrush();
    // Appends the entries that are I, each held as the portable window holds it.
    template <class I> static void copyListeners(TFrailArray<I>& list, P<IFrailEnum> entries)
    {
        if (!entries) {
            return;
        }
        while (entries->hasNext()) {
            FrailEntry entry = entries->next();
            if (I* listener = dynamicCast<I>(entry.get())) {
                if (entry.isStrong()) {
                    list.addStrong(listener);
                } else {
                    list.addWeak(listener);
                }
            }
        }
    }

private:
    // The portable window's text and background colours, when it has them.
    void copyColours();
    bool isTopLevel();
    bool isMinimised();
    void dropBackgroundBrush();
    void startMouseTracking();
    void stopMouseTracking();
    // Gives the native window its previous procedure back, or, when another
    // subclass sits on top, only makes this procedure forward.
    void unsubclass();
    IBase* eventSource() const;
    // The caption height of "window-caption", 0 without (or with a bad) value.
    std::int32_t captionHeight();
    void startCaptionMove();
    bool focusNeighbour(bool forward);
    void notifyDragListeners(int phase, CPoint position, bool cancelled);
    // Whether the drag's button is still down (out-of-range buttons count as down).
    bool dragButtonHeld() const;
    // Null: none. A failing RegisterDragDrop leaves the window without one.
    void registerDropTarget(IDropTargetListener* listener, bool owned);
    void revokeDropTarget();
    // RegisterTouchWindow while touch listeners exist; never undone.
    void registerTouchWindow();

    winapi::HWND m_window;
    P<IBase> m_owner;
    std::int32_t m_nextChildId = 1000;
    bool m_ownsNativeWindow;
    IWindow* m_portableWindow;
    P<IWin32WindowSystem> m_windowSystem;
    bool m_mouseInside = false;
    bool m_trackingMouse = false;
    LayoutHints m_layoutHints;
    TFrailArray<IMouseMoveListener> m_mouseMoveListeners;
    TFrailArray<IMouseDragListener> m_mouseDragListeners;
    TFrailArray<IMouseButtonListener> m_mouseButtonListeners;
    TFrailArray<IMouseCrossListener> m_mouseCrossListeners;
    TFrailArray<ITouchListener> m_touchListeners;
    TFrailArray<IGestureListener> m_gestureListeners;
    // The touch entry points, null where missing; the recognizer exists only
    // during a touch sequence; the running gesture's last point and argument.
    struct TouchFunctions {
        decltype(&winapi::GetTouchInputInfo) getTouchInputInfo = nullptr;
        decltype(&winapi::CloseTouchInputHandle) closeTouchInputHandle = nullptr;
        decltype(&winapi::RegisterTouchWindow) registerTouchWindow = nullptr;
        decltype(&winapi::GetGestureInfo) getGestureInfo = nullptr;
        decltype(&winapi::CloseGestureInfoHandle) closeGestureInfoHandle = nullptr;
        decltype(&winapi::SetGestureConfig) setGestureConfig = nullptr;
    } m_touchFunctions;
    P<CGestureRecognizer> m_gestureRecognizer;
    CPoint m_lastGesturePoint;
    std::uint32_t m_lastGestureArgument = 0;
    bool m_hasGesturePoint = false;
    bool m_hasGestureArgument = false;
    TFrailArray<IFileDropListener> m_fileDropListeners;
    std::uint32_t m_textColour = 0;
    bool m_noTextColour = true;
    std::uint32_t m_backgroundColour = 0;
    bool m_noBackgroundColour = true;
    P<IWin32Brush> m_backgroundBrush;
    // Made by the window itself when it has no window system.
    winapi::HBRUSH m_ownBrush = nullptr;
    P<IFont> m_font;
    winapi::WNDPROC m_previousProc = nullptr;
    P<IBase> m_parentObject;
    TFrailArray<IWindowFocusListener> m_focusListeners;
    winapi::HMENU m_openMenu = nullptr;
    bool m_acceptsFiles = false;
    std::int32_t m_dragButton = -1;
    CPoint m_dragStart;
    CPoint m_dragLast;
    bool m_dragPending = false;
    bool m_badCaptionLogged = false;
    winapi::HWND m_toolTipWindow = nullptr;
    TFrailArray<IWin32MessageHandler> m_messageHandlers;
    TFrailArray<IWindowRectListener> m_windowRectListeners;
    bool m_movingByProgram = false;
    P<IWin32MouseCursor> m_cursor;
    bool m_inSizeMove = false;
    bool m_deferRectNotifications = false;
    bool m_destroying = false;
    P<IBase> m_menu;
    bool m_requestedWidth = false;
    std::int32_t m_width = 0;
    bool m_requestedHeight = false;
    std::int32_t m_height = 0;
    bool m_requestedPosition = false;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    winapi::RECT m_restoredRect{};
    bool m_placementPending = false;
    P<CKeyTriggerManager> m_keyTriggers;
    bool m_subclassed = true;
    P<CDropTarget> m_dropTarget;
};

} // namespace orvo::gui::win32
