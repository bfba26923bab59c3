#pragma once

// The common base of the infile writers: builds an infile document of a
// video track list ("movietrack0") and an audio track list ("audiotrack0")
// from the track list's calls. Transitions, titles, fades, the background
// music and the final audio are written here; pictures and clips by the
// derived writers. A writer is filled once, answers one of the three result
// operations once, and is used by one thread.

#include "halv/TracklistWriter.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <vector>

namespace vantel::infilexml {
class CAudio;
class CFilter;
class CInfile;
class CSilentAudio;
class CSubtitleFilter;
class CTrack;
} // namespace vantel::infilexml

namespace halv {

class CVantelWriterBase : public orvo::CObject, public virtual ITracklistWriter {
public:
    ~CVantelWriterBase() override;

    void addTransition(CPluginItem* plugin, double start, double duration, bool autoResizable, bool manual,
                       std::int32_t trackIndex) override;
    void addMusic(const wxFileName& file, double duration) override;
    void addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document, double start,
                     double duration, double fadeDuration) override;
    // A title track of the credits ("content" "credits"), with alpha fades
    // at both ends when they fade in and out; the show lasts at least until
    // their end.
    void addCredits(CCreditsWizardResult* credits, double start, double duration) override;
    void resetVideoTracklist(bool remove) override;
    void resetAudioTracklist(bool remove) override;
    double getDuration() const override { return m_totalDuration; }
    // The disc-menu content of the show: one infile entry "slideshow".
    wxString getDocumentText() override;
    // One Latin-1 character per byte of the printed text (UTF-8 in "src" and
    // "uri" values).
    wxString getInfileText() override;
    wxXmlNode* getInfileRootNode() override;

    // A plug-in on a track of its own, as a transition the user did not
    // choose; a null plug-in writes nothing.
    void writePluginItem(CPluginItem* plugin, double start, double length)
    {
        addTransition(plugin, start, length, true, false, 0);
    }

protected:
    CVantelWriterBase();

    static orvo::P<vantel::infilexml::CTrack> newTrack(std::int32_t index, double start, double duration);
    static orvo::P<vantel::infilexml::CFilter> newFilter(double duration, const orvo::String& file);
    static orvo::P<vantel::infilexml::CAudio> newAudio(double sourceStart, double duration,
                                                       const orvo::String& file);
    static orvo::P<vantel::infilexml::CSilentAudio> newSilentAudio(double duration);
    // The plug-in's rendering file relative to the filter folder (filters)
    // or the animations folder, with "/" separators; made once per plug-in
    // and writer.
    orvo::String getPluginFileRelative(CPluginItem& plugin);
    // A whole-show fade from or to black, on the current overlay index.
    void addFade(bool fadeIn, double start, double duration);
    // A title's fade in or out, on the current overlay index.
    void addAlphaFade(bool fadeIn, double start, double duration);
    // The music laid end to end (round robin) over the show, or one silence
    // of the whole length when there is neither music nor a clip.
    void finishAudio();

    // Appends to the video (audio) track list; nothing when it was removed.
    void addVideoTrack(vantel::infilexml::CTrack* track);
    void addAudioTrack(vantel::infilexml::CTrack* track);
    void extendTotalDuration(double end);
    bool hasVideoTracklist() const;
    bool hasAudioTracklist() const;

    std::int32_t m_videoTrackIndex = -100000000;
    std::int32_t m_pictureTrackIndex = -100000;
    std::int32_t m_overlayTrackIndex = 10000000;
    double m_totalDuration = 0;
    bool m_noVideo = true;
    orvo::P<vantel::infilexml::CInfile> m_infile;
    orvo::P<vantel::infilexml::CAudio> m_lastAudio;
    bool m_firstAudio = true;

private:
    struct Music {
        wxFileName file;
        double duration;
    };

    void writeFade(bool fadeIn, bool alpha, double start, double duration);
    // The document filter's track of a subtitle or credits at the overlay
    // index, with the title's alpha fades over `fade` at both ends when it
    // is above 0; the index then lies past the fades.
    void addDocumentTrack(vantel::infilexml::CSubtitleFilter& title, double start, double duration,
                          double fade);
    void setListDurations();
    orvo::String printInfile() const;

    std::vector<Music> m_music;
    struct PluginFile {
        orvo::P<CPluginItem> plugin;
        orvo::String file;
    };
    // By plug-in; the reference keeps the key's object alive.
    std::map<const CPluginItem*, PluginFile> m_pluginFiles;
};

} // namespace halv
