#pragma once
// Internal: the local file a request names.

#include <string>

namespace vantel::plugin {

// The local path of `text`: a plain path, or a "file:" URI ("file:///p",
// "file://localhost/p", "file:/p") with percent escapes. Empty, with the
// reason in `reason`, for other schemes ("http:", "concat:", ...), other
// hosts, bad escapes or a NUL.
std::string localPathOf(const std::string& text, std::string& reason);

} // namespace vantel::plugin
