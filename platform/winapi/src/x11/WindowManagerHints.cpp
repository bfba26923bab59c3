// What a window manager (and a compositor) reads of our X windows: no
// decorations (we draw the frame), program position and size, names, icon,
// transient owner, states, window type, opacity, shape, the process id; and
// the one property of theirs we read, the work area.

#include "base/Text.h"
#include "user32/Icons.h"
#include "user32/WindowManager.h"
#include "x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace winapi::x11::detail {
namespace {

using winapi::detail::userState;

// An icon as _NET_WM_ICON wants it: width, height, then ARGB pixels.
void appendIcon(std::vector<long>& out, HICON icon)
{
    // An icon that is gone, empty or over 256 pixels on a side adds nothing at all, not even a
    // size, so the caller can tell "no icon" by an empty vector.
    auto image = winapi::detail::iconObject(icon);
    if (!image || image->width <= 0 || image->height <= 0 || image->width > 256 || image->height > 256)
        return;
    // The size comes before the pixels because images follow each other in the property without a
    // separator: a 16x16 icon takes 2 + 256 = 258 elements.
    out.push_back(image->width);
    out.push_back(image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            std::uint32_t pixel = 0;
            // With a colour bitmap the top byte counts as alpha only when the icon says it has
            // alpha. Otherwise the pixel is opaque, unless its mask pixel is set, which makes it
            // fully transparent.
            if (image->color) {
                pixel = image->color->row(y)[x] & 0xFFFFFFu;
                std::uint32_t alpha = image->alpha ? image->color->row(y)[x] >> 24 : 0xFF;
                if (!image->alpha && image->mask && (image->mask->row(y)[x] & 0xFFFFFF))
                    alpha = 0;
                pixel |= alpha << 24;
            } else if (image->mask) {
                // Without a colour bitmap the mask is twice the icon's height: the upper half says
                // what is transparent, the lower half what is white. For a 32-pixel icon row 0
                // pairs with row 32. Transparent wins when both are set.
                const bool transparent = image->mask->row(y)[x] & 0xFFFFFF;
                const bool white = image->mask->row(y + image->height)[x] & 0xFFFFFF;
                pixel = transparent ? 0 : (white ? 0xFFFFFFFFu : 0xFF000000u);
            }
            // Xlib takes format-32 data as an array of long, also where long has 64 bits; a vector
            // of 32-bit values would be misread there.
            out.push_back(static_cast<long>(pixel));
        }
}

bool isClass(const std::u16string& name, const char16_t* other)
{
    return winapi::detail::foldName(name) == winapi::detail::foldName(other);
}

} // namespace

// Copies everything the setters below need during one hold of the lock, so that they talk to the X
// server without holding it. A window that is unknown or being destroyed gives the defaults: not
// alive, no owner, no region, not layered.
WindowFacts windowFacts(HWND window)
{
    WindowFacts f;
    auto& state = userState();
    // Held until the return: the record `w` and its class may be read only under it, and the
    // *Locked helpers rely on it.
    std::lock_guard lock(state.mutex);
    auto* w = winapi::detail::findWindowLocked(window);
    if (!w || w->destroying)
        return f;
    f.alive = true;
    f.topLevel = w->parent == state.desktop;
    f.ownThread = w->thread == winapi::detail::currentThreadId();
    f.style = w->style;
    f.exStyle = w->exStyle;
    f.owner = w->owner;
    // The owner's handle can outlive its record; the lookup then gives null and the owner counts
    // as enabled.
    if (auto* o = w->owner ? winapi::detail::findWindowLocked(w->owner) : nullptr)
        f.ownerDisabled = (o->style & WS_DISABLED) != 0;
    f.className = w->windowClass ? w->windowClass->name : std::u16string();
    f.text = w->text;
    f.screen = winapi::detail::screenWindowRectLocked(*w);
    // The window's own icon goes before its class's; big and small fall back separately, and
    // either may stay null.
    f.big = w->bigIcon ? w->bigIcon : (w->windowClass ? w->windowClass->icon : nullptr);
    f.small = w->smallIcon ? w->smallIcon : (w->windowClass ? w->windowClass->smallIcon : nullptr);
    f.region = w->region;
    f.layered = w->layeredSet;
    f.alpha = w->layeredAlpha;
    f.layeredFlags = w->layeredFlags;
    return f;
}

// Writes the properties that don't depend on the title, icon or state. Each is replaced or
// deleted, so calling it again after a change leaves nothing old behind.
void Backend::setHints(TopLevel& top)
{
    const WindowFacts f = windowFacts(top.hwnd);
    if (!f.alive)
        return;
    // _MOTIF_WM_HINTS: flags (decorations), functions, decorations 0.
    long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display, top.xid, atoms.motifHints, atoms.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        // The US flags mark the position and size as the user's choice, which managers tend to
        // respect where they would place a P-only window themselves.
        size->flags = PPosition | PSize | USPosition | USSize;
        size->x = top.rect.left;
        size->y = top.rect.top;
        // X has no windows of zero size, so an empty or inverted rectangle is announced as 1
        // pixel.
        size->width = std::max<LONG>(1, top.rect.right - top.rect.left);
        size->height = std::max<LONG>(1, top.rect.bottom - top.rect.top);
        XSetWMNormalHints(display, top.xid, size);
        XFree(size);
    }
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(display, top.xid, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The hint needs the owner's X window. When the owner has none here, the property is deleted,
    // so that no earlier owner stays in it.
    if (TopLevel* owner = f.owner ? find(f.owner) : nullptr)
        XSetTransientForHint(display, top.xid, owner->xid);
    else
        XDeleteProperty(display, top.xid, XA_WM_TRANSIENT_FOR);
    // The order decides: the class tests come first because menus, tooltips and drop-down lists
    // may also be popups or have an owner. An owned tooltip thus stays a tooltip, and an owned
    // popup of another class becomes a popup menu, not a dialog.
    Atom type = atoms.typeNormal;
    if (isClass(f.className, u"#32768"))
        type = atoms.typePopupMenu;
    else if (isClass(f.className, u"tooltips_class32"))
        type = atoms.typeTooltip;
    else if (isClass(f.className, u"ComboLBox") || isClass(f.className, u"SysMonthCal32"))
        type = atoms.typeCombo;
    else if (top.popup)
        type = atoms.typePopupMenu;
    else if (f.owner || isClass(f.className, u"#32770") || (f.exStyle & WS_EX_DLGMODALFRAME))
        type = atoms.typeDialog;
    XChangeProperty(display, top.xid, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
}

void Backend::setTitle(TopLevel& top)
{
    const WindowFacts f = windowFacts(top.hwnd);
    const std::string name = winapi::detail::toUtf8(f.text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    // The limit counts UTF-8 bytes, not characters, and keeps a huge window text from making a
    // huge request.
    const int length = static_cast<int>(std::min<std::size_t>(name.size(), 65536));
    XChangeProperty(display, top.xid, atoms.netWmName, atoms.utf8String, 8, PropModeReplace, bytes, length);
    // The older property gets the same bytes, for managers that don't read _NET_WM_NAME.
    XChangeProperty(display, top.xid, XA_WM_NAME, atoms.utf8String, 8, PropModeReplace, bytes, length);
}

void Backend::setIcon(TopLevel& top)
{
    const WindowFacts f = windowFacts(top.hwnd);
    std::vector<long> data;
    appendIcon(data, f.big);
    // A shared handle is stored once. Different ones are put one after the other for the manager
    // to choose from: 32x32 and 16x16 give 1026 + 258 = 1284 elements.
    if (f.small != f.big)
        appendIcon(data, f.small);
    // Deleting, rather than leaving the property alone, takes away an icon set earlier.
    if (data.empty())
        XDeleteProperty(display, top.xid, atoms.netWmIcon);
    else
        XChangeProperty(display, top.xid, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void Backend::windowIconChanged(HWND window)
{
    // Comes before the lookup because this can be called on another thread, and only the backend's
    // own may touch `tops` and the connection.
    if (!usable())
        return;
    if (TopLevel* top = find(window))
        setIcon(*top);
}

void Backend::setState(TopLevel& top)
{
    // Popups are override-redirect: the manager doesn't manage them, so a state would have no
    // reader.
    if (top.popup)
        return;
    const WindowFacts f = windowFacts(top.hwnd);
    std::vector<Atom> states;
    // A disabled owner is how a modal dialog shows itself here; there is no modal flag on the
    // window.
    if (f.owner && f.ownerDisabled)
        states.push_back(atoms.netWmStateModal);
    if (f.exStyle & WS_EX_TOPMOST)
        states.push_back(atoms.netWmStateAbove);
    if ((f.style & WS_MAXIMIZE)) {
        states.push_back(atoms.netWmStateMaxVert);
        states.push_back(atoms.netWmStateMaxHorz);
    }
    // Mapped windows change state by messages to the manager; the property
    // serves unmapped ones and the manager-less display.
    if (top.mapped && windowManagerRunning()) {
        askMaximize(top, (f.style & WS_MAXIMIZE));
        return;
    }
    // With no states this writes an empty list, which clears those of an earlier call.
    XChangeProperty(display, top.xid, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// Asks the manager to add or remove both maximized states in a single message, so the window
// doesn't pass through a half-maximized state. The manager decides; nothing in `top` changes here.
void Backend::askMaximize(TopLevel& top, bool maximize)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = top.xid;
    message.xclient.message_type = atoms.netWmState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = maximize ? 1 : 0; // add or remove
    message.xclient.data.l[1] = static_cast<long>(atoms.netWmStateMaxVert);
    message.xclient.data.l[2] = static_cast<long>(atoms.netWmStateMaxHorz);
    // Source indication: 1 stands for a normal application.
    message.xclient.data.l[3] = 1;
    // The event is sent to the root, with the window named inside it; this mask delivers it to the
    // client that manages the root's children.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void Backend::setOpacity(TopLevel& top)
{
    const WindowFacts f = windowFacts(top.hwnd);
    // A missing property means opaque, so full alpha deletes it instead of writing the maximum.
    if (!f.layered || !(f.layeredFlags & LWA_ALPHA) || f.alpha == 255) {
        XDeleteProperty(display, top.xid, atoms.netWmWindowOpacity);
        return;
    }
    // Spreads the 8-bit alpha over 32 bits by repeating the byte: 0x80 becomes 0x80808080, and 0
    // stays 0.
    const long opacity = static_cast<long>(static_cast<unsigned long>(f.alpha) * 0x01010101ul);
    XChangeProperty(display, top.xid, atoms.netWmWindowOpacity, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&opacity), 1);
}

void Backend::setShape(TopLevel& top)
{
    if (!hasShape)
        return;
    const WindowFacts f = windowFacts(top.hwnd);
    // No region means no shape: a None mask gives the window its full rectangle back. A region
    // that is present but empty goes on below and sets a shape of no rectangles, which hides the
    // whole window.
    if (!f.region) {
        XShapeCombineMask(display, top.xid, ShapeBounding, 0, 0, None, ShapeSet);
        XShapeCombineMask(display, top.xid, ShapeInput, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> rects;
    rects.reserve(f.region->size());
    for (const RECT& r : *f.region) {
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        // XRectangle has 16-bit fields. Without the limits a width of 70000 would wrap to 4464.
        rects.push_back(XRectangle{static_cast<short>(std::clamp<LONG>(r.left, -32768, 32767)),
                                   static_cast<short>(std::clamp<LONG>(r.top, -32768, 32767)),
                                   static_cast<unsigned short>(std::min<LONG>(r.right - r.left, 65535)),
                                   static_cast<unsigned short>(std::min<LONG>(r.bottom - r.top, 65535))});
    }
    // Input gets the same shape as the picture, so clicks outside it reach what lies beneath.
    // YXBanded promises the server rectangles sorted in bands by y, then x: the loop above must
    // keep the region's order.
    for (int kind : {ShapeBounding, ShapeInput})
        XShapeCombineRectangles(display, top.xid, kind, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                ShapeSet, YXBanded);
}

// Fills `area` only on success; on false the caller's value is untouched.
bool Backend::workArea(RECT& area)
{
    // The property holds four numbers for each virtual desktop; the limit of 4 reads the first
    // desktop's.
    const auto v = property32(root, atoms.netWorkarea, XA_CARDINAL, 4);
    // Another client wrote these values, so they are bounded before the narrowing casts; the sums
    // then reach at most 131070. 0, 30, 1920, 1050 becomes the rectangle 0, 30 to 1920, 1080.
    if (v.size() != 4 || v[2] <= 0 || v[3] <= 0 || v[2] > 65535 || v[3] > 65535 || v[0] < -65535 ||
        v[0] > 65535 || v[1] < -65535 || v[1] > 65535)
        return false;
    area = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                static_cast<LONG>(v[1] + v[3])};
    return true;
}

} // namespace winapi::x11::detail
