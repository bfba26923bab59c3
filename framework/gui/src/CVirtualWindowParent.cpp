/*
 * Lets several child windows without native windows of their own share one host window. Handlers
 * register with a window and a set of event flags; the object counts the users of each flag and
 * listens on the host only while a count is above zero. Host events are matched to the topmost
 * child under the point, shifted into that child's coordinates and passed to its handler.
 * m_children runs from bottom to top, which hit testing, key dispatch and painting all rely on.
 * The focused, hovered and dragged children are raw pointers into these records, so they must be
 * cleared before a record is erased.
 */
#include "orvo/gui/CVirtualWindowParent.h"

#include "orvo/gui/Window.h"
#include "orvo/gui/WindowSystem.h"

#include <algorithm>

namespace orvo::gui {

namespace {

// A host's file drop as its child sees it: the child's point, the same files.
class CChildFileDropEvent : public CEventBase, public virtual IFileDropEvent {
public:
    CChildFileDropEvent(IBase* source, CPoint position, P<IArray> files)
        : CEventBase(source), m_position(position), m_files(std::move(files))
    {
    }
    CPoint getPosition() override { return m_position; }
    P<IArray> getFiles() override { return m_files; }

private:
    CPoint m_position;
    P<IArray> m_files;
};

// Shifts a host point by the child's position: host point {30, 40} over a child at {10, 15}
// becomes {20, 25}.
CPoint toChild(const CVirtualWindowParent::Child* child, CPoint point)
{
    CPoint origin = child->window->getPosition();
    return {point.x - origin.x, point.y - origin.y};
}

// The comparisons are strict, so rectangles that merely touch do not intersect: {0, 0, 10, 10} and
// {10, 0, 5, 5} fail on 10 < 10.
bool intersects(const CRect& a, const CRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

CVirtualWindowParent::CVirtualWindowParent(IBase* host) : m_host(checkedCast<IWindow>(host)) {}

// Removes the host listeners directly instead of going through the flag counts, so children still
// registered at this point need no removal first.
CVirtualWindowParent::~CVirtualWindowParent()
{
    m_host->removeMouseMoveListener(this);
    m_host->removeMouseButtonListener(this);
    m_host->removeMouseCrossListener(this);
    m_host->removeMouseDragListener(this);
    m_host->removeFocusListener(this);
    // File dropping also changed a setting on the host, so it is undone only if it was in use;
    // otherwise m_savedAcceptFiles would hold no saved state to put back.
    if (m_fileDropUsers > 0) {
        m_host->removeFileDropListener(this);
        m_host->setAcceptFiles(m_savedAcceptFiles);
    }
    m_children.clear();
    releaseHoverTimer();
}

CVirtualWindowParent::Child* CVirtualWindowParent::find(IVirtualChildHandler* handler) const
{
    for (const auto& child : m_children) {
        if (child->handler == handler) {
            return child.get();
        }
    }
    return nullptr;
}

// Returns the size of the list when the record is absent, so a caller that erases by this index
// must know that the record is present.
std::size_t CVirtualWindowParent::indexOf(const Child* child) const
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child) {
            return i;
        }
    }
    return m_children.size();
}

// Registers a handler, or updates it if it is known already. The same window with new flags keeps
// its place in the order; a new window moves the existing record to the place that window has in
// the host's stacking order.
void CVirtualWindowParent::addVirtualChild(IWindow* window, IVirtualChildHandler* handler,
                                           std::uint32_t flags)
{
    std::unique_ptr<Child> record;
    if (Child* existing = find(handler)) {
        if (existing->window == window) {
            applyFlags(existing, flags);
            return;
        }
        std::size_t index = indexOf(existing);
        // The record object itself is kept and only its slot is erased, so focus, hover and drag
        // pointers to it stay valid while it moves.
        record = std::move(m_children[index]);
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        record = std::make_unique<Child>(Child{window, handler, 0});
    }
    // Just below the record of the lowest window above this one in the
    // host's stacking order; on top when none above has a record.
    std::size_t insertAt = m_children.size();
    // Walks down from the top and stops at this window, so the last match is the lowest one above
    // it. With records A, B, C and a stack of C, B, window, A from the top, insertAt goes 3, 2, 1
    // and the result is A, window, B, C.
    if (P<IEnum> stacked = m_host->enumStackedChildrenFromTop()) {
        while (stacked->hasNext()) {
            P<IBase> next = stacked->nextMutable();
            auto* above = dynamicCast<IWindow>(next.get());
            if (above == window) {
                break;
            }
            for (std::size_t i = 0; i < m_children.size(); ++i) {
                if (m_children[i]->window == above) {
                    insertAt = i;
                }
            }
        }
    }
    std::uint32_t oldFlags = record->flags;
    record->window = window;
    record->handler = handler;
    Child* child = record.get();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(record));
    // A reused record keeps its subscriptions counted under its old flags.
    child->flags = oldFlags;
    // Called with the old flags still in the record, so only the difference changes the counts; a
    // new record starts at 0 and subscribes to everything asked for.
    applyFlags(child, flags);
}

// Forgets a handler without calling it: no focus, leave or drag end notice is sent. An unknown
// handler is ignored.
void CVirtualWindowParent::removeVirtualChild(IVirtualChildHandler* handler)
{
    Child* child = find(handler);
    if (!child) {
        return;
    }
    // Clearing the flags gives back the child's share in the counts, which may end host
    // subscriptions. It has to happen while the record still exists.
    applyFlags(child, 0);
    // These three pointers would dangle once the record is erased below.
    if (m_focusedChild == child) {
        m_focusedChild = nullptr;
    }
    if (m_hoveredChild == child) {
        m_hoveredChild = nullptr;
    }
    if (m_dragChild == child) {
        m_dragChild = nullptr;
    }
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(indexOf(child)));
}

void CVirtualWindowParent::setVirtualChildFlags(IVirtualChildHandler* handler, std::uint32_t flags)
{
    if (Child* child = find(handler)) {
        applyFlags(child, flags);
    }
}

// Subscribes and unsubscribes by difference: going from move and button to button and focus drops
// move, adds focus and leaves the button count alone.
void CVirtualWindowParent::applyFlags(Child* child, std::uint32_t flags)
{
    const std::uint32_t old = child->flags;
    child->flags = flags;
    // Doubling walks from kMouseMove to kFocus one bit at a time, so a new flag has to lie between
    // these two as a single bit to be counted.
    for (std::uint32_t flag = kMouseMove; flag <= kFocus; flag <<= 1) {
        if ((flags & flag) && !(old & flag)) {
            subscribe(flag);
        } else if (!(flags & flag) && (old & flag)) {
            unsubscribe(flag);
        }
    }
}

// The first user of a flag adds the host listener and later ones only raise the count. The move
// listener has two sources, move users and cross users, and is added when the first of either kind
// arrives.
void CVirtualWindowParent::subscribe(std::uint32_t flag)
{
    switch (flag) {
    case kMouseMove:
        if (m_moveUsers++ == 0 && m_crossUsers == 0) {
            m_host->addMouseMoveListener(this);
        }
        break;
    case kMouseButton:
        if (m_buttonUsers++ == 0) {
            m_host->addMouseButtonListener(this);
        }
        break;
    case kMouseCross:
        if (m_crossUsers++ == 0) {
            m_host->addMouseCrossListener(this);
            // Entering and leaving a child is worked out from host moves, so cross users need the
            // move listener even if nobody asked for moves.
            if (m_moveUsers == 0) {
                m_host->addMouseMoveListener(this);
            }
        }
        break;
    case kMouseDrag:
        if (m_dragUsers++ == 0) {
            m_host->addMouseDragListener(this);
        }
        break;
    case kFileDrop:
        if (m_fileDropUsers++ == 0) {
            // Saved so that the last user leaving can put the host back as it was, including a
            // host that accepted files already.
            m_savedAcceptFiles = m_host->getAcceptFiles();
            m_host->setAcceptFiles(true);
            m_host->addFileDropListener(this);
        }
        break;
    case kFocus:
        if (m_focusUsers++ == 0) {
            m_host->addFocusListener(this);
        }
        break;
    default:
        break;
    }
}

// Mirror of subscribe: a listener goes when its count returns to zero, and the move listener stays
// while either move or cross users remain. Calls must pair with subscribe, which applyFlags
// ensures by comparing old and new flags.
void CVirtualWindowParent::unsubscribe(std::uint32_t flag)
{
    switch (flag) {
    case kMouseMove:
        if (--m_moveUsers == 0 && m_crossUsers == 0) {
            m_host->removeMouseMoveListener(this);
        }
        break;
    case kMouseButton:
        if (--m_buttonUsers == 0) {
            m_host->removeMouseButtonListener(this);
        }
        break;
    case kMouseCross:
        if (--m_crossUsers == 0) {
            m_host->removeMouseCrossListener(this);
            // The hover timer serves cross users alone, so it has no purpose after the last one.
            releaseHoverTimer();
            if (m_moveUsers == 0) {
                m_host->removeMouseMoveListener(this);
            }
        }
        break;
    case kMouseDrag:
        if (--m_dragUsers == 0) {
            m_host->removeMouseDragListener(this);
        }
        break;
    case kFileDrop:
        if (--m_fileDropUsers == 0) {
            m_host->removeFileDropListener(this);
            m_host->setAcceptFiles(m_savedAcceptFiles);
        }
        break;
    case kFocus:
        if (--m_focusUsers == 0) {
            m_host->removeFocusListener(this);
        }
        break;
    default:
        break;
    }
}

// Moves focus between children, telling the old one before the new one. Unknown handlers and the
// child that already has focus are ignored.
void CVirtualWindowParent::setFocusedVirtualChild(IVirtualChildHandler* handler)
{
    Child* child = find(handler);
    if (!child || child == m_focusedChild) {
        return;
    }
    // The host needs focus itself only when no child holds it yet. This runs before m_focusedChild
    // is set, so a focus notice arriving during the call finds no child to take focus from.
    if (!m_focusedChild) {
        m_host->setFocus();
    }
    if (m_focusedChild && (m_focusedChild->flags & kFocus)) {
        m_focusedChild->handler->onFocusChanged(false);
    }
    m_focusedChild = child;
    if (child->flags & kFocus) {
        child->handler->onFocusChanged(true);
    }
}

// Handles only the loss of host focus; gaining it gives focus to no child by itself.
void CVirtualWindowParent::windowFocusChanged(IWindow*)
{
    if (m_host->hasFocus() || !m_focusedChild) {
        return;
    }
    Child* lost = m_focusedChild;
    // Cleared before the handler runs, so the handler can set focus to a child again without being
    // overwritten here.
    m_focusedChild = nullptr;
    if (lost->flags & kFocus) {
        lost->handler->onFocusChanged(false);
    }
}

// All children share the host's one cursor; the comparison avoids setting it again when it is
// already in place.
void CVirtualWindowParent::setVirtualChildCursor(IVirtualChildHandler*, IMouseCursor* cursor)
{
    if (m_host->getCursor().get() != cursor) {
        m_host->setCursor(cursor);
    }
}

// Takes a rectangle in child coordinates, or null for the whole child, and redraws that area of
// the host. For a child at {100, 50}, {5, 5, 10, 10} becomes {105, 55, 10, 10}. The area is not
// cut to the child's bounds. False means the handler is not registered.
bool CVirtualWindowParent::redrawChild(IVirtualChildHandler* handler, const CRect* rect, bool now)
{
    Child* child = find(handler);
    if (!child) {
        return false;
    }
    CRect area = child->window->getBounds();
    if (rect) {
        area = {rect->x + area.x, rect->y + area.y, rect->width, rect->height};
    }
    if (now) {
        m_host->redrawNow(&area, false);
    } else {
        m_host->redraw(&area, false);
    }
    return true;
}

bool CVirtualWindowParent::redrawVirtualChildNow(IVirtualChildHandler* handler, const CRect* rect, bool)
{
    return redrawChild(handler, rect, true);
}

bool CVirtualWindowParent::redrawVirtualChild(IVirtualChildHandler* handler, const CRect* rect, bool)
{
    return redrawChild(handler, rect, false);
}

void CVirtualWindowParent::updateVirtualChild(IVirtualChildHandler*)
{
    m_host->update();
}

void CVirtualWindowParent::raiseVirtualChild(IVirtualChildHandler* handler)
{
    Child* child = find(handler);
    if (!child) {
        return;
    }
    std::size_t index = indexOf(child);
    std::unique_ptr<Child> record = std::move(m_children[index]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    // The end of the list is the top, so the child is now painted last and hit first.
    m_children.push_back(std::move(record));
    redrawVirtualChild(handler, nullptr, true);
}

// Both rectangles are in host coordinates: the old one uncovers what lay beneath, the new one
// shows the child in its new place.
void CVirtualWindowParent::moveVirtualChild(IVirtualChildHandler*, const CRect& oldRect, const CRect& newRect)
{
    m_host->redraw(&oldRect, false);
    m_host->redraw(&newRect, false);
}

CSize CVirtualWindowParent::measureText(const String& text, IFont* font, bool flag)
{
    return m_host->measureTextWithFont(text, font, flag);
}

// Searches from the top down and skips hidden children. The handler's hitTest receives the point
// in host coordinates, unlike the events, which carry child coordinates.
CVirtualWindowParent::Child* CVirtualWindowParent::hitChild(CPoint point) const
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Child* child = it->get();
        if (child->window->isVisible() && child->handler->hitTest(point)) {
            return child;
        }
    }
    return nullptr;
}

// Turns one host position into leave, enter and move calls, in that order. The hovered child is
// tracked whether or not it has the cross flag, and the flag decides only whether its handler is
// told.
void CVirtualWindowParent::routeMove(CPoint point)
{
    // Keeps this object alive in case a handler gives up the last reference to it.
    P<CVirtualWindowParent> keep(this);
    Child* hit = hitChild(point);
    if (!hit) {
        Child* left = m_hoveredChild;
        m_hoveredChild = nullptr;
        releaseHoverTimer();
        if (left && (left->flags & kMouseCross)) {
            left->handler->onMouseCross(createObject<CMouseCrossEvent>(left->window, true).get());
        }
        return;
    }
    if (hit != m_hoveredChild) {
        Child* left = m_hoveredChild;
        // Updated before the handlers run, so the check below can tell whether one of them removed
        // the child or changed the hover.
        m_hoveredChild = hit;
        if (left && (left->flags & kMouseCross)) {
            left->handler->onMouseCross(createObject<CMouseCrossEvent>(left->window, true).get());
        }
        if (hit->flags & kMouseCross) {
            hit->handler->onMouseCross(createObject<CMouseCrossEvent>(hit->window, false).get());
        }
    }
    // The handlers above may have removed the child.
    if (m_hoveredChild != hit) {
        return;
    }
    if (hit->flags & kMouseMove) {
        hit->handler->onMouseMove(createObject<CMouseMoveEvent>(hit->window, toChild(hit, point)).get());
    }
    // Checked again because the move handler may also have removed the child; the order of the
    // test matters, since hit is read only if it is still the hovered child.
    if (m_hoveredChild == hit && (hit->flags & kMouseCross)) {
        startHoverTimer();
    }
}

void CVirtualWindowParent::mouseMoved(IMouseMoveEvent* event)
{
    routeMove(event->getPosition());
}

void CVirtualWindowParent::mouseCrossed(IMouseCrossEvent* event)
{
    // Entering the host needs no work here, since the next move finds the child under the pointer.
    if (!event->hasLeft()) {
        return;
    }
    releaseHoverTimer();
    Child* left = m_hoveredChild;
    m_hoveredChild = nullptr;
    if (left && (left->flags & kMouseCross)) {
        left->handler->onMouseCross(createObject<CMouseCrossEvent>(left->window, true).get());
    }
}

// Only the topmost child at the point is considered. If it lacks the button flag the event is
// dropped, not offered to a child beneath it.
void CVirtualWindowParent::mouseButton(IMouseButtonEvent* event)
{
    Child* hit = hitChild(event->getPosition());
    if (hit && (hit->flags & kMouseButton)) {
        hit->handler->onMouseButton(createObject<CMouseButtonEvent>(hit->window, event->getKind(),
                                                                    event->getButton(),
                                                                    toChild(hit, event->getPosition()))
                                        .get());
    }
}

void CVirtualWindowParent::dragStarted(IMouseDragEvent* event)
{
    Child* hit = hitChild(event->getPosition());
    if (!hit || !(hit->flags & kMouseDrag)) {
        return;
    }
    // Remembered so that later moves and the end go to this child even when the pointer has left
    // it. Their positions may then be negative or beyond its size.
    m_dragChild = hit;
    hit->handler->onDragStart(
        createObject<CMouseDragEvent>(hit->window, toChild(hit, event->getStartPosition()),
                                      toChild(hit, event->getPosition()), event->getButton())
            .get());
}

void CVirtualWindowParent::dragMoved(IMouseDragEvent* event)
{
    if (Child* child = m_dragChild) {
        child->handler->onDragMove(
            createObject<CMouseDragEvent>(child->window, toChild(child, event->getStartPosition()),
                                          toChild(child, event->getPosition()), event->getButton())
                .get());
    }
}

void CVirtualWindowParent::dragEnded(IMouseDragEvent* event, bool cancelled)
{
    Child* child = m_dragChild;
    if (!child) {
        return;
    }
    // Cleared first, so the drag is already over for anything the handler does.
    m_dragChild = nullptr;
    child->handler->onDragEnd(
        createObject<CMouseDragEvent>(child->window, toChild(child, event->getStartPosition()),
                                      toChild(child, event->getPosition()), event->getButton())
            .get(),
        cancelled);
}

void CVirtualWindowParent::filesDropped(IFileDropEvent* event)
{
    Child* hit = hitChild(event->getPosition());
    if (hit && (hit->flags & kFileDrop)) {
        hit->handler->onFileDrop(createObject<CChildFileDropEvent>(
                                     hit->window, toChild(hit, event->getPosition()), event->getFiles())
                                     .get());
    }
}

// Picks the receiver by asking the windows for focus, not by m_focusedChild. The result tells the
// caller whether a child received the key.
bool CVirtualWindowParent::dispatchKey(IKeyEvent* event)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Child* child = it->get();
        if (child->window->hasFocus()) {
            child->handler->onKey(event);
            return true;
        }
    }
    return false;
}

// Paints from bottom to top, so higher children cover lower ones. Hidden children and those
// outside the clip are skipped.
void CVirtualWindowParent::paintChildren(IDraw* draw)
{
    const CRect clip = draw->getClipRect();
    P<IDrawState> saved = draw->saveState();
    // A copy: a handler may add or remove children while it paints.
    std::vector<Child> children;
    for (const auto& child : m_children) {
        children.push_back(*child);
    }
    for (const Child& child : children) {
        const CRect bounds = child.window->getBounds();
        if (!child.window->isVisible() || !intersects(bounds, clip)) {
            continue;
        }
        // Clipping uses host coordinates and so must come before the translation, after which the
        // child draws with its own corner as the origin.
        draw->intersectClipRect(bounds);
        draw->translate({bounds.x, bounds.y});
        child.handler->paint(draw);
        // Undoes clip and translation, so the next child's bounds are again read in host
        // coordinates.
        draw->restoreState(saved.get());
    }
}

void CVirtualWindowParent::resetState()
{
    m_focusedChild = nullptr;
    m_hoveredChild = nullptr;
    m_dragChild = nullptr;
    m_crossUsers = 0;
    m_moveUsers = 0;
    m_buttonUsers = 0;
    m_dragUsers = 0;
    m_fileDropUsers = 0;
    m_focusUsers = 0;
    m_savedAcceptFiles = false;
}

// While a timer is held, further moves neither create another nor restart it.
void CVirtualWindowParent::startHoverTimer()
{
    if (m_hoverTimer) {
        return;
    }
    m_hoverTimer = getTimerManager()->createTimer();
    m_hoverTimer->setInterval(kHoverMillis);
    TMemberCallback<ITimer*> callback;
    bindMemberCallback(callback, this, &CVirtualWindowParent::onHoverTimer, false);
    m_hoverTimer->getCallbacks().push(callback);
    m_hoverTimer->startOnce();
}

void CVirtualWindowParent::releaseHoverTimer()
{
    // Moved into a local first, so m_hoverTimer no longer refers to the timer while it is stopped
    // and its callback removed.
    if (P<ITimer> timer = std::move(m_hoverTimer)) {
        timer->stop();
        timer->getCallbacks().remove(this);
    }
}

// Checks the pointer without a mouse event and feeds the result through routeMove. With the cursor
// at {130, 80} and the host at {100, 50} in the frame, the routed point is {30, 30}; all four
// edges count as inside.
void CVirtualWindowParent::onHoverTimer(ITimer*)
{
    P<IWindowSystem> system = m_host->getWindowSystem();
    if (!system) {
        return;
    }
    const CPoint cursor = system->getCursorPosition();
    const CRect bounds = m_host->getBoundsInFrame();
    if (cursor.x >= bounds.x && cursor.x <= bounds.x + bounds.width && cursor.y >= bounds.y &&
        cursor.y <= bounds.y + bounds.height) {
        routeMove({cursor.x - bounds.x, cursor.y - bounds.y});
    }
}

} // namespace orvo::gui
