#pragma once

// The native slider ("msctls_trackbar32" with automatic ticks): values from 0
// to the maximum on a number of whole positions that the step size gives.
// User moves reach the portable slider's value setter and its callbacks.

#include "orvo/ValueList.h"
#include "orvo/gui/CoreValueControls.h"
#include "orvo/gui/ValueControls.h"
#include "orvo/gui/win32/CCoreWindow.h"

namespace orvo::gui::win32 {

class CCoreSliderBar : public CCoreWindow, public virtual ICoreSliderBar {
public:
    // The window must be an ISliderBar.
    static P<CCoreSliderBar> create(IWindow* window, IWin32WindowSystem* windowSystem, IValueList* options,
                                    bool skipResources);

    CCoreSliderBar(ISliderBar* window, IWin32WindowSystem* windowSystem, winapi::HWND handle);

    void setOrientation(std::int32_t orientation) override;
    void setHeightInLines(double lines) override { m_heightInLines = lines; }
    void setValue(double value) override;
    double getValue() override { return m_value; }
    void setMaximum(double maximum) override;
    void setStepSize(double step) override;
    void setTickInterval(double interval) override;

    // What the control is given, computed in floating point and clamped:
    // positions into [0, 2^31 - 1], the position into [-2^31, positions],
    // the frequency into [0, positions]; NaN gives 0.
    struct Mapping {
        std::int32_t positionCount;
        std::int32_t position;
        std::int32_t tickFrequency;
    };
    static Mapping mappingFor(double value, double maximum, double step, double interval);

    std::int32_t getPositionCount() const { return m_positionCount; }

protected:
    bool handleScroll(winapi::LRESULT* result, winapi::UINT message, std::int32_t code,
                      winapi::HWND control) override;
    LayoutHints getDefaultLayoutHintsImpl(std::int32_t kind) override;

private:
    void updateControl();

    std::int32_t m_orientation;
    double m_heightInLines;
    double m_value;
    double m_maximum;
    double m_stepSize;
    double m_tickInterval;
    std::int32_t m_positionCount = 0;
    ISliderBar* m_portableSlider;
};

} // namespace orvo::gui::win32
