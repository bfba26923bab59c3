#pragma once

// The disc-menu content producer's part in turning a menu page into a show
// description: which layer an element goes to, the tracks of a movie image,
// and the resource file named in each authoring filter. The producer's
// infile factory forwards to these.

#include "graphics/GraphicElement.h"
#include "graphics/GraphicLayers.h"
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileXml.h"

#include <wx/filename.h>

namespace tovrin::data {

// A movie image that covers the content box exactly (x and y at most 0.01)
// goes to a movie layer of its own; everything else to a static layer.
void placeMovieElement(graphics::CGraphicLayers* layers, graphics::CGraphicElement* element,
                       const graphics::CDoubleRect& contentBox);
// For a movie image with a movie: its looped description (added to the show
// once, with its own referenced infiles) and one track of the duration that
// plays it, looped when the movie is shorter. False for other elements.
bool createMovieTracksFor(vantel::infilexml::CInfile* show, vantel::infilexml::CVideoTracklist* tracks,
                          graphics::CGraphicElement* element, double duration);
// A valid resource file is named in the filter's "attachments" as a file URI.
void tagAuthoringFilter(vantel::infilexml::CAuthoringFilter* filter, const wxFileName& resourceFile);

} // namespace tovrin::data
