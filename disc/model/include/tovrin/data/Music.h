#pragma once

// The music of a menu page: a sound file, or a movie whose sound is used,
// with a duration.

#include "tovrin/data/Movie.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>

class wxXmlNode;

namespace tovrin::data {

class CMusic : public orvo::CObject {
public:
    CMusic();
    ~CMusic() override;

    const wxFileName& getFile() const { return m_file; }
    void setFile(const wxFileName& file) { m_file = file; }
    double getDuration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    orvo::P<CMovie> getMovie() const { return m_movie; }
    void setMovie(CMovie* movie) { m_movie = movie; }
    // Neither a valid file name nor a movie.
    bool isEmpty() const;

    // A child "filename" ("path", "name"), "duration", and the movie as a
    // shared resource in a child "movie" under its type's word.
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const;
    // What is absent stays; a "movie" of an unknown type throws "Unknown
    // Movie type", one whose type has no movie class leaves none.
    void load(wxXmlNode* node, graphics::IResourceInputStore* store);

private:
    wxFileName m_file;
    double m_duration = 0;
    orvo::P<CMovie> m_movie;
};

orvo::P<CMusic> newMusic();

} // namespace tovrin::data
