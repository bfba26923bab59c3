/*
 * Checks the lookup of translated texts and the parsing and matching of language codes. A
 * localizer searches its own table, then its fallback, and finally returns the default passed by
 * the caller. A language code is split into parts at its hyphens, and matching compares two codes
 * under a numeric mode.
 */
#include "orvo/LanguageCode.h"
#include "orvo/StringLocalizer.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <string>
#include <thread>
#include <vector>

using namespace orvo;

namespace {

using testsupport::utf8;

} // namespace

TEST(StringLocalizerTest, TableThenFallbackThenDefault)
{
    P<CStringLocalizer> localizer = createObject<CStringLocalizer>();
    EXPECT_EQ(utf8(localizer->localize("orvo.Test.key", "English")), "English");

    P<CStringLocalizer> fallback = createObject<CStringLocalizer>();
    fallback->setText("orvo.Test.fallback", "from the fallback");
    localizer->setFallback(fallback.get());
    EXPECT_EQ(utf8(localizer->localize("orvo.Test.fallback", "English")), "from the fallback");
    // A key missing from both tables still ends at the caller's default.
    EXPECT_EQ(utf8(localizer->localize("orvo.Test.key", "English")), "English");

    localizer->setText("orvo.Test.key", "first");
    // Setting a key again replaces its text.
    localizer->setText("orvo.Test.key", "second");
    EXPECT_EQ(utf8(localizer->localize("orvo.Test.key", "English")), "second");
    // Keys are compared with case.
    EXPECT_EQ(utf8(localizer->localize("orvo.test.key", "English")), "English");

    // An empty translation counts as found. Otherwise a text could not be blanked out, because the
    // default would come back.
    localizer->setText("orvo.Test.empty", "");
    String empty = localizer->localize("orvo.Test.empty", "English");
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(empty->isNull());

    localizer->clear();
    localizer->setFallback(nullptr);
    EXPECT_EQ(utf8(localizer->localize("orvo.Test.key", "English")), "English");
}

// Reads and writes run at the same time. All writers store the same text, so each of the 200
// lookups per thread must find "v", whichever write came last.
TEST(StringLocalizerTest, LookupsFromSeveralThreads)
{
    P<CStringLocalizer> localizer = createObject<CStringLocalizer>();
    localizer->setText("k", "v");
    std::vector<std::thread> threads;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (localizer->localize("k", "d")->equalsAt("v", 0)) {
                    // Each thread counts in its own element, so the counters need no lock. They
                    // are read only after all threads have been joined.
                    ++found[static_cast<std::size_t>(t)];
                }
                localizer->setText("k", "v");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(found, std::vector<int>(4, 200));
}

// A leading x, in either case, stays joined to the part after it, so "x-klingon-de" has two parts.
// A trailing hyphen adds an empty last part, and an empty code still has one part.
TEST(LanguageCodeTest, Parsing)
{
    struct Case {
        const char16_t* code;
        std::vector<std::u16string> parts;
    } cases[] = {
        {u"de-de", {u"de", u"de"}},
        {u"en", {u"en"}},
        {u"x-klingon-de", {u"x-klingon", u"de"}},
        {u"X-private", {u"X-private"}},
        {u"de-", {u"de", u""}},
        {u"", {u""}},
        {u"zh-hant-tw", {u"zh", u"hant", u"tw"}},
    };
    for (const Case& c : cases) {
        wxutil::CLanguageCode code(c.code);
        EXPECT_EQ(code.getText(), std::u16string(c.code));
        // Stops the test on a wrong count, since the loop would otherwise index beyond the
        // expected parts.
        ASSERT_EQ(code.getPartCount(), static_cast<std::int32_t>(c.parts.size()));
        for (std::int32_t i = 0; i < code.getPartCount(); ++i) {
            EXPECT_EQ(code.getPart(i), c.parts[static_cast<std::size_t>(i)]);
        }
    }
    wxutil::CLanguageCode copy;
    copy.assign(wxutil::CLanguageCode(u"fr-ca"));
    EXPECT_EQ(copy.getPartCount(), 2);
    // Parsing again discards the earlier parts: two from "fr-ca", then one from "it".
    copy.parse(u"it");
    EXPECT_EQ(copy.getPartCount(), 1);
}

// Case is ignored, and the order of the two codes matters. In mode 0 "de-at" matches "de" but not
// the reverse, while mode 4 accepts only the reverse. Mode 6 takes equal codes and refuses "de"
// for "de-at". Mode 1 accepts "de-at" with "de-ch", which mode 9 refuses, though mode 9 lets
// "de-at-x" match "de-at".
TEST(LanguageCodeTest, MatchModes)
{
    struct Case {
        const char16_t* self;
        const char16_t* other;
        std::int32_t mode;
        bool expected;
    } cases[] = {
        {u"de", u"fr", 1, false},      {u"de", u"DE-at", 1, true},     {u"de-at", u"de", 0, true},
        {u"de", u"de-at", 0, false},   {u"de", u"de-at", 2, false},    {u"de", u"de-at", 4, true},
        {u"de-at", u"de", 4, false},   {u"de-at", u"de-AT", 6, true},  {u"de-at", u"de", 6, false},
        {u"de-at", u"de-ch", 1, true}, {u"de-at", u"de-ch", 9, false}, {u"de-at-x", u"de-at", 9, true},
    };
    for (const Case& c : cases) {
        // The message narrows the code unit by unit, which works because the codes in the table
        // are plain ASCII.
        EXPECT_EQ(wxutil::CLanguageCode(c.self).matches(wxutil::CLanguageCode(c.other), c.mode), c.expected)
            << std::string(c.self, c.self + std::char_traits<char16_t>::length(c.self)) << " mode " << c.mode;
    }
}
