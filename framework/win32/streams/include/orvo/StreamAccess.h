#pragma once

// The process's stream manager and the shortcuts that open files through it.

#include "orvo/StreamManager.h"

namespace orvo {

// The process-wide stream manager, made on first use with the disk stream
// factory registered, so that it opens "file" URIs and URIs without scheme.
const P<IStreamManager>& getStreamManager();

// openInStream of the process's manager.
P<IInStream> openInStream(const IURI* uri, std::int32_t shareMode);

// openOutStream of the process's manager.
P<IOutStream> createStream(const IURI* uri, std::int32_t shareMode, std::int32_t creation,
                           bool deleteOnClose);

} // namespace orvo
