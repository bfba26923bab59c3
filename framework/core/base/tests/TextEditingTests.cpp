// Slices, concatenation, range replacement, tokenising, trimming and
// replacing, in every encoding and across the switch to UTF-8.

#include "StringTestSupport.h"
#include "orvo/CString.h"
#include "orvo/String.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvo {
namespace {

using test::bytesOf;
using test::codePoints;

// The name labels the generated tests and failure output; the tag selects the conversion in make
// and is what hasEncoding is checked against.
struct EncodingCase {
    const char* name;
    std::uint32_t tag;
};

// Goes through UTF-32 first so that one literal serves each encoding. A tag without a branch,
// kUTF32Tag included, returns the UTF-32 string as it is.
String make(std::uint32_t tag, const std::u32string& text)
{
    String utf32 = String::fromUTF32(text.data(), static_cast<int>(text.size()));
    if (tag == kLatin1Tag) {
        return utf32.toLatin1();
    }
    if (tag == kUTF16Tag) {
        return utf32.toUTF16();
    }
    if (tag == kUTF8Tag) {
        return utf32.toUTF8();
    }
    if (tag == kCodePageTag) {
        return utf32.toCodePage();
    }
    return utf32;
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as EncodingCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextEditingInEveryEncoding : public ::testing::TestWithParam<EncodingCase> {
protected:
    String text(const std::u32string& t) const { return make(GetParam().tag, t); }
    std::uint32_t tag() const { return GetParam().tag; }
};

// The prefix is empty, so test names begin with the fixture's name. The names from the lambda must
// be unique and hold only characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(, TextEditingInEveryEncoding,
                         ::testing::Values(EncodingCase{"Latin1", kLatin1Tag},
                                           EncodingCase{"UTF16", kUTF16Tag}, EncodingCase{"UTF32", kUTF32Tag},
                                           EncodingCase{"UTF8", kUTF8Tag},
                                           EncodingCase{"CodePage", kCodePageTag}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TextEditingInEveryEncoding, SlicesAreViews)
{
    String hello = text(U"h\u00E9llo");
    // The second argument is an end index, not a count: 1 and 3 give the characters at 1 and 2. An
    // end of -1 runs to the end of the string, and equal indexes give an empty slice.
    P<IString> el = hello->substring(1, 3);
    EXPECT_EQ(codePoints(el), U"\u00E9l");
    // More text of the original follows the slice in the same buffer, so no terminator can stand
    // behind it.
    EXPECT_FALSE(el->isZeroTerminated());
    EXPECT_TRUE(el->hasEncoding(tag()));
    EXPECT_EQ(codePoints(hello->substring(1, -1)), U"\u00E9llo");
    EXPECT_EQ(codePoints(hello->slice(hello->positionAt(2), StringPosition::none())), U"llo");
    EXPECT_TRUE(hello->substring(2, 2)->isEmpty());
}

TEST_P(TextEditingInEveryEncoding, ReplacesRanges)
{
    // Unlike substring, replaceRange takes a start and a count. A count of 0 only inserts, -1
    // reaches to the end, and a count that is too large is cut at the end.
    struct Case {
        int start;
        int count;
        const char* with;
        std::u32string expected;
    };
    // For example {2, 2, "XYZ"} drops "cd" from "abcdef" and gives "abXYZef", while {1, 99, ""}
    // leaves just "a". The byte E9 must arrive as U+00E9 in each encoding, so plain char text is
    // read as Latin-1.
    const Case cases[] = {
        {2, 2, "XYZ", U"abXYZef"}, {2, -1, "XYZ", U"abXYZ"},       {2, 0, "XYZ", U"abXYZcdef"},
        {0, 0, "<", U"<abcdef"},   {6, 0, ">", U"abcdef>"},        {0, -1, "", U""},
        {1, 99, "", U"a"},         {3, 1, "\xE9", U"abc\u00E9ef"},
    };
    String s = text(U"abcdef");
    for (const Case& c : cases) {
        P<IString> result = s->replaceRange(c.start, c.count, c.with);
        EXPECT_EQ(codePoints(result), c.expected) << c.start << "," << c.count;
        EXPECT_TRUE(result->hasEncoding(tag()));
        EXPECT_TRUE(result->isZeroTerminated());
        EXPECT_EQ(result->getLength(), static_cast<int>(c.expected.size()));
    }
    P<IString> appended = s->append("");
    EXPECT_NE(appended.get(), s.get()) << "appending makes a copy";
    EXPECT_EQ(codePoints(s->prepend(u"\u00FF")), U"\u00FFabcdef");
    EXPECT_EQ(codePoints(s->append(String("gh").get())), U"abcdefgh");
}

TEST_P(TextEditingInEveryEncoding, InsertsWhatTheEncodingCannotHold)
{
    String s = text(U"ab");
    P<IString> euro = s->append(u"\u20AC");
    P<IString> emoji = s->append(u"\U0001F600");
    // Latin-1 keeps its encoding and writes one '?' for each character it cannot hold. The emoji
    // is two UTF-16 units in the argument but still becomes a single '?'.
    if (tag() == kLatin1Tag) {
        EXPECT_TRUE(euro->hasEncoding(kLatin1Tag));
        EXPECT_EQ(bytesOf(euro.get()), "ab?");
        EXPECT_EQ(bytesOf(emoji.get()), "ab?");
    } else if (tag() == kCodePageTag) {
        // The code page string treats the two differently: the euro becomes '?', whereas the emoji
        // makes the whole result UTF-8, so nothing is lost.
        EXPECT_EQ(bytesOf(euro.get()), "ab?");
        EXPECT_TRUE(emoji->hasEncoding(kUTF8Tag));
        EXPECT_EQ(codePoints(emoji), U"ab\U0001F600");
    } else {
        EXPECT_TRUE(euro->hasEncoding(tag()));
        EXPECT_TRUE(emoji->hasEncoding(tag()));
        EXPECT_EQ(codePoints(emoji), U"ab\U0001F600");
    }
    // Beyond U+10FFFF only UTF-32 holds a character; elsewhere it is dropped.
    unsigned int beyond[] = {'x', 0x110000u, 'y'};
    P<IString> inserted = s->replaceRange(1, 0, String::fromUTF32(beyond, 3).get());
    if (tag() == kUTF32Tag) {
        // The expected text is joined from parts because a U"" literal may not contain a value
        // above U+10FFFF. For the same reason the input is an array of integers.
        EXPECT_EQ(codePoints(inserted), std::u32string(U"ax") + char32_t(0x110000) + U"yb");
    } else if (tag() != kLatin1Tag) {
        EXPECT_EQ(codePoints(inserted), U"axyb");
    }
}

TEST_P(TextEditingInEveryEncoding, Tokenises)
{
    struct Case {
        std::u32string self;
        std::u32string separator;
        bool noCase;
        std::vector<std::u32string> tokens;
    };
    // Each separator ends a token, so neighbouring or trailing separators produce empty ones:
    // "a,,b," gives "a", "", "b", "". An empty string still has one token, the empty one.
    const Case cases[] = {
        {U"a,,b,", U",", false, {U"a", U"", U"b", U""}},
        {U"", U",", false, {U""}},
        {U"abc", U",", false, {U"abc"}},
        {U"a, b, c", U", ", false, {U"a", U"b", U"c"}},
        {U"aXbxc", U"x", true, {U"a", U"b", U"c"}},
        {U"aXbxc", U"x", false, {U"aXb", U"c"}},
        {U"a--b", U"-", false, {U"a", U"", U"b"}},
        {U"a\u00C9b", U"\u00E9", true, {U"a", U"b"}},
    };
    for (const Case& c : cases) {
        String s = text(c.self);
        // The separator stays UTF-32 while the searched string changes encoding, so matching has
        // to work on characters rather than on stored bytes.
        String separator = make(kUTF32Tag, c.separator);
        std::vector<std::u32string> byText;
        std::vector<std::u32string> byChar;
        StringPosition p = StringPosition::start();
        StringPosition q = StringPosition::start();
        // The bound turns a position that fails to advance into a wrong token list instead of an
        // endless loop. No case has more than four tokens, so 20 leaves ample room.
        for (int guard = 0; guard < 20; ++guard) {
            P<IString> token =
                c.noCase ? s->nextTokenNoCase(p, separator.get()) : s->nextToken(p, separator.get());
            if (!token) {
                break;
            }
            byText.push_back(codePoints(token));
        }
        EXPECT_EQ(byText, c.tokens);
        // The last token sets the position to none. That is how the end differs from a final empty
        // token, which is returned as a non-null string.
        EXPECT_TRUE(p.isNone());
        EXPECT_FALSE(s->nextToken(p, separator.get())) << "no token after the end";
        // The code point overloads can express only a one-character separator, so the ", " case is
        // skipped. They walk with their own position q, since p is already used up.
        if (c.separator.size() == 1) {
            for (int guard = 0; guard < 20; ++guard) {
                P<IString> token = c.noCase ? s->nextTokenNoCase(q, CodePoint(c.separator[0]))
                                            : s->nextToken(q, CodePoint(c.separator[0]));
                if (!token) {
                    break;
                }
                byChar.push_back(codePoints(token));
            }
            EXPECT_EQ(byChar, c.tokens);
        }
    }
}

TEST_P(TextEditingInEveryEncoding, TokenisesOnAnyOfSeveral)
{
    String s = text(U"a,b;;c");
    std::vector<std::pair<std::u32string, int>> tokens;
    StringPosition p = StringPosition::start();
    // Neither an index nor the -1 for no match equals -2, so a call that failed to write the
    // result would show up.
    int match = -2;
    // The condition tests the pointer, not the text, so the empty token between the two semicolons
    // does not end the loop. The match is the index of the separator that closed the token: ',' is
    // 0, ';' is 1, and the last token reports -1.
    while (P<IString> token = s->nextTokenOf(p, TTextRef<char>(",;"), &match)) {
        tokens.emplace_back(codePoints(token), match);
    }
    const std::vector<std::pair<std::u32string, int>> expected = {{U"a", 0}, {U"b", 1}, {U"", 1}, {U"c", -1}};
    EXPECT_EQ(tokens, expected);
    s->nextTokenOf(p, TTextRef<char>(",;"), &match);
    EXPECT_EQ(match, -1);

    String t = text(U"oneANDtwoOrthree");
    // The array is passed without a count, so the null pointer marks its end.
    const char* const words[] = {"and", "or", nullptr};
    std::vector<std::u32string> parts;
    // The first loop left p at none; without this reset the second one would return no tokens at
    // all.
    p = StringPosition::start();
    while (P<IString> token = t->nextTokenOfNoCase(p, TTextArray<char>(words), &match)) {
        parts.push_back(codePoints(token));
    }
    EXPECT_EQ(parts, (std::vector<std::u32string>{U"one", U"two", U"three"}));
}

TEST_P(TextEditingInEveryEncoding, Trims)
{
    String spaced = text(U"  x  ");
    EXPECT_EQ(codePoints(spaced->trim(' ')), U"x");
    EXPECT_EQ(codePoints(spaced->trimLeft(' ')), U"x  ");
    EXPECT_EQ(codePoints(spaced->trimRight(' ')), U"  x");
    // Ignoring case, both 'X' and 'x' go from each end, and trimming stops at the first other
    // character. The one-sided forms below leave the opposite end as it was.
    EXPECT_EQ(codePoints(text(U"XxaXx")->trimNoCase('x')), U"a");
    EXPECT_EQ(codePoints(text(U"XxaXx")->trimLeftNoCase('X')), U"aXx");
    EXPECT_EQ(codePoints(text(U"XxaXx")->trimRightNoCase('X')), U"Xxa");
    // The set of characters may be given as Latin-1, UTF-16 or UTF-32 text, independent of the
    // string's encoding. The '_' between a and b stays because only the ends are trimmed.
    EXPECT_EQ(codePoints(text(U"-_a_b-")->trimAnyOf(TTextRef<char>("-_"))), U"a_b");
    EXPECT_EQ(codePoints(text(U"-_a_b-")->trimLeftAnyOf(TTextRef<char16_t>(u"-_"))), U"a_b-");
    EXPECT_EQ(codePoints(text(U"-_a_b-")->trimRightAnyOf(TTextRef<unsigned int>(U"-_"))), U"-_a_b");
    EXPECT_EQ(codePoints(text(U"\u00C9a\u00E9")->trimAnyOfNoCase(TTextRef<char>("\xE9"))), U"a");

    P<IString> untouched = text(U"abc")->trim('z');
    EXPECT_EQ(codePoints(untouched), U"abc");
    EXPECT_FALSE(untouched->isZeroTerminated()) << "a view even when nothing was trimmed";

    // Text that is trimmed away entirely and text that was empty to begin with give the same
    // result: an empty Latin-1 view. That is why the check names kLatin1Tag and not tag().
    for (const std::u32string& blank : {std::u32string(U"    "), std::u32string()}) {
        P<IString> empty = text(blank)->trim(' ');
        EXPECT_TRUE(empty->isEmpty());
        EXPECT_TRUE(empty->hasEncoding(kLatin1Tag));
        EXPECT_FALSE(empty->isZeroTerminated());
        EXPECT_EQ(empty->getDataSize(), 0);
    }
    EXPECT_TRUE(text(U"xx")->trimLeft('x')->isEmpty());
    EXPECT_TRUE(text(U"xx")->trimRightAnyOf(TTextRef<char>("x"))->isEmpty());
}

TEST_P(TextEditingInEveryEncoding, ReplacesEveryOccurrence)
{
    String aaa = text(U"aaa");
    // Matches are taken from the left and do not overlap: "aa" at index 0 becomes "b", and the
    // single 'a' left over is copied, giving "ba".
    EXPECT_EQ(codePoints(aaa->replaceAll("aa", "b")), U"ba");
    EXPECT_EQ(codePoints(aaa->replaceAll(u"a", u"")), U"");
    EXPECT_EQ(codePoints(aaa->replaceAll(String("a").get(), String("<\xE9>").get())),
              U"<\u00E9><\u00E9><\u00E9>");

    String abc = text(U"abc");
    // With no match the call returns the very same object, not a copy, and an empty search text
    // counts as no match. The pointers are compared because equal text would not prove this.
    EXPECT_EQ(abc->replaceAll("z", "anything").get(), abc.get());
    EXPECT_EQ(abc->replaceAll("", "x").get(), abc.get());
    EXPECT_EQ(abc->replaceAll('z', 'y').get(), abc.get());

    String hello = text(U"Hello");
    // Only the letters "ll" match, and they are replaced by themselves. The text is equal, yet a
    // match was found, so a new object is returned.
    P<IString> same = hello->replaceAllNoCase("L", "l");
    EXPECT_EQ(codePoints(same), U"Hello");
    EXPECT_NE(same.get(), hello.get());
    EXPECT_EQ(codePoints(hello->replaceAllNoCase('h', 'J')), U"Jello");
    EXPECT_EQ(codePoints(hello->replaceAll('l', 'L')), U"HeLLo");

    String dashed = text(U"a-b_c");
    EXPECT_EQ(codePoints(dashed->replaceCharsOf(TTextRef<char>("-_"), CodePoint(' '))), U"a b c");
    // Each matched character is replaced by the whole text. The inserted "--" is not searched
    // again, although '-' is in the set.
    EXPECT_EQ(codePoints(dashed->replaceCharsOf(TTextRef<char16_t>(u"-_"), String("--").get())), U"a--b--c");
    EXPECT_EQ(codePoints(text(U"aBcb")->replaceCharsOfNoCase(TTextRef<char>("b"), CodePoint('.'))), U"a.c.");
    EXPECT_EQ(codePoints(text(U"aBcb")->replaceCharsOfNoCase(TTextRef<unsigned int>(U"B"), String("").get())),
              U"ac");

    const char* const words[] = {"cat", "dog", nullptr};
    String pets = text(U"cat, dog, bird, CAT");
    EXPECT_EQ(codePoints(pets->replaceAnyOf(TTextArray<char>(words), "pet")), U"pet, pet, bird, CAT");
    EXPECT_EQ(codePoints(pets->replaceAnyOfNoCase(TTextArray<char>(words), "pet")), U"pet, pet, bird, pet");
    // The empty entry is passed over and does not match at each position, so only "bird" changes.
    const char* const withEmpty[] = {"", "bird", nullptr};
    EXPECT_EQ(codePoints(pets->replaceAnyOf(TTextArray<char>(withEmpty), "x")), U"cat, dog, x, CAT");
}

// Exercises a long run of matches in which the text grows: 300 groups of three characters become
// 300 of four, so 900 characters turn into 1200.
TEST_P(TextEditingInEveryEncoding, ReplacesManyOccurrences)
{
    std::u32string many;
    std::u32string expected;
    for (int i = 0; i < 300; ++i) {
        // Each seventh group, from i = 0 on, is upper case with a semicolon. The search must
        // therefore ignore case to reach 300 matches, and the unmatched separators must survive in
        // their places.
        many += i % 7 ? U"ab," : U"AB;";
        expected += i % 7 ? U"<\u00E9>," : U"<\u00E9>;";
    }
    String s = text(many);
    P<IString> replaced = s->replaceAllNoCase(u"ab", u"<\u00E9>");
    EXPECT_EQ(codePoints(replaced), expected);
    EXPECT_EQ(replaced->getLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(s->countNoCase("ab"), 300);

    // One character replaces another here, so the length stays at 900 and only the separators
    // differ from the source.
    std::u32string dotted(many);
    for (char32_t& c : dotted) {
        c = c == U',' || c == U';' ? U'.' : c;
    }
    EXPECT_EQ(codePoints(s->replaceCharsOf(TTextRef<char>(",;"), CodePoint('.'))), dotted);
}

TEST(TextEditing, ReplacingSwitchesToUTF8OnlyWhenNeeded)
{
    String utf16(u"a.b");
    P<IString> emoji = utf16->replaceAll(u".", u"\U0001F600");
    EXPECT_TRUE(emoji->hasEncoding(kUTF16Tag));
    EXPECT_EQ(codePoints(emoji), U"a\U0001F600b");
    // Four UTF-16 units of two bytes: 'a', the surrogate pair and 'b'.
    EXPECT_EQ(emoji->getDataSize(), 8);

    String latin1("a.b");
    // Latin-1 never switches in these tests; the euro is written as '?' even though the argument
    // was UTF-16.
    P<IString> euro = latin1->replaceAll(u".", u"\u20AC");
    EXPECT_TRUE(euro->hasEncoding(kLatin1Tag));
    EXPECT_EQ(bytesOf(euro.get()), "a?b");

    // Two matches make sure that the text after the first emoji, "b" and the second one, is also
    // correct once the result has become UTF-8.
    String codePage = String::fromCodePage("a.b.", -1);
    P<IString> switched = codePage->replaceAll(u".", u"\U0001F600");
    EXPECT_TRUE(switched->hasEncoding(kUTF8Tag));
    EXPECT_EQ(codePoints(switched), U"a\U0001F600b\U0001F600");
    EXPECT_EQ(switched->getLength(), 4);
}

TEST(TextEditing, CaseConversionUsesTheTables)
{
    // Mappings are one character to one, so U+00DF stays as it is in upper case instead of
    // becoming "SS". U+01C5 is a title-case letter and changes in both directions, while U+2C00
    // has no mapping here and passes through.
    String s = String::fromUTF8(u8"\u0130\u03A3\u00DF\u01C5Ab\u2C00", -1);
    EXPECT_EQ(codePoints(s->toLowerCase()), U"i\u03C3\u00DF\u01C6ab\u2C00");
    EXPECT_EQ(codePoints(s->toUpperCase()), U"\u0130\u03A3\u00DF\u01C4AB\u2C00");
    // Final sigma shares its capital with the ordinary sigma, so converting to upper case cannot
    // be undone exactly.
    EXPECT_EQ(codePoints(String(u"\u03C2\u00FF")->toUpperCase()), U"\u03A3\u0178");
    // Latin-1 cannot hold U+0178: it becomes '?' there.
    EXPECT_EQ(bytesOf(String("\xFF").get()->toUpperCase().get()), "?");
}

} // namespace
} // namespace orvo
