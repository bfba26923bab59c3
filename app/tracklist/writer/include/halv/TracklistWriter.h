#pragma once

// The visitor through which the track list and the background music hand the
// show to a writer: the project file writer and the infile writers. Times are
// seconds on the show's timeline. Objects come as plain pointers or
// references; a writer that keeps one adds its own reference.
//
// Call order: the items in time order and the music; at most one reset with
// `remove` set, after every item that needs the removed list; then exactly
// one of getDocumentText, getInfileText or getInfileRootNode; then
// getDuration as often as wanted.

#include "orvo/Object.h"

#include <cstdint>
#include <utility>
#include <vector>

class wxColour;
class wxFileName;
class wxString;
class wxXmlNode;

namespace graphics {
class CGraphicDocument;
}

namespace halv {

class CCreditsWizardResult;
class CPluginItem;
class IExtraParams;

class ITracklistWriter : public virtual orvo::IBase {
public:
    // Cut ranges (from, to) in seconds of the source file, ordered by start.
    using Cuts = std::vector<std::pair<double, double>>;

    // A clip: `duration` is its length on the timeline with the cuts taken
    // out; `sourceStart` the offset into the file.
    virtual void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                          double duration, double audioFade, bool useAudio, IExtraParams* effects) = 0;
    // `duration` is the item's own value, `start` and `length` the span of
    // its track; `rotation` in radians; `motion` may be null.
    virtual void addPicture(const wxFileName& file, double duration, double start, double length,
                            double rotation, const wxColour& colour, bool kenBurns, bool enableShadow,
                            bool autoResizable, IExtraParams* motion) = 0;
    virtual void addTransition(CPluginItem* plugin, double start, double duration, bool autoResizable,
                               bool manual, std::int32_t trackIndex) = 0;
    virtual void addMusic(const wxFileName& file, double duration) = 0;
    virtual void addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document, double start,
                             double duration, double fadeDuration) = 0;
    virtual void addCredits(CCreditsWizardResult* credits, double start, double duration) = 0;
    // With `remove` the list goes altogether, else only its tracks.
    virtual void resetVideoTracklist(bool remove) = 0;
    virtual void resetAudioTracklist(bool remove) = 0;
    // The largest end of a picture or clip written.
    virtual double getDuration() const = 0;
    virtual wxString getDocumentText() = 0;
    virtual wxString getInfileText() = 0;
    // The caller owns the node; null when there is none.
    virtual wxXmlNode* getInfileRootNode() = 0;
};

} // namespace halv
