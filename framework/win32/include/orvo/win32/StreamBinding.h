#pragma once

// The creators of the stream manager and the paths service (each makes one
// object, count 1, and hands it over); the accessors getStreamManager and
// getPathes give them to their singleton holders.

#include "orvo/StreamManager.h"
#include "orvo/win32/CDiskStream.h"
#include "orvo/win32/CPathes.h"

namespace orvo::win32 {

P<CStreamManager> newStreamManager();
P<CDiskStreamFactory> newDiskStreamFactory();
// A new stream manager with a new disk stream factory registered.
P<IStreamManager> makeStreamManager();
P<CPathes> newPathes();

} // namespace orvo::win32
