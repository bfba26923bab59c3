// GDI32 device contexts: memory contexts, selection, the state stack, the
// modes and colours, origins and clipping.

#include "gdi32/DeviceContext.h"

#include "base/FailureSwitches.h"
#include "threads/BuiltinModules.h"
#include "winapi/msimg32.h"

#include <algorithm>
#include <utility>

namespace winapi {
namespace detail {
namespace {

// Keeps each object's count of the contexts it is selected in, which SelectObject() reads to
// refuse a bitmap that is in use elsewhere. Selecting the same object again returns early and
// leaves the count alone.
template <class T> void swapSelection(std::shared_ptr<T>& slot, std::shared_ptr<T> next)
{
    if (slot == next)
        return;
    if (next)
        ++next->selections;
    if (slot)
        --slot->selections;
    slot = std::move(next);
}

// Fills in the stock objects without counting them as selected; the constructor does that. Just
// memory contexts get a bitmap.
DcState defaultState(bool memory)
{
    DcState s;
    s.pen = std::static_pointer_cast<Pen>(stockObject(BLACK_PEN));
    s.penHandle = stockHandle(BLACK_PEN);
    s.brush = std::static_pointer_cast<Brush>(stockObject(WHITE_BRUSH));
    s.brushHandle = stockHandle(WHITE_BRUSH);
    s.font = std::static_pointer_cast<Font>(stockObject(SYSTEM_FONT));
    s.fontHandle = stockHandle(SYSTEM_FONT);
    s.paletteHandle = stockHandle(DEFAULT_PALETTE);
    if (memory) {
        s.bitmap = bitmapObject(defaultBitmapHandle());
        s.bitmapHandle = defaultBitmapHandle();
    }
    return s;
}

// "msimg32.dll", which the toolkit looks up by name. Here, beside what every
// drawing links, so that no archive member selection leaves it out.
[[maybe_unused]] const bool g_msimg32Exports = [] {
    // Runs as the initialiser of a namespace-scope constant, so the export is registered without a
    // call from elsewhere.
    static const BuiltinExport exports[] = {{"AlphaBlend", exportOf(&AlphaBlend)}};
    registerBuiltinModule("msimg32.dll", exports);
    return true;
}();

} // namespace

// A null target makes a memory context. The base class is initialised before the member, so the
// test reads the parameter before it is moved from.
DeviceContext::DeviceContext(std::shared_ptr<DcTarget> target)
    : GdiObject(target ? OBJ_DC : OBJ_MEMDC), target(std::move(target))
{
    DcState initial = defaultState(isMemory());
    // These counts pair with the ones releaseSelections() takes back.
    for (GdiObject* o :
         {static_cast<GdiObject*>(initial.pen.get()), static_cast<GdiObject*>(initial.brush.get()),
          static_cast<GdiObject*>(initial.font.get()), static_cast<GdiObject*>(initial.bitmap.get())})
        if (o)
            ++o->selections;
    state = std::move(initial);
}

// Covers contexts that go away without DeleteDC() or releaseTargetDc(); after those the slots are
// already empty and nothing is counted twice.
DeviceContext::~DeviceContext()
{
    releaseSelections();
}

// The handle is kept beside the object because SelectObject() and GetCurrentObject() hand back
// handles, not objects.
void DeviceContext::select(std::shared_ptr<Pen> pen, HGDIOBJ handle)
{
    swapSelection(state.pen, std::move(pen));
    state.penHandle = handle;
}

void DeviceContext::select(std::shared_ptr<Brush> brush, HGDIOBJ handle)
{
    swapSelection(state.brush, std::move(brush));
    state.brushHandle = handle;
}

void DeviceContext::select(std::shared_ptr<Font> font, HGDIOBJ handle)
{
    swapSelection(state.font, std::move(font));
    state.fontHandle = handle;
}

// A new bitmap brings new bounds, so the effective clip has to be worked out again as well.
void DeviceContext::select(std::shared_ptr<Bitmap> bitmap, HGDIOBJ handle)
{
    swapSelection(state.bitmap, std::move(bitmap));
    state.bitmapHandle = handle;
    clipChanged();
}

// Takes over a saved state. The objects go through select() first, so that the selection counts
// move from the present objects to the saved ones; assigning the state directly would leave the
// counts wrong.
void DeviceContext::replaceState(DcState next)
{
    select(next.pen, next.penHandle);
    select(next.brush, next.brushHandle);
    select(next.font, next.fontHandle);
    if (isMemory())
        select(next.bitmap, next.bitmapHandle);
    // The pointers now selected are put into `next`, so the move below changes none that are
    // counted. On a target context this also keeps the present bitmap slot, which was not selected
    // above.
    next.pen = state.pen;
    next.brush = state.brush;
    next.font = state.font;
    next.bitmap = state.bitmap;
    state = std::move(next);
    clipChanged();
}

// Empties the object slots, so a second call finds nothing to release. The handles beside them
// stay as they were.
void DeviceContext::releaseSelections()
{
    swapSelection(state.pen, {});
    swapSelection(state.brush, {});
    swapSelection(state.font, {});
    swapSelection(state.bitmap, {});
}

// Brings the cached surface, origin and clip up to date, and must succeed before they are used.
// Each part has its own key (the target's generation, the bitmap, the clip version), so an
// unchanged context costs a few comparisons. False when the target gives no view; the caches then
// keep their old contents.
bool DeviceContext::resolve()
{
    if (target) {
        // Read before view(): if the target changes in between, the older number is stored and the
        // next call fetches the view again.
        const std::uint64_t generation = target->generation();
        if (generation != m_resolvedTarget) {
            DcView view;
            if (!target->view(view))
                return false;
            m_surface = std::move(view.surface);
            m_origin = view.origin;
            m_visible = std::move(view.visible);
            m_resolvedTarget = generation;
            m_resolvedClip = 0;
        }
    } else if (state.bitmap.get() != m_resolvedBitmap) {
        m_surface = state.bitmap ? state.bitmap->surface : nullptr;
        m_origin = POINT{0, 0};
        m_visible = m_surface ? Rgn(m_surface->bounds()) : Rgn();
        m_resolvedBitmap = state.bitmap.get();
        // The effective clip is cut from the visible region, so a new surface makes it stale too.
        m_resolvedClip = 0;
    }
    if (m_resolvedClip != m_clipVersion) {
        // Clip and meta region are in device coordinates and must be applied before the shift to
        // surface coordinates. With origin (10, 20), a clip from x = 0 to 50 ends up at 10 to 60.
        // The last cut keeps drawing inside the surface's memory.
        Rgn effective = m_visible;
        if (state.clip)
            effective.intersect(*state.clip);
        if (state.meta)
            effective.intersect(*state.meta);
        effective.translate(m_origin.x, m_origin.y);
        effective.intersect(m_surface ? m_surface->bounds() : RECT{0, 0, 0, 0});
        m_effective = std::move(effective);
        m_effectiveBox = m_effective.box();
        // An empty region counts as a box as well, with an empty box.
        m_effectiveIsBox = m_effective.kind() != COMPLEXREGION;
        m_resolvedClip = m_clipVersion;
    }
    return true;
}

namespace {
// Drawing calls look their context up on every call.
thread_local HandleCache<DeviceContext> t_contexts;
} // namespace

// Null when the handle names no device context. The cache belongs to the calling thread, so the
// functions that end a context forget its entry there before unregistering it.
std::shared_ptr<DeviceContext> dcObject(HDC dc)
{
    return t_contexts.lookup(dc);
}

HDC createTargetDc(std::shared_ptr<DcTarget> target)
{
    return static_cast<HDC>(registerHandle(std::make_shared<DeviceContext>(std::move(target))));
}

// The counterpart of createTargetDc(); memory contexts are refused and end through DeleteDC().
bool releaseTargetDc(HDC dc)
{
    auto object = dcObject(dc);
    if (!object || object->isMemory())
        return false;
    // Other shared pointers may keep the context alive after its handle is gone, so its objects
    // are given up now rather than in the destructor.
    object->releaseSelections();
    t_contexts.forget(dc);
    return unregisterHandle(dc);
}

std::shared_ptr<DcTarget> dcTarget(HDC dc)
{
    auto object = dcObject(dc);
    return object ? object->target : nullptr;
}

DcKind dcKind(HDC dc)
{
    auto object = dcObject(dc);
    if (!object)
        return DcKind::None;
    return object->isMemory() ? DcKind::Memory : DcKind::Target;
}

// Gets a context ready for one drawing call. m_keep holds the context, so the raw pointers taken
// from it stay valid even if its handle is deleted meanwhile. Success does not promise a surface:
// callers test for null and then draw nothing.
bool Canvas::open(HDC handle)
{
    m_keep = dcObject(handle);
    if (!m_keep || !m_keep->resolve()) {
        m_keep.reset();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    dc = m_keep.get();
    surface = dc->surface();
    const POINT origin = dc->deviceOrigin();
    // Folds the steps from logical to surface coordinates into one sum. With device origin 100,
    // window origin 10 and viewport origin 5, dx is 95, so logical x = 10 lands on 105.
    dx = origin.x - dc->state.windowOrg.x + dc->state.viewportOrg.x;
    dy = origin.y - dc->state.windowOrg.y + dc->state.viewportOrg.y;
    clip = &dc->effectiveClip();
    clipBox = dc->effectiveBox();
    simpleClip = dc->effectiveIsBox();
    return true;
}

// Damage is gathered as one bounding box. Empty rectangles are skipped, as their coordinates would
// stretch it for nothing.
void Canvas::touched(const RECT& rect)
{
    if (rectEmpty(rect))
        return;
    if (rectEmpty(m_damage)) {
        m_damage = rect;
        return;
    }
    m_damage = RECT{std::min(m_damage.left, rect.left), std::min(m_damage.top, rect.top),
                    std::max(m_damage.right, rect.right), std::max(m_damage.bottom, rect.bottom)};
}

// Reports the damage once, when the drawing call ends. Callers may pass more to touched() than was
// drawn, so the box is cut to the clip first.
Canvas::~Canvas()
{
    if (surface && surface->tracksDamage() && !rectEmpty(m_damage))
        surface->addDamage(rectIntersection(m_damage, clipBox));
}

namespace {

// The context of a call, with ERROR_INVALID_HANDLE when there is none.
std::shared_ptr<DeviceContext> contextOf(HDC dc)
{
    auto object = dcObject(dc);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// The clip a combination starts from when none is set: everything visible.
Rgn currentClip(DeviceContext& dc)
{
    // The result is a copy, so callers can change it before they store it as the new clip.
    if (dc.state.clip)
        return *dc.state.clip;
    dc.resolve();
    return dc.visibleRegion();
}

// The clip functions return the kind of what can really be drawn on, so a clip lying wholly
// outside the visible part reports NULLREGION.
int effectiveKind(DeviceContext& dc)
{
    if (!dc.resolve())
        return ERROR;
    return dc.effectiveClip().kind();
}

// Sorts the corners, so callers may pass them in either order.
RECT logicalToDevice(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    const POINT a = dc.toDevice(POINT{left, top});
    const POINT b = dc.toDevice(POINT{right, bottom});
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

} // namespace detail

using namespace detail;

HDC CreateCompatibleDC(HDC dc)
{
    // A nonzero code makes the call fail with that code before anything is created.
    if (const DWORD code = requestedFailure("CreateCompatibleDC")) {
        SetLastError(code);
        return nullptr;
    }
    // A null dc is accepted. A given one is just checked; none of its state is carried over.
    if (dc && !dcObject(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<HDC>(registerHandle(std::make_shared<DeviceContext>(nullptr)));
}

BOOL DeleteDC(HDC dc)
{
    auto object = contextOf(dc);
    if (!object)
        return FALSE;
    // Target contexts belong to releaseTargetDc().
    if (!object->isMemory()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // `object` and perhaps other threads still hold the context, so waiting for the destructor
    // could leave its bitmap refused by other contexts for a while.
    object->releaseSelections();
    t_contexts.forget(dc);
    return unregisterHandle(dc) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    auto context = contextOf(dc);
    auto object = gdiObject(handle);
    if (!context || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DcState& s = context->state;
    switch (object->type()) {
    case OBJ_PEN: {
        HGDIOBJ previous = s.penHandle;
        context->select(std::static_pointer_cast<Pen>(object), handle);
        return previous;
    }
    case OBJ_BRUSH: {
        HGDIOBJ previous = s.brushHandle;
        context->select(std::static_pointer_cast<Brush>(object), handle);
        return previous;
    }
    case OBJ_FONT: {
        HGDIOBJ previous = s.fontHandle;
        context->select(std::static_pointer_cast<Font>(object), handle);
        return previous;
    }
    case OBJ_BITMAP: {
        auto bitmap = std::static_pointer_cast<Bitmap>(object);
        // A bitmap can be in one context at a time and just in memory contexts. Selecting the one
        // already here is fine, and immortal bitmaps are exempt from the count, as the default
        // bitmap sits in many contexts at once.
        if (!context->isMemory() || !bitmap->surface ||
            (bitmap != s.bitmap && bitmap->selections.load() > 0 && !bitmap->immortal())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HGDIOBJ previous = s.bitmapHandle;
        context->select(bitmap, handle);
        return previous;
    }
    case OBJ_PAL: {
        HGDIOBJ previous = s.paletteHandle;
        // Just the handle is kept for a palette, so there is no count to maintain.
        s.paletteHandle = handle;
        return previous;
    }
    case OBJ_REGION:
        // A region is not held as an object: it becomes the clip, and the value returned is the
        // region kind in the shape of a handle, not a previous selection.
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(SelectClipRgn(dc, static_cast<HRGN>(handle))));
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto context = contextOf(dc);
    if (!context)
        return nullptr;
    const DcState& s = context->state;
    switch (type) {
    case OBJ_PEN:
        return s.penHandle;
    case OBJ_BRUSH:
        return s.brushHandle;
    case OBJ_FONT:
        return s.fontHandle;
    case OBJ_BITMAP:
        return s.bitmapHandle;
    case OBJ_PAL:
        return s.paletteHandle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int SaveDC(HDC dc)
{
    auto context = contextOf(dc);
    if (!context)
        return 0;
    // The copy's shared pointers keep the saved objects alive, but they are not counted as
    // selected. The level returned starts at 1.
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    auto context = contextOf(dc);
    if (!context)
        return FALSE;
    const int depth = static_cast<int>(context->saved.size());
    // Negative values count back from the newest level: at depth 3, -1 means level 3 and -3 means
    // level 1, while -4 gives 0 and is refused.
    const int level = saved < 0 ? depth + 1 + saved : saved;
    if (saved == 0 || level < 1 || level > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The state is moved out before resize() destroys its slot. The restored level and the ones
    // saved after it are gone afterwards.
    DcState restored = std::move(context->saved[static_cast<std::size_t>(level - 1)]);
    context->saved.resize(static_cast<std::size_t>(level - 1));
    context->replaceState(std::move(restored));
    return TRUE;
}

namespace {

// `field` returns a reference to the member, so one helper can store the new value and return the
// old one. Range checks are up to the callers, before they get here.
template <class T, class Get> T setField(HDC dc, T value, T failure, Get field)
{
    auto context = contextOf(dc);
    if (!context)
        return failure;
    T& slot = field(context->state);
    return std::exchange(slot, value);
}

template <class T, class Get> T getField(HDC dc, T failure, Get field)
{
    auto context = contextOf(dc);
    if (!context)
        return failure;
    return field(context->state);
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // Cutting the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
    // value.
    return setField<COLORREF>(dc, color & 0xFFFFFF, CLR_INVALID,
                              [](DcState& s) -> COLORREF& { return s.textColor; });
}

COLORREF GetTextColor(HDC dc)
{
    return getField<COLORREF>(dc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return setField<COLORREF>(dc, color & 0xFFFFFF, CLR_INVALID,
                              [](DcState& s) -> COLORREF& { return s.bkColor; });
}

COLORREF GetBkColor(HDC dc)
{
    return getField<COLORREF>(dc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color)
{
    return setField<COLORREF>(dc, color & 0xFFFFFF, CLR_INVALID,
                              [](DcState& s) -> COLORREF& { return s.dcBrushColor; });
}

COLORREF GetDCBrushColor(HDC dc)
{
    return getField<COLORREF>(dc, CLR_INVALID, [](DcState& s) { return s.dcBrushColor; });
}

COLORREF SetDCPenColor(HDC dc, COLORREF color)
{
    return setField<COLORREF>(dc, color & 0xFFFFFF, CLR_INVALID,
                              [](DcState& s) -> COLORREF& { return s.dcPenColor; });
}

COLORREF GetDCPenColor(HDC dc)
{
    return getField<COLORREF>(dc, CLR_INVALID, [](DcState& s) { return s.dcPenColor; });
}

int SetBkMode(HDC dc, int mode)
{
    // 0 is not a valid mode, so it can mean failure in the result.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return setField<int>(dc, mode, 0, [](DcState& s) -> int& { return s.bkMode; });
}

int GetBkMode(HDC dc)
{
    return getField<int>(dc, 0, [](DcState& s) { return s.bkMode; });
}

int SetROP2(HDC dc, int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return setField<int>(dc, mode, 0, [](DcState& s) -> int& { return s.rop2; });
}

int GetROP2(HDC dc)
{
    return getField<int>(dc, 0, [](DcState& s) { return s.rop2; });
}

int SetMapMode(HDC dc, int mode)
{
    auto context = contextOf(dc);
    if (!context)
        return 0;
    // MM_TEXT is the one mode supported: a logical unit is a pixel, so coordinates need offsets
    // and no scaling. With a single possible value there is nothing to store.
    if (mode != MM_TEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return MM_TEXT;
}

int GetMapMode(HDC dc)
{
    return contextOf(dc) ? MM_TEXT : 0;
}

int SetPolyFillMode(HDC dc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return setField<int>(dc, mode, 0, [](DcState& s) -> int& { return s.polyFillMode; });
}

int GetPolyFillMode(HDC dc)
{
    return getField<int>(dc, 0, [](DcState& s) { return s.polyFillMode; });
}

UINT SetTextAlign(HDC dc, UINT align)
{
    // TA_CENTER and TA_BASELINE contain the bits of TA_RIGHT and TA_BOTTOM, so the mask lets those
    // through too and drops flags outside these groups. The result stays far from GDI_ERROR.
    return setField<UINT>(dc, align & (TA_UPDATECP | TA_CENTER | TA_BASELINE), GDI_ERROR,
                          [](DcState& s) -> UINT& { return s.textAlign; });
}

UINT GetTextAlign(HDC dc)
{
    return getField<UINT>(dc, GDI_ERROR, [](DcState& s) { return s.textAlign; });
}

namespace {

// Serves the origins and the current position, chosen by the member pointer. With offset, (5, 5)
// moved by (3, -2) becomes (8, 3). The clip is not marked as changed: it is held in device
// coordinates, and Canvas::open() reads the origins anew.
BOOL setPoint(HDC dc, POINT DcState::*field, POINT value, bool offset, LPPOINT previous)
{
    auto context = contextOf(dc);
    if (!context)
        return FALSE;
    POINT& slot = context->state.*field;
    if (previous)
        *previous = slot;
    slot = offset ? POINT{slot.x + value.x, slot.y + value.y} : value;
    return TRUE;
}

BOOL getPoint(HDC dc, POINT DcState::*field, LPPOINT out)
{
    auto context = contextOf(dc);
    // A null `out` is a failure here, while setPoint() takes a null `previous` to mean the old
    // value is not wanted.
    if (!context || !out)
        return FALSE;
    *out = context->state.*field;
    return TRUE;
}

} // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return setPoint(dc, &DcState::windowOrg, POINT{x, y}, false, previous);
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT origin)
{
    return getPoint(dc, &DcState::windowOrg, origin);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return setPoint(dc, &DcState::windowOrg, POINT{dx, dy}, true, previous);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return setPoint(dc, &DcState::viewportOrg, POINT{x, y}, false, previous);
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return getPoint(dc, &DcState::viewportOrg, origin);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return setPoint(dc, &DcState::viewportOrg, POINT{dx, dy}, true, previous);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return setPoint(dc, &DcState::brushOrg, POINT{x, y}, false, previous);
}

// Stored in logical coordinates as given, so a later change of origin moves the point on the
// device.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    return setPoint(dc, &DcState::position, POINT{x, y}, false, previous);
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position)
{
    return getPoint(dc, &DcState::position, position);
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
    auto context = contextOf(dc);
    // A count of zero or less converts nothing and succeeds, even without an array.
    if (!context || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = context->toDevice(points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
    auto context = contextOf(dc);
    if (!context || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = context->toLogical(points[i]);
    return TRUE;
}

// A null region removes the clip.
int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    auto context = contextOf(dc);
    if (!context || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    if (!region) {
        // Without a region there is nothing to combine; just RGN_COPY has a meaning then, namely
        // no clip.
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        context->state.clip.reset();
        context->clipChanged();
        return effectiveKind(*context);
    }
    auto shape = regionOf(region);
    if (!shape) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    // RGN_COPY ignores the old clip. The others start from it, or from the visible region when
    // none is set, so RGN_DIFF on a fresh context leaves everything visible except the shape.
    Rgn next = mode == RGN_COPY ? Rgn() : currentClip(*context);
    switch (mode) {
    case RGN_AND:
        next.intersect(*shape);
        break;
    case RGN_OR:
        next.unite(*shape);
        break;
    case RGN_XOR:
        next.exclusiveOr(*shape);
        break;
    case RGN_DIFF:
        next.subtract(*shape);
        break;
    default:
        next = std::move(*shape);
        break;
    }
    // The region is taken in device coordinates, without the conversion that IntersectClipRect()
    // applies to its corners.
    context->state.clip = std::move(next);
    context->clipChanged();
    return effectiveKind(*context);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto context = contextOf(dc);
    if (!context)
        return ERROR;
    Rgn next = currentClip(*context);
    next.intersect(logicalToDevice(*context, left, top, right, bottom));
    context->state.clip = std::move(next);
    context->clipChanged();
    return effectiveKind(*context);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto context = contextOf(dc);
    if (!context)
        return ERROR;
    Rgn next = currentClip(*context);
    // With no clip set this starts from the visible region, so a clip is stored even if the
    // rectangle removes nothing.
    next.subtract(logicalToDevice(*context, left, top, right, bottom));
    context->state.clip = std::move(next);
    context->clipChanged();
    return effectiveKind(*context);
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
    auto context = contextOf(dc);
    if (!context)
        return ERROR;
    // Without a clip there is nothing to move; the visible region stays where it is.
    if (context->state.clip) {
        context->state.clip->translate(dx, dy);
        context->clipChanged();
    }
    return effectiveKind(*context);
}

int GetClipBox(HDC dc, LPRECT box)
{
    auto context = contextOf(dc);
    if (!context || !box)
        return ERROR;
    if (!context->resolve()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    const Rgn& clip = context->effectiveClip();
    if (clip.empty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    const RECT r = clip.box();
    const POINT origin = context->deviceOrigin();
    // Goes back the way drawing comes: the origin is taken off to get device coordinates, then
    // those become logical. With origin x = 100, a clip edge at 110 is device x = 10.
    const POINT a = context->toLogical(POINT{r.left - origin.x, r.top - origin.y});
    const POINT b = context->toLogical(POINT{r.right - origin.x, r.bottom - origin.y});
    *box = RECT{a.x, a.y, b.x, b.y};
    return clip.kind();
}

int GetClipRgn(HDC dc, HRGN region)
{
    auto context = contextOf(dc);
    if (!context || !regionOf(region))
        return -1;
    // Three results: -1 for a bad handle, 0 when no clip is set and the region is left untouched,
    // 1 when it was filled.
    if (!context->state.clip)
        return 0;
    assignRegion(region, *context->state.clip);
    return 1;
}

int GetMetaRgn(HDC dc, HRGN region)
{
    auto context = contextOf(dc);
    if (!context || !regionOf(region))
        return 0;
    assignRegion(region, context->state.meta ? *context->state.meta : Rgn());
    return 1;
}

int SetMetaRgn(HDC dc)
{
    auto context = contextOf(dc);
    if (!context)
        return ERROR;
    DcState& s = context->state;
    // Merges the clip into the meta region and clears it. What can be drawn on stays the same,
    // since resolve() intersects with both, but a later clip change can no longer widen it past
    // the meta region.
    if (s.clip) {
        if (s.meta)
            s.meta->intersect(*s.clip);
        else
            s.meta = std::move(s.clip);
        // Needed after the move as well: an optional that was moved from still holds a value.
        s.clip.reset();
        context->clipChanged();
    }
    return s.meta ? s.meta->kind() : effectiveKind(*context);
}

BOOL PtVisible(HDC dc, int x, int y)
{
    Canvas canvas;
    // -1 sets an unusable context apart from a point that is merely hidden.
    if (!canvas.open(dc))
        return -1;
    const POINT p = canvas.toSurface(POINT{x, y});
    return canvas.visible(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    Canvas canvas;
    if (!rect || !canvas.open(dc))
        return FALSE;
    // One shared pixel is enough; the rectangle need not be wholly visible.
    return canvas.clip->overlaps(canvas.toSurface(*rect)) ? TRUE : FALSE;
}

} // namespace winapi
