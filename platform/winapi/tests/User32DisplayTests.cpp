/*
 * Checks the monitor, metric, device-capability and key-state calls against providers that the
 * tests supply. A test installs a provider function, queries through the public calls and compares
 * the answers with what the provider described. An installed provider stays in force after the
 * test body, so every test or fixture that sets one puts nullptr back, which brings the built-in
 * answers into force again. Tests without a provider depend on that reset. Two small helpers do
 * the enumeration and the borrowing of a screen context.
 */
#include "User32Tests.h"

#include "winapi/gdi32.h"

#include "user32/DisplayProvider.h"

namespace winapi {
// Has to live in the namespace of RECT: the comparisons run inside GoogleTest and std::vector
// templates, which find it only by argument-dependent lookup.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest calls this by the same lookup to print a RECT in a failure message; without it the
// raw bytes would be shown.
void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
} // namespace winapi

using namespace winapi;
using namespace user32test;

namespace {

// Returns the rectangles in the order the callback receives them. A null clip asks for every
// monitor.
std::vector<RECT> enumerateMonitors(LPCRECT clip = nullptr, int stopAfter = 100)
{
    struct Walk {
        std::vector<RECT> rects;
        int stopAfter;
    } walk{{}, stopAfter};
    // Must return true even when the callback ends the walk early, because the stopAfter = 1 case
    // passes through this same check.
    EXPECT_TRUE(EnumDisplayMonitors(
        nullptr, clip,
        [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
            // The callback captures nothing, so that it converts to a plain function pointer; its
            // state travels through the LPARAM instead.
            auto* w = reinterpret_cast<Walk*>(data);
            w->rects.push_back(*rect);
            // The rectangle is stored before the count is tested, so a limit of 1 yields exactly
            // one.
            return static_cast<int>(w->rects.size()) < w->stopAfter;
        },
        reinterpret_cast<LPARAM>(&walk)));
    return walk.rects;
}

int screenCaps(int index)
{
    // The value is read before the release, since a released context answers 0.
    HDC dc = GetDC(nullptr);
    int value = GetDeviceCaps(dc, index);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    return value;
}

// Two monitors side by side; the second one is primary.
class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The secondary monitor is listed first. Code that took entry 0 for the primary would
        // report a width of 1280 and fail the metrics test.
        detail::setDisplayProvider([] {
            detail::MonitorDescription left = detail::defaultMonitor();
            left.monitor = RECT{-1280, 0, 0, 1024};
            left.work = left.monitor;
            left.primary = false;
            left.device = u"\\\\.\\DISPLAY2";
            detail::MonitorDescription main = detail::defaultMonitor();
            // The monitor rectangle stays at the default 1920 x 1080. Only the work area, 40 rows
            // shorter, and the depth, 32 instead of 24, tell it from the built-in one.
            main.work = RECT{0, 0, 1920, 1040};
            main.bitsPerPixel = 32;
            return std::vector<detail::MonitorDescription>{left, main};
        });
    }
    void TearDown() override { detail::setDisplayProvider(nullptr); }
};

} // namespace

TEST(Display, WithoutADisplayThereIsOneFullHdMonitor)
{
    EXPECT_EQ(enumerateMonitors(), (std::vector<RECT>{RECT{0, 0, 1920, 1080}}));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1920, 1080}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), 0);
    EXPECT_EQ(screenCaps(BITSPIXEL), 24);
    EXPECT_EQ(screenCaps(HORZRES), 1920);
    EXPECT_EQ(screenCaps(LOGPIXELSX), 96);
}

TEST(Display, DeviceContextsAndBadArguments)
{
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0) << "a released context";

    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SPI_VALUE);
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
    MONITORINFO info{};
    // Matches the size of neither info structure, so the call must fail although the monitor is
    // valid. Below, the size is right and the handle is wrong.
    info.cbSize = 3;
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(static_cast<LONG_PTR>(0x5)), &info));
}

TEST_F(TwoMonitors, EnumerationAndMonitorInfo)
{
    EXPECT_EQ(enumerateMonitors(), (std::vector<RECT>{RECT{-1280, 0, 0, 1024}, RECT{0, 0, 1920, 1080}}));
    EXPECT_EQ(enumerateMonitors(nullptr, 1).size(), 1u) << "the callback stops the walk";
    RECT clip{100, 100, 200, 200};
    // The callback gets the part of a monitor inside the clip. This clip lies wholly within the
    // primary, so it comes back unchanged and the left monitor drops out.
    EXPECT_EQ(enumerateMonitors(&clip), (std::vector<RECT>{clip}));

    HMONITOR left = MonitorFromPoint(POINT{-10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(left, nullptr);
    MONITORINFOEXW info{};
    // The size tells the call that the longer structure, with the device name, is being passed.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(left, &info));
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");

    HMONITOR primary = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO plain{};
    plain.cbSize = sizeof(plain);
    ASSERT_TRUE(GetMonitorInfoW(primary, &plain));
    EXPECT_EQ(plain.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(plain.rcWork, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    // The point is 3720 pixels left of the left monitor's edge at -1280, and further still from
    // the primary.
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, 10}, MONITOR_DEFAULTTONEAREST), left);
    // 500 x 100 pixels lie on the left monitor and 100 x 100 on the primary; the larger share
    // wins.
    RECT mostlyLeft{-500, 0, 100, 100};
    EXPECT_EQ(MonitorFromRect(&mostlyLeft, MONITOR_DEFAULTTONULL), left);
}

TEST_F(TwoMonitors, MetricsAndCapsFollowThePrimaryMonitor)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
    // From -1280 to 1920 is 3200 columns; the height is that of the taller monitor, 1080 against
    // 1024.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(screenCaps(BITSPIXEL), 32);
}

TEST(Display, ProviderWithoutMonitorsFallsBackToTheDefault)
{
    detail::setDisplayProvider([] { return std::vector<detail::MonitorDescription>{}; });
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    detail::setDisplayProvider(nullptr);
}

TEST(KeyState, NoKeyIsDownWithoutAProviderAndTheHighBitMarksADownKey)
{
    for (int vk : {VK_SHIFT, VK_F1, int('A')}) {
        EXPECT_EQ(GetKeyState(vk), 0);
        EXPECT_EQ(GetAsyncKeyState(vk), 0);
    }
    detail::setKeyStateProvider([](int vk) {
        detail::KeyState state;
        // Caps Lock is both down and toggled, Shift only down, so the two bits can be checked
        // apart.
        state.down = vk == VK_SHIFT || vk == VK_CAPITAL;
        state.toggled = vk == VK_CAPITAL;
        return state;
    });
    // The result is a signed 16-bit value, so a set high bit makes it negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    // The toggle shows in the low bit of GetKeyState only; the asynchronous call leaves it clear
    // even for a toggled key.
    EXPECT_EQ(GetAsyncKeyState(VK_CAPITAL) & 1, 0);
    EXPECT_EQ(GetKeyState('A'), 0);
    EXPECT_EQ(GetKeyState(0x1000), 0) << "no such virtual key";
    detail::setKeyStateProvider(nullptr);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}
