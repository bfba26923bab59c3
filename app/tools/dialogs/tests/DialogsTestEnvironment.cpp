// The application object over the built data tree, with the user's folders
// and the registry in one private folder, and the plug-in catalogue loaded.

#include "halv/HalvernApp.h"
#include "halv/PluginManager.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        testsupport::usePrivateUserFolders(m_dir.path());
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        ASSERT_TRUE(app->onInit());
        ASSERT_TRUE(app->getPluginManager()->loadPlugins());
    }

private:
    testsupport::TempDir m_dir;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace
