#pragma once

// Reads the output-profile catalogue, an XML file with the root
// "mediaformats", into a tree behind the halv::profile interfaces.

#include "halv/profile/MediaFormats.h"

#include "orvo/String.h"

class wxInputStream;

namespace halv::profile {

// None when the file cannot be read or parsed, nests elements deeper than 64
// levels, exceeds 16 MiB, or its root has another name; nothing is reported. A "quality" attribute that is
// not a number throws orvo::CParseError. Run on the GUI thread.
orvo::P<IMediaFormats> loadMediaFormats(const orvo::String& path);
// The same from a UTF-8 stream.
orvo::P<IMediaFormats> loadMediaFormats(wxInputStream& stream);

} // namespace halv::profile
