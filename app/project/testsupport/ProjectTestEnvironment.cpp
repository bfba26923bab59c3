// The application object over the built data tree (skin, XRC, language
// packs) with TMPDIR, HOME, the XDG folders and the registry in one private
// folder, for the project's window tests.

#include "testsupport/AppEnvironment.h"

namespace {

[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

} // namespace
