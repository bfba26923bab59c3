/*
 * Drives CStringFormat with printf-like formats and typed arguments, and checks the text, its
 * encoding, its length or the exact error. Tables describe arguments as Push values; formatted()
 * builds a formatter, replays them in order and asks for the result. An unsuitable argument or
 * format ends in CInvalidArgError, a missing argument in CInvalidObjectStateError. Oversized
 * results must be refused without a large allocation, which AllocationProbe measures. A seeded
 * random run accepts a result or either of those errors.
 */
#include "AllocationProbe.h"
#include "TextTestSupport.h"
#include "orvo/Exceptions.h"
#include "orvo/Random.h"
#include "orvo/StringFormatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orvo {
namespace {

using test::utf8;

// One argument pushed into a formatter.
struct Push {
    // Selects which field below holds the value: integer serves kInt, kUInt and kChar, real serves
    // kDouble and text serves kString.
    enum Kind { kInt, kUInt, kDouble, kChar, kString } kind;
    std::int64_t integer = 0;
    double real = 0;
    const char* text = nullptr; // UTF-8

    static Push i(std::int64_t v) { return Push{kInt, v, 0, nullptr}; }
    // The 32-bit value is widened to 64 bits without sign extension, so 0xFFFFFFFF stays
    // 4294967295.
    static Push u(std::uint32_t v) { return Push{kUInt, v, 0, nullptr}; }
    static Push d(double v) { return Push{kDouble, 0, v, nullptr}; }
    static Push c(CodePoint v) { return Push{kChar, v, 0, nullptr}; }
    static Push s(const char* v) { return Push{kString, 0, 0, v}; }
};

// Signed and unsigned integers go through the same pushInt overload and differ only in its flag.
void push(CStringFormat& format, const Push& p)
{
    switch (p.kind) {
    case Push::kInt:
        format.pushInt(p.integer, true);
        break;
    case Push::kUInt:
        format.pushInt(p.integer, false);
        break;
    case Push::kDouble:
        format.pushDouble(p.real);
        break;
    case Push::kChar:
        format.pushChar(static_cast<CodePoint>(p.integer));
        break;
    case Push::kString:
        format.pushString(utf8(p.text));
        break;
    }
}

// Errors from the constructor, a push or getResult() all pass through to the caller, so the error
// tests need not know which step detects a fault.
String formatted(const char* format, const std::vector<Push>& pushes)
{
    CStringFormat formatter(utf8(format));
    for (const Push& p : pushes) {
        push(formatter, p);
    }
    return formatter.getResult();
}

// Pushes are listed in the order the format consumes them; a '*' takes its width or precision
// before the value itself.
struct FormatCase {
    const char* format;
    std::vector<Push> pushes;
    const char* expected; // UTF-8
};

TEST(TextFormatter, FormatsConversions)
{
    // Several rows differ from C's printf. Signedness comes from the push, not the conversion, so
    // "%u" of -1 prints "-1". "%#x" of 0 keeps its prefix, a negative '*' width does not
    // left-align, "%06s" pads with zeros, and "%10.3s" cuts to three characters without padding to
    // ten. Integers are accepted by floating point conversions.
    const FormatCase cases[] = {
        {"%%d", {}, "%d"},
        {"plain text", {}, "plain text"},
        {"%d%%", {Push::i(5)}, "5%"},
        {"%5d", {Push::i(-42)}, "   -42"},
        {"%-5d", {Push::i(42)}, "42   "},
        {"%05d", {Push::i(42)}, "00042"},
        {"%05d", {Push::i(-42)}, "-00042"},
        {"%08X", {Push::u(255)}, "000000FF"},
        {"%#X", {Push::i(255)}, "0XFF"},
        {"%#x", {Push::i(0)}, "0x0"},
        {"%#o", {Push::i(8)}, "010"},
        {"%.0d", {Push::i(0)}, ""},
        {"[%.3d]", {Push::i(7)}, "[007]"},
        {"%+d", {Push::i(7)}, "+7"},
        {"% d", {Push::i(7)}, " 7"},
        {"%u", {Push::i(-1)}, "-1"},
        {"%d", {Push::u(0xFFFFFFFFu)}, "4294967295"},
        {"%x", {Push::i(-1)}, "ffffffffffffffff"},
        {"%I64d", {Push::i(INT64_MIN)}, "-9223372036854775808"},
        {"%lld %hhd %zu %ld %Lf",
         {Push::i(1), Push::i(2), Push::u(3), Push::i(4), Push::d(0.5)},
         "1 2 3 4 0.500000"},
        {"%*d", {Push::i(4), Push::i(7)}, "   7"},
        {"%*d", {Push::i(-4), Push::i(7)}, "7"},
        {"%.*d", {Push::i(3), Push::i(7)}, "007"},
        {"%*.*d", {Push::i(5), Push::i(3), Push::i(7)}, "  007"},
        {"%10.3s", {Push::s("abcdef")}, "abc"},
        {"%-6s|", {Push::s("ab")}, "ab    |"},
        {"%06s", {Push::s("ab")}, "0000ab"},
        {"%s-%s", {Push::s("a"), Push::s("b")}, "a-b"},
        {"%c", {Push::i(65)}, "A"},
        {"%-3c|", {Push::c('B')}, "B  |"},
        {"%c", {Push::i(0x20AC)}, "\xE2\x82\xAC"},
        {"%3c", {Push::c(0x20AC)}, "  \xE2\x82\xAC"},
        {"%.2f", {Push::d(3.14159)}, "3.14"},
        {"%8.3f", {Push::d(-1.5)}, "  -1.500"},
        {"%e", {Push::i(1)}, "1.000000e+00"},
        {"%g", {Push::u(0xFFFFFFFFu)}, "4.29497e+09"},
        {"%g", {Push::d(0.5)}, "0.5"},
        {"%+.1E", {Push::d(12345.0)}, "+1.2E+04"},
        {"%%%s%%", {Push::s("x")}, "%x%"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(utf8(formatted(c.format, c.pushes)), c.expected) << c.format;
    }
}

TEST(TextFormatter, KeepsCharactersBeyondLatin1)
{
    // The format's own text, the arguments and the encoding of the result.
    String result = formatted("\xD0\x96 %s/%s", {Push::s("\xE2\x82\xAC"), Push::s("\xF0\x9F\x98\x80")});
    EXPECT_EQ(utf8(result), "\xD0\x96 \xE2\x82\xAC/\xF0\x9F\x98\x80");
    // Characters above U+00FF do not fit Latin-1, so the result has to be UTF-16.
    EXPECT_TRUE(result->hasEncoding(kUTF16Tag));

    String latin1 = formatted("caf\xC3\xA9 %d", {Push::i(1)});
    EXPECT_EQ(utf8(latin1), "caf\xC3\xA9 1");
    // U+00E9 still fits one Latin-1 byte, so the result stays in the narrow encoding.
    EXPECT_TRUE(latin1->hasEncoding(kLatin1Tag));
}

TEST(TextFormatter, WideFieldsReplaceTheOutputBuffer)
{
    // Lengths are enough here, as the point is output far longer than usual. The "%f" row expects
    // 309 digits, a point and six decimals, 316 in all.
    EXPECT_EQ(formatted("%400.2f", {Push::d(1.0)})->getLength(), 400);
    // DBL_MAX has 309 integer digits.
    EXPECT_EQ(formatted("%f", {Push::d(1.7976931348623157e308)})->getLength(), 309 + 7);
    EXPECT_EQ(formatted("%300d", {Push::i(1)})->getLength(), 300);
    // The field fills 300 characters and the literal bar adds one.
    EXPECT_EQ(formatted("%-300c|", {Push::c('x')})->getLength(), 301);
}

TEST(TextFormatter, ResultIsSharedOnceDone)
{
    CStringFormat formatter(String("%d"));
    formatter.pushInt(3);
    String first = formatter.getResult();
    // Compares pointers, not texts: both calls must hand out the same string object.
    EXPECT_EQ(first.get(), formatter.toString().get());
}

// With no pushes, the error has to come from the constructor or from getResult().
struct ErrorCase {
    const char* format;
    std::vector<Push> pushes; // the last push is the one that fails
    const char* message;
};

TEST(TextFormatter, RejectsBadFormatsAndArguments)
{
    const char* const invalid = "CStringFormat: invalid format string.";
    const char* const mismatch = "CStringFormat: argument does not match the field's format spec"
                                 "ification.";
    // The neighbours of accepted forms matter here: "%I32d" fails although "%I64d" works, and "%F"
    // fails although "%f" works. The flag row has six flags, with '0' given twice. In "%d %q" the
    // first field is valid, so a good start must not hide a bad later field.
    const ErrorCase cases[] = {
        {"%q", {}, invalid},
        {"%I32d", {}, invalid},
        {"%I", {}, invalid},
        {"%F", {}, invalid},
        {"%p", {}, invalid},
        {"%n", {}, invalid},
        {"abc %", {}, invalid},
        {"%5", {}, invalid},
        {"%0-+ #0d", {}, "CStringFormat: too many field flags specified."},
        {"%d %q", {Push::i(1)}, invalid},
        {"%d", {Push::i(1), Push::i(2)}, mismatch},
        {"plain", {Push::i(1)}, mismatch},
        {"%s", {Push::i(1)}, mismatch},
        {"%d", {Push::s("x")}, mismatch},
        {"%d", {Push::d(1.0)}, mismatch},
        {"%s", {Push::c('x')}, mismatch},
        {"%f", {Push::s("x")}, mismatch},
        {"%*d", {Push::s("x")}, "CStringFormat: expected integer value (field width)."},
        {"%*d", {Push::d(2.0)}, "CStringFormat: expected integer value (field width)."},
        {"%.*d", {Push::d(2.0)}, "CStringFormat: expected integer value (field precision)."},
        {"%5.*s", {Push::s("x")}, "CStringFormat: expected integer value (field precision)."},
    };
    for (const ErrorCase& c : cases) {
        try {
            formatted(c.format, c.pushes);
            // Reached only when nothing was thrown; an exception of another type leaves the loop
            // and fails the test.
            ADD_FAILURE() << c.format << ": no error";
        } catch (const CInvalidArgError& e) {
            EXPECT_EQ(utf8(e.getArgumentText()), c.message) << c.format;
            // The formatter gives no method name, and the full message below shows 'unspecified
            // method' in its place.
            EXPECT_TRUE(e.getMethodName()->isNull()) << c.format;
            EXPECT_EQ(utf8(e.getText()),
                      std::string("An invalid argument was passed to method 'unspecified method' of '': ") +
                          c.message)
                << c.format;
        }
    }
}

TEST(TextFormatter, RefusesResultsPastTheLimitWithoutAllocatingThem)
{
    const char* const tooLong = "CStringFormat: the result would be longer than 1048576 characters.";
    // The rows reach the limit through width, precision and '*', for each kind of conversion.
    // 1048577 is one past the limit. "%+1048576d" is refused as well, though the same width
    // without the plus flag is accepted further down.
    const std::vector<std::pair<const char*, std::vector<Push>>> refused = {
        {"%999999999d", {Push::i(1)}},      {"%.999999999d", {Push::i(1)}},
        {"%-999999999x", {Push::i(1)}},     {"%*d", {Push::i(999999999), Push::i(1)}},
        {"%999999999f", {Push::d(1.0)}},    {"%.999999999f", {Push::d(1.0)}},
        {"%.999999999e", {Push::d(1.0)}},   {"%#.999999999g", {Push::d(1.0)}},
        {"%999999999g", {Push::d(1.0)}},    {"%999999999c", {Push::c('x')}},
        {"%999999999c", {Push::c(0x20AC)}}, {"%999999999s", {Push::s("x")}},
        {"%1048577d", {Push::i(1)}},        {"%+1048576d", {Push::i(1)}},
    };
    for (const auto& [format, pushes] : refused) {
        // A new probe for each row resets the maximum. It is declared outside the try block so
        // that it still lives for the check after the catch, and so covers the building of the
        // error too.
        test::AllocationProbe probe;
        try {
            formatted(format, pushes);
            ADD_FAILURE() << format << ": no error";
        } catch (const CInvalidArgError& e) {
            EXPECT_EQ(utf8(e.getArgumentText()), tooLong) << format;
            EXPECT_TRUE(e.getMethodName()->isNull()) << format;
        }
        // A buffer for even the longest permitted result needs at least 1048576 bytes, sixteen
        // times this bound, so allocating first and checking later would fail here.
        EXPECT_LT(probe.largest(), 64u * 1024) << format;
    }

    // Fields that each fit but not together; the literal text counts too.
    EXPECT_THROW(formatted("%600000d%600000d", {Push::i(1), Push::i(2)}), CInvalidArgError);
    // One literal character plus a field of 1048576 makes 1048577. The two fields above add up to
    // 1200000.
    EXPECT_THROW(formatted("x%1048576d", {Push::i(1)}), CInvalidArgError);

    // Up to the limit, and "%g" with a huge precision prints its short form.
    EXPECT_EQ(formatted("%1048576d", {Push::i(1)})->getLength(), 1048576);
    // 1048575 characters of field and the bar give exactly 1048576, so the limit itself is
    // allowed.
    EXPECT_EQ(formatted("%-1048575s|", {Push::s("ab")})->getLength(), 1048576);
    // Without '#', "%g" drops trailing zeros, so the huge precision adds nothing; the refused
    // "%#.999999999g" would have to print them.
    EXPECT_EQ(utf8(formatted("%.999999999g", {Push::d(0.5)})), "0.5");
}

TEST(TextFormatter, ResultNeedsEveryArgument)
{
    // "%*d" appears with nothing pushed and with just its width, since a field counts as filled
    // only after its value has arrived.
    const std::vector<std::pair<const char*, std::vector<Push>>> cases = {
        {"%d %d", {Push::i(1)}}, {"%*d", {}}, {"%*d", {Push::i(3)}}, {"%.*f", {}}, {"%s", {}},
    };
    for (const auto& [format, pushes] : cases) {
        // Construction and pushes stay outside the try block: these formats and arguments are
        // valid, and only getResult() may raise the state error.
        CStringFormat formatter(utf8(format));
        for (const Push& p : pushes) {
            push(formatter, p);
        }
        try {
            formatter.getResult();
            ADD_FAILURE() << format << ": no error";
        } catch (const CInvalidObjectStateError& e) {
            EXPECT_EQ(utf8(e.getType()), "Object error");
            EXPECT_EQ(utf8(e.getText()), "The object is in an invalid state (): CStringFormat: not all "
                                         "parameters have been pushed in yet..");
        }
    }
}

} // namespace
} // namespace orvo

namespace orvo {
namespace {

// Random formats and argument kinds: every outcome is a result or one of the
// formatter's two errors.
TEST(TextFormatter, SurvivesRandomFormatsAndPushes)
{
    // The repeated percent sign makes fields more frequent. Valid flags, lengths and conversions
    // are mixed with rejected ones such as 'q' and 'F', and with one byte beyond ASCII.
    static const char kAlphabet[] = "%%%dxXoucCsSeEfgG*.0-+# 123hlLjtzI64qF\xE9";
    CMersenneTwisterRandomNumberGenerator random;
    // The fixed seed repeats the same rounds on each run. Adding or removing a draw changes every
    // round after it.
    random.seed(77);
    int results = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string format;
        int length = static_cast<int>(random.next() % 12);
        for (int i = 0; i < length; ++i) {
            // Subtracting one keeps the terminating zero out of the choice.
            format += kAlphabet[random.next() % (sizeof kAlphabet - 1)];
        }
        try {
            CStringFormat formatter(String::fromLatin1(format.data(), static_cast<int>(format.size())));
            int pushes = static_cast<int>(random.next() % 5);
            for (int i = 0; i < pushes; ++i) {
                switch (random.next() % 5) {
                case 0:
                    // Gives -100 to 99, so '*' fields also meet negative widths and precisions.
                    formatter.pushInt(static_cast<std::int32_t>(random.next() % 200) - 100);
                    break;
                case 1:
                    formatter.pushInt(static_cast<std::int64_t>(random.next()) << 31, random.next() % 2 == 0);
                    break;
                case 2:
                    formatter.pushDouble(static_cast<double>(random.next()) / 7.0);
                    break;
                case 3:
                    // Covers 0 to 0x10FFF, which includes the surrogate range and some code points
                    // above 0xFFFF.
                    formatter.pushChar(random.next() % 0x11000);
                    break;
                default:
                    formatter.pushString(String(u"\u20ACx"));
                    break;
                }
            }
            formatter.getResult();
            ++results;
        } catch (const CInvalidArgError&) {
        } catch (const CInvalidObjectStateError&) {
        }
    }
    // Guards against a run in which every round ends in an error and no formatting is tested.
    EXPECT_GT(results, 0);
}

} // namespace
} // namespace orvo
