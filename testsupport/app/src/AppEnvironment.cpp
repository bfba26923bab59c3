/*
 * Starts the application for a test program, and separately redirects the user folders for an
 * object's lifetime. SetUp installs the dialog runner, then switches to the private folder, and
 * only then lets startApplication fetch the application and run the requested steps, so startup
 * already meets both. ScopedUserFolders works through environment variables alone, keeping the old
 * values in m_saved for its destructor.
 */
#include "testsupport/AppEnvironment.h"

#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"

#include "graphics/components/DialogRunner.h"

#include <wx/filename.h>

#include <cstdlib>
#include <exception>

#include <unistd.h>

namespace testsupport {

namespace {

// No dialog of the graphic editor blocks a test: modal runs confirm what
// they show, file choosers and prompts are cancelled, message boxes answer
// OK. A test that scripts them installs its own runner.
class ConfirmingDialogRunner : public graphics::components::IDialogRunner {
public:
    int runModal(wxTopLevelWindow*) override { return wxID_OK; }
    std::optional<wxString> chooseFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                                       long) override
    {
        // A cancelled chooser is an optional that holds an empty string, not nullopt.
        return wxString();
    }
    std::optional<wxString> getTextFromUser(wxWindow*, const wxString&, const wxString&,
                                            const wxString&) override
    {
        return wxString();
    }
    std::optional<int> showMessage(wxWindow*, const wxString&, const wxString&, long) override
    {
        return wxOK;
    }
};

void startApplication(const AppSetup& setup)
{
    halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    if (setup.start) {
        // A failed ASSERT_TRUE returns from this function only, which skips the later steps; SetUp
        // has nothing left to run after the call.
        ASSERT_TRUE(app->onInit());
    }
    if (setup.outputProfiles) {
        app->loadOutputProfiles();
    }
    if (setup.plugins) {
        ASSERT_TRUE(app->getPluginManager()->loadPlugins());
    }
    if (setup.skin) {
        halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
    }
}

} // namespace

void AppEnvironment::SetUp()
{
    // Static because setDialogRunner gets a plain pointer, which has to stay valid after SetUp
    // returns.
    static ConfirmingDialogRunner runner;
    graphics::components::setDialogRunner(&runner);
    usePrivateUserFolders(m_dir.path());
    try {
        startApplication(m_setup);
    } catch (const halv::CError& error) {
        FAIL() << error.getWhat() << ": " << error.getString();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
}

AppEnvironment* addAppEnvironment(AppSetup setup)
{
    auto* environment = new AppEnvironment(setup);
    ::testing::AddGlobalTestEnvironment(environment);
    return environment;
}

ScopedUserFolders::ScopedUserFolders()
{
    std::filesystem::create_directories(m_dir.path() / "tmp");
    const std::pair<const char*, std::filesystem::path> variables[] = {
        {"TMPDIR", m_dir.path() / "tmp"},
        {"XDG_DATA_HOME", m_dir.path() / "data"},
        {"XDG_CONFIG_HOME", m_dir.path() / "config"},
        {"VELMORA_REGISTRY_DB", m_dir.path() / "registry.db"},
        {"VELMORA_KEY_FILE", m_dir.path() / "protection.key"},
    };
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // nullopt keeps an unset variable apart from an empty one, so the destructor knows to
        // unset it.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
}

// This body runs before m_dir is destroyed, so the variables stop pointing into the folder first.
ScopedUserFolders::~ScopedUserFolders()
{
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

std::filesystem::path ScopedUserFolders::kvoTmp() const
{
    // For user id 1000 this gives tmp/velmora-1000/kvo_tmp below the root; the path is only
    // composed, not created.
    return m_dir.path() / "tmp" / ("velmora-" + std::to_string(::getuid())) / "kvo_tmp";
}

} // namespace testsupport
