// The facade's program URI, its existence test and its path conversions.

#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "orvo/win32/CSystem.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/StringText.h>
#include <testsupport/TempDir.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace orvo::test {
namespace {

namespace fs = std::filesystem;
using win32::CSystem;

// Before the program path in the output of the long-path test's child.
constexpr const char* kMarker = "program=";

using testsupport::utf8;

// The length is passed along, so the text is not cut at a zero byte; it has to fit in an int.
String str(const std::string& text)
{
    return String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

P<IURI> uriOf(const String& text)
{
    return createObject<CURI>(text);
}

// The kernel's link names the running executable itself, independent of argv[0] and the current
// folder, which gives the tests a reference that does not come from the facade.
std::string ownProgramPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

class SystemPathsTest : public ::testing::Test {
protected:
    P<CSystem> system = createObject<CSystem>();
    testsupport::TempDir m_dir;
};

TEST_F(SystemPathsTest, ProgramURIIsTheRunningExecutable)
{
    P<IURI> program = system->getProgramURI();
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->hasScheme(String("file")));
    EXPECT_EQ(utf8(system->uriToPath(program.get(), false)), ownProgramPath());
    EXPECT_TRUE(system->exists(program.get()));
}

TEST_F(SystemPathsTest, ProgramURIIsFixedAtConstruction)
{
    P<IURI> first = system->getProgramURI();
    P<IURI> second = system->getProgramURI();
    // Compares the pointers: both calls must hand out the same object, not two URIs with equal
    // text.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(utf8(first->toString()), utf8(pathToURI(str(ownProgramPath()))->toString()));
}

// A path of more than 1000 characters needs the doubled buffers.
TEST_F(SystemPathsTest, ProgramURIOfALongPath)
{
    fs::path folder = m_dir.path();
    // Each round adds 201 characters, a separator and 200 letters, so the loop stops somewhere
    // from 2200 to 2400. One component stays below the usual limit of 255 bytes for a file name,
    // and the whole path below Linux's 4096.
    while (folder.string().size() < 2200)
        folder /= std::string(200, 'd');
    fs::create_directories(folder);
    const fs::path copy = folder / "paths_test_child";
    fs::copy_file(ownProgramPath(), copy);
    ASSERT_GT(copy.string().size(), 2000u);

    // Started without a shell: the path is one argument, whatever it holds.
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    testsupport::ChildProcess child(copy.string(), {"--child-role", "print_program_path"}, options);
    ASSERT_TRUE(child.isStarted());
    // Read up to the end before waiting: a child that blocks on a full pipe would never exit.
    const std::string output = child.readAll();
    EXPECT_EQ(child.wait(), 0) << output;

    // The marker is searched for, so other output before it does no harm; the path runs from
    // behind the marker to the next line end.
    const std::size_t at = output.find(kMarker);
    ASSERT_NE(at, std::string::npos) << output;
    const std::size_t start = at + std::string(kMarker).size();
    EXPECT_EQ(output.substr(start, output.find('\n', start) - start), copy.string());
}

// Run by ProgramURIOfALongPath in the copy of this program.
TESTSUPPORT_CHILD_ROLE(print_program_path)
{
    P<CSystem> system = createObject<CSystem>();
    std::printf("%s%s\n", kMarker, utf8(system->uriToPath(system->getProgramURI().get(), false)).c_str());
    // Pushes the line into the pipe here, so that it does not depend on how the process ends after
    // the return.
    std::fflush(stdout);
    return 0;
}

TEST_F(SystemPathsTest, ExistsIsTrueOnlyForFiles)
{
    const std::string file = m_dir.write("a.txt", "x");
    EXPECT_TRUE(system->exists(pathToURI(str(file)).get()));
    // The folder is there, yet the answer is false, since the test is for files. A web address and
    // a null URI also give false instead of an error.
    EXPECT_FALSE(system->exists(pathToURI(str(m_dir.path().string() + "/")).get()));
    EXPECT_FALSE(system->exists(pathToURI(str(m_dir.path().string() + "/missing.txt")).get()));
    EXPECT_FALSE(system->exists(uriOf(String("http://example.invalid/a.txt")).get()));
    EXPECT_FALSE(system->exists(nullptr));
}

TEST_F(SystemPathsTest, ConversionsAreThoseOfThePathsService)
{
    // The space and the non-ASCII letter would show any step of the round trip that escapes or
    // decodes differently from its counterpart.
    const String path = str(m_dir.path().string() + "/with space/ä.txt");
    P<IURI> uri = system->pathToURI(path);
    ASSERT_TRUE(uri);
    EXPECT_TRUE(uri->hasScheme(String("file")));
    EXPECT_EQ(utf8(uri->toString()), utf8(getPathes()->pathToURI(path)->toString()));
    EXPECT_EQ(utf8(system->uriToPath(uri.get(), false)), utf8(path));
    EXPECT_EQ(utf8(system->uriToPath(uri.get(), true)), utf8(getPathes()->uriToPath(uri.get(), true)));

    // The closing separator marks a folder and has to survive both conversions.
    P<IURI> folder = system->pathToURI(str("/tmp/folder/"));
    EXPECT_EQ(utf8(system->uriToPath(folder.get(), false)), "/tmp/folder/");

    // A relative path has no absolute place to name, so its URI carries no scheme and turns back
    // into the same text.
    P<IURI> relative = system->pathToURI(str("sub/b.txt"));
    EXPECT_FALSE(relative->hasScheme());
    EXPECT_EQ(utf8(system->uriToPath(relative.get(), false)), "sub/b.txt");
}

TEST_F(SystemPathsTest, OtherURIsGiveTheirTextOnlyWithTheFlag)
{
    // With the flag the URI's text comes back as toString() gives it; without the flag the result
    // is an empty string. A null URI gives an empty string even with the flag.
    P<IURI> web = uriOf(String("http://example.invalid/a%20b"));
    EXPECT_EQ(utf8(system->uriToPath(web.get(), true)), utf8(web->toString()));
    EXPECT_TRUE(system->uriToPath(web.get(), false)->isEmpty());
    EXPECT_TRUE(system->uriToPath(nullptr, true)->isEmpty());
}

TEST_F(SystemPathsTest, ForeignHostIsRefused)
{
    // The scheme is file, but the host is another machine, so there is no local path to return and
    // the facade throws.
    P<IURI> remote = uriOf(String("file://server/share/a.txt"));
    EXPECT_THROW(system->uriToPath(remote.get(), false), CURITypeNotSupportedError);
    // The free conversion never throws: error texts use it.
    EXPECT_EQ(utf8(orvo::uriToPath(remote.get(), true)), utf8(remote->toString()));
}

TEST_F(SystemPathsTest, FreeFunctionsAgreeWithTheFacade)
{
    const String path = str(m_dir.path().string() + "/c.txt");
    EXPECT_EQ(utf8(orvo::pathToURI(path)->toString()), utf8(system->pathToURI(path)->toString()));
    EXPECT_EQ(utf8(orvo::pathesPathToURI(path)->toString()), utf8(system->pathToURI(path)->toString()));
    P<IURI> uri = system->pathToURI(path);
    EXPECT_EQ(utf8(orvo::uriToPath(uri.get(), false)), utf8(system->uriToPath(uri.get(), false)));
}

} // namespace
} // namespace orvo::test
