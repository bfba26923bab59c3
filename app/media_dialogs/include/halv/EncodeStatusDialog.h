#pragma once

// The window that runs a show's encode on the GUI thread and shows its
// progress: the target, the pass, a gauge with a percentage, the remaining
// time, a preview picture and Abort. Positions and pictures arrive as the
// two events below, queued by the encode's process listener.

#include "wem/Engine.h"

#include "orvo/SmartPointers.h"

#include <wx/dialog.h>
#include <wx/event.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxButton;
class wxGauge;
class wxStaticText;

namespace orvo {
class IURI;
namespace win32 {
class CTaskbarList;
}
} // namespace orvo
namespace graphics::components {
class CImageDisplay;
}

namespace halv {

class CEncodeStatusSetPositionEvent;
class CEncodeStatusSetPictureEvent;
wxDECLARE_EVENT(EVT_ENCODE_STATUS_POSITION, CEncodeStatusSetPositionEvent);
wxDECLARE_EVENT(EVT_ENCODE_STATUS_PICTURE, CEncodeStatusSetPictureEvent);

// The fraction 0..1 of the whole encode and the pass (1 or 2).
class CEncodeStatusSetPositionEvent : public wxCommandEvent {
public:
    static constexpr int kId = 6470;
    CEncodeStatusSetPositionEvent(double position, int pass);
    wxEvent* Clone() const override { return new CEncodeStatusSetPositionEvent(*this); }

    double getPosition() const { return m_position; }
    int getPass() const { return m_pass; }

private:
    double m_position;
    int m_pass;
};

// A packed copy of a 32-bit picture (B, G, R, A bytes), rows `lineStep`
// bytes apart in the source. A negative size, a missing source or
// width x height of 2^30 or more gives an empty picture.
class CEncodeStatusSetPictureEvent : public wxCommandEvent {
public:
    static constexpr int kId = 6471;
    CEncodeStatusSetPictureEvent(int width, int height, const std::uint8_t* rows, std::ptrdiff_t lineStep);
    CEncodeStatusSetPictureEvent(const CEncodeStatusSetPictureEvent& other);
    wxEvent* Clone() const override { return new CEncodeStatusSetPictureEvent(*this); }

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // width * height words, or null for an empty picture.
    const std::uint32_t* getPixels() const { return m_pixels.get(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<std::uint32_t[]> m_pixels;
};

class CEncodeStatusDialog : public wxDialog, public wem::IGraphWorkListener {
public:
    // Milliseconds of local time; whole seconds of it time the estimate.
    using Clock = std::function<std::int64_t()>;

    // Loads "halv.EncodeStatusDialog" for the parent; not shown.
    explicit CEncodeStatusDialog(wxWindow* parent);
    ~CEncodeStatusDialog() override;

    // Runs the encoder with this dialog as its work listener; true when it
    // reported success. After a failure or an abort the dialog shows
    // "encoding aborted" and runs modally until closed. The upload texts are
    // not used: nothing is uploaded.
    bool runEncoding(wem::IGraphBuilder* builder, wem::IEncoder* encoder, const orvo::IURI* target,
                     std::int64_t expectedSize, bool twoPass, bool upload, const wxString& portalKey,
                     const wxString& userName, const wxString& password, const wxString& title,
                     const wxString& description, const wxString& keywords);

    wxString getResultText() const { return m_resultText; }
    bool isAbortRequested() const { return m_abortRequested; }
    bool isFinished() const { return m_finished; }

    void onGraphWork(wem::IEncoder* encoder) override;

    // Replaces the clock of the time estimate (tests).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The shown preview's window.
    graphics::components::CImageDisplay* getPreview() const { return m_preview; }

private:
    void onAbort(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onPosition(CEncodeStatusSetPositionEvent& event);
    void onPicture(CEncodeStatusSetPictureEvent& event);
    void showProgress(double fraction);
    void showTimeEstimate(double fraction);
    void showPassText(int pass);
    void fail();

    wxStaticText* m_fileLabel = nullptr;
    wxStaticText* m_passLabel = nullptr;
    wxGauge* m_progressBar = nullptr;
    wxStaticText* m_progressLabel = nullptr;
    wxStaticText* m_timeLabel = nullptr;
    wxButton* m_abortButton = nullptr;
    graphics::components::CImageDisplay* m_preview = nullptr;
    std::int64_t m_startTime = 0;
    int m_lastMinutes = -1;
    bool m_abortRequested = false;
    bool m_finished = false;
    bool m_twoPass = true;
    double m_encodeShare = 1.0;
    int m_uploadMinutes = 0;
    bool m_dispatching = false;
    wxString m_resultText;
    orvo::P<orvo::win32::CTaskbarList> m_taskbar;
    Clock m_clock;
};

} // namespace halv
