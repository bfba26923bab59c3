/*
 * Maps a type name, compared without regard to case, to a new element; an empty name gives an
 * action button, an unknown one null.
 */
#include "tovrin/data/ElementFactory.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"

namespace tovrin::data {

orvo::P<graphics::CGraphicElement> CGraphicElementFactory::createElement(const wxString& typeName)
{
    if (typeName.empty() || typeName.IsSameAs("tovrin-state-button-action", false)) {
        return newActionButton();
    }
    if (typeName.IsSameAs("movie-image", false)) {
        return newMovieImage();
    }
    return nullptr;
}

} // namespace tovrin::data
