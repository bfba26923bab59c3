#include "DialogTestEnvironment.h"

#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <cstdlib>
#include <filesystem>

namespace projecttest {

namespace {

// The application object over the built data tree, with TMPDIR, HOME, the
// XDG folders and the registry in one private folder.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const auto folder = m_dir.path();
        testsupport::usePrivateUserFolders(folder);
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        ASSERT_TRUE(app->onInit());
        halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
        s_root = folder.string();
    }

    static std::string s_root;

private:
    testsupport::TempDir m_dir;
};

std::string Environment::s_root;

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

std::string root()
{
    return Environment::s_root;
}

void click(wxWindow* parent, int id)
{
    wxWindow* control = parent->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
    testsupport::letToolkitWork(3);
}

void click(wxWindow* parent, const char* name)
{
    wxWindow* control = parent->FindWindow(name);
    ASSERT_NE(control, nullptr) << name;
    click(parent, control->GetId());
}

} // namespace projecttest
