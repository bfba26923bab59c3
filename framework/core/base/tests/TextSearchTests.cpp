// Comparison, search and counting in every encoding, with the character
// index and byte offset of each result.

#include "StringTestSupport.h"
#include "orvo/CString.h"
#include "orvo/String.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace orvo {
namespace {

using test::codePoints;

// The switches over this type have no default. A new value needs a case in nameOf, make and
// sizeIn, or it falls through to "?", a UTF-32 string and a size of 0, which would spoil the
// expected offsets.
enum class Encoding { kLatin1, kUTF16, kUTF32, kUTF8, kCodePage };

const char* nameOf(Encoding e)
{
    switch (e) {
    case Encoding::kLatin1:
        return "Latin1";
    case Encoding::kUTF16:
        return "UTF16";
    case Encoding::kUTF32:
        return "UTF32";
    case Encoding::kUTF8:
        return "UTF8";
    case Encoding::kCodePage:
        return "CodePage";
    }
    return "?";
}

// Starts from UTF-32 so that the same literal can be tested in each encoding; the conversion then
// decides how the characters are stored.
String make(Encoding e, const std::u32string& text)
{
    String utf32 = String::fromUTF32(text.data(), static_cast<int>(text.size()));
    switch (e) {
    case Encoding::kLatin1:
        return utf32.toLatin1();
    case Encoding::kUTF16:
        return utf32.toUTF16();
    case Encoding::kUTF32:
        return utf32;
    case Encoding::kUTF8:
        return utf32.toUTF8();
    case Encoding::kCodePage:
        return utf32.toCodePage();
    }
    return utf32;
}

// Bytes of one code point in the encoding.
int sizeIn(Encoding e, char32_t c)
{
    switch (e) {
    case Encoding::kLatin1:
    // Counting one byte for the code page holds only for characters it stores in a single byte, so
    // texts used with it must keep to those.
    case Encoding::kCodePage:
        return 1;
    case Encoding::kUTF16:
        // Characters from U+10000 on take a surrogate pair, two units of two bytes.
        return c >= 0x10000 ? 4 : 2;
    case Encoding::kUTF32:
        return 4;
    case Encoding::kUTF8:
        // For example 'x' takes one byte, U+00E9 two, U+20AC three and U+1F600 four.
        return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return 0;
}

// The position of a character index in the text as the encoding stores it;
// -1 gives none.
StringPosition at(Encoding e, const std::u32string& text, int index)
{
    if (index < 0) {
        return StringPosition::none();
    }
    int offset = 0;
    for (int i = 0; i < index; ++i) {
        offset += sizeIn(e, text[static_cast<size_t>(i)]);
    }
    return StringPosition(index, offset);
}

// Expected positions are worked out from the UTF-32 literal and sizeIn, not by asking the string
// under test, so a wrong byte offset is caught even when the character index is right.
class TextSearchInEveryEncoding : public ::testing::TestWithParam<Encoding> {
protected:
    String text(const std::u32string& t) const { return make(GetParam(), t); }
    StringPosition position(const std::u32string& t, int index) const { return at(GetParam(), t, index); }
};

INSTANTIATE_TEST_SUITE_P(, TextSearchInEveryEncoding,
                         ::testing::Values(Encoding::kLatin1, Encoding::kUTF16, Encoding::kUTF32,
                                           Encoding::kUTF8, Encoding::kCodePage),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

TEST_P(TextSearchInEveryEncoding, ComparesFromAStart)
{
    // The count limits how many characters are compared, and -1 compares both texts to their ends.
    // The expected value is exactly -1, 0 or 1, not just a sign.
    struct Case {
        std::u32string self;
        int start;
        const char* other;
        int count;
        bool noCase;
        int expected;
    };
    // "abc" against "abd" is -1 in full but 0 with a count of 2, since only "ab" is looked at.
    // When one text is a prefix of the other, the shorter sorts first. A start of 3 in "abc"
    // leaves an empty rest, equal to "".
    const Case cases[] = {
        {U"abc", 0, "abd", -1, false, -1},
        {U"abc", 0, "abd", 2, false, 0},
        {U"abc", 0, "ab", -1, false, 1},
        {U"ab", 0, "abc", -1, false, -1},
        {U"", 0, "", -1, false, 0},
        {U"abc", 0, "ab", 2, false, 0},
        {U"abc", 0, "abx", 2, false, 0},
        {U"abc", 0, "abcd", -1, false, -1},
        {U"abc", 0, "abc", 0, false, 0},
        {U"abc", 1, "bc", -1, false, 0},
        {U"abc", 3, "", -1, false, 0},
        {U"ABC", 0, "abd", -1, true, -1},
        {U"a", 0, "B", -1, true, -1},
        {U"ABC", 0, "abc", -1, false, -1},
        {U"\u00C9t\u00E9", 0, "\xE9T\xC9", -1, true, 0},
        {U"\u00E9", 0, "\xE8", -1, false, 1}, // code points compare unsigned
    };
    for (const Case& c : cases) {
        String s = text(c.self);
        int result = c.noCase ? s->compareAtNoCase(c.other, c.start, c.count)
                              : s->compareAt(c.other, c.start, c.count);
        EXPECT_EQ(result, c.expected) << codePoints(s).size() << " " << c.other;
        // The same through the other argument forms.
        String other = String::fromLatin1Text(c.other);
        String wide = other.toUTF16();
        // The pointer leads into wide's buffer, so wide must outlive the calls below that use it.
        const char16_t* units = static_cast<const char16_t*>(wide->getData());
        // This form starts from a position, which carries the byte offset as well as the index;
        // both must match the string's own encoding.
        EXPECT_EQ(c.noCase ? s->compareAtNoCase(other.get(), position(c.self, c.start), c.count)
                           : s->compareAt(other.get(), position(c.self, c.start), c.count),
                  c.expected);
        EXPECT_EQ(c.noCase ? s->compareAtNoCase(units, c.start, c.count)
                           : s->compareAt(units, c.start, c.count),
                  c.expected);
    }
}

TEST_P(TextSearchInEveryEncoding, EqualityPrefixAndSuffix)
{
    String abc = text(U"abc");
    EXPECT_TRUE(abc->startsWithAt("bc", 1));
    EXPECT_FALSE(abc->startsWithAt("bcd", 1));
    EXPECT_TRUE(abc->startsWithAt("", 3));
    // equalsAt needs the whole rest of the string to match: from index 1 the rest is "bc", so "b"
    // alone fails unless a count of 1 limits the comparison. startsWithAt asks only for a prefix.
    EXPECT_TRUE(abc->equalsAt("bc", 1));
    EXPECT_FALSE(abc->equalsAt("b", 1));
    EXPECT_TRUE(abc->equalsAt("b", 1, 1));
    EXPECT_FALSE(abc->equalsAt(u"abcd", 0));
    EXPECT_TRUE(abc->endsWith(""));
    EXPECT_TRUE(abc->endsWith(u"bc"));
    // A suffix longer than the string is simply not found; it must not lead to a read before the
    // start.
    EXPECT_FALSE(abc->endsWith("abcd"));
    EXPECT_FALSE(abc->endsWith("xc"));
    EXPECT_TRUE(abc->endsWithNoCase("BC"));
    EXPECT_FALSE(abc->endsWith("BC"));

    String file = text(U"FILE");
    EXPECT_TRUE(file->equalsAtNoCase(String("file").get(), 0));
    EXPECT_TRUE(file->startsWithAtNoCase(u"fi", 0));
    EXPECT_TRUE(text(U"x\u00C9")->endsWithNoCase("\xE9"));
}

TEST_P(TextSearchInEveryEncoding, FindsForwards)
{
    struct Case {
        std::u32string self;
        const char* what;
        int start;
        bool noCase;
        int expected; // index, -1 for none
    };
    // In "aaab" the search for "aab" fails at index 0 on its third character and has to resume at
    // index 1, not after the characters already read. An empty text is found right at the start
    // index.
    const Case cases[] = {
        {U"aaab", "aab", 0, false, 1},
        {U"ab", "abc", 0, false, -1},
        {U"abc", "", 2, false, 2},
        {U"abab", "ab", 1, false, 2},
        {U"abab", "ab", 3, false, -1},
        {U"xAbY", "aBy", 0, true, 1},
        {U"xAbY", "aBy", 0, false, -1},
        {U"\u00E9t\u00C9", "\xC9", 0, true, 0},
        {U"\u00E9t\u00C9", "\xC9", 1, true, 2},
        {U"aaa", "aaaa", 0, false, -1},
        {U"", "", 0, false, 0},
    };
    for (const Case& c : cases) {
        String s = text(c.self);
        StringPosition expected = position(c.self, c.expected);
        String what = String::fromLatin1Text(c.what);
        EXPECT_EQ(c.noCase ? s->findNoCase(c.what, c.start) : s->find(c.what, c.start), expected) << c.what;
        // Repeats the search with the sought text in UTF-16 or UTF-8 and the start given as a
        // position, so the two strings usually differ in encoding.
        EXPECT_EQ(c.noCase ? s->findNoCase(what.toUTF16().get(), position(c.self, c.start))
                           : s->find(what.toUTF8().get(), position(c.self, c.start)),
                  expected)
            << c.what;
    }
    String mixed = text(U"a\u00E9B\u00E9b");
    EXPECT_EQ(mixed->findChar('b'), position(U"a\u00E9B\u00E9b", 4));
    EXPECT_EQ(mixed->findCharNoCase('b'), position(U"a\u00E9B\u00E9b", 2));
    // Starting at index 2 skips the equal letter at index 1 and finds the one at 3; the capital
    // U+00C9 matches it because case is ignored.
    EXPECT_EQ(mixed->findCharNoCase(0xC9, 2), position(U"a\u00E9B\u00E9b", 3));
    EXPECT_EQ(mixed->findChar('z'), StringPosition::none());
}

TEST_P(TextSearchInEveryEncoding, FindsLongTextsAcrossDecodingBatches)
{
    // Near-misses before the match, a match that spans several batches of
    // decoded characters, and a text longer than the inline pattern buffer.
    std::u32string needle;
    for (int i = 0; i < 70; ++i) {
        // Even places hold lower-case letters and odd places U+00E9, so the text begins 'a',
        // U+00E9, 'c'. In UTF-8 this mixes characters of one and two bytes.
        needle += static_cast<char32_t>(i % 2 ? U'\u00E9' : U'a' + i % 26);
    }
    std::u32string hay;
    for (int i = 0; i < 5; ++i) {
        // Adds the first 20, 30, 40, 50 and 60 characters of the needle, each followed by '#'. As
        // '#' is not in the needle, no match can run across these pieces, and the full text first
        // appears at index 205.
        hay += needle.substr(0, 20 + i * 10) + U"#";
    }
    // Within this test the local variable hides the function of the same name; position still
    // reaches the function through the fixture.
    const int at = static_cast<int>(hay.size());
    hay += needle + U"tail";
    String s = text(hay);
    String sought = make(Encoding::kUTF32, needle);
    EXPECT_EQ(s->find(sought.get()), position(hay, at));
    EXPECT_EQ(s->findLast(sought.get()), position(hay, at));
    EXPECT_EQ(s->count(sought.get()), 1);
    std::u32string upper = needle;
    for (char32_t& c : upper) {
        // Subtracting 32 turns an ASCII lower-case letter into its capital. That covers everything
        // here, because the needle holds only such letters and U+00E9.
        c = c == U'\u00E9' ? U'\u00C9' : c - 32;
    }
    EXPECT_EQ(s->findNoCase(make(Encoding::kUTF16, upper).get()), position(hay, at));
    // The same capitals must fail when case counts, which shows that the match above came from
    // ignoring case.
    EXPECT_EQ(s->find(make(Encoding::kUTF16, upper).get()), StringPosition::none());
    // The text runs past the end of this string.
    EXPECT_EQ(s->find(make(Encoding::kUTF32, needle + U"tail!").get()), StringPosition::none());
    EXPECT_EQ(s->find(make(Encoding::kUTF32, U"tail").get(), at), position(hay, at + 70));
}

TEST_P(TextSearchInEveryEncoding, FindsBackwards)
{
    const std::u32string abc = U"abcabc";
    String s = text(abc);
    // The start of a backward search is the last index at which a match may begin, not where it
    // must end. From 3 the "bc" at index 4 is out of reach and the one at 1 is found; from 4 it is
    // accepted although it extends to index 5.
    EXPECT_EQ(s->findLast("bc"), position(abc, 4));
    EXPECT_EQ(s->findLast("bc", 3), position(abc, 1));
    EXPECT_EQ(s->findLast("bc", 4), position(abc, 4));
    EXPECT_EQ(s->findLast("bc", 0), StringPosition::none());
    EXPECT_EQ(s->findLast(""), position(abc, 6));
    EXPECT_EQ(s->findLast("", 2), position(abc, 2));
    EXPECT_EQ(s->findLast("abcabcx"), StringPosition::none());
    EXPECT_EQ(s->findLastNoCase(u"BC"), position(abc, 4));
    EXPECT_EQ(s->findLastChar('a'), position(abc, 3));
    EXPECT_EQ(s->findLastChar('a', 2), position(abc, 0));
    EXPECT_EQ(s->findLastChar('a', 3), position(abc, 3));
    EXPECT_EQ(s->findLastChar('z'), StringPosition::none());
    EXPECT_EQ(s->findLastCharNoCase('C'), position(abc, 5));
    // Backward search takes the last place that fits, index 2. It is also found where matches
    // overlap, as index 1 would match too.
    EXPECT_EQ(text(U"aaaa")->findLast("aa"), position(U"aaaa", 2));
}

TEST_P(TextSearchInEveryEncoding, FindsAnyOfSeveral)
{
    const std::u32string xaby = U"xaby";
    String s = text(xaby);
    const char* const texts[] = {"by", "ab", "a", nullptr};
    int match = -2;
    // The earliest position wins, and among texts matching there the one listed first. At index 1
    // both "ab" and "a" fit, so the match is 1, the index of "ab".
    EXPECT_EQ(s->findFirstOf(TTextArray<char>(texts), 0, &match), position(xaby, 1));
    EXPECT_EQ(match, 1);
    EXPECT_EQ(s->findFirstOf(TTextArray<char>(texts), 2, &match), position(xaby, 2));
    EXPECT_EQ(match, 0);
    EXPECT_EQ(s->findLastOf(TTextArray<char>(texts), -1, &match), position(xaby, 2));
    EXPECT_EQ(match, 0);
    EXPECT_EQ(s->findLastOf(TTextArray<char>(texts), 1, &match), position(xaby, 1));
    EXPECT_EQ(match, 1);
    const char16_t* const upper[] = {u"BY", u"AB"};
    // The count of 2 stands in for the null pointer that ends the list above.
    EXPECT_EQ(s->findFirstOfNoCase(TTextArray<char16_t>(upper, 2), 0, &match), position(xaby, 1));
    EXPECT_EQ(match, 1);
    // A failed search sets the match to -1, so the value from the previous call does not linger.
    EXPECT_EQ(s->findFirstOf(TTextArray<char16_t>(upper, 2), 0, &match), StringPosition::none());
    EXPECT_EQ(match, -1);

    const std::u32string hello = U"hello";
    String h = text(hello);
    // The order in the set does not matter for the position: 'l' at index 2 comes before 'o' at
    // index 4, although 'o' is listed first. The match is the index within the set.
    EXPECT_EQ(h->findFirstOf(TTextRef<char>("ol"), 0, &match), position(hello, 2));
    EXPECT_EQ(match, 1);
    EXPECT_EQ(h->findLastOf(TTextRef<char>("el"), -1, &match), position(hello, 3));
    EXPECT_EQ(match, 1);
    EXPECT_EQ(h->findLastOf(TTextRef<char>("el"), 1, &match), position(hello, 1));
    EXPECT_EQ(match, 0);
    EXPECT_EQ(h->findLastOf(TTextRef<char>("el"), 0, &match), StringPosition::none());
    EXPECT_EQ(match, -1);
    EXPECT_EQ(h->findFirstOfNoCase(TTextRef<unsigned int>(U"LO"), 0, &match), position(hello, 2));
    EXPECT_EQ(match, 0);
    EXPECT_EQ(h->findLastOfNoCase(TTextRef<char16_t>(u"HZ"), -1, &match), position(hello, 0));
    EXPECT_EQ(match, 0);
    EXPECT_EQ(h->findFirstOf(TTextRef<char>("xyz"), 0, &match), StringPosition::none());
    EXPECT_EQ(match, -1);
}

TEST_P(TextSearchInEveryEncoding, Counts)
{
    // Counting resumes after each match, so "aaaa" holds two "aa" and not three. An empty text
    // counts as 0.
    EXPECT_EQ(text(U"aaaa")->count("aa"), 2);
    EXPECT_EQ(text(U"aaaa")->count(""), 0);
    EXPECT_EQ(text(U"aAaA")->countNoCase(u"a"), 4);
    EXPECT_EQ(text(U"aAaA")->count('A'), 2);
    EXPECT_EQ(text(U"aAaA")->countNoCase('A'), 4);
    EXPECT_EQ(text(U"a,b;c")->countAnyOf(TTextRef<char>(",;")), 2);
    const char* const abOrC[] = {"ab", "c", nullptr};
    EXPECT_EQ(text(U"abcab")->countAnyOf(TTextArray<char>(abOrC)), 3);
    const char* const abOrEmpty[] = {"ab", "", nullptr};
    // The empty entry adds nothing, so only "AB" and "ab" are counted.
    EXPECT_EQ(text(U"ABCab")->countAnyOfNoCase(TTextArray<char>(abOrEmpty)), 2);
}

TEST_P(TextSearchInEveryEncoding, CollatesInTheCLocale)
{
    // Passing null only asks for the current locale. The expected order depends on this
    // process-wide setting, so the test stops if it is not "C".
    ASSERT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
    String s = text(U"abc");
    EXPECT_LT(s->collate("abd"), 0);
    EXPECT_EQ(s->collate(u"abc"), 0);
    EXPECT_GT(s->collate(String("ab").get()), 0);
    // In the C locale characters compare by value, which puts 'a' after 'A'. Only the sign is
    // checked, as the size of a collation result carries no meaning.
    EXPECT_GT(s->collate("ABC"), 0);
    EXPECT_EQ(s->collateNoCase("ABC"), 0);
}

// Cases that need characters beyond Latin-1.
class TextSearchInUnicode : public TextSearchInEveryEncoding {};

// The derived class is a suite of its own with its own parameters. Tests defined on the base
// fixture are not run again through it.
INSTANTIATE_TEST_SUITE_P(, TextSearchInUnicode,
                         ::testing::Values(Encoding::kUTF16, Encoding::kUTF32, Encoding::kUTF8),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

TEST_P(TextSearchInUnicode, IgnoresCaseThroughTheCaseTables)
{
    const std::u32string greek = U"\u03A3\u0391\u03A3";
    String s = text(greek);
    // Starting at index 1 leaves out the sigma at 0, so the match has to be the one at index 2.
    EXPECT_EQ(s->findNoCase(u"\u03C3", 1), position(greek, 2));
    EXPECT_TRUE(s->equalsAtNoCase(u"\u03C3\u03B1\u03C3", 0));
    // The final sigma is its own character.
    EXPECT_FALSE(s->equalsAtNoCase(u"\u03C3\u03B1\u03C2", 0));
    // U+0130 lowers to a plain 'i' in these tables, so it equals both "i" and "I" when case is
    // ignored.
    EXPECT_TRUE(text(U"\u0130")->equalsAtNoCase("i", 0));
    EXPECT_TRUE(text(U"\u0130")->equalsAtNoCase("I", 0));
    // U+212A, the Kelvin sign, lowers to 'k', so a match can take a different number of bytes from
    // the character sought.
    EXPECT_EQ(text(U"x\u212A")->findCharNoCase('k'), position(U"x\u212A", 1));
    EXPECT_EQ(text(U"\u01C5")->compareAtNoCase(u"\u01C4", 0), 0);
    // U+2C00 came after the tables' Unicode version: no lower-case mapping.
    EXPECT_NE(text(U"\u2C00")->compareAtNoCase(u"\u2C30", 0), 0);
}

TEST_P(TextSearchInUnicode, PositionsCountCharactersAndBytes)
{
    // The characters differ in size before each 'x'. The first, at index 2, lies at byte 7 in
    // UTF-8, 6 in UTF-16 and 8 in UTF-32, so an offset derived from the index alone would be
    // wrong.
    const std::u32string t = U"\u20AC\U0001F600x\u00E9x";
    String s = text(t);
    EXPECT_EQ(s->find("x"), position(t, 2));
    EXPECT_EQ(s->findLast("x"), position(t, 4));
    EXPECT_EQ(s->findLastChar(0x1F600), position(t, 1));
    // The argument holds the emoji as a surrogate pair, which must count as one character for the
    // result to be index 1.
    EXPECT_EQ(s->find(u"\U0001F600x"), position(t, 1));
    EXPECT_EQ(s->findFirstOf(TTextRef<unsigned int>(U"\u00E9\U0001F600")), position(t, 1));
    EXPECT_EQ(s->findLastOf(TTextRef<char16_t>(u"\u20AC")), position(t, 0));
    EXPECT_EQ(s->count(0x1F600), 1);
    EXPECT_TRUE(s->endsWith(u"\u00E9x"));
    EXPECT_EQ(s->compareAt(u"\u20AC\U0001F600y", 0), -1);
}

TEST(TextSearch, FindsLastInCodePageStringsLikeInUTF8)
{
    const std::u32string t = U"a.b.c";
    String codePage = make(Encoding::kCodePage, t);
    String utf8 = make(Encoding::kUTF8, t);
    // The comparison is only of interest while code page strings cannot be walked backwards, so
    // the test stops if that changes.
    ASSERT_FALSE(codePage->canIterateBackward());
    // Covers the default of -1, which searches from the end, and each index of the text; for '.',
    // a start of 2 gives index 1 and a start of 3 gives 3. Positions can be compared directly
    // because this ASCII text has the same byte offsets in both encodings.
    for (int start : {-1, 0, 1, 2, 3, 4}) {
        EXPECT_EQ(codePage->findLastChar('.', start), utf8->findLastChar('.', start)) << start;
        EXPECT_EQ(codePage->findLastOf(TTextRef<char>(".c"), start),
                  utf8->findLastOf(TTextRef<char>(".c"), start))
            << start;
        EXPECT_EQ(codePage->findLast(".", start), utf8->findLast(".", start)) << start;
    }
}

} // namespace
} // namespace orvo
