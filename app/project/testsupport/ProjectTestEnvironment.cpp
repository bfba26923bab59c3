// The application object over the built data tree (skin, XRC, language
// packs) with TMPDIR, HOME, the XDG folders and the registry in one private
// folder, for the project's window tests.

#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const auto root = m_dir.path();
        testsupport::usePrivateUserFolders(root);
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        try {
            const orvo::P<halv::CHalvernApp>& app = halv::getApp();
            ASSERT_TRUE(app->onInit());
            halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
        } catch (const halv::CError& error) {
            FAIL() << error.getWhat() << ": " << error.getString();
        }
    }

private:
    testsupport::TempDir m_dir;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace
