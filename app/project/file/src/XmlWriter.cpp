/*
 * Builds a project as an XML tree in memory and turns it into text. The constructor makes the root
 * and its four lists; the add and write calls append to those lists in call order, and videos,
 * pictures, transitions, credits and music draw their index from one shared counter. Title, norm,
 * aspect ratio and the extra infile tree are held back until getDocumentText puts them behind the
 * lists and serialises the tree. writeModel drives the same calls from a complete model, so a
 * project that was read is written in the same form.
 */
#include "halv/XmlWriter.h"

#include "ProjectResources.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/CreditsWizardResult.h"
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileText.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"

#include <wx/log.h>
#include <wx/sstream.h>

namespace halv {

namespace {

wxString boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

CXmlWriter::CXmlWriter(bool slideshow, std::int32_t version) : m_version(version)
{
    // The document owns the root once SetRoot has run, and through it the nodes appended below.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "halvern");
    m_document.SetRoot(root);
    root->AddAttribute("slideshow", boolText(slideshow));
    root->AddAttribute("version", wxString::Format("%d", version));
    // The lists are created before any content, so they stand in this order in the file even when
    // they stay empty, and calls for different lists may be mixed freely.
    m_tracks.emplace(element(root, "tracks"));
    m_settings.emplace(element(root, "settings"));
    m_music.emplace(element(root, "musicitems"));
    m_subtitles.emplace(element(root, "subtitles"));
}

CXmlWriter::~CXmlWriter() = default;

// The parent takes over the new node; callers use the returned pointer to add attributes and
// children and must not delete it.
wxXmlNode* CXmlWriter::element(wxXmlNode* parent, const wxString& name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    wxutil::appendChild(parent, node);
    return node;
}

wxXmlNode* CXmlWriter::element(wxutil::CXmlChildAppender& list, const wxString& name)
{
    return list.append(new wxXmlNode(wxXML_ELEMENT_NODE, name));
}

void CXmlWriter::addIndex(wxXmlNode* node)
{
    // The counter runs on across the lists: after six tracks and one credits entry, numbered 0 to
    // 6, the first music entry gets 7. Attributes are written in the order they were added, so the
    // place of this call within an add method is part of the file's form.
    node->AddAttribute("index", wxString::Format("%d", m_nextIndex++));
}

void CXmlWriter::setInfileNode(wxXmlNode* infileRoot)
{
    // Takes ownership of the tree until getDocumentText hands it on to the document; a second call
    // deletes the tree given before.
    m_infileNode.reset(infileRoot);
}

void CXmlWriter::writeSetting(const wxString& key, const wxString& value)
{
    wxXmlNode* setting = element(*m_settings, "setting");
    setting->AddAttribute("key", key);
    setting->AddAttribute("value", value);
}

void CXmlWriter::writeSettingList(const wxString& key, const wxArrayString& values)
{
    wxXmlNode* setting = element(*m_settings, "setting");
    setting->AddAttribute("key", key);
    // The count equals the number of item children that follow, so an empty list still gives a
    // setting, with count 0.
    setting->AddAttribute("count", wxString::Format("%d", int(values.size())));
    wxutil::CXmlChildAppender items(setting);
    for (const wxString& value : values) {
        element(items, "item")->AddAttribute("value", value);
    }
}

void CXmlWriter::addVideo(const wxString& path, double sourceStart, double duration, const CutRanges& cuts)
{
    wxXmlNode* video = element(*m_tracks, "video");
    video->AddAttribute("filename", filePathToStoredText(path));
    addIndex(video);
    video->AddAttribute("starttime", wxutil::fromDouble(sourceStart));
    video->AddAttribute("duration", wxutil::fromDouble(duration));
    // A clip without cuts gets no cuts element at all. Otherwise each pair becomes one cut, so {2,
    // 3.5} is written as from="2.000000" to="3.500000".
    if (!cuts.empty()) {
        wxutil::CXmlChildAppender cutList(element(video, "cuts"));
        for (const auto& [from, to] : cuts) {
            wxXmlNode* cut = element(cutList, "cut");
            cut->AddAttribute("from", wxutil::fromDouble(from));
            cut->AddAttribute("to", wxutil::fromDouble(to));
        }
    }
}

void CXmlWriter::addPicture(const wxString& path, double duration, double rotation, bool autoResizable,
                            const ProjectKenBurns* customKenBurns)
{
    wxXmlNode* picture = element(*m_tracks, "picture");
    picture->AddAttribute("filename", filePathToStoredText(path));
    picture->AddAttribute("duration", wxutil::fromDouble(duration));
    addIndex(picture);
    picture->AddAttribute("rotation", wxutil::fromDouble(rotation));
    picture->AddAttribute("autoresizable", boolText(autoResizable));
    // A null pointer means the picture has no motion of its own, and the kenburns child is left
    // out. Otherwise the six values travel through a filter, which gives them the infile form,
    // such as a float element with name "startx" and value "0.1".
    if (customKenBurns) {
        vantel::infilexml::CFilter filter;
        const ProjectKenBurns& k = *customKenBurns;
        const std::pair<const char16_t*, double> values[] = {{u"startx", k.startX}, {u"starty", k.startY},
                                                             {u"startz", k.startZ}, {u"endx", k.endX},
                                                             {u"endy", k.endY},     {u"endz", k.endZ}};
        for (const auto& [name, value] : values) {
            filter.addFloatParam(orvo::String(name), value);
        }
        writeInfile(filter, element(picture, "kenburns"));
    }
}

void CXmlWriter::addTransition(const wxString& textId, double duration, bool autoResizable, bool manual)
{
    // Transitions do not exist in the form before version 2. Returning ahead of addIndex keeps the
    // numbering free of gaps: picture, transition, picture gives the pictures 0 and 1.
    if (m_version < 2) {
        return;
    }
    wxXmlNode* transition = element(*m_tracks, "transition");
    transition->AddAttribute("name", textId);
    transition->AddAttribute("duration", wxutil::fromDouble(duration));
    addIndex(transition);
    transition->AddAttribute("autoresizable", boolText(autoResizable));
    transition->AddAttribute("manualtransition", boolText(manual));
}

void CXmlWriter::addCredits(const CCreditsWizardResult& credits)
{
    wxXmlNode* node = element(*m_tracks, "credits");
    // The index goes on before writeXml adds its own attributes, so it comes first in the credits
    // element.
    addIndex(node);
    credits.writeXml(node);
}

void CXmlWriter::addMusic(const wxString& path, double duration)
{
    wxXmlNode* music = element(*m_music, "music");
    music->AddAttribute("filename", filePathToStoredText(path));
    music->AddAttribute("duration", wxutil::fromDouble(duration));
    addIndex(music);
}

void CXmlWriter::addSubtitle(double start, double duration, double fadeDuration, std::int32_t specialUse,
                             graphics::CGraphicDocument& document)
{
    wxXmlNode* subtitle = element(*m_subtitles, "subtitle");
    subtitle->AddAttribute("fromposition", wxutil::fromDouble(start));
    subtitle->AddAttribute("duration", wxutil::fromDouble(duration));
    subtitle->AddAttribute("fadeduration", wxutil::fromDouble(fadeDuration));
    subtitle->AddAttribute("specialuse", wxString::Format("%d", specialUse));
    // A new resource store is made for each subtitle, so nothing stored for one document carries
    // over to the next.
    orvo::P<CProjectResources> store = orvo::createObject<CProjectResources>();
    document.writeXml(element(subtitle, "documentdata"), store.get());
}

// Adds to what the writer already holds, so it belongs on a freshly made writer. The infile tree
// is not part of the model and has to be set separately.
void CXmlWriter::writeModel(const ProjectModel& model)
{
    for (const ProjectTrackItem& item : model.tracks) {
        if (const auto* picture = std::get_if<ProjectPicture>(&item)) {
            addPicture(picture->path, picture->duration, picture->rotation, picture->autoResizable,
                       picture->kenBurns ? &*picture->kenBurns : nullptr);
        } else if (const auto* video = std::get_if<ProjectVideo>(&item)) {
            addVideo(video->path, video->startTime, video->duration, video->cuts);
        } else if (const auto* transition = std::get_if<ProjectTransition>(&item)) {
            addTransition(transition->textId, transition->duration, transition->autoResizable,
                          transition->manual);
        }
    }
    // The model keeps credits apart from the tracks, so they land at the end of the tracks list
    // and take the indexes after the last track. An entry whose credits were not loaded is
    // skipped, as is a subtitle without a document below.
    for (const ProjectCredits& credits : model.credits) {
        if (credits.credits) {
            addCredits(*credits.credits);
        }
    }
    for (const ProjectMusic& music : model.music) {
        addMusic(music.path, music.duration);
    }
    for (const ProjectSubtitle& subtitle : model.subtitles) {
        if (subtitle.document) {
            addSubtitle(subtitle.start, subtitle.duration, subtitle.fadeDuration, subtitle.specialUse,
                        *subtitle.document);
        }
    }
    // Follows the recorded order of the settings, single values and lists mixed, so that a second
    // save puts them in the same places.
    for (const auto& [key, isList] : model.settings.getOrder()) {
        if (isList) {
            writeSettingList(key, model.settings.getList(key));
        } else {
            writeSetting(key, model.settings.get(key));
        }
    }
    setTitle(model.title);
    setAspectRatio(model.aspectRatio);
    setNorm(model.norm);
}

// Completes the tree and then saves it. The closing elements are appended on each call, so call
// this once, after the content, title, norm and aspect ratio have been set.
wxString CXmlWriter::getDocumentText()
{
    wxXmlNode* root = m_document.GetRoot();
    wxXmlNode* display = element(root, "display-system");
    // The value 1 selects "pal" and any other value "ntsc"; the aspect ratio below works the same
    // way with "16:9" and "4:3".
    display->AddAttribute("norm", m_norm == 1 ? "pal" : "ntsc");
    display->AddAttribute("aspect-ratio", m_aspectRatio == 1 ? "16:9" : "4:3");
    if (m_infileNode) {
        // Releasing the pointer leaves the document as the single owner; otherwise the tree would
        // be deleted twice.
        wxutil::appendChild(element(root, "vantel-xml"), m_infileNode.release());
    }
    wxXmlNode* title = element(root, "title");
    title->AddAttribute("default", wxString());
    title->AddAttribute("name", m_title);

    wxString text;
    wxStringOutputStream out(&text, wxConvUTF8);
    // The second argument indents each level by one space, which is part of the form the tests
    // compare byte for byte.
    m_document.Save(out, 1);
    return text;
}

// Prints the filter as XML text under a root named "infile", parses that text and moves its
// content under the target without the root. If the text does not parse, the target stays empty.
void CXmlWriter::writeInfile(const vantel::infilexml::CFilter& filter, wxXmlNode* target)
{
    const wxString text =
        wxutil::toWxString(vantel::infilexml::printTiXmlElement(filter, orvo::String(u"infile")));
    wxXmlDocument parsed;
    if (!wxutil::loadXml(parsed, text) || !parsed.GetRoot()) {
        return;
    }
    for (wxXmlNode* child = parsed.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        // Whitespace and other non-element nodes are passed over. The element is copied with its
        // children because the parsed document deletes its own nodes when this method returns.
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            wxutil::appendChild(target, new wxXmlNode(*child));
        }
    }
}

} // namespace halv
