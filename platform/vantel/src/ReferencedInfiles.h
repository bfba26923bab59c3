#pragma once
// Internal: infiles that a show names by id, handed in through a context.

#include "vantel/vantel.h"

#include <string>

namespace vantel::plugin {

// `infile` with every "video" item that has an "infile-id", and every
// "theme" with a "movie", replaced by the video track list of the infile
// the context holds under that id (a nested track list of the item's
// duration); a theme's movie with a "src" instead becomes a video item of
// that source. An id the context does not hold (or whose text has no video
// track list) becomes an empty track list: nothing is drawn there, and a
// log line says so. Referenced infiles may name others, four levels deep;
// deeper ones are empty as well. The text is
// unchanged when it names no infile. `context` may be null.
std::string resolveReferencedInfiles(const std::string& infile, const VantelContext* context);

} // namespace vantel::plugin
