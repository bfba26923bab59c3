/*
 * Paints one scene twice in a window shown on an X server and compares the outcome in two ways.
 * The test fills a Scene, publishes it through g_scene and creates the window; paintProc then
 * draws the left half directly and the right half through a double buffer. waitFor() runs the
 * message loop until differences() finds the server's pixels equal to those of the window's
 * context. After that the halves are compared with each other, pixel by pixel.
 */
#include "orvo/gui/CRGBAImage.h"
#include "orvo/gui/win32/CDCDraw.h"
#include "orvo/gui/win32/CFont.h"
#include "orvo/gui/win32/CWindowSystem.h"
#include "testsupport/XTestInput.h"
#include "winapi/test/Harness.h"
#include "winapi/user32.h"
#include "winapi/x11/Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using namespace orvo;
using namespace orvo::gui;
using namespace orvo::gui::win32;
namespace wa = winapi;

// The window's place on the root window, used both to create it and to read it back from the
// server. The width holds two scenes of 240 pixels side by side.
constexpr int kLeft = 60;
constexpr int kTop = 50;
constexpr int kWidth = 480;
constexpr int kHeight = 200;

// Blue grows with x and green with y, while red stays at 200, so a shifted or flipped image
// changes the pixels. With alpha, a width of 50 runs from 255 at x = 0 to 255 - 200 = 55 at x =
// 49. The max() calls avoid a division by zero for an image one pixel wide or high.
P<CRGBAImage> gradient(std::int32_t width, std::int32_t height, bool withAlpha)
{
    P<CRGBAImage> image = createObject<CRGBAImage>(nullptr, CSize{width, height}, bgraPixelFormat(), 0, true);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image->getRow(y) + 4 * x;
            p[0] = std::uint8_t(255 * x / std::max(1, width - 1));
            p[1] = std::uint8_t(255 * y / std::max(1, height - 1));
            p[2] = 200;
            p[3] = withAlpha ? std::uint8_t(255 - 200 * x / std::max(1, width - 1)) : 255;
        }
    }
    image->updateOpaque();
    return image;
}

struct Scene {
    P<CWindowSystem> system;
    P<IFont> small;
    P<IFont> large;
    P<CRGBAImage> opaque;
    P<CRGBAImage> translucent;
};
// Hands the scene to paintProc, which has no parameter for it. It points to a local of the test
// body; while it is null, paintProc leaves painting to the default procedure.
Scene* g_scene = nullptr;

P<IFont> makeFont(int height, int weight)
{
    wa::LOGFONTW font{};
    // A negative height asks for the character height, a positive one for the cell height.
    font.lfHeight = height;
    font.lfWeight = weight;
    // sizeof includes the terminator: 12 units of 2 bytes, well within the 32 units of lfFaceName.
    std::memcpy(font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    return createObject<CFont>(wa::CreateFontIndirectW(&font), nullptr, true);
}

// One scene, drawn into any drawing at an offset.
void drawScene(IDraw& draw, std::int32_t left)
{
    draw.setColour(0xF0F0F0);
    // Each half lays its own background, so the blending below starts from the same colour in
    // both.
    draw.fillRectangle(CRect(left, 0, 240, kHeight));
    draw.setColour(0x0000C0);
    draw.drawLine(CPoint{left + 10, 10}, CPoint{left + 110, 40});
    draw.drawRectangle(CRect(left + 10, 50, 60, 30));
    draw.setColour(0x008000);
    draw.fillEllipse(CRect(left + 80, 50, 50, 30));
    draw.drawEllipse(CRect(left + 140, 50, 50, 30), 3);
    draw.setColour(0x202020);
    draw.setFont(g_scene->small.get());
    draw.drawText(CPoint{left + 10, 90}, String("Small text"));
    draw.setFont(g_scene->large.get());
    draw.drawText(CPoint{left + 110, 86}, String("Large"));
    draw.drawImage(CPoint{left + 10, 120}, g_scene->opaque.get(), nullptr, false);
    draw.setOpacity(0.5);
    draw.drawImage(CPoint{left + 70, 120}, g_scene->opaque.get(), nullptr, false);
    draw.setColour(0xC00000);
    // Overlaps the half-transparent image in columns 70 to 99, so one translucent layer lies on
    // another there.
    draw.fillRectangle(CRect(left + 60, 140, 40, 40));
    draw.fillEllipse(CRect(left + 180, 10, 50, 30));
    // Back to full opacity, because the last two images are meant to be drawn at full strength and
    // the caller goes on using the same drawing.
    draw.setOpacity(1.0);
    draw.drawImage(CPoint{left + 130, 120}, g_scene->translucent.get(), nullptr, false);
    draw.drawImageScaled(CRect(left + 190, 120, 40, 70), g_scene->opaque.get(), nullptr, false);
}

wa::LRESULT paintProc(wa::HWND window, wa::UINT message, wa::WPARAM wParam, wa::LPARAM lParam)
{
    if (message != wa::WM_PAINT || !g_scene) {
        return wa::DefWindowProcW(window, message, wParam, lParam);
    }
    wa::PAINTSTRUCT paint{};
    wa::HDC dc = wa::BeginPaint(window, &paint);
    {
        CDCDraw draw(dc, false);
        drawScene(draw, 0);
        // Translucent drawing may still wait in the drawing's own buffer; it has to reach the
        // context before the right half is started.
        draw.flush();
        // The right half through a double buffer covering just that half.
        draw.intersectClipRect(CRect(240, 0, 240, kHeight));
        P<CDoubleBuffer> buffer = g_scene->system->acquireDoubleBuffer(window, &draw);
        drawScene(*buffer, 240);
        // The buffer's content must be copied out before the buffer is given back to the window
        // system.
        buffer->drawTo(&draw);
        g_scene->system->releaseDoubleBuffer(buffer.get());
        draw.popClipRect();
    }
    wa::EndPaint(window, &paint);
    return 0;
}

class DrawingX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wa::x11::install());
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override
    {
        // The Scene died with the test body, and pump() may still dispatch a WM_PAINT, so the
        // pointer is cleared first.
        g_scene = nullptr;
        wa::test::pump();
        wa::x11::uninstall();
        // TearDown also runs after a failed assertion in SetUp, when the display may never have
        // been opened.
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }

    // Runs the GUI thread's loop (painting, presentation) until the condition
    // holds, at most the deadline.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // GetMessageW blocks on an empty queue. The timer wakes it every 20 ms, so that the
        // condition and the deadline are looked at even when nothing else arrives.
        const wa::UINT_PTR timer = wa::SetTimer(nullptr, 0, 20, nullptr);
        bool met = false;
        while (!met && std::chrono::steady_clock::now() < deadline) {
            wa::MSG msg;
            // Zero stands for WM_QUIT and a negative value for an error; both end the wait with
            // the condition unmet.
            if (wa::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                break;
            }
            wa::TranslateMessage(&msg);
            wa::DispatchMessageW(&msg);
            XSync(m_display, False);
            met = done();
        }
        wa::KillTimer(nullptr, timer);
        return met;
    }

    // Pixels that differ between the X server and the stand-in's surface.
    int differences(wa::HWND window)
    {
        // Reads from the root window, so it compares what is really on the screen; another window
        // on top would count as a difference.
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), kLeft, kTop, kWidth, kHeight,
                                  AllPlanes, ZPixmap);
        if (!image) {
            // Never equal to 0, so a failed read makes the caller wait on and not succeed.
            return -1;
        }
        wa::HDC dc = wa::GetDC(window);
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // The server's pixel has red in the high byte and a COLORREF has it in the low
                // one: 0x123456 becomes 0x563412.
                const wa::COLORREF server =
                    wa::COLORREF(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
                count += server != wa::GetPixel(dc, x, y);
            }
        }
        wa::ReleaseDC(window, dc);
        XDestroyImage(image);
        return count;
    }

    wa::test::Harness m_harness;
    Display* m_display = nullptr;
};

TEST_F(DrawingX11, PaintHandlerDrawsDirectlyAndThroughADoubleBuffer)
{
    Scene scene;
    scene.system = createObject<CWindowSystem>();
    scene.small = makeFont(-12, 400);
    scene.large = makeFont(-22, 700);
    scene.opaque = gradient(50, 60, false);
    scene.translucent = gradient(50, 60, true);
    // Must be set before the window exists, because a visible window can be asked to paint at
    // once.
    g_scene = &scene;

    wa::WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &paintProc;
    windowClass.lpszClassName = u"GuiDrawingX11";
    windowClass.hbrBackground = static_cast<wa::HBRUSH>(wa::GetStockObject(wa::BLACK_BRUSH));
    wa::RegisterClassW(&windowClass);
    wa::HWND window = wa::CreateWindowExW(0, u"GuiDrawingX11", u"", wa::WS_POPUP | wa::WS_VISIBLE, kLeft,
                                          kTop, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    wa::UpdateWindow(window);
    EXPECT_TRUE(waitFor([&] { return differences(window) == 0; }));

    // The two halves were drawn the same way, directly and through a buffer.
    wa::HDC dc = wa::GetDC(window);
    int halves = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < 240; ++x) {
            // AlphaBlend rounds where the buffer's blend truncates.
            const wa::COLORREF a = wa::GetPixel(dc, x, y);
            const wa::COLORREF b = wa::GetPixel(dc, x + 240, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) {
                    ++halves;
                    // Counts a pixel once, however many of its channels differ.
                    break;
                }
            }
        }
    }
    // Half opacity at (80, 150) over the light background: between the two.
    const wa::COLORREF blended = wa::GetPixel(dc, 80, 150);
    wa::ReleaseDC(window, dc);
    EXPECT_EQ(halves, 0);
    // The first colour would mean that opacity was ignored, the second that nothing was drawn
    // there.
    EXPECT_NE(blended, 0xC00000u);
    EXPECT_NE(blended, 0xF0F0F0u);
    EXPECT_FALSE(testsupport::grabXWindow(DefaultRootWindow(m_display), "drawing_opacity.png").empty());
    wa::DestroyWindow(window);
}

} // namespace
