#pragma once

// The companion of a window that hosts virtual children: it keeps them in
// stacking order, paints them, hit-tests them (the top-most visible child
// whose handler agrees), routes mouse, drag, file-drop, key and focus events
// to them, tracks the hovered and the focused child, and listens on the host
// for an event kind only while a child wants it. GUI thread only.

#include "orvo/Timer.h"
#include "orvo/gui/CanvasWindow.h"
#include "orvo/gui/Listeners.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvo::gui {

class CVirtualWindowParent : public CObject,
                             public virtual IVirtualWindowParent,
                             public virtual IMouseMoveListener,
                             public virtual IMouseButtonListener,
                             public virtual IMouseCrossListener,
                             public virtual IFileDropListener,
                             public virtual IWindowFocusListener,
                             public virtual IMouseDragListener {
public:
    // The hover check's delay after a move over a child that wants crossings.
    static constexpr std::int32_t kHoverMillis = 500;

    struct Child {
        IWindow* window;
        IVirtualChildHandler* handler;
        std::uint32_t flags;
    };

    // The host is any interface of a portable window (else CCastError); not counted.
    explicit CVirtualWindowParent(IBase* host);
    ~CVirtualWindowParent() override;

    // IVirtualWindowParent
    void addVirtualChild(IWindow* window, IVirtualChildHandler* handler, std::uint32_t flags) override;
    void removeVirtualChild(IVirtualChildHandler* handler) override;
    void setVirtualChildFlags(IVirtualChildHandler* handler, std::uint32_t flags) override;
    void setFocusedVirtualChild(IVirtualChildHandler* handler) override;
    void setVirtualChildCursor(IVirtualChildHandler* handler, IMouseCursor* cursor) override;
    bool redrawVirtualChildNow(IVirtualChildHandler* handler, const CRect* rect, bool flag) override;
    bool redrawVirtualChild(IVirtualChildHandler* handler, const CRect* rect, bool flag) override;
    void updateVirtualChild(IVirtualChildHandler* handler) override;
    void raiseVirtualChild(IVirtualChildHandler* handler) override;
    void moveVirtualChild(IVirtualChildHandler* handler, const CRect& oldRect, const CRect& newRect) override;
    CSize measureText(const String& text, IFont* font, bool flag) override;

    // The host's events.
    void mouseMoved(IMouseMoveEvent* event) override;
    void mouseButton(IMouseButtonEvent* event) override;
    void mouseCrossed(IMouseCrossEvent* event) override;
    void filesDropped(IFileDropEvent* event) override;
    void windowFocusChanged(IWindow* window) override;
    void dragStarted(IMouseDragEvent* event) override;
    void dragMoved(IMouseDragEvent* event) override;
    void dragEnded(IMouseDragEvent* event, bool cancelled) override;

    // For the host's core window.
    bool hasChildren() const { return !m_children.empty(); }
    // Each visible child within the clip, bottom to top, clipped to its
    // bounds with the origin at its corner.
    void paintChildren(IDraw* draw);
    // The first child from the top whose window has the focus gets the key.
    bool dispatchKey(IKeyEvent* event);
    // Forgets focused, hovered and drag child and the counts, without
    // unsubscribing.
    virtual void resetState();

    // The children's handlers bottom to top, and whether the host timer runs.
    bool hasHoverTimer() const { return m_hoverTimer != nullptr; }

private:
    Child* find(IVirtualChildHandler* handler) const;
    std::size_t indexOf(const Child* child) const;
    void applyFlags(Child* child, std::uint32_t flags);
    void subscribe(std::uint32_t flag);
    void unsubscribe(std::uint32_t flag);
    Child* hitChild(CPoint point) const;
    void routeMove(CPoint point);
    void startHoverTimer();
    void releaseHoverTimer();
    void onHoverTimer(ITimer* timer);
    bool redrawChild(IVirtualChildHandler* handler, const CRect* rect, bool now);

    IWindow* m_host;
    std::vector<std::unique_ptr<Child>> m_children;
    Child* m_focusedChild = nullptr;
    Child* m_hoveredChild = nullptr;
    std::int32_t m_crossUsers = 0;
    std::int32_t m_moveUsers = 0;
    std::int32_t m_buttonUsers = 0;
    std::int32_t m_dragUsers = 0;
    std::int32_t m_fileDropUsers = 0;
    std::int32_t m_focusUsers = 0;
    bool m_savedAcceptFiles = false;
    Child* m_dragChild = nullptr;
    P<ITimer> m_hoverTimer;
};

} // namespace orvo::gui
