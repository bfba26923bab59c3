/*
 * Turns a job's TV system, disc type, aspect and two tracklist texts into the content description
 * of a disc, with a menu where that works out. The constructor loads the menu theme and keeps the
 * outcome, so that produce can later decide whether to build a project of one slideshow movie and
 * one main menu page. That project goes through the tovrin producer, and its content is accepted
 * when it holds an infile for each movie. Otherwise a plain producer describes the slideshow
 * alone. Small factory functions and a filter for disc titles stand beside the two producers.
 */
#include "halv/MenuContentProducer.h"

#include "tovrin/data/DiscMenuContentProducer.h"
#include "tovrin/data/ModelLog.h"
#include "tovrin/data/Volume.h"

#include "graphics/skin/Package.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/WxString.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <wx/bitmap.h>

namespace halv {

namespace xml = yrk::discmenuxml;
namespace ix = vantel::infilexml;
using namespace tovrin::data;

// The 720 mode holds only together with Blu-ray: bluRay false with hd720 true stores false, so
// m_hd720 alone tells that the disc is a 720 Blu-ray.
CMenuContentProducerBase::CMenuContentProducerBase(bool pal, bool bluRay, bool hd720, bool wide,
                                                   const orvo::String& videoInfileText,
                                                   const orvo::String& audioInfileText)
    : m_pal(pal), m_bluRay(bluRay), m_hd720(bluRay && hd720), m_wide(wide),
      m_videoInfileText(videoInfileText), m_audioInfileText(audioInfileText)
{
}

CMenuContentProducer::CMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                           const orvo::String& videoInfileText,
                                           const orvo::String& audioInfileText, const wxFileName& jobFolder,
                                           const orvo::String& discTitle)
    : CMenuContentProducerBase(pal, bluRay, hd720, wide, videoInfileText, audioInfileText),
      m_jobFolder(jobFolder), m_discTitle(discTitle)
{
    // The theme folder is scanned before the load because load receives the filled collection. A
    // failed load does not end construction through its result: the value stays in m_themeLoaded,
    // and produce falls back on it.
    orvo::P<graphics::skin::CPackages> packages = graphics::skin::CPackages::create();
    packages->addDirectory(menuThemeFolder().GetPath(), "*.grskn");
    m_theme = newTheme();
    m_themeLoaded = m_theme->load(packages.get(), defaultMenuThemeFile(), false);
}

wxFileName CMenuContentProducer::menuThemeFolder()
{
    wxFileName folder = getPathManager()->getThemeFolder();
    folder.AppendDir("menu");
    return folder;
}

wxFileName CMenuContentProducer::defaultMenuThemeFile()
{
    return wxFileName(menuThemeFolder().GetPath(), "simplemenu.tovrintheme");
}

// produce calls this only when m_themeLoaded is true, since the page needs a format out of
// m_theme.
orvo::P<CProject> CMenuContentProducer::buildProject()
{
    const orvo::P<CProject> project = newProject();
    project->setScreenType(isWide() ? kScreen169 : kScreen43);
    project->setDiscType(!isBluRay() ? kDiscDvd : isHd720() ? kDiscBluRay720 : kDiscBluRay1080);
    project->setTVSystem(isPal() ? kTVPal : kTVNtsc);

    const orvo::P<ix::CInfile> show = newInfile();
    show->setId("slideshow");
    show->readVideoTracklistText(getVideoInfileText());
    show->readAudioTracklistText(getAudioInfileText());

    const orvo::P<CSlideshow> movie = newSlideshow();
    movie->setInfile(*show);
    movie->setWidth(isHd720() ? 1280 : 1920);
    movie->setHeight(isHd720() ? 720 : 1080);
    const wxBitmap blank(10, 10);
    movie->setThumbnail(blank);
    movie->setThumbnailLarge(blank);
    project->addMovie(movie.get());

    const std::int32_t screen = isWide() ? kScreen169 : kScreen43;
    const orvo::P<CThemeFormat> format = m_theme->findFormat(screen, kUsageMainMenu);
    const orvo::P<CPage> page = newPage();
    // The box keeps a width of 160 and takes its height from the aspect: 160 * 9 / 16 = 90 and 160
    // * 3 / 4 = 120.
    page->getDocument()->setContentBox(isWide() ? graphics::CDoubleRect(0, 0, 160, 90)
                                                : graphics::CDoubleRect(0, 0, 160, 120));
    page->setUsage(kUsageMainMenu);
    page->setMain(true);
    // buildFromTheme gets the address of this variable and can change it; the value is not read
    // afterwards, as only one page is built.
    std::int32_t movieStart = 0;
    page->buildFromTheme(m_theme.get(), format.get(), page->getDocument().get(), &movieStart,
                         MovieList{orvo::P<CMovie>(movie.get())}, PageList(), wxutil::toWxString(m_discTitle),
                         -1);
    project->addPage(page.get());
    // References are resolved last, when both the movie and the page that refers to it belong to
    // the project.
    project->resolveMovieReferences();
    return project;
}

orvo::P<xml::CContent> CMenuContentProducer::produce()
{
    const wxString themeName = defaultMenuThemeFile().GetFullPath();
    if (m_themeLoaded) {
        const orvo::P<CProject> project = buildProject();
        const orvo::P<CDiscMenuContentProducer> producer =
            orvo::createObject<CDiscMenuContentProducer>(project.get(), m_jobFolder);
        const orvo::P<xml::CContent> content = producer->produce();
        // Content without one of the movies counts as failed. With movies A and B and an infile
        // only for A, complete stays true after A and turns false at B, and it cannot become true
        // again.
        bool complete = true;
        for (const orvo::P<CMovie>& movie : project->getMovies()) {
            bool found = false;
            const wxString id = movie->makeDefaultId();
            for (int i = 0; i < content->getInfiles()->getInfileCount(); ++i) {
                found = found || wxutil::toWxString(content->getInfiles()->getInfile(i)->getId()) == id;
            }
            complete = complete && found;
        }
        if (complete) {
            return content;
        }
    }
    // Two ways lead here: the theme did not load, or the content lacked a movie. The warning is
    // the same for both.
    logModelWarning(wxString::Format("menu theme '%s' could not be used; the disc gets no menu", themeName));
    return orvo::createObject<CNoMenuContentProducer>(isPal(), isBluRay(), isHd720(), isWide(),
                                                      getVideoInfileText(), getAudioInfileText())
        ->produce();
}

CNoMenuContentProducer::CNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                               const orvo::String& videoInfileText,
                                               const orvo::String& audioInfileText)
    : CMenuContentProducerBase(pal, bluRay, hd720, wide, videoInfileText, audioInfileText)
{
}

orvo::P<xml::CContent> CNoMenuContentProducer::produce()
{
    const orvo::P<xml::CContent> content = orvo::createObject<xml::CContent>();
    const orvo::P<xml::CDisplaySettings> display = content->getDisplaySettings();
    display->setDisplayFormat(isPal() ? xml::kPal : xml::kNtsc);
    display->setFormat(isBluRay() ? xml::kBluray : xml::kDvd);
    display->setAspect(isWide() ? xml::kAspect169 : xml::kAspect43);

    const orvo::P<xml::CInfile> entry = orvo::createObject<xml::CInfile>();
    entry->setId("slideshow");
    const orvo::P<ix::CInfile> show = entry->getInfile();
    show->setId("slideshow");
    show->readVideoTracklistText(getVideoInfileText());
    // The ids are set after the texts are read, so nothing later in this method changes them.
    show->getVideoTracklist()->setId("slideshow-video");
    show->readAudioTracklistText(getAudioInfileText());
    show->getAudioTracklist()->setId("slideshow-audio");
    // On a DVD the entry and the display settings keep the sizes they were created with.
    if (isBluRay()) {
        const std::int32_t width = isHd720() ? 1280 : 1920;
        const std::int32_t height = isHd720() ? 720 : 1080;
        entry->setVideoWidth(width);
        entry->setVideoHeight(height);
        display->setWidth(width);
        display->setHeight(height);
    }
    content->getInfiles()->addInfile(entry.get());
    return content;
}

orvo::P<CTheme> newTheme()
{
    return orvo::createObject<CTheme>();
}

orvo::P<CProject> newProject()
{
    return orvo::createObject<CProject>();
}

orvo::P<ix::CInfile> newInfile()
{
    return ix::newInfile();
}

// The qualified call is needed: inside halv, a plain newSlideshow() would find this function first
// and recurse without end.
orvo::P<CSlideshow> newSlideshow()
{
    return tovrin::data::newSlideshow();
}

orvo::P<CPage> newPage()
{
    return tovrin::data::newPage();
}

// Drops control characters instead of replacing them, so a tab between two words joins them. The
// ranges removed are 0x00-0x1f, 0x7f and 0x80-0x9f; 0xa0 and above stay, for example 0xe9. A label
// of control characters alone gives an empty title.
orvo::String discTitleOfLabel(const wxString& label)
{
    wxString title;
    for (const wxUniChar c : label) {
        const wxUint32 code = c.GetValue();
        if (code >= 0x20 && code != 0x7f && !(code >= 0x80 && code < 0xa0)) {
            title += c;
        }
    }
    return wxutil::fromWxString(title);
}

} // namespace halv
