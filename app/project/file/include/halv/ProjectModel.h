#pragma once

// What a project file holds, as the project reader gives it: plain values,
// made on the load thread without touching a window or an application
// setting, applied to the editor by the GUI thread afterwards.

#include "halv/AppHelpers.h"
#include "halv/CreditsWizardResult.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace graphics {
class CGraphicDocument;
}
class wxXmlNode;

namespace halv {

// Custom pan-and-zoom motion of a picture.
struct ProjectKenBurns {
    double startX = 0;
    double startY = 0;
    double startZ = 0;
    double endX = 0;
    double endY = 0;
    double endZ = 0;
    bool operator==(const ProjectKenBurns&) const = default;
};

// A file's media information as the reader's load thread read it through
// the media binding; `read` stays false when there was none to ask or no
// answer (a missing, unreadable or refused file).
struct ProjectMediaInfo {
    bool read = false;
    double videoDuration = 0;
    double audioDuration = 0;
    wxString videoDecoder;
    // The sound is read by the poor decoder (the application's flag).
    bool poorAudioDecoder = false;
    bool operator==(const ProjectMediaInfo&) const = default;
};

struct ProjectPicture {
    wxString path;
    double duration = 30;
    // Radians, as the item holds it.
    double rotation = 0;
    bool autoResizable = true;
    std::optional<ProjectKenBurns> kenBurns;
    bool operator==(const ProjectPicture&) const = default;
};

struct ProjectVideo {
    wxString path;
    // Offset into the clip's file, seconds.
    double startTime = 0;
    double duration = 0;
    CutRanges cuts;
    ProjectMediaInfo media;
    // A clip only with a video decoder and a video length above 0.
    bool isUsable() const { return media.read && !media.videoDecoder.empty() && media.videoDuration > 0; }
    // The clip's length on the track: the file's, or the stored one when
    // that is shorter and above 0.
    double clipLength() const
    {
        return duration > 0 && duration < media.videoDuration ? duration : media.videoDuration;
    }
    bool operator==(const ProjectVideo&) const = default;
};

struct ProjectTransition {
    // The transition plug-in's text id.
    wxString textId;
    double duration = 3;
    bool autoResizable = true;
    bool manual = false;
    bool operator==(const ProjectTransition&) const = default;
};

using ProjectTrackItem = std::variant<ProjectPicture, ProjectVideo, ProjectTransition>;

struct ProjectMusic {
    wxString path;
    // As stored; the file's own length (media.audioDuration) counts.
    double duration = 0;
    ProjectMediaInfo media;
    bool isUsable() const { return media.read && media.audioDuration > 0; }
    bool operator==(const ProjectMusic&) const = default;
};

struct ProjectSubtitle {
    double start = 0;
    double duration = 0;
    double fadeDuration = -1;
    std::int32_t specialUse = 0;
    // The "documentdata" element as read; the document is made from it on
    // the GUI thread (it holds bitmaps).
    std::shared_ptr<const wxXmlNode> documentData;
    orvo::P<graphics::CGraphicDocument> document;
};

// A "credits" element; the description is read from it on the GUI thread
// (its pages hold bitmaps).
struct ProjectCredits {
    std::shared_ptr<const wxXmlNode> data;
    orvo::P<CCreditsWizardResult> credits;
};

// Settings in the file's order; the first of a key counts.
class ProjectSettings {
public:
    // False (and nothing changes) when the key is there already.
    bool insert(const wxString& key, const wxString& value);
    bool insertList(const wxString& key, const wxArrayString& values);
    // Empty when missing.
    wxString get(const wxString& key) const;
    bool has(const wxString& key) const { return m_values.count(key) || m_lists.count(key); }
    wxArrayString getList(const wxString& key) const;
    // (key, is a list) in the file's order.
    const std::vector<std::pair<wxString, bool>>& getOrder() const { return m_order; }
    bool operator==(const ProjectSettings&) const = default;

private:
    std::map<wxString, wxString> m_values;
    std::map<wxString, wxArrayString> m_lists;
    std::vector<std::pair<wxString, bool>> m_order;
};

struct ProjectModel {
    static constexpr std::int32_t kAspect169 = 1;
    static constexpr std::int32_t kAspect43 = 2;
    static constexpr std::int32_t kNormPal = 1;
    static constexpr std::int32_t kNormNtsc = 2;

    std::int32_t fileVersion = 0;
    wxString title;
    wxString defaultTitle;
    std::int32_t aspectRatio = kAspect169;
    std::int32_t norm = kNormPal;
    std::vector<ProjectTrackItem> tracks;
    std::vector<ProjectMusic> music;
    std::vector<ProjectSubtitle> subtitles;
    ProjectSettings settings;
    std::vector<ProjectCredits> credits;
};

} // namespace halv
