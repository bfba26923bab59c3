/*
 * Checks that a save either replaces a file whole or leaves the old contents in place, using real
 * files in a temporary folder. Each test saves through halv::writeFileSafely, then reads the
 * target back, and most also list the folder to catch leftover temporary files. Failures come from
 * a file size limit, unusable folders and SIGKILL. For the kill test a child process saves in a
 * loop while the parent kills it; both build their texts with bigText, so the parent can compare
 * the file byte for byte.
 */
#include "halv/SafeFileWriter.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

wxString toWx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

std::vector<std::string> folderEntries(const fs::path& folder)
{
    // directory_iterator gives entries in no fixed order, so the names are sorted before they are
    // compared with an expected list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A project-like text of about `bytes` bytes whose every line says `mark`.
std::string bigText(char mark, std::size_t bytes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halvern>\n";
    const std::string line = std::string(" <picture filename=\"file:///p/") + mark + ".jpg\"/>\n";
    // The size is checked before each line is added, so the result runs slightly over: for 1000
    // bytes, the 49-byte head plus 25 lines of 39 bytes makes 1024, and the closing tag brings it
    // to 1035.
    while (text.size() < bytes) {
        text += line;
    }
    return text + "</halvern>\n";
}

TEST(SafeFileWriter, CreatesAndReplacesKeepingTheModeAndLeavesNoTemporaryFile)
{
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "Projekt \xc3\xa4.bdkprj";
    wxString error;
    ASSERT_TRUE(halv::writeFileSafely(toWx(target), "first", error)) << error;
    EXPECT_EQ(testsupport::readFile(target), "first");
    ::chmod(target.c_str(), 0640);

    // A temporary file left by a killed save, and one that is a link to
    // another file: both are removed, the linked file is not written.
    const fs::path temporary = fs::path(halv::safeWriteTemporaryPath(toWx(target)).utf8_string());
    // A rename replaces its target in one step only within one file system, so the temporary file
    // has to sit beside the target.
    EXPECT_EQ(temporary.parent_path(), dir.path());
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        const std::string victim = dir.write("victim.txt", "untouched");
        if (link) {
            fs::create_symlink(victim, temporary);
        } else {
            std::ofstream(temporary) << "half a proj";
        }
        // The explicit length 8 keeps the NUL and the x after it, so a save that stopped at the
        // first NUL would show up here.
        ASSERT_TRUE(halv::writeFileSafely(toWx(target), std::string("second\0x", 8), error)) << error;
        EXPECT_EQ(testsupport::readFile(target), std::string("second\0x", 8));
        EXPECT_EQ(testsupport::readFile(victim), "untouched");
        // The victim has to go before the listing, which expects the target alone.
        fs::remove(victim);
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{target.filename().string()});
    }
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // An empty text is a file of 0 bytes, not a failure.
    ASSERT_TRUE(halv::writeFileSafely(toWx(target), std::string(), error)) << error;
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(SafeFileWriter, AWriteThatStopsMidwayIsAnErrorAndKeepsTheOldFile)
{
    // A file size limit stands in for a disk that fills up during the save.
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "a.bdkprj";
    wxString error;
    ASSERT_TRUE(halv::writeFileSafely(toWx(target), "old", error)) << error;
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit fails with
    // EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // limit again.
    limit.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before any assertion can leave the test.
    const bool written = halv::writeFileSafely(toWx(target), bigText('n', 100000), error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.StartsWith("cannot write")) << error;
    EXPECT_TRUE(error.EndsWith(std::strerror(EFBIG))) << error;
    EXPECT_EQ(testsupport::readFile(target), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"a.bdkprj"});
}

TEST(SafeFileWriter, RefusesWhereTheTemporaryFileCannotBeMadeAndKeepsTheOldFile)
{
    testsupport::TempDir dir;
    wxString error;
    // The folder is missing, or is a file.
    const std::string file = dir.write("plain", "x");
    for (const fs::path& target : {dir.path() / "missing" / "a.bdkprj", fs::path(file) / "a.bdkprj"}) {
        SCOPED_TRACE(target.string());
        // Cleared so that a message from the previous target cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(halv::writeFileSafely(toWx(target), "text", error));
        EXPECT_TRUE(error.StartsWith("cannot create")) << error;
        EXPECT_FALSE(fs::exists(target));
    }

    // A folder without write permission (root may write anywhere).
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    const std::string old = (locked / "a.bdkprj").string();
    std::ofstream(old) << "old";
    ::chmod(locked.c_str(), 0555);
    // The checks inside are EXPECT, not ASSERT, so the test always reaches the chmod that makes
    // the folder writable again; until then its entries cannot be deleted.
    if (::geteuid() != 0) {
        EXPECT_FALSE(halv::writeFileSafely(toWx(fs::path(old)), "new", error));
        EXPECT_TRUE(error.StartsWith("cannot create")) << error;
        EXPECT_EQ(testsupport::readFile(old), "old");
        EXPECT_EQ(folderEntries(locked), std::vector<std::string>{"a.bdkprj"});
    }
    ::chmod(locked.c_str(), 0755);
}

// Saves the two texts by turns until it is killed.
TESTSUPPORT_CHILD_ROLE(safe_saver)
{
    const std::string a = bigText('a', 5 << 20);
    const std::string b = bigText('b', 5 << 20);
    // Both texts are built before the child reports ready, so the parent's random delay is spent
    // on saves and not on preparation.
    testsupport::childReadyAndWait();
    wxString error;
    for (unsigned i = 0;; ++i) {
        if (!halv::writeFileSafely(wxString::FromUTF8(arguments.at(0)), i % 2 ? a : b, error)) {
            return 4;
        }
    }
}

TEST(SafeFileWriter, AKillAtAnyMomentLeavesTheOldOrTheNewFile)
{
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "show.bdkprj";
    const std::string a = bigText('a', 5 << 20);
    const std::string b = bigText('b', 5 << 20);
    const std::string old = bigText('o', 1000);
    // Shows that both texts load as XML, so a target equal to either one after a kill is also a
    // loadable document.
    for (const std::string* text : {&a, &b}) {
        wxStringInputStream stream(wxString::FromUTF8(*text));
        wxXmlDocument document;
        ASSERT_TRUE(document.Load(stream, "UTF-8"));
    }
    wxString error;
    ASSERT_TRUE(halv::writeFileSafely(toWx(target), old, error)) << error;

    std::mt19937 random(12345);
    // Microseconds, so a kill comes up to 60 ms after the release or after the wait below.
    std::uniform_int_distribution<int> moment(0, 60000);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        testsupport::ChildOptions options;
        options.gated = true;
        auto child = testsupport::ChildProcess::role("safe_saver", {target.string()}, options);
        ASSERT_TRUE(child.waitReady());
        // Taken while the child is still held at its gate, so this inode belongs to the file from
        // before the round's first save.
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        child.release();
        // True in rounds 4, 9, 14 and so on, 10 of the 50; the others kill after the random delay
        // alone.
        if (round % 5 == 4) {
            // However slow the machine, some kills come after a completed save
            // (a save renames a new file over the target).
            const auto exited = [&] {
                siginfo_t info{};
                // WNOWAIT leaves an exited child unreaped, so its pid cannot pass to another
                // process before the kill, and child.wait() can still collect it. With WNOHANG the
                // call also returns 0 when nothing has exited, which is why si_pid is checked.
                return ::waitid(P_PID, id_t(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid != 0;
            };
            struct stat now {};
            while (::stat(target.c_str(), &now) == 0 && now.st_ino == before.st_ino && !exited()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
        EXPECT_EQ(child.wait(), -1);
        const std::string now = testsupport::readFile(target);
        // The target carries over between rounds, so old can match only until the first completed
        // save. On failure just the size is printed, as the texts are about 5 MB.
        ASSERT_TRUE(now == old || now == a || now == b) << now.size() << " bytes";
        (now == old ? sawOld : sawNew)++;
    }
    EXPECT_GT(sawNew, 0) << "no kill came after a completed save";

    // A kill may leave a temporary file behind, so the folder is listed only after one more
    // completed save, which has to clear it away.
    ASSERT_TRUE(halv::writeFileSafely(toWx(target), "last", error)) << error;
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"show.bdkprj"});
    EXPECT_EQ(testsupport::readFile(target), "last");
}

} // namespace
