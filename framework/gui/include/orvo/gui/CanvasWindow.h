#pragma once

// The owner-painted window: a painter draws its content, optionally into a
// double buffer, and virtual children (portable windows without a native
// window of their own) live inside it, painted and fed with input by the
// canvas through its virtual window parent.

#include "orvo/String.h"
#include "orvo/gui/CoreWindow.h"
#include "orvo/gui/Drawing.h"
#include "orvo/gui/Events.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class ICanvasWindow;

class ICanvasWindowPainter : public virtual IBase {
public:
    virtual void paint(ICanvasWindow* window, IDraw* draw) = 0;
};

// A painter that also hears where the virtual children come: phase 0
// without children, 1 before and 2 after them.
class ICanvasWindowPainterEx : public virtual IBase {
public:
    virtual void paint(ICanvasWindow* window, IDraw* draw, std::int32_t phase) = 0;
};

class ICanvasWindow : public virtual IWindow {
public:
    virtual void setDoubleBuffered(bool doubleBuffered) = 0;
    virtual bool isDoubleBuffered() = 0;
    // Kept with a reference (strong) or without one (frail).
    virtual void setPainter(ICanvasWindowPainter* painter) = 0;
    virtual void setFrailPainter(ICanvasWindowPainter* painter) = 0;
    virtual PFrail<ICanvasWindowPainter> getPainter() = 0;
};

class ICoreCanvasWindow : public virtual ICoreWindow {
public:
    // Neither repaints: the caller redraws.
    virtual void setDoubleBuffered(bool doubleBuffered) = 0;
    virtual void setPainter(ICanvasWindowPainter* painter) = 0;
    virtual void setFrailPainter(ICanvasWindowPainter* painter) = 0;
    virtual PFrail<ICanvasWindowPainter> getPainter() = 0;
};

// What the owner of a virtual child implements: painting and the child's
// input. Positions are in child coordinates unless said otherwise.
class IVirtualChildHandler : public virtual IBase {
public:
    // Clipped to the child, the origin at its top-left corner.
    virtual void paint(IDraw* draw) = 0;
    // A point in host coordinates.
    virtual bool hitTest(CPoint point) = 0;
    virtual void onKey(IKeyEvent* event) = 0;
    virtual void onMouseMove(IMouseMoveEvent* event) = 0;
    virtual void onMouseButton(IMouseButtonEvent* event) = 0;
    virtual void onMouseCross(IMouseCrossEvent* event) = 0;
    virtual void onDragStart(IMouseDragEvent* event) = 0;
    virtual void onDragMove(IMouseDragEvent* event) = 0;
    virtual void onDragEnd(IMouseDragEvent* event, bool cancelled) = 0;
    virtual void onFileDrop(IFileDropEvent* event) = 0;
    virtual void onFocusChanged(bool gained) = 0;
};

class IVirtualWindowParent : public virtual IBase {
public:
    // The events a child wants.
    static constexpr std::uint32_t kMouseMove = 0x01;
    static constexpr std::uint32_t kMouseButton = 0x02;
    static constexpr std::uint32_t kMouseCross = 0x04;
    static constexpr std::uint32_t kMouseDrag = 0x08;
    static constexpr std::uint32_t kFileDrop = 0x10;
    static constexpr std::uint32_t kFocus = 0x20;

    // A child is named by its handler; unknown handlers change nothing.
    virtual void addVirtualChild(IWindow* window, IVirtualChildHandler* handler, std::uint32_t flags) = 0;
    virtual void removeVirtualChild(IVirtualChildHandler* handler) = 0;
    virtual void setVirtualChildFlags(IVirtualChildHandler* handler, std::uint32_t flags) = 0;
    virtual void setFocusedVirtualChild(IVirtualChildHandler* handler) = 0;
    virtual void setVirtualChildCursor(IVirtualChildHandler* handler, IMouseCursor* cursor) = 0;
    // Child coordinates; null: the whole child.
    virtual bool redrawVirtualChildNow(IVirtualChildHandler* handler, const CRect* rect, bool flag) = 0;
    virtual bool redrawVirtualChild(IVirtualChildHandler* handler, const CRect* rect, bool flag) = 0;
    virtual void updateVirtualChild(IVirtualChildHandler* handler) = 0;
    virtual void raiseVirtualChild(IVirtualChildHandler* handler) = 0;
    // Host coordinates.
    virtual void moveVirtualChild(IVirtualChildHandler* handler, const CRect& oldRect,
                                  const CRect& newRect) = 0;
    virtual CSize measureText(const String& text, IFont* font, bool flag) = 0;
};

} // namespace orvo::gui
