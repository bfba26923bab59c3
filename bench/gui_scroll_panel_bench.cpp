// Cost of scrolling a scroll panel, timed in the same run:
//   500 wheel steps of a 1,000 x 1,000 panel over a 4,000 x 4,000 content
//   (position, content move, the repaint through the paint cycle)
//   vs 500 pixman copies of a 1,000 x 1,000 area, the bound of a full
//   repaint (aim <= 4), as time per step
//
//   gui_scroll_panel_bench
//
// Both times are per step (best of five runs) with their ratio. Headless:
// the windows draw into their surfaces.
#include "BestOfFive.h"
#include "orvo/gui/CScrollPanel.h"
#include "orvo/gui/CWindow.h"
#include "orvo/gui/win32/CCoreScrollPanel.h"
#include "orvo/gui/win32/CCoreWindow.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "winapi/gdi32.h"
#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace orvo;
namespace gw = orvo::gui::win32;
namespace wa = winapi;

constexpr int kPanel = 1000;
constexpr int kContent = 4000;
constexpr int kSteps = 500;
constexpr const char16_t* kClass = u"velmora.bench.ScrollWindow";

// Paints and painted pixels, to show the repaint happens.
long long g_paints = 0;
long long g_paintedPixels = 0;

// The content: 100-pixel cells in two colours, painted where asked.
wa::LRESULT contentProcedure(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message != wa::WM_PAINT) {
        return wa::DefWindowProcW(window, message, wParam, lParam);
    }
    wa::PAINTSTRUCT paint{};
    wa::HDC dc = wa::BeginPaint(window, &paint);
    ++g_paints;
    g_paintedPixels += static_cast<long long>(paint.rcPaint.right - paint.rcPaint.left) *
                       (paint.rcPaint.bottom - paint.rcPaint.top);
    static wa::HBRUSH light = wa::CreateSolidBrush(0xF0F0F0);
    static wa::HBRUSH dark = wa::CreateSolidBrush(0xC8C8C8);
    for (int y = paint.rcPaint.top / 100 * 100; y < paint.rcPaint.bottom; y += 100) {
        for (int x = paint.rcPaint.left / 100 * 100; x < paint.rcPaint.right; x += 100) {
            wa::RECT cell{x, y, x + 100, y + 100};
            wa::FillRect(dc, &cell, ((x + y) / 100) % 2 ? dark : light);
        }
    }
    wa::EndPaint(window, &paint);
    return 0;
}

// A portable window over a window of the bench's class: a top-level popup,
// or a child of its parent's core window.
class CBenchWindow : public gui::CWindow {
public:
    explicit CBenchWindow(gui::IWindowSystem* system = nullptr) : gui::CWindow(nullptr, system) {}
    void link() { linkTopLevel(); }

protected:
    void makeCoreWindow() override
    {
        P<gui::IWindow> parent = getParentWindow();
        wa::HWND parentHandle = nullptr;
        wa::DWORD style = wa::WS_VISIBLE | wa::WS_CLIPCHILDREN;
        CRect bounds = getBounds();
        if (parent) {
            P<gui::ICoreWindow> core = parent->getNativeWindow();
            parentHandle = checkedCast<gw::IWin32CoreWindow>(core.get())->getHandle();
            style |= wa::WS_CHILD;
        } else {
            style |= wa::WS_POPUP;
        }
        wa::HWND handle = wa::CreateWindowExW(0, kClass, u"", style, bounds.x, bounds.y, bounds.width,
                                              bounds.height, parentHandle, nullptr, nullptr, nullptr);
        auto* system = dynamicCast<gw::IWin32WindowSystem>(getWindowSystem().get());
        setCoreWindow(createObject<gw::CCoreWindow>(this, system, handle, true).get());
    }
};

struct Scene {
    P<gw::CWindowSystem> system = createObject<gw::CWindowSystem>();
    P<CBenchWindow> frame;
    P<gui::CScrollPanel> panel;
    wa::HWND panelHandle = nullptr;

    Scene()
    {
        wa::WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &contentProcedure;
        windowClass.lpszClassName = kClass;
        windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::WHITE_BRUSH));
        wa::RegisterClassW(&windowClass);
        system->registerFactories();
        frame = createObject<CBenchWindow>(system.get());
        frame->setBounds({0, 0, kPanel + 20, kPanel + 20});
        frame->link();
        panel = createObject<gui::CScrollPanel>();
        panel->setLineFractions(0.1, 0.02);
        P<CBenchWindow> content = createObject<CBenchWindow>();
        content->setSize({kContent, kContent});
        panel->setContentWindow(content.get());
        panel->setBounds({10, 10, kPanel, kPanel});
        frame->addChild(panel.get(), nullptr);
        P<gui::ICoreWindow> core = panel->getNativeWindow();
        panelHandle = checkedCast<gw::IWin32CoreWindow>(core.get())->getHandle();
        wa::RedrawWindow(panelHandle, nullptr, nullptr, wa::RDW_UPDATENOW | wa::RDW_ALLCHILDREN);
    }

    // One notch, down for the first half of each 50, then up.
    void steps()
    {
        for (int i = 0; i < kSteps; ++i) {
            const int delta = (i / 25) % 2 ? 120 : -120;
            wa::SendMessageW(panelHandle, wa::WM_MOUSEWHEEL, wa::MAKEWPARAM(0, static_cast<wa::WORD>(delta)),
                             wa::MAKELPARAM(100, 100));
            // The paint cycle: what the move left to paint, children too.
            wa::RedrawWindow(panelHandle, nullptr, nullptr, wa::RDW_UPDATENOW | wa::RDW_ALLCHILDREN);
        }
    }
};

} // namespace

int main()
{
    Scene scene;
    g_paints = 0;
    g_paintedPixels = 0;
    const double ours = bench::bestSeconds([&] { scene.steps(); });
    const int movedTo = scene.panel->getScrollPosition().y;

    std::vector<std::uint32_t> from(std::size_t{kPanel} * kPanel, 0xFF336699u);
    std::vector<std::uint32_t> to(std::size_t{kPanel} * kPanel, 0);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kPanel, kPanel, from.data(), kPanel * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPanel, kPanel, to.data(), kPanel * 4);
    const double peer = bench::bestSeconds([&] {
        for (int i = 0; i < kSteps; ++i) {
            from[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, kPanel,
                                     kPanel);
        }
    });
    pixman_image_unref(source);
    pixman_image_unref(target);
    bench::report("wheel step vs a pixman copy of the panel's area", ours / kSteps, peer / kSteps, 4.0);
    const long long steps = 5LL * kSteps;
    std::printf(
        "(line step %d px, last position y %d; per step %.2f paints of %.0f pixels)\n",
        dynamicCast<gw::CCoreScrollPanel>(scene.panel->getNativeWindow().get())->getLineSteps().height,
        movedTo, static_cast<double>(g_paints) / steps, static_cast<double>(g_paintedPixels) / steps);
    return 0;
}
