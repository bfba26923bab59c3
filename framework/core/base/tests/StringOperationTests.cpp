/*
 * Tests the operations on string objects: positions, hashing, case mapping, comparison, searching,
 * slicing and editing. Many tests run the same text through several encodings and expect the same
 * answer, because results are defined on characters and not on bytes. A StringPosition joins a
 * character index with a byte offset, and searches and edits exchange these positions. Slices
 * point into the bytes of their source, while edits build new strings and may have to change the
 * encoding.
 */
#include "orvo/CString.h"
#include "orvo/EncodedStrings.h"
#include "orvo/Exceptions.h"
#include "orvo/MemoryBlock.h"
#include "orvo/String.h"
#include "orvo/StringSlice.h"

#include "StringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace orvo {
namespace {

using test::codePoints;

// The same text in every encoding that can hold it.
std::vector<std::pair<const char*, String>> inEveryEncoding(const char16_t* text)
{
    // The UTF-16 string is the source of the other entries. Nothing checks that the text survives:
    // Latin-1 writes question marks for what it cannot hold, so tests with such text skip the last
    // two entries by name.
    String utf16 = String::fromUTF16Text(text);
    return {{"utf16", utf16},
            {"utf8", utf16.toUTF8()},
            {"utf32", String(P<IString>(CString::createConverted(utf16.get(), getUTF32Encoding())))},
            {"latin1", utf16.toLatin1()},
            {"codepage", utf16.toCodePage()}};
}

TEST(StringPositions, PositionsCarryByteOffsets)
{
    // The characters take 1, 3, 1, 4 and 1 bytes, so they start at offsets 0, 1, 4, 5 and 9 and
    // the text ends at 10.
    String s = String::fromUTF8(u8"a\u20ACb\U0001F600c", -1);
    // A negative index gives the position that means "not found", not the start.
    EXPECT_EQ(s->positionAt(-1), StringPosition::none());
    EXPECT_EQ(s->positionAt(0), StringPosition(0, 0));
    EXPECT_EQ(s->positionAt(2), StringPosition(2, 4));
    EXPECT_EQ(s->positionAt(5), StringPosition(5, 10));
    EXPECT_EQ(s->movePosition(s->positionAt(1), 2), StringPosition(3, 5));
    // From index 4 at byte 9, three characters back is index 1 at byte 1. The step is counted in
    // characters, whatever their size.
    EXPECT_EQ(s->movePosition(s->positionAt(4), -3), StringPosition(1, 1));
    EXPECT_EQ(s->charAt(3), 0x1F600u);
    EXPECT_EQ(s->charAtChecked(-1), 0u);
    // Index 5 is the end of the text. The checked form answers 0 there and for negative indexes.
    EXPECT_EQ(s->charAtChecked(5), 0u);
    EXPECT_EQ(s->charAtChecked(s->positionAt(1)), 0x20ACu);
}

TEST(StringPositions, WalkingForwardAndBackward)
{
    for (auto& [name, s] : inEveryEncoding(u"ab")) {
        SCOPED_TRACE(name);
        StringPosition p = StringPosition::start();
        // Each call returns the character at p and moves p past it.
        EXPECT_EQ(s->nextChar(p), static_cast<CodePoint>('a'));
        EXPECT_EQ(s->nextChar(p), static_cast<CodePoint>('b'));
        StringPosition end = p;
        EXPECT_EQ(s->nextChar(p), 0u);
        // At the end the result is 0 and p does not move, so a loop can stop on either sign.
        EXPECT_EQ(p, end);

        StringPosition start = StringPosition::start();
        EXPECT_EQ(s->previousChar(start), 0u);
        EXPECT_EQ(start, StringPosition::start());
        if (s->canIterateBackward()) {
            EXPECT_EQ(s->previousChar(p), static_cast<CodePoint>('b'));
            EXPECT_EQ(p, s->positionAt(1));
        } else {
            // Callers have to ask canIterateBackward first, since some encodings cannot be walked
            // in reverse and throw here.
            EXPECT_THROW(s->previousChar(p), CMethodNotImplementedError);
        }
    }
}

TEST(StringHash, FollowsTheFormulaInEveryEncoding)
{
    EXPECT_EQ(String()->hashCode(), 0);
    EXPECT_EQ(String("A")->hashCode(), 65);
    EXPECT_EQ(String("AB")->hashCode(), 602);
    // U+00E9 is one byte in Latin-1 and two in UTF-8. The hashes can agree only because they are
    // computed over characters, so equal text hashes alike in each encoding.
    int expected = String::fromUTF32Text(U"x\u00E9y")->hashCode();
    for (auto& [name, s] : inEveryEncoding(u"x\u00E9y")) {
        EXPECT_EQ(s->hashCode(), expected) << name;
    }
}

TEST(StringCase, ConversionReturnsTheSameObjectWhenNothingChanges)
{
    String upper("ABC 123");
    // With nothing to change, the same object is returned, so a caller must not take the result
    // for a private copy.
    EXPECT_EQ(upper->toUpperCase().get(), upper.get());
    P<IString> lower = upper->toLowerCase();
    EXPECT_NE(lower.get(), upper.get());
    EXPECT_EQ(codePoints(lower), U"abc 123");
    EXPECT_TRUE(lower->isZeroTerminated());
    EXPECT_TRUE(lower->hasEncoding(kLatin1Tag));
}

TEST(StringState, ZeroTerminationAndCopies)
{
    // Three bytes are taken, and -1 leaves the character count to be worked out. The copy gets its
    // own terminator after c.
    P<CString> copy = CString::create("abcdef", 3, -1, false, getLatin1Encoding(), kCopy);
    EXPECT_TRUE(copy->isZeroTerminated());
    EXPECT_EQ(std::strcmp(static_cast<const char*>(copy->getData()), "abc"), 0);
    P<CString> borrowed = CString::create("abcdef", 3, -1, false, getLatin1Encoding(), kBorrow);
    // The borrowed range is followed by d, so it is not terminated and toZeroTerminated has to
    // make a new string.
    EXPECT_FALSE(borrowed->isZeroTerminated());
    P<IString> terminated = borrowed->toZeroTerminated();
    EXPECT_NE(terminated.get(), static_cast<IString*>(borrowed.get()));
    EXPECT_TRUE(terminated->isZeroTerminated());
    EXPECT_EQ(codePoints(terminated), U"abc");
    EXPECT_EQ(copy->toZeroTerminated().get(), static_cast<IString*>(copy.get()));
    EXPECT_EQ(copy->getEncoding().get(), getLatin1Encoding());
}

TEST(StringCompare, CompareToOrdersStringsAndNeverEqualsOtherObjects)
{
    String a("abc");
    String b(u"abd");
    // One string is Latin-1 and the other UTF-16; the order follows the characters.
    EXPECT_EQ(a->compareTo(b.get()), -1);
    EXPECT_EQ(b->compareTo(a.get()), 1);
    EXPECT_EQ(a->compareTo(String::fromUTF8("abc", -1).get()), 0);
    P<IBase> other(new CMemoryBlock(), takeOver);
    // Only inequality is promised for an object that is not a string; the sign is left open.
    EXPECT_NE(a->compareTo(other.get()), 0);
}

struct CompareCase {
    const char16_t* self;
    int start;
    const char16_t* text;
    // Limits how many characters are compared; -1 compares with the whole text.
    int count;
    int expected;
};

TEST(StringCompare, CompareAtTable)
{
    // Without a limit, leftover characters decide, so "abc" is greater than "ab". With a limit of
    // 2, "abc" equals "abx", and with 0 everything is equal. In the last row U+1F600 must be
    // greater than U+FFFF, although its first UTF-16 unit, 0xD83D, is smaller than 0xFFFF.
    // Comparing raw units would give the wrong sign.
    const CompareCase cases[] = {
        {u"abc", 0, u"ab", -1, 1},   {u"abc", 0, u"abcd", -1, -1},
        {u"abc", 0, u"abd", -1, -1}, {u"abc", 0, u"abx", 2, 0},
        {u"ab", 0, u"abc", -1, -1},  {u"", 0, u"", -1, 0},
        {u"abc", 0, u"abc", -1, 0},  {u"abc", 1, u"bc", -1, 0},
        {u"abc", 0, u"x", 0, 0},     {u"a\U0001F600", 0, u"a\uFFFF", -1, 1},
    };
    for (const CompareCase& c : cases) {
        for (auto& [name, s] : inEveryEncoding(c.self)) {
            // The emoji in the last row does not fit these encodings, so the expected order would
            // not hold for them.
            if (std::strcmp(name, "latin1") == 0 || std::strcmp(name, "codepage") == 0) {
                continue;
            }
            SCOPED_TRACE(name);
            EXPECT_EQ(s->compareAt(c.text, c.start, c.count), c.expected);
            // The overload for string objects must agree with the one for raw text.
            EXPECT_EQ(s->compareAt(String(c.text).get(), c.start, c.count), c.expected);
        }
    }
}

TEST(StringCompare, EqualityPrefixAndSuffix)
{
    String abc("abc");
    EXPECT_TRUE(abc->startsWithAt("bc", 1));
    EXPECT_FALSE(abc->startsWithAt("bcd", 1));
    EXPECT_TRUE(abc->equalsAt(u"bc", 1));
    // equalsAt needs the rest of the string to match completely, while startsWithAt ignores what
    // follows.
    EXPECT_FALSE(abc->equalsAt(u"b", 1));
    EXPECT_TRUE(abc->endsWith(""));
    EXPECT_TRUE(abc->endsWith(u"bc"));
    EXPECT_FALSE(abc->endsWith("abcd"));
    EXPECT_TRUE(String("FILE")->equalsAtNoCase(String("file").get(), 0));
    EXPECT_EQ(String("ABC")->compareAtNoCase("abd", 0), -1);
    // Ignoring case, a comes before b. By plain code values the result would be the opposite,
    // since a is 97 and B is 66.
    EXPECT_EQ(String("a")->compareAtNoCase("B", 0), -1);
    EXPECT_TRUE(String("Hello")->endsWithNoCase("LLO"));
    // Only the sign of a collation result is checked, not its size.
    EXPECT_EQ(String("abc")->collate(u"abd") < 0, true);
    EXPECT_EQ(String("ABC")->collateNoCase("abc"), 0);
}

TEST(StringSearch, FindFamily)
{
    String s("aaab");
    // The attempt at index 0 fails on its third character. The search must resume at index 1, not
    // after the characters already read.
    EXPECT_EQ(s->find("aab").index, 1);
    // Empty text is found right where the search starts.
    EXPECT_EQ(s->find(u"", 2), StringPosition(2, 2));
    EXPECT_TRUE(String("ab")->find("abc").isNone());
    EXPECT_EQ(s->findChar('b').index, 3);
    EXPECT_EQ(s->findNoCase("AB").index, 2);

    String twice("abcabc");
    EXPECT_EQ(twice->findLast("bc").index, 4);
    // The second argument is the last index at which a match may begin. The match at 4 is too
    // late, so the one at 1 is returned.
    EXPECT_EQ(twice->findLast("bc", 3).index, 1);
    // Searching backward, empty text is found at the end of the string.
    EXPECT_EQ(twice->findLast(""), StringPosition(6, 6));
    EXPECT_EQ(twice->findLastChar('a').index, 3);
    EXPECT_EQ(twice->findLastChar('a', 2).index, 0);

    // The null pointer ends the list. At index 1 both "ab" and "a" fit, and the earlier entry
    // wins, so match becomes 1.
    const char* list[] = {"by", "ab", "a", nullptr};
    int match = -2;
    EXPECT_EQ(String("xaby")->findFirstOf(TTextArray<char>(list), 0, &match).index, 1);
    EXPECT_EQ(match, 1);
    // The earliest place in the string decides, not the order of the set: l at index 2 comes
    // before o at index 4. The reported match is l's index in the set.
    EXPECT_EQ(String("hello")->findFirstOf(TTextRef<char>("ol"), 0, &match).index, 2);
    EXPECT_EQ(match, 1);
    EXPECT_EQ(String("hello")->findLastOf(TTextRef<char16_t>(u"lh"), -1, &match).index, 3);
    EXPECT_EQ(match, 0);
    EXPECT_TRUE(String("hello")->findFirstOf(TTextRef<unsigned int>(U"xyz"), 0, &match).isNone());
    // A failed search overwrites the old match number with -1.
    EXPECT_EQ(match, -1);
}

TEST(StringSearch, BackwardSearchesWorkOnCodePageStrings)
{
    for (auto& [name, s] : inEveryEncoding(u"abcabc")) {
        SCOPED_TRACE(name);
        // Backward searches must give the same answers for strings that cannot be walked in
        // reverse.
        EXPECT_EQ(s->findLastChar('b').index, 4);
        EXPECT_EQ(s->findLastChar('b', 3).index, 1);
        EXPECT_EQ(s->findLastOf(TTextRef<char>("ca"), 2).index, 2);
        EXPECT_EQ(codePoints(s->trimRight('c')), U"abcab");
    }
}

TEST(StringSearch, Counting)
{
    // Matches do not overlap: "aa" is found at 0 and 2, not also at 1.
    EXPECT_EQ(String("aaaa")->count("aa"), 2);
    EXPECT_EQ(String("aaaa")->count('a'), 4);
    // Empty text counts as zero occurrences, although find accepts it as a match.
    EXPECT_EQ(String("aaaa")->count(""), 0);
    EXPECT_EQ(String("a,b;c")->countAnyOf(TTextRef<char>(",;")), 2);
    EXPECT_EQ(String("AaA")->countNoCase('a'), 3);
}

TEST(StringEditing, SlicesAndSubstrings)
{
    String hello("hello");
    String el = hello.substring(1, 3);
    EXPECT_EQ(codePoints(el), U"el");
    EXPECT_FALSE(el->isZeroTerminated());
    // The slice shares the bytes of its source, starting one byte in. Its range is followed by
    // another l, which is why it is not terminated.
    EXPECT_EQ(el->getData(), static_cast<const char*>(hello->getData()) + 1);
    EXPECT_EQ(codePoints(hello.substring(1, -1)), U"ello");
}

TEST(StringEditing, SliceKeepsItsSourceAlive)
{
    String slice;
    {
        String temporary = String::fromUTF8("temporary text", -1);
        // The temporary handle dies at the end of the block, so the slice itself must hold on to
        // the source whose bytes it uses.
        slice = temporary.substring(4, 8);
    }
    EXPECT_EQ(codePoints(slice), U"orar");
    // Indexes are relative to the slice: 1 to 3 of "orar" is "ra". The next line drops the middle
    // slice, and the inner one must still be readable.
    String sliceOfSlice = slice.substring(1, 3);
    slice = String();
    EXPECT_EQ(codePoints(sliceOfSlice), U"ra");
}

TEST(StringEditing, ReplaceRange)
{
    String s("abcdef");
    // The second number counts the characters removed: 2 removes "cd", -1 removes to the end, and
    // 0 only inserts.
    EXPECT_EQ(codePoints(s->replaceRange(2, 2, "XYZ")), U"abXYZef");
    EXPECT_EQ(codePoints(s->replaceRange(2, -1, "XYZ")), U"abXYZ");
    EXPECT_EQ(codePoints(s->replaceRange(2, 0, "XYZ")), U"abXYZcdef");
    P<IString> copy = s->append("");
    // Appending nothing still makes a new object, unlike a replacement that finds no match.
    EXPECT_NE(copy.get(), s.get());
    EXPECT_EQ(codePoints(copy), U"abcdef");
}

TEST(StringEditing, Tokenising)
{
    String s("a,,b,");
    StringPosition p = StringPosition::start();
    std::vector<std::u32string> tokens;
    // An empty token is a real object, so only the null result after the last token ends the loop.
    while (P<IString> token = s->nextToken(p, ',')) {
        tokens.push_back(codePoints(token));
    }
    // Neighbouring separators give an empty token, and so does the separator at the end of the
    // text.
    EXPECT_EQ(tokens, (std::vector<std::u32string>{U"a", U"", U"b", U""}));
    EXPECT_TRUE(p.isNone());

    String t("k=v;x:y");
    p = StringPosition::start();
    int match = -2;
    EXPECT_EQ(codePoints(t->nextTokenOf(p, TTextRef<char>("=;:"), &match)), U"k");
    // The match number tells which separator ended the token: = is entry 0 and ; is entry 1.
    EXPECT_EQ(match, 0);
    EXPECT_EQ(codePoints(t->nextTokenOf(p, TTextRef<char>("=;:"), &match)), U"v");
    EXPECT_EQ(match, 1);
    p = StringPosition::start();
    // An empty separator never splits, so the whole text is one token and the position becomes
    // none.
    EXPECT_EQ(codePoints(t->nextToken(p, u"")), U"k=v;x:y");
    EXPECT_TRUE(p.isNone());
}

TEST(StringEditing, Trimming)
{
    EXPECT_EQ(codePoints(String("  x  ")->trim(' ')), U"x");
    P<IString> blank = String("    ")->trim(' ');
    EXPECT_TRUE(blank->isEmpty());
    // Trimming everything away still keeps the encoding of the source.
    EXPECT_TRUE(blank->hasEncoding(kLatin1Tag));
    EXPECT_TRUE(String("xx")->trimLeft('x')->isEmpty());
    EXPECT_EQ(codePoints(String("abc")->trim('z')), U"abc");
    EXPECT_EQ(codePoints(String(u"\t a \n")->trimAnyOf(TTextRef<char>(" \t\n"))), U"a");
    // Only the left side is trimmed; the X at the end stays.
    EXPECT_EQ(codePoints(String("XxaX")->trimLeftNoCase('x')), U"aX");
}

TEST(StringEditing, Replacing)
{
    // Matches are taken from the left without overlap: the first two letters become b and the
    // third remains.
    EXPECT_EQ(codePoints(String("aaa")->replaceAll("aa", "b")), U"ba");
    String abc("abc");
    // Nothing is replaced when the text is not found or is empty, and the same object is returned.
    EXPECT_EQ(abc->replaceAll("z", "q").get(), abc.get());
    EXPECT_EQ(abc->replaceAll("", "q").get(), abc.get());
    String hello("Hello");
    P<IString> same = hello->replaceAllNoCase("L", "l");
    // Each l matches L and is replaced by itself. A match counts as a change even if the text ends
    // up equal, so the object is new.
    EXPECT_NE(same.get(), hello.get());
    EXPECT_EQ(codePoints(same), U"Hello");
    EXPECT_EQ(codePoints(String("a-b_c")->replaceCharsOf(TTextRef<char>("-_"), ' ')), U"a b c");
    const char* list[] = {"cat", "dog", nullptr};
    EXPECT_EQ(codePoints(String("cat and dog")->replaceAnyOf(TTextArray<char>(list), "pet")), U"pet and pet");
    EXPECT_EQ(codePoints(String::fromUTF8("x.y", -1)->replaceAll('.', 0x1F600)), U"x\U0001F600y");
}

TEST(StringCase, UsesTheUnicodeTables)
{
    String greek(u"\u0391\u03B2\u00C9");
    EXPECT_EQ(codePoints(greek.toLowerCase()), U"\u03B1\u03B2\u00E9");
    EXPECT_EQ(codePoints(greek->toUpperCase()), U"\u0391\u0392\u00C9");
    EXPECT_TRUE(String(u"\u00C9COLE")->equalsAtNoCase(u"\u00E9cole", 0));
    // A mapping whose encoded size differs: U+0130 (2 bytes) lowers to 'i'.
    String dotted = String::fromUTF8(u8"\u0130x", -1);
    P<IString> lower = dotted->toLowerCase();
    EXPECT_EQ(codePoints(lower), U"ix");
    // The source has 3 bytes and the result 2, so the result's size cannot be copied from the
    // source.
    EXPECT_EQ(lower->getDataSize(), 2);
}

TEST(StringSlice, ViewsTheSourceBytes)
{
    String source = String::fromUTF16Text(u"x\U0001F600yz");
    // Skips one unit and takes 4 bytes as one character, which is the surrogate pair. The source
    // is passed along because the slice uses its bytes.
    P<CStringSlice> slice = CStringSlice::create(static_cast<const char16_t*>(source->getData()) + 1, 4, 1,
                                                 source->getEncoding().get(), source.get());
    EXPECT_EQ(codePoints(slice.get()), U"\U0001F600");
    EXPECT_FALSE(slice->isZeroTerminated());
    EXPECT_FALSE(slice->isNull());
    P<IString> copy = slice->toZeroTerminated();
    EXPECT_NE(copy->getData(), slice->getData());
    EXPECT_EQ(codePoints(copy), U"\U0001F600");
}

TEST(StringPositions, PreviousCharOverUndecodableDataGoesToTheStart)
{
    // Two lone low surrogates: nothing decodes before the end.
    const char16_t units[] = {0xDC00, 0xDC01, 0};
    P<CString> s = CString::create(units, 4, 1, true, getUTF16Encoding(), kBorrow);
    // This is the end of the data: character 1, byte 4. The step back finds nothing to decode and
    // must land on the start, or a backward loop would never finish.
    StringPosition p(1, 4);
    EXPECT_EQ(s->previousChar(p), 0u);
    EXPECT_EQ(p, StringPosition::start());
}

TEST(StringEditing, TrimAndSearchAcrossSurrogatePairs)
{
    for (auto& [name, s] : inEveryEncoding(u"\U0001F600a\U0001F600")) {
        if (std::strcmp(name, "latin1") == 0 || std::strcmp(name, "codepage") == 0) {
            continue;
        }
        SCOPED_TRACE(name);
        // The emoji has to be removed as a whole; cutting half of a surrogate pair would leave a
        // broken character behind.
        EXPECT_EQ(codePoints(s->trim(0x1F600)), U"a");
        // The index counts characters, so it is 2 even in UTF-16, where the last emoji begins at
        // unit 3.
        EXPECT_EQ(s->findLastChar(0x1F600).index, 2);
        EXPECT_EQ(s->findChar('a').index, 1);
        EXPECT_EQ(codePoints(s->replaceAll(0x1F600, '-')), U"-a-");
    }
}

TEST(StringEditing, SlicesOutsideTheStringStayInsideItsBytes)
{
    String hello("hello");
    // An end beyond the text is cut back to the text. A reversed range, a start past the end or
    // missing positions give an empty string.
    EXPECT_EQ(codePoints(hello.substring(1, 99)), U"ello");
    EXPECT_TRUE(hello.substring(4, 2)->isEmpty());
    EXPECT_TRUE(hello.substring(99, 100)->isEmpty());
    EXPECT_TRUE(hello->slice(StringPosition::none(), StringPosition::none())->isEmpty());
}

TEST(StringEditing, EditsSwitchToUTF8WhenTheEncodingCannotHoldACharacter)
{
    String codePage = String::fromCodePage("a.b", -1);
    P<IString> replaced = codePage->replaceAll('.', 0x1F600);
    // The switch to UTF-8 keeps the emoji instead of losing it.
    EXPECT_TRUE(replaced->hasEncoding(kUTF8Tag));
    EXPECT_EQ(codePoints(replaced), U"a\U0001F600b");

    P<IString> inserted = codePage->replaceRange(codePage->positionAt(1), 1, u"\U0001F600!");
    EXPECT_TRUE(inserted->hasEncoding(kUTF8Tag));
    EXPECT_EQ(codePoints(inserted), U"a\U0001F600!b");

    // The euro sign does not cause the switch: it becomes a question mark and the encoding stays,
    // just as in concatenation.
    P<IString> kept = codePage->replaceAll('.', 0x20AC);
    EXPECT_TRUE(kept->hasEncoding(kCodePageTag));
    EXPECT_EQ(test::bytesOf(kept.get()), "a?b");
}

} // namespace
} // namespace orvo
