#include "tovrin/data/Movie.h"

#include "orvo/Exceptions.h"

#include <array>
#include <cstddef>

namespace tovrin::data {

namespace {

const std::array<const char*, 5> kMovieTypes{"movie-file", "slideshow", "edited-movie", "theme", nullptr};

} // namespace

wxString movieTypeToText(std::int32_t type)
{
    if (type == kMovieCustom) {
        return "custom";
    }
    if (type < 0 || type > kMovieTheme) {
        throw orvo::CException(u"Unknown Movie type", orvo::String(orvo::null));
    }
    return kMovieTypes[static_cast<std::size_t>(type)];
}

std::int32_t movieTypeFromText(const wxString& text)
{
    for (std::size_t type = 0; kMovieTypes[type]; ++type) {
        if (text.IsSameAs(kMovieTypes[type], false)) {
            return static_cast<std::int32_t>(type);
        }
    }
    throw orvo::CException(u"Unknown Movie type", orvo::String(orvo::null));
}

orvo::P<CMovie> newMovie(std::int32_t)
{
    return orvo::P<CMovie>();
}

} // namespace tovrin::data
