/*
 * Constructs the application object over generated program folders and checks what the
 * construction demands, creates and reports. Most tests make the object directly with makeApp or
 * constructionError, which turns a thrown error into a kind and message to compare. The
 * process-wide getApp is exercised in a child process instead, so that its lasting state cannot
 * leak into the other tests.
 */
#include "halv/HalvernApp.h"

#include "AppTestSupport.h"
#include "halv/Error.h"
#include "halv/ThemeManager.h"
#include "halv/profile/MediaFormats.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "tovrin/data/Volume.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using apptest::toWx;
using apptest::utf8;

// DirName takes the whole path as a folder; the plain wxFileName constructor would treat the last
// part as a file name.
wxFileName folderOf(const fs::path& path)
{
    return wxFileName::DirName(toWx(path));
}

orvo::P<halv::CHalvernApp> makeApp(const fs::path& program)
{
    return orvo::createObject<halv::CHalvernApp>(folderOf(program));
}

// The kind and message of the error the construction throws; kind -1 when
// it does not throw.
std::pair<int, std::string> constructionError(const fs::path& program)
{
    try {
        // The object is dropped at once, as only the outcome of the construction matters.
        makeApp(program);
    } catch (const halv::CError& error) {
        // The message pointer may be null, and a std::string must not be built from null.
        return {error.getCode(), error.getString() ? error.getString() : ""};
    }
    return {-1, ""};
}

std::string missingText(const fs::path& folder)
{
    // GetFullPath of a folder ends with a separator, so the expected text has the form "/x/lang/"
    // inside the quotes.
    return "directory \"" + utf8(folderOf(folder).GetFullPath()) + "\" does not exist";
}

// Each test gets a fresh fixture, so the temp folder one test creates or replaces is not seen by
// the next.
class HalvernAppTest : public ::testing::Test {
protected:
    testsupport::ScopedUserFolders m_environment;
    testsupport::TempDir m_dir;
};

TEST_F(HalvernAppTest, RequiredFoldersAreCheckedInOrder)
{
    const auto& folders = apptest::requiredFolders();
    for (std::size_t first = 0; first < folders.size(); ++first) {
        SCOPED_TRACE(folders[first]);
        // This folder and every later one are missing: the error names this one.
        const fs::path program = apptest::makeProgramFolder(m_dir.path() / folders[first]);
        // With first = 2, "profile" and all that follow are removed while "skins/default" and
        // "animations" stay. If the check ran in another order, the message would name a later
        // folder.
        for (std::size_t later = first; later < folders.size(); ++later) {
            fs::remove_all(program / folders[later]);
        }
        const auto [kind, message] = constructionError(program);
        EXPECT_EQ(kind, halv::CError::kFileNotReadable);
        EXPECT_EQ(message, missingText(program / folders[first]));
    }
}

TEST_F(HalvernAppTest, MiscAndCommonSkinsAreNotRequiredAndKvoTmpIsMadePrivate)
{
    const fs::path program = apptest::makeProgramFolder(m_dir.path());
    ASSERT_FALSE(fs::exists(program / "misc"));
    ASSERT_FALSE(fs::exists(program / "skins/common"));
    // The temp folder has to be absent beforehand, or the checks below would not show that the
    // construction made it.
    ASSERT_FALSE(fs::exists(m_environment.kvoTmp()));

    orvo::P<halv::CHalvernApp> app = makeApp(program);
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
    ASSERT_EQ(::lstat(m_environment.kvoTmp().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask strips the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(app->getTempFolder(), folderOf(m_environment.kvoTmp()));
    EXPECT_EQ(app->getSkinFolder(), folderOf(program / "skins/default"));
    EXPECT_EQ(app->getMiscFolder(), folderOf(program / "misc"));
    EXPECT_EQ(app->getMenuThemeFolder(), folderOf(program / "themes/menu"));
    EXPECT_EQ(app->getDefaultMenuThemeFile().GetFullPath(),
              toWx(program / "themes/menu/simplemenu.tovrintheme"));
    EXPECT_EQ(app->getAutosaveFilePath().GetFullPath(), toWx(m_environment.kvoTmp() / "autosave.tmp"));
    EXPECT_EQ(app->getCrashLogFilePath().GetFullPath(), toWx(m_environment.kvoTmp() / "crashlog.log"));
    EXPECT_EQ(app->getUserDataFolder(), folderOf(m_environment.root() / "data/Corvanta Velmora"));
    EXPECT_TRUE(fs::is_directory(m_environment.root() / "data/Corvanta Velmora"));
    // The disc movies find the program's folders through the path manager.
    const orvo::P<tovrin::data::CPathManager>& paths = tovrin::data::getPathManager();
    // These compare the path manager with the application's own getters, so they show that the
    // construction passed its folders on.
    EXPECT_EQ(paths->getFirstFolder(), app->getFilterFolder());
    EXPECT_EQ(paths->getSecondFolder(), app->getAnimationsFolder());
    EXPECT_EQ(paths->getThemeFolder(), app->getThemesFolder());
}

TEST_F(HalvernAppTest, KvoTmpOfAnotherKindIsNarrowedOrRefused)
{
    const fs::path program = apptest::makeProgramFolder(m_dir.path());
    // A folder of this user that others may enter is narrowed to 0700.
    fs::create_directories(m_environment.kvoTmp());
    ASSERT_EQ(::chmod(m_environment.kvoTmp().parent_path().c_str(), 0700), 0);
    // Set with chmod because the mode given by create_directories is cut down by the umask.
    ASSERT_EQ(::chmod(m_environment.kvoTmp().c_str(), 0777), 0);
    makeApp(program);
    struct stat info {};
    ASSERT_EQ(::lstat(m_environment.kvoTmp().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link in its place is never followed.
    fs::remove_all(m_environment.kvoTmp());
    const fs::path elsewhere = m_dir.path() / "elsewhere";
    // The link's target is a real folder that this user can write to, so the refusal can only come
    // from the link itself.
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, m_environment.kvoTmp());
    const auto [kind, message] = constructionError(program);
    EXPECT_EQ(kind, halv::CError::kCouldNotCreateDirectory);
    EXPECT_NE(message.find("kvo_tmp"), std::string::npos) << message;
}

TEST_F(HalvernAppTest, UniqueTempPathsAreNewEmptyPrivateFolders)
{
    orvo::P<halv::CHalvernApp> app = makeApp(apptest::makeProgramFolder(m_dir.path()));
    const wxFileName first = app->getUniqueTempPath();
    const wxFileName second = app->getUniqueTempPath();
    EXPECT_NE(first, second);
    for (const wxFileName& folder : {first, second}) {
        // GetPath leaves off the trailing separator. With it, parent_path would return the folder
        // itself and not the one that contains it.
        const fs::path path = utf8(folder.GetPath());
        EXPECT_EQ(path.parent_path(), m_environment.kvoTmp());
        ASSERT_TRUE(fs::is_directory(path));
        EXPECT_TRUE(fs::is_empty(path));
        // owner_all is 0700, so group and others have no access.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST_F(HalvernAppTest, AspectRatioValueIsFourThirdsOnlyForTwo)
{
    orvo::P<halv::CHalvernApp> app = makeApp(apptest::makeProgramFolder(m_dir.path()));
    // The out-of-range setting 7 takes the same 16:9 default as 0 and 1. Both sides are the same
    // double division, so an exact comparison works.
    for (const auto& [setting, value] :
         {std::pair{0, 16.0 / 9.0}, {1, 16.0 / 9.0}, {2, 4.0 / 3.0}, {7, 16.0 / 9.0}}) {
        app->setAspectRatio(setting);
        EXPECT_EQ(app->getAspectRatioValue(), value) << setting;
    }
}

TEST_F(HalvernAppTest, PreviewRectangleFollowsTheDisplayAspect)
{
    orvo::P<halv::CHalvernApp> app = makeApp(apptest::makeProgramFolder(m_dir.path()));
    struct Case {
        int norm, aspect;
        double height;
    };
    // The width stays 160 and the height follows the aspect alone: 160 * 9 / 16 = 90 for aspect 1
    // and 160 * 3 / 4 = 120 for aspect 2, under either norm.
    for (const Case& c : {Case{1, 1, 90}, Case{1, 2, 120}, Case{2, 1, 90}, Case{2, 2, 120}}) {
        app->setDisplayNorm(c.norm);
        app->setAspectRatio(c.aspect);
        const graphics::CDoubleRect rect = app->getPreviewRectangle();
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, 160);
        EXPECT_EQ(rect.height, c.height) << c.norm << "/" << c.aspect;
    }
}

// Has a process of its own because the folder override and the object kept by getApp last for the
// whole process.
TESTSUPPORT_CHILD_ROLE(getAppRetries)
{
    const fs::path program = arguments.at(0);
    halv::setProgramFolderOverride(folderOf(program));
    // The second round shows that the first failure left no half-made object behind: getApp
    // constructs again and throws the same error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            halv::getApp();
            ADD_FAILURE() << "made without lang";
        } catch (const halv::CError& error) {
            EXPECT_EQ(error.getCode(), halv::CError::kFileNotReadable);
            EXPECT_EQ(std::string(error.getString()), missingText(program / "lang"));
        }
    }
    // The folder is created empty, without a help book, and that is enough for the construction to
    // succeed.
    fs::create_directories(program / "lang");
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    EXPECT_TRUE(app);
    // After a success the object is kept, so a further call returns the same one.
    EXPECT_EQ(halv::getApp().get(), app.get());
    EXPECT_EQ(app->getLanguageFolder(), folderOf(program / "lang"));
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST_F(HalvernAppTest, GetAppAfterAFailedConstructionTriesAgain)
{
    // Leaves out "lang" and with it the help book, so the child's first two attempts must fail.
    const fs::path program = apptest::makeProgramFolder(m_dir.path(), "lang");
    auto child = testsupport::ChildProcess::role("getAppRetries", {program.string()});
    EXPECT_EQ(child.wait(), 0);
}

} // namespace
