#pragma once
// Internal: the picture shown for a picture or clip that cannot be read.

#include "ShowEngine.h"

#include <memory>
#include <string>

namespace vantel::engine {

// Mid grey (128) with `name` written across its middle in a plain dot font
// (letters in capitals; characters it lacks as "?"), fitting a frame of
// width x height; opaque.
std::shared_ptr<const Layer> makePlaceholder(const std::string& name, int width, int height);

} // namespace vantel::engine
