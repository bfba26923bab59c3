#pragma once

// A chapter of a movie: a named time stamp with an optional thumbnail that
// the chapter owns.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <memory>

class wxXmlNode;

namespace graphics {
class IResourceInputStore;
class IResourceOutputStore;
} // namespace graphics

namespace tovrin::data {

class CChapter : public orvo::CObject {
public:
    CChapter();
    ~CChapter() override;

    // Seconds from the start of the movie.
    double getTimestamp() const { return m_timestamp; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }
    wxString getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    // Null without one; the chapter keeps ownership.
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    // Keeps a copy.
    void setThumbnail(const wxBitmap& thumbnail);

    // Time stamp and name; a copy of the other's thumbnail when it has one,
    // otherwise the own one stays.
    void copyFrom(const CChapter& other);
    orvo::P<CChapter> clone() const;

    // "timestamp", "name" and the thumbnail as "attachment-thumbnail".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const;
    // Absent attributes leave their fields; the thumbnail becomes what the
    // store has for "attachment-thumbnail", none when nothing.
    void load(wxXmlNode* node, graphics::IResourceInputStore* store);

private:
    double m_timestamp = 0;
    wxString m_name;
    std::unique_ptr<wxBitmap> m_thumbnail;
};

orvo::P<CChapter> newChapter();

} // namespace tovrin::data
