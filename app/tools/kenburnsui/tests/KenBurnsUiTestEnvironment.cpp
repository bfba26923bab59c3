// The application object over the built data tree, with the user's folders
// in one private folder and the skin manager on the skin folder.

#include "testsupport/AppEnvironment.h"

namespace {

[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

} // namespace
