// The real program under Xvfb, with its own home, XDG folders, temp folder
// and the null audio device.

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildProcess;
using testsupport::readFile;

// Gives each test a fresh folder tree and starts the program with its environment pointed there,
// so runs within one test share settings and logs while separate tests do not. A test starts the
// program, follows its output with readUntil up to a known line, ends it, and then looks at the
// files left under m_dir.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "tmp"})
            fs::create_directories(m_dir.path() / folder);
        // Replaces the whole mode, giving 0700: XDG_RUNTIME_DIR must be accessible to its owner
        // alone.
        fs::permissions(m_dir.path() / "runtime", fs::perms::owner_all);
    }

    ChildOptions options(bool pipe) const
    {
        ChildOptions result;
        const auto at = [this](const char* name) { return (m_dir.path() / name).string(); };
        result.environment = {"HOME=" + at("home"),
                              "XDG_CONFIG_HOME=" + at("config"),
                              "XDG_DATA_HOME=" + at("data"),
                              "XDG_CACHE_HOME=" + at("cache"),
                              "XDG_RUNTIME_DIR=" + at("runtime"),
                              "TMPDIR=" + at("tmp"),
                              "VELMORA_AUDIO_DEVICE=null",
                              "VELMORA_TRACE=1",
                              "VELMORA_REGISTRY_DB=",
                              "VELMORA_KEY_FILE="};
        result.pipeOutput = pipe;
        return result;
    }

    // The program with its standard error on the pipe.
    ChildProcess start() const
    {
        // The shell takes the first argument after the script as $0, so the program's path needs
        // no quoting inside it. With exec the program replaces the shell and keeps its process id,
        // so a signal sent to pid() reaches the program itself.
        return ChildProcess("/bin/sh", {"-c", "exec \"$0\" 2>&1", VELMORA_PROGRAM}, options(true));
    }

    // Reads until the line; false when the output ends first (readLine
    // then keeps giving empty lines).
    static bool readUntil(ChildProcess& child, const std::string& wanted, std::string& seen)
    {
        // An empty line may be real output or the end, so only 50 in a row count as the end. After
        // 49 empty lines, one line of text sets the count back to 0.
        for (int empties = 0; empties < 50;) {
            const std::string line = child.readLine();
            if (line.empty()) {
                ++empties;
                continue;
            }
            empties = 0;
            seen += line + "\n";
            if (line == wanted)
                return true;
        }
        return false;
    }

    // For user id 1000 this is tmp/velmora-1000/kvo_tmp below the test's folder.
    fs::path logFolder() const
    {
        return m_dir.path() / "tmp" / ("velmora-" + std::to_string(::getuid())) / "kvo_tmp";
    }

    testsupport::TempDir m_dir;
};

TEST_F(ProgramTest, StartsOnceLogsAndKeepsTheOldLog)
{
    std::string seen;
    {
        ChildProcess first = start();
        // Waiting for this line makes sure the first instance is up before the second start and
        // the signal.
        ASSERT_TRUE(readUntil(first, "show the mainframe", seen)) << seen;
        EXPECT_NE(seen.find("initializing global app object\n"), std::string::npos) << seen;
        EXPECT_NE(seen.find("create splash\n"), std::string::npos);

        // A second start ends at once with 0 while the first runs.
        ChildProcess second(VELMORA_PROGRAM, {}, options(false));
        EXPECT_EQ(second.wait(), 0);

        // SIGTERM ends the first one in order.
        ::kill(first.pid(), SIGTERM);
        // Emptying the pipe before waiting keeps the program from blocking on a full pipe while it
        // shuts down.
        first.readAll();
        EXPECT_EQ(first.wait(), 0);
    }
    const std::string log = readFile(logFolder() / "halv.log");
    EXPECT_NE(log.find("2.0.1.151 (0366)"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("Number of displays: 1"), std::string::npos) << log.substr(0, 400);
    // The second start ran in the same folders, so this also shows that it did not move the
    // running instance's log aside.
    EXPECT_FALSE(fs::exists(logFolder() / "halv.1.log"));
    EXPECT_TRUE(fs::exists(m_dir.path() / "config" / "velmora" / "registry.db"));

    ChildProcess again = start();
    // readUntil appends to seen, so the first run's lines would otherwise mix into the failure
    // text.
    seen.clear();
    ASSERT_TRUE(readUntil(again, "show the mainframe", seen)) << seen;
    ::kill(again.pid(), SIGTERM);
    again.readAll();
    EXPECT_EQ(again.wait(), 0);
    // The new run must have kept the previous log under this name, unchanged to the byte.
    EXPECT_EQ(readFile(logFolder() / "halv.1.log"), log);
    EXPECT_NE(readFile(logFolder() / "halv.log").find("2.0.1.151 (0366)"), std::string::npos);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndEndsWith1)
{
    // Both variables are set but empty for the child only; SetUp still skips this test when the
    // runner itself has no DISPLAY.
    ChildOptions noDisplay = options(true);
    noDisplay.environment.push_back("DISPLAY=");
    noDisplay.environment.push_back("WAYLAND_DISPLAY=");
    ChildProcess child("/bin/sh", {"-c", "exec \"$0\" 2>&1", VELMORA_PROGRAM}, noDisplay);
    const std::string output = child.readAll();
    EXPECT_EQ(child.wait(), 1);
    EXPECT_NE(output.find("velmora: the window system cannot be reached"), std::string::npos) << output;
}

} // namespace
