// The facade's file and folder operations on a real temporary tree.

#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "orvo/win32/CSystem.h"
#include "orvo/win32/SystemError.h"

#include "winapi/kernel32.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>
#include <testsupport/TempDir.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orvo::test {
namespace {

namespace fs = std::filesystem;
using win32::CSystem;

using testsupport::utf8;

// Passes the length explicitly, so the text does not depend on a terminating zero.
String str(const std::string& text)
{
    return String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Gives each test its own facade and temporary folder. The helpers turn one relative name into a
// URI for the facade and into a std::filesystem path for the checks, so the results are verified
// by a second route.
class SystemFilesTest : public ::testing::Test {
protected:
    // The URI of a path below the temporary folder; a folder URI when
    // `relative` ends with "/".
    P<IURI> uriOf(const std::string& relative) const
    {
        // An empty `relative` leaves just the trailing "/", so uriOf("") is the temporary folder
        // itself as a folder URI.
        std::string path = m_dir.path().string() + "/" + relative;
        return pathToURI(str(path));
    }
    fs::path pathOf(const std::string& relative) const { return m_dir.path() / relative; }
    std::string write(const std::string& relative, const std::string& bytes) const
    {
        // The parent folders are made first, so a test can write "tree/sub/b.txt" without
        // preparing the levels above it.
        fs::create_directories(pathOf(relative).parent_path());
        return m_dir.write(relative, bytes);
    }
    // The way back from a URI that the facade returned to a local path in UTF-8.
    static std::string pathOf(const P<IURI>& uri) { return utf8(getPathes()->uriToPath(uri.get(), false)); }

    // The error's text, or "<none>" when the call did not throw CError.
    template <class Call> static std::string errorText(Call call)
    {
        try {
            call();
        } catch (const CError& error) {
            return utf8(error.getText());
        }
        return "<none>";
    }

    P<CSystem> system = createObject<CSystem>();
    testsupport::TempDir m_dir;
};

TEST_F(SystemFilesTest, TempFolderIsPrivateAndEndsWithSeparator)
{
    P<IURI> folder = system->getTempFolder();
    std::string path = pathOf(folder);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    struct ::stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The owner may read, write and enter the folder, and group and others get nothing. The mask
    // leaves the special mode bits out of the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(SystemFilesTest, TempFileIsNamedAndEmpty)
{
    P<IURI> file = system->createTempFile("k", ".tmp");
    std::string path = pathOf(file);
    // parent_path drops the final separator that the temporary folder's path carries, so it is
    // added again before comparing.
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", pathOf(system->getTempFolder()));
    // The name is the prefix, eight upper-case hexadecimal digits and the suffix, such as
    // "k0012ABCD.tmp".
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), std::regex("k[0-9A-F]{8}\\.tmp")))
        << path;
    // The call creates the file and does not merely invent a name, which is what keeps the name
    // taken.
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(system->deleteFilePermanently(file.get()));
}

TEST_F(SystemFilesTest, UniqueFolderIsAFolderURI)
{
    P<IURI> folder = system->createUniqueFolder(uriOf("").get(), "d", "");
    std::string path = pathOf(folder);
    EXPECT_EQ(path.back(), '/');
    // The path ends with "/", so its own filename would be empty. Taking parent_path first strips
    // the separator and leaves the folder's name as the last part.
    EXPECT_TRUE(
        std::regex_match(fs::path(path).parent_path().filename().string(), std::regex("d[0-9A-F]{8}")))
        << path;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(system->folderExists(folder.get()));
}

TEST_F(SystemFilesTest, UniqueNamesKeepCharactersBeyondLatin1)
{
    P<IURI> file = system->createUniqueFile(uriOf("").get(), str("Жук-"), str("·€"));
    // std::regex compares the UTF-8 text byte by byte. That works here because the characters of
    // several bytes stand outside the brackets.
    EXPECT_TRUE(
        std::regex_match(fs::path(pathOf(file)).filename().string(), std::regex("Жук-[0-9A-F]{8}·€")));
    EXPECT_TRUE(fs::is_regular_file(pathOf(file)));
}

TEST_F(SystemFilesTest, UniqueNameInAMissingFolderFailsAtOnce)
{
    // One failure that is not "exists" ends the attempts.
    EXPECT_THROW(system->createUniqueFile(uriOf("missing/").get(), "a", ".b"), CFileNotFoundError);
    EXPECT_THROW(system->createUniqueFolder(uriOf("missing/").get(), "a", ""), CFileNotFoundError);
    // The failed calls must not have created the missing parent folder on the way.
    EXPECT_FALSE(fs::exists(pathOf("missing")));
}

TEST_F(SystemFilesTest, ThreadsCreatingUniqueFilesGetDistinctOnes)
{
    constexpr int kPerThread = 100;
    std::vector<std::string> names[2];
    // Each thread fills its own vector, so the lists need no lock and only the facade is shared.
    auto create = [&](std::vector<std::string>& out) {
        for (int i = 0; i < kPerThread; ++i)
            out.push_back(pathOf(system->createUniqueFile(uriOf("").get(), "t", "")));
    };
    // std::thread copies its arguments, so std::ref is needed to let the function fill the
    // original vector.
    std::thread other(create, std::ref(names[1]));
    create(names[0]);
    other.join();
    std::set<std::string> all(names[0].begin(), names[0].end());
    all.insert(names[1].begin(), names[1].end());
    // The set drops duplicates, so 2 * 100 = 200 entries mean that no name was handed out twice.
    EXPECT_EQ(all.size(), 2u * kPerThread);
}

TEST_F(SystemFilesTest, ExistenceOfFilesAndFolders)
{
    write("folder/file.txt", "abc");
    EXPECT_TRUE(system->folderExists(uriOf("folder").get()));
    EXPECT_TRUE(system->folderExists(uriOf("folder/").get()));
    // The two questions do not overlap: folderExists is false for a file, and exists below is
    // false for a folder that is there.
    EXPECT_FALSE(system->folderExists(uriOf("folder/file.txt").get()));
    EXPECT_FALSE(system->folderExists(uriOf("nothing/").get()));
    EXPECT_TRUE(system->exists(uriOf("folder/file.txt").get()));
    EXPECT_FALSE(system->exists(uriOf("folder").get()));
    EXPECT_FALSE(system->exists(uriOf("folder/none").get()));
}

TEST_F(SystemFilesTest, FileSize)
{
    write("sized", std::string(1234, 'x'));
    EXPECT_EQ(system->getFileSize(uriOf("sized").get()), 1234);
    EXPECT_THROW(system->getFileSize(uriOf("missing").get()), CFileNotFoundError);
}

TEST_F(SystemFilesTest, DeleteFilePermanently)
{
    std::string readOnly = write("ro.txt", "x");
    // Only the file loses its write permission. Its folder stays writable, and the delete is
    // expected to succeed.
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_TRUE(system->deleteFilePermanently(uriOf("ro.txt").get()));
    EXPECT_FALSE(fs::exists(readOnly));
    // A file that is already gone, or whose folder never existed, gives false and not an error.
    EXPECT_FALSE(system->deleteFilePermanently(uriOf("ro.txt").get()));
    EXPECT_FALSE(system->deleteFilePermanently(uriOf("no/such/file").get()));

    // Another scheme is left alone, whatever its path names.
    std::string kept = write("kept.txt", "x");
    // The path part names a file that really exists, so a delete that looked at the path without
    // checking the scheme would remove it.
    P<IURI> http = createObject<CURI>(str("http://localhost" + kept));
    EXPECT_FALSE(system->deleteFilePermanently(http.get()));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(SystemFilesTest, FailedDeleteReportsTheSystemText)
{
    // A folder is not a file.
    fs::create_directory(pathOf("folder"));
    // The message is compared as a whole: the path as it was given, then the system's own text for
    // access denied in brackets.
    EXPECT_EQ(errorText([&] { system->deleteFileByPath(str(pathOf("folder").string())); }),
              "Error deleting the file '" + pathOf("folder").string() + "' (" +
                  utf8(win32::getSystemErrorText(winapi::ERROR_ACCESS_DENIED)) + ").");
    EXPECT_TRUE(fs::is_directory(pathOf("folder")));
}

TEST_F(SystemFilesTest, FailedDeleteKeepsReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete in a read-only folder";
    std::string file = write("locked/ro.txt", "x");
    fs::permissions(file, fs::perms::owner_read);
    // Removing an entry needs write permission on the folder that holds it, so this makes the
    // delete fail. Read and execute stay, so the file can still be found.
    fs::permissions(pathOf("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    std::string message = errorText([&] { system->deleteFileByPath(str(file)); });
    // Given back before the checks, so that the tree can be inspected now and removed afterwards.
    fs::permissions(pathOf("locked"), fs::perms::owner_all);
    EXPECT_EQ(message, "Error deleting the file '" + file + "' (" +
                           utf8(win32::getSystemErrorText(winapi::ERROR_ACCESS_DENIED)) + ").");
    EXPECT_TRUE(fs::exists(file));
    // The file must still be read-only, so a delete that lifts the protection for its attempt has
    // to restore it on failure.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SystemFilesTest, DeleteFolderTreeRemovesNestedItemsButNotWhatLinksPointTo)
{
    // A folder may be named with or without the final "/". The tree is built again in each round
    // because the round before has deleted it.
    for (const char* spelling : {"tree", "tree/"}) {
        SCOPED_TRACE(spelling);
        write("outside/keep.txt", "keep");
        write("tree/a.txt", "a");
        write("tree/sub/b.txt", "b");
        write("tree/sub/deeper/c.txt", "c");
        std::string readOnly = write("tree/sub/ro.txt", "r");
        fs::permissions(readOnly, fs::perms::owner_read);
        // Following this link while deleting would empty the folder outside the tree, which the
        // check of keep.txt below would reveal.
        fs::create_directory_symlink(pathOf("outside"), pathOf("tree/sub/folder-link"));
        fs::create_symlink(pathOf("outside/keep.txt"), pathOf("tree/file-link"));
        // The target does not exist, so a test that follows links would report nothing here. The
        // link would then stay behind and keep its folder from being removed.
        fs::create_symlink(pathOf("nowhere"), pathOf("tree/dangling"));

        EXPECT_TRUE(system->deleteFolderTree(uriOf(spelling).get()));
        // symlink_status looks at the entry itself, so even a leftover link named "tree" would be
        // noticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(pathOf("tree"))));
        EXPECT_EQ(testsupport::readFile(pathOf("outside/keep.txt")), "keep");
    }
    EXPECT_FALSE(system->deleteFolderTree(uriOf("tree").get()));
    // An empty path is not the root folder.
    EXPECT_FALSE(system->deleteFolderTreeByPath(""));
}

TEST_F(SystemFilesTest, DeleteFolderTreeOfALinkRemovesOnlyTheLink)
{
    write("outside/keep.txt", "keep");
    fs::create_directory_symlink(pathOf("outside"), pathOf("link"));
    // A final "/" normally makes the system resolve a link to the folder behind it. The delete
    // must act on the link all the same.
    EXPECT_TRUE(system->deleteFolderTree(uriOf("link/").get()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(pathOf("link"))));
    EXPECT_EQ(testsupport::readFile(pathOf("outside/keep.txt")), "keep");
}

TEST_F(SystemFilesTest, DeleteEmptyFolder)
{
    write("full/x", "x");
    fs::create_directory(pathOf("empty"));
    EXPECT_TRUE(system->deleteEmptyFolder(uriOf("empty/").get()));
    EXPECT_FALSE(system->deleteEmptyFolder(uriOf("empty/").get()));
    std::string message = errorText([&] { system->deleteEmptyFolder(uriOf("full/").get()); });
    // rfind with position 0 finds the text only at the start, so this compares the beginning of
    // the message and leaves its ending open.
    EXPECT_EQ(message.rfind("Error deleting the folder '" + pathOf("full").string(), 0), 0u) << message;
    EXPECT_TRUE(fs::exists(pathOf("full/x")));
}

TEST_F(SystemFilesTest, MoveFile)
{
    write("from.txt", "new");
    write("to.txt", "old");
    std::string message =
        errorText([&] { system->moveFile(uriOf("from.txt").get(), uriOf("to.txt").get(), false); });
    // Without permission to overwrite, the move fails and the message names both places as URIs,
    // not as paths.
    EXPECT_EQ(message, "Error moving file '" + utf8(uriOf("from.txt")->toString()) + "' to '" +
                           utf8(uriOf("to.txt")->toString()) + "'.");
    EXPECT_EQ(testsupport::readFile(pathOf("to.txt")), "old");

    system->moveFile(uriOf("from.txt").get(), uriOf("to.txt").get(), true);
    EXPECT_EQ(testsupport::readFile(pathOf("to.txt")), "new");
    EXPECT_FALSE(fs::exists(pathOf("from.txt")));

    system->moveFile(uriOf("to.txt").get(), uriOf("moved.txt").get(), false);
    EXPECT_EQ(testsupport::readFile(pathOf("moved.txt")), "new");
    // Permission to overwrite does not help when the source is missing: that is an error, unlike a
    // delete, which returns false.
    EXPECT_THROW(system->moveFile(uriOf("gone.txt").get(), uriOf("x.txt").get(), true), CFileError);
}

TEST_F(SystemFilesTest, FailedOverwritingMoveKeepsTheDestination)
{
    write("to.txt", "old");
    fs::create_directory(pathOf("folder"));
    // A folder cannot replace a file: the file stays.
    EXPECT_THROW(system->moveFile(uriOf("folder").get(), uriOf("to.txt").get(), true), CFileError);
    // A move that deleted the destination before trying the rename would have lost "old" here.
    EXPECT_EQ(testsupport::readFile(pathOf("to.txt")), "old");
    EXPECT_TRUE(fs::is_directory(pathOf("folder")));
}

TEST_F(SystemFilesTest, MoveFolder)
{
    write("src/inner/a.txt", "new");
    write("dst/b.txt", "old");
    // Without permission to overwrite, an existing destination folder is refused and keeps its
    // content.
    EXPECT_THROW(system->moveFolder(uriOf("src/").get(), uriOf("dst/").get(), false), CFileError);
    EXPECT_TRUE(fs::exists(pathOf("dst/b.txt")));

    system->moveFolder(uriOf("src/").get(), uriOf("dst/").get(), true);
    EXPECT_EQ(testsupport::readFile(pathOf("dst/inner/a.txt")), "new");
    // The old folder is replaced and not merged: b.txt is gone, and only what came from the source
    // remains.
    EXPECT_FALSE(fs::exists(pathOf("dst/b.txt")));
    EXPECT_FALSE(fs::exists(pathOf("src")));
    // Nothing is left beside the destination.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"dst"});
}

TEST_F(SystemFilesTest, CopyFile)
{
    write("from.txt", "new");
    write("to.txt", "old");
    std::string message =
        errorText([&] { system->copyFile(uriOf("from.txt").get(), uriOf("to.txt").get(), false); });
    // The reason may stand anywhere in the message, so only its presence is checked. The fixed
    // beginning is compared separately below.
    EXPECT_NE(message.find(utf8(win32::getSystemErrorText(winapi::ERROR_FILE_EXISTS))), std::string::npos)
        << message;
    EXPECT_EQ(message.rfind("Error copying file '", 0), 0u) << message;
    EXPECT_EQ(testsupport::readFile(pathOf("to.txt")), "old");

    system->copyFile(uriOf("from.txt").get(), uriOf("to.txt").get(), true);
    EXPECT_EQ(testsupport::readFile(pathOf("to.txt")), "new");
    // Unlike a move, the copy leaves its source in place.
    EXPECT_EQ(testsupport::readFile(pathOf("from.txt")), "new");
}

TEST_F(SystemFilesTest, NullPathsAreInvalidArguments)
{
    EXPECT_THROW(system->moveFile(nullptr, uriOf("x").get(), false), CInvalidArgError);
    EXPECT_THROW(system->copyFile(uriOf("x").get(), nullptr, false), CInvalidArgError);
    EXPECT_THROW(system->createUniqueFile(nullptr, "a", ""), CInvalidArgError);
    // Where a null URI makes the operation above impossible, it is an error. These questions and
    // deletes answer false instead, as they do for something that does not exist.
    EXPECT_FALSE(system->exists(nullptr));
    EXPECT_FALSE(system->folderExists(nullptr));
    EXPECT_FALSE(system->deleteFile(nullptr));
    EXPECT_FALSE(system->deleteFolderTree(nullptr));
}

TEST_F(SystemFilesTest, CreateFolderMakesEveryLevel)
{
    fs::create_directory(pathOf("base"));
    // Three levels are missing below "base" in each round, and the second spelling also ends with
    // "/".
    for (const char* spelling : {"base/a/b/c", "base/x/y/z/"}) {
        SCOPED_TRACE(spelling);
        P<IURI> uri = uriOf(spelling);
        // A folder made by the call itself is not one that existed.
        system->createFolder(uri.get(), true);
        EXPECT_TRUE(fs::is_directory(pathOf(spelling)));
        // With false, a folder that already exists is accepted silently. With true, the same call
        // below reports it as an error.
        system->createFolder(uri.get(), false);
        std::string message = errorText([&] { system->createFolder(uri.get(), true); });
        EXPECT_EQ(message, "Error creating the folder '" + utf8(uri->toString()) + "' (" +
                               utf8(win32::getSystemErrorText(winapi::ERROR_ALREADY_EXISTS)) + ").");
    }
    write("file", "x");
    // One level of this path is a file, so no folder can be made below it, even when existing
    // folders are accepted.
    EXPECT_THROW(system->createFolder(uriOf("file/sub").get(), false), CError);
}

// The trash of these tests lies in their own folder.
class SystemTrashTest : public SystemFilesTest {
protected:
    // Points XDG_DATA_HOME, below which the user's trash lies, into the temporary folder. The old
    // value is copied because a later setenv may invalidate the pointer from getenv, and it is
    // optional so that unset differs from empty. The facade is built with the fixture, before this
    // runs, so it has to read the variable when it deletes.
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_oldDataHome = old ? std::optional<std::string>(old) : std::nullopt;
        fs::create_directories(pathOf("data"));
        ::setenv("XDG_DATA_HOME", pathOf("data").c_str(), 1);
    }
    // The environment belongs to the whole process, so the earlier state is restored for the tests
    // that follow. A variable that was not set before is removed again and not left empty.
    void TearDown() override
    {
        if (m_oldDataHome)
            ::setenv("XDG_DATA_HOME", m_oldDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::optional<std::string> m_oldDataHome;
};

TEST_F(SystemTrashTest, DeleteFileMovesItToTheTrash)
{
    write("work/doc.txt", "content");
    EXPECT_TRUE(system->deleteFile(uriOf("work/doc.txt").get()));
    EXPECT_FALSE(fs::exists(pathOf("work/doc.txt")));
    // The trash keeps the content under "files" and a record with the same name plus ".trashinfo"
    // under "info". Both must be there for the item to be restorable.
    EXPECT_EQ(testsupport::readFile(pathOf("data/Trash/files/doc.txt")), "content");
    EXPECT_TRUE(fs::exists(pathOf("data/Trash/info/doc.txt.trashinfo")));
    // Nothing is left at the old place, so the second call finds no file and returns false.
    EXPECT_FALSE(system->deleteFile(uriOf("work/doc.txt").get()));
}

TEST_F(SystemTrashTest, DeleteFolderMovesItToTheTrash)
{
    write("work/folder/a.txt", "a");
    EXPECT_TRUE(system->deleteFolder(uriOf("work/folder/").get()));
    EXPECT_FALSE(fs::exists(pathOf("work/folder")));
    // The folder goes to the trash as one item under its own name, with its content still inside.
    EXPECT_EQ(testsupport::readFile(pathOf("data/Trash/files/folder/a.txt")), "a");
    EXPECT_FALSE(system->deleteFolder(uriOf("work/folder/").get()));
}

} // namespace
} // namespace orvo::test
