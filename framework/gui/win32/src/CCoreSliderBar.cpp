/*
 * Maps the double value, maximum, step and tick interval of a portable slider onto the integer
 * positions of a native trackbar. The setters for these numbers store them and run updateControl,
 * which works out the mapping afresh and sends range, ticks and position. A move by the user comes
 * back through handleScroll, which turns the position into a value with the position count saved
 * by the last updateControl, then updates the portable slider and calls its callbacks.
 */
#include "orvo/gui/win32/CCoreSliderBar.h"

#include "orvo/gui/win32/CCoreProgressBar.h"
#include "orvo/gui/win32/NativeControl.h"
#include "winapi/comctl32.h"

#include <cmath>

namespace orvo::gui::win32 {

namespace {

constexpr double kMaxPositions = 2147483647.0;

// x + 0.5 truncated towards zero, clamped into [low, high]; NaN gives 0.
std::int32_t nearestClamped(double x, double low, double high)
{
    if (std::isnan(x)) {
        return 0;
    }
    const double rounded = std::trunc(x + 0.5);
    return static_cast<std::int32_t>(std::fmax(std::fmin(rounded, high), low));
}

} // namespace

P<CCoreSliderBar> CCoreSliderBar::create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList*, bool)
{
    auto* slider = checkedCast<ISliderBar>(window);
    winapi::DWORD style = winapi::WS_CHILD | winapi::WS_CLIPSIBLINGS | winapi::TBS_AUTOTICKS;
    if (slider->getOrientation() == 1) {
        style |= winapi::TBS_VERT;
    }
    winapi::HWND handle = createNativeControl(window, 0, winapi::TRACKBAR_CLASSW, u"", style);
    return createObject<CCoreSliderBar>(slider, windowSystem, handle);
}

CCoreSliderBar::CCoreSliderBar(ISliderBar* window, IWin32WindowSystem* windowSystem, winapi::HWND handle)
    : CCoreWindow(window, windowSystem, handle, true), m_portableSlider(window)
{
    m_orientation = window->getOrientation();
    m_heightInLines = window->getHeightInLines();
    m_value = window->getValue();
    m_maximum = window->getMaximum();
    m_stepSize = window->getStepSize();
    m_tickInterval = window->getTickInterval();
    updateControl();
}

CCoreSliderBar::Mapping CCoreSliderBar::mappingFor(double value, double maximum, double step, double interval)
{
    Mapping mapping{};
    mapping.positionCount = step <= 0 ? 0x7FFF : nearestClamped(maximum / step, 0, kMaxPositions);
    const double count = mapping.positionCount;
    // For a zero value or maximum the position stays 0 from the initialisation, which also avoids
    // dividing by zero.
    if (value != 0 && maximum != 0) {
        mapping.position = nearestClamped(count / maximum * value, -2147483648.0, count);
    }
    if (interval <= 0 || mapping.positionCount == 0 || maximum == 0) {
        // A frequency as long as the whole track leaves no tick between its ends.
        mapping.tickFrequency = mapping.positionCount;
    } else {
        mapping.tickFrequency = nearestClamped(count / (maximum / interval), 0, count);
    }
    return mapping;
}

void CCoreSliderBar::updateControl()
{
    const Mapping mapping = mappingFor(m_value, m_maximum, m_stepSize, m_tickInterval);
    m_positionCount = mapping.positionCount;
    winapi::HWND handle = getHandle();
    // The range goes before the position, because the trackbar cuts a position to the range it has
    // at that moment. The last message is the one that asks for a redraw.
    winapi::SendMessageW(handle, winapi::TBM_SETRANGEMAX, 0, mapping.positionCount);
    winapi::SendMessageW(handle, winapi::TBM_SETTICFREQ, static_cast<winapi::WPARAM>(mapping.tickFrequency),
                         0);
    winapi::SendMessageW(handle, winapi::TBM_SETPOS, 1, mapping.position);
}

void CCoreSliderBar::setOrientation(std::int32_t orientation)
{
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    winapi::HWND handle = getHandle();
    winapi::LONG style = winapi::GetWindowLongW(handle, winapi::GWL_STYLE);
    style &= ~static_cast<winapi::LONG>(winapi::TBS_VERT);
    if (orientation == 1) {
        style |= static_cast<winapi::LONG>(winapi::TBS_VERT);
    }
    winapi::SetWindowLongW(handle, winapi::GWL_STYLE, style);
    // Makes the window take up its changed style while size, place, order and activation stay as
    // they are.
    winapi::SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                         winapi::SWP_NOSIZE | winapi::SWP_NOMOVE | winapi::SWP_NOZORDER |
                             winapi::SWP_NOACTIVATE | winapi::SWP_FRAMECHANGED);
}

void CCoreSliderBar::setValue(double value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    updateControl();
}

void CCoreSliderBar::setMaximum(double maximum)
{
    m_maximum = maximum;
    updateControl();
}

void CCoreSliderBar::setStepSize(double step)
{
    m_stepSize = step;
    updateControl();
}

void CCoreSliderBar::setTickInterval(double interval)
{
    m_tickInterval = interval;
    updateControl();
}

bool CCoreSliderBar::handleScroll(winapi::LRESULT*, winapi::UINT, std::int32_t, winapi::HWND)
{
    // Without positions there is nothing to convert, and the division below would be by zero.
    if (m_positionCount == 0) {
        return false;
    }
    const auto position =
        static_cast<std::int32_t>(winapi::SendMessageW(getHandle(), winapi::TBM_GETPOS, 0, 0));
    const double value = static_cast<double>(position) / m_positionCount * m_maximum;
    // The end of a drag repeats the last position: a user change is told once.
    if (value == m_value) {
        return false;
    }
    // Stored before the portable slider is told, so that a setValue coming back with the same
    // value returns at once.
    m_value = value;
    // Holds the slider while the callbacks run, since one of them may release it.
    P<ISliderBar> keep(m_portableSlider);
    m_portableSlider->setValue(value);
    m_portableSlider->getValueChangeCallbacks()->callAll(m_portableSlider);
    return false;
}

LayoutHints CCoreSliderBar::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    return lineHeightHints(this, kind, m_heightInLines);
}

} // namespace orvo::gui::win32
