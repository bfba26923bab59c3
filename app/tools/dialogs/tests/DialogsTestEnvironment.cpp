// The application object over the built data tree, with the user's folders
// and the registry in one private folder, the plug-in catalogue loaded and
// the skin manager on the skin folder.

#include "testsupport/AppEnvironment.h"

namespace {

[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .plugins = true, .skin = true});

} // namespace
