// The facade's system name and version, user, special folders, module
// versions, item ID lists and shell open.

#include "winapi/advapi32.h"

#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "orvo/win32/CRegistryValueStore.h"
#include "orvo/win32/CSystem.h"

#include "winapi/shell32.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>
#include <testsupport/TempDir.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace orvo::test {
namespace {

namespace fs = std::filesystem;
using win32::CSystem;

using testsupport::utf8;

String str(const std::string& text)
{
    return String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The placeholder equals no expected path, so a null URI shows up as a failed comparison instead
// of a crash.
std::string pathOf(const P<IURI>& uri)
{
    return uri ? utf8(getPathes()->uriToPath(uri.get(), false)) : "<null>";
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    void set(const char* name, const std::string& value)
    {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name)
    {
        remember(name);
        ::unsetenv(name);
    }
    // An empty optional means that the variable did not exist before. It is removed again, because
    // setting it to an empty string would be a different state.
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : m_old) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // Keeps the value from before the first change only. If a test sets HOME after SetUp has done
    // so, the second call finds the name and returns, and the destructor still restores the value
    // from outside the test.
    void remember(const char* name)
    {
        if (m_old.count(name))
            return;
        const char* old = std::getenv(name);
        m_old[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_old;
};

class SystemShellTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are built, so the facade already exists when these
    // variables change. The folder tests therefore rely on its lookups reading the environment at
    // the call, not at construction.
    void SetUp() override
    {
        winapi::SetRegistryStorePath(m_dir.file("registry.db").c_str());
        // The XDG folders of these tests, all below the temporary folder.
        fs::create_directories(m_dir.path() / "config");
        m_env.set("HOME", m_dir.path().string());
        m_env.set("XDG_CONFIG_HOME", (m_dir.path() / "config").string());
        m_env.set("XDG_DATA_HOME", (m_dir.path() / "data").string());
    }
    // Points the registry away from this test's store while the temporary folder still exists; the
    // members are destroyed after this.
    void TearDown() override { winapi::SetRegistryStorePath(m_dir.file("after-test.db").c_str()); }

    // Writes user-dirs.dirs with the given entries ("XDG_DOCUMENTS_DIR" ...).
    void setUserDirs(const std::map<std::string, std::string>& folders)
    {
        // Opening the file truncates it, so each call replaces the earlier entries and an empty
        // map leaves an empty file. The folders named are created too. An entry becomes a line
        // such as XDG_MUSIC_DIR="/tmp/x/Music".
        std::ofstream out(m_dir.path() / "config" / "user-dirs.dirs");
        for (const auto& [key, folder] : folders) {
            fs::create_directories(folder);
            out << key << "=\"" << folder << "\"\n";
        }
    }
    std::string folder(const std::string& name) const { return (m_dir.path() / name).string(); }

    // Members are destroyed in reverse order: the facade goes first, then the environment is
    // restored, and the folder goes last.
    testsupport::TempDir m_dir;
    EnvironmentGuard m_env;
    P<CSystem> system = createObject<CSystem>();
};

TEST_F(SystemShellTest, OperatingSystemNameIsTheRealOne)
{
    struct ::utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    const std::string expected = std::string(names.sysname) + " " + names.release;
    EXPECT_EQ(utf8(system->getOSName()), expected);
    OSVersion version;
    system->getOSVersion(version);
    EXPECT_EQ(utf8(version.name), expected);
    EXPECT_TRUE(version.isNT);
    EXPECT_EQ(version.platformId, winapi::VER_PLATFORM_WIN32_NT);
    EXPECT_TRUE(system->isWindowsNT());
    EXPECT_TRUE(system->isWindowsXPOrLater());
}

TEST_F(SystemShellTest, UserNameInItsDomainForm)
{
    struct ::passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    std::string name = utf8(system->getUserName());
    const std::string suffix = std::string("\\") + user->pw_name;
    // Strictly greater, so that something must stand before the backslash: for a user "ann" the
    // suffix has 4 characters and the full name needs at least 5.
    ASSERT_GT(name.size(), suffix.size());
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
}

TEST_F(SystemShellTest, CurrentAndSystemFolders)
{
    EXPECT_EQ(pathOf(system->getCurrentFolder()), fs::current_path().string() + "/");
    EXPECT_EQ(pathOf(system->getWindowsFolder()), "/");
}

TEST_F(SystemShellTest, SpecialFoldersComeFromXdg)
{
    setUserDirs({{"XDG_DOCUMENTS_DIR", folder("Docs")},
                 {"XDG_MUSIC_DIR", folder("Music")},
                 {"XDG_DESKTOP_DIR", folder("Desk")}});
    fs::create_directories(folder("data"));
    // Folder URIs end with a separator although the entries in user-dirs.dirs have none. Kind 0 is
    // documents and 1 is music; 3 has no entry in this setup and 9 gets the same fallback.
    EXPECT_EQ(pathOf(system->getDocumentsFolder(0)), folder("Docs") + "/");
    EXPECT_EQ(pathOf(system->getDocumentsFolder(1)), folder("Music") + "/");
    // Without a folder of the kind: the documents folder.
    EXPECT_EQ(pathOf(system->getDocumentsFolder(3)), folder("Docs") + "/");
    EXPECT_EQ(pathOf(system->getDocumentsFolder(9)), folder("Docs") + "/");
    EXPECT_EQ(pathOf(system->getDesktopFolder()), folder("Desk") + "/");
    EXPECT_EQ(pathOf(system->getApplicationDataFolder()), folder("data") + "/");
    // An unknown folder number gives a null URI here, unlike the kinds above, which fall back to
    // the documents folder.
    EXPECT_FALSE(system->getSpecialFolderURI(999));
}

TEST_F(SystemShellTest, RegistryValuesStandInForMissingFolders)
{
    // No desktop folder.
    setUserDirs({});
    // Neither source names a desktop folder yet. The same call succeeds below once the registry
    // value is written, so a failed lookup must not be remembered.
    EXPECT_FALSE(system->getDesktopFolder());
    const char16_t* shellFoldersKey =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    {
        // The inner block lets go of the store before the facade reads the key.
        P<win32::CRegistryValueStore> shellFolders = createObject<win32::CRegistryValueStore>(
            winapi::HKEY_CURRENT_USER, shellFoldersKey, IValueStore::kOpenWrite);
        shellFolders->setString("Desktop", str(folder("desk")));
        // Stored with its separator and read back unchanged below, as readRegistryString() returns
        // plain text. The desktop value is stored without one, and getDesktopFolder() adds it.
        shellFolders->setString("Local AppData", str(folder("local") + "/"));
    }
    EXPECT_EQ(pathOf(system->getDesktopFolder()), folder("desk") + "/");
    EXPECT_EQ(utf8(system->readRegistryString(winapi::HKEY_CURRENT_USER, shellFoldersKey, "Local AppData",
                                              String(null))),
              folder("local") + "/");
    // The data folder is known even before it exists.
    EXPECT_EQ(pathOf(system->getApplicationDataFolder()), folder("data") + "/");
    // The default covers two cases: a key that does not exist, and further down an existing key
    // without the value.
    EXPECT_EQ(
        utf8(system->readRegistryString(winapi::HKEY_CURRENT_USER, u"Software\\Missing", "x", "fallback")),
        "fallback");
    EXPECT_EQ(
        utf8(system->readRegistryString(winapi::HKEY_CURRENT_USER, shellFoldersKey, "None", "fallback")),
        "fallback");
}

TEST_F(SystemShellTest, ModuleVersions)
{
    // Major version in the upper 16 bits, minor in the lower: 0x60001 is 6.1. That is why the
    // check for 6.1 below holds and the one for 6.2 fails. A module that cannot be found gives 0.
    EXPECT_EQ(system->getDllVersion("shell32.dll"), 0x60001u);
    EXPECT_EQ(system->getDllVersion("no-such-module.dll"), 0u);
    EXPECT_EQ(system->getShell32Version(), 0x60001u);
    EXPECT_EQ(system->getShlwapiVersion(), 0x60000u);
    EXPECT_TRUE(system->isShell32VersionAtLeast(6, 1));
    EXPECT_FALSE(system->isShell32VersionAtLeast(6, 2));
    EXPECT_TRUE(system->isComctl32VersionAtLeast(5, 80));
    EXPECT_FALSE(system->isComctl32VersionAtLeast(7, 0));
}

// A list of items with the given payloads, from the shell allocator.
winapi::LPITEMIDLIST makeList(CSystem* system, const std::vector<std::string>& items)
{
    std::string bytes;
    for (const std::string& item : items) {
        // The size counts its own two bytes: "bc" is stored as 4 followed by the two letters. The
        // list {"a", "bc"} takes 3 + 4 bytes and 2 for the closing zero size, 9 in all.
        auto size = static_cast<std::uint16_t>(item.size() + 2);
        bytes.append(reinterpret_cast<const char*>(&size), 2);
        bytes += item;
    }
    bytes.append(2, '\0');
    // Taken from the shell allocator because the tests release each list with freeShellMemory().
    // The caller owns the result.
    void* list = system->allocShellMemory(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(list, bytes.data(), bytes.size());
    return static_cast<winapi::LPITEMIDLIST>(list);
}

// Walks the list by the sizes until it meets a size of zero, so the list must be non-null and
// terminated. Every other size includes its own two bytes and has to be at least 2.
std::vector<std::string> itemsOf(winapi::LPCITEMIDLIST list)
{
    std::vector<std::string> items;
    const auto* bytes = reinterpret_cast<const char*>(list);
    for (;;) {
        std::uint16_t size;
        // Copied rather than read through a pointer, since items can start at odd offsets: after
        // "a", of size 3, the next one begins at byte 3.
        std::memcpy(&size, bytes, 2);
        if (size == 0)
            return items;
        items.emplace_back(bytes + 2, size - 2u);
        bytes += size;
    }
}

TEST_F(SystemShellTest, ItemIdListsSplitAndCopy)
{
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> parent;
        std::string last;
    };
    // The edges are a list without items, where both halves come out empty, and a single item,
    // where the parent is an empty but still valid list.
    const Case cases[] = {
        {{}, {}, ""},
        {{"one"}, {}, "one"},
        {{"a", "bc", "def"}, {"a", "bc"}, "def"},
    };
    for (const Case& c : cases) {
        winapi::LPITEMIDLIST list = makeList(system.get(), c.items);
        winapi::LPITEMIDLIST last = nullptr;
        winapi::LPITEMIDLIST parent = system->splitItemIdList(list, &last);
        EXPECT_EQ(itemsOf(parent), c.parent);
        // An empty text in the case stands for a list without items, so a case cannot use an item
        // with an empty payload as its last one.
        EXPECT_EQ(itemsOf(last),
                  c.last.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.last});
        // Copied after the split, so this also shows that splitting left the source list whole.
        winapi::LPITEMIDLIST copy = system->copyItemIdList(list);
        EXPECT_EQ(itemsOf(copy), c.items);
        // Four separate blocks: neither half of the split nor the copy shares memory with the
        // source list, and the caller frees each one.
        for (void* block : {static_cast<void*>(list), static_cast<void*>(last), static_cast<void*>(parent),
                            static_cast<void*>(copy)})
            system->freeShellMemory(block);
    }
}

TEST_F(SystemShellTest, ItemIdListOfASpecialFolderGivesItsPath)
{
    setUserDirs({{"XDG_PICTURES_DIR", folder("Pics")}});
    winapi::PIDLIST_ABSOLUTE list = nullptr;
    ASSERT_EQ(winapi::SHGetSpecialFolderLocation(nullptr, winapi::CSIDL_MYPICTURES, &list), winapi::S_OK);
    // There is no shell namespace to tell folders, so no separator is added.
    EXPECT_EQ(utf8(system->getPathFromItemIdList(list, true)), folder("Pics"));
    EXPECT_EQ(pathOf(system->getURIFromItemIdList(list, false)), folder("Pics"));
    EXPECT_EQ(system->bindToFolder(list, winapi::IID_IShellFolder), nullptr);
    // Starts as a non-null dummy that is never dereferenced, so the check below proves that the
    // failed call wrote null.
    winapi::LPITEMIDLIST last = reinterpret_cast<winapi::LPITEMIDLIST>(1);
    EXPECT_EQ(system->bindToParentFolder(list, winapi::IID_IShellFolder, &last), nullptr);
    EXPECT_EQ(last, nullptr);
    system->freeShellMemory(list);
}

TEST_F(SystemShellTest, ShellOpenHandsThePathOverAsOneArgument)
{
    // An opener of our own records its arguments.
    fs::path bin = m_dir.path() / "bin";
    fs::create_directories(bin);
    const std::string record = folder("record.txt");
    {
        std::ofstream script(bin / "xdg-open");
        // Records the argument count and the first argument. Writing to a .part file and renaming
        // it means that the waiting loop cannot see the record half written.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << ".part'\nmv '" << record
               << ".part' '" << record << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The test's folder comes first so that its opener is found before an installed one; the old
    // entries stay because the script needs mv.
    m_env.set("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));

    // The name holds spaces, a semicolon, a command substitution and quotes. A shell that parsed
    // it would split the text and run touch, leaving a file named "hacked".
    const std::string file = folder("a file; $(touch hacked) 'x'.txt");
    std::ofstream(file) << "x";
    system->shellOpen(pathToURI(str(file)).get());

    // The opener runs on its own; wait for its record (a failure guard only).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record));
    // The leading 1 is the argument count: the whole name arrived as one argument with each
    // character intact.
    EXPECT_EQ(testsupport::readFile(record), "1\n" + file + "\n");
    // Looks in the temporary folder and in the current one, as touch would create the file
    // wherever the command ran.
    EXPECT_FALSE(fs::exists(m_dir.path() / "hacked"));
    EXPECT_FALSE(fs::exists("hacked"));
}

} // namespace
} // namespace orvo::test
