#pragma once

// The infile writer of the slideshow that preview and production render:
// every picture becomes a track with the still or the moving picture
// animation over a background colour; the show may fade in at its first
// picture and out at its end. Clips are not part of it.

#include "halv/VantelWriterBase.h"

#include <wx/colour.h>

namespace halv {

class CTracklistSlideshowXmlWriter : public CVantelWriterBase {
public:
    // With `useOwnColour` every picture is drawn over `colour` instead of its
    // own colour.
    CTracklistSlideshowXmlWriter(bool useOwnColour, const wxColour& colour, bool globalFade);
    ~CTracklistSlideshowXmlWriter() override;

    // Ignored.
    void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                  double duration, double audioFade, bool useAudio, IExtraParams* effects) override;
    // A picture without motion of its own that moves gets a new random one.
    void addPicture(const wxFileName& file, double duration, double start, double length, double rotation,
                    const wxColour& colour, bool kenBurns, bool enableShadow, bool autoResizable,
                    IExtraParams* motion) override;
    wxString getDocumentText() override;
    wxString getInfileText() override;
    wxXmlNode* getInfileRootNode() override;

private:
    void addFadeOut();

    bool m_globalFade;
    bool m_fadeInPending = true;
    orvo::P<IExtraParams> m_randomMotion;
    bool m_useOwnColour;
    wxColour m_colour;
};

} // namespace halv
