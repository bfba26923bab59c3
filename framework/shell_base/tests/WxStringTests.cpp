/*
 * Checks the conversions between wxString and orvo::String in both directions, including null,
 * empty, Latin-1 and supplementary text.
 */
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(WxStringTest, RoundTripsThroughUtf16)
{
    // Latin-1, a BMP character outside Latin-1 and a supplementary character.
    const char16_t text[] = u"Gr\u00fc\u00dfe \u20ac \U0001F600";
    const orvo::String source = orvo::String::fromUTF16Text(text);
    const wxString wide = wxutil::toWxString(source);
    EXPECT_EQ(wide, wxString::FromUTF8("Grüße € 😀"));
    // The word has 5 characters, then come two spaces, the euro sign and the emoji: 9. In UTF-16
    // the emoji takes two units, which makes 10.
    EXPECT_EQ(wide.length(), 9u); // one wxString character per code point
    const orvo::String back = wxutil::fromWxString(wide);
    EXPECT_EQ(back->compareTo(source.get()), 0);
    EXPECT_EQ(back->getLength(), source->getLength());
}

TEST(WxStringTest, NullAndEmpty)
{
    EXPECT_TRUE(wxutil::toWxString(orvo::String(orvo::null)).empty());
    EXPECT_TRUE(wxutil::toWxString(orvo::String()).empty());
    const orvo::String empty = wxutil::fromWxString(wxString());
    // An empty wxString comes back as an empty string, not as null, although null also converts to
    // empty.
    EXPECT_FALSE(empty->isNull());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(WxStringTest, Latin1SourceConverts)
{
    EXPECT_EQ(wxutil::toWxString(orvo::String("caf\xe9")), wxString::FromUTF8("café"));
}

TEST(WxUtilTest, DecimalSeparatorIsNeverEmpty)
{
    EXPECT_FALSE(wxutil::getLocaleDecimalSeparator().empty());
}

} // namespace
