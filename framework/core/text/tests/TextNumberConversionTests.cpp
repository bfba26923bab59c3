/*
 * Checks conversion between strings and numbers in both directions: whole-text parsers, prefix
 * parsers that report how much they read, and toString for integers and doubles. Failures are
 * compared by message through parseErrorOf. Tests that parse doubles under a changed locale rely
 * on a fixture that restores the C locale, since that setting belongs to the whole process. Round
 * trips and seeded random texts extend the fixed tables.
 */
#include "TextTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "orvo/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace orvo {
namespace {

using test::utf8;

// Runs the call and returns the text of the parse error it throws.
template <class Call> std::string parseErrorOf(Call call)
{
    // Only CParseError is caught; an exception of another type escapes and fails the test. The
    // fallback "no error" matches neither expected message, so a call that wrongly succeeds shows
    // up in the comparison.
    try {
        call();
    } catch (const CParseError& e) {
        EXPECT_EQ(utf8(e.getType()), "Parse error");
        return utf8(e.getText());
    }
    return "no error";
}

const char* const kIntegerError = "Error parsing integer.";
const char* const kDoubleError = "Error parsing floating point value.";

// The C locale for LC_NUMERIC, whatever a test changed.
class TextDoubleParsing : public ::testing::Test {
protected:
    // Runs after a skipped or failed test too, so a comma locale cannot leak into later tests.
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    // Switches to a locale whose decimal point is a comma, if one is installed.
    static bool useCommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            // setlocale returns null for a locale that is not installed. The decimal point is
            // checked as well, because the name alone does not prove that the comma is in use.
            if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                return true;
            }
        }
        // A candidate may have been set and then failed the comma check, so the C locale has to be
        // put back.
        std::setlocale(LC_NUMERIC, "C");
        return false;
    }
};

TEST(TextIntegerParsing, ParsesSignedWholeTexts)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"0", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseInt(utf8(text), 10), value) << text;
        EXPECT_EQ(parseInt64(utf8(text), 10), value) << text;
    }
    // The sign comes before the digits in any base; hexadecimal is not read as a two's complement
    // pattern.
    EXPECT_EQ(parseInt(utf8("-7fffffff"), 16), -0x7FFFFFFF);
    EXPECT_EQ(parseInt64(utf8("9223372036854775807"), 10), INT64_MAX);
    EXPECT_EQ(parseInt64(utf8("-9223372036854775808"), 10), INT64_MIN);
}

TEST(TextIntegerParsing, RejectsTextsThatAreNotOneNumber)
{
    // The whole text must be one optional sign followed by digits. Surrounding spaces, a second
    // sign and digits outside ASCII are errors.
    const char* const texts[] = {"",
                                 "-",
                                 "+",
                                 "--4",
                                 "+-4",
                                 "4 ",
                                 " 4",
                                 "4x",
                                 "x4",
                                 "4\xF0\x9F\x98\x80",
                                 "\xEF\xBC\x94" /* fullwidth 4 */};
    for (const char* text : texts) {
        EXPECT_EQ(parseErrorOf([&] { parseInt(utf8(text), 10); }), kIntegerError) << text;
        EXPECT_EQ(parseErrorOf([&] { parseInt64(utf8(text), 10); }), kIntegerError) << text;
        EXPECT_EQ(parseErrorOf([&] { parseUInt(utf8(text), 10); }), kIntegerError) << text;
    }
    EXPECT_EQ(parseErrorOf([] { parseUInt(utf8("-1"), 10); }), kIntegerError);
    // Base 0 is an error, not a request to detect the base as in strtol.
    EXPECT_EQ(parseErrorOf([] { parseInt(utf8("12"), 0); }), kIntegerError);
    EXPECT_EQ(parseErrorOf([] { parseInt(utf8("12"), -5); }), kIntegerError);
}

TEST(TextIntegerParsing, ReportsOverflowInsteadOfWrapping)
{
    // 4294967296 is 2^32 and would wrap to 0 in 32 bits. Hexadecimal 80000000 is 2^31, one above
    // INT32_MAX, and must not come out as INT32_MIN.
    const std::pair<const char*, int> int32Overflows[] = {
        {"4294967296", 10},           {"2147483648", 10}, {"-2147483649", 10},
        {"99999999999999999999", 10}, {"80000000", 16},
    };
    for (const auto& overflow : int32Overflows) {
        EXPECT_EQ(parseErrorOf([&] { parseInt(utf8(overflow.first), overflow.second); }), kIntegerError)
            << overflow.first;
    }
    EXPECT_EQ(parseErrorOf([] { parseUInt(utf8("4294967296"), 10); }), kIntegerError);
    // Hexadecimal 100000000 is 2^32. The prefix parser tolerates the trailing x, but it must not
    // shorten the digits to make them fit.
    EXPECT_EQ(parseErrorOf([] { parseIntPart(utf8("100000000x"), nullptr, 16); }), kIntegerError);
    EXPECT_EQ(parseErrorOf([] { parseInt64(utf8("9223372036854775808"), 10); }), kIntegerError);
    EXPECT_EQ(parseErrorOf([] { parseInt64(utf8("-9223372036854775809"), 10); }), kIntegerError);
    EXPECT_EQ(parseErrorOf([] { parseUInt64(utf8("18446744073709551616"), 10); }), kIntegerError);
    EXPECT_EQ(parseUInt(utf8("4294967295"), 10), UINT32_MAX);
    EXPECT_EQ(parseUInt64(utf8("18446744073709551615"), 10), UINT64_MAX);
}

TEST(TextIntegerParsing, ReadsDigitsInEveryBase)
{
    struct Case {
        const char* text;
        int base;
        std::uint32_t value;
        int count;
    };
    // Reading stops at the first character that is not a digit of the base: "778" in base 8 gives
    // 7 * 8 + 7 = 63 with a count of 2. Letters count as digits in either case, so "zZ" in base 36
    // is 1295.
    const Case cases[] = {
        {"12ab", 10, 12, 2}, {"12ab", 16, 0x12AB, 4}, {"ff", 16, 255, 2},          {"FF", 16, 255, 2},
        {"777", 8, 0777, 3}, {"778", 8, 077, 2},      {"zZ", 36, 35 * 36 + 35, 2}, {"1012", 2, 5, 3},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(parseIntPart(utf8(c.text), &count, c.base), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        std::uint64_t wide = parseInt64Part(utf8(c.text), &count, c.base);
        EXPECT_EQ(wide, c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    EXPECT_EQ(parseUInt(utf8("ff"), 16), 255u);
    EXPECT_EQ(parseIntPart(utf8("12"), nullptr, 10), 12u);

    int count = -1;
    EXPECT_EQ(parseIntSigned(utf8("-12ab"), &count, 10), -12);
    // The count includes the sign: "-12ab" reads three characters.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(parseInt64Signed(utf8("+9 "), &count, 10), 9);
    EXPECT_EQ(count, 2);

    // The sentinel makes a write to the count on the failing path visible.
    count = -1;
    EXPECT_EQ(parseErrorOf([&] { parseIntSigned(utf8("-x"), &count, 10); }), kIntegerError);
    EXPECT_EQ(count, -1) << "the count is left alone on failure";
}

TEST(TextIntegerParsing, ReadsEveryEncoding)
{
    EXPECT_EQ(parseInt(String(u"-123"), 10), -123);
    EXPECT_EQ(parseInt(String("-123"), 10), -123);
    unsigned int units[] = {'4', '2', 0};
    EXPECT_EQ(parseInt(String::fromUTF32(units, 2), 10), 42);
    EXPECT_EQ(parseInt(String::fromCodePage("77", 2), 10), 77);
}

TEST_F(TextDoubleParsing, ParsesDoubles)
{
    // 'd' and 'D' mark an exponent just as 'e' does. An exponent without digits is accepted and
    // ignored, so "1e" and "1e+" both give 1.
    const std::pair<const char*, double> cases[] = {
        {"1.5", 1.5},   {"-2", -2.0},     {".5", 0.5},  {"5.", 5.0},      {"1e3", 1000.0},
        {"1E-2", 0.01}, {"1e", 1.0},      {"+3", 3.0},  {"0", 0.0},       {"-0.0", -0.0},
        {"1d2", 100.0}, {"2.5D+1", 25.0}, {"1e+", 1.0}, {"000.25", 0.25},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseDouble(utf8(text)), value) << text;
    }
    // The equality above cannot tell -0.0 from 0.0, so the sign bit is checked separately.
    EXPECT_TRUE(std::signbit(parseDouble(utf8("-0"))));
}

TEST_F(TextDoubleParsing, RejectsTextsThatAreNotOneDouble)
{
    // Leading white space, "inf", "nan" and hexadecimal are forms strtod accepts, yet they must
    // fail here. "1,5" fails under the C locale but is accepted under a comma locale below.
    const char* const texts[] = {"",   ".",   " 1",  "\t1",  "\n1",  "1.5x",  "1.5 ", "-",           "+.",
                                 "e5", "inf", "nan", "0x10", "1..2", "1e5e5", "1,5",  "\xE2\x82\xAC"};
    for (const char* text : texts) {
        EXPECT_EQ(parseErrorOf([&] { parseDouble(utf8(text)); }), kDoubleError) << text;
    }
}

TEST_F(TextDoubleParsing, CountsThePrefixItReads)
{
    struct Case {
        const char* text;
        double value;
        int count;
    };
    // "0x10" ends after its zero, with a count of 1. In "12e+" the unfinished exponent is still
    // counted, so the count is 4 although the value is 12.
    const Case cases[] = {
        {"1.5x", 1.5, 3}, {"0x10", 0.0, 1}, {"12e+", 12.0, 4}, {"-.5;", -0.5, 3}, {"3d1!", 30.0, 3},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(parseDoublePrefix(utf8(c.text), &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    EXPECT_EQ(parseDoublePrefix(utf8("7.25 and more"), nullptr), 7.25);
    int count = -1;
    EXPECT_EQ(parseErrorOf([&] { parseDoublePrefix(utf8("abc"), &count); }), kDoubleError);
    EXPECT_EQ(count, -1);
}

TEST_F(TextDoubleParsing, ParsesPointsUnderACommaLocale)
{
    if (!useCommaLocale()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // A point must work whatever the locale says, while the locale's own comma is accepted as
    // well.
    EXPECT_EQ(parseDouble(utf8("1.5")), 1.5);
    EXPECT_EQ(parseDouble(utf8("1,5")), 1.5);
    EXPECT_EQ(parseDouble(utf8("-1.5e2")), -150.0);
    // Output keeps the point, so numbers written under this locale do not depend on it.
    EXPECT_EQ(utf8(toString(0.5)), "0.5");
    EXPECT_EQ(utf8(toString(1234.5678)), "1234.5678");
}

TEST(TextNumberFormatting, FormatsIntegers)
{
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        String s = toString(value);
        EXPECT_EQ(utf8(s), text);
        // The int overload yields UTF-16, while the 64-bit overload below yields Latin-1.
        EXPECT_TRUE(s->hasEncoding(kUTF16Tag));
    }
    // Ten digits and the sign, the longest text an int can need.
    EXPECT_EQ(toString(INT32_MIN)->getLength(), 11);

    String wide = toString(std::int64_t{INT64_MIN});
    EXPECT_EQ(utf8(wide), "-9223372036854775808");
    EXPECT_TRUE(wide->hasEncoding(kLatin1Tag));
    EXPECT_EQ(utf8(toString(std::int64_t{1} << 40)), "1099511627776");
}

TEST(TextNumberFormatting, FormatsDoublesShortAndExact)
{
    // The text is the short form that still identifies the value: 0.1 stays "0.1", while
    // 0.30000000000000004 needs all 17 significant digits. Exponents have at least two digits, as
    // in "1e-07".
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {0.5, "0.5"},
        {-2.0, "-2"},
        {0.0, "0"},
        {-0.0, "-0"},
        {100000.0, "100000"},
        {1234.5678, "1234.5678"},
        {123456789.0, "123456789"},
        {1e20, "1e+20"},
        {1e-7, "1e-07"},
        {0.30000000000000004, "0.30000000000000004"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const auto& [value, text] : cases) {
        String s = toString(value);
        EXPECT_EQ(utf8(s), text);
        EXPECT_TRUE(s->hasEncoding(kUTF16Tag));
    }
}

TEST(TextNumberFormatting, DoublesReadBackUnchanged)
{
    // Covers the largest and smallest magnitudes, including subnormals. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so the literal is already rounded to 2^53.
    const double fixed[] = {DBL_MAX,   -DBL_MAX, DBL_MIN,        DBL_TRUE_MIN,       DBL_EPSILON, 1.0 / 3.0,
                            2.0 / 3.0, 1e-300,   123456.789e100, 9007199254740993.0, 5e-324};
    for (double value : fixed) {
        EXPECT_EQ(parseDouble(toString(value)), value) << utf8(toString(value));
    }
    CMersenneTwisterRandomNumberGenerator random;
    random.seed(2024);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = (static_cast<std::uint64_t>(random.next()) << 32) | random.next();
        double value;
        // Copies the random bit pattern into a double, which reaches all exponents far more evenly
        // than scaling a random integer would.
        std::memcpy(&value, &bits, sizeof value);
        // NaN never equals itself and parseDouble rejects "inf", so neither can pass a round trip.
        if (!std::isfinite(value)) {
            continue;
        }
        // Stops at the first mismatch instead of reporting up to 2000 of them.
        ASSERT_EQ(parseDouble(toString(value)), value) << utf8(toString(value));
    }
}

} // namespace
} // namespace orvo

namespace orvo {
namespace {

// Random short texts over digits, signs, points and letters: each parse
// gives a value or a parse error, and a value always reads its count.
TEST(TextNumberParsing, SurvivesRandomTexts)
{
    static const char kAlphabet[] = "0123456789+-.eEdDxXfF \t,";
    CMersenneTwisterRandomNumberGenerator random;
    random.seed(99);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        int length = static_cast<int>(random.next() % 10);
        for (int i = 0; i < length; ++i) {
            text += kAlphabet[random.next() % (sizeof kAlphabet - 1)];
        }
        String s = String::fromLatin1(text.data(), static_cast<int>(text.size()));
        // Bases run from 2 to 36, the range that digits and letters can express.
        int base = 2 + static_cast<int>(random.next() % 35);
        int count = -1;
        try {
            parseInt64Signed(s, &count, base);
            // Success means at least one character was read; a lone sign has to end in a parse
            // error.
            EXPECT_GE(count, 1) << text;
        } catch (const CParseError&) {
        }
        count = -1;
        try {
            double value = parseDoublePrefix(s, &count);
            // The counted prefix must stand on its own: parsing just those characters again gives
            // the same value.
            EXPECT_EQ(parseDoublePrefix(s.substring(0, count), nullptr), value) << text;
        } catch (const CParseError&) {
        }
    }
}

} // namespace
} // namespace orvo
