#pragma once

// The application object for the application's test programs: halv::getApp
// over the built data tree, with TMPDIR, HOME, the XDG data and config
// folders, the registry and the key file in one private folder, started as
// far as the suite asks, and a dialog runner under which no dialog of the
// graphic editor blocks: modal runs confirm, file choosers and prompts
// cancel, message boxes answer OK (a test that scripts them installs its
// own). One per test program, registered before main runs:
//
//   [[maybe_unused]] testsupport::AppEnvironment* const environment =
//       testsupport::addAppEnvironment({.start = true, .skin = true});
//
// A suite that needs more derives from AppEnvironment, calls its SetUp first
// and registers itself with ::testing::AddGlobalTestEnvironment.

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The steps after the program folder is set, in this order.
struct AppSetup {
    // onInit: the services, the help, the skins and the element factories.
    bool start = false;
    // The output profiles (needs start).
    bool outputProfiles = false;
    // The plug-in catalogue.
    bool plugins = false;
    // The skin manager on the application's skin folder.
    bool skin = false;
};

class AppEnvironment : public ::testing::Environment {
public:
    explicit AppEnvironment(AppSetup setup) : m_setup(setup) {}

    // Fails (fatally) when a step fails or throws.
    void SetUp() override;

    // The private folder: tmp, home, data, config, registry.db and
    // protection.key are below it.
    const std::filesystem::path& root() const { return m_dir.path(); }

private:
    AppSetup m_setup;
    TempDir m_dir;
};

// A new AppEnvironment registered with GoogleTest, which owns it.
AppEnvironment* addAppEnvironment(AppSetup setup);

// Points TMPDIR, XDG_DATA_HOME, XDG_CONFIG_HOME, the registry store and the
// key file into a temporary folder of its own for its lifetime and puts the
// old values back after (HOME is left alone). For tests that make their
// own application objects.
class ScopedUserFolders {
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    const std::filesystem::path& root() const { return m_dir.path(); }
    // The program's private temp folder below TMPDIR ("velmora-<uid>/kvo_tmp").
    std::filesystem::path kvoTmp() const;

private:
    TempDir m_dir;
    // Name and old value; no value when the variable was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace testsupport
