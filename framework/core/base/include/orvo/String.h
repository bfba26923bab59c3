#pragma once

// orvo::String, the value type in which text is passed: a handle holding one
// reference to an immutable IString. The handle is never null: absent text is
// the shared null string; the default handle is the shared empty string.
//
// Narrow and UTF-16 texts given to the constructors are borrowed, not copied,
// and must outlive every String made from them (use them for literals). The
// factories copy.

#include "orvo/IString.h"
#include "orvo/SmartPointers.h"

namespace orvo {

// Marker that asks for the null string.
struct Null {};
inline constexpr Null null{};

// Storage modes of string objects that keep encoded data.
enum StorageMode : int {
    kCopy = 0,   // the string copies the data and adds a terminator
    kAdopt = 1,  // the string takes over a buffer from ::operator new
    kBorrow = 2, // the string uses the caller's buffer, never freeing it
};

class String {
public:
    // The shared empty string (not null).
    String();
    // The shared UTF-8 null string.
    String(Null);
    // Borrows a zero-terminated Latin-1 text; null gives the UTF-8 null string.
    String(const char* text);
    // Borrows a zero-terminated UTF-16 text; null gives the UTF-16 null string.
    String(const char16_t* text);
    // Shares the object; null gives the UTF-8 null string.
    String(IString* string);
    String(const P<IString>& string);
    // Takes over the caller's reference.
    String(P<IString>&& string);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    String& operator=(IString* string);
    String& operator=(const P<IString>& string);
    String& operator=(P<IString>&& string);
    String& operator=(const char* text) { return *this = String(text); }
    String& operator=(const char16_t* text) { return *this = String(text); }

    // Factories: copies in the named encoding; a null pointer gives the null
    // string of that encoding. Lengths of -1 mean up to the terminator.
    static String fromLatin1(const char* data, int byteLength);
    static String fromLatin1Text(const char* text);
    static String fromUTF16(const char16_t* data, int unitCount);
    static String fromUTF16Text(const char16_t* text);
    // Takes over a zero-terminated buffer allocated with ::operator new (byte
    // count); it is freed with ::operator delete. Must not be null.
    static String adoptUTF16(char16_t* text);
    static String fromUTF8(const char* data, int byteLength);
    static String fromUTF8(const char8_t* data, int byteLength);
    // An independent zero-terminated UTF-16 copy; null gives an empty string
    // that is not null.
    static String fromUTF8AsUTF16(const char* data, int byteLength);
    static String fromUTF32(const unsigned int* data, int count);
    static String fromUTF32(const char32_t* data, int count);
    static String fromUTF32Text(const unsigned int* text);
    static String fromUTF32Text(const char32_t* text);
    static String fromCodePage(const char* data, int byteLength);

    // Zero-terminated forms: the same object when it already is in the
    // encoding and zero-terminated; the encoding's null string for a null one.
    String toLatin1() const;
    String toUTF16() const;
    String toUTF8() const;
    String toCodePage() const;

    String substring(int from, int to = -1) const;
    String slice(StringPosition from, StringPosition to) const;

    String& operator+=(const String& text);
    String& operator+=(const char* text);
    String& operator+=(const char16_t* text);

    String replace(const String& what, const String& with) const;
    String replace(const char* what, const char* with) const;
    String replace(const char16_t* what, const char16_t* with) const;
    String replaceRange(StringPosition start, int count, const String& text) const;
    String replaceRange(StringPosition start, int count, const char16_t* text) const;
    // The code point there, 0 outside the string.
    CodePoint charAt(StringPosition position) const;
    bool startsWith(const char* text, StringPosition start = StringPosition()) const;
    String toLowerCase() const;

    // The held string, never null.
    IString* get() const noexcept { return m_string; }
    IString* operator->() const noexcept { return m_string; }

private:
    IString* m_string;
};

String operator+(const String& left, const String& right);
String operator+(const String& left, const char* right);
String operator+(const String& left, const char16_t* right);
String operator+(const char* left, const String& right);
String operator+(const char16_t* left, const String& right);

} // namespace orvo
