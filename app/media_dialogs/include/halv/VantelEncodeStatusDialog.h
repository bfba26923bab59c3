#pragma once

// The status dialog of a disc write: three animation panels that show the
// stage (preparing, writing, done or failed, erasing), a message line and a
// preview picture laid on a monitor. In this system no disc is written, so
// only its idle state is ever set by the program.

#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/image.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class wxButton;
class wxGauge;
class wxStaticText;
class wxTimer;
class wxTimerEvent;

namespace orvo {
class ISignal;
namespace win32 {
class CTaskbarList;
}
} // namespace orvo
namespace graphics::components {
class CAnimationControl;
}

namespace yrk::discmenuxml {
class CContent;
}

namespace halv {

class CVantelEncodeStatusDialog : public wxDialog {
public:
    static constexpr int kTimerId = 6240;

    // 32-bit rows (B, G, R, A), `rowBytes` (four times the width) each.
    class CVantelImageEvent : public wxCommandEvent {
    public:
        static constexpr int kId = 6242;
        CVantelImageEvent(const std::uint8_t* rows, int rowBytes, int rowCount);
        wxEvent* Clone() const override { return new CVantelImageEvent(*this); }

        const std::vector<std::uint8_t>& getRows() const { return m_rows; }
        int getRowBytes() const { return m_rowBytes; }
        int getRowCount() const { return m_rowCount; }

    private:
        std::vector<std::uint8_t> m_rows;
        int m_rowBytes = 0;
        int m_rowCount = 0;
    };

    explicit CVantelEncodeStatusDialog(wxWindow* parent);
    ~CVantelEncodeStatusDialog() override;

    // 1 preparing, 2 preparing (second stage), 3 writing, 4 done, 5 failed,
    // 6 erasing; anything else idle. Panels that already show their
    // animation keep playing it.
    void setState(int state);
    // Starts writing the content to the disc in the drive. This program
    // writes no disc: the answer is false at once and nothing is touched.
    bool start(int drive, double burnSpeed, yrk::discmenuxml::CContent* content, const wxString& label,
               bool bluRay);

    graphics::components::CAnimationControl* getAnimationControl(int index) const
    {
        return m_animations[index];
    }
    wxStaticText* getMessageLabel() const { return m_messageLabel; }
    bool isAbortRequested() const { return m_abortRequested; }

    // The picture fitted into the monitor's screen area (x 30, y 13, 62 x 76),
    // turned by 0.145 rad, at alpha 170 with black made clear, over a copy of
    // the monitor.
    static wxImage composeMonitor(const wxImage& monitor, const wxImage& picture);

private:
    void onImage(CVantelImageEvent& event);
    void onTimer(wxTimerEvent& event);
    void onAbort(wxCommandEvent& event);

    std::array<graphics::components::CAnimationControl*, 3> m_animations{};
    wxGauge* m_progressBar = nullptr;
    wxStaticText* m_progressLabel = nullptr;
    wxStaticText* m_messageLabel = nullptr;
    wxStaticText* m_timeLabel = nullptr;
    wxButton* m_abortButton = nullptr;
    bool m_abortRequested = false;
    bool m_finished = false;
    bool m_timerTicked = false;
    std::unique_ptr<wxTimer> m_timer;
    orvo::P<orvo::ISignal> m_signal;
    orvo::P<orvo::win32::CTaskbarList> m_taskbar;
};

wxDECLARE_EVENT(EVT_VANTEL_IMAGE, CVantelEncodeStatusDialog::CVantelImageEvent);

} // namespace halv
