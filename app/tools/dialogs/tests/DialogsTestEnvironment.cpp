// The application object over the built data tree, with the user's folders
// and the registry in one private folder, and the plug-in catalogue loaded;
// the skin manager over the application's skin folder.

#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"
#include "testsupport/AppEnvironment.h"

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .plugins = true});

class SkinEnvironment : public ::testing::Environment {
public:
    void SetUp() override { halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder()); }
};

[[maybe_unused]] ::testing::Environment* const skin =
    ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

} // namespace
