#pragma once

// What a disc-menu button does: play a movie (from a chapter), play all, or
// change the page (to the main page, back, or to a named page).

#include "tovrin/data/ModelValues.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>

class wxXmlNode;

namespace graphics {
class IResourceInputStore;
class IResourceOutputStore;
} // namespace graphics

namespace tovrin::data {

class CAction : public orvo::CObject {
public:
    std::int32_t getType() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }
    std::int32_t getMovieId() const { return m_movieId; }
    void setMovieId(std::int32_t id) { m_movieId = id; }
    std::int32_t getChapter() const { return m_chapter; }
    void setChapter(std::int32_t chapter) { m_chapter = chapter; }
    std::int32_t getChangePageType() const { return m_changePageType; }
    void setChangePageType(std::int32_t type) { m_changePageType = type; }
    wxString getPageName() const { return m_pageName; }
    void setPageName(const wxString& name) { m_pageName = name; }

    void copyFrom(const CAction& other);
    // The localised caption of the type ("Goto page 'Extras'"); empty for
    // values outside the tables.
    wxString getDisplayText() const;

    // "page", "type", "movie-id", "chapter", "change-page" on the node, all
    // five always; the store is not used.
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const;
    // Absent attributes and an unknown "type" leave their fields; an
    // unknown "change-page" throws "Unknown Change page type".
    void load(wxXmlNode* node, graphics::IResourceInputStore* store);

private:
    std::int32_t m_movieId = 0;
    wxString m_pageName;
    std::int32_t m_type = kActionUndefined;
    std::int32_t m_chapter = 0;
    std::int32_t m_changePageType = kGoBack;
};

orvo::P<CAction> newAction();

} // namespace tovrin::data
