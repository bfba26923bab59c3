#pragma once

// The movies of a disc project as the model's values see them: shared
// resources with a type, written once per resource store.

#include "graphics/ResourceStore.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>

namespace tovrin::data {

enum MovieType : std::int32_t {
    kMovieFile = 0,
    kMovieSlideshow = 1,
    kMovieEdited = 2,
    kMovieTheme = 3,
    kMovieCustom = 5
};

class CMovie : public orvo::CObject, public virtual graphics::IReusableResource {
public:
    virtual std::int32_t getType() const = 0;
};

// "movie-file", "slideshow", "edited-movie", "theme", "custom"; other values
// throw orvo::CException "Unknown Movie type".
wxString movieTypeToText(std::int32_t type);
// The first of the texts of 0 to 3 that equals the text ignoring case;
// every other text ("custom" too) throws "Unknown Movie type".
std::int32_t movieTypeFromText(const wxString& text);
// A new empty movie of the type; none for a type without a movie class.
orvo::P<CMovie> newMovie(std::int32_t type);

} // namespace tovrin::data
