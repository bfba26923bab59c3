#pragma once

// A disc menu page: a graphic document with the page's name, main flag,
// usage, music and extra data; the navigation helpers over a page list; and
// the builder that fills a page from a theme page. GUI thread only.

#include "tovrin/data/ModelValues.h"
#include "tovrin/data/Movie.h"
#include "tovrin/data/Music.h"

#include "graphics/GraphicContainer.h"
#include "graphics/XData.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace tovrin::data {

class CPage;
class CTheme;
class CThemeFormat;

using PageList = std::vector<orvo::P<CPage>>;
using MovieList = std::vector<orvo::P<CMovie>>;

class CPage : public CEncodable {
public:
    CPage();
    ~CPage() override;

    // A new empty document, music and extra data; the name; not main, not
    // modified, usage 0.
    void reset(const wxString& name);

    orvo::P<graphics::CGraphicDocument> getDocument() const { return m_document; }
    wxString getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    bool getMain() const { return m_main; }
    void setMain(bool main) { m_main = main; }
    bool getModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    std::int32_t getUsage() const { return m_usage; }
    void setUsage(std::int32_t usage) { m_usage = usage; }
    wxString getTextId() const { return m_textId; }
    void setTextId(const wxString& id) { m_textId = id; }
    orvo::P<CMusic> getMusic() const { return m_music; }
    orvo::P<graphics::CXDatas> getXDatas() const { return m_xdatas; }

    // The document's extra data "moviestart", "movieend", "movieindex"; 0
    // when absent.
    std::int32_t getMovieStart() const;
    std::int32_t getMovieEnd() const;
    std::int32_t getMovieIndex() const;

    // "finished-files", "document", "name", "main", "modified", "usage" (its
    // word, "unknown" outside 0 .. 3), "textid", "xdata" when not empty,
    // "music".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    // Children found ignoring case; absent attributes keep their members; a
    // "usage" word that is not exactly one of the four gives 0.
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;

    // Movie images of the document, also those embedded in action buttons,
    // take the movie of the list with their movie's id (kept when none has
    // it); a theme movie first lists the whole list again.
    void resolveMovies(const MovieList& movies);

    // Rebuilds `document` from the format's theme page: placeholders become
    // action buttons and movie images bound to the movies and pages, titles
    // are filled, slots without a movie are dropped, and the document's
    // extra data records the theme's name and the movies covered. movieStart
    // (may be null) is read and advanced by the format's movie slots; this
    // page's usage and place in `pages` decide the navigation.
    void buildFromTheme(CTheme* theme, CThemeFormat* format, graphics::CGraphicContainer* document,
                        std::int32_t* movieStart, const MovieList& movies, const PageList& pages,
                        const wxString& title, std::int32_t movieIndex);

private:
    orvo::P<graphics::CGraphicDocument> m_document;
    orvo::P<graphics::CXDatas> m_xdatas;
    wxString m_name;
    wxString m_textId;
    bool m_main = false;
    bool m_modified = false;
    orvo::P<CMusic> m_music;
    std::int32_t m_usage = kUsageNone;
};

orvo::P<CPage> newPage(const wxString& name = wxString());

// Indexes into the list, -1 when nothing matches.
std::int32_t indexOfPage(const CPage* page, const PageList& pages);
std::int32_t indexOfMainPage(const PageList& pages);
// The nearest page before (after) the page with its usage, for chapter pages
// also its "movieindex"; -1 when the page is not in the list.
std::int32_t previousPageOfKind(const CPage* page, const PageList& pages);
std::int32_t nextPageOfKind(const CPage* page, const PageList& pages);
// Sub-menu: the main page; chapter page: the sub-menu covering its movie.
std::int32_t parentPage(const CPage* page, const PageList& pages);
std::int32_t firstScenesPage(const PageList& pages);
std::int32_t firstChapterPageOfMovie(const PageList& pages, std::int32_t movie);
// The first sub-menu with "moviestart" <= movie < "movieend".
std::int32_t submenuPageOfMovie(const PageList& pages, std::int32_t movie);

} // namespace tovrin::data
