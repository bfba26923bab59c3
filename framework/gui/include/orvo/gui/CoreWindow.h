#pragma once

// The native half of a window, as portable code holds it. The portable window
// forwards every setter here; getters answer from the portable window.

#include "orvo/String.h"
#include "orvo/gui/DragDrop.h"
#include "orvo/gui/Events.h"
#include "orvo/gui/Geometry.h"
#include "orvo/gui/Listeners.h"
#include "orvo/gui/Resources.h"

#include <cstdint>
#include <typeinfo>

namespace orvo {
class IKeyTrigger;
} // namespace orvo

namespace orvo::gui {

class ICoreWindow : public virtual IBase {
public:
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    // Kept alive as long as the core window.
    virtual void setOwner(IBase* owner) = 0;
    virtual void setTextColour(std::uint32_t colour) = 0;
    virtual void resetTextColour() = 0;
    virtual bool getTextColour(std::uint32_t* colour) = 0;
    virtual void setBackgroundColour(std::uint32_t colour) = 0;
    virtual void resetBackgroundColour() = 0;
    virtual bool getBackgroundColour(std::uint32_t* colour) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setFocus() = 0;
    // The object that answers the neighbours of this window for Tab.
    virtual void setParentWindow(IBase* parentObject) = 0;
    // Null: the class cursor.
    virtual void setCursor(IMouseCursor* cursor) = 0;
    // Null: the default GUI font.
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() = 0;
    // A new object over the stock GUI font.
    virtual P<IFont> getDefaultFont() = 0;
    // Text extent in the font (null: the window's font); (0, 0) when the
    // system cannot measure.
    virtual CSize measureTextWithFont(const String& text, IFont* font, bool flag) = 0;

    // Child windows in the parent's client coordinates, top-level windows on
    // the screen. A minimised top-level window keeps what it is given until
    // it is restored, and reports the rectangle it had before.
    virtual void setPosition(CPoint position) = 0;
    virtual CPoint getPosition() = 0;
    virtual void setSize(CSize size) = 0;
    virtual CSize getSize() = 0;
    virtual void setBounds(const CRect& bounds) = 0;
    virtual CRect getBounds() = 0;
    virtual CRect getClientRect() = 0;
    virtual CSize clientToWindowSize(CSize size) = 0;
    virtual CSize contentToWindowSize(CSize size) = 0;
    virtual CSize windowToClientSize(CSize size) = 0;
    // The client area's top-left relative to the window's.
    virtual CPoint getClientOffset() = 0;
    virtual bool isShownOnScreen() = 0;
    virtual void bringToFront() = 0;

    // A portable menu whose core is a native menu; null forgets the menu and
    // leaves the bar.
    virtual void setMenu(IBase* menu) = 0;
    // False takes the menu bar off the window.
    virtual void setMenuShown(bool shown) = 0;

    // Null: the whole window.
    virtual void redraw(const CRect* rect, bool flag) = 0;
    virtual void update() = 0;
    virtual void redrawNow(const CRect* rect, bool flag) = 0;

    // The window itself; CCastError when it is no native window.
    virtual P<ICoreWindow> getWin32Window() = 0;
    virtual P<ICoreWindow> getNativeWindow() = 0;
    // (0, 0) in every core window.
    virtual CPoint getScrollOrigin() = 0;

    // Layout passes: reset clears both flags of the stored hints; refine
    // answers whether another pass is wanted; setBoundsIfChanged places the
    // window at the point with the stored hints' size when that differs.
    virtual void resetLayoutFlags() = 0;
    virtual bool refineLayoutHints() = 0;
    virtual void finishLayout() = 0;
    virtual void setBoundsIfChanged(CPoint position) = 0;
    virtual void setLayoutHints(const LayoutHints& hints) = 0;
    virtual LayoutHints getLayoutHints() = 0;
    virtual LayoutHints getDefaultLayoutHints(std::int32_t kind) = 0;
    virtual bool hasSizeConstraint() = 0;
    virtual void constrainSize(CSize* size) = 0;

    // What the portable window tells; nothing in a plain core window.
    virtual void setHintAdjuster(std::int32_t kind, IBase* adjuster) = 0;
    virtual void setSkin(const String& skin) = 0;
    virtual void onPropertyChanged(const String& name) = 0;
    virtual void onPropertyAdded(const String& name) = 0;
    virtual void onPropertyRemoved(const String& name) = 0;
    virtual void onPropertiesCleared() = 0;
    // The object of the type that the window keeps beside it, or null.
    virtual P<IBase> queryAttachedObject(const std::type_info& type) = 0;

    // Dropped files reach the file-drop listeners only while accepted; the
    // result is what the window now accepts.
    virtual bool setAcceptFiles(bool accept) = 0;
    // The window's drop target: a present one is revoked first; null leaves
    // none. setDropTarget does not keep the listener alive, the other does.
    virtual void setDropTarget(IDropTargetListener* listener) = 0;
    virtual void setDropTargetListener(IDropTargetListener* listener) = 0;
    // Line breaks show as lines; an empty text removes the tip.
    virtual void setToolTip(const String& text) = 0;
    virtual void addKeyTrigger(IKeyTrigger* trigger) = 0;
    virtual void removeKeyTrigger(IKeyTrigger* trigger) = 0;
    // Key down and up go to the key triggers here and in every ancestor.
    virtual void passKeyToTriggers(IKeyEvent* event) = 0;
    // Forgets the pressed keys here and in every ancestor.
    virtual void releaseAllKeys(std::int32_t argument) = 0;

    virtual void addMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual void addOwnedMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual bool removeMouseCrossListener(IMouseCrossListener* listener) = 0;
    virtual void addMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual void addOwnedMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual bool removeMouseMoveListener(IMouseMoveListener* listener) = 0;
    virtual void addMouseDragListener(IMouseDragListener* listener) = 0;
    virtual void addOwnedMouseDragListener(IMouseDragListener* listener) = 0;
    virtual bool removeMouseDragListener(IMouseDragListener* listener) = 0;
    virtual void addMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual void addOwnedMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual bool removeMouseButtonListener(IMouseButtonListener* listener) = 0;
    virtual void addTouchListener(ITouchListener* listener) = 0;
    virtual void addOwnedTouchListener(ITouchListener* listener) = 0;
    virtual bool removeTouchListener(ITouchListener* listener) = 0;
    virtual void addGestureListener(IGestureListener* listener) = 0;
    virtual void addOwnedGestureListener(IGestureListener* listener) = 0;
    virtual bool removeGestureListener(IGestureListener* listener) = 0;
    virtual void addFileDropListener(IFileDropListener* listener) = 0;
    virtual void addOwnedFileDropListener(IFileDropListener* listener) = 0;
    virtual bool removeFileDropListener(IFileDropListener* listener) = 0;
    virtual void addFocusListener(IWindowFocusListener* listener) = 0;
    virtual void addOwnedFocusListener(IWindowFocusListener* listener) = 0;
    virtual bool removeFocusListener(IWindowFocusListener* listener) = 0;
    virtual void addWindowRectListener(IWindowRectListener* listener) = 0;
    virtual void addOwnedWindowRectListener(IWindowRectListener* listener) = 0;
    virtual bool removeWindowRectListener(IWindowRectListener* listener) = 0;
};

} // namespace orvo::gui
