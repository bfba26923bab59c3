/*
 * Collects tracks in an infile with a video and an audio list, and prints it as text, as an XML
 * node or wrapped in a disc document. Pictures, clips and credits raise m_totalDuration, titles
 * move m_overlayTrackIndex on, and music is only queued. The output methods first lay the queued
 * music or a silence over the final duration and then set both lists' durations, so they come
 * after all content. Either list can be removed to write picture or sound alone: tracks for a
 * missing list are dropped, while the total duration still counts.
 */
#include "halv/VantelWriterBase.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "halv/AppHelpers.h"
#include "halv/CreditsWizardResult.h"
#include "halv/ExtraParams.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileText.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"
#include "wxutil/XmlLoader.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace halv {

namespace ix = vantel::infilexml;

namespace {

// Seconds below which a transition or credits count as having no length.
constexpr double kTimeEpsilon = 0.0001;

orvo::String text(const wxString& value)
{
    return wxutil::fromWxString(value);
}

// The printed text's bytes, one per character.
std::string bytesOf(const orvo::String& printed)
{
    const wxString wide = wxutil::toWxString(printed);
    std::string bytes;
    bytes.reserve(wide.length());
    // Only the low byte of a character survives, so the text must hold no characters above 0xFF.
    for (const wxUniChar c : wide)
        bytes.push_back(static_cast<char>(c.GetValue() & 0xFF));
    return bytes;
}

// The saved XML document as base64 (wx's save with indentation step 1).
wxString savedPluginData(const wxXmlDocument& xml)
{
    wxMemoryOutputStream out;
    xml.Save(out, 1);
    std::string saved(out.GetLength(), '\0');
    out.CopyTo(saved.data(), saved.size());
    return graphics::base64Encode(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
}

// The title's graphic document as base64 of its saved XML.
wxString documentPluginData(graphics::CGraphicDocument& document)
{
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
    // The document owns the root from here on and frees it with itself.
    xml.SetRoot(root);
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    store->setUseFileReferences(true);
    document.writeXml(root, store.get());
    return savedPluginData(xml);
}

// The credits as base64 of a saved "credits" element.
wxString creditsPluginData(const CCreditsWizardResult& credits)
{
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "credits");
    xml.SetRoot(root);
    credits.writeXml(root);
    return savedPluginData(xml);
}

} // namespace

CVantelWriterBase::CVantelWriterBase() : m_infile(ix::newInfile())
{
    m_infile->getVideoTracklist()->setId("movietrack0");
    m_infile->getAudioTracklist()->setId("audiotrack0");
}

CVantelWriterBase::~CVantelWriterBase() = default;

orvo::P<ix::CTrack> CVantelWriterBase::newTrack(std::int32_t index, double start, double duration)
{
    return ix::newTrack(index, start, duration);
}

orvo::P<ix::CFilter> CVantelWriterBase::newFilter(double duration, const orvo::String& file)
{
    return ix::newFilter(duration, file);
}

orvo::P<ix::CAudio> CVantelWriterBase::newAudio(double sourceStart, double duration, const orvo::String& file)
{
    return ix::newAudio(sourceStart, duration, file);
}

orvo::P<ix::CSilentAudio> CVantelWriterBase::newSilentAudio(double duration)
{
    return ix::newSilentAudio(duration);
}

orvo::String CVantelWriterBase::getPluginFileRelative(CPluginItem& plugin)
{
    // A plug-in's path is worked out once and afterwards found by the plug-in's address.
    const auto known = m_pluginFiles.find(&plugin);
    if (known != m_pluginFiles.end())
        return known->second.file;
    const orvo::P<CHalvernApp>& app = getApp();
    // Filters and animations have separate folders. The path is relative to the folder for the
    // plug-in's kind and uses forward slashes, as in "fade/fade.render".
    const bool filter = orvo::dynamicCast<CFilterItem>(&plugin, false) != nullptr;
    const wxFileName folder = filter ? app->getFilterFolder() : app->getAnimationsFolder();
    wxFileName file = plugin.getSourceFile();
    file.MakeRelativeTo(folder.GetPath());
    const orvo::String relative = text(toForwardSlashes(file.GetFullPath()));
    m_pluginFiles[&plugin] = {&plugin, relative};
    return relative;
}

bool CVantelWriterBase::hasVideoTracklist() const
{
    return m_infile->getVideoTracklist() != nullptr;
}

bool CVantelWriterBase::hasAudioTracklist() const
{
    return m_infile->getAudioTracklist() != nullptr;
}

void CVantelWriterBase::addVideoTrack(ix::CTrack* track)
{
    if (const orvo::P<ix::CVideoTracklist> list = m_infile->getVideoTracklist())
        list->addTrack(track);
}

void CVantelWriterBase::addAudioTrack(ix::CTrack* track)
{
    if (const orvo::P<ix::CAudioTracklist> list = m_infile->getAudioTracklist())
        list->addTrack(track);
}

void CVantelWriterBase::extendTotalDuration(double end)
{
    if (end > m_totalDuration)
        m_totalDuration = end;
}

void CVantelWriterBase::addTransition(CPluginItem* plugin, double start, double duration, bool, bool,
                                      std::int32_t trackIndex)
{
    // A transition does not extend the total duration; the pictures it joins do that.
    if (!plugin || std::fabs(duration) < kTimeEpsilon)
        return;
    const orvo::P<ix::CTrack> track = newTrack(trackIndex, start, duration);
    const orvo::P<ix::CFilter> filter = newFilter(duration, getPluginFileRelative(*plugin));
    if (const orvo::P<IExtraParams> params = plugin->createExtraParams())
        params->appendTo(filter.get());
    track->setItem(filter.get());
    addVideoTrack(track.get());
}

void CVantelWriterBase::addMusic(const wxFileName& file, double duration)
{
    m_music.push_back({file, duration});
}

void CVantelWriterBase::addDocumentTrack(ix::CSubtitleFilter& title, double start, double duration,
                                         double fade)
{
    // The title lies on index n and its alpha fades on n + 1, because writeFade reads
    // m_overlayTrackIndex without moving it. The index ends at n + 2 even without fades, so the
    // spacing of later tracks does not depend on them.
    const std::int32_t n = m_overlayTrackIndex;
    const orvo::P<ix::CTrack> track = newTrack(n, start, duration);
    title.setSrc(getPluginFileRelative(*getApp()->getPluginManager()->getDocumentFilter()));
    track->setItem(&title);
    addVideoTrack(track.get());
    m_overlayTrackIndex = n + 1;
    // A title from 1 to 4 s with a fade of 0.5 s gets fades from 1 to 1.5 s and from 3.5 to 4 s.
    if (fade > 0) {
        addAlphaFade(true, start, fade);
        addAlphaFade(false, start + duration - fade, fade);
    }
    m_overlayTrackIndex = n + 2;
}

void CVantelWriterBase::addSubtitle(std::int32_t, graphics::CGraphicDocument& document, double start,
                                    double duration, double fadeDuration)
{
    const orvo::P<ix::CSubtitleFilter> title = ix::newSubtitleFilter(duration);
    title->setPluginData(text(documentPluginData(document)));
    addDocumentTrack(*title, start, duration, fadeDuration);
    // The overlay uses the index after the fades, so a subtitle takes three in all: one that
    // begins at 10000000 leaves 10000003 for the next.
    const orvo::P<ix::CTrack> overlay = newTrack(m_overlayTrackIndex, start, duration);
    overlay->setItem(
        newFilter(duration, getPluginFileRelative(*getApp()->getPluginManager()->getDocumentOverlayFilter()))
            .get());
    addVideoTrack(overlay.get());
    ++m_overlayTrackIndex;
}

void CVantelWriterBase::addCredits(CCreditsWizardResult* credits, double start, double duration)
{
    // The negated comparison also turns away a duration that is not a number.
    if (!credits || !(duration > kTimeEpsilon))
        return;
    // Credits at the end follow the last picture: the show, and its sound,
    // last until they are over.
    extendTotalDuration(start + duration);
    // The duration has to grow before this return: a writer of sound alone has no video list, yet
    // its music or silence must reach the end of the credits.
    if (!hasVideoTracklist())
        return;
    const orvo::P<ix::CSubtitleFilter> title = ix::newSubtitleFilter(duration);
    title->setPluginData(text(creditsPluginData(*credits)));
    title->addStringParam("content", "credits");
    // The renderer tints the skin's gradient as the editor does (without
    // it, the plain colour).
    if (credits->getBackgroundType() == CCreditsWizardResult::kGradient) {
        const wxFileName gradient = getSkinManager()->getSkinFileName("gradient.png");
        // The parameter is written only when the file exists, so the skin folder must be set
        // before credits with a gradient are added.
        if (gradient.IsAbsolute() && gradient.FileExists())
            title->addParam(
                ix::newUriParam("gradient", text(wxutil::fileUriText(gradient.GetFullPath()))).get());
    }
    // Credits of 6 s fade over 0.6 s at each end, those of 10 s or more over 1 s.
    addDocumentTrack(*title, start, duration, credits->isFadeInOut() ? std::min(1.0, duration / 10) : 0);
}

void CVantelWriterBase::writeFade(bool fadeIn, bool alpha, double start, double duration)
{
    if (!hasVideoTracklist())
        return;
    const orvo::P<ix::CTrack> track = newTrack(m_overlayTrackIndex, start, duration);
    const orvo::P<ix::CFilter> filter =
        newFilter(duration, getPluginFileRelative(*getApp()->getPluginManager()->getSpecialFilter()));
    filter->addStringParam("fadein", fadeIn ? "true" : "false");
    filter->addStringParam("alphafade", alpha ? "true" : "false");
    track->setItem(filter.get());
    addVideoTrack(track.get());
}

void CVantelWriterBase::addFade(bool fadeIn, double start, double duration)
{
    writeFade(fadeIn, false, start, duration);
}

void CVantelWriterBase::addAlphaFade(bool fadeIn, double start, double duration)
{
    writeFade(fadeIn, true, start, duration);
}

// With remove the list itself goes and later video tracks are dropped; without it the list stays
// and can be filled again. The total duration and the track indexes are kept in both cases, so
// sound printed afterwards still spans the whole show.
void CVantelWriterBase::resetVideoTracklist(bool remove)
{
    if (remove)
        m_infile->setVideoTracklist(nullptr);
    else if (const orvo::P<ix::CVideoTracklist> list = m_infile->getVideoTracklist())
        list->removeAllTracks();
}

void CVantelWriterBase::resetAudioTracklist(bool remove)
{
    if (remove)
        m_infile->setAudioTracklist(nullptr);
    else if (const orvo::P<ix::CAudioTracklist> list = m_infile->getAudioTracklist())
        list->removeAllTracks();
    // The audio it pointed to is no longer part of the infile, so getDocumentText must not find it
    // and set its fade.
    m_lastAudio = nullptr;
}

void CVantelWriterBase::finishAudio()
{
    const orvo::P<ix::CAudioTracklist> list = m_infile->getAudioTracklist();
    if (!list)
        return;
    // Pieces of 1 s or less are dropped. This also keeps the loop below finite, since a piece of
    // no length would never lower remaining.
    std::erase_if(m_music, [](const Music& music) { return !(music.duration > 1.0); });
    // Without music and clips one silence covers the whole show, added after any silences the
    // pictures brought.
    if (m_music.empty() && m_noVideo) {
        const orvo::P<ix::CTrack> track = newTrack(0, 0, m_totalDuration);
        track->setItem(newSilentAudio(m_totalDuration).get());
        list->addTrack(track.get());
        return;
    }
    if (m_music.empty())
        return;
    // Music replaces all sound written so far, the clips' own included.
    list->removeAllTracks();
    m_lastAudio = nullptr;
    double remaining = m_totalDuration;
    double position = 0;
    std::int32_t index = 0;
    while (remaining > 0) {
        // The pieces follow one another in the order they were added, round and round, until the
        // show is filled, and the last one is cut to fit. A show of 10 s with pieces of 3 and 20 s
        // gets tracks from 0 to 3 and from 3 to 10.
        for (const Music& music : m_music) {
            const double length = std::min(music.duration, remaining);
            const orvo::P<ix::CTrack> track = newTrack(index, position, length);
            const orvo::P<ix::CAudio> audio =
                newAudio(0, length, text(filePathToStoredText(music.file.GetFullPath())));
            audio->setFadeIn(1.0);
            audio->setFadeOut(1.0);
            track->setItem(audio.get());
            list->addTrack(track.get());
            m_lastAudio = audio;
            ++index;
            position += length;
            // The full length is subtracted, not the cut one. In the example remaining becomes 7 -
            // 20 = -13, which ends both loops.
            remaining -= music.duration;
            if (remaining <= 0)
                break;
        }
    }
}

void CVantelWriterBase::setListDurations()
{
    if (const orvo::P<ix::CVideoTracklist> video = m_infile->getVideoTracklist())
        video->setDuration(m_totalDuration);
    if (const orvo::P<ix::CAudioTracklist> audio = m_infile->getAudioTracklist())
        audio->setDuration(m_totalDuration);
}

orvo::String CVantelWriterBase::printInfile() const
{
    return ix::printTiXmlElement(*m_infile, "infile");
}

wxString CVantelWriterBase::getInfileText()
{
    finishAudio();
    setListDurations();
    // One character a byte, straight from the printer's bytes.
    const std::string printed = ix::printTiXmlElementBytes(*m_infile, "infile");
    return wxString(printed.data(), wxConvISO8859_1, printed.size());
}

wxXmlNode* CVantelWriterBase::getInfileRootNode()
{
    finishAudio();
    setListDurations();
    // The printed bytes go through the XML parser to become wx nodes; if they cannot be parsed the
    // caller gets null.
    const std::string printed = bytesOf(printInfile());
    wxXmlDocument document;
    if (!wxutil::loadXml(document, printed.data(), printed.size()))
        return nullptr;
    // Once detached, the root outlives the local document and belongs to the caller, who must
    // delete it.
    return document.DetachRoot();
}

wxString CVantelWriterBase::getDocumentText()
{
    finishAudio();
    setListDurations();
    // In the disc document the last sound ends with a fade of 1 s, whatever its clip asked for.
    // The plain infile text keeps the clip's own fade.
    if (m_lastAudio)
        m_lastAudio->setFadeOut(1.0);
    const orvo::P<CHalvernApp>& app = getApp();
    const orvo::P<yrk::discmenuxml::CContent> content = orvo::createObject<yrk::discmenuxml::CContent>();
    const orvo::P<yrk::discmenuxml::CDisplaySettings> display = content->getDisplaySettings();
    const std::int32_t format = app->getDiscFormat();
    // Other values leave the display settings as they were created. The same holds for the aspect
    // ratio and the norm below, where only 1 and 2 are mapped.
    if (format == 0 || format == 1)
        display->setFormat(static_cast<yrk::discmenuxml::DiscFormat>(format));
    if (app->getAspectRatio() == 1)
        display->setAspect(yrk::discmenuxml::kAspect169);
    else if (app->getAspectRatio() == 2)
        display->setAspect(yrk::discmenuxml::kAspect43);
    if (app->getDisplayNorm() == 1)
        display->setDisplayFormat(yrk::discmenuxml::kPal);
    else if (app->getDisplayNorm() == 2)
        display->setDisplayFormat(yrk::discmenuxml::kNtsc);
    const orvo::P<yrk::discmenuxml::CInfile> entry = orvo::createObject<yrk::discmenuxml::CInfile>();
    entry->setId("slideshow");
    entry->setInfile(m_infile.get());
    content->getInfiles()->addInfile(entry.get());
    return wxutil::toWxString(content->toString());
}

} // namespace halv
