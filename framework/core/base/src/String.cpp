/*
 * Implements String, a handle that holds one counted reference to an IString and forwards text
 * operations to it. The pointer is never null: a missing string is represented by a shared null
 * object, so callers can use -> without checking and ask isNull() instead. Constructors from raw
 * character pointers borrow the characters, while the from... factories copy them. Conversions
 * reuse the held object when it already has the wanted encoding.
 */
#include "orvo/String.h"

#include "orvo/EncodedStrings.h"

namespace orvo {

namespace {

// The shared strings are created once and never destroyed, so handles held
// by static objects stay valid during static destruction.
IString* emptyString()
{
    // Borrowing is fine here because the literal lives as long as the program.
    static IString* const shared =
        new CUTF8String(reinterpret_cast<const unsigned char*>(""), -1, -1, kBorrow);
    return shared;
}
IString* latin1NullString()
{
    static IString* const shared = new TNullString<char, CLatin1String>();
    return shared;
}
IString* utf16NullString()
{
    static IString* const shared = new TNullString<char16_t, CWCharString>();
    return shared;
}
IString* codePageNullString()
{
    static IString* const shared = new TNullString<unsigned char, CCPString>();
    return shared;
}
IString* utf8NullString()
{
    static IString* const shared = new TNullString<unsigned char, CUTF8String>();
    return shared;
}
IString* utf32NullString()
{
    static IString* const shared = new TNullString<unsigned int, CUTF32String>();
    return shared;
}

// Takes over a new object's initial reference.
IString* adopt(IString* string)
{
    return string;
}

// Adds a reference for the new handle, turning a null pointer into the shared UTF-8 null string.
// Use it for pointers that someone else also holds; a newly created object goes through adopt, as
// an extra reference would keep it alive forever.
IString* shared(IString* string)
{
    if (!string) {
        string = utf8NullString();
    }
    string->addRef();
    return string;
}

} // namespace

// The default is an empty string, not a null one, so isNull() and orDefault-style checks treat the
// two differently.
String::String() : m_string(shared(emptyString())) {}
String::String(Null) : m_string(shared(utf8NullString())) {}
// The characters are not copied, so they must outlive the string and whatever still refers to
// them. That suits literals; use fromLatin1Text for a temporary buffer. A null pointer gives a
// null string.
String::String(const char* text)
    : m_string(text ? adopt(new CLatin1String(text, -1, kBorrow)) : shared(utf8NullString()))
{
}
String::String(const char16_t* text)
    : m_string(text ? adopt(new CWCharString(text, -1, -1, kBorrow)) : shared(utf16NullString()))
{
}
String::String(IString* string) : m_string(shared(string)) {}
String::String(const P<IString>& string) : m_string(shared(string.get())) {}
String::String(P<IString>&& string)
{
    // detach gives up the handle's reference, which this string then owns, so no addRef is needed.
    // An empty handle becomes the null string.
    IString* taken = string.detach();
    m_string = taken ? taken : shared(nullptr);
}
String::String(const String& other) : m_string(shared(other.m_string)) {}
String::~String()
{
    m_string->release();
}

String& String::operator=(IString* string)
{
    // The new reference is taken before the old one is released. In the other order, assigning a
    // string to itself could destroy the object before it is held again.
    IString* next = shared(string);
    IString* old = m_string;
    m_string = next;
    old->release();
    return *this;
}
String& String::operator=(const String& other)
{
    return *this = other.m_string;
}
String& String::operator=(const P<IString>& string)
{
    return *this = string.get();
}
String& String::operator=(P<IString>&& string)
{
    // Ownership moves over without a change in the count, and the old object is released last,
    // once m_string already refers to its successor.
    IString* taken = string.detach();
    IString* old = m_string;
    m_string = taken ? taken : shared(nullptr);
    old->release();
    return *this;
}

// ---- Factories ----

String String::fromLatin1(const char* data, int byteLength)
{
    // Each encoding has its own null string, so a null input still yields a string of the
    // requested encoding.
    if (!data) {
        return String(latin1NullString());
    }
    return String(P<IString>(new CLatin1String(data, byteLength, kCopy), takeOver));
}

String String::fromLatin1Text(const char* text)
{
    return fromLatin1(text, -1);
}

String String::fromUTF16(const char16_t* data, int unitCount)
{
    if (!data) {
        return String(utf16NullString());
    }
    // The string class expects a length in bytes and two bytes make a unit, so 3 units become 6. A
    // negative count is passed on as -1, the value for zero-terminated text.
    int bytes = unitCount < 0 ? -1 : 2 * unitCount;
    return String(P<IString>(new CWCharString(data, bytes, -1, kCopy), takeOver));
}

String String::fromUTF16Text(const char16_t* text)
{
    return fromUTF16(text, -1);
}

// Hands the buffer itself to the string through kAdopt instead of copying it, so the caller must
// neither free nor reuse it afterwards.
String String::adoptUTF16(char16_t* text)
{
    if (!text) {
        return String(utf16NullString());
    }
    return String(P<IString>(new CWCharString(text, -1, -1, kAdopt), takeOver));
}

String String::fromUTF8(const char* data, int byteLength)
{
    if (!data) {
        return String(utf8NullString());
    }
    return String(P<IString>(
        new CUTF8String(reinterpret_cast<const unsigned char*>(data), byteLength, -1, kCopy), takeOver));
}

String String::fromUTF8(const char8_t* data, int byteLength)
{
    return fromUTF8(reinterpret_cast<const char*>(data), byteLength);
}

String String::fromUTF8AsUTF16(const char* data, int byteLength)
{
    if (!data) {
        // Unlike the other factories, this one turns null data into an empty string rather than a
        // null one.
        return fromUTF16(u"", 0);
    }
    String utf16 = fromUTF8(data, byteLength).toUTF16();
    // Copies the converted text again with an unknown length, so it is measured anew from the
    // zero-terminated data.
    return fromUTF16(static_cast<const char16_t*>(utf16->getData()), -1);
}

String String::fromUTF32(const unsigned int* data, int count)
{
    if (!data) {
        return String(utf32NullString());
    }
    return String(P<IString>(new CUTF32String(data, count, kCopy), takeOver));
}

String String::fromUTF32(const char32_t* data, int count)
{
    return fromUTF32(reinterpret_cast<const unsigned int*>(data), count);
}

String String::fromUTF32Text(const unsigned int* text)
{
    return fromUTF32(text, -1);
}
String String::fromUTF32Text(const char32_t* text)
{
    return fromUTF32(text, -1);
}

String String::fromCodePage(const char* data, int byteLength)
{
    if (!data) {
        return String(codePageNullString());
    }
    return String(P<IString>(
        new CCPString(reinterpret_cast<const unsigned char*>(data), byteLength, -1, kCopy), takeOver));
}

// ---- Conversions ----

namespace {

// Makes a string of the Target encoding that is zero-terminated if it had that encoding already. A
// matching, terminated string is returned as the same shared object, a matching but unterminated
// one goes through toZeroTerminated(), and only a different encoding builds a new Target.
template <class Target> String convert(const String& string, std::uint32_t tag, IString* nullString)
{
    IString* held = string.get();
    if (held->hasEncoding(tag)) {
        return held->isZeroTerminated() ? string : String(held->toZeroTerminated());
    }
    // A null string must stay null after conversion, so it is mapped to the target's shared null
    // object instead of being converted to a text.
    if (held->isNull()) {
        return String(nullString);
    }
    return String(P<IString>(new Target(held), takeOver));
}

} // namespace

String String::toLatin1() const
{
    return convert<CLatin1String>(*this, kLatin1Tag, latin1NullString());
}
String String::toUTF16() const
{
    return convert<CWCharString>(*this, kUTF16Tag, utf16NullString());
}
String String::toUTF8() const
{
    return convert<CUTF8String>(*this, kUTF8Tag, utf8NullString());
}
String String::toCodePage() const
{
    return convert<CCPString>(*this, kCodePageTag, codePageNullString());
}

// ---- Forwarded operations ----

String String::substring(int from, int to) const
{
    return String(m_string->substring(from, to));
}
String String::slice(StringPosition from, StringPosition to) const
{
    return String(m_string->slice(from, to));
}

// The result of append is assigned to this handle through operator=, which releases the object
// held before.
String& String::operator+=(const String& text)
{
    return *this = m_string->append(text.get());
}
String& String::operator+=(const char* text)
{
    return *this = m_string->append(text);
}
String& String::operator+=(const char16_t* text)
{
    return *this = m_string->append(text);
}

String String::replace(const String& what, const String& with) const
{
    return String(m_string->replaceAll(what.get(), with.get()));
}
String String::replace(const char* what, const char* with) const
{
    return String(m_string->replaceAll(what, with));
}
String String::replace(const char16_t* what, const char16_t* with) const
{
    return String(m_string->replaceAll(what, with));
}
String String::replaceRange(StringPosition start, int count, const String& text) const
{
    return String(m_string->replaceRange(start, count, text.get()));
}
String String::replaceRange(StringPosition start, int count, const char16_t* text) const
{
    return String(m_string->replaceRange(start, count, text));
}
CodePoint String::charAt(StringPosition position) const
{
    return m_string->charAtChecked(position);
}
bool String::startsWith(const char* text, StringPosition start) const
{
    return m_string->startsWithAt(text, start);
}
String String::toLowerCase() const
{
    return String(m_string->toLowerCase());
}

String operator+(const String& left, const String& right)
{
    return String(left->append(right.get()));
}
String operator+(const String& left, const char* right)
{
    return String(left->append(right));
}
String operator+(const String& left, const char16_t* right)
{
    return String(left->append(right));
}
// The left side is a raw pointer without an object to call, so the right operand does the work
// through prepend.
String operator+(const char* left, const String& right)
{
    return String(right->prepend(left));
}
String operator+(const char16_t* left, const String& right)
{
    return String(right->prepend(left));
}

} // namespace orvo
