#pragma once

// The project reader: parses and checks a whole project file into a model
// of its own (ProjectModel) on the load thread; it touches no window and no
// application setting. Only after read answered true does the GUI thread
// apply the model. A file is refused (read false, getErrorText says why)
// for malformed XML (with its line), another root ("not a project file"),
// a newer version, a wrong "slideshow", a missing title or display system,
// a bad norm or aspect ratio, a keyless setting, a music or subtitle entry
// without what it needs, and a file reference other than a "file:" URI or
// a plain path. An unknown element in "tracks" throws halv::CError kind 7; a
// number attribute that is no number throws orvo::CParseError; the graphic
// document reader's errors are thrown as they come.
//
// Once the tracks (the music) are read, every clip (music file) is asked for
// its media information through the application's media binding, on the
// reading thread: clips for a licence-free video, music for licence-free
// audio. An unreadable file fails nothing; the model marks it unusable.
// Errors of the binding itself are thrown as they come.

#include "halv/ProjectModel.h"
#include "orvo/Object.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>

class wxXmlNode;

namespace vantel {
class IDecoderProgress;
}

namespace halv {

class CVantelHandler;

class ISettingsReader : public virtual orvo::IBase {
public:
    virtual void setProjectXml(const wxString& text) = 0;
    virtual bool read() = 0;
    // The single-value setting; empty when the file had none.
    virtual wxString getSetting(const wxString& key) = 0;
    // Why the last read answered false.
    virtual wxString getErrorText() const = 0;
};

// Where the reader reports its progress of seven steps (any thread).
class IProjectProgress {
public:
    virtual void setProgress(int current, int total) = 0;

protected:
    ~IProjectProgress() = default;
};

class CSettingsReader : public orvo::CObject, public virtual ISettingsReader {
public:
    // Longer texts are refused unread (bounded memory for outside input).
    static constexpr std::size_t kMaxProjectCharacters = 256u * 1024 * 1024;

    explicit CSettingsReader(bool expectSlideshow = true);
    ~CSettingsReader() override;

    void setProjectXml(const wxString& text) override { m_projectXml = text; }
    // Not owned; may be null.
    void setStatusFrame(IProjectProgress* progress) { m_progress = progress; }
    // Not owned; may be null. Told about the media reads of the clips.
    void setDecoderProgress(vantel::IDecoderProgress* progress) { m_decoderProgress = progress; }
    // The media binding that reads clips and music: the application's unless
    // set; set to null, no media information is read.
    void setMediaBinding(const orvo::P<CVantelHandler>& binding);
    // The text ids of the installed transitions; a transition naming none
    // of them (case matters) is left out.
    void setTransitionNames(const wxArrayString& textIds) { m_transitionNames = textIds; }

    bool read() override;
    wxString getSetting(const wxString& key) override { return m_model.settings.get(key); }
    wxArrayString getSettingList(const wxString& key) const { return m_model.settings.getList(key); }
    wxString getErrorText() const override { return m_errorText; }
    std::int32_t getFileVersion() const { return m_model.fileVersion; }
    wxString getTitle() const { return m_model.title; }
    wxString getDefaultTitle() const { return m_model.defaultTitle; }
    const ProjectModel& getModel() const { return m_model; }
    // The names of the music files that gave no sound length, as the music
    // manager's message; empty when every file was read.
    wxString getMusicErrorText() const;

    // GUI thread, after a successful read: makes the subtitles' documents
    // (pictures of existing files referenced, the rest embedded) and the
    // credits descriptions; false with getErrorText when a document or a
    // description cannot be read (then no description is kept).
    bool readDocuments();
    // GUI thread, after a successful read: the display system into the
    // application's settings.
    void applyDisplaySystem() const;

private:
    bool refuse(const wxString& reason);
    void progress(int step);
    bool readTitle(wxXmlNode* node);
    bool readDisplaySystem(wxXmlNode* node);
    bool readSettings(wxXmlNode* node);
    bool readTracks(wxXmlNode* node);
    bool readMusicItems(wxXmlNode* node);
    bool readSubtitles(wxXmlNode* node);
    bool readPicture(wxXmlNode* node);
    bool readVideo(wxXmlNode* node);
    bool readTransition(wxXmlNode* node);
    // A stored file reference as a path; false for any scheme but "file:".
    bool storedPath(const wxString& stored, wxString& path);
    // The application's media binding; null when it has none (nothing is
    // then read).
    orvo::P<CVantelHandler> mediaBinding();

    wxString m_projectXml;
    bool m_expectSlideshow;
    IProjectProgress* m_progress = nullptr;
    vantel::IDecoderProgress* m_decoderProgress = nullptr;
    orvo::P<CVantelHandler> m_mediaBinding;
    bool m_mediaBindingSet = false;
    wxArrayString m_transitionNames;
    ProjectModel m_model;
    wxString m_errorText;
};

// Reads and turns every refusal and every thrown error into one text: the
// localised "could not read the project xml", ": " and the reason. Empty
// when the file was read. Nothing is thrown.
wxString readProjectReportingFailure(ISettingsReader& reader);

} // namespace halv
