#pragma once

// A stretch of a video file on the timeline.

#include "halv/TrackListBoxVideoItem.h"

#include <wx/string.h>

#include <utility>
#include <vector>

namespace halv {

class CJUXVideo;

class CTrackListBoxVideoClipItem : public CTrackListBoxVideoItem {
public:
    using Cut = std::pair<double, double>;

    // Opens the check reader at once and reads the file's media information
    // through the application's disc plug-in binding; throws the reader's
    // error, or halv::CError kind 9 when the file has no media information.
    CTrackListBoxVideoClipItem(ITrackListBoxItemOwner* listBox, IDynamicRowListBoxRow* row,
                               const wxFileName& file, double start, double end);
    ~CTrackListBoxVideoClipItem() override;

    // Enabled (visible not asked), meeting the visible range, and the point
    // strictly inside the truncated pixel rectangle.
    bool hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context) override;
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    // Then marks the frames dirty.
    void clearThumbnails() override;

    // Where in the file the clip begins, seconds.
    double getStartTime() const { return m_startTime; }
    virtual void setStartTime(double time);

    double getSourceDuration() const { return m_sourceDuration; }
    // The reader for rendering frames of the show.
    const orvo::P<CJUXVideo>& getVideo() const { return m_renderReader; }
    std::vector<Cut> getCuts() const { return m_cuts; }
    void setCuts(const std::vector<Cut>& cuts);

    bool isFramesDirty() const { return m_framesDirty; }
    void markFramesDirty() { m_framesDirty = true; }
    // The frame strip asked for its frames.
    void clearFramesDirty() { m_framesDirty = false; }

    // File name, video size and aspect ratio, in lines; also the caption.
    wxString getInfoText() const { return m_infoText; }
    wxString getShortInfoText() const { return m_shortInfoText; }

    // The text template with %FILENAME%, %WIDTH%, %HEIGHT% and %ASPECT%
    // replaced; an empty aspect gives the localised "unknown".
    static wxString formatInfoText(const wxString& pattern, const wxString& fileName, int width, int height,
                                   const wxString& aspect);

private:
    double m_startTime = 0;
    bool m_framesDirty = true;
    orvo::P<CJUXVideo> m_checkReader;
    orvo::P<CJUXVideo> m_renderReader;
    wxString m_infoText;
    wxString m_shortInfoText;
    double m_sourceDuration = 0;
    std::vector<Cut> m_cuts;
};

} // namespace halv
