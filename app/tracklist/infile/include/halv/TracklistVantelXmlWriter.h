#pragma once

// The infile writer that keeps clips: every kept segment of a clip is a
// video track with the clip's sound (or silence) beside it, and every picture
// a still picture with a silence of its length, so picture and sound stay in
// step. A segment's or picture's two tracks share one index.

#include "halv/VantelWriterBase.h"

namespace halv {

class CTracklistVantelXmlWriter : public CVantelWriterBase {
public:
    CTracklistVantelXmlWriter();
    ~CTracklistVantelXmlWriter() override;

    // The kept parts around the cuts stand back to back from `position`; only
    // the last one carries the audio fade.
    void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                  double duration, double audioFade, bool useAudio, IExtraParams* effects) override;
    // The still picture animation only: no colour, shadow or motion.
    void addPicture(const wxFileName& file, double duration, double start, double length, double rotation,
                    const wxColour& colour, bool kenBurns, bool enableShadow, bool autoResizable,
                    IExtraParams* motion) override;
    void writeVideoSegment(const wxFileName& file, double position, double sourceStart, double length,
                           double audioFade, bool useAudio);
};

} // namespace halv
