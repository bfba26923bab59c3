#pragma once

// The two writers through which a save hands the show to the project file.
// CRecordedShow keeps what the track list and the music hand over, so that
// the track list is walked once on the GUI thread and the save thread
// replays it into the project writer and the infile writer. CXmlTracklistWriter
// turns the track list's visitor calls into project file elements.

#include "halv/TracklistWriter.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <functional>
#include <vector>

namespace halv {

class CXmlWriter;

// Records every item and music call with references to what it was handed
// (plug-ins, documents, motion); replay gives the same calls in the same
// order. Resets and results are not recorded. Filled on one thread, replayed
// on another once filling has ended; replaying does not change it.
class CRecordedShow : public orvo::CObject, public virtual ITracklistWriter {
public:
    CRecordedShow();
    ~CRecordedShow() override;

    void replay(ITracklistWriter& writer) const;
    std::size_t getCallCount() const { return m_calls.size(); }

    void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                  double duration, double audioFade, bool useAudio, IExtraParams* effects) override;
    void addPicture(const wxFileName& file, double duration, double start, double length, double rotation,
                    const wxColour& colour, bool kenBurns, bool enableShadow, bool autoResizable,
                    IExtraParams* motion) override;
    void addTransition(CPluginItem* plugin, double start, double duration, bool autoResizable, bool manual,
                       std::int32_t trackIndex) override;
    void addMusic(const wxFileName& file, double duration) override;
    void addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document, double start,
                     double duration, double fadeDuration) override;
    void addCredits(CCreditsWizardResult* credits, double start, double duration) override;
    void resetVideoTracklist(bool) override {}
    void resetAudioTracklist(bool) override {}
    double getDuration() const override { return 0; }
    wxString getDocumentText() override { return wxString(); }
    wxString getInfileText() override { return wxString(); }
    wxXmlNode* getInfileRootNode() override { return nullptr; }

private:
    std::vector<std::function<void(ITracklistWriter&)>> m_calls;
};

// Pictures with their file, own length, rotation, auto-resize flag and only
// custom Ken Burns motion; transitions by their plug-in's text id; clips with
// their file, offset, length and cuts; music; subtitles with their document.
// credits with their description. The document text is the project writer's.
class CXmlTracklistWriter : public orvo::CObject, public virtual ITracklistWriter {
public:
    explicit CXmlTracklistWriter(CXmlWriter& writer);
    ~CXmlTracklistWriter() override;

    void addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                  double duration, double audioFade, bool useAudio, IExtraParams* effects) override;
    void addPicture(const wxFileName& file, double duration, double start, double length, double rotation,
                    const wxColour& colour, bool kenBurns, bool enableShadow, bool autoResizable,
                    IExtraParams* motion) override;
    void addTransition(CPluginItem* plugin, double start, double duration, bool autoResizable, bool manual,
                       std::int32_t trackIndex) override;
    void addMusic(const wxFileName& file, double duration) override;
    void addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document, double start,
                     double duration, double fadeDuration) override;
    void addCredits(CCreditsWizardResult* credits, double start, double duration) override;
    void resetVideoTracklist(bool) override {}
    void resetAudioTracklist(bool) override {}
    double getDuration() const override { return 0; }
    wxString getDocumentText() override;
    wxString getInfileText() override { return wxString(); }
    wxXmlNode* getInfileRootNode() override { return nullptr; }

private:
    orvo::P<CXmlWriter> m_writer;
};

} // namespace halv
