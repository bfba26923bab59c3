/*
 * Shows one encode while it runs and brings its positions and pictures into the window as events.
 * runEncoding blocks inside the encoder's run and hands it the dialog. onGraphWork dispatches the
 * waiting events during that work, so the abort button and both report handlers respond although
 * no modal loop is running. An abort only sets a flag; the dialog becomes modal after a failure,
 * when fail turns the abort button into a close button. m_finished separates these two phases.
 */
#include "halv/EncodeStatusDialog.h"

#include "DialogResources.h"

#include "graphics/BGRAPixels.h"
#include "graphics/components/ImageDisplay.h"
#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "orvo/IURI.h"
#include "orvo/Pathes.h"
#include "orvo/win32/CTaskbarList.h"
#include "wxutil/WxString.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace halv {

wxDEFINE_EVENT(EVT_ENCODE_STATUS_POSITION, CEncodeStatusSetPositionEvent);
wxDEFINE_EVENT(EVT_ENCODE_STATUS_PICTURE, CEncodeStatusSetPictureEvent);

using dialogs::control;
using dialogs::localized;

CEncodeStatusSetPositionEvent::CEncodeStatusSetPositionEvent(double position, int pass)
    : wxCommandEvent(EVT_ENCODE_STATUS_POSITION, kId), m_position(position), m_pass(pass)
{
}

// Packs the picture without gaps between rows. With width 2 and a line step of 12, rows read at
// bytes 0, 12 and 24 land at pixels 0, 2 and 4, and the last 4 bytes of each step are dropped. A
// null or refused picture allocates no pixels, which onPicture tests for.
CEncodeStatusSetPictureEvent::CEncodeStatusSetPictureEvent(int width, int height, const std::uint8_t* rows,
                                                           std::ptrdiff_t lineStep)
    : wxCommandEvent(EVT_ENCODE_STATUS_PICTURE, kId)
{
    // Multiplied in 64 bits, so a huge width and height cannot wrap around before the limit is
    // compared.
    const std::int64_t count = std::int64_t(width) * height;
    if (!rows || width < 1 || height < 1 || count >= (std::int64_t(1) << 30)) {
        return;
    }
    m_pixels.reset(new std::uint32_t[std::size_t(count)]);
    m_width = width;
    m_height = height;
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(m_pixels.get() + std::size_t(y) * width, rows + std::ptrdiff_t(y) * lineStep, rowBytes);
    }
}

// Copies the pixels themselves, so a clone does not depend on the lifetime of the event it came
// from. The source is already packed, hence a line step of four times its width. Delegating
// bypasses the base class's copy, so the event object is carried over by hand.
CEncodeStatusSetPictureEvent::CEncodeStatusSetPictureEvent(const CEncodeStatusSetPictureEvent& other)
    : CEncodeStatusSetPictureEvent(other.m_width, other.m_height,
                                   reinterpret_cast<const std::uint8_t*>(other.m_pixels.get()),
                                   std::ptrdiff_t(other.m_width) * 4)
{
    SetEventObject(other.GetEventObject());
}

// The clock counts in milliseconds, although its source has whole seconds; showTimeEstimate
// divides by 1000 again.
CEncodeStatusDialog::CEncodeStatusDialog(wxWindow* parent)
    : m_clock([] { return std::int64_t(wxGetLocalTime()) * 1000; })
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.EncodeStatusDialog")) {
        dialogs::missingResource("halv.EncodeStatusDialog");
    }
    m_fileLabel = control<wxStaticText>(this, "FilenameLabel");
    m_passLabel = control<wxStaticText>(this, "PassLabel");
    m_progressBar = control<wxGauge>(this, "ProgressBar");
    m_progressLabel = control<wxStaticText>(this, "ProgressLabel");
    m_timeLabel = control<wxStaticText>(this, "TimeestimationLabel");
    m_abortButton = control<wxButton>(this, "AbortButton");
    auto* previewPanel = control<wxPanel>(this, "PreviewPanel");

    m_preview = new graphics::components::CImageDisplay(previewPanel);
    m_preview->setBackgroundColour(getSkinManager()->getColour(kSkinEncodePreview));
    if (!previewPanel->GetSizer()) {
        previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    previewPanel->GetSizer()->Add(m_preview, 1, wxEXPAND);

    m_abortButton->Bind(wxEVT_BUTTON, &CEncodeStatusDialog::onAbort, this);
    Bind(wxEVT_CLOSE_WINDOW, &CEncodeStatusDialog::onClose, this);
    Bind(EVT_ENCODE_STATUS_POSITION, &CEncodeStatusDialog::onPosition, this);
    Bind(EVT_ENCODE_STATUS_PICTURE, &CEncodeStatusDialog::onPicture, this);

    // Escape aborts the encode, and closes the dialog once it has ended.
    closeOnEscape(this, m_abortButton);
    m_taskbar =
        orvo::createObject<orvo::win32::CTaskbarList>(static_cast<winapi::HWND>(dialogs::topWindowHandle()));
    if (GetSizer()) {
        GetSizer()->Fit(this);
    }
    Layout();
    // At the size it has.
    if (parent) {
        centerWindowOver(parent, this);
    }
}

CEncodeStatusDialog::~CEncodeStatusDialog() = default;

// Returns whether the encode succeeded. Temporary files go in either case, output files only after
// a failure, and then the call also waits in fail until the user closes the dialog.
bool CEncodeStatusDialog::runEncoding(wem::IGraphBuilder* builder, wem::IEncoder* encoder,
                                      const orvo::IURI* target, std::int64_t expectedSize, bool twoPass,
                                      bool upload, const wxString&, const wxString&, const wxString&,
                                      const wxString&, const wxString&, const wxString&)
{
    wxString label = localized("halv.CEncodeStatusDialog.filelabel", "Creating file \"%FILENAME%\"");
    // The paths service installs the conversion behind orvo::uriToPath.
    orvo::getPathes();
    label.Replace("%FILENAME%", target ? wxutil::toWxString(orvo::uriToPath(target, true)) : wxString());
    m_fileLabel->SetLabel(label);
    m_timeLabel->SetLabel(wxString());
    m_progressLabel->SetLabel(wxString());
    showPassText(1);
    m_twoPass = twoPass;
    // With an upload to follow, encoding fills only the first 40 percent of the bar. The upload
    // time is estimated from kilobytes per second: 88,080,384 bytes are 86,016 KB, at 14 that is
    // 6,144 seconds, so 102 minutes.
    if (upload) {
        m_encodeShare = 0.4;
        const double stored = getApp()->getLastAverageUploadSpeed();
        const double speed = stored > 0 ? stored : 14.0;
        m_uploadMinutes = int(double(expectedSize) / 1024.0 / speed / 60.0);
    } else {
        m_encodeShare = 1.0;
        m_uploadMinutes = 0;
    }

    bool succeeded = false;
    // An exception is reported and then treated like a failed run, so that the cleanup below still
    // happens.
    try {
        succeeded = encoder->run(this);
    } catch (...) {
        reportException(std::current_exception());
        succeeded = false;
    }
    builder->deleteTemporaryFiles();
    if (!succeeded) {
        builder->deleteOutputFiles();
        fail();
    }
    return succeeded;
}

void CEncodeStatusDialog::fail()
{
    m_progressBar->SetValue(m_progressBar->GetRange());
    m_progressLabel->SetLabel(wxString());
    m_fileLabel->SetLabel(localized("halv.CEncodeStatusDialog.encodingaborted", "encoding aborted"));
    m_timeLabel->SetLabel(wxString());
    m_passLabel->SetLabel(wxString());
    m_abortButton->Enable();
    m_abortButton->SetLabel(localized("halv.CEncodeStatusDialog.closebutton", "&Close"));
    // Must be set before ShowModal, because onAbort ends the modal loop only in the finished
    // state.
    m_finished = true;
    Layout();
    ShowModal();
    m_taskbar->clearProgress();
}

void CEncodeStatusDialog::onGraphWork(wem::IEncoder*)
{
    // Abort and close arrive while the events are handled; a nested encode
    // step must not handle them again.
    if (m_dispatching) {
        return;
    }
    m_dispatching = true;
    // runEncoding does not show the dialog itself; the first step of work does.
    if (!IsShown()) {
        Show();
    }
    dispatchPendingEvents();
    // wx keeps queued events (positions, pictures) apart from the toolkit's.
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
    }
    m_dispatching = false;
}

// While the encode runs, this only records the wish to stop, and the disabled button keeps it to
// one request. Once finished, the same button closes the modal dialog.
void CEncodeStatusDialog::onAbort(wxCommandEvent&)
{
    if (m_finished) {
        if (IsModal()) {
            EndModal(wxID_OK);
        }
        return;
    }
    m_abortRequested = true;
    m_abortButton->Disable();
}

void CEncodeStatusDialog::onClose(wxCloseEvent& event)
{
    // A close that can be refused is refused, even after the end, so the dialog is left through
    // its button. A forced close goes through.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void CEncodeStatusDialog::onPosition(CEncodeStatusSetPositionEvent& event)
{
    // The bar gets the scaled share, the time estimate the raw position, because the upload
    // minutes are added there separately. Position 0.5 with an upload shows 20 percent.
    showProgress(event.getPosition() * m_encodeShare);
    showTimeEstimate(event.getPosition());
    showPassText(event.getPass());
    event.Skip();
}

void CEncodeStatusDialog::onPicture(CEncodeStatusSetPictureEvent& event)
{
    event.Skip();
    if (!event.getPixels()) {
        return;
    }
    // The fourth byte of an encoded frame is no alpha: the preview is opaque.
    const std::size_t count = std::size_t(event.getWidth()) * std::size_t(event.getHeight());
    std::vector<std::uint8_t> rows(count * 4);
    std::memcpy(rows.data(), event.getPixels(), rows.size());
    for (std::size_t i = 3; i < rows.size(); i += 4) {
        rows[i] = 255;
    }
    const wxBitmap bitmap = graphics::bitmapFromBGRA(rows.data(), event.getWidth(), event.getHeight(),
                                                     std::ptrdiff_t(event.getWidth()) * 4);
    m_preview->setBitmap(bitmap);
}

// The gauge accepts only values within its range, so the value is clamped. The percentage is cut
// off, not rounded: 0.999 shows 99.
void CEncodeStatusDialog::showProgress(double fraction)
{
    const int range = m_progressBar->GetRange();
    const int value = int(range * fraction);
    m_progressBar->SetValue(std::clamp(value, 0, range));
    m_taskbar->setProgress(std::uint64_t(std::max(value, 0)), std::uint64_t(std::max(range, 0)));
    wxString text = localized("halv.CEncodeStatusDialog.percenttext", "%PERCENT%% processed");
    text.Replace("%PERCENT%", wxString::Format("%d", int(fraction * 100)));
    m_progressLabel->SetLabel(text);
    if (wxSizer* sizer = m_progressLabel->GetParent()->GetSizer()) {
        sizer->Layout();
    }
}

void CEncodeStatusDialog::showTimeEstimate(double fraction)
{
    const std::int64_t now = m_clock() / 1000;
    // Zero means that no report has come yet; the first one only starts the clock.
    if (m_startTime == 0) {
        m_startTime = now;
        return;
    }
    const std::int64_t elapsed = now - m_startTime;
    // No estimate yet, nor from a position that has not moved.
    if (elapsed <= 30 || !(fraction > 0)) {
        m_timeLabel->SetLabel(wxString());
        return;
    }
    // Extrapolates linearly: 60 seconds at a fraction of 0.25 give 240 in total, 180 remaining, so
    // 3 minutes plus those of the upload.
    const std::int64_t total = std::int64_t(double(elapsed) / fraction);
    const std::int64_t remaining = std::max<std::int64_t>(total - elapsed, 0);
    int minutes = int(remaining / 60) + m_uploadMinutes;
    // Keeps the display from rising: after 3 minutes, a new estimate of 4 still shows 3.
    if (m_lastMinutes > 0 && minutes > m_lastMinutes) {
        minutes = m_lastMinutes;
    }
    m_lastMinutes = minutes;
    wxString text;
    if (minutes == 0) {
        text = localized("halv.CEncodeStatusDialog.lessthanaminute", "less than a minute remaining...");
    } else if (minutes == 1) {
        text = localized("halv.CEncodeStatusDialog.minuteremaining", "one minute remaining...");
    } else {
        text = localized("halv.CEncodeStatusDialog.minutesremaining", "%MINUTES% minutes remaining...");
        text.Replace("%MINUTES%", wxString::Format("%d", minutes));
    }
    m_timeLabel->SetLabel(text);
}

// A single-pass encode shows the creating text for pass 1 too, since nothing is analysed
// beforehand. Pass 3 and above clear the label.
void CEncodeStatusDialog::showPassText(int pass)
{
    if (!m_twoPass && pass < 3) {
        pass = 2;
    }
    wxString text;
    if (pass == 1) {
        text = localized("halv.CEncodeStatusDialog.firstpass", "(Analyzing video)");
    } else if (pass == 2) {
        text = localized("halv.CEncodeStatusDialog.secondpass", "(Creating video)");
    }
    if (m_passLabel->GetLabel() != text) {
        m_passLabel->SetLabel(text);
    }
}

} // namespace halv
