// A start over a data tree without halv.xrc, in a child process: the program
// folder is fixed at the application object's first use.

#include "halv/HalvernApp.h"
#include "halv/ProgramEntry.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"
#include "winapi/RegistryKey.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Runs inside the child process that the test below starts: arguments.at(0) is the data tree
// without halv.xrc, and the checks cover the one message shown, the exit code, the settings and
// the leftover windows.
TESTSUPPORT_CHILD_ROLE(startWithoutXrc)
{
    halv::setProgramFolderOverride(wxFileName::DirName(wxString::FromUTF8(arguments.at(0))));
    testsupport::ModalAnswers answers;
    EXPECT_EQ(halv::runProgram({"velmora"}), 0);
    EXPECT_EQ(answers.shown().size(), 1u);
    // EXPECT_EQ does not stop the role, so an empty list has to be ruled out before shown()[0] is
    // read.
    if (!answers.shown().empty()) {
        EXPECT_EQ(answers.shown()[0].message, "Error loading XRC file");
    }
    // Nothing was saved.
    winapi::RegistryKey key(winapi::HKEY_CURRENT_USER, u"Software\\Corvanta\\Corvanta Velmora");
    EXPECT_FALSE(key.hasValue(u"halv.lastwindowsize.x") || key.hasValue(u"halv.windowmaximized"));
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 0u);
    return 0;
}

TEST(MissingXrc, TheMessageAndExitCode0WithoutAFrameOrSettings)
{
    testsupport::TempDir dir;
    const fs::path tree = dir.path() / "share" / "velmora";
    fs::create_directories(tree.parent_path());
    // Works on a copy so that removing halv.xrc leaves VELMORA_DATA_DIR intact; the recursive copy
    // creates the tree folder itself, only its parent must exist.
    fs::copy(VELMORA_DATA_DIR, tree, fs::copy_options::recursive);
    fs::remove(tree / "skins" / "default" / "halv.xrc");
    fs::create_directories(dir.path() / "config");
    testsupport::ChildOptions options;
    options.environment = {"VELMORA_REGISTRY_DB=" + (dir.path() / "config" / "registry.db").string(),
                           "VELMORA_AUDIO_DEVICE=null"};
    auto child = testsupport::ChildProcess::role("startWithoutXrc", {tree.string()}, options);
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
