// The application object over the built data tree, with the user's folders
// and the registry in one private folder, and the plug-in catalogue loaded.

#include "testsupport/AppEnvironment.h"

namespace {

[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .plugins = true});

} // namespace
