#pragma once
// Internal: device contexts and the canvas a drawing call works on.
//
// A memory context draws on its selected bitmap. A window or screen context
// (made by USER32) has a target that answers where it draws: its window's
// top-level surface, the device origin in it and the visible region, or that
// the window is gone. Targets bump a generation whenever their answer may
// change, so that contexts recompute their clip only then.

#include "gdi32/Objects.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace winapi::detail {

// What a window or screen context draws on; surface null: nowhere.
struct DcView {
    std::shared_ptr<Surface> surface;
    POINT origin{}; // device (0, 0) in surface coordinates
    Rgn visible;    // device coordinates
};

class DcTarget {
public:
    virtual ~DcTarget() = default;
    // Changes whenever view() may answer differently.
    virtual std::uint64_t generation() const = 0;
    // False when the window is gone.
    virtual bool view(DcView& out) = 0;
};

struct DcState {
    std::shared_ptr<Pen> pen;
    HGDIOBJ penHandle = nullptr;
    std::shared_ptr<Brush> brush;
    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<Font> font;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<Bitmap> bitmap; // memory contexts
    HGDIOBJ bitmapHandle = nullptr;
    HGDIOBJ paletteHandle = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
    int bkMode = 2; // OPAQUE
    int rop2 = 13;  // R2_COPYPEN
    int polyFillMode = 1;
    int stretchMode = 1;
    UINT textAlign = 0;
    POINT windowOrg{};
    POINT viewportOrg{};
    POINT position{};
    POINT brushOrg{};
    std::optional<Rgn> clip; // device coordinates
    std::optional<Rgn> meta;
};

class DeviceContext final : public GdiObject {
public:
    // OBJ_MEMDC without a target, OBJ_DC with one.
    explicit DeviceContext(std::shared_ptr<DcTarget> target);
    ~DeviceContext() override;

    std::shared_ptr<DcTarget> const target;
    DcState state;
    std::vector<DcState> saved;

    bool isMemory() const { return !target; }
    // Selects into the current state, keeping the selection counts.
    void select(std::shared_ptr<Pen> pen, HGDIOBJ handle);
    void select(std::shared_ptr<Brush> brush, HGDIOBJ handle);
    void select(std::shared_ptr<Font> font, HGDIOBJ handle);
    void select(std::shared_ptr<Bitmap> bitmap, HGDIOBJ handle);
    // Replaces the whole state (RestoreDC), keeping the selection counts.
    void replaceState(DcState next);
    // Drops every selection (the context goes).
    void releaseSelections();

    // The clip changed (clip or meta region, a selected bitmap).
    void clipChanged() { ++m_clipVersion; }
    // Where the context draws now; false when its window is gone.
    bool resolve();
    Surface* surface() const { return m_surface.get(); }
    POINT deviceOrigin() const { return m_origin; }
    // Visible region, surface bounds, clip and meta region, in surface coordinates.
    const Rgn& effectiveClip() const { return m_effective; }
    // Its box, and whether it is that box alone.
    const RECT& effectiveBox() const { return m_effectiveBox; }
    bool effectiveIsBox() const { return m_effectiveIsBox; }
    // The same without the clip and meta region (device coordinates).
    const Rgn& visibleRegion() const { return m_visible; }

    POINT toDevice(POINT logical) const
    {
        return POINT{logical.x - state.windowOrg.x + state.viewportOrg.x,
                     logical.y - state.windowOrg.y + state.viewportOrg.y};
    }
    POINT toLogical(POINT device) const
    {
        return POINT{device.x + state.windowOrg.x - state.viewportOrg.x,
                     device.y + state.windowOrg.y - state.viewportOrg.y};
    }

private:
    std::shared_ptr<Surface> m_surface;
    POINT m_origin{};
    Rgn m_visible;
    Rgn m_effective;
    RECT m_effectiveBox{};
    bool m_effectiveIsBox = true;
    std::uint64_t m_clipVersion = 1;
    std::uint64_t m_resolvedClip = 0;
    std::uint64_t m_resolvedTarget = 0;
    const Bitmap* m_resolvedBitmap = nullptr;
};

std::shared_ptr<DeviceContext> dcObject(HDC dc);
// A context over a target (USER32's window and screen contexts).
HDC createTargetDc(std::shared_ptr<DcTarget> target);
// Frees a target context; false when `dc` is none.
bool releaseTargetDc(HDC dc);
// The target of a window or screen context, null for others.
std::shared_ptr<DcTarget> dcTarget(HDC dc);
enum class DcKind { None, Memory, Target };
DcKind dcKind(HDC dc);

// The pixels a drawing call works on. `surface` null: the call succeeds and
// draws nothing. Logical point (x, y) is surface pixel (x + dx, y + dy).
// What the call touches is reported as damage when the canvas goes.
class Canvas {
public:
    // ERROR_INVALID_HANDLE (false) for no context or a window that is gone.
    bool open(HDC dc);
    ~Canvas();

    DeviceContext* dc = nullptr;
    Surface* surface = nullptr;
    const Rgn* clip = nullptr; // surface coordinates
    // Set by a successful open (left out of construction, which every
    // drawing call pays for).
    LONG dx;
    LONG dy;
    RECT clipBox;
    bool simpleClip; // the clip is clipBox alone

    POINT toSurface(POINT logical) const { return POINT{logical.x + dx, logical.y + dy}; }
    RECT toSurface(const RECT& logical) const { return rectOffset(logical, dx, dy); }
    bool visible(LONG x, LONG y) const
    {
        if (x < clipBox.left || x >= clipBox.right || y < clipBox.top || y >= clipBox.bottom)
            return false;
        return simpleClip || clip->contains(x, y);
    }
    void touched(const RECT& surfaceRect);

private:
    std::shared_ptr<DeviceContext> m_keep;
    RECT m_damage{};
};

} // namespace winapi::detail
