/*
 * Runs the shell functions of the winapi layer against real files, real child processes and a
 * changed environment, then checks what is left on disk, what the children reported and which
 * codes came back. The fixtures build a private temporary tree and point HOME, PATH or the XDG
 * variables into it before a test body runs, so trash, openers and user folders are looked up
 * there. Small shell scripts stand in for the desktop tools and either report their arguments
 * through an inherited pipe or answer with an exit code. Changed variables are put back when a
 * fixture is destroyed, which keeps one test from affecting the next.
 */
#include "base/Text.h"
#include "testsupport/TempDir.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace winapi;
namespace fs = std::filesystem;

namespace {

// The result owns its characters. A call may use w(x).c_str() directly as an argument, but a
// pointer stored in a structure needs a named string that outlives the call.
std::u16string w(const std::string& text)
{
    return detail::toUtf16(text);
}

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // An empty optional means the variable did not exist before. It is unset again instead of
    // being set to an empty string, because programs can tell the two apart.
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& name, const std::string& value)
    {
        // The first change alone records the old value. A second set of the same name, as with
        // VELMORA_TEST_FD in a test that opens twice, would otherwise save the test's own value as
        // the one to restore.
        if (!m_saved.count(name)) {
            // The text is copied into a std::string before setenv runs, since setenv may
            // invalidate the pointer that getenv returned.
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Makes an executable shell script. The function must return void because ASSERT_NE leaves it with
// a plain return; a failure there ends this helper but not the calling test.
void writeScript(const fs::path& path, const std::string& body)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(("#!/bin/sh\n" + body).c_str(), f);
    // Closing flushes the buffered text, so the script is complete before a test starts it.
    std::fclose(f);
    // fopen creates the file without execute permission, and without that permission it could not
    // be run as a program.
    fs::permissions(path, fs::perms::owner_all);
}

// --- Delete through the shell ----------------------------------------------------

class ShellDeleteTest : public ::testing::Test {
protected:
    // Puts the home trash at data/Trash inside the temporary folder, on the same file system as
    // the files that most tests here delete.
    void SetUp() override { env.set("XDG_DATA_HOME", (tmp.path() / "data").string()); }

    // Passes the names as one list in which each name ends with a null and one more null ends the
    // list: {"a", "b"} becomes a, 0, b, 0, 0. The list lives until the function returns, so pFrom
    // stays valid during the call.
    int shellDelete(const std::vector<std::string>& names, FILEOP_FLAGS flags) const
    {
        std::u16string list;
        for (const std::string& name : names)
            list += w(name) + u'\0';
        list += u'\0';
        SHFILEOPSTRUCTW op{nullptr, FO_DELETE, list.c_str(), nullptr, flags, TRUE, nullptr, nullptr};
        return SHFileOperationW(&op);
    }
    fs::path trash() const { return tmp.path() / "data" / "Trash"; }

    // Members are destroyed in reverse order: the environment is restored first, then the folder
    // its values point into is removed.
    testsupport::TempDir tmp;
    Environment env;
};

// FOF_ALLOWUNDO is the one difference between the two sets and decides between trash and permanent
// removal. The shared flags keep the call from asking or showing anything.
constexpr FILEOP_FLAGS withUndo = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
constexpr FILEOP_FLAGS forGood = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

TEST_F(ShellDeleteTest, UndoableDeleteMovesToTheTrashWithAnInfoFile)
{
    // The name holds a blank, a percent sign and a non-ASCII letter, which the info file must
    // escape while the trashed file keeps them as they are.
    const std::string file = tmp.write("a b%é.txt", "first");
    ASSERT_EQ(shellDelete({file}, withUndo), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(testsupport::readFile(trash() / "files" / "a b%é.txt"), "first");

    std::string info = testsupport::readFile(trash() / "info" / "a b%é.txt.trashinfo");
    // Expected escapes: the blank becomes %20, the percent sign %25, and é its two UTF-8 bytes
    // %C3%A9. Slashes stay. The temporary path is inserted unescaped, so it must not contain
    // characters that need escaping.
    const std::string head =
        "[Trash Info]\nPath=" + tmp.path().string() + "/a%20b%25%C3%A9.txt\nDeletionDate=";
    ASSERT_EQ(info.substr(0, head.size()), head);
    // regex_match has to cover the whole remainder, so this also checks that nothing follows the
    // newline after the date.
    EXPECT_TRUE(
        std::regex_match(info.substr(head.size()), std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
    // The mask leaves the nine read, write and execute bits. The trash must be open to its owner
    // and to nobody else.
    EXPECT_EQ(fs::status(trash()).permissions() & fs::perms::all, fs::perms::owner_all);

    // A second item of the same name gets a name of its own.
    tmp.write("a b%é.txt", "second");
    ASSERT_EQ(shellDelete({file}, withUndo), 0);
    // The number goes in front of the extension, and the info file uses the same new name so that
    // the two still belong together. The first item must keep its content.
    EXPECT_EQ(testsupport::readFile(trash() / "files" / "a b%é.2.txt"), "second");
    EXPECT_TRUE(fs::exists(trash() / "info" / "a b%é.2.txt.trashinfo"));
    EXPECT_EQ(testsupport::readFile(trash() / "files" / "a b%é.txt"), "first");
}

TEST_F(ShellDeleteTest, UndoableDeleteOfFoldersAndLists)
{
    fs::create_directories(tmp.path() / "dir" / "inner");
    tmp.write("dir/inner/f", "x");
    const std::string other = tmp.write("other", "y");
    // One call takes a folder and a file. The folder's trailing slash must not become part of its
    // name in the trash, and its contents move along with it.
    ASSERT_EQ(shellDelete({tmp.file("dir") + "/", other}, withUndo), 0);
    EXPECT_FALSE(fs::exists(tmp.path() / "dir"));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(testsupport::readFile(trash() / "files" / "dir" / "inner" / "f"), "x");
    EXPECT_EQ(testsupport::readFile(trash() / "files" / "other"), "y");

    EXPECT_EQ(shellDelete({tmp.file("missing")}, withUndo), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(shellDelete({trash().string()}, withUndo), 0); // not the trash itself
    // The refused delete of the trash must also have left the trashed items in place.
    EXPECT_TRUE(fs::exists(trash() / "files" / "other"));
}

TEST_F(ShellDeleteTest, UndoableDeleteOnAnotherFileSystemUsesItsOwnTrash)
{
    struct stat here {
    }, there{};
    ::stat(tmp.path().c_str(), &here);
    // A differing device number shows that /dev/shm is a separate file system. Without one, or
    // without write access to it, the case cannot be set up and the test is skipped.
    if (::stat("/dev/shm", &there) != 0 || ::access("/dev/shm", W_OK) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    const std::string trashFolder = "/dev/shm/.Trash-" + std::to_string(::getuid());
    // Remembered so that the cleanup removes the whole trash folder only if it did not exist
    // before the test.
    const bool hadTrash = fs::exists(trashFolder);
    // The process id keeps parallel runs apart and avoids a name already in the trash, which would
    // get a number added and break the path checks below.
    const std::string name = "velmora-shell-test-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(("/dev/shm/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // From here on the checks are EXPECT, not ASSERT, so a failed one still lets the cleanup at
    // the end run.
    EXPECT_EQ(shellDelete({"/dev/shm/" + name}, withUndo), 0);
    EXPECT_FALSE(fs::exists("/dev/shm/" + name));
    EXPECT_TRUE(fs::exists(trashFolder + "/files/" + name));
    const std::string info = testsupport::readFile(trashFolder + "/info/" + name + ".trashinfo");
    EXPECT_EQ(info.substr(0, info.find("\nDeletionDate=")),
              "[Trash Info]\nPath=" + name); // relative to the top
    // The file must not have been carried over to the home trash on the other file system.
    EXPECT_FALSE(fs::exists(trash() / "files" / name));

    fs::remove(trashFolder + "/files/" + name);
    fs::remove(trashFolder + "/info/" + name + ".trashinfo");
    if (!hadTrash)
        fs::remove_all(trashFolder);
}

TEST_F(ShellDeleteTest, PermanentDeleteNeverFollowsLinks)
{
    // A second temporary folder outside the deleted tree. Its file is reached through a folder
    // link and a file link, and must survive both deletes.
    testsupport::TempDir outside;
    const std::string precious = outside.write("precious", "keep me");
    fs::create_directories(tmp.path() / "tree" / "a" / "b");
    tmp.write("tree/a/b/file", "x");
    tmp.write("tree/readonly", "x");
    // On POSIX, removing a file needs write permission on its folder, not on the file, so a
    // read-only file must not stop the delete.
    fs::permissions(tmp.path() / "tree" / "readonly", fs::perms::owner_read);
    fs::create_directory_symlink(outside.path(), tmp.path() / "tree" / "a" / "outlink");
    fs::create_symlink(precious, tmp.path() / "tree" / "filelink");

    ASSERT_EQ(shellDelete({tmp.file("tree")}, forGood), 0);
    EXPECT_FALSE(fs::exists(tmp.path() / "tree"));
    EXPECT_EQ(testsupport::readFile(precious), "keep me");
    // Without FOF_ALLOWUNDO the trash folder is not even created.
    EXPECT_FALSE(fs::exists(trash()));

    // A link given itself is removed, not what it leads to.
    fs::create_directory_symlink(outside.path(), tmp.path() / "toplink");
    // A trailing slash normally makes the system resolve a link to the folder behind it, so the
    // delete has to drop the slash to act on the link itself.
    ASSERT_EQ(shellDelete({tmp.file("toplink") + "/"}, forGood), 0);
    // is_symlink looks at the link itself, whereas exists would follow it.
    EXPECT_FALSE(fs::is_symlink(tmp.path() / "toplink"));
    EXPECT_EQ(testsupport::readFile(precious), "keep me");

    // The tree was removed above, so this also shows that permanent deletion reports a missing
    // name with the same code as the trash does.
    EXPECT_EQ(shellDelete({tmp.file("tree")}, forGood), static_cast<int>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ShellDeleteTest, NarrowNamesAreLatin1AndOtherOperationsFail)
{
    const std::string file = tmp.write("caf\xC3\xA9", "x"); // "café" on disk
    std::string list = tmp.file("caf\xE9");                 // the same name in Latin-1
    // This is the null that ends the name. The terminator supplied by c_str() follows it and ends
    // the list.
    list += '\0';
    SHFILEOPSTRUCTA narrow{nullptr, FO_DELETE, list.c_str(), nullptr, forGood, FALSE, nullptr, nullptr};
    EXPECT_EQ(SHFileOperationA(&narrow), 0);
    EXPECT_FALSE(fs::exists(file));

    const std::string kept = tmp.write("kept", "x");
    std::u16string from = w(kept) + u'\0';
    // The list is well formed and the file exists, so the refusal comes from the operation, not
    // from a bad name.
    SHFILEOPSTRUCTW copy{nullptr, FO_COPY, from.c_str(), u"/x\0", forGood, FALSE, nullptr, nullptr};
    EXPECT_NE(SHFileOperationW(&copy), 0);
    EXPECT_NE(SHFileOperationW(nullptr), 0);
    EXPECT_TRUE(fs::exists(kept));
}

// --- Opening with the desktop's program -------------------------------------------

class ShellOpenTest : public ::testing::Test {
protected:
    // PATH holds nothing but the test's own folder, so an opener is found only if the test wrote
    // one. The scripts must therefore keep to shell builtins and name their interpreter by its
    // full path.
    void SetUp() override
    {
        fs::create_directory(bin);
        env.set("PATH", bin.string());
    }

    // Runs ShellExecuteW with a pipe open for the fake opener to report its
    // arguments on, and returns them once the opener has exited.
    std::vector<std::string> openAndRecord(LPCWSTR file, INT_PTR& result)
    {
        // The pipe is created without close-on-exec because the opener has to inherit the write
        // end. The read end is then marked close-on-exec, as the child has no use for it.
        int fds[2];
        EXPECT_EQ(::pipe2(fds, 0), 0);
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // The script learns the number of the inherited descriptor from its environment.
        env.set("VELMORA_TEST_FD", std::to_string(fds[1]));
        result =
            reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", file, nullptr, nullptr, SW_SHOWNORMAL));
        ::close(fds[1]);
        std::string bytes;
        char buffer[4096];
        // Reads until end of file, which comes when the last copy of the write end is closed. That
        // is why the parent closes its own copy right after the start; otherwise the loop would
        // wait for the poll limit even after the opener had ended.
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) { // a guard only: the opener exits at once
                ADD_FAILURE() << "the opener did not finish";
                break;
            }
            ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        std::vector<std::string> args;
        // Cuts the bytes at the nulls that recordArguments prints after each argument. For "open",
        // 0, "--", 0 the pieces start at 0 and 5, and the next start, 8, equals the size and ends
        // the loop.
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t end = bytes.find('\0', start);
            args.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return args;
    }

    // The order matters: bin is initialised from tmp, so tmp has to be declared first.
    testsupport::TempDir tmp;
    fs::path bin = tmp.path() / "bin";
    Environment env;
};

// The shell's printf repeats its format for each argument. Ending each one with a null keeps
// blanks, quotes and newlines inside an argument distinguishable from the gap between two
// arguments.
const char* recordArguments = "printf '%s\\0' \"$@\" >&\"$VELMORA_TEST_FD\"\n";

TEST_F(ShellOpenTest, XdgOpenGetsThePathAsOneArgumentWithoutAShell)
{
    writeScript(bin / "xdg-open", recordArguments);
    // Blanks, a semicolon, both forms of command substitution, quotes and a star would each be
    // split or expanded by a shell. Receiving the path as one unchanged argument shows that none
    // was involved.
    const std::string name = "we ird; rm -rf x $(touch pwned) `touch pwned2` 'q\" *.txt";
    const std::string file = tmp.write(name, "x");
    INT_PTR result = 0;
    EXPECT_EQ(openAndRecord(w(file).c_str(), result), std::vector<std::string>{file});
    EXPECT_GT(result, 32);
    // A substitution that did run would create the file in the current folder, so that place is
    // checked as well as the temporary folder.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(tmp.path() / "pwned"));

    // An address is handed on unchanged, without being looked up as a file, and its ampersand and
    // substitution must not take effect either.
    const std::u16string url = u"https://example.com/?a=1&b=$(touch pwned)";
    EXPECT_EQ(openAndRecord(url.c_str(), result), std::vector<std::string>{detail::toUtf8(url)});
    EXPECT_GT(result, 32);
}

TEST_F(ShellOpenTest, RelativePathsCannotPassForOptions)
{
    writeScript(bin / "xdg-open", recordArguments);
    tmp.write("-help", "x");
    const fs::path before = fs::current_path();
    // The relative name exists only as seen from this folder. The old working folder is restored
    // before the checks, since it is shared by the whole process.
    fs::current_path(tmp.path());
    INT_PTR result = 0;
    std::vector<std::string> args = openAndRecord(u"-help", result);
    fs::current_path(before);
    // The added "./" still names the same file but no longer begins with a dash, so the opener
    // cannot read it as an option.
    EXPECT_EQ(args, std::vector<std::string>{"./-help"});
    EXPECT_GT(result, 32);
}

TEST_F(ShellOpenTest, FallsBackToGioAndFailsCleanlyWithoutEither)
{
    writeScript(bin / "gio", recordArguments);
    const std::string file = tmp.write("f.txt", "x");
    INT_PTR result = 0;
    // gio gets its subcommand and "--", which ends its options, ahead of the file. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(openAndRecord(w(file).c_str(), result), (std::vector<std::string>{"open", "--", file}));
    EXPECT_GT(result, 32);

    fs::remove(bin / "gio");
    auto run = [](LPCWSTR verb, LPCWSTR file) {
        return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL));
    };
    // With no opener left, an existing file gives "no association". A missing or null file still
    // gives "not found", so the missing program does not hide the missing file.
    EXPECT_EQ(run(u"open", w(file).c_str()), SE_ERR_NOASSOC);
    EXPECT_EQ(run(u"open", w(tmp.file("missing")).c_str()), static_cast<INT_PTR>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(run(u"print", w(file).c_str()), SE_ERR_NOASSOC);
    EXPECT_EQ(run(u"open", nullptr), static_cast<INT_PTR>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ShellOpenTest, ADocumentOpenedWithAProcessHandleReportsTheOpenersVerdict)
{
    const std::string file = tmp.write("show.wmv", "x");
    const std::u16string wfile = w(file);
    // Clears the structure on each call, so a handle or result left from an earlier start cannot
    // pass for a new one. lpFile points into wfile, which outlives all the calls.
    auto open = [&](SHELLEXECUTEINFOW& info) {
        info = SHELLEXECUTEINFOW{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = u"open";
        info.lpFile = wfile.c_str();
        return ShellExecuteExW(&info);
    };
    // Waits, reads the code and closes the handle, so each handle may be passed in once. The
    // checks are EXPECT because ASSERT's plain return does not fit a lambda that returns a value.
    auto exitCodeOf = [](HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0); // a guard: the opener exits at once
        // Starting from STILL_ACTIVE keeps a failed query from looking like exit code 0.
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        CloseHandle(process);
        return code;
    };
    // As xdg-open ends when the desktop has no program for the file.
    writeScript(bin / "xdg-open", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    SHELLEXECUTEINFOW info;
    ASSERT_TRUE(open(info));
    // The start counts as a success even though the opener then gives up. Its verdict, 3, is
    // available only from the exit code.
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(exitCodeOf(info.hProcess), 3u);

    // Without xdg-open, gio opens it.
    fs::remove(bin / "xdg-open");
    // This gio exits with 0 only when called as "open -- file" and with 9 otherwise, so the exit
    // code also checks the arguments.
    writeScript(bin / "gio", "[ \"$1 $2 $3\" = \"open -- " + file + "\" ] && exit 0\nexit 9\n");
    ASSERT_TRUE(open(info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(exitCodeOf(info.hProcess), 0u);

    // Neither: no association, and no handle.
    fs::remove(bin / "gio");
    EXPECT_FALSE(open(info));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    EXPECT_EQ(info.hProcess, nullptr);
}

TEST_F(ShellOpenTest, AssociatedProgramComesFromTheDesktopDatabase)
{
    // Answers the two questions of the lookup in turn: the type of the file, then the desktop
    // entry that is the default for this type.
    writeScript(bin / "xdg-mime",
                "case \"$1 $2\" in\n"
                "'query filetype') echo text/x-velmora ;;\n"
                "'query default') [ \"$3\" = text/x-velmora ] && echo velmora-viewer.desktop ;;\n"
                "esac\n");
    writeScript(bin / "viewer", "exit 0\n");
    fs::create_directories(tmp.path() / "data" / "applications");
    // The localised Exec and the one in the action group are decoys. The plain Exec of the main
    // group must win; its first word, "viewer", is looked up in PATH and the rest is dropped.
    tmp.write("data/applications/velmora-viewer.desktop",
              "[Desktop Entry]\nName=Viewer\nExec[de]=wrong\nExec=viewer --new %f\n[Desktop Action "
              "x]\nExec=other\n");
    env.set("XDG_DATA_HOME", (tmp.path() / "data").string());
    // Points to a folder that does not exist, so entries installed on the machine cannot influence
    // the result.
    env.set("XDG_DATA_DIRS", (tmp.path() / "none").string());
    const std::u16string file = w(tmp.write("doc.vlm", "x"));
    const std::u16string expected = w((bin / "viewer").string());

    WCHAR buffer[260];
    DWORD size = 260;
    ASSERT_EQ(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, file.c_str(), u"open", buffer,
                                &size),
              S_OK);
    EXPECT_EQ(std::u16string(buffer), expected);
    // On success the size is the number of characters including the terminating null.
    EXPECT_EQ(size, expected.size() + 1);

    // A buffer that is too small and a null buffer are told apart by E_POINTER and S_FALSE. Both
    // report the size needed, so a caller can ask first and then allocate.
    size = 3;
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), nullptr, buffer, &size), E_POINTER);
    EXPECT_EQ(size, expected.size() + 1);
    size = 0;
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), nullptr, nullptr, &size), S_FALSE);
    EXPECT_EQ(size, expected.size() + 1);

    // The size is both input and output, so it is set again before a call that is meant to have
    // the full buffer.
    size = 260;
    EXPECT_EQ(
        AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, w(tmp.file("missing")).c_str(), nullptr, buffer, &size),
        E_FAIL);
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), u"print", buffer, &size), E_FAIL);

    // Without xdg-mime, gio is asked.
    fs::remove(bin / "xdg-mime");
    // gio answers in prose: the type stands on an indented attribute line and the desktop entry
    // follows the colon of a sentence. Both have to be picked out of the surrounding text.
    writeScript(
        bin / "gio",
        "case \"$1\" in\n"
        "info) printf 'uri: file:///x\\nattributes:\\n  standard::content-type: text/x-velmora\\n' ;;\n"
        "mime) [ \"$2\" = text/x-velmora ] && echo 'Default application for \"text/x-velmora\": "
        "velmora-viewer.desktop' ;;\n"
        "esac\n");
    size = 260;
    ASSERT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), nullptr, buffer, &size), S_OK);
    EXPECT_EQ(std::u16string(buffer), expected);

    // A type without a default program, then no tools at all.
    writeScript(bin / "gio", "echo 'No default applications for \"x\"'\n");
    // This answer also quotes a type but names no desktop entry, so it must not be taken for a
    // result.
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), nullptr, buffer, &size), E_FAIL);
    fs::remove(bin / "gio");
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_EXECUTABLE, file.c_str(), nullptr, buffer, &size), E_FAIL);
}

// --- Special folders -------------------------------------------------------------

class SpecialFolderTest : public ::testing::Test {
protected:
    // Creates only some of the folders. Pictures, Documents and the data folder are left out on
    // purpose, since several tests depend on their absence. The music folder lies outside home so
    // that an absolute entry can be tested.
    void SetUp() override
    {
        home = tmp.path() / "home";
        for (const char* folder : {"home/Docs", "home/Desktop", "music", "home/.config"})
            fs::create_directories(tmp.path() / folder);
        env.set("HOME", home.string());
        env.set("XDG_CONFIG_HOME", (home / ".config").string());
        env.set("XDG_DATA_HOME", (tmp.path() / "data").string());
    }
    // Replaces the whole file. A test may call this again halfway through and expect the next
    // lookup to use the new text.
    void userDirs(const std::string& text) const { tmp.write("home/.config/user-dirs.dirs", text); }

    // The path of a special folder, or nothing when it fails.
    std::optional<std::string> folderOf(int csidl) const
    {
        // Goes through both steps a caller would use, folder number to item list and item list to
        // path. The list is freed on success and failure of the second step alike, after the path
        // has been copied out.
        LPITEMIDLIST list = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)))
            return std::nullopt;
        WCHAR path[MAX_PATH];
        BOOL ok = SHGetPathFromIDListW(list, path);
        ILFree(list);
        return ok ? std::optional<std::string>(detail::toUtf8(path)) : std::nullopt;
    }

    testsupport::TempDir tmp;
    fs::path home;
    Environment env;
};

TEST_F(SpecialFolderTest, FoldersComeFromUserDirsAndTheBaseFolders)
{
    // Each line is a case of its own: a path below $HOME, an absolute path whose final slash must
    // vanish from the result, the home folder itself, a missing folder, and a relative value.
    userDirs("# written by xdg-user-dirs-update\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
             "XDG_MUSIC_DIR=\"" +
             (tmp.path() / "music").string() +
             "/\"\n"
             "XDG_VIDEOS_DIR=\"$HOME\"\n"
             "XDG_PICTURES_DIR=\"$HOME/Missing\"\n"
             "XDG_TEMPLATES_DIR=relative/ignored\n");
    // The autostart and data folders are expected although nothing created them, while a user
    // folder must exist to be returned.
    const std::map<int, std::optional<std::string>> expected = {
        {CSIDL_PERSONAL, (home / "Docs").string()},
        {CSIDL_MYMUSIC, (tmp.path() / "music").string()},
        {CSIDL_MYVIDEO, std::nullopt}, // disabled: it is the home folder
        {CSIDL_COMMON_VIDEO, std::nullopt},
        {CSIDL_MYPICTURES, std::nullopt}, // does not exist
        {CSIDL_COMMON_PICTURES, std::nullopt},
        {CSIDL_DESKTOPDIRECTORY, (home / "Desktop").string()}, // not listed: the usual name
        {CSIDL_STARTUP, (home / ".config" / "autostart").string()},
        {CSIDL_LOCAL_APPDATA, (tmp.path() / "data").string()},
        {999, std::nullopt},
    };
    for (const auto& [csidl, path] : expected) {
        SCOPED_TRACE(csidl);
        EXPECT_EQ(folderOf(csidl), path);
    }
    // Starts as a non-null value so that the check below proves the function cleared it on
    // failure.
    LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 999, &list), E_INVALIDARG);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SpecialFolderTest, DocumentsFallBackToHomeAndOthersFail)
{
    // Removing the desktop folder shows that only documents fall back to the home folder; the
    // desktop lookup fails.
    fs::remove_all(home / "Desktop");
    EXPECT_EQ(folderOf(CSIDL_PERSONAL), home.string()); // no user-dirs.dirs, no ~/Documents
    EXPECT_EQ(folderOf(CSIDL_DESKTOPDIRECTORY), std::nullopt);
    // Once ~/Documents exists it takes precedence over the fallback to home.
    fs::create_directory(home / "Documents");
    EXPECT_EQ(folderOf(CSIDL_PERSONAL), (home / "Documents").string());
}

TEST_F(SpecialFolderTest, PathsFromListsFitIntoMaxPath)
{
    std::string deep = home.string();
    // Adds 11 characters at a time until the path is at least MAX_PATH + 10 long. The single names
    // stay short, so the file system accepts a path that the fixed buffer cannot hold.
    while (deep.size() < MAX_PATH + 10)
        deep += "/abcdefghij";
    fs::create_directories(deep);
    userDirs("XDG_MUSIC_DIR=\"" + deep + "\"\n");
    LPITEMIDLIST list = nullptr;
    // The item list can carry the long path. Only turning it into a MAX_PATH buffer fails, and
    // that must leave an empty string instead of a shortened path.
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYMUSIC, &list), S_OK);
    WCHAR path[MAX_PATH];
    EXPECT_FALSE(SHGetPathFromIDListW(list, path));
    EXPECT_EQ(path[0], 0);
    ILFree(list);

    // A well-formed list of one item: a size of 6 that counts its own two bytes, four bytes of
    // data, then the zero size that ends the list. It is refused because its content is not a path
    // item of this layer.
    const BYTE foreign[] = {6, 0, 'a', 'b', 'c', 'd', 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(foreign), path));
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
}

// SHGetFolderPathW: the path, or the result code with an empty buffer.
struct FolderPath {
    HRESULT result;
    std::string path;
    // Compares code and path together, so one EXPECT_EQ also checks that a failure left the buffer
    // empty.
    bool operator==(const FolderPath&) const = default;
};

FolderPath folderPath(int csidl, HANDLE token = nullptr, DWORD flags = SHGFP_TYPE_CURRENT)
{
    WCHAR path[MAX_PATH];
    // The buffer starts non-empty, so an empty path in the result shows that the function cleared
    // it.
    path[0] = u'x';
    const HRESULT result = SHGetFolderPathW(nullptr, csidl, token, flags, path);
    return {result, detail::toUtf8(path)};
}

// googletest finds this function through the argument's type and uses it in failure messages.
// Hexadecimal makes result codes recognisable.
void PrintTo(const FolderPath& p, std::ostream* out)
{
    *out << std::hex << p.result << " \"" << p.path << "\"";
}

TEST_F(SpecialFolderTest, FolderPathsOfTheApplicationDataMusicAndPictures)
{
    // The music folder exists, while Pics is listed but not created, which gives the flags below
    // something to act on.
    userDirs("XDG_MUSIC_DIR=\"" + (tmp.path() / "music").string() + "\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n");
    const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Pins the macro's arithmetic: the failure bit, facility 7 and error code 2 combine to
    // 0x80070002.
    EXPECT_EQ(notFound, static_cast<HRESULT>(0x80070002));
    // The data folder is named before it exists; user folders must exist.
    EXPECT_EQ(folderPath(CSIDL_APPDATA), (FolderPath{S_OK, (tmp.path() / "data").string()}));
    EXPECT_EQ(folderPath(CSIDL_APPDATA, nullptr, SHGFP_TYPE_DEFAULT).result, S_OK);
    EXPECT_EQ(folderPath(CSIDL_MYMUSIC), (FolderPath{S_OK, (tmp.path() / "music").string()}));
    EXPECT_EQ(folderPath(CSIDL_MYPICTURES), (FolderPath{notFound, ""}));

    // CSIDL_FLAG_DONT_VERIFY returns the configured path without requiring the folder, and must
    // not create it as a side effect.
    EXPECT_EQ(folderPath(CSIDL_MYPICTURES | CSIDL_FLAG_DONT_VERIFY),
              (FolderPath{S_OK, (home / "Pics").string()}));
    EXPECT_FALSE(fs::exists(home / "Pics"));

    // CSIDL_FLAG_CREATE makes the missing folder, private to the user.
    EXPECT_EQ(folderPath(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE), (FolderPath{S_OK, (home / "Pics").string()}));
    EXPECT_EQ(fs::status(home / "Pics").permissions(), fs::perms::owner_all);
    EXPECT_EQ(folderPath(CSIDL_MYPICTURES), (FolderPath{S_OK, (home / "Pics").string()}));
    EXPECT_EQ(folderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE).result, S_OK);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "data"));

    // Without XDG_DATA_HOME the data folder is ~/.local/share.
    ::unsetenv("XDG_DATA_HOME");
    // The variable was unset directly, which is fine for the restore: SetUp had already changed it
    // through env, so its old value is saved.
    EXPECT_EQ(folderPath(CSIDL_APPDATA), (FolderPath{S_OK, (home / ".local" / "share").string()}));

    // A disabled folder (the home folder itself) is not created.
    userDirs("XDG_MUSIC_DIR=\"$HOME\"\n");
    // Neither flag gets around a disabled entry: creating and skipping the check both still report
    // "not found".
    EXPECT_EQ(folderPath(CSIDL_MYMUSIC | CSIDL_FLAG_CREATE), (FolderPath{notFound, ""}));
    EXPECT_EQ(folderPath(CSIDL_MYMUSIC | CSIDL_FLAG_DONT_VERIFY), (FolderPath{notFound, ""}));
}

TEST_F(SpecialFolderTest, FolderPathRefusesBadArgumentsAndLongPaths)
{
    // Each call breaks one argument: an unknown folder, an extra bit beside a valid folder, a
    // token, an unknown path type and a null buffer.
    EXPECT_EQ(folderPath(999), (FolderPath{E_INVALIDARG, ""}));
    EXPECT_EQ(folderPath(CSIDL_APPDATA | 0x0100), (FolderPath{E_INVALIDARG, ""}));
    EXPECT_EQ(folderPath(CSIDL_APPDATA, reinterpret_cast<HANDLE>(1)), (FolderPath{E_INVALIDARG, ""}));
    EXPECT_EQ(folderPath(CSIDL_APPDATA, nullptr, 7), (FolderPath{E_INVALIDARG, ""}));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);

    // The deep folder need not be created, because the data folder is named without checking that
    // it exists. The failure is therefore about length alone and has its own code.
    std::string deep = tmp.path().string();
    while (deep.size() < MAX_PATH + 10)
        deep += "/abcdefghij";
    env.set("XDG_DATA_HOME", deep);
    EXPECT_EQ(folderPath(CSIDL_APPDATA), (FolderPath{HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE), ""}));
}

TEST(ShellAllocator, AllocatesFreesAndAnswersForItsInterfaces)
{
    LPMALLOC allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    void* block = allocator->Alloc(64);
    ASSERT_NE(block, nullptr);
    allocator->Free(block);
    void* same = nullptr;
    // A successful query adds a reference, which the first Release gives back. The last Release
    // matches SHGetMalloc, so the allocator is still held for the query in between.
    EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &same), S_OK);
    EXPECT_EQ(same, allocator);
    allocator->Release();
    EXPECT_EQ(allocator->QueryInterface(IID_IShellFolder, &same), E_NOINTERFACE);
    // A failed query must clear the pointer, which still held the allocator from the query before.
    EXPECT_EQ(same, nullptr);
    allocator->Release();

    IShellFolder* desktop = reinterpret_cast<IShellFolder*>(1);
    EXPECT_TRUE(FAILED(SHGetDesktopFolder(&desktop)));
    EXPECT_EQ(desktop, nullptr);
}

} // namespace

namespace {

// Starts `file` with ShellExecuteExW and a process handle.
HANDLE startProgram(const std::string& file, const std::string& parameters, const std::string& folder)
{
    // The structure stores bare pointers, so these strings must stay alive until ShellExecuteExW
    // has returned.
    std::u16string wfile = w(file), wparameters = w(parameters), wfolder = w(folder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Without this flag no process handle is handed back. The caller owns the returned handle and
    // has to close it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = wfile.c_str();
    info.lpParameters = wparameters.c_str();
    // An empty folder name is passed as null, meaning no particular folder was asked for.
    info.lpDirectory = folder.empty() ? nullptr : wfolder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        // On failure hInstApp holds an error code of at most 32, on success a value above it.
        // Checking it here covers each test that starts a program this way.
        EXPECT_LE(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
        return nullptr;
    }
    EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    return info.hProcess;
}

} // namespace

TEST(ShellExecuteEx, StartsAnExecutableWithSplitParametersInItsFolderAndReportsItsExit)
{
    testsupport::TempDir dir;
    // A descriptor opened without close-on-exec does not reach the child.
    const int held = ::open(dir.write("held.txt", "x").c_str(), O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which a child has anyway, so the check for
    // inheritance needs a higher number.
    ASSERT_GE(held, 3);
    // The script writes its working folder, then its argument count and first two arguments, then
    // a third line only if the held descriptor is open in it. It ends with 7 so that the exit code
    // is recognisable.
    std::string script =
        dir.write("tool", "#!/bin/sh\npwd > out.txt\necho \"$#|$1|$2\" >> out.txt\n[ -e /proc/self/fd/" +
                              std::to_string(held) + " ] && echo inherited >> out.txt\nexit 7\n");
    ::chmod(script.c_str(), 0700);
    fs::create_directory(dir.path() / "work");
    const std::string work = (dir.path() / "work").string();

    // The ".exe" name maps to the file without the extension.
    HANDLE process = startProgram(dir.file("tool.exe"), "12  a/b", work);
    ASSERT_NE(process, nullptr);
    EXPECT_GT(GetProcessId(process), 0u);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(TerminateProcess(process, 1)); // already ended
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(process));

    // out.txt is a relative name in the script, so finding it in the work folder already shows
    // where the program ran.
    std::ifstream in(work + "/out.txt");
    std::string folderLine, argumentLine;
    std::getline(in, folderLine);
    std::getline(in, argumentLine);
    // Both sides are resolved because the shell may print the folder with links resolved while the
    // test's own path still contains them.
    EXPECT_EQ(fs::canonical(folderLine), fs::canonical(work));
    EXPECT_EQ(argumentLine, "2|12|a/b"); // runs of blanks separate, no empty argument
    std::string rest;
    // A third line would be "inherited", meaning the descriptor had reached the child.
    EXPECT_FALSE(std::getline(in, rest)) << rest;
    ::close(held);
}

TEST(ShellExecuteEx, TerminatesARunningProcessWithTheGivenCode)
{
    // The program sleeps far longer than the test runs, so it can end in time only by being
    // terminated.
    HANDLE process = startProgram("/bin/sleep", "30", "");
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    // The query succeeds for a running process too and reports STILL_ACTIVE, so its success does
    // not mean the process has ended.
    EXPECT_EQ(code, STILL_ACTIVE);
    // A wait that runs out must leave the process running, or the termination below would have
    // nothing to end.
    EXPECT_EQ(WaitForSingleObject(process, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(process, 9));
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    // The code given to TerminateProcess is what the handle reports, as if the program had exited
    // with it itself.
    EXPECT_EQ(code, 9u);
    CloseHandle(process);
}

TEST(ShellExecuteEx, ReportsMissingProgramsAndBadHandles)
{
    testsupport::TempDir dir;
    // Neither the ".exe" name nor the name without its extension exists here, so no process is
    // started and no handle comes back.
    EXPECT_EQ(startProgram(dir.file("missing.exe"), "x", ""), nullptr);
    EXPECT_EQ(GetProcessId(nullptr), 0u);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
    EXPECT_FALSE(TerminateProcess(nullptr, 1));
    // Read straight after TerminateProcess, since another call in between could replace the last
    // error.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}
