#pragma once

// The native progress bar ("msctls_progress32"): the value between 0 and the
// maximum on the control's fixed range 0 to 65535. No input, no notifications.

#include "orvo/ValueList.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreProgressBar : public CCoreWindow, public virtual ICoreProgressBar {
public:
    // The window must be an IProgressBar.
    static P<CCoreProgressBar> create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList* options,
                                      bool skipResources);

    CCoreProgressBar(IProgressBar* window, IWin32WindowSystem* windowSystem, winapi::HWND handle);

    void setHeightInLines(double lines) override { m_heightInLines = lines; }
    void setValue(double value) override;
    void setMaximum(double maximum) override;

    // The control position of a value: 0 for a maximum of 0 (or NaN), 65535
    // above the maximum; negative values stay negative.
    static winapi::WPARAM positionFor(double value, double maximum);

protected:
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;

private:
    double m_heightInLines;
    double m_value;
    double m_maximum;
};

// The hints of the bar-like controls: kind 2 no constraint, other kinds
// width 0 and the lines of the window font's text height.
LayoutHints lineHeightHints(CCoreWindow* window, std::int32_t kind, double lines);

} // namespace orvo::gui::win32
