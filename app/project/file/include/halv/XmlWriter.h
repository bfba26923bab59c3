#pragma once

// The project writer: builds the project XML (root "halvern") in memory and
// gives it as text. Settings, title and display system are set on the GUI
// thread; the items, the music and the infile description are handed over
// on the save thread; getDocumentText is called once at the end.
//
// Element forms: doubles "%f" with a decimal point whatever the locale,
// booleans "true"/"false", files as file URI text, an "index" counter over
// video, picture, transition, credits and music elements. Saved with an indentation
// step of 1.

#include "halv/AppHelpers.h"
#include "halv/ProjectModel.h"
#include "orvo/Object.h"
#include "wxutil/WxUtil.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace graphics {
class CGraphicDocument;
}
namespace vantel::infilexml {
class CFilter;
}

namespace halv {

class ISettingsWriter : public virtual orvo::IBase {
public:
    virtual void writeSetting(const wxString& key, const wxString& value) = 0;
};

class CXmlWriter : public orvo::CObject, public virtual ISettingsWriter {
public:
    // The root with "slideshow" and "version" and the empty "tracks",
    // "settings", "musicitems" and "subtitles".
    CXmlWriter(bool slideshow, std::int32_t version);
    ~CXmlWriter() override;

    void setTitle(const wxString& title) { m_title = title; }
    // 1: 16:9, else 4:3.
    void setAspectRatio(std::int32_t aspectRatio) { m_aspectRatio = aspectRatio; }
    // 1: PAL, else NTSC.
    void setNorm(std::int32_t norm) { m_norm = norm; }
    // The slideshow's infile root element; the writer owns it from now on.
    void setInfileNode(wxXmlNode* infileRoot);

    void writeSetting(const wxString& key, const wxString& value) override;
    void writeSettingList(const wxString& key, const wxArrayString& values);

    void addVideo(const wxString& path, double sourceStart, double duration, const CutRanges& cuts);
    // A "kenburns" child only for custom motion.
    void addPicture(const wxString& path, double duration, double rotation, bool autoResizable,
                    const ProjectKenBurns* customKenBurns);
    // Written only from version 2 on; below, neither element nor index.
    void addTransition(const wxString& textId, double duration, bool autoResizable, bool manual);
    void addMusic(const wxString& path, double duration);
    // The document goes into "documentdata" through a base64 store that
    // references pictures whose file exists and embeds everything else.
    void addSubtitle(double start, double duration, double fadeDuration, std::int32_t specialUse,
                     graphics::CGraphicDocument& document);

    // "credits" with "index" and the description's own form.
    void addCredits(const CCreditsWizardResult& credits);

    // Everything of a read project, in its order: tracks, credits, music, subtitles,
    // settings, title and display system.
    void writeModel(const ProjectModel& model);

    // Appends the display system, the infile description and the title,
    // then prints the document. Once per writer.
    wxString getDocumentText();

    // The filter's parameter elements, printed as infile text and parsed
    // again, appended as copies to the target; nothing when they do not
    // parse.
    static void writeInfile(const vantel::infilexml::CFilter& filter, wxXmlNode* target);

private:
    wxXmlNode* element(wxXmlNode* parent, const wxString& name);
    // In one of the long lists: constant time whatever its length.
    static wxXmlNode* element(wxutil::CXmlChildAppender& list, const wxString& name);
    void addIndex(wxXmlNode* node);

    wxXmlDocument m_document;
    std::optional<wxutil::CXmlChildAppender> m_tracks;
    std::optional<wxutil::CXmlChildAppender> m_settings;
    std::optional<wxutil::CXmlChildAppender> m_music;
    std::optional<wxutil::CXmlChildAppender> m_subtitles;
    std::unique_ptr<wxXmlNode> m_infileNode;
    std::int32_t m_aspectRatio = 1;
    std::int32_t m_norm = 1;
    std::int32_t m_version;
    std::int32_t m_nextIndex = 0;
    wxString m_title;
};

} // namespace halv
