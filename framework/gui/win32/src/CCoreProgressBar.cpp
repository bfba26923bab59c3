/*
 * Drives a native progress control from a portable progress bar whose value and maximum are
 * doubles. Creation makes the control and hands it to the constructor, which copies the portable
 * state and gives the control a fixed range. Later changes of value or maximum are scaled onto
 * that range and sent as a position. The line height hint at the end is also used by the slider
 * bar.
 */
#include "orvo/gui/win32/CCoreProgressBar.h"

#include "orvo/gui/win32/NativeControl.h"
#include "orvo/win32/CSystem.h"
#include "winapi/comctl32.h"

#include <cmath>

namespace orvo::gui::win32 {

namespace {
// Must equal the upper bound sent with PBM_SETRANGE, or a full bar would not reach the end.
constexpr double kRange = 65535.0;
} // namespace

P<CCoreProgressBar> CCoreProgressBar::create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList*,
                                             bool)
{
    auto* bar = checkedCast<IProgressBar>(window);
    auto* system = checkedCast<::orvo::win32::IWin32System>(getSystem().get());
    const winapi::DWORD exStyle = system && system->isWindowsVistaOrLater() ? winapi::WS_EX_COMPOSITED : 0;
    winapi::HWND handle = createNativeControl(window, exStyle, winapi::PROGRESS_CLASSW, u"",
                                              winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS);
    return createObject<CCoreProgressBar>(bar, windowSystem, handle);
}

CCoreProgressBar::CCoreProgressBar(IProgressBar* window, IWin32WindowSystem* windowSystem,
                                   winapi::HWND handle)
    : CCoreWindow(window, windowSystem, handle, true)
{
    m_heightInLines = window->getHeightInLines();
    m_value = window->getValue();
    m_maximum = window->getMaximum();
    winapi::SendMessageW(handle, winapi::PBM_SETRANGE, 0, winapi::MAKELPARAM(0, 65535));
}

// Scales value / maximum onto the range and rounds half up: 1 of 4 gives 16383.75, plus 0.5 and
// floored 16384. NaN or a zero maximum gives 0, which also keeps the division defined.
winapi::WPARAM CCoreProgressBar::positionFor(double value, double maximum)
{
    if (std::isnan(value) || std::isnan(maximum) || maximum == 0) {
        return 0;
    }
    if (maximum < value) {
        return static_cast<winapi::WPARAM>(kRange);
    }
    double position = std::floor(value / maximum * kRange + 0.5);
    // A negative value stays negative (the control clamps it to 0).
    position = std::fmax(std::fmin(position, kRange), -2147483648.0);
    return static_cast<winapi::WPARAM>(static_cast<std::int64_t>(position));
}

void CCoreProgressBar::setValue(double value)
{
    m_value = value;
    winapi::SendMessageW(getHandle(), winapi::PBM_SETPOS, positionFor(m_value, m_maximum), 0);
}

void CCoreProgressBar::setMaximum(double maximum)
{
    // The same value is now another fraction: 50 moves from position 32768 at maximum 100 to 16384
    // at maximum 200.
    m_maximum = maximum;
    winapi::SendMessageW(getHandle(), winapi::PBM_SETPOS, positionFor(m_value, m_maximum), 0);
}

LayoutHints CCoreProgressBar::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    return lineHeightHints(this, kind, m_heightInLines);
}

LayoutHints lineHeightHints(CCoreWindow* window, std::int32_t kind, double lines)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    // Bounded before the cast, because converting a double outside the integer range is undefined.
    const double height = window->measureTextInWindowFont(String(u"")).height * lines;
    const double bounded =
        std::isnan(height) ? 0.0 : std::fmax(std::fmin(height, 2147483647.0), -2147483648.0);
    return {0, static_cast<std::int32_t>(bounded), true, true};
}

} // namespace orvo::gui::win32
