/*
 * Turns the text of a project file into a ProjectModel and later into the objects the editor
 * needs. The caller sets the text, transition names and bindings first; read() then parses the XML
 * and hands the sections one after another to helpers that fill the shared m_model. Bad input ends
 * in one of three ways: an item is silently skipped, the file is refused through m_errorText, or
 * an exception leaves read(). Subtitle and credits XML is only copied during read(), and
 * readDocuments() makes the real objects from those copies. readProjectReportingFailure() folds
 * refusals and exceptions into one message.
 */
#include "halv/SettingsReader.h"

#include "halv/CreditsWizardResult.h"

#include "ProjectResources.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "orvo/Exceptions.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <exception>

namespace halv {

namespace {

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

bool hasAttribute(const wxXmlNode* node, const char* name)
{
    return node->HasAttribute(name);
}

double doubleAttribute(const wxXmlNode* node, const char* name, double fallback)
{
    return wxutil::getDoubleProperty(node, name, fallback);
}

// The media binding's flags: a licence-free video or audio decoder.
constexpr std::int32_t kLicenceFreeVideo = 1;
constexpr std::int32_t kLicenceFreeAudio = 2;

// Asks the binding about one file. When it gives no info object the defaults stay, so `read` is
// false and the isUsable() checks of clips and music answer false; the caller needs no error path
// of its own for that.
ProjectMediaInfo readFileMediaInfo(CVantelHandler& handler, const wxString& path, std::int32_t flags,
                                   vantel::IDecoderProgress* progress)
{
    ProjectMediaInfo media;
    // The model holds plain paths while the binding is handed the stored text form, so the path is
    // converted back here.
    const wxString stored = filePathToStoredText(path);
    const orvo::P<CVantelHandlerMovieInfo> info =
        handler.readMediaInfoEx(stored.utf8_str().data(), 64, 64, 0.0, flags, progress);
    if (info) {
        media.read = true;
        media.videoDuration = info->getVideoDuration();
        media.audioDuration = info->getAudioDuration();
        media.videoDecoder = info->getVideoDecoderName();
        media.poorAudioDecoder = info->hasPoorAudioDecoder();
    }
    return media;
}

// A null node leaves the list empty. That is what makes "settings", "tracks", "musicitems" and
// "subtitles" optional: a file without one of them reads as if the section were there with nothing
// in it.
void elementChildren(const wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& children)
{
    if (node) {
        wxutil::findChildren(node, name, children);
    }
}

} // namespace

// has() looks in both maps, so a key is either a single value or a list, not both, and m_order
// gets one entry per key. With "a" stored as "1", a second "a" of either form returns false and
// "1" stays.
bool ProjectSettings::insert(const wxString& key, const wxString& value)
{
    if (has(key)) {
        return false;
    }
    m_values.emplace(key, value);
    m_order.emplace_back(key, false);
    return true;
}

bool ProjectSettings::insertList(const wxString& key, const wxArrayString& values)
{
    if (has(key)) {
        return false;
    }
    m_lists.emplace(key, values);
    m_order.emplace_back(key, true);
    return true;
}

// A key stored as a list also gives an empty string here, because only the single values are
// searched; has() tells a missing key from an empty value.
wxString ProjectSettings::get(const wxString& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? wxString() : found->second;
}

wxArrayString ProjectSettings::getList(const wxString& key) const
{
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? wxArrayString() : found->second;
}

CSettingsReader::CSettingsReader(bool expectSlideshow) : m_expectSlideshow(expectSlideshow) {}

CSettingsReader::~CSettingsReader() = default;

// Returns false in every case, so that a check can store its reason and leave with a single
// "return refuse(...)".
bool CSettingsReader::refuse(const wxString& reason)
{
    m_errorText = reason;
    return false;
}

// The total of 7 must match the steps read() reports: 1 before parsing, 2 once the sections are
// looked up, then 3 to 7 ahead of display system, settings, tracks, music and subtitles. A refused
// file stops at the last step reached.
void CSettingsReader::progress(int step)
{
    if (m_progress) {
        m_progress->setProgress(step, 7);
    }
}

bool CSettingsReader::storedPath(const wxString& stored, wxString& path)
{
    // Only "file:" names a file; any other scheme would reach the media
    // libraries as a network or device source.
    const std::size_t scheme = uriSchemeLength(stored);
    // The scheme length includes the colon, hence the minus one: "file:" has length 5 and Left(4)
    // gives "file". Case is ignored, so "FILE:" passes too, while "http:" is refused. Length 0
    // means a plain path and skips the test.
    if (scheme > 0 && !stored.Left(scheme - 1).IsSameAs("file", false)) {
        return refuse("not a file reference: \"" + stored + "\"");
    }
    // A text that cannot be converted is treated like one that converts to nothing: both leave the
    // path empty and end in the refusal below instead of an exception out of read().
    try {
        path = filePathFromStoredText(stored);
    } catch (const orvo::CException&) {
        path.clear();
    }
    if (path.empty()) {
        return refuse("not a local file: \"" + stored + "\"");
    }
    return true;
}

// The version has to be in the model before readTracks runs, as it decides whether transitions are
// accepted. The model is filled section by section, so after a refusal or an exception it still
// holds what was read up to then and must not be applied.
bool CSettingsReader::read()
{
    // Starting from a fresh model keeps a second read() on the same reader from appending its
    // tracks, subtitles and credits to those of the first.
    m_model = ProjectModel();
    m_errorText.clear();
    progress(1);
    if (m_projectXml.length() > kMaxProjectCharacters) {
        return refuse("the file is too large for a project");
    }
    wxXmlDocument document;
    wxString xmlError;
    if (!wxutil::loadXml(document, m_projectXml, &xmlError) || !document.GetRoot()) {
        return refuse("XML error: " + xmlError);
    }
    wxXmlNode* root = document.GetRoot();
    if (root->GetName() != "halvern") {
        return refuse("not a project file");
    }
    m_model.fileVersion = wxutil::getIntProperty(root, "version", 0);
    if (!isSupportedProjectVersion(m_model.fileVersion)) {
        return refuse(wxString::Format("made by a newer version (%d)", m_model.fileVersion));
    }
    // A missing attribute counts as "false", and so does any text other than "true" in whatever
    // case; slideshow="1" is therefore not a slideshow.
    const bool slideshow = root->GetAttribute("slideshow", "false").Lower() == "true";
    if (slideshow != m_expectSlideshow) {
        return refuse(m_expectSlideshow ? "not a slideshow project" : "a slideshow project");
    }
    // These may come back null. Only the title and the display system are then refused; the other
    // sections count as empty.
    wxXmlNode* title = wxutil::findChild(root, "title");
    wxXmlNode* display = wxutil::findChild(root, "display-system");
    wxXmlNode* tracks = wxutil::findChild(root, "tracks");
    wxXmlNode* settings = wxutil::findChild(root, "settings");
    wxXmlNode* music = wxutil::findChild(root, "musicitems");
    wxXmlNode* subtitles = wxutil::findChild(root, "subtitles");
    progress(2);
    if (!readTitle(title)) {
        return false;
    }
    progress(3);
    if (!readDisplaySystem(display)) {
        return false;
    }
    progress(4);
    if (!readSettings(settings)) {
        return false;
    }
    progress(5);
    if (!readTracks(tracks)) {
        return false;
    }
    progress(6);
    if (!readMusicItems(music)) {
        return false;
    }
    progress(7);
    return readSubtitles(subtitles);
}

void CSettingsReader::setMediaBinding(const orvo::P<CVantelHandler>& binding)
{
    m_mediaBinding = binding;
    // The flag, not the pointer, records that a binding was chosen. Without it a caller's null
    // would look like "not set" and mediaBinding() would fetch the application's binding after
    // all.
    m_mediaBindingSet = true;
}

// Fetches the application's binding on first use and remembers the answer, even a null one. A
// reader given its own binding beforehand does not ask the application for one.
orvo::P<CVantelHandler> CSettingsReader::mediaBinding()
{
    if (!m_mediaBindingSet) {
        m_mediaBinding = getApp()->getVantelHandler();
        m_mediaBindingSet = true;
    }
    return m_mediaBinding;
}

bool CSettingsReader::readTitle(wxXmlNode* node)
{
    if (!node) {
        return refuse("no title");
    }
    // The localised name stands in only when the attribute is absent; default="" stays an empty
    // default title. A missing "name" is no error and gives an empty title.
    m_model.defaultTitle = hasAttribute(node, "default")
                               ? node->GetAttribute("default")
                               : localized("halv.CSettingsReader.defaulttitlte", "My Movie");
    m_model.title = node->GetAttribute("name");
    return true;
}

bool CSettingsReader::readDisplaySystem(wxXmlNode* node)
{
    if (!node) {
        return refuse("no display system");
    }
    // Compared in lower case, so "PAL" and "pal" are the same, while the refusal quotes the text
    // as it was written. A missing attribute reads as empty and is refused like an unknown norm;
    // the aspect ratio below follows the same rule.
    const wxString norm = node->GetAttribute("norm").Lower();
    if (norm == "pal") {
        m_model.norm = ProjectModel::kNormPal;
    } else if (norm == "ntsc") {
        m_model.norm = ProjectModel::kNormNtsc;
    } else {
        return refuse("unknown TV norm \"" + node->GetAttribute("norm") + "\"");
    }
    const wxString aspect = node->GetAttribute("aspect-ratio").Lower();
    if (aspect == "16:9") {
        m_model.aspectRatio = ProjectModel::kAspect169;
    } else if (aspect == "4:3") {
        m_model.aspectRatio = ProjectModel::kAspect43;
    } else {
        return refuse("unknown aspect ratio \"" + node->GetAttribute("aspect-ratio") + "\"");
    }
    return true;
}

bool CSettingsReader::readSettings(wxXmlNode* node)
{
    std::vector<wxXmlNode*> settings;
    elementChildren(node, "setting", settings);
    for (wxXmlNode* setting : settings) {
        const wxString key = setting->GetAttribute("key");
        if (key.empty()) {
            return refuse("a setting without a key");
        }
        // Any non-empty "count" marks the list form. Its number is not used: the list gets as many
        // values as there are "item" children, in their order.
        if (!setting->GetAttribute("count").empty()) {
            std::vector<wxXmlNode*> items;
            wxutil::findChildren(setting, "item", items);
            wxArrayString values;
            for (wxXmlNode* item : items) {
                values.Add(item->GetAttribute("value"));
            }
            // The result is ignored here and for single values below, so a repeated key is dropped
            // without refusing the file.
            m_model.settings.insertList(key, values);
        } else {
            m_model.settings.insert(key, setting->GetAttribute("value"));
        }
    }
    return true;
}

// Works in two passes: first the children become model items, then the clips are asked for their
// media information. A refusal or an unknown element thus ends the read before any clip file is
// opened. Credits go into a list of their own, so their position among the tracks is not kept.
bool CSettingsReader::readTracks(wxXmlNode* node)
{
    std::vector<wxXmlNode*> children;
    elementChildren(node, wxString(), children);
    for (wxXmlNode* child : children) {
        const wxString& name = child->GetName();
        bool ok = true;
        // Below file version 2 a "transition" matches no branch and reaches the throw, like an
        // unknown element.
        if (name == "video") {
            ok = readVideo(child);
        } else if (name == "picture") {
            ok = readPicture(child);
        } else if (name == "transition" && m_model.fileVersion >= 2) {
            ok = readTransition(child);
        } else if (name == "credits") {
            // The description's own duration is the entry's length.
            m_model.credits.push_back({std::make_shared<const wxXmlNode>(*child), nullptr});
        } else {
            throw CError(
                CError::kXMLError,
                wxString::Format("CSettingsReader::readTracks unknown field \"%s\" in saved file for "
                                 "fileversion %d",
                                 name, m_model.fileVersion));
        }
        // A skipped item is no failure; a refused file reference is.
        if (!ok) {
            return false;
        }
    }
    for (ProjectTrackItem& item : m_model.tracks) {
        auto* video = std::get_if<ProjectVideo>(&item);
        // Without a binding the clip stays in the model with its media unread, which makes
        // isUsable() false; it is not removed.
        if (video && mediaBinding()) {
            video->media =
                readFileMediaInfo(*mediaBinding(), video->path, kLicenceFreeVideo, m_decoderProgress);
        }
    }
    return true;
}

bool CSettingsReader::readPicture(wxXmlNode* node)
{
    const wxString stored = node->GetAttribute("filename");
    // A picture without a file name is skipped and the reading goes on; only a name that
    // storedPath refuses fails the file.
    if (stored.empty()) {
        return true;
    }
    ProjectPicture picture;
    if (!storedPath(stored, picture.path)) {
        return false;
    }
    picture.duration = doubleAttribute(node, "duration", 30.0);
    picture.rotation = doubleAttribute(node, "rotation", 0);
    picture.autoResizable = wxutil::getBoolProperty(node, "autoresizable", true);
    // The mere presence of the element makes the motion custom. Coordinates that are not listed
    // stay 0 and unknown names are ignored, so an empty "kenburns" still gives a motion with six
    // zeros.
    if (wxXmlNode* kenBurns = wxutil::findChild(node, "kenburns")) {
        ProjectKenBurns motion;
        std::vector<wxXmlNode*> floats;
        wxutil::findChildren(kenBurns, "float", floats);
        for (wxXmlNode* value : floats) {
            const wxString name = value->GetAttribute("name");
            double* field = name == "startx"   ? &motion.startX
                            : name == "starty" ? &motion.startY
                            : name == "startz" ? &motion.startZ
                            : name == "endx"   ? &motion.endX
                            : name == "endy"   ? &motion.endY
                            : name == "endz"   ? &motion.endZ
                                               : nullptr;
            if (field) {
                *field = doubleAttribute(value, "value", 0);
            }
        }
        picture.kenBurns = motion;
    }
    m_model.tracks.emplace_back(std::move(picture));
    return true;
}

bool CSettingsReader::readVideo(wxXmlNode* node)
{
    const wxString stored = node->GetAttribute("filename");
    ProjectVideo video;
    video.startTime = doubleAttribute(node, "starttime", -1);
    video.duration = doubleAttribute(node, "duration", -1);
    // -1 stands for a missing attribute, so a stored -1 is skipped as well, while a start time of
    // 0 is valid. This comes before the path check: an incomplete clip is skipped even if its file
    // reference would have been refused.
    if (stored.empty() || video.startTime == -1 || video.duration == -1) {
        return true;
    }
    if (!storedPath(stored, video.path)) {
        return false;
    }
    if (wxXmlNode* cuts = wxutil::findChild(node, "cuts")) {
        std::vector<wxXmlNode*> list;
        wxutil::findChildren(cuts, "cut", list);
        for (wxXmlNode* cut : list) {
            const double from = doubleAttribute(cut, "from", 0);
            const double to = doubleAttribute(cut, "to", 0);
            // A cut from 4.5 to 4.5 covers nothing and is dropped.
            if (to != from) {
                video.cuts.emplace_back(from, to);
            }
        }
    }
    m_model.tracks.emplace_back(std::move(video));
    return true;
}

bool CSettingsReader::readTransition(wxXmlNode* node)
{
    ProjectTransition transition;
    transition.textId = node->GetAttribute("name");
    if (transition.textId.empty()) {
        return true;
    }
    transition.duration = doubleAttribute(node, "duration", 3.0);
    transition.autoResizable = wxutil::getBoolProperty(node, "autoresizable", true);
    transition.manual = wxutil::getBoolProperty(node, "manualtransition", false);
    // The installed names must be set before read(). With the list still empty no transition is
    // found in it, and they are all left out without an error.
    if (m_transitionNames.Index(transition.textId, true) == wxNOT_FOUND) {
        return true;
    }
    m_model.tracks.emplace_back(std::move(transition));
    return true;
}

// Stricter than the tracks: an entry without a file name refuses the whole file. Entries are
// collected in a local list and moved into the model last, so a refusal or an exception from the
// binding leaves the model without music.
bool CSettingsReader::readMusicItems(wxXmlNode* node)
{
    std::vector<wxXmlNode*> items;
    elementChildren(node, "music", items);
    std::vector<ProjectMusic> music;
    for (wxXmlNode* item : items) {
        const wxString stored = item->GetAttribute("filename");
        if (stored.empty()) {
            return refuse("a music entry without a file name");
        }
        ProjectMusic entry;
        if (!storedPath(stored, entry.path)) {
            return false;
        }
        // The file's own length counts; this one is kept for writing back.
        entry.duration = wxutil::toDouble(item->GetAttribute("duration"), 0);
        music.push_back(entry);
    }
    for (ProjectMusic& entry : music) {
        if (mediaBinding()) {
            entry.media = readFileMediaInfo(*mediaBinding(), entry.path, kLicenceFreeAudio, nullptr);
        }
    }
    m_model.music = std::move(music);
    return true;
}

bool CSettingsReader::readSubtitles(wxXmlNode* node)
{
    std::vector<wxXmlNode*> items;
    elementChildren(node, "subtitle", items);
    for (wxXmlNode* item : items) {
        ProjectSubtitle subtitle;
        subtitle.start = doubleAttribute(item, "fromposition", -1);
        subtitle.duration = doubleAttribute(item, "duration", -1);
        // This check comes before the one for "documentdata": an entry without times refuses the
        // file, whereas one with times but no document is merely skipped.
        if (subtitle.start == -1 || subtitle.duration == -1) {
            return refuse("a subtitle without start or duration");
        }
        subtitle.fadeDuration = doubleAttribute(item, "fadeduration", -1);
        subtitle.specialUse = wxutil::getIntProperty(item, "specialuse", 0);
        wxXmlNode* data = wxutil::findChild(item, "documentdata");
        if (!data) {
            continue;
        }
        // The node is copied with its children because the XML document is local to read() and
        // takes its own nodes with it when read() returns. The credits entries in readTracks are
        // copied for the same reason.
        subtitle.documentData = std::make_shared<const wxXmlNode>(*data);
        m_model.subtitles.push_back(std::move(subtitle));
    }
    return true;
}

// Subtitles get their document one at a time, and those made before a failure stay; a repeated
// call passes over them and goes on with the rest. The credits descriptions are read anew on each
// call.
bool CSettingsReader::readDocuments()
{
    for (ProjectSubtitle& subtitle : m_model.subtitles) {
        if (subtitle.document || !subtitle.documentData) {
            continue;
        }
        orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        // Each document gets a store of its own, so nothing a store remembers is carried from one
        // subtitle to the next.
        orvo::P<CProjectResources> store = orvo::createObject<CProjectResources>();
        try {
            document->readXml(const_cast<wxXmlNode*>(subtitle.documentData.get()), store.get());
        } catch (const CError& error) {
            return refuse(wxString::FromUTF8(error.getString() ? error.getString() : ""));
        } catch (const orvo::CException& error) {
            return refuse(wxutil::toWxString(error.getText()));
        }
        subtitle.document = document;
    }
    // Descriptions are collected here first and assigned only when the last one could be read, so
    // a failure halfway leaves the model's credits as they were.
    std::vector<orvo::P<CCreditsWizardResult>> descriptions;
    for (const ProjectCredits& entry : m_model.credits) {
        orvo::P<CCreditsWizardResult> credits = CCreditsWizardResult::create();
        try {
            credits->readXml(const_cast<wxXmlNode*>(entry.data.get()));
        } catch (const CError& error) {
            return refuse(wxString::FromUTF8(error.getString() ? error.getString() : ""));
        } catch (const orvo::CException& error) {
            return refuse(wxutil::toWxString(error.getText()));
        }
        descriptions.push_back(credits);
    }
    // The loop above adds exactly one description per entry or returns, so both lists have the
    // same length and order and the index matches them.
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        m_model.credits[i].credits = descriptions[i];
    }
    return true;
}

wxString CSettingsReader::getMusicErrorText() const
{
    wxArrayString names;
    for (const ProjectMusic& music : m_model.music) {
        // Without a media binding no file was read, so every music file of the project is listed
        // here.
        if (!music.isUsable()) {
            names.Add(wxFileName(music.path).GetFullName());
        }
    }
    return names.empty() ? wxString() : musicOpenErrorText(names);
}

// Before a successful read the model may still hold its defaults, 16:9 and PAL, and this would set
// them in the application.
void CSettingsReader::applyDisplaySystem() const
{
    const orvo::P<CHalvernApp>& app = getApp();
    app->setAspectRatio(m_model.aspectRatio);
    app->setDisplayNorm(m_model.norm);
}

wxString readProjectReportingFailure(ISettingsReader& reader)
{
    wxString reason;
    // Kept apart from the reason, because a failure may come without any text; judged by an empty
    // reason alone it would pass for success.
    bool failed = false;
    // The project's own error types are caught ahead of std::exception so that their own texts are
    // used, and the last handler takes whatever else is thrown.
    try {
        if (!reader.read()) {
            failed = true;
            reason = reader.getErrorText();
        }
    } catch (const CError& error) {
        failed = true;
        reason = wxString::FromUTF8(error.getString() ? error.getString() : "");
    } catch (const orvo::CException& error) {
        failed = true;
        reason = wxutil::toWxString(error.getText());
    } catch (const std::exception& error) {
        failed = true;
        reason = wxString::FromUTF8(error.what());
    } catch (...) {
        failed = true;
        reason = "unknown exception while loading projectxml";
    }
    if (!failed) {
        return wxString();
    }
    wxString text =
        localized("halv.CSlideshowHalvernFrame.projectfileerror", "could not read the project xml");
    // A file without a title gives "could not read the project xml: no title" in English; with no
    // reason known, the colon is left out too.
    if (!reason.empty()) {
        text += ": " + reason;
    }
    return text;
}

} // namespace halv
