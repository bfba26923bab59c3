/*
 * Checks language switching from end to end: setLanguage picks a pack for each registered module,
 * fills the localizer that both the wx helpers and the framework read, and sets wx's own locale.
 * The first tests run on small fixture packs, the last two on the shipped ones. The localizer is
 * shared by the whole process, so a test that switches the language has to switch back, or the
 * next one starts with its texts.
 */
#include "PackFixture.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include "chf/ResourceFile.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <clocale>
#include <cstring>
#include <set>

namespace {

using namespace wxutil;

// wx's locale needs an application object (its catalogue paths come from the
// application's traits); a console one is enough.
class WxConsoleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // wxEntryStart uses an application that is already set and makes its own otherwise, so the
        // console one goes in first. wxEntryCleanup deletes it, which is why no code here does.
        wxApp::SetInstance(new wxAppConsole);
        int argc = 0;
        ASSERT_TRUE(wxEntryStart(argc, static_cast<wxChar**>(nullptr)));
    }
    void TearDown() override { wxEntryCleanup(); }
};

::testing::Environment* const wxConsole = ::testing::AddGlobalTestEnvironment(new WxConsoleEnvironment);

// A null locale only queries the setting and changes nothing. Under a German one the C library
// would write 3.5 as 3,5, so the tests expect "C" after a switch.
const char* numericLocale()
{
    return std::setlocale(LC_NUMERIC, nullptr);
}

wxString title()
{
    return localizeToWxString("halv.theme.inserttitle", "Click here to edit title");
}

class LocaleManagerTest : public ::testing::Test {
protected:
    void SetUp() override { shelltest::registerTestPacks(); }
    void TearDown() override { halv::localeManager()->setLanguage("en-us", false); }
    const orvo::P<CLocaleManager>& manager() { return halv::localeManager(); }
};

TEST_F(LocaleManagerTest, SwitchesLoadThePacksOfTheCode)
{
    EXPECT_EQ(title(), "Click here to edit title");

    EXPECT_TRUE(manager()->setLanguage("de-de", true));
    EXPECT_STREQ(numericLocale(), "C");
    EXPECT_EQ(manager()->getLanguage(), "de-de");
    EXPECT_EQ(title(), shelltest::kGermanTitle);
    // The same key through the framework's own lookup: both routes have to reach one localizer.
    EXPECT_EQ(toWxString(orvo::localize("halv.theme.inserttitle", "x")), shelltest::kGermanTitle);
    // Two modules with one key: the later registered wins.
    EXPECT_EQ(localizeToWxString("halv.shared", "English"), "from Sarnic");
    // An empty pack text stays empty; a key without a text gives the default.
    EXPECT_EQ(localizeToWxString("halv.empty", "English"), "");
    EXPECT_EQ(localizeToWxString("halv.absent", "English"), "English");

    // No pack fits fr, so the result is false, yet the switch takes effect: the German texts are
    // gone and the defaults return.
    EXPECT_FALSE(manager()->setLanguage("fr", true));
    EXPECT_STREQ(numericLocale(), "C");
    EXPECT_EQ(title(), "Click here to edit title");

    // The German pack serves de-at as well, since sharing the language is enough for a best match.
    EXPECT_TRUE(manager()->setLanguage("de-at", false));
    EXPECT_EQ(title(), shelltest::kGermanTitle);
}

TEST_F(LocaleManagerTest, FrameworkErrorsAreLocalised)
{
    // The framework takes its error texts from the same localizer, so the message follows the
    // language set when the error is thrown.
    manager()->setLanguage("de-de", true);
    try {
        orvo::parseDouble("word");
        FAIL() << "no parse error";
    } catch (const orvo::CParseError& error) {
        EXPECT_EQ(toWxString(error.getText()), "Fehler beim Lesen der Gleitkommazahl.");
    }
    manager()->setLanguage("en-us", true);
    try {
        orvo::parseDouble("word");
    } catch (const orvo::CParseError& error) {
        EXPECT_EQ(toWxString(error.getText()), "Error parsing floating point value.");
    }
}

TEST_F(LocaleManagerTest, PrivateCodeLoadsPacksWhileWxTakesItsDefault)
{
    EXPECT_TRUE(manager()->setLanguage("x-klingon", true));
    EXPECT_STREQ(numericLocale(), "C");
    EXPECT_EQ(title(), "tlhIngan title");
    // wx does not know x-klingon and falls back to the system's default, which differs between
    // machines, so the expected name is worked out at run time.
    const wxLanguageInfo* fallback = wxLocale::GetLanguageInfo(wxLANGUAGE_DEFAULT);
    const wxString expected = fallback ? fallback->CanonicalName : wxString("en_US");
    ASSERT_NE(manager()->getLocale(), nullptr);
    EXPECT_EQ(manager()->getLocale()->GetCanonicalName(), expected);

    EXPECT_TRUE(manager()->setLanguage("de-de", true));
    EXPECT_EQ(manager()->getLocale()->GetCanonicalName(), "de_DE");
    // False only says that no pack was found; wx's locale moves to pt_BR all the same.
    EXPECT_TRUE(manager()->setLanguage("pt-br", true) == false);
    EXPECT_EQ(manager()->getLocale()->GetCanonicalName(), "pt_BR");
}

TEST_F(LocaleManagerTest, TranslateServesIdKeysWithStablePointers)
{
    manager()->setLanguage("de-de", false);
    const wxString* about = manager()->translate("About", nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(*about, wxString::FromUTF8("\u00dcber (Paket)"));
    // Repeated lookups must return the same address, through translateText as well, because a
    // caller may keep the pointer instead of a copy.
    EXPECT_EQ(manager()->translate("About", nullptr), about);
    EXPECT_EQ(&manager()->translateText("About", ""), about);
    // A text found in no pack comes back unchanged, and a null text gives null.
    EXPECT_EQ(*manager()->translate("Not in any pack", "nodomain"), "Not in any pack");
    EXPECT_EQ(manager()->translate(nullptr, nullptr), nullptr);

    manager()->setLanguage("fr", false);
    // Handed-out texts outlive the switch.
    EXPECT_EQ(*about, wxString::FromUTF8("\u00dcber (Paket)"));
    // Only new lookups see the switch; with no pack for fr the text itself comes back.
    EXPECT_EQ(*manager()->translate("About", nullptr), "About");
}

TEST_F(LocaleManagerTest, ModulesAreRegisteredOnce)
{
    // Letter case does not matter here, unlike for the module name stored inside a pack, which
    // must match exactly.
    ASSERT_TRUE(manager()->findPacks("halvern"));
    EXPECT_EQ(manager()->findPacks("HALVERN")->getCount(), 2);
    EXPECT_FALSE(manager()->findPacks("Gandrik"));
    const auto before = manager()->findPacks("Halvern");
    // Adding a known module again changes nothing. Had the entry been replaced, findPacks would
    // return another list, made from a folder that does not exist.
    manager()->addCatalogue("/nonexistent", "Halvern-", "Halvern");
    EXPECT_EQ(manager()->findPacks("Halvern").get(), before.get());
}

TEST(StringLocalizerTest, ProcessLocalizerIsTheFrameworksHook)
{
    const auto& localizer = getStringLocalizer();
    ASSERT_TRUE(localizer);
    EXPECT_EQ(getStringLocalizer(), localizer);
    EXPECT_NE(orvo::dynamicCast<CMyStringLocalizer>(localizer.get()), nullptr);
    // A text set directly must show up in the framework's lookup, which proves that it uses this
    // very object.
    localizer->setText("halv.test.direct", "direct");
    EXPECT_EQ(toWxString(orvo::localizeText("halv.test.direct", "x")), "direct");
    localizer->clear();
}

} // namespace

namespace {

using namespace wxutil;

// Each name serves twice: with a hyphen added as the file prefix, and as it stands as the module
// name to look for.
const char* const kShippedModules[] = {"Halvern", "Sarnic",    "Gandrik", "graphics",
                                       "orvo",    "wxwidgets", "common"};

// Returns the keys of a pack without their texts, so that two languages can be compared entry by
// entry.
std::set<std::u16string> packKeys(const wxString& path)
{
    chf::CResourceFile file;
    const orvo::String utf16 = fromWxString(path).toUTF16();
    // The converted path is a buffer measured in bytes, so the size is divided to get the number
    // of characters. The string built from it ends in the null that read relies on.
    const std::u16string text(static_cast<const char16_t*>(utf16->getData()),
                              static_cast<size_t>(utf16->getDataSize()) / sizeof(char16_t));
    file.read(text.c_str());
    std::set<std::u16string> keys;
    chf::CResourceFile::CStringIterator it(file.getStringTable());
    while (it.next())
        keys.insert(it.getKey().get());
    return keys;
}

TEST(ShippedPacksTest, EveryModuleHasItsEnglishPackAndTheGermanOnesMatchIt)
{
    const wxString folder = wxString::FromUTF8(VELMORA_DATA_DIR "/lang");
    for (const char* module : kShippedModules) {
        const auto packs = createLocalePacks(folder, wxString(module) + "-", module);
        const int english = packs->findBestPack("en-us");
        ASSERT_GE(english, 0) << module;
        // findBestPack may settle for another English variant, so the code is checked too.
        EXPECT_EQ(packs->getPack(english)->getCodeText(), "en-us");
        const int german = packs->findBestPack("de-de");
        // Skips a module with no German pack, and also one where only a relative such as plain de
        // was found.
        if (german < 0 || packs->getPack(german)->getCodeText() != "de-de")
            continue;
        // Sets are compared, so the order of entries is free, but a key missing on either side
        // fails.
        EXPECT_EQ(packKeys(packs->getPack(german)->getPath()), packKeys(packs->getPack(english)->getPath()))
            << module;
    }
}

TEST(ShippedPacksTest, GermanStartUpSwitch)
{
    const wxString folder = wxString::FromUTF8(VELMORA_DATA_DIR "/lang");
    // A separate manager keeps the shipped packs out of the process-wide one. It still fills the
    // same localizer, as the lookups below show.
    auto shipped = halv::createLocaleManager();
    for (const char* module : kShippedModules)
        shipped->addCatalogue(folder, wxString(module) + "-", module);
    for (const char* module : {"Halvern", "common", "graphics", "wxwidgets"})
        EXPECT_EQ(shipped->findPacks(module)->getCount(), 2) << module;

    // One module without a fitting pack does not make the switch fail: orvo has no German pack,
    // yet the result is true.
    ASSERT_TRUE(shipped->setLanguage("de-de", false));
    EXPECT_EQ(localizeToWxString("halv.theme.inserttitle", "Click here to edit title"),
              "Hier klicken, um den Titel zu bearbeiten");
    EXPECT_EQ(localizeToWxString("graphics.Keyname.Ctrl", "Ctrl"), "Strg");
    // The ampersand that marks the access key is part of the text looked up, and the German text
    // sets its own elsewhere.
    EXPECT_EQ(*shipped->translate("&Cancel", nullptr), "Ab&brechen");
    // No German framework pack: the English one is not taken for de-de.
    EXPECT_EQ(localizeToWxString("orvo.CDouble.parseError", "x"), "x");

    ASSERT_TRUE(shipped->setLanguage("en-us", false));
    EXPECT_EQ(localizeToWxString("orvo.CDouble.parseError", "x"), "Error parsing floating point value.");
    // The shipped packs went into the shared localizer, so the process-wide manager sets its
    // language again for whatever runs next.
    halv::localeManager()->setLanguage("en-us", false);
}

} // namespace
