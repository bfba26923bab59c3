#pragma once

// The preview panel with a set of controls over the picture: drawn at full
// strength while stopped, while the pointer rests inside and always while
// "always shown" is on (the default); otherwise faded in over 200 ms when
// the pointer enters and out when it leaves. The mouse goes to the controls
// at the point less (border, border); leaving tells them (-1, -1). A press
// that a control takes captures the mouse until the release or the loss of
// the capture, which ends every press. Every call into the controls is made
// under the overlay lock, taken after the player lock. GUI thread, except
// where the base says the player thread calls.

#include "vantel/wx/preview/PreviewPanel.h"

#include "orvo/SmartPointers.h"

#include <cstdint>
#include <mutex>

namespace vantel::wx::preview {

class CControlOverlay;

class CwxOverlayPreviewPanel : public CwxPreviewPanel {
public:
    static constexpr std::uint32_t kFadeMilliseconds = 200;

    CwxOverlayPreviewPanel(wxWindow* parent, wxWindowID id);
    // Ends the player thread before the controls go.
    ~CwxOverlayPreviewPanel() override;

    virtual void setOverlayAlwaysShown(bool shown);
    bool isOverlayAlwaysShown() const { return m_alwaysShown; }
    // The control routing of wxEVT_MOTION (with every control told),
    // wxEVT_LEFT_DOWN and wxEVT_LEFT_UP.
    virtual void onMouseEvent(wxMouseEvent& event);

    const orvo::P<CControlOverlay>& getControlOverlay() const { return m_overlay; }
    bool isFadeRunning() const { return m_fadeRunning; }

protected:
    void drawStatusText(wxDC& dc, const wxRect& rect) override;
    void drawOverlay(wxDC& dc, const wxRect& rect) override;
    void resizeRenderTarget(wxSizeEvent& event) override;
    void onMouseEnterLeave(wxMouseEvent& event) override;
    void onMovieEnd() override {}

    std::mutex& getOverlayLock() { return m_overlayLock; }
    // (0, 0, width - 2 x border, height - 2 x border) of the window.
    wxRect overlayArea() const;

private:
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void paintControls(wxDC& dc, const wxRect& rect, std::uint8_t alpha);

    orvo::P<CControlOverlay> m_overlay;
    std::mutex m_overlayLock;
    bool m_mouseInside = false;
    bool m_fadeRunning = false;
    std::uint32_t m_fadeStart = 0;
    bool m_alwaysShown = true;
    wxSize m_size{-1, -1};
};

} // namespace vantel::wx::preview
