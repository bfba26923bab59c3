#pragma once

// orvo::CStringFormat: printf-like formatting with arguments pushed one at a
// time, in the order of the conversions (and "*" widths and precisions) of the
// format. Use it once: construct with the format, push every argument, call
// getResult, drop it.
//
// Syntax: "%" flags (" #+-0", at most five) width ("*" or digits) precision
// ("." then "*" or digits) length modifier (h hh l ll L j t z I64, ignored)
// conversion (d i u o x X, e E f g G, c C, s S); "%%" is a percent sign.
// Integers are formatted here; floating values and ASCII characters through
// the C library (LC_NUMERIC stays "C", so the decimal point is ".").
//
// The result keeps every character of the format and of the arguments: it is
// a Latin-1 string when all its characters fit in Latin-1, else UTF-16.
//
// One call's result holds at most 1048576 characters: a field that would
// pass that throws CInvalidArgError before it is allocated.
//
// Errors: syntax errors, wrong arguments and too long a result throw
// CInvalidArgError; after
// that the formatter must be discarded. A formatter belongs to one thread.

#include "orvo/Object.h"
#include "orvo/String.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvo {

class CStringFormat : public CObject {
public:
    // Parses up to the first conversion; throws on a syntax error there.
    explicit CStringFormat(const String& format);
    ~CStringFormat() override;

    CStringFormat(const CStringFormat&) = delete;
    CStringFormat& operator=(const CStringFormat&) = delete;

    // A 64-bit integer as its low and high halves. Fills a pending "*" width
    // or precision (negative widths count as 0), or the open integer,
    // floating (converted to double, as unsigned when isSigned is false) or
    // character conversion. "d", "i" and "u" print signed pushes as signed
    // and unsigned pushes as unsigned; "o", "x" and "X" are always unsigned.
    void pushInt(std::uint32_t low, std::uint32_t high, bool isSigned);
    // The same for a whole value (sign-extended or zero-extended by the caller).
    void pushInt(std::int64_t value, bool isSigned = true)
    {
        std::uint64_t bits = static_cast<std::uint64_t>(value);
        pushInt(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32), isSigned);
    }
    void pushDouble(double value);
    // A code point for "c" and "C"; above 127 it is formatted as a
    // one-character string.
    void pushChar(CodePoint c);
    void pushString(const String& text);

    // The formatted text; throws CInvalidObjectStateError while an argument
    // is still missing.
    String getResult() const;
    // The same as getResult.
    String toString() const override;

private:
    enum Kind { kNone = 0, kInteger = 1, kFloating = 2, kCharacter = 3, kString = 4 };

    void parseOn();
    void readConversion();
    void appendLiteral(StringPosition from, StringPosition to);
    // Throws when `more` characters would make the result too long.
    void reserveResult(std::size_t more) const;
    void appendCodePoint(CodePoint c);
    void appendString(const String& text);
    void appendAscii(const char* text, std::size_t length);
    void formatInteger(std::uint64_t bits, bool isSigned);
    void formatFloating(double value);
    void formatCharacter(CodePoint c);
    void formatString(const String& text);
    // Copies the flags, the width and the precision into the C conversion text.
    std::string buildConversionText(char conversion) const;
    // The precision handed to the C library for the open conversion.
    int floatingPrecision() const;
    char* outputBuffer(std::size_t size);
    [[noreturn]] void throwArgumentError(const char* message) const;

    String m_format;
    StringPosition m_position;
    std::u32string m_result;
    mutable String m_resultString{null};
    Kind m_kind = kNone;
    char m_conversion = 0;
    bool m_widthPending = false;
    bool m_precisionPending = false;
    int m_width = -1;
    int m_precision = -1;
    bool m_zeroPad = false;
    bool m_leftAlign = false;
    bool m_alternate = false;
    bool m_plusSign = false;
    bool m_spaceSign = false;
    std::string m_flagText;
    std::unique_ptr<char[]> m_output;
    std::size_t m_outputCapacity = 0;
};

} // namespace orvo
