#pragma once

// The movie kinds beside the editable ones: a video file on the computer and
// the animated theme movie that plays other movies inside a theme file.

#include "tovrin/data/Movie.h"

#include <wx/filename.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tovrin::data {

class CMovieFile : public CMovie {
public:
    // Then the file as the child "filename".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void copyFrom(const CMovie& other) override;
    std::int32_t getType() const override { return kMovieFile; }
    orvo::P<CMovie> newInstance() const override;
    orvo::P<CMovie> clone() const override;
    bool isMovieFile() const override { return true; }
    // "movie0"/"audio0" of the duration: the file as video, and its sound
    // when audioDuration is above 0, else silence.
    orvo::P<vantel::infilexml::CInfile> makeInfile(double time) override;
    // Height = trunc(width / (width / height) of the movie); the aspect
    // factor's height while the movie's frame size is unknown.
    SExtractorSettings* getExtractorSettings(SExtractorSettings* settings, double time, std::int32_t width,
                                             std::int32_t unused) override;

    wxFileName fileName;
    std::string extractorInfileText;
};

class CMovieTheme : public CMovie {
public:
    // Titled "Animated Theme" (localised).
    CMovieTheme();

    // Then "src" and the child "movies" of shared movie resources; reading
    // takes only children named exactly "movie".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    // Shares the other's movies.
    void copyFrom(const CMovie& other) override;
    std::int32_t getType() const override { return kMovieTheme; }
    wxString getTypeDisplayName() const override { return wxString(); }
    orvo::P<CMovie> newInstance() const override;
    orvo::P<CMovie> clone() const override;
    bool isMovieFile() const override { return false; }
    // A theme item of src holding a movie node per entry: movie files by
    // file URI, other movies by the id of their description, which is added
    // once as a referenced infile. Entries that are no movie are skipped.
    orvo::P<vantel::infilexml::CInfile> makeLoopedInfile(double time, double duration) override;
    // The looped description for the movie's own duration.
    orvo::P<vantel::infilexml::CInfile> makeInfile(double time) override;
    // Height = trunc(width x the aspect factor); the infile text is UTF-8.
    SExtractorSettings* getExtractorSettings(SExtractorSettings* settings, double time, std::int32_t width,
                                             std::int32_t unused) override;
    // The root's "length" of the theme file when above 0, else minDuration.
    // src must name a file inside the path manager's theme folder (no
    // absolute path, no way out through ".." or a link); the file is read
    // up to 1 MiB.
    double getMinDuration() override;

    std::int32_t getMovieCount() const { return static_cast<std::int32_t>(movies.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CMovie> getMovieAt(std::int32_t index) const;
    void addMovie(CMovie* movie);
    void clearMovies() { movies.clear(); }

    wxString src;
    std::vector<orvo::P<CMovie>> movies;
    std::string extractorInfileText;
};

orvo::P<CMovieFile> newMovieFile();
orvo::P<CMovieTheme> newMovieTheme();

// Largest theme file that getMinDuration reads.
inline constexpr std::size_t kMaxThemeFileBytes = 1024 * 1024;

} // namespace tovrin::data
