/*
 * Checks how language codes are split and compared, and how the language packs in a folder are
 * listed, chosen and loaded. The pack tests write files into a temporary folder, let
 * createLocalePacks list it, then ask the list for the best match or load a pack's texts into a
 * localizer. A pack's file is read again when it is loaded, so a pack that was listed can still
 * fail to load.
 */
#include "PackFixture.h"
#include "testsupport/TempDir.h"
#include "wxutil/LanguageInfo.h"

#include "orvo/StringLocalizer.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <fstream>

namespace {

using namespace wxutil;

TEST(LanguageCodeTest, ParsesParts)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> parts;
    };
    // The code is split at hyphens, except that a leading x- stays joined to what follows:
    // x-klingon-de gives x-klingon and de. A trailing hyphen yields an empty last part, and an
    // empty code still has one part.
    const Case cases[] = {
        {u"x-klingon-de", {u"x-klingon", u"de"}},
        {u"x-", {u"x-"}},
        {u"de-", {u"de", u""}},
        {u"", {u""}},
        {u"de-de", {u"de", u"de"}},
    };
    for (const Case& c : cases) {
        const CLanguageCode code(c.text);
        // A wrong count has to stop the test, or the loop could index past the expected parts.
        ASSERT_EQ(code.getPartCount(), static_cast<int>(c.parts.size()));
        for (int i = 0; i < code.getPartCount(); ++i)
            EXPECT_EQ(code.getPart(i), c.parts[static_cast<size_t>(i)]);
    }
    // Letter case is ignored when counting, so both parts agree.
    EXPECT_EQ(CLanguageCode(u"DE-de").countCommonParts(CLanguageCode(u"de-DE")), 2);
}

TEST(LanguageCodeTest, MatchesInEveryMode)
{
    struct Case {
        const char16_t* self;
        const char16_t* other;
        bool mode0, mode1, mode2, mode4, mode6;
    };
    // The modes differ in which side may be the longer one. de-de against de matches in modes 0, 1
    // and 2; de against de-de matches in modes 1 and 4. Mode 6 takes only the equal pair, and
    // different languages match in no mode.
    const Case cases[] = {
        {u"de-de", u"de", true, true, true, false, false},
        {u"de", u"de-de", false, true, false, true, false},
        {u"de-de", u"de-de", true, true, true, true, true},
        {u"de", u"fr", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const CLanguageCode self(c.self), other(c.other);
        EXPECT_EQ(self.matches(other, 0), c.mode0);
        EXPECT_EQ(self.matches(other, 1), c.mode1);
        EXPECT_EQ(self.matches(other, 2), c.mode2);
        EXPECT_EQ(self.matches(other, 4), c.mode4);
        EXPECT_EQ(self.matches(other, 6), c.mode6);
        // A mode without a meaning of its own, such as 99, has to answer like mode 2.
        EXPECT_EQ(self.matches(other, 99), c.mode2);
    }
}

TEST(LanguageCodeTest, SystemLanguage)
{
    // An unknown language falls back to en-us. The other codes are lower case with a hyphen, and a
    // language without a country keeps a single part.
    EXPECT_EQ(languageCodeForWxLanguage(wxLANGUAGE_UNKNOWN).getText(), u"en-us");
    EXPECT_EQ(languageCodeForWxLanguage(wxLANGUAGE_GERMAN_GERMANY).getText(), u"de-de");
    EXPECT_EQ(languageCodeForWxLanguage(wxLANGUAGE_GERMAN).getText(), u"de");
    EXPECT_EQ(languageCodeForWxLanguage(wxLANGUAGE_PORTUGUESE_BRAZILIAN).getText(), u"pt-br");
    EXPECT_GE(getSystemLanguageCode().getPartCount(), 1);
}

class LocalePacksTest : public ::testing::Test {
protected:
    void pack(const std::string& file, const std::string& code, const std::string& module = "Halvern")
    {
        shelltest::writePack(folder(), file, code, module, {{"key", code}});
    }
    std::string folder() const { return m_dir.path().string(); }
    // Lists the folder afresh on each call, so it sees the files written up to then.
    orvo::P<CLocalePacks> packs(const char* module = "Halvern")
    {
        return createLocalePacks(wxString::FromUTF8(folder()), "Halvern-", module);
    }
    std::vector<wxString> codes(const orvo::P<CLocalePacks>& list)
    {
        std::vector<wxString> out;
        for (int i = 0; i < list->getCount(); ++i)
            out.push_back(list->getPack(i)->getCodeText());
        return out;
    }

    testsupport::TempDir m_dir;
};

TEST_F(LocalePacksTest, BestPackTable)
{
    struct Case {
        std::vector<const char*> packs; // listed in this order (file names sort so)
        const char* wanted;
        const char* chosen; // null: none
    };
    // An exact match wins in any letter case; failing that, a pack of the same language is taken.
    // For de-at, plain de beats de-de although it is listed second, while between de-de and de-ch
    // the first listed wins. For fr no pack shares the language.
    const Case cases[] = {
        {{"de", "de-at", "en"}, "de-de", "de"}, {{"de", "de-at", "en"}, "de-at", "de-at"},
        {{"de", "de-at", "en"}, "fr", nullptr}, {{"de-de", "de"}, "de-at", "de"},
        {{"de-de", "de-ch"}, "de-at", "de-de"}, {{"de-de", "de"}, "DE-DE", "de-de"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, as packs of an earlier one would otherwise join the list.
        testsupport::TempDir dir;
        for (size_t i = 0; i < c.packs.size(); ++i)
            shelltest::writePack(dir.path().string(), "Halvern-" + std::to_string(i) + ".kvoLang", c.packs[i],
                                 "Halvern", {});
        const auto list = createLocalePacks(wxString::FromUTF8(dir.path().string()), "Halvern-", "Halvern");
        ASSERT_EQ(list->getCount(), static_cast<int>(c.packs.size()));
        const int best = list->findBestPack(c.wanted);
        if (!c.chosen)
            EXPECT_EQ(best, -1) << c.wanted;
        else
            EXPECT_EQ(best >= 0 ? list->getPack(best)->getCodeText() : wxString("none"), c.chosen)
                << c.wanted;
    }
}

TEST_F(LocalePacksTest, ListingKeepsTheModulesReadablePacksInNameOrder)
{
    // Written in the wrong order, so that the listing has to sort them by file name.
    pack("Halvern-en-us.kvoLang", "en-us");
    pack("Halvern-de-de.kvoLang", "de-de");
    pack("Halvern-fr.kvoLang", "fr", "halvern"); // differs only in case
    pack("Sarnic-de-de.kvoLang", "de-de", "Sarnic");
    pack("Halvern-it.kvoLang.bak", "it");
    std::ofstream(folder() + "/Halvern-broken.kvoLang") << "not a pack";
    std::ofstream(folder() + "/Halvern-empty.kvoLang");

    EXPECT_EQ(codes(packs()), (std::vector<wxString>{"de-de", "en-us"}));
    // An empty module name turns the module check off and lets fr in; the file prefix still keeps
    // the Sarnic pack out.
    EXPECT_EQ(codes(packs("")), (std::vector<wxString>{"de-de", "en-us", "fr"}));
    EXPECT_EQ(packs("Gandrik")->getCount(), 0);
    EXPECT_EQ(createLocalePacks("/nonexistent/folder", "Halvern-", "Halvern")->getCount(), 0);
}

TEST_F(LocalePacksTest, HeaderNamesAndLoading)
{
    shelltest::writePack(folder(), "Halvern-de-de.kvoLang", "de-de", "Halvern",
                         {{"halv.a", "Eins"}, {"halv.empty", ""}, {"id:About", "\u00dcber"}});
    pack("Halvern-x-klingon.kvoLang", "x-klingon");
    const auto list = packs();
    ASSERT_EQ(list->getCount(), 2);
    const auto german = list->getPack(0);
    EXPECT_EQ(german->getModuleName(), "Halvern");
    EXPECT_EQ(german->getLanguageName(), "German");
    EXPECT_EQ(german->getCountryName(), "Germany");
    EXPECT_EQ(german->getHeaderTextC(), "Native");
    EXPECT_EQ(german->getHeaderTextD(), "Comment");
    // A private code gives empty names, and the pack is listed all the same.
    EXPECT_EQ(list->getPack(1)->getLanguageName(), "");
    EXPECT_EQ(list->getPack(1)->getCountryName(), "");

    auto localizer = orvo::createObject<orvo::CStringLocalizer>();
    // Index -1, findBestPack's answer for no match, is accepted and reports success.
    EXPECT_TRUE(list->loadPack(-1, localizer.get()));
    ASSERT_TRUE(list->loadPack(0, localizer.get()));
    EXPECT_EQ(localizer->localize("halv.a", "One")->compareTo(orvo::String("Eins").get()), 0);
    // An empty text in a pack counts as a translation, so the default must not replace it.
    EXPECT_TRUE(localizer->localize("halv.empty", "Empty")->isEmpty());
    EXPECT_EQ(localizer->localize("id:About", "About")->compareTo(orvo::String(u"\u00dcber").get()), 0);

    // A pack that became unreadable after listing stores nothing.
    std::ofstream(folder() + "/Halvern-de-de.kvoLang", std::ios::trunc) << "URESFILE broken";
    // Without this, "Eins" from the first load could still be found and the last check would say
    // nothing about the failed one.
    localizer->clear();
    EXPECT_FALSE(list->loadPack(0, localizer.get()));
    EXPECT_EQ(localizer->localize("halv.a", "One")->compareTo(orvo::String("One").get()), 0);
}

} // namespace
