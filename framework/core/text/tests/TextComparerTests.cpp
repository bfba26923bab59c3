/*
 * Checks how strings are ordered: by the numeric value of their digit runs, and without regard to
 * case. Tables hold pairs of texts with the expected outcome, and the loops compare each pair in
 * both directions, so an ordering that is not antisymmetric fails too. Further cases cover null
 * arguments, mixed encodings and text length.
 */
#include "TextTestSupport.h"
#include "orvo/StringComparers.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using test::utf8;

// Reduces a comparison to -1, 0 or 1, because the numeric comparer is held to the sign of its
// result and not to a magnitude.
int signOf(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

P<IString> held(const String& s)
{
    return P<IString>(s.get());
}

struct OrderCase {
    const char* a; // UTF-8
    const char* b;
    bool ignoreCase;
    int expected; // sign
};

TEST(TextNumericComparer, OrdersDigitRunsByValue)
{
    // Leading zeros do not count, so "a007" equals "a7", but a digit run still outranks the end of
    // the text, so "v0" follows "v". With case respected 'y' (0x79) sorts after 'Y' (0x59).
    const OrderCase cases[] = {
        {"file9", "file10", false, -1},
        {"a007", "a7", false, 0},
        {"abc", "abc1", false, -1},
        {"1abc", "abc", false, 1},
        {"File2", "file2", true, 0},
        {"File2", "file2", false, -1},
        {"", "", false, 0},
        {"", "a", false, -1},
        {"", "1", false, -1},
        {"x2y3", "x2y10", false, -1},
        {"x2y", "x2Y", false, 1},
        {"x2y", "x2Y", true, 0},
        {"\xC3\x84rger2", "\xC3\xA4rger10", true, -1}, // case tables beyond ASCII
        // Runs beyond any integer type still order by value.
        {"x4294967296", "x1", false, 1},
        {"x99999999999999999999", "x100000000000000000000", false, -1},
        {"v00000000000000000000001", "v1", false, 0},
        {"v0", "v", false, 1},
    };
    for (const OrderCase& c : cases) {
        CNumericBasedStringComparer comparer(c.ignoreCase);
        String a = utf8(c.a);
        String b = utf8(c.b);
        EXPECT_EQ(signOf(comparer.compare(held(a), held(b))), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(signOf(comparer.compare(held(b), held(a))), -c.expected) << c.b << " / " << c.a;
        // Prepared keys order exactly as the strings do.
        const CNumericBasedStringComparer::CSortKey keyA(a.get());
        // Keys are built without a case option; the choice stays with the comparer that compares
        // them.
        const CNumericBasedStringComparer::CSortKey keyB(b.get());
        EXPECT_EQ(signOf(comparer.compareKeys(keyA, keyB)), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(signOf(comparer.compareKeys(keyB, keyA)), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(TextNumericComparer, ComparesAcrossEncodingsAndNulls)
{
    CNumericBasedStringComparer comparer(false);
    EXPECT_EQ(comparer.compare(held(String(u"file10")), held(String("file10"))), 0);
    EXPECT_LT(comparer.compare(held(String(u"file9")), held(String("file10"))), 0);
    // A null pointer and a null String both order as the empty text.
    EXPECT_EQ(comparer.compare(P<IString>(), held(String(""))), 0);
    EXPECT_LT(comparer.compare(P<IString>(), held(String("a"))), 0);
    EXPECT_EQ(comparer.compare(held(String(null)), P<IString>()), 0);
    EXPECT_EQ(comparer.compareKeys(CNumericBasedStringComparer::CSortKey(nullptr),
                                   CNumericBasedStringComparer::CSortKey(String("").get())),
              0);
}

TEST(TextNoCaseComparison, ComparesUTF16Texts)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int plain;   // compareNoCase
        int unicode; // compareNoCaseUnicode
    };
    // The plain column agrees with comparing low bytes: U+212A has the low byte 0x2A (42), which
    // is below 'k' (107), hence -1.
    const Case cases[] = {
        {u"ABC", u"abd", -1, -1},
        {u"abc", u"ABC", 0, 0},
        {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"", u"", 0, 0},
        {u"\u00C4B", u"\u00E4b", -1, 0}, // the C locale folds ASCII only; low bytes signed
        {u"\u03A3", u"\u03C3", -1, 0},
        {u"\u212A", u"k", -1, 0}, // Kelvin sign
        {u"\u0130", u"i", -1, 0},
        {u"\u03C2", u"\u03C3", -1, -1}, // final sigma stays itself
    };
    for (const Case& c : cases) {
        // These two functions are checked for exactly -1, 0 or 1, without signOf.
        EXPECT_EQ(compareNoCase(c.a, c.b), c.plain);
        EXPECT_EQ(compareNoCase(c.b, c.a), -c.plain);
        EXPECT_EQ(compareNoCaseUnicode(c.a, c.b), c.unicode);
        EXPECT_EQ(compareNoCaseUnicode(c.b, c.a), -c.unicode);
    }
    EXPECT_EQ(compareNoCase(nullptr, u""), 0);
    EXPECT_EQ(compareNoCaseUnicode(u"a", nullptr), 1);
}

TEST(TextNoCaseComparison, MeasuresNarrowTexts)
{
    EXPECT_EQ(textLength("abc"), 3);
    EXPECT_EQ(textLength(""), 0);
    EXPECT_EQ(textLength(nullptr), 0);
    // Bytes are counted, not characters: the last letter takes two, so 3 + 2 = 5.
    EXPECT_EQ(textLength("caf\xC3\xA9"), 5);
}

} // namespace
} // namespace orvo
