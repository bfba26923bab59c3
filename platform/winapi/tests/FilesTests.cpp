/*
 * Exercises the Windows file functions on a POSIX system: opening, reading, seeking, folders,
 * attributes, searching, moving and copying. Tests built on the fixture get a fresh temporary
 * folder, prepare it with plain std::filesystem or POSIX calls, run the Windows call on a UTF-16
 * path, then check the disk again from the POSIX side. The last error is part of the expected
 * result, so it is read straight after the call under test, before another Windows call can change
 * it. One test leaves the disk out and registers its own I/O object, to show that handle calls are
 * dispatched to whatever object the handle stands for.
 */
#include "base/KernelObject.h"
#include "base/Text.h"
#include "testsupport/TempDir.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace winapi;
namespace fs = std::filesystem;

namespace {

std::u16string w(const std::string& text)
{
    return detail::toUtf16(text);
}

// GoogleTest builds a new fixture for each test, so files made in one test are not seen by
// another. Names passed to the helpers are relative to the temporary folder.
class FilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return tmp.file(name); }
    std::u16string wpath(const std::string& name) const { return w(tmp.file(name)); }
    void makeFolder(const std::string& name) const { fs::create_directories(tmp.path() / name); }
    // The target is stored exactly as given and need not exist, which is how the dangling link is
    // made. Callers pass absolute targets from path(), since a relative one would be resolved from
    // the folder holding the link.
    void link(const std::string& target, const std::string& name) const
    {
        fs::create_symlink(target, tmp.path() / name);
    }
    // Uses lstat, so a link would report its own inode and not that of its target. A failed lstat
    // goes unreported and yields 0 from the zeroed struct.
    ino_t inode(const std::string& name) const
    {
        struct stat st {};
        ::lstat(path(name).c_str(), &st);
        return st.st_ino;
    }

    // Returns the raw result, INVALID_HANDLE_VALUE included, and the caller must close a valid
    // handle. Sharing is granted for reading and writing so that a test can hold two handles on
    // one file.
    HANDLE open(const std::string& name, DWORD access, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) const
    {
        return CreateFileW(wpath(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           disposition, flags, nullptr);
    }

    testsupport::TempDir tmp;
};

// A handle for ReadWriteSeek tests, closed at the end.
struct Handle {
    // Owned by this struct, and a failed open may be stored too. Do not copy a Handle: both copies
    // would close the same value.
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

// --- CreateFileW -------------------------------------------------------------

struct DispositionCase {
    DWORD disposition;
    bool fileExists;
    bool opens;
    // Checked after successful opens as well, because opening a file that was already there can
    // succeed and still report ERROR_ALREADY_EXISTS.
    DWORD lastError;
    const char* contentAfter; // null: file absent afterwards
};

TEST_F(FilesTest, CreateFileDispositionsFollowWindows)
{
    // The two "always" dispositions report an existing file through the last error while still
    // returning a handle. They differ in the content: CREATE_ALWAYS empties "old" to "",
    // OPEN_ALWAYS keeps it.
    const DispositionCase cases[] = {
        {CREATE_NEW, false, true, NO_ERROR, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, NO_ERROR, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, NO_ERROR, "old"},
        {OPEN_ALWAYS, false, true, NO_ERROR, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
    };
    for (const DispositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.fileExists);
        // Each row starts from a known state: the previous row's file goes first, then "old" is
        // written only if the row wants an existing file.
        fs::remove(path("f"));
        if (c.fileExists)
            tmp.write("f", "old");
        // The last error is deliberately not reset here, so a successful open has to clear it. The
        // second row ends with ERROR_FILE_EXISTS, and the third, creating a new file, must report
        // NO_ERROR.
        HANDLE h = open("f", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(GetLastError(), c.lastError);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        if (c.contentAfter)
            EXPECT_EQ(testsupport::readFile(path("f")), c.contentAfter);
        else
            EXPECT_FALSE(fs::exists(path("f")));
    }
}

TEST_F(FilesTest, CreateFileReportsWhatIsMissingOrRefused)
{
    tmp.write("file", "x");
    makeFolder("dir");
    struct Case {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // A missing last component gives ERROR_FILE_NOT_FOUND, while a missing parent, or a parent
    // that is a file as in "file/below", gives ERROR_PATH_NOT_FOUND. The last two rows are bad
    // arguments on a file that exists: 7 is no known disposition, and TRUNCATE_EXISTING needs
    // write access.
    const Case cases[] = {
        {"missing", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"nodir/missing", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"nodir/new", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"file/below", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"dir", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"dir", 0, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"dir", GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {"file", GENERIC_READ, 7, ERROR_INVALID_PARAMETER},
        {"file", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // An empty name counts as a bad path, not as a missing file.
    EXPECT_EQ(CreateFileW(u"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, CreateFileWithoutPermissionIsAccessDenied)
{
    // Root passes permission checks, so the open below would succeed and the test would fail for
    // no good reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root is never refused by permissions";
    tmp.write("locked", "x");
    fs::permissions(path("locked"), fs::perms::none);
    EXPECT_EQ(open("locked", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, OpenWithoutAccessWorksOnFilesOnly)
{
    tmp.write("file", "x");
    // Access 0 gives a valid handle that carries no right to read. The same request on a folder is
    // refused, as the "dir" row with access 0 in the table above shows.
    Handle f{open("file", 0, OPEN_EXISTING)};
    ASSERT_NE(f.h, INVALID_HANDLE_VALUE);
    char c;
    // Starts at a nonzero value so that the check for 0 proves ReadFile resets the count even when
    // it fails.
    DWORD n = 5;
    EXPECT_FALSE(ReadFile(f.h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
}

TEST_F(FilesTest, PipePathsGoToThePipeClient)
{
    // No server listens on this name.
    EXPECT_EQ(CreateFileW(u"\\\\.\\pipe\\velmora-files-test-none", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A pipe nobody serves is reported just like a missing file.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFileWhenItsHandleCloses)
{
    HANDLE h =
        open("doomed", GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file must stay visible under its name while the handle is open; only the close removes
    // it.
    EXPECT_TRUE(fs::exists(path("doomed")));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(fs::exists(path("doomed")));
}

TEST_F(FilesTest, DeleteOnCloseSparesAFileThatTookItsName)
{
    HANDLE h = open("doomed", GENERIC_WRITE, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // After the rename the open handle still refers to the file now called "moved", while "doomed"
    // names a new one. Closing must therefore check that the name still leads to the file it
    // opened, as removing by name alone would delete the wrong file.
    fs::rename(path("doomed"), path("moved"));
    tmp.write("doomed", "another file");
    CloseHandle(h);
    EXPECT_EQ(testsupport::readFile(path("doomed")), "another file");
}

TEST_F(FilesTest, CreateFileHandlesAreNotInherited)
{
    tmp.write("file", "x");
    Handle f{open("file", GENERIC_READ, OPEN_EXISTING)};
    ASSERT_NE(f.h, INVALID_HANDLE_VALUE);
    // The descriptor behind the handle is close-on-exec.
    int found = 0;
    // Each entry here is a link named after a descriptor number and pointing at the open file, so
    // the descriptor can be found without access to the handle's internals.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload returns an empty path for an entry that cannot be read, which
        // simply does not match, instead of throwing.
        if (fs::read_symlink(entry.path(), error) == fs::path(path("file"))) {
            ++found;
            EXPECT_TRUE(::fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC);
        }
    }
    // Without this count the test would also pass if the loop had matched nothing. Exactly one
    // also shows that the open left no second descriptor behind.
    EXPECT_EQ(found, 1);
}

// --- Read, write, seek, size -------------------------------------------------

TEST_F(FilesTest, ReadWriteAndEndOfFile)
{
    Handle f{open("data", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS)};
    ASSERT_NE(f.h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(f.h, "hello", 5, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(FlushFileBuffers(f.h));
    // The write left the position at 5, so the read needs this seek. Starting at 1 leaves four
    // bytes, and a 16-byte request then succeeds with the shorter count.
    EXPECT_EQ(SetFilePointer(f.h, 1, nullptr, FILE_BEGIN), 1u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(f.h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "ello");
    EXPECT_TRUE(ReadFile(f.h, buffer, sizeof buffer, &n, nullptr)); // at the end: TRUE, 0 bytes
    EXPECT_EQ(n, 0u);
}

TEST_F(FilesTest, HandlesOpenedForOneDirectionRefuseTheOther)
{
    tmp.write("data", "abc");
    Handle reader{open("data", GENERIC_READ, OPEN_EXISTING)};
    Handle writer{open("data", GENERIC_WRITE, OPEN_EXISTING)};
    DWORD n = 7;
    char c;
    EXPECT_FALSE(WriteFile(reader.h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ReadFile(writer.h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A value that was never handed out as a handle gives ERROR_INVALID_HANDLE, unlike a real
    // handle that lacks the right, which gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Any I/O object behind a handle (a pipe end, say) gets the calls.
class RecordingIo : public detail::IoObject {
public:
    // Hands out at most three bytes whatever the buffer size, so the 8-byte request in the test
    // comes back as 3 and "abc".
    BOOL read(void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override
    {
        *done = size < 3 ? size : 3;
        std::memcpy(buffer, "abc", *done);
        return TRUE;
    }
    BOOL write(const void* data, DWORD size, DWORD* done, OVERLAPPED*) override
    {
        written.append(static_cast<const char*>(data), size);
        *done = size;
        return TRUE;
    }
    // Fails with an error that a plain file flush would hardly give, so the test can tell that
    // both the result and the last error come from this object.
    BOOL flush() override
    {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    std::string written;
};

TEST(FileIoDispatch, ReadWriteAndFlushReachTheObjectBehindTheHandle)
{
    // The test keeps its own shared pointer so that it can look into the object while the handle
    // is in use.
    auto io = std::make_shared<RecordingIo>();
    HANDLE h = detail::registerHandle(io);
    char buffer[8];
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "abc");
    EXPECT_TRUE(WriteFile(h, "xyz", 3, &n, nullptr));
    EXPECT_EQ(io->written, "xyz");
    EXPECT_FALSE(FlushFileBuffers(h));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    // Seeking is for files only.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    // The handle itself is valid, but the object behind it is not a file, and seeking reports that
    // as an invalid handle.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FilesTest, SeekMethodsAndTheirEdges)
{
    Handle f{open("data", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS)};
    DWORD n;
    WriteFile(f.h, "0123456789", 10, &n, nullptr);
    struct Case {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error;
    };
    // The rows depend on their order, since each starts where the last successful one stopped. In
    // a 10-byte file: 4, then 4 + 2 = 6, then 10 - 3 = 7. From 7, going back 8 gives -1 and fails,
    // as does 10 - 11. Then 10 + 100 = 110. Method 3 is one past FILE_END.
    const Case cases[] = {
        {4, FILE_BEGIN, 4, NO_ERROR},
        {2, FILE_CURRENT, 6, NO_ERROR},
        {-3, FILE_END, 7, NO_ERROR},
        {-8, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {-11, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {100, FILE_END, 110, NO_ERROR}, // past the end is allowed
        {0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " from " << c.method);
        // An arbitrary marker: rows expecting NO_ERROR pass only if a successful seek clears the
        // last error itself.
        SetLastError(12345);
        EXPECT_EQ(SetFilePointer(f.h, c.distance, nullptr, c.method), c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A failed seek leaves the position alone.
    EXPECT_EQ(SetFilePointer(f.h, 0, nullptr, FILE_CURRENT), 110u);
    // Writing past the end fills the gap.
    EXPECT_TRUE(WriteFile(f.h, "!", 1, &n, nullptr));
    // Preset so that the check for 0 shows the high part is really written. The size is 111: one
    // byte written at position 110.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(f.h, &high), 111u);
    EXPECT_EQ(high, 0u);
}

TEST_F(FilesTest, PositionsAndSizesBeyondFourGigabytesUseTheHighPart)
{
    Handle f{open("sparse", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS)};
    // 0x1FFFFFFFF: the low part equals INVALID_SET_FILE_POINTER, told apart by a last error of 0.
    LONG high = 1;
    SetLastError(5);
    // With a high part given, the low part counts as unsigned bits: high 1 and low 0xFFFFFFFF make
    // 0x1FFFFFFFF, not 0x100000000 minus 1.
    EXPECT_EQ(SetFilePointer(f.h, static_cast<LONG>(0xFFFFFFFF), &high, FILE_BEGIN),
              INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(high, 1);
    // Extends the file to the current position without writing data. It is an ASSERT because all
    // the later numbers rest on this size.
    ASSERT_TRUE(SetEndOfFile(f.h));
    DWORD sizeHigh = 0;
    // This low part is also the value GetFileSize returns on failure, so here too the last error
    // has to tell the two apart.
    EXPECT_EQ(GetFileSize(f.h, &sizeHigh), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(sizeHigh, 1u);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(f.h, &size));
    EXPECT_EQ(size.QuadPart, 0x1FFFFFFFFLL);

    // Without a high part the result must fit in 32 bits.
    EXPECT_EQ(SetFilePointer(f.h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    // The end lies at 0x1FFFFFFFF, which needs the high part, so a caller that passes none gets an
    // error and not a truncated position.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A negative 64-bit distance through the high part.
    high = -1;
    // High -1 and low -2 together form the 64-bit distance -2. From the end, 0x1FFFFFFFF - 2 =
    // 0x1FFFFFFFD, which comes back as high 1 and low 0xFFFFFFFD.
    EXPECT_EQ(SetFilePointer(f.h, -2, &high, FILE_END), 0xFFFFFFFDu);
    EXPECT_EQ(high, 1);
    LARGE_INTEGER move{};
    // Exactly 4 GiB back from 0x1FFFFFFFD is 0xFFFFFFFD. Setting the end there shrinks the file to
    // a size that fits in 32 bits, so GetFileSize can do without the high part.
    move.QuadPart = -0x100000000LL;
    LARGE_INTEGER now{};
    EXPECT_TRUE(SetFilePointerEx(f.h, move, &now, FILE_CURRENT));
    EXPECT_EQ(now.QuadPart, 0xFFFFFFFDLL);
    EXPECT_TRUE(SetEndOfFile(f.h));
    EXPECT_EQ(GetFileSize(f.h, nullptr), 0xFFFFFFFDu);
}

// --- Folders -----------------------------------------------------------------

TEST_F(FilesTest, TempPathFollowsTheSizeProtocol)
{
    // The return value has two meanings: with too small a buffer it is the size needed including
    // the terminator, on success the length without it. For a path of 10 characters that is 11,
    // then 10.
    DWORD needed = GetTempPathW(0, nullptr);
    ASSERT_GT(needed, 1u);
    std::u16string buffer(needed, u'?');
    EXPECT_EQ(GetTempPathW(needed - 1, buffer.data()), needed); // one short
    EXPECT_EQ(GetTempPathW(needed, buffer.data()), needed - 1);
    // Drops the terminator, so that the last character is the path's own and the whole string can
    // be compared.
    buffer.resize(needed - 1);
    EXPECT_EQ(buffer.back(), u'/');
    EXPECT_EQ(buffer, w(detail::privateTempFolder()));
    struct stat st {};
    ASSERT_EQ(::stat(detail::toUtf8(buffer).c_str(), &st), 0);
    // Only the owner may enter, list or change the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FilesTest, CreateAndRemoveDirectoryErrors)
{
    tmp.write("file", "x");
    EXPECT_TRUE(CreateDirectoryW(wpath("new").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(path("new")));

    struct Case {
        const char* name;
        DWORD error;
    };
    // A name already in use gives the same error whether a folder or a file holds it.
    for (const Case& c : {Case{"new", ERROR_ALREADY_EXISTS}, Case{"file", ERROR_ALREADY_EXISTS},
                          Case{"no/new", ERROR_PATH_NOT_FOUND}, Case{"file/new", ERROR_PATH_NOT_FOUND}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CreateDirectoryW(wpath(c.name).c_str(), nullptr));
        EXPECT_EQ(GetLastError(), c.error);
    }

    makeFolder("full/inner");
    makeFolder("target");
    tmp.write("target/kept", "x");
    link(path("target"), "link");
    // A link to a folder is refused as not being a folder, and the check on "target/kept" below
    // makes sure nothing was removed through it.
    for (const Case& c : {Case{"full", ERROR_DIR_NOT_EMPTY}, Case{"missing", ERROR_FILE_NOT_FOUND},
                          Case{"no/missing", ERROR_PATH_NOT_FOUND}, Case{"file", ERROR_DIRECTORY},
                          Case{"link", ERROR_DIRECTORY}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RemoveDirectoryW(wpath(c.name).c_str()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::exists(path("target/kept")));
    // A trailing slash is accepted. This has to come after the loop, because "full" is only
    // refused while "inner" is still in it.
    EXPECT_TRUE(RemoveDirectoryW(wpath("full/inner/").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(wpath("new").c_str()));
    EXPECT_FALSE(fs::exists(path("new")));
}

TEST_F(FilesTest, FileAttributes)
{
    tmp.write("file", "x");
    tmp.write("readonly", "x");
    // Takes the write bit from owner, group and others, since a missing write permission is what
    // shows up as the read-only attribute.
    fs::permissions(path("readonly"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    makeFolder("dir");
    link(path("file"), "filelink");
    link(path("readonly"), "readonlylink");
    link(path("dir"), "dirlink");
    link(path("gone"), "dangling");
    struct Case {
        const char* name;
        DWORD attributes;
        DWORD error;
    };
    // A link gets the reparse flag added to what its target shows: read-only for "readonlylink",
    // directory for "dirlink". A dangling link has only the flag. Ending in "/." steps through the
    // link, so "dirlink/." is a plain folder, while "file/." fails because a file cannot be
    // entered.
    const Case cases[] = {
        {"file", FILE_ATTRIBUTE_NORMAL, 0},
        {"readonly", FILE_ATTRIBUTE_READONLY, 0},
        {"dir", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"dir/.", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"dir/", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"filelink", FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"readonlylink", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"dirlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"dirlink/.", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"dangling", FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"no/missing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file/.", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset so that an expected 0 cannot be confused with an error left over from earlier
        // calls.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(wpath(c.name).c_str()), c.attributes);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(FilesTest, ReadOnlyAttributeIsTheWritePermission)
{
    tmp.write("file", "x");
    tmp.write("target", "x");
    link(path("target"), "link");
    ASSERT_TRUE(SetFileAttributesW(wpath("file").c_str(), FILE_ATTRIBUTE_READONLY));
    // The mode must be exactly 0444, with no write bit left for anyone.
    EXPECT_EQ(fs::status(path("file")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(GetFileAttributesW(wpath("file").c_str()), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(wpath("file").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(wpath("file").c_str()), FILE_ATTRIBUTE_NORMAL);

    // Through a link nothing changes: the target may lie anywhere.
    auto before = fs::status(path("target")).permissions();
    // The call reports success although it does nothing, so callers cannot tell from the result
    // that a link was skipped.
    EXPECT_TRUE(SetFileAttributesW(wpath("link").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(fs::status(path("target")).permissions(), before);

    EXPECT_FALSE(SetFileAttributesW(wpath("missing").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, DeleteFileRemovesFilesAndLinksOnly)
{
    tmp.write("file", "x");
    tmp.write("target", "x");
    tmp.write("readonly", "x");
    // POSIX lets a file be unlinked whatever its own mode, as only the folder's permission counts.
    // The refusal expected below must therefore come from a check of the attribute.
    SetFileAttributesW(wpath("readonly").c_str(), FILE_ATTRIBUTE_READONLY);
    makeFolder("dir");
    link(path("target"), "link");
    link(path("dir"), "dirlink");

    EXPECT_TRUE(DeleteFileW(wpath("file").c_str()));
    EXPECT_FALSE(fs::exists(path("file")));
    EXPECT_TRUE(DeleteFileW(wpath("link").c_str()));
    // A link to a folder is deleted as a link, and the folder stays. RemoveDirectoryW refuses such
    // a link, so this is the call that removes it.
    EXPECT_TRUE(DeleteFileW(wpath("dirlink").c_str()));
    EXPECT_TRUE(fs::exists(path("target")));
    EXPECT_TRUE(fs::is_directory(path("dir")));

    struct Case {
        const char* name;
        DWORD error;
    };
    // "file" is missing here because it was deleted above.
    for (const Case& c : {Case{"file", ERROR_FILE_NOT_FOUND}, Case{"no/file", ERROR_PATH_NOT_FOUND},
                          Case{"dir", ERROR_ACCESS_DENIED}, Case{"readonly", ERROR_ACCESS_DENIED}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DeleteFileW(wpath(c.name).c_str()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fs::exists(path("readonly")));
}

TEST_F(FilesTest, CurrentAndFullPathNames)
{
    std::u16string cwd(4096, 0);
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    ASSERT_GT(n, 0u);
    // The returned length leaves out the terminator, so the string now holds the path alone.
    cwd.resize(n);
    EXPECT_EQ(cwd, w(fs::current_path().string()));

    WCHAR buffer[512];
    LPWSTR filePart = nullptr;
    // The dots are resolved: "." vanishes and ".." cancels "b". filePart points into the buffer,
    // at the last component.
    n = GetFullPathNameW(u"/a/./b/../c.txt", 512, buffer, &filePart);
    EXPECT_EQ(std::u16string(buffer, n), u"/a/c.txt");
    EXPECT_EQ(std::u16string(filePart), u"c.txt");
    n = GetFullPathNameW(u"rel/x", 512, buffer, &filePart);
    EXPECT_EQ(std::u16string(buffer, n), cwd + u"/rel/x");
    // A path ending in a slash keeps it, giving 5 characters, and has no file part, so the pointer
    // left from the call before must be reset to null.
    EXPECT_EQ(GetFullPathNameW(u"/a/b/", 512, buffer, &filePart), 5u);
    EXPECT_EQ(filePart, nullptr);
    EXPECT_EQ(GetFullPathNameW(u"/a/b", 3, buffer, nullptr), 5u); // needed, with terminator
    // The root folder stands in for the Windows directory, and the length 1 does not count the
    // terminator.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 512), 1u);
    EXPECT_EQ(std::u16string(buffer), u"/");
}

// --- Find ----------------------------------------------------------------------

TEST_F(FilesTest, FindListsEntriesAsLstatSeesThem)
{
    tmp.write("a.txt", "12345");
    tmp.write("B.TXT", "");
    tmp.write("c.log", "x");
    makeFolder("sub");
    link(path("sub"), "sublink");
    link(path("a.txt"), "alink");
    // Access and write time are both set to half a second after the epoch, so the check also
    // covers fractions of a second.
    const struct timespec times[2] = {{0, 500000000}, {0, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("c.log").c_str(), times, 0), 0);

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((wpath("") + u"*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::map<std::u16string, WIN32_FIND_DATAW> found;
    // FindFirstFileW has already filled in the first entry, so it must be stored before the next
    // one is fetched.
    do
        found[data.cFileName] = data;
    while (FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));

    // Six entries made above plus "." and "..".
    EXPECT_EQ(found.size(), 8u);
    EXPECT_EQ(found[u"."].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[u".."].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[u"sub"].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[u"sublink"].dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT); // never a folder
    EXPECT_EQ(found[u"alink"].dwFileAttributes, FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(found[u"a.txt"].dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(found[u"a.txt"].nFileSizeLow, 5u);
    EXPECT_EQ(found[u"a.txt"].nFileSizeHigh, 0u);
    // 1970-01-01 00:00:00.5 UTC in 100 ns units since 1601.
    EXPECT_EQ(found[u"c.log"].ftLastWriteTime.dwHighDateTime, 0x019DB1DEu);
    // Half a second is 5,000,000 units of 100 ns, and adding it does not carry into the high word.
    EXPECT_EQ(found[u"c.log"].ftLastWriteTime.dwLowDateTime, 0xD53E8000u + 5000000u);
}

TEST_F(FilesTest, FindPatterns)
{
    tmp.write("a.txt", "");
    tmp.write("B.TXT", "");
    tmp.write("c.log", "");
    tmp.write("noext", "");
    struct Case {
        const char* pattern;
        std::set<std::u16string> names;
    };
    // Matching ignores case, so "*.txt" finds "B.TXT". "*.*" also matches names without a dot,
    // such as "noext", and a pattern without wildcards finds just that name. Results are compared
    // as sets because the order of a folder listing is not fixed.
    const Case cases[] = {
        {"*.txt", {u"a.txt", u"B.TXT"}},
        {"?.LOG", {u"c.log"}},
        {"*.*", {u".", u"..", u"a.txt", u"B.TXT", u"c.log", u"noext"}},
        {"no*", {u"noext"}},
        {"noext", {u"noext"}},
        {"*x*", {u"a.txt", u"B.TXT", u"noext"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(wpath(c.pattern).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        std::set<std::u16string> names;
        do
            names.insert(data.cFileName);
        while (FindNextFileW(find, &data));
        FindClose(find);
        EXPECT_EQ(names, c.names);
    }

    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(wpath("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(wpath("missing").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(wpath("nodir/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x7777)));
}

TEST_F(FilesTest, FindSkipsEntriesDeletedDuringTheWalk)
{
    tmp.write("xa", "");
    tmp.write("xb", "");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wpath("x?").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Either file may be listed first, so the one not yet returned is deleted. The search must
    // then end normally, even if it had read that name earlier.
    fs::remove(path(std::u16string(data.cFileName) == u"xa" ? "xb" : "xa"));
    EXPECT_FALSE(FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
}

// --- Move and copy -------------------------------------------------------------

TEST_F(FilesTest, MoveFileNeverReplaces)
{
    tmp.write("src", "new");
    tmp.write("dst", "old");
    EXPECT_FALSE(MoveFileW(wpath("src").c_str(), wpath("dst").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(testsupport::readFile(path("src")), "new");
    EXPECT_EQ(testsupport::readFile(path("dst")), "old");

    EXPECT_TRUE(MoveFileW(wpath("src").c_str(), wpath("moved").c_str()));
    EXPECT_FALSE(fs::exists(path("src")));
    EXPECT_EQ(testsupport::readFile(path("moved")), "new");

    makeFolder("dir/inner");
    // A folder moves with its contents.
    EXPECT_TRUE(MoveFileW(wpath("dir").c_str(), wpath("dir2").c_str()));
    EXPECT_TRUE(fs::is_directory(path("dir2/inner")));

    EXPECT_FALSE(MoveFileW(wpath("missing").c_str(), wpath("x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(wpath("moved").c_str(), wpath("no/x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, MoveFileExReplacesInOneRename)
{
    tmp.write("src", "new");
    tmp.write("dst", "old");
    // Taken before the move, since the name "src" is gone afterwards.
    const ino_t source = inode("src");
    EXPECT_TRUE(MoveFileExW(wpath("src").c_str(), wpath("dst").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(testsupport::readFile(path("dst")), "new");
    EXPECT_EQ(inode("dst"), source); // renamed, not copied
    EXPECT_FALSE(fs::exists(path("src")));

    // Folders and read-only files are not replaced.
    tmp.write("src", "x");
    makeFolder("dir");
    tmp.write("readonly", "kept");
    SetFileAttributesW(wpath("readonly").c_str(), FILE_ATTRIBUTE_READONLY);
    // A POSIX rename would replace a read-only file without complaint, so that refusal needs a
    // check before the rename.
    for (const char* target : {"dir", "readonly"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(MoveFileExW(wpath("src").c_str(), wpath(target).c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(testsupport::readFile(path("readonly")), "kept");
    // Without the replace flag an existing target is refused, as with MoveFileW.
    EXPECT_FALSE(MoveFileExW(wpath("src").c_str(), wpath("dst").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(FilesTest, MoveAcrossFileSystems)
{
    struct stat here {
    }, there{};
    if (::stat("/dev/shm", &there) != 0 || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    ::stat(tmp.path().c_str(), &here);
    if (here.st_dev == there.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    // This folder lies outside the fixture's temporary one. The process id keeps test runs going
    // on at the same time apart.
    std::string other = "/dev/shm/velmora-files-test-" + std::to_string(::getpid());
    fs::create_directory(other);
    tmp.write("src", "payload");
    tmp.write("dst", "old");
    makeFolder("dir");

    // A rename cannot cross file systems, so the file has to be copied and the source removed. For
    // a folder this is not done, and the move fails with ERROR_NOT_SAME_DEVICE.
    EXPECT_TRUE(MoveFileW(wpath("src").c_str(), w(other + "/moved").c_str()));
    EXPECT_EQ(testsupport::readFile(other + "/moved"), "payload");
    EXPECT_FALSE(fs::exists(path("src")));

    EXPECT_FALSE(MoveFileW(wpath("dir").c_str(), w(other + "/dir").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);

    // MoveFileExW crosses file systems only when MOVEFILE_COPY_ALLOWED is given. The refused call
    // must leave the source in place, as the next one moves it.
    EXPECT_FALSE(MoveFileExW(w(other + "/moved").c_str(), wpath("dst").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileExW(w(other + "/moved").c_str(), wpath("dst").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(testsupport::readFile(path("dst")), "payload");
    EXPECT_FALSE(fs::exists(other + "/moved"));
    // The fixture does not know this folder, so it is removed by hand.
    fs::remove_all(other);
}

TEST_F(FilesTest, CopyFile)
{
    tmp.write("src", "content");
    // An extra execute bit makes the mode differ from that of a newly written file, so the
    // comparison below shows that the mode was copied.
    fs::permissions(path("src"), fs::perms::owner_exec, fs::perm_options::add);
    tmp.write("dst", "old");

    // TRUE means fail if the target exists. The error is ERROR_FILE_EXISTS here, whereas MoveFileW
    // reports ERROR_ALREADY_EXISTS for the same situation.
    EXPECT_FALSE(CopyFileW(wpath("src").c_str(), wpath("dst").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(testsupport::readFile(path("dst")), "old");

    EXPECT_TRUE(CopyFileW(wpath("src").c_str(), wpath("dst").c_str(), FALSE));
    EXPECT_EQ(testsupport::readFile(path("dst")), "content");
    EXPECT_TRUE(CopyFileW(wpath("src").c_str(), wpath("fresh").c_str(), TRUE));
    EXPECT_EQ(fs::status(path("fresh")).permissions(), fs::status(path("src")).permissions());
    EXPECT_EQ(fs::last_write_time(path("fresh")), fs::last_write_time(path("src")));

    makeFolder("dir");
    struct Case {
        const char* from;
        const char* to;
        DWORD error;
    };
    for (const Case& c :
         {Case{"missing", "x", ERROR_FILE_NOT_FOUND}, Case{"src", "no/x", ERROR_PATH_NOT_FOUND},
          Case{"dir", "x", ERROR_ACCESS_DENIED}, Case{"src", "dir", ERROR_ACCESS_DENIED}}) {
        SCOPED_TRACE(c.from);
        EXPECT_FALSE(CopyFileW(wpath(c.from).c_str(), wpath(c.to).c_str(), FALSE));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Nothing but what was asked for is left in the folder.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        names.insert(entry.path().filename().string());
    // "x" was the target of two failed copies and must not exist, nor may any temporary file
    // remain.
    EXPECT_EQ(names, (std::set<std::string>{"src", "dst", "fresh", "dir"}));
}

} // namespace
