/*
 * Holds a menu page's state, its XML, the rebinding of its movie images, and searches that find
 * related pages in a list. A page starts from reset, may be filled by load, and then needs
 * resolveMovies so that its images point at the project's own movies. The navigation functions
 * work from usage and from the movie range and index kept in the document's extra data, so they
 * give useful answers only once those are set. They return list positions, which go stale when the
 * list changes.
 */
#include "tovrin/data/Page.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/MovieKinds.h"

#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

namespace tovrin::data {

namespace {

// Reads the extra data of the document, which is a different set from the page's own m_xdatas.
std::int32_t documentInt(const graphics::CGraphicContainer& document, const char* name)
{
    return document.getXDatas()->getInt(name);
}

std::int32_t movieIndexOf(const CPage& page)
{
    return page.getMovieIndex();
}

// Chapter pages of different movies count as different kinds, while for other usages the movie
// index is ignored.
bool sameKind(const CPage& a, const CPage& b)
{
    return a.getUsage() == b.getUsage() &&
           (a.getUsage() != kUsageChapter || movieIndexOf(a) == movieIndexOf(b));
}

// Matches by id and not by pointer, since a loaded image holds a movie object of its own. The
// first movie with that id wins.
void resolveImage(CGraphicMovieImage& image, const MovieList& movies)
{
    if (auto* theme = orvo::dynamicCast<CMovieTheme>(image.getMovie().get())) {
        // Holds a reference to the theme movie while its list is rebuilt and the image's movie is
        // set again.
        orvo::P<CMovieTheme> keep(theme);
        theme->clearMovies();
        for (const orvo::P<CMovie>& movie : movies) {
            theme->addMovie(movie.get());
        }
        image.setMovie(theme);
    }
    if (orvo::P<CMovie> own = image.getMovie()) {
        for (const orvo::P<CMovie>& movie : movies) {
            if (movie && movie->id == own->id) {
                image.setMovie(movie.get());
                break;
            }
        }
    }
}

} // namespace

CPage::CPage()
{
    // Creates the document, extra data and music, which the other methods use without a null
    // check.
    reset(wxString());
}

CPage::~CPage() = default;

void CPage::reset(const wxString& name)
{
    // Puts new objects in place and doesn't empty the old ones, so a handle fetched earlier still
    // refers to the previous document.
    m_document = graphics::CGraphicDocument::create();
    m_name = name;
    m_xdatas = graphics::CXDatas::create();
    m_main = false;
    m_modified = false;
    m_music = newMusic();
    m_usage = kUsageNone;
}

std::int32_t CPage::getMovieStart() const
{
    return documentInt(*m_document, "moviestart");
}

std::int32_t CPage::getMovieEnd() const
{
    return documentInt(*m_document, "movieend");
}

std::int32_t CPage::getMovieIndex() const
{
    return documentInt(*m_document, "movieindex");
}

void CPage::save(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CEncodable::save(node, store);
    m_document->writeXml(graphics::newXmlChild(node, "document"), store);
    graphics::setXmlAttribute(node, "name", m_name);
    graphics::writeXmlBool(node, "main", m_main);
    graphics::writeXmlBool(node, "modified", m_modified);
    graphics::setXmlAttribute(node, "usage", pageUsageToText(m_usage));
    graphics::setXmlAttribute(node, "textid", m_textId);
    if (m_xdatas && !m_xdatas->isEmpty()) {
        m_xdatas->writeXml(graphics::newXmlChild(node, "xdata"), store);
    }
    m_music->save(graphics::newXmlChild(node, "music"), store);
}

void CPage::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    if (wxXmlNode* child = graphics::findXmlChild(node, "document")) {
        m_document->readXml(child, store);
    }
    graphics::getXmlAttribute(node, "name", m_name);
    graphics::readXmlBool(node, "main", m_main);
    graphics::readXmlBool(node, "modified", m_modified);
    graphics::getXmlAttribute(node, "textid", m_textId);
    wxString usage;
    // An empty word counts as absent and keeps the current usage. The word "unknown", which save
    // writes for a usage out of range, comes back as 0.
    if (graphics::getXmlAttribute(node, "usage", usage) && !usage.empty()) {
        m_usage = pageUsageFromText(usage);
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "xdata")) {
        // Starts from an empty set so that old entries don't mix with those read. Without the
        // child the present set stays, because save leaves "xdata" out when it is empty.
        m_xdatas = graphics::CXDatas::create();
        m_xdatas->readXml(child, store);
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "music")) {
        m_music->load(child, store);
    }
}

// Looks one level deep: at the elements themselves and at the element directly inside an action
// button.
void CPage::resolveMovies(const MovieList& movies)
{
    for (std::int32_t i = 0; i < m_document->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = m_document->getElementUnchecked(i);
        if (auto* image = orvo::dynamicCast<CGraphicMovieImage>(element.get())) {
            resolveImage(*image, movies);
        } else if (auto* button = orvo::dynamicCast<CGraphicActionButton>(element.get())) {
            if (auto* embedded = orvo::dynamicCast<CGraphicMovieImage>(button->getElement().get())) {
                resolveImage(*embedded, movies);
            }
        }
    }
}

orvo::P<CPage> newPage(const wxString& name)
{
    auto page = orvo::createObject<CPage>();
    page->setName(name);
    return page;
}

std::int32_t indexOfPage(const CPage* page, const PageList& pages)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].get() == page) {
            return std::int32_t(i);
        }
    }
    return -1;
}

std::int32_t indexOfMainPage(const PageList& pages)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]->getMain()) {
            return std::int32_t(i);
        }
    }
    return -1;
}

// Example: with usages main, chapter (movie 0), chapter (movie 1), chapter (movie 0), the page at
// 3 passes over 2, whose movie differs, and gives 1.
std::int32_t previousPageOfKind(const CPage* page, const PageList& pages)
{
    const std::int32_t own = indexOfPage(page, pages);
    for (std::int32_t i = own - 1; own >= 0 && i >= 0; --i) {
        if (sameKind(*pages[i], *page)) {
            return i;
        }
    }
    return -1;
}

std::int32_t nextPageOfKind(const CPage* page, const PageList& pages)
{
    const std::int32_t own = indexOfPage(page, pages);
    // The test of `own` is needed here: for a page not in the list it is -1, and the search would
    // otherwise begin at 0 and return an unrelated page.
    for (std::int32_t i = own + 1; own >= 0 && i < std::int32_t(pages.size()); ++i) {
        if (sameKind(*pages[i], *page)) {
            return i;
        }
    }
    return -1;
}

std::int32_t parentPage(const CPage* page, const PageList& pages)
{
    switch (page->getUsage()) {
    case kUsageSubMenu:
        return indexOfMainPage(pages);
    case kUsageChapter:
        return submenuPageOfMovie(pages, page->getMovieIndex());
    default:
        return -1;
    }
}

std::int32_t firstScenesPage(const PageList& pages)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // An absent "moviestart" reads as 0 too, so a sub-menu without that entry also matches.
        if (pages[i]->getUsage() == kUsageSubMenu && pages[i]->getMovieStart() == 0) {
            return std::int32_t(i);
        }
    }
    return -1;
}

std::int32_t firstChapterPageOfMovie(const PageList& pages, std::int32_t movie)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const CPage& page = *pages[i];
        // Of a movie's chapter pages, the one whose range starts at 0 is taken.
        if (page.getUsage() == kUsageChapter && page.getMovieStart() == 0 && page.getMovieIndex() == movie) {
            return std::int32_t(i);
        }
    }
    return -1;
}

std::int32_t submenuPageOfMovie(const PageList& pages, std::int32_t movie)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const CPage& page = *pages[i];
        // The end is exclusive: with sub-menus covering 0 to 6 and 6 to 12, movie 6 belongs to the
        // second. A page without either entry has the range 0 to 0 and matches no movie.
        if (page.getUsage() == kUsageSubMenu && page.getMovieStart() <= movie && movie < page.getMovieEnd()) {
            return std::int32_t(i);
        }
    }
    return -1;
}

} // namespace tovrin::data
