// Inbound XDND (version 5): drops from other X clients onto our top-level
// windows reach their drop targets as a data object with the file-drop and
// Unicode-text formats, or WM_DROPFILES. The X side runs in the backend's
// event hook; the target calls run from a hidden window's procedure, so no
// target runs inside the backend's event handling.

#include "dragdrop/DragDrop.h"

#include "base/Text.h"
#include "winapi/kernel32/memory.h"
#include "winapi/user32.h"
#include "x11/X11Backend.h"

#include <X11/Xatom.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace winapi::detail {

namespace {

using winapi::x11::detail::Backend;
using winapi::x11::detail::TopLevel;
using XWindow = ::Window;

constexpr long kVersion = 5;
constexpr unsigned long kDataLimit = 16ul << 20; // bytes read of one offered type
constexpr UINT kXdndStep = WM_APP + 0x3D0;       // to the receiver window; wParam a Step

enum Step : WPARAM { kPosition = 1, kLeave = 2, kDrop = 3, kDataReady = 4 };

struct XdndAtoms {
    Display* display = nullptr;
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, actionMove,
        actionLink, uriList, textUtf8, utf8String, incr, property;
};

// Interns the names once and keeps them while the display pointer stays the same, since interning
// can cost a round trip to the server; another display fills the table anew.
XdndAtoms& atomsOf(Display* display)
{
    static XdndAtoms a;
    if (a.display != display) {
        a.display = display;
        auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
        a.aware = intern("XdndAware");
        a.enter = intern("XdndEnter");
        a.position = intern("XdndPosition");
        a.status = intern("XdndStatus");
        a.leave = intern("XdndLeave");
        a.drop = intern("XdndDrop");
        a.finished = intern("XdndFinished");
        a.selection = intern("XdndSelection");
        a.typeList = intern("XdndTypeList");
        a.actionCopy = intern("XdndActionCopy");
        a.actionMove = intern("XdndActionMove");
        a.actionLink = intern("XdndActionLink");
        a.uriList = intern("text/uri-list");
        a.textUtf8 = intern("text/plain;charset=utf-8");
        a.utf8String = intern("UTF8_STRING");
        a.incr = intern("INCR");
        a.property = intern("VELMORA_XDND");
    }
    return a;
}

} // namespace

std::vector<std::u16string> pathsOfUriList(const std::string& list)
{
    std::vector<std::u16string> paths;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line.rfind("file://", 0) != 0)
            continue;
        const std::size_t slash = line.find('/', 7);
        if (slash == std::string::npos)
            continue;
        const std::string host = line.substr(7, slash - 7);
        if (!host.empty() && host != "localhost")
            continue;
        std::string path;
        bool bad = false;
        for (std::size_t i = slash; i < line.size(); ++i) {
            if (line[i] == '%' && i + 2 < line.size()) {
                const std::string hex = line.substr(i + 1, 2);
                char* stop = nullptr;
                const long value = std::strtol(hex.c_str(), &stop, 16);
                // strtol stops at the first character that is no hex digit, so "%2g" leaves *stop
                // at 'g'. "%00" is refused too, as a NUL would cut the path short for C functions.
                if (*stop || value == 0) {
                    bad = true;
                    break;
                }
                path.push_back(static_cast<char>(value));
                i += 2;
            } else {
                path.push_back(line[i]);
            }
        }
        // Converted only when whole: escapes stand for bytes, and "%C3%A9" is two bytes of one
        // character.
        if (!bad)
            paths.push_back(toUtf16(path));
    }
    return paths;
}

namespace {

// Reference counting and QueryInterface of a heap object of one interface.
template <class Interface, const IID& InterfaceId> class Counted : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == InterfaceId) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is copied because m_references is gone after the delete.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    // The creator starts with one reference and must release it.
    ULONG m_references = 1;
};

// Owns a copy of the formats, so an enumerator stays usable after the data object is gone.
class FormatList final : public Counted<IEnumFORMATETC, IID_IEnumFORMATETC> {
public:
    explicit FormatList(std::vector<FORMATETC> formats, std::size_t at = 0)
        : m_formats(std::move(formats)), m_at(at)
    {
    }
    HRESULT Next(ULONG count, FORMATETC* records, ULONG* fetched) override
    {
        ULONG n = 0;
        while (n < count && m_at < m_formats.size())
            records[n++] = m_formats[m_at++];
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_at = std::min(m_formats.size(), m_at + count);
        return m_at < m_formats.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_at = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new FormatList(m_formats, m_at);
        return S_OK;
    }

private:
    std::vector<FORMATETC> m_formats;
    std::size_t m_at;
};

// The offered data: its formats from the first, the contents once fetched.
class XdndData final : public Counted<IDataObject, IID_IDataObject> {
public:
    XdndData(bool files, bool text) : m_files(files), m_text(text) {}

    // QueryGetData runs first and also turns away a null format. Each successful call builds a
    // fresh global block from the stored contents, so a target can ask repeatedly.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!medium || QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        HGLOBAL block = nullptr;
        if (format->cfFormat == CF_HDROP) {
            if (!fetchedFiles)
                return E_UNEXPECTED; // only known at the drop
            block = makeFileDrop(paths, POINT{0, 0}, nullptr);
        } else {
            if (!fetchedText)
                return E_UNEXPECTED;
            // One more unit holds the terminating null: "ab" takes (2 + 1) * 2 = 6 bytes.
            block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(char16_t));
            if (block) {
                std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
                GlobalUnlock(block);
            }
        }
        if (!block)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no releasing object named, the caller owns the block and frees it through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Answers from the offer alone, so it can succeed for a format whose GetData still fails.
    // `tymed` is a mask: a global block needs only to be among the accepted media.
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        if ((format->cfFormat == CF_HDROP && m_files) || (format->cfFormat == CF_UNICODETEXT && m_text))
            return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override
    {
        if (!formats)
            return E_POINTER;
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> list;
        if (m_files)
            list.push_back(FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        if (m_text)
            list.push_back(FORMATETC{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        *formats = new FormatList(std::move(list));
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    std::vector<std::u16string> paths;
    std::u16string text;
    // False as well when the list came without a usable local path; empty text, by contrast,
    // counts as fetched.
    bool fetchedFiles = false;
    bool fetchedText = false;

private:
    bool m_files;
    bool m_text;
};

// The drag that another client runs over one of our windows.
struct Incoming {
    // 0 while no drag is going on; the step functions check it to ignore steps that outlived their
    // drag.
    XWindow source = 0;
    XWindow xid = 0;
    HWND top = nullptr;
    Atom textType = 0;
    bool files = false;
    POINT point{};
    Atom action = 0;
    Time time = 0;
    // Holds one reference, given up in reset().
    XdndData* data = nullptr;
    DropSite site;
    // True between a DragEnter and the DragLeave or Drop that ends it.
    bool entered = false;
    DWORD effect = DROPEFFECT_NONE;
    std::vector<Atom> toFetch;
    // The offered types are read at the first position, before the target
    // hears of the drag, so that it sees the data from its DragEnter on.
    bool fetching = false;
    bool fetched = false;
    bool dropPending = false;
};

// One drag at a time: a newly accepted XdndEnter discards the state of the one before.
Incoming g_in;
HWND g_receiver = nullptr;

// Puts our window in l[0], so that the source can tell who answers. It reads the addressee from
// g_in and so must run before reset(). The flush sends the message at once, as the source waits
// for it.
void sendToSource(Backend& b, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = b.display;
    e.xclient.window = g_in.source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(g_in.xid);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(b.display, g_in.source, False, NoEventMask, &e);
    XFlush(b.display);
}

DWORD effectOf(const XdndAtoms& a, Atom action)
{
    if (action == a.actionMove)
        return DROPEFFECT_MOVE;
    if (action == a.actionLink)
        return DROPEFFECT_LINK;
    return DROPEFFECT_COPY;
}

// Picks the single action to report: the requested one if the target allows it, otherwise copy,
// move, link in that order. With a move requested, COPY | MOVE yields the move and COPY alone the
// copy; 0 means refused.
Atom actionOf(const XdndAtoms& a, DWORD effect)
{
    const DWORD requested = effectOf(a, g_in.action);
    if (effect & requested)
        return g_in.action ? g_in.action : a.actionCopy;
    if (effect & DROPEFFECT_COPY)
        return a.actionCopy;
    if (effect & DROPEFFECT_MOVE)
        return a.actionMove;
    if (effect & DROPEFFECT_LINK)
        return a.actionLink;
    return 0;
}

// DragLeave goes only to a target that had DragEnter and no Drop since. Clearing the site makes
// the next position enter afresh, even over the same target.
void leaveTarget()
{
    if (g_in.site.target && g_in.entered)
        g_in.site.target->DragLeave();
    g_in.entered = false;
    g_in.site = DropSite{};
    g_in.effect = DROPEFFECT_NONE;
}

// Ends the drag: the target is told first, while the data is still held, then our reference goes.
// A target that added its own keeps the object alive.
void reset()
{
    leaveTarget();
    if (g_in.data)
        g_in.data->Release();
    g_in = Incoming{};
}

// Also used as a mask: it strips other bits that a target may return, such as DROPEFFECT_SCROLL,
// which has no XDND action.
constexpr DWORD kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// What the source allows: the action it asks for.
DWORD offeredEffect(const XdndAtoms& a)
{
    return g_in.action ? effectOf(a, g_in.action) : kAllEffects;
}

void fetchNext(Backend& b);

// Starts reading the offered types; false when they are read already.
bool fetchFirst(Backend& b)
{
    // True tells the caller to stop; kDataReady resumes the work once the types are read. Further
    // calls in between start nothing new.
    if (g_in.fetched)
        return false;
    if (!g_in.fetching) {
        g_in.fetching = true;
        g_in.toFetch.clear();
        // One type at a time, because each conversion is delivered in the same property.
        if (g_in.files)
            g_in.toFetch.push_back(atomsOf(b.display).uriList);
        if (g_in.textType)
            g_in.toFetch.push_back(g_in.textType);
        // With nothing to fetch this posts kDataReady straight away, so the target still hears of
        // the drag.
        fetchNext(b);
    }
    return true;
}

// The target calls for the current point; `answer`: the status to the source.
void position(bool answer = true)
{
    auto b = winapi::x11::detail::current();
    if (!b || !g_in.source)
        return;
    const XdndAtoms& a = atomsOf(b->display);
    if (fetchFirst(*b))
        return; // answered when the data is in
    const POINTL point{g_in.point.x, g_in.point.y};
    DropSite site = dropSiteAt(g_in.point, g_in.top);
    if (!(site == g_in.site)) {
        leaveTarget();
        g_in.site = std::move(site);
        // In and out: the target receives what is offered and overwrites it with what it would do.
        DWORD effect = offeredEffect(a);
        if (g_in.site.target) {
            g_in.entered = true;
            if (FAILED(g_in.site.target->DragEnter(g_in.data, MK_LBUTTON, point, &effect)))
                effect = DROPEFFECT_NONE;
        } else {
            // A window that takes files through WM_DROPFILES has no say in the effect: files are a
            // copy, anything else is refused.
            effect = (g_in.site.filesOnly && g_in.files) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        g_in.effect = effect & kAllEffects;
    } else if (g_in.site.target) {
        DWORD effect = offeredEffect(a);
        if (FAILED(g_in.site.target->DragOver(MK_LBUTTON, point, &effect)))
            effect = DROPEFFECT_NONE;
        g_in.effect = effect & kAllEffects;
    }
    const Atom action = actionOf(a, g_in.effect);
    // Bit 0 accepts the drop and bit 1 asks for further positions, so 3 accepts and 2 refuses. The
    // empty rectangle claims no area where the source could stay silent.
    if (answer)
        sendToSource(*b, a.status, (action ? 1 : 0) | 2, 0, 0, static_cast<long>(action));
}

// Delivers to the entered target or as WM_DROPFILES, reports the outcome to the source and ends
// the drag. A failed Drop or a missing file list is reported as refused.
void finishDrop()
{
    auto b = winapi::x11::detail::current();
    if (!b || !g_in.source)
        return;
    const XdndAtoms& a = atomsOf(b->display);
    DWORD done = DROPEFFECT_NONE;
    const POINTL point{g_in.point.x, g_in.point.y};
    if (g_in.site.target && g_in.entered) {
        // Cleared before the call, so that reset() does not follow the Drop with a DragLeave.
        g_in.entered = false;
        DWORD effect = offeredEffect(a);
        if (SUCCEEDED(g_in.site.target->Drop(g_in.data, MK_LBUTTON, point, &effect)))
            done = effect & kAllEffects;
    } else if (g_in.site.filesOnly && g_in.data->fetchedFiles) {
        POINT client = g_in.point;
        ScreenToClient(g_in.site.window, &client);
        if (HDROP files = makeFileDrop(g_in.data->paths, client, g_in.site.window)) {
            postFileDrop(g_in.site.window, files);
            done = DROPEFFECT_COPY;
        }
    }
    const Atom action = actionOf(a, done);
    sendToSource(*b, a.finished, action ? 1 : 0, static_cast<long>(action), 0, 0);
    reset();
}

void fetchNext(Backend& b)
{
    const XdndAtoms& a = atomsOf(b.display);
    // Posted rather than calling dataReady(), because received() gets here inside the event hook,
    // and dataReady() calls the target.
    if (g_in.toFetch.empty()) {
        PostMessageW(g_receiver, kXdndStep, kDataReady, 0);
        return;
    }
    // Asynchronous: the owner's answer comes as a SelectionNotify, which handleEvent passes to
    // received(), which calls this again for the next type.
    XConvertSelection(b.display, a.selection, g_in.toFetch.front(), a.property, g_in.xid, g_in.time);
    XFlush(b.display);
}

void drop()
{
    auto b = winapi::x11::detail::current();
    if (!b || !g_in.source)
        return;
    const XdndAtoms& a = atomsOf(b->display);
    if (fetchFirst(*b)) {
        g_in.dropPending = true; // dropped before the data was in
        return;
    }
    // A refused drop must still be answered, since the source waits for XdndFinished. reset() then
    // sends DragLeave to a target that was entered.
    if (g_in.effect == DROPEFFECT_NONE) {
        sendToSource(*b, a.finished, 0, 0, 0, 0);
        reset();
        return;
    }
    finishDrop();
}

void dataReady()
{
    if (!g_in.source || !g_in.fetching)
        return; // left meanwhile
    // The flags change first, or fetchFirst would turn position() and drop() away again.
    // position() then makes the held-back DragEnter with the latest point. A pending drop follows
    // with the effect this gave; the status is left out, as the source has already dropped.
    g_in.fetching = false;
    g_in.fetched = true;
    position(!g_in.dropPending);
    if (g_in.dropPending)
        drop();
}

// The fetched property: at most kDataLimit bytes, never INCR transfers.
void received(Backend& b, const XSelectionEvent& e)
{
    const XdndAtoms& a = atomsOf(b.display);
    if (g_in.toFetch.empty() || e.requestor != g_in.xid)
        return;
    const Atom asked = g_in.toFetch.front();
    // Removed whatever the outcome, so a type the source cannot deliver does not hold up the rest.
    g_in.toFetch.erase(g_in.toFetch.begin());
    if (e.property != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* bytes = nullptr;
        // The length counts 32-bit units: 16 MiB / 4 = 4194304. Bytes left over in `after` mean
        // contents above the limit, which are dropped whole instead of being handed over cut. INCR
        // would announce a transfer in pieces.
        if (XGetWindowProperty(b.display, g_in.xid, e.property, 0, static_cast<long>(kDataLimit / 4), True,
                               AnyPropertyType, &type, &format, &count, &after, &bytes) == Success &&
            bytes && type != a.incr && format == 8 && after == 0) {
            const std::string content(reinterpret_cast<const char*>(bytes), count);
            if (asked == a.uriList) {
                g_in.data->paths = pathsOfUriList(content);
                g_in.data->fetchedFiles = !g_in.data->paths.empty();
            } else {
                g_in.data->text = toUtf16(content);
                g_in.data->fetchedText = true;
            }
        }
        if (bytes)
            XFree(bytes);
    }
    fetchNext(b);
}

// Returns true for events that are used up here. Positions, leaves and drops are only recorded in
// g_in and posted as steps; the answer to the source is sent when the step runs.
bool handleEvent(Backend& b, XEvent& event)
{
    const XdndAtoms& a = atomsOf(b.display);
    if (event.type == SelectionNotify) {
        if (event.xselection.selection != a.selection)
            return false;
        received(b, event.xselection);
        return true;
    }
    const XClientMessageEvent& m = event.xclient;
    if (m.format != 32)
        return false;
    TopLevel* top = b.findX(m.window);
    if (m.message_type == a.enter) {
        // The top byte of l[1] is the source's protocol version. Enters from versions below 3, or
        // for a window that is not ours, are consumed without starting a drag.
        if (!top || (m.data.l[1] >> 24) < 3)
            return true;
        reset();
        g_in.source = static_cast<XWindow>(m.data.l[0]);
        g_in.xid = top->xid;
        g_in.top = top->hwnd;
        std::vector<Atom> types;
        // Bit 0 says that the full list is in a property of the source; otherwise up to three
        // types are in l[2] to l[4], with 0 for an unused slot.
        if (m.data.l[1] & 1) {
            for (long t : b.property32(g_in.source, a.typeList, XA_ATOM, 64))
                types.push_back(static_cast<Atom>(t));
        } else {
            for (int i = 2; i < 5; ++i)
                if (m.data.l[i])
                    types.push_back(static_cast<Atom>(m.data.l[i]));
        }
        for (Atom t : types) {
            if (t == a.uriList)
                g_in.files = true;
            else if ((t == a.textUtf8 || t == a.utf8String) && !g_in.textType)
                g_in.textType = t;
        }
        g_in.data = new XdndData(g_in.files, g_in.textType != 0);
        return true;
    }
    // Strays from another source or window, or after the drag has ended, are consumed if they are
    // drag messages and passed on otherwise.
    if (static_cast<XWindow>(m.data.l[0]) != g_in.source || !g_in.source || !top || top->xid != g_in.xid)
        return m.message_type == a.position || m.message_type == a.leave || m.message_type == a.drop;
    if (m.message_type == a.position) {
        // Two 16-bit halves: 0x00640032 is x = 100, y = 50.
        g_in.point =
            POINT{static_cast<LONG>((m.data.l[2] >> 16) & 0xFFFF), static_cast<LONG>(m.data.l[2] & 0xFFFF)};
        g_in.time = static_cast<Time>(m.data.l[3]);
        g_in.action = static_cast<Atom>(m.data.l[4]);
        // Several positions may be queued before the first step runs; each step then works with
        // the latest point.
        PostMessageW(g_receiver, kXdndStep, kPosition, 0);
        return true;
    }
    if (m.message_type == a.leave) {
        PostMessageW(g_receiver, kXdndStep, kLeave, 0);
        return true;
    }
    if (m.message_type == a.drop) {
        g_in.time = static_cast<Time>(m.data.l[2]);
        PostMessageW(g_receiver, kXdndStep, kDrop, 0);
        return true;
    }
    return false;
}

LRESULT receiverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kXdndStep)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (wParam) {
    case kPosition:
        position();
        break;
    case kLeave:
        reset();
        break;
    case kDrop:
        drop();
        break;
    case kDataReady:
        dataReady();
        break;
    default:
        break;
    }
    return 0;
}

bool wantsDrops(HWND top)
{
    return (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) || hasDropTargets(top);
}

// Sets or removes the mark by which sources recognise a window that takes drops. Xlib wants 32-bit
// items as longs, hence the type of `version`.
void markAware(Backend& b, TopLevel& top)
{
    const XdndAtoms& a = atomsOf(b.display);
    if (wantsDrops(top.hwnd)) {
        const long version = kVersion;
        XChangeProperty(b.display, top.xid, a.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(b.display, top.xid, a.aware);
    }
}

// Keeps the mark up to date when a window starts or stops taking drops. The flush makes the change
// visible to sources without waiting for other X traffic.
void awarenessChanged(HWND top)
{
    auto b = winapi::x11::detail::current();
    if (!b || b->lost)
        return;
    if (TopLevel* t = b->find(top)) {
        markAware(*b, *t);
        XFlush(b->display);
    }
}

} // namespace

void installXdnd()
{
    if (!winapi::x11::detail::current())
        return;
    // Repeated calls keep a living receiver and just set the hooks again.
    if (!g_receiver || !IsWindow(g_receiver)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = receiverProcedure;
        wc.lpszClassName = u"velmora.XdndReceiver";
        RegisterClassW(&wc);
        g_receiver = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
    }
    winapi::x11::detail::ForeignHooks hooks;
    hooks.event = handleEvent;
    hooks.made = markAware;
    winapi::x11::detail::setForeignHooks(hooks);
    setDropAwarenessHook(awarenessChanged);
}

} // namespace winapi::detail
