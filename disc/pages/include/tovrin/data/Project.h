#pragma once

// The disc project: disc-wide settings, the menu pages, the movies and the
// disc's file-system tree, built once for a disc job and then only read.

#include "tovrin/data/Page.h"
#include "tovrin/data/Volume.h"

#include "graphics/Geometry.h"

#include <cstdint>

namespace tovrin::data {

enum DiscType : std::int32_t { kDiscDvd = 0, kDiscBluRay720 = 1, kDiscBluRay1080 = 2 };
enum TVSystem : std::int32_t { kTVPal = 0, kTVNtsc = 1, kTVAutomatic = 2 };

class CProject : public orvo::CObject {
public:
    CProject();
    ~CProject() override;

    void addPage(CPage* page) { m_pages.emplace_back(page); }
    std::int32_t getPageCount() const { return std::int32_t(m_pages.size()); }
    orvo::P<CPage> getPage(std::int32_t index) const { return m_pages.at(index); }
    const PageList& getPages() const { return m_pages; }
    // Names compared ignoring case.
    orvo::P<CPage> findPageByName(const wxString& name) const;

    void addMovie(CMovie* movie) { m_movies.emplace_back(movie); }
    std::int32_t getMovieCount() const { return std::int32_t(m_movies.size()); }
    orvo::P<CMovie> getMovie(std::int32_t index) const { return m_movies.at(index); }
    const MovieList& getMovies() const { return m_movies; }
    orvo::P<CMovie> findMovieById(std::int32_t id) const;

    void setDiscType(std::int32_t type) { m_discType = type; }
    std::int32_t getDiscType() const { return m_discType; }
    void setTVSystem(std::int32_t system) { m_tvSystem = system; }
    // 2 (automatic) is resolved from the user's country on every call: NTSC
    // in the NTSC countries, PAL elsewhere and when the country is unknown.
    std::int32_t getTVSystem() const;
    void setScreenType(std::int32_t type) { m_screenType = type; }
    std::int32_t getScreenType() const { return m_screenType; }
    // The video and menu page size of the disc type, screen type and TV
    // system (720 x 528 for 4:3 NTSC DVDs).
    graphics::CDoubleSize getVideoSize() const;
    bool isMoviesOnly() const { return m_moviesOnly; }
    orvo::P<CVolume> getVolume() const { return m_volume; }

    // Every page's resolveMovies with the project's movies.
    void resolveMovieReferences();

private:
    PageList m_pages;
    MovieList m_movies;
    std::int32_t m_discType = kDiscDvd;
    std::int32_t m_tvSystem = kTVAutomatic;
    std::int32_t m_screenType = kScreen169;
    orvo::P<CVolume> m_volume;
    bool m_moviesOnly = false;
};

// The TV system of a country code as the locale reports it.
std::int32_t tvSystemOfCountry(std::int32_t countryCode);

// The default duration of a menu page in seconds.
double getMenuPageDuration();

} // namespace tovrin::data
