#include "vantel/wx/preview/PreviewPanel.h"

#include "vantel/wx/preview/PreviewError.h"

#include "orvo/IURI.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelError.h"
#include "vantel/wx/VantelHandler.h"
#include "wxutil/WxString.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vantel::wx::preview {

namespace {

constexpr int kStepMilliseconds = 40;
constexpr double kStepSeconds = kStepMilliseconds / 1000.0;

// The renderer takes whole infile documents; a bare track list is wrapped.
std::string infileDocument(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(false);
    std::string utf8(trimmed.utf8_str().data());
    if (trimmed.StartsWith("<videotracklist") || trimmed.StartsWith("<audiotracklist"))
        utf8 = "<infile>" + utf8 + "</infile>";
    return utf8;
}

wxString pluginReason(const orvo::P<vantel::IError>& error, const char* fallback)
{
    const handler::CVantelError wrapped(error, fallback);
    return wxString::FromUTF8(wrapped.getMessage() ? wrapped.getMessage() : fallback);
}

} // namespace

// The picture side of the loaded show.
struct CwxPreviewPanel::Renderer {
    orvo::P<vantel::IAnimationExtractor> extractor;
    double frameTime = -1;
};

CwxPreviewPanel::CwxPreviewPanel(wxWindow* parent, wxWindowID id) : m_timer(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxASCII_STR(wxPanelNameStr));
    Bind(wxEVT_PAINT, &CwxPreviewPanel::onPaint, this);
    Bind(wxEVT_SIZE, &CwxPreviewPanel::onSize, this);
    Bind(wxEVT_TIMER, &CwxPreviewPanel::onTimer, this);
}

CwxPreviewPanel::~CwxPreviewPanel()
{
    m_timer.Stop();
}

void CwxPreviewPanel::close(bool keepThread)
{
    (void)keepThread;
    stop();
}

void CwxPreviewPanel::setPlayerListener(IWXMoviePlayerListener* listener)
{
    m_playerListener = listener;
}

void CwxPreviewPanel::setOverlayPainterListener(IOverlayPainterListener* listener)
{
    m_overlayPainter = listener;
}

void CwxPreviewPanel::play()
{
    if (m_state == State::playing)
        return;
    if (m_state == State::stopped && m_playerListener && !m_inNeedsMovie) {
        // The owner loads a movie, whose load plays it.
        m_inNeedsMovie = true;
        try {
            m_playerListener->needsMovie(this);
        } catch (...) {
            m_inNeedsMovie = false;
            throw;
        }
        m_inNeedsMovie = false;
        return;
    }
    if (!m_hasMovie)
        return;
    m_state = State::playing;
    m_timer.Start(kStepMilliseconds);
}

void CwxPreviewPanel::startPlaying()
{
    // Through play, so that derived panels update their controls; the guard
    // keeps the listener from being asked again.
    const bool guard = m_inNeedsMovie;
    m_inNeedsMovie = true;
    play();
    m_inNeedsMovie = guard;
}

void CwxPreviewPanel::pause()
{
    if (m_state != State::playing)
        return;
    m_state = State::paused;
    m_timer.Stop();
}

void CwxPreviewPanel::stop()
{
    if (m_state == State::stopped)
        return;
    m_timer.Stop();
    m_state = State::stopped;
    m_position = 0;
    if (m_hasMovie)
        renderAt(0);
    notifyPosition();
}

void CwxPreviewPanel::seek(double position)
{
    if (!std::isfinite(position) || position < 0)
        position = 0;
    m_position = std::min(position, m_duration);
    renderAt(m_position);
}

void CwxPreviewPanel::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
}

double CwxPreviewPanel::getVolume() const
{
    return m_volume;
}

void CwxPreviewPanel::setBufferCapacity(int capacity)
{
    m_bufferCapacity = capacity;
}

void CwxPreviewPanel::setAspectRatio(double aspect)
{
    m_aspectRatio = aspect;
}

void CwxPreviewPanel::setBorderWidth(int pixels)
{
    m_borderWidth = std::max(0, pixels);
    Refresh(false);
}

void CwxPreviewPanel::setFrameDropEnabled(bool enabled)
{
    m_frameDrop = enabled;
}

void CwxPreviewPanel::unload()
{
    m_timer.Stop();
    m_state = State::stopped;
    m_renderer.reset();
    m_hasMovie = false;
    m_position = 0;
    m_duration = 0;
    m_frame = wxBitmap();
    m_lastError.clear();
}

void CwxPreviewPanel::loadFromInfileXml(const wxString& videoInfile, const wxString& audioInfile,
                                        const wxSize& renderSize, const wxString& filterFolder,
                                        const wxString& animationsFolder, const wxString& thirdFolder,
                                        double start)
{
    unload();
    m_videoText = videoInfile;
    m_audioText = audioInfile;
    m_renderSize = renderSize;
    m_filterFolder = filterFolder;
    m_animationsFolder = animationsFolder;
    m_thirdFolder = thirdFolder;
    m_startPosition = start;
    m_statusText.clear();

    if (!videoInfile.IsEmpty() && renderSize.x > 0 && renderSize.y > 0) {
        const std::string infile = infileDocument(videoInfile);
        const std::string filters(filterFolder.utf8_str().data());
        const std::string animations(animationsFolder.utf8_str().data());
        const std::string third(thirdFolder.utf8_str().data());
        const VantelShowRecord record{renderSize.y,    renderSize.x,       infile.c_str(), "file:///", 25, 1,
                                      filters.c_str(), animations.c_str(), third.c_str(),  0,          0};
        const orvo::P<handler::CVantelHandler>& binding = handler::getVantelHandler();
        orvo::P<vantel::IAnimationExtractor> extractor =
            binding->getAnimationExtractor(&record, nullptr, 1, 0, nullptr);
        if (!extractor)
            throw CwxPreviewError(CwxPreviewError::kVantelError,
                                  pluginReason(binding->getLastError(), "Could not create VideoExtractor"));
        auto renderer = std::make_unique<Renderer>();
        renderer->extractor = extractor;
        renderer->extractor->start();
        m_duration = std::max(0.0, extractor->getDuration());
        m_renderer = std::move(renderer);
        m_hasMovie = true;
    } else if (!audioInfile.IsEmpty()) {
        // Sound only: no picture to show, the position still runs.
        m_hasMovie = true;
        m_duration = 0;
    }
    if (!m_hasMovie)
        return;

    m_position = (start > 0 && start < m_duration) ? start : 0;
    renderAt(m_position);
    startPlaying();
}

void CwxPreviewPanel::loadFromInfileNode(const orvo::IURI& soundFile, double duration)
{
    unload();
    m_videoText.clear();
    m_audioText = wxutil::toWxString(soundFile.toString());
    m_renderSize = wxSize(-1, -1);
    m_filterFolder.clear();
    m_animationsFolder.clear();
    m_thirdFolder.clear();
    m_startPosition = 0;
    const wxString path = wxutil::toWxString(soundFile.getPath());
    m_statusText = path.AfterLast('/');
    m_duration = (std::isfinite(duration) && duration > 0) ? duration : 0;
    m_hasMovie = true;
    startPlaying();
}

void CwxPreviewPanel::renderAt(double position)
{
    if (!m_renderer) {
        Refresh(false);
        return;
    }
    try {
        vantel::IAnimationExtractor& extractor = *m_renderer->extractor;
        // While playing the next frame is the one asked for: no seek, so the
        // extractor's prefetched frames are used.
        const double next = m_renderer->frameTime + extractor.getFrameDuration();
        if (m_renderer->frameTime < 0 || std::abs(position - next) > 1e-6)
            extractor.seek(position, 1);
        if (!extractor.nextFrame()) {
            m_renderer->frameTime = -1;
            return;
        }
        const int width = extractor.getWidth();
        const int height = extractor.getHeight();
        if (width <= 0 || height <= 0)
            throw CwxPreviewError(CwxPreviewError::kVantelError, "the renderer gave an empty frame");
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
        if (!extractor.copyFrame(pixels.data(), width * 4, height))
            throw CwxPreviewError(CwxPreviewError::kVantelError, "the renderer gave no frame");
        wxImage image(width, height, false);
        unsigned char* rgb = image.GetData();
        for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i) {
            rgb[i * 3] = pixels[i * 4 + 2];
            rgb[i * 3 + 1] = pixels[i * 4 + 1];
            rgb[i * 3 + 2] = pixels[i * 4];
        }
        m_frame = wxBitmap(image);
        m_renderer->frameTime = extractor.getFrameTime();
        m_lastError.clear();
    } catch (const orvo::CException& error) {
        const bool first = m_lastError.empty();
        m_lastError = wxString::FromUTF8(error.what());
        if (first)
            wxLogWarning("Preview: %s", m_lastError);
    } catch (const std::exception& error) {
        const bool first = m_lastError.empty();
        m_lastError = wxString::FromUTF8(error.what());
        if (first)
            wxLogWarning("Preview: %s", m_lastError);
    }
    Refresh(false);
}

void CwxPreviewPanel::step()
{
    if (m_state != State::playing)
        return;
    m_position += kStepSeconds;
    if (m_position >= m_duration) {
        m_position = m_duration;
        renderAt(m_position);
        notifyPosition();
        m_timer.Stop();
        m_state = State::stopped;
        return;
    }
    renderAt(m_position);
    notifyPosition();
}

void CwxPreviewPanel::onTimer(wxTimerEvent& event)
{
    (void)event;
    // Nothing leaves the timer: a listener's failure is reported like a
    // renderer's.
    try {
        step();
    } catch (const std::exception& error) {
        m_lastError = wxString::FromUTF8(error.what());
        wxLogWarning("Preview: %s", m_lastError);
    } catch (...) {
        m_lastError = "unknown error";
        wxLogWarning("Preview: %s", m_lastError);
    }
}

void CwxPreviewPanel::notifyPosition()
{
    if (m_playerListener)
        m_playerListener->onPosition(this, m_position, m_duration);
}

void CwxPreviewPanel::drawOverlay(wxDC& dc, const wxRect& rect)
{
    if (m_overlayPainter)
        m_overlayPainter->paint(dc, rect, true);
}

wxRect CwxPreviewPanel::pictureArea() const
{
    const wxSize client = GetClientSize();
    return wxRect(m_borderWidth, m_borderWidth, std::max(1, client.x - 2 * m_borderWidth),
                  std::max(1, client.y - 2 * m_borderWidth));
}

void CwxPreviewPanel::onPaint(wxPaintEvent& event)
{
    (void)event;
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const wxRect area = pictureArea();
    if (m_frame.IsOk()) {
        // Fitted into the picture area, centred.
        const double scale =
            std::min(double(area.width) / m_frame.GetWidth(), double(area.height) / m_frame.GetHeight());
        const int width = std::max(1, int(m_frame.GetWidth() * scale + 0.5));
        const int height = std::max(1, int(m_frame.GetHeight() * scale + 0.5));
        const int x = area.x + (area.width - width) / 2;
        const int y = area.y + (area.height - height) / 2;
        if (width == m_frame.GetWidth() && height == m_frame.GetHeight())
            dc.DrawBitmap(m_frame, x, y, false);
        else
            dc.DrawBitmap(wxBitmap(m_frame.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_NORMAL)), x,
                          y, false);
    }
    if (!m_statusText.empty()) {
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(m_statusText, area.x + 4, area.y + 4);
    }
    drawOverlay(dc, area);
}

void CwxPreviewPanel::onSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}

CwxOverlayPreviewPanel::CwxOverlayPreviewPanel(wxWindow* parent, wxWindowID id) : CwxPreviewPanel(parent, id)
{
}

void CwxOverlayPreviewPanel::setOverlayAlwaysShown(bool shown)
{
    m_alwaysShown = shown;
}

CVideoPlayerPreviewPanel::CVideoPlayerPreviewPanel(wxWindow* parent, wxWindowID id, int controlFlags)
    : CwxOverlayPreviewPanel(parent, id), m_controlFlags(controlFlags)
{
    setFrameDropEnabled(true);
}

void CVideoPlayerPreviewPanel::createControls(bool keepThread)
{
    close(keepThread);
}

void CVideoPlayerPreviewPanel::close(bool keepThread)
{
    if (!GetSizer()) {
        // The controls sit in a strip at the bottom; the ids are the
        // panel's own (no menu or frame command ids).
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->AddStretchSpacer(1);
        auto* strip = new wxBoxSizer(wxHORIZONTAL);
        const auto addButton = [&](const wxString& label, int bit,
                                   void (CVideoPlayerPreviewPanel::*action)()) {
            auto* button =
                new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
            button->Bind(wxEVT_BUTTON, [this, action](wxCommandEvent&) { (this->*action)(); });
            button->Show((m_controlFlags & (1 << bit)) != 0);
            strip->Add(button, 0, wxALL, 2);
            return button;
        };
        m_playButton = addButton(wxString::FromUTF8("\xe2\x96\xb6"), 4, &CVideoPlayerPreviewPanel::play);
        m_pauseButton = addButton(wxString::FromUTF8("\xe2\x80\x96"), 4, &CVideoPlayerPreviewPanel::pause);
        m_stopButton = addButton(wxString::FromUTF8("\xe2\x96\xa0"), 5, &CVideoPlayerPreviewPanel::stop);
        column->Add(strip, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 2);
        SetSizer(column);
        Layout();
    }
    CwxOverlayPreviewPanel::close(keepThread);
}

void CVideoPlayerPreviewPanel::play()
{
    CwxOverlayPreviewPanel::play();
    updateButtons();
}

void CVideoPlayerPreviewPanel::pause()
{
    CwxOverlayPreviewPanel::pause();
    updateButtons();
}

void CVideoPlayerPreviewPanel::stop()
{
    CwxOverlayPreviewPanel::stop();
    updateButtons();
}

void CVideoPlayerPreviewPanel::updateButtons()
{
    if (!m_playButton)
        return;
    const bool buttons = (m_controlFlags & (1 << 4)) != 0;
    m_playButton->Show(buttons && !isPlaying());
    m_pauseButton->Show(buttons && isPlaying());
    Layout();
}

} // namespace vantel::wx::preview
