/*
 * Checks how settings pass between a CAppSettings object, its owner and a registry key held in a
 * file. Tests either write raw values and load them, or save and then look at the raw values, so
 * reading and writing can be judged apart; others go both ways, partly through a child process.
 * The fixture points the registry store and the protection key at files in a temporary folder, and
 * children inherit those paths through the environment. A fake owner takes the part of the
 * application, holding the aspect ratio and passing language changes back to the settings.
 */
#include "halv/AppSettings.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "winapi/RegistryKey.h"
#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using winapi::BYTE;

// The same key in two notations: load and save take the path without a root, while
// RegistryKey::fromName is given the root as part of the name.
const wxString kKeyPath = "Software\\Corvanta\\Corvanta Velmora";
const std::u16string kUserKey = u"HKEY_CURRENT_USER\\Software\\Corvanta\\Corvanta Velmora";
const std::u16string kMachineKey = u"HKEY_LOCAL_MACHINE\\Software\\Corvanta\\Corvanta Velmora";

// Aspect ratio and language go through the owner during load and save. A language change is passed
// on to the settings, so getLanguage shows it, and is also recorded, so a test can see that none
// took place. The owner keeps a reference, so the settings object has to be declared first and
// outlive it.
class FakeOwner : public halv::IAppSettingsOwner {
public:
    explicit FakeOwner(halv::CAppSettings& settings) : m_settings(settings) {}
    std::int32_t getAspectRatio() const override { return aspect; }
    void setAspectRatio(std::int32_t value) override { aspect = value; }
    void setLanguage(const wxString& code) override
    {
        m_settings.setLanguageCode(code);
        switches.push_back(code);
    }

    // Starts at 1, so a 2 after loading must have come from load.
    std::int32_t aspect = 1;
    std::vector<wxString> switches;

private:
    halv::CAppSettings& m_settings;
};

// Every test gets its own registry store and protection key.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = m_dir.file("registry.db");
        // The variables serve the child processes, which have to open the same store and use the
        // same key file to read what was saved here. The call at the end sets the path for this
        // process.
        setenv("VELMORA_REGISTRY_DB", m_store.c_str(), 1);
        setenv("VELMORA_KEY_FILE", m_dir.file("protection.key").c_str(), 1);
        winapi::SetRegistryStorePath(m_store.c_str());
    }
    // Resets the path before m_dir is destroyed. The environment variables stay set until the next
    // SetUp overwrites them.
    void TearDown() override { winapi::SetRegistryStorePath(nullptr); }

    // Also called just for its effect, to make sure the key exists. It uses EXPECT_TRUE because
    // ASSERT_TRUE cannot be used in a function that returns a value.
    static winapi::RegistryKey userKey()
    {
        winapi::RegistryKey key = winapi::RegistryKey::fromName(kUserKey);
        EXPECT_TRUE(key.create());
        return key;
    }

    testsupport::TempDir m_dir;
    std::string m_store;
};

TEST_F(AppSettingsTest, FirstStartKeepsTheDefaultsAndTheSystemLanguage)
{
    // A machine-wide default that differs from the preset "en-us" is put in place, so that
    // consulting it would show up as a recorded switch.
    winapi::RegistryKey machine = winapi::RegistryKey::fromName(kMachineKey);
    ASSERT_TRUE(machine.create());
    ASSERT_TRUE(machine.setValue(u"defaultLangID", u"de-de"));

    // The order matters: the round without a key has to come first, because the key made for the
    // second round stays in the store.
    for (const bool emptyKey : {false, true}) {
        if (emptyKey)
            userKey();
        halv::CAppSettings settings;
        // Set before load, as a language found on the system would be. Load must leave it as it
        // is.
        settings.setLanguageCode("en-us");
        FakeOwner owner(settings);
        settings.load(kKeyPath, owner);
        EXPECT_EQ(settings.getGlobalPictureDuration(), 30);
        EXPECT_EQ(settings.getGlobalElementDuration(), 15);
        EXPECT_EQ(settings.getGlobalFadeInOutDuration(), 1);
        EXPECT_FALSE(settings.getDisplaySafeZone());
        EXPECT_EQ(settings.getLastQualitySliderPosition(), 50);
        EXPECT_EQ(settings.getAutosaveInterval(), 5);
        EXPECT_EQ(settings.getSinglePictureDuration(), 3.0);
        EXPECT_EQ(settings.getSingleTransitionDuration(), 2.5);
        // The pair (-1, -1) stands for "nothing stored", for the size as well as for the position.
        EXPECT_EQ(settings.getLastWindowSize(), wxSize(-1, -1));
        EXPECT_EQ(settings.getLastWindowPosition(), wxPoint(-1, -1));
        EXPECT_EQ(settings.getLastSashPosition(), -1);
        EXPECT_TRUE(settings.getHardwareSupport());
        EXPECT_TRUE(settings.getLastAddMenuState());
        EXPECT_TRUE(settings.getLastFadeInOut());
        EXPECT_FALSE(settings.getLastKenBurns());
        EXPECT_TRUE(settings.getLastRandomPlugins().empty());
        EXPECT_EQ(settings.getLastEncodedFileSaveDir().GetFullPath(),
                  wxFileName::DirName(wxGetHomeDir()).GetFullPath());
        EXPECT_EQ(owner.aspect, 1);
        // The machine-wide default is not consulted at a first start.
        EXPECT_TRUE(owner.switches.empty()) << "empty key: " << emptyKey;
        EXPECT_EQ(settings.getLanguage(), "en-us");
        EXPECT_EQ(halv::CAppSettings::getDefaultFormatKey(), "halv.profile.format.wmv");
    }
}

// One rule for reading: store writes raw values into a fresh key, check looks at the settings and
// the owner after load, and what names the case in a failure message.
struct ReadCase {
    const char* what;
    std::function<void(winapi::RegistryKey&)> store;
    std::function<void(const halv::CAppSettings&, const FakeOwner&)> check;
};

TEST_F(AppSettingsTest, ValuesAreReadByTheirRules)
{
    const std::string home = wxFileName::DirName(wxGetHomeDir()).GetFullPath().ToStdString();
    // Aspect ratios 0 and 7 both become 2. The quality is limited to 0 to 100, so 250 gives 100
    // and -3 gives 0. Single durations and the upload speed are stored in hundredths, so 275 is
    // read as 2.75 and 1234 as 12.34, but global durations are whole seconds. A value of the wrong
    // type counts as missing and leaves the default.
    const ReadCase cases[] = {
        {"aspect 0", [](auto& k) { k.setValue(u"halv.aspectratio", 0); },
         [](auto&, auto& o) { EXPECT_EQ(o.aspect, 2); }},
        {"aspect 7", [](auto& k) { k.setValue(u"halv.aspectratio", 7); },
         [](auto&, auto& o) { EXPECT_EQ(o.aspect, 2); }},
        {"aspect 1", [](auto& k) { k.setValue(u"halv.aspectratio", 1); },
         [](auto&, auto& o) { EXPECT_EQ(o.aspect, 1); }},
        {"quality 250", [](auto& k) { k.setValue(u"halv.lastqualitysliderposition", 250); },
         [](auto& s, auto&) { EXPECT_EQ(s.getLastQualitySliderPosition(), 100); }},
        {"quality -3", [](auto& k) { k.setValue(u"halv.lastqualitysliderposition", -3); },
         [](auto& s, auto&) { EXPECT_EQ(s.getLastQualitySliderPosition(), 0); }},
        {"single picture 275", [](auto& k) { k.setValue(u"halv.singlepictureduration", 275); },
         [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.getSinglePictureDuration(), 2.75); }},
        {"upload speed 1234", [](auto& k) { k.setValue(u"halv.lastaverageuploadspeed", 1234); },
         [](auto& s, auto&) { EXPECT_DOUBLE_EQ(s.getLastAverageUploadSpeed(), 12.34); }},
        {"only window size x", [](auto& k) { k.setValue(u"halv.lastwindowsize.x", 800); },
         [](auto& s, auto&) { EXPECT_EQ(s.getLastWindowSize(), wxSize(-1, -1)); }},
        {"window size and position",
         [](auto& k) {
             k.setValue(u"halv.lastwindowsize.x", 800);
             k.setValue(u"halv.lastwindowsize.y", 600);
             k.setValue(u"halv.lastwindowposition.x", 10);
             k.setValue(u"halv.lastwindowposition.y", 20);
         },
         [](auto& s, auto&) {
             EXPECT_EQ(s.getLastWindowSize(), wxSize(800, 600));
             EXPECT_EQ(s.getLastWindowPosition(), wxPoint(10, 20));
         }},
        {"window size of the wrong type",
         [](auto& k) {
             // The width alone is valid here. A size is taken as a pair or not at all, so it stays
             // at (-1, -1) and does not become 800 by -1.
             k.setValue(u"halv.lastwindowsize.x", 800);
             k.setValue(u"halv.lastwindowsize.y", u"600");
         },
         [](auto& s, auto&) { EXPECT_EQ(s.getLastWindowSize(), wxSize(-1, -1)); }},
        {"random plug-ins", [](auto& k) { k.setValue(u"halv.lastrandomplugins", u"wipe;;fade;"); },
         [](auto& s, auto&) {
             // "wipe;;fade;" gives three names: the empty one between two separators is kept, but
             // the separator at the end does not add a fourth.
             const wxArrayString names = s.getLastRandomPlugins();
             ASSERT_EQ(names.size(), 3u);
             EXPECT_EQ(names[0], "wipe");
             EXPECT_EQ(names[1], "");
             EXPECT_EQ(names[2], "fade");
         }},
        {"durations in whole seconds", [](auto& k) { k.setValue(u"halv.globalpictureduration", 7); },
         [](auto& s, auto&) { EXPECT_EQ(s.getGlobalPictureDuration(), 7); }},
        {"flags",
         [](auto& k) {
             k.setValue(u"halv.displaysafezone", 5);
             k.setValue(u"halv.hardwaresupport", 0);
         },
         [](auto& s, auto&) {
             // A stored 5 counts as true: flags are not limited to 0 and 1.
             EXPECT_TRUE(s.getDisplaySafeZone());
             EXPECT_FALSE(s.getHardwareSupport());
         }},
        {"number of the wrong type", [](auto& k) { k.setValue(u"halv.autosaveinterval", u"9"); },
         [](auto& s, auto&) { EXPECT_EQ(s.getAutosaveInterval(), 5); }},
        {"absolute folder", [](auto& k) { k.setValue(u"halv.lastloadmusicpath", u"/srv/music/"); },
         [](auto& s, auto&) { EXPECT_EQ(s.getLastMusicFolder().GetFullPath(), "/srv/music/"); }},
        {"invalid folder", [](auto& k) { k.setValue(u"halv.lastencodedfilesavedir", u"films|x"); },
         [home](auto& s, auto&) { EXPECT_EQ(s.getLastEncodedFileSaveDir().GetFullPath(), home); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Creates the key if need be and deletes it, so values from the case before cannot
            // leak into this one. The block ends this handle before the key is made anew.
            winapi::RegistryKey key = userKey();
            key.deleteSelf();
        }
        winapi::RegistryKey key = userKey();
        c.store(key);
        key.close();
        halv::CAppSettings settings;
        // Differs from the "/srv/music/" of the folder case, so that case passes only if load
        // replaces the preset.
        settings.setLastMusicFolder(wxFileName::DirName("/music/"));
        FakeOwner owner(settings);
        settings.load(kKeyPath, owner);
        c.check(settings, owner);
    }
}

// The language is looked for in three places: the user's value, then the machine default, then
// what was set before load. A code that is refused counts as missing and passes the search on.
TEST_F(AppSettingsTest, LanguageFallsBackToTheMachineDefaultAndOnlySafeCodesAreTaken)
{
    winapi::RegistryKey machine = winapi::RegistryKey::fromName(kMachineKey);
    ASSERT_TRUE(machine.create());
    // "fr-fr" wins over the machine's "de-de". "../../etc/passwd" is refused, so "de-de" is used.
    // With "de de" and "x/y" both are refused, and the preset "en-us" remains.
    struct Case {
        const char16_t* user; // null: no value
        const char16_t* machine;
        const char* expected;
    } cases[] = {
        {nullptr, u"de-de", "de-de"}, {u"fr-fr", u"de-de", "fr-fr"}, {u"../../etc/passwd", u"de-de", "de-de"},
        {u"", u"de-de", "de-de"},     {nullptr, u"../x", "en-us"},   {u"de de", u"x/y", "en-us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        userKey().deleteSelf();
        winapi::RegistryKey key = userKey();
        // Makes the key non-empty: with an empty one, load treats the run as a first start and
        // does not look at the machine default. Reading it back also shows that a refused language
        // does not stop the other values from loading.
        key.setValue(u"halv.lastdisctitle", u"Holiday");
        if (c.user)
            key.setValue(u"halv.language", c.user);
        key.close();
        machine.setValue(u"defaultLangID", c.machine);
        halv::CAppSettings settings;
        settings.setLanguageCode("en-us");
        FakeOwner owner(settings);
        settings.load(kKeyPath, owner);
        EXPECT_EQ(settings.getLanguage(), c.expected);
        EXPECT_EQ(settings.getLastDiscTitle(), "Holiday");
    }
}

TEST_F(AppSettingsTest, SavingWritesTheStoredForms)
{
    halv::CAppSettings settings;
    FakeOwner owner(settings);
    owner.aspect = 2;
    // Stored as whole hundredths, with the rest cut off and not rounded: 2.759 is 275.9 hundredths
    // and becomes 275.
    settings.setSinglePictureDuration(2.759);
    settings.setSingleTransitionDuration(2.3);
    // Global durations are stored in whole seconds, again cut off: 2.5 becomes 2.
    settings.setGlobalPictureDuration(2.5);
    settings.setLastWindowSize(wxSize(1024, 700));
    settings.setLastRandomPlugins(halv::CAppSettings::splitRandomPlugins("a;;b"));
    settings.save(kKeyPath, owner);

    winapi::RegistryKey key = winapi::RegistryKey::fromName(kUserKey);
    std::int32_t value = 0;
    // The same variable is used for each query, so ASSERT matters: after a failed query the next
    // check would compare the number left from the one before.
    ASSERT_TRUE(key.queryValue(u"halv.singlepictureduration", value));
    EXPECT_EQ(value, 275);
    // 2.3 x 100 is 229.99999999999997 in doubles: still 230.
    ASSERT_TRUE(key.queryValue(u"halv.singletransitionduration", value));
    EXPECT_EQ(value, 230);
    ASSERT_TRUE(key.queryValue(u"halv.globalpictureduration", value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(key.queryValue(u"halv.aspectratio", value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(key.queryValue(u"halv.lastwindowsize.y", value));
    EXPECT_EQ(value, 700);
    std::u16string text;
    ASSERT_TRUE(key.queryValue(u"halv.lastrandomplugins", text));
    EXPECT_EQ(text, u"a;;b");

    // Read back and saved again, nothing drifts.
    halv::CAppSettings again;
    // Load turns 230 into 2.3, and this save has to turn it into 230 again. Cutting off the raw
    // product would give 229, and the value would shrink just by being loaded and saved.
    FakeOwner againOwner(again);
    again.load(kKeyPath, againOwner);
    again.save(kKeyPath, againOwner);
    ASSERT_TRUE(key.queryValue(u"halv.singletransitionduration", value));
    EXPECT_EQ(value, 230);
    EXPECT_DOUBLE_EQ(again.getSingleTransitionDuration(), 2.3);
}

// Looks for the needle at every offset. The size is in bytes, so callers with UTF-16 text pass
// twice the number of characters.
bool containsBytes(const std::vector<BYTE>& haystack, const void* needle, std::size_t size)
{
    const auto* bytes = static_cast<const BYTE*>(needle);
    return std::search(haystack.begin(), haystack.end(), bytes, bytes + size) != haystack.end();
}

TEST_F(AppSettingsTest, PortalPasswordsAreStoredProtected)
{
    halv::CAppSettings settings;
    FakeOwner owner(settings);
    settings.setPortalLoginData("clips", "anna", "s3cret-pass");
    // A login without a password is not stored at all, not even its user name, as the check for
    // the missing value below shows.
    settings.setPortalLoginData("empty", "bob", "");
    settings.save(kKeyPath, owner);

    winapi::RegistryKey key = winapi::RegistryKey::fromName(kUserKey);
    EXPECT_EQ(key.valueType(u"halv.portaldata.clips.password"), winapi::REG_BINARY);
    std::vector<BYTE> stored;
    ASSERT_TRUE(key.queryValue(u"halv.portaldata.clips.password", stored));
    // The password is searched for as UTF-16 and, in part, as single-byte text, because readable
    // characters could be left in the blob in either form.
    const std::u16string utf16 = u"s3cret-pass";
    EXPECT_FALSE(containsBytes(stored, utf16.data(), utf16.size() * 2));
    EXPECT_FALSE(containsBytes(stored, "s3cret", 6));
    EXPECT_FALSE(key.hasValue(u"halv.portaldata.empty.username"));

    halv::CAppSettings read;
    FakeOwner readOwner(read);
    read.load(kKeyPath, readOwner);
    ASSERT_EQ(read.getPortalLogins().size(), 1u);
    const halv::CPortalLoginData& login = read.getPortalLogins().at("clips");
    EXPECT_EQ(login.userName, "anna");
    EXPECT_EQ(login.password, "s3cret-pass");

    // A damaged blob gives no login.
    stored[stored.size() / 2] ^= 0x40;
    ASSERT_TRUE(key.setValue(u"halv.portaldata.clips.password", stored));
    // This object still holds the login from the load before. An empty list therefore shows that
    // load replaces the logins and does not add to them.
    read.load(kKeyPath, readOwner);
    EXPECT_TRUE(read.getPortalLogins().empty());
}

TEST_F(AppSettingsTest, PlainPasswordIsRewrittenProtectedWhenRead)
{
    // The password is written as a text value. That type is what sets it apart from a protected
    // one, which is stored as REG_BINARY.
    winapi::RegistryKey key = userKey();
    key.setValue(u"halv.portaldata.clips.username", u"anna");
    key.setValue(u"halv.portaldata.clips.password", u"old-plain");
    key.close();

    halv::CAppSettings settings;
    FakeOwner owner(settings);
    settings.load(kKeyPath, owner);
    ASSERT_EQ(settings.getPortalLogins().size(), 1u);
    EXPECT_EQ(settings.getPortalLogins().at("clips").password, "old-plain");

    // Already replaced, before any save.
    EXPECT_EQ(key.valueType(u"halv.portaldata.clips.password"), winapi::REG_BINARY);
    std::vector<BYTE> stored;
    ASSERT_TRUE(key.queryValue(u"halv.portaldata.clips.password", stored));
    EXPECT_FALSE(containsBytes(stored, "old-plain", 9));
    const std::u16string utf16 = u"old-plain";
    EXPECT_FALSE(containsBytes(stored, utf16.data(), utf16.size() * 2));
    halv::CAppSettings again;
    FakeOwner againOwner(again);
    // The second load meets the protected form, so it shows that the rewritten value can be turned
    // back into the same password.
    again.load(kKeyPath, againOwner);
    EXPECT_EQ(again.getPortalLogins().at("clips").password, "old-plain");
}

// The first save puts the values into the store, so the second has to delete them: merely not
// writing a cleared login would leave the old one behind.
TEST_F(AppSettingsTest, ClearedLoginIsRemovedAtSave)
{
    halv::CAppSettings settings;
    FakeOwner owner(settings);
    settings.setPortalLoginData("clips", "anna", "pass");
    settings.setPortalLoginData("video", "carl", "word");
    settings.save(kKeyPath, owner);

    // Two ways to clear a login: an empty password with the user name kept, and both left empty.
    // Either must remove both values.
    settings.setPortalLoginData("clips", "anna", "");
    settings.setPortalLoginData("video", "", "");
    settings.save(kKeyPath, owner);
    winapi::RegistryKey key = winapi::RegistryKey::fromName(kUserKey);
    for (const auto* name : {u"halv.portaldata.clips.username", u"halv.portaldata.clips.password",
                             u"halv.portaldata.video.username", u"halv.portaldata.video.password"})
        EXPECT_FALSE(key.hasValue(name));
    halv::CAppSettings read;
    FakeOwner readOwner(read);
    read.load(kKeyPath, readOwner);
    EXPECT_TRUE(read.getPortalLogins().empty());
}

// Loads the settings and prints what a new process reads.
TESTSUPPORT_CHILD_ROLE(printSettings)
{
    halv::CAppSettings settings;
    settings.setLanguageCode("en-us");
    FakeOwner owner(settings);
    settings.load(kKeyPath, owner);
    const auto& logins = settings.getPortalLogins();
    // Prints the fields in a fixed order, as the parent compares the whole line. With %g, 12.0
    // comes out as "12" and 2.75 as "2.75". The "-" for an empty list also keeps begin() from
    // being followed when there is no login.
    const wxString line = wxString::Format(
        "%g %g %g %d %d %g %g %dx%d %d,%d %d %s %s %s %s %d %s", settings.getGlobalPictureDuration(),
        settings.getGlobalElementDuration(), settings.getSinglePictureDuration(), owner.aspect,
        settings.getLastQualitySliderPosition(), settings.getSingleTransitionDuration(),
        settings.getLastAverageUploadSpeed(), settings.getLastWindowSize().x, settings.getLastWindowSize().y,
        settings.getLastWindowPosition().x, settings.getLastWindowPosition().y,
        settings.getAutosaveInterval(), settings.getLanguage(), settings.getLastMusicFolder().GetFullPath(),
        halv::CAppSettings::joinRandomPlugins(settings.getLastRandomPlugins()), settings.getLastDiscTitle(),
        int(logins.size()),
        logins.empty() ? wxString("-")
                       : logins.begin()->second.userName + ":" + logins.begin()->second.password);
    // Written as UTF-8 bytes, so letters outside ASCII do not depend on the child's locale.
    std::printf("%s\n", line.utf8_str().data());
    return 0;
}

TEST_F(AppSettingsTest, EverythingIsReadBackInANewProcess)
{
    halv::CAppSettings settings;
    FakeOwner owner(settings);
    owner.aspect = 2;
    // Goes through the owner, which hands the code to the settings, so save finds it there.
    owner.setLanguage("de-de");
    settings.setGlobalPictureDuration(12);
    settings.setGlobalElementDuration(8);
    // Comes back as 2.75, since the third decimal is lost when the value is stored in hundredths.
    settings.setSinglePictureDuration(2.759);
    settings.setSingleTransitionDuration(1.5);
    settings.setLastAverageUploadSpeed(3.25);
    settings.setLastQualitySliderPosition(77);
    settings.setLastWindowSize(wxSize(1280, 720));
    // An x of -1 beside a real y must survive: one coordinate of -1 does not mark the position as
    // missing.
    settings.setLastWindowPosition(wxPoint(-1, 40));
    settings.setAutosaveInterval(10);
    settings.setLastMusicFolder(wxFileName::DirName("/srv/music/"));
    settings.setLastRandomPlugins(halv::CAppSettings::splitRandomPlugins("wipe;;fade"));
    // Letters outside ASCII, here and in the password below, show that both the plain and the
    // protected values keep their text through saving and loading.
    settings.setLastDiscTitle(wxString::FromUTF8("Ferien \xC3\xBC"));
    settings.setPortalLoginData("clips", "anna", wxString::FromUTF8("p\xC3\xA4ss"));
    settings.save(kKeyPath, owner);

    testsupport::ChildOptions options;
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("printSettings", {}, options);
    // The output is read to its end before wait, since a child that fills the pipe would block
    // while its parent waits for it to exit.
    const std::string output = child.readAll();
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(output,
              "12 8 2.75 2 77 1.5 3.25 1280x720 -1,40 10 de-de /srv/music/ wipe;;fade Ferien \xC3\xBC 1 "
              "anna:p\xC3\xA4ss\n");
}

// Saves into a store that cannot be made; what went to stderr comes on stdout.
TESTSUPPORT_CHILD_ROLE(saveIntoBrokenStore)
{
    dup2(STDOUT_FILENO, STDERR_FILENO);
    halv::CAppSettings settings;
    FakeOwner owner(settings);
    // A login is included so that the failing save also has a password to handle.
    settings.setPortalLoginData("clips", "anna", "pass");
    settings.save(kKeyPath, owner);
    return 0;
}

TEST_F(AppSettingsTest, FailedWritesAreReportedOnce)
{
    // An ordinary file sits where the store's folder would have to be. Nothing can be created
    // below a file, so the failure does not depend on the permissions of the account running the
    // test.
    const std::string blocker = m_dir.write("not-a-folder", "x");
    testsupport::ChildOptions options;
    options.pipeOutput = true;
    // Overrides the store for the child alone; this process keeps the one from SetUp.
    options.environment = {"VELMORA_REGISTRY_DB=" + blocker + "/registry.db"};
    auto child = testsupport::ChildProcess::role("saveIntoBrokenStore", {}, options);
    const std::string output = child.readAll();
    // The role returns 0 after save, so this shows that a failed save returns normally and does
    // not end the process.
    EXPECT_EQ(child.wait(), 0);
    EXPECT_NE(output.find("could not be created"), std::string::npos) << output;
    // One line break means one message, although save has many values to write and could report
    // each of them.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.find("pass\n"), std::string::npos);
}

} // namespace
