/*
 * Tests the String handle and the encoded string classes below it. The cases follow text from its
 * entry, where it is borrowed, copied or adopted, through conversion and concatenation to edits
 * made through the handle. Content is compared as code points, which makes the result independent
 * of encoding; tags, byte sizes and data addresses then show how the text is stored and whether it
 * is shared. Borrowed buffers have to outlive their strings, whereas adopted ones pass to the
 * string that frees them.
 */
#include "orvo/EncodedStrings.h"
#include "orvo/String.h"

#include "StringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace orvo {
namespace {

using test::codePoints;

TEST(StringHandle, EmptyAndNullStrings)
{
    struct Case {
        const char* name;
        String string;
        bool isNull;
        std::uint32_t encoding;
    };
    // Null and empty are separate states. A default String is empty but not null, and a null
    // pointer gives a null string in the encoding of its constructor or factory, even when a
    // length such as 5 is passed with it. The exception is fromUTF8AsUTF16, whose result is merely
    // empty.
    const Case cases[] = {
        {"default", String(), false, kUTF8Tag},
        {"empty narrow", String(""), false, kLatin1Tag},
        {"null marker", String(null), true, kUTF8Tag},
        {"null narrow", String(static_cast<const char*>(nullptr)), true, kUTF8Tag},
        {"null wide", String(static_cast<const char16_t*>(nullptr)), true, kUTF16Tag},
        {"null interface", String(static_cast<IString*>(nullptr)), true, kUTF8Tag},
        {"fromLatin1 null", String::fromLatin1(nullptr, 5), true, kLatin1Tag},
        {"fromUTF16 null", String::fromUTF16(nullptr, 3), true, kUTF16Tag},
        {"fromUTF8 null", String::fromUTF8(static_cast<const char*>(nullptr), 0), true, kUTF8Tag},
        {"fromUTF32 null", String::fromUTF32(static_cast<const unsigned int*>(nullptr), 1), true, kUTF32Tag},
        {"fromCodePage null", String::fromCodePage(nullptr, -1), true, kCodePageTag},
        {"fromUTF8AsUTF16 null", String::fromUTF8AsUTF16(nullptr, 4), false, kUTF16Tag},
        {"adoptUTF16 null", String::adoptUTF16(nullptr), true, kUTF16Tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null string still has an object behind the handle, so callers may ask for its length
        // or data state without testing the handle first.
        EXPECT_EQ(c.string->getLength(), 0);
        EXPECT_TRUE(c.string->isEmpty());
        EXPECT_EQ(c.string->isNull(), c.isNull);
        EXPECT_EQ(c.string->getEncodingId(), c.encoding);
        EXPECT_TRUE(c.string->isZeroTerminated());
    }
    // The null strings are shared objects.
    EXPECT_EQ(String(null).get(), String(static_cast<const char*>(nullptr)).get());
    // Default strings share one object too.
    EXPECT_EQ(String().get(), String().get());
}

TEST(StringHandle, NarrowAndWideLiteralsAreBorrowed)
{
    // Static storage matters, because the string keeps this address and does not copy the
    // characters.
    static const char narrow[] = "literal";
    String s(narrow);
    EXPECT_EQ(s->getData(), narrow);
    EXPECT_TRUE(s->isZeroTerminated());
    EXPECT_TRUE(s->hasEncoding(kLatin1Tag));
    EXPECT_EQ(s->getLength(), 7);

    static const char16_t wide[] = u"a\U0001F600b";
    String w(wide);
    EXPECT_EQ(w->getData(), wide);
    // The text is a, a surrogate pair and b: three characters in four 16-bit units, hence 8 bytes.
    // The terminator is not counted.
    EXPECT_EQ(w->getLength(), 3);
    EXPECT_EQ(w->getDataSize(), 8);
}

TEST(StringHandle, FactoriesCopy)
{
    char buffer[] = "abc";
    // Only two characters are taken. The later change to the buffer must not show, and index 2 of
    // the copy holds a zero where the buffer has a c.
    String s = String::fromLatin1(buffer, 2);
    buffer[0] = 'x';
    EXPECT_EQ(codePoints(s), U"ab");
    EXPECT_NE(s->getData(), buffer);
    EXPECT_TRUE(s->isZeroTerminated());
    EXPECT_EQ(static_cast<const char*>(s->getData())[2], '\0');

    // A length of -1 means up to the terminator. The euro sign takes 3 bytes in UTF-8 and the
    // emoji 4, which makes 7.
    String u = String::fromUTF8(u8"\u20AC\U0001F600", -1);
    EXPECT_EQ(codePoints(u), U"\u20AC\U0001F600");
    EXPECT_EQ(u->getDataSize(), 7);

    String t = String::fromUTF32Text(U"A\U0001F600");
    EXPECT_EQ(t->getLength(), 2);
    // UTF-32 spends 4 bytes on each character, so two characters make 8.
    EXPECT_EQ(t->getDataSize(), 8);

    String cp = String::fromCodePage("caf\xE9", -1);
    EXPECT_EQ(codePoints(cp), U"caf\u00E9");
}

TEST(StringHandle, AdoptedBufferBelongsToTheString)
{
    // The string will free this memory itself, so it is allocated with plain operator new and not
    // taken from an array or the stack.
    auto* buffer = static_cast<char16_t*>(::operator new(4 * sizeof(char16_t)));
    // Four units include the terminator. adoptUTF16 takes no length, so the zero is what marks the
    // end.
    std::memcpy(buffer, u"abc", 4 * sizeof(char16_t));
    {
        String s = String::adoptUTF16(buffer);
        EXPECT_EQ(s->getData(), buffer);
        EXPECT_EQ(codePoints(s), U"abc");
    }
    // The buffer was freed with the string; a leak or double free shows up
    // under the address sanitizer.
}

TEST(StringHandle, StorageModes)
{
    // There is no terminator in this array. The strings below use 6 bytes, that is three units,
    // and the unit after them is d.
    static const char16_t units[] = {u'a', u'b', u'c', u'd'};
    P<CWCharString> copy(new CWCharString(units, 6, -1, kCopy), takeOver);
    EXPECT_TRUE(copy->isZeroTerminated());
    EXPECT_EQ(copy->getLength(), 3);
    // The source holds d at this index, so the zero was added by the copy.
    EXPECT_EQ(static_cast<const char16_t*>(copy->getData())[3], u'\0');
    EXPECT_NE(copy->getData(), units);

    // The buffer has room for exactly three units. An adopted buffer is used as it is, so the
    // string has to report that it is not terminated.
    auto* adopted = static_cast<char16_t*>(::operator new(3 * sizeof(char16_t)));
    std::memcpy(adopted, units, 3 * sizeof(char16_t));
    P<CWCharString> adopt(new CWCharString(adopted, 6, -1, kAdopt), takeOver);
    EXPECT_FALSE(adopt->isZeroTerminated());
    EXPECT_EQ(adopt->getData(), adopted);

    P<CWCharString> borrow(new CWCharString(units, 6, -1, kBorrow), takeOver);
    EXPECT_FALSE(borrow->isZeroTerminated());
    EXPECT_EQ(borrow->getData(), units);
}

TEST(StringHandle, ConversionsShareWhenAlreadyInTheEncoding)
{
    String utf16 = String::fromUTF16Text(u"abc");
    // A terminated string already in UTF-16 is returned as the same object.
    EXPECT_EQ(utf16.toUTF16().get(), utf16.get());
    String latin1Null = String::fromLatin1(nullptr, 0);
    // Converting a null string leads to the shared null string of the target encoding.
    EXPECT_EQ(latin1Null.toUTF16().get(), String(static_cast<const char16_t*>(nullptr)).get());

    // The end index is exclusive, so this is "bc". It reaches the end of its source but still
    // reports no terminator, which forces toUTF16 to copy although the encoding already matches.
    String slice = utf16.substring(1, 3);
    EXPECT_FALSE(slice->isZeroTerminated());
    String terminated = slice.toUTF16();
    EXPECT_NE(terminated.get(), slice.get());
    EXPECT_TRUE(terminated->isZeroTerminated());
    EXPECT_EQ(codePoints(terminated), U"bc");
}

TEST(StringHandle, ConversionsBetweenEncodings)
{
    String emoji = String::fromUTF8(u8"x\U0001F600", -1);
    String utf16 = emoji.toUTF16();
    EXPECT_TRUE(utf16->hasEncoding(kUTF16Tag));
    EXPECT_EQ(utf16->getLength(), 2);
    // One unit for x and two for the surrogate pair make 6 bytes.
    EXPECT_EQ(utf16->getDataSize(), 6);
    EXPECT_EQ(codePoints(utf16.toUTF8()), U"x\U0001F600");

    String euro = String(u"a\u20AC").toLatin1();
    // A character that Latin-1 cannot hold becomes one question mark, so the length stays 2.
    EXPECT_EQ(test::bytesOf(euro.get()), "a?");
    EXPECT_EQ(euro->getLength(), 2);
    EXPECT_EQ(test::bytesOf(String(u"\u00E9\u20AC").toCodePage().get()), "\xE9?");

    // A surrogate and a value above 0x10FFFF are not valid characters. UTF-32 storage keeps them
    // and counts 4, but conversion drops them and puts no question mark in their place.
    const unsigned int invalid[] = {'a', 0xD800, 0x110000, 'b', 0};
    String utf32 = String::fromUTF32Text(invalid);
    EXPECT_EQ(utf32->getLength(), 4);
    String dropped = utf32.toUTF16();
    EXPECT_EQ(codePoints(dropped), U"ab");
    EXPECT_EQ(codePoints(utf32.toUTF8()), U"ab");

    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the escape. The unit before it is a high surrogate with no partner.
    String loneSurrogate = String::fromUTF16(u"a\xD800"
                                             u"b",
                                             3);
    EXPECT_EQ(codePoints(loneSurrogate.toUTF8()), U"ab");

    String viaUTF16 = String::fromUTF8AsUTF16("h\xC3\xA9", -1);
    EXPECT_TRUE(viaUTF16->hasEncoding(kUTF16Tag));
    EXPECT_EQ(codePoints(viaUTF16), U"h\u00E9");
}

TEST(StringHandle, ConcatenationKeepsTheReceiversEncoding)
{
    struct Case {
        const char* name;
        String result;
        std::uint32_t encoding;
        std::u32string text;
    };
    // The String operand sets the encoding, also when a literal stands before it: a wide literal
    // plus a UTF-8 string stays UTF-8. Between two String operands the left one decides. In the
    // code page the euro becomes a question mark, but the emoji switches the result to UTF-8.
    const Case cases[] = {
        {"latin1 + e-acute", String("caf") + u"\u00E9", kLatin1Tag, U"caf\u00E9"},
        {"latin1 + euro", String("x") + u"\u20AC", kLatin1Tag, U"x?"},
        {"utf16 prepended to utf8", u"\u20AC" + String::fromUTF8("b", -1), kUTF8Tag, U"\u20ACb"},
        {"codepage + euro", String::fromCodePage("a", -1) + String(u"\u20AC"), kCodePageTag, U"a?"},
        {"codepage + emoji", String::fromCodePage("a", -1) + String(u"\U0001F600"), kUTF8Tag, U"a\U0001F600"},
        {"utf16 + emoji", String(u"a") + u"\U0001F600", kUTF16Tag, U"a\U0001F600"},
        {"narrow + string", "ab" + String(u"c"), kUTF16Tag, U"abc"},
        {"null + text", String(null) + "x", kUTF8Tag, U"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result->getEncodingId(), c.encoding);
        EXPECT_EQ(codePoints(c.result), c.text);
        // Even a null left operand gives a real string once text is added.
        EXPECT_FALSE(c.result->isNull());
        EXPECT_TRUE(c.result->isZeroTerminated());
    }
}

TEST(StringHandle, UnencodableInsertionSwitchesToUTF8)
{
    String utf16(u"ab");
    // A lone surrogate cannot be encoded in UTF-16, which triggers the switch to UTF-8.
    const unsigned int surrogate[] = {0xDFFF, 0};
    String result = utf16 + String::fromUTF32Text(surrogate);
    // UTF-8 cannot hold a surrogate either: it is dropped, the text kept.
    EXPECT_TRUE(result->hasEncoding(kUTF8Tag));
    EXPECT_EQ(codePoints(result), U"ab");

    const unsigned int emoji[] = {'!', 0x1F600, 0};
    String latin1 = String("a") + String::fromUTF32Text(emoji);
    EXPECT_TRUE(latin1->hasEncoding(kLatin1Tag));
    // Latin-1 does not switch: it stays as it is and writes one question mark for the emoji.
    EXPECT_EQ(test::bytesOf(latin1.get()), "a!?");
}

TEST(StringHandle, AssignmentAndAppendInPlace)
{
    String s("abc");
    IString* object = s.get();
    // The handle may hold the only reference to this object, so the new reference must be taken
    // before the old one is dropped.
    s = object;
    EXPECT_EQ(s.get(), object);
    String& same = s;
    s = same;
    EXPECT_EQ(codePoints(s), U"abc");
    s += "d";
    // U+00E9 exists in Latin-1, so this append loses nothing although the literal is wide.
    s += u"\u00E9";
    s += String("!");
    EXPECT_EQ(codePoints(s), U"abcd\u00E9!");
    s = String(null);
    // After null is assigned, the handle still leads to an object that can be queried.
    EXPECT_TRUE(s->isNull());
}

TEST(StringHandle, ForwardedOperations)
{
    String s("Hello %FILE% world");
    EXPECT_EQ(codePoints(s.replace("%FILE%", "a.txt")), U"Hello a.txt world");
    EXPECT_EQ(codePoints(s.replace(String(u"o"), String(u"0"))), U"Hell0 %FILE% w0rld");
    // Starts at index 6 and stops before index 12, which covers the six characters of %FILE%.
    EXPECT_EQ(codePoints(s.substring(6, 12)), U"%FILE%");
    EXPECT_EQ(codePoints(s.toLowerCase()), U"hello %file% world");
    EXPECT_EQ(s.charAt(s->positionAt(1)), static_cast<CodePoint>('e'));
    // The position just past the last character is valid to ask for and yields 0.
    EXPECT_EQ(s.charAt(s->positionAt(s->getLength())), 0u);
    EXPECT_TRUE(s.startsWith("Hello"));
    EXPECT_TRUE(s.startsWith("%FILE%", s->positionAt(6)));
    // The third argument of this call is the replacement; the 5 before it counts the characters
    // removed, here "Hello".
    EXPECT_EQ(codePoints(s.replaceRange(s->positionAt(0), 5, u"Bye")), U"Bye %FILE% world");
}

TEST(EncodedStrings, NullStringsAreTheOnlyNullObjects)
{
    // Zero characters alone do not make a string null; that state belongs to the dedicated null
    // class.
    P<CLatin1String> empty(new CLatin1String("", -1, kBorrow), takeOver);
    EXPECT_FALSE(empty->isNull());
    P<TNullString<unsigned int, CUTF32String>> null32(new TNullString<unsigned int, CUTF32String>(),
                                                      takeOver);
    EXPECT_TRUE(null32->isNull());
    EXPECT_TRUE(null32->isZeroTerminated());
    // The null string counts as terminated, so no copy is needed and the same object comes back.
    EXPECT_EQ(null32->toZeroTerminated().get(), null32.get());
    P<TNullString<char, CLatin1String>> null8(new TNullString<char, CLatin1String>(), takeOver);
    EXPECT_TRUE(null8->isNull());
}

TEST(EncodedStrings, UTF32AndConversions)
{
    const unsigned int points[] = {0x41, 0x1F600, 0};
    P<CUTF32String> utf32(new CUTF32String(points, -1, kBorrow), takeOver);
    EXPECT_EQ(utf32->getLength(), 2);
    EXPECT_EQ(utf32->getDataSize(), 8);
    EXPECT_TRUE(utf32->isZeroTerminated());

    const unsigned char emoji[] = {0xF0, 0x9F, 0x98, 0x80, 0};
    // Both -1 arguments leave size and character count to be worked out from the terminated data.
    P<CUTF8String> utf8(new CUTF8String(emoji, -1, -1, kBorrow), takeOver);
    P<CWCharString> utf16(new CWCharString(utf8.get()), takeOver);
    EXPECT_EQ(utf16->getLength(), 1);
    // The four UTF-8 bytes are one character, U+1F600, which needs a surrogate pair: one
    // character, 4 bytes.
    EXPECT_EQ(utf16->getDataSize(), 4);
}

} // namespace
} // namespace orvo
