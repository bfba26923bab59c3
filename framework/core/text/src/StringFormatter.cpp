/*
 * Builds a string from a printf-like format whose arguments are pushed one at a time, from left to
 * right. parseOn copies literal text to m_result up to the next field, and readConversion stores
 * that field's flags, width, precision and kind in members. A push checks its argument against the
 * kind, formats it and runs parseOn again; a '*' width or precision takes an integer push of its
 * own before the value. Once the format is used up, toString turns the collected code points into
 * a String; until then it throws.
 */
#include "orvo/StringFormatter.h"

#include "orvo/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace orvo {

namespace {

// Thrown for an argument of the wrong kind and for pushes past the last field;
// the message is kept byte for byte (callers and logs compare it).
constexpr const char* kArgumentMismatch = "CStringFormat: argument does not match the field's format spec"
                                          "ification.";

// Repeated flags count too: "%-----d" passes, a sixth flag throws.
constexpr int kMaxFlags = 5;

// One format call produces at most this many characters; past it the call
// fails before anything is allocated for the field that does not fit, so a
// damaged format text (from a language pack, say) cannot exhaust memory.
constexpr std::size_t kMaxResultLength = std::size_t{1} << 20;
// The message spells out kMaxResultLength, 1 << 20 = 1048576, so the two must change together.
constexpr const char* kResultTooLong = "CStringFormat: the result would be longer than 1048576 characters.";

// Beyond this many significant digits "%g" prints the same text (a double's
// exact decimal form is shorter), so larger precisions are cut to it.
constexpr int kMaxSignificantDigits = 1100;

// Widths and precisions saturate here, so that sizes computed from them
// never overflow.
constexpr int kMaxFieldSize = INT_MAX / 4;

// Used for '*' arguments: -5 becomes 0, and a value above kMaxFieldSize is cut to it.
int clampFieldSize(std::int64_t value)
{
    if (value < 0) {
        return 0;
    }
    return value > kMaxFieldSize ? kMaxFieldSize : static_cast<int>(value);
}

bool isFlag(CodePoint c)
{
    return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0';
}

// Reads the format's characters with one position of look-ahead.
class FormatReader {
public:
    // Holds a bare pointer, so the format must outlive the reader; readConversion keeps its reader
    // only for the one call.
    FormatReader(const IString* format, StringPosition position)
        : m_format(format), m_length(format->getLength()), m_position(position)
    {
    }

    // Advances a copy, so the reader stays where it is. The 0 for the end of the text is no flag,
    // digit or conversion letter, so a format that breaks off inside a field ends in the "invalid
    // format string" error.
    CodePoint peek() const
    {
        if (m_position.index < 0 || m_position.index >= m_length) {
            return 0;
        }
        StringPosition p = m_position;
        return m_format->nextChar(p);
    }
    void skip()
    {
        if (m_position.index >= 0 && m_position.index < m_length) {
            m_format->nextChar(m_position);
        }
    }
    StringPosition position() const { return m_position; }

    // A decimal number, saturating.
    int readNumber()
    {
        std::int64_t value = 0;
        for (CodePoint c = peek(); c >= '0' && c <= '9'; c = peek()) {
            // Cutting after each digit keeps value at or below 536870911, so the next step stays
            // within 64 bits however many digits follow.
            value = std::min<std::int64_t>(value * 10 + (c - '0'), kMaxFieldSize);
            skip();
        }
        return static_cast<int>(value);
    }

private:
    const IString* m_format;
    int m_length;
    StringPosition m_position;
};

} // namespace

// Parses at once: literal text before the first field is already in m_result afterwards, and a
// malformed first field throws from here. A format without fields is complete straight away.
CStringFormat::CStringFormat(const String& format) : m_format(format), m_position(StringPosition::start())
{
    parseOn();
}

CStringFormat::~CStringFormat() = default;

void CStringFormat::throwArgumentError(const char* message) const
{
    throw CInvalidArgError(String(message), String(null), nullptr, nullptr);
}

void CStringFormat::parseOn()
{
    // kNone remains when no further field is found, which makes every later push throw.
    m_kind = kNone;
    m_conversion = 0;
    m_widthPending = false;
    m_precisionPending = false;
    // -1 means "not given", which differs from 0: for the value 0, "%d" prints "0" but "%.0d"
    // prints nothing.
    m_width = -1;
    m_precision = -1;
    m_zeroPad = m_leftAlign = m_alternate = m_plusSign = m_spaceSign = false;
    m_flagText.clear();
    if (m_position.isNone()) {
        return;
    }
    const IString* format = m_format.get();
    int length = format->getLength();
    StringPosition p = m_position;
    while (p.index < length) {
        StringPosition before = p;
        CodePoint c = format->nextChar(p);
        if (p == before) {
            break; // nothing more decodes
        }
        if (c != '%') {
            appendCodePoint(c);
            continue;
        }
        StringPosition next = p;
        // "%%" is a literal percent sign. A single '%' at the very end is not; it goes on to
        // readConversion, which throws.
        if (next.index < length && format->nextChar(next) == '%') {
            appendCodePoint('%');
            p = next;
            continue;
        }
        // readConversion starts just past the '%' and leaves m_position behind the conversion
        // letter, where the next parseOn continues.
        m_position = p;
        readConversion();
        return;
    }
    // Tells toString that the whole format has been copied. A field that ends the format leaves
    // m_position at the end instead, so only the push that fills it gets here.
    m_position = StringPosition::none();
}

// Reads flags, width, precision, length modifier and conversion letter in this fixed order.
// "%-8.3f" sets m_leftAlign, width 8, precision 3 and kFloating.
void CStringFormat::readConversion()
{
    FormatReader reader(m_format.get(), m_position);
    int flagCount = 0;
    for (CodePoint c = reader.peek(); isFlag(c); c = reader.peek()) {
        if (flagCount == kMaxFlags) {
            throwArgumentError("CStringFormat: too many field flags specified.");
        }
        ++flagCount;
        switch (c) {
        case '0':
            m_zeroPad = true;
            break;
        case '-':
            m_leftAlign = true;
            break;
        case '#':
            m_alternate = true;
            break;
        case '+':
            m_plusSign = true;
            break;
        default:
            m_spaceSign = true;
            break;
        }
        m_flagText += static_cast<char>(c);
        reader.skip();
    }

    CodePoint c = reader.peek();
    if (c == '*') {
        m_widthPending = true;
        reader.skip();
    } else if (c >= '1' && c <= '9') {
        // A leading 0 never gets here, as the flag loop has taken it: "%05d" is the zero flag and
        // width 5.
        m_width = reader.readNumber();
    }

    if (reader.peek() == '.') {
        reader.skip();
        if (reader.peek() == '*') {
            m_precisionPending = true;
            reader.skip();
        } else {
            // A '.' without digits gives precision 0, as readNumber then returns 0.
            m_precision = reader.readNumber();
        }
    }

    c = reader.peek();
    // Length modifiers are read and dropped, because the pushed argument brings its own size:
    // "%hd" prints 70000 in full.
    if (c == 'h' || c == 'l') {
        reader.skip();
        if (reader.peek() == c) {
            reader.skip();
        }
    } else if (c == 'L' || c == 'j' || c == 't' || c == 'z') {
        reader.skip();
    } else if (c == 'I') {
        reader.skip();
        if (reader.peek() != '6') {
            throwArgumentError("CStringFormat: invalid format string.");
        }
        reader.skip();
        if (reader.peek() != '4') {
            throwArgumentError("CStringFormat: invalid format string.");
        }
        reader.skip();
    }

    c = reader.peek();
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        m_kind = kInteger;
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        m_kind = kFloating;
        break;
    case 'c':
    case 'C':
        m_kind = kCharacter;
        break;
    case 's':
    case 'S':
        m_kind = kString;
        break;
    default:
        throwArgumentError("CStringFormat: invalid format string.");
    }
    m_conversion = static_cast<char>(c);
    reader.skip();
    m_position = reader.position();
}

// Integers serve a pending width first, then a pending precision, then the field itself, so
// "%*.*f" takes three pushes. parseOn runs only after the last of these, since it would reset the
// stored width and precision.
void CStringFormat::pushInt(std::uint32_t low, std::uint32_t high, bool isSigned)
{
    std::uint64_t bits = static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << 32);
    // An unsigned value above INT64_MAX is cut to it; a plain cast would make it negative, and
    // clampFieldSize would then return 0.
    std::int64_t fieldValue = isSigned ? static_cast<std::int64_t>(bits)
                                       : static_cast<std::int64_t>(std::min<std::uint64_t>(bits, INT64_MAX));
    if (m_widthPending) {
        m_width = clampFieldSize(fieldValue);
        m_widthPending = false;
        return;
    }
    if (m_precisionPending) {
        m_precision = clampFieldSize(fieldValue);
        m_precisionPending = false;
        return;
    }
    switch (m_kind) {
    case kInteger:
        formatInteger(bits, isSigned);
        break;
    case kFloating:
        // Integers are accepted by floating fields; the signedness must be applied first, or -1
        // would become about 1.8e19.
        formatFloating(isSigned ? static_cast<double>(static_cast<std::int64_t>(bits))
                                : static_cast<double>(bits));
        break;
    case kCharacter:
        formatCharacter(low);
        break;
    default:
        throwArgumentError(kArgumentMismatch);
    }
    parseOn();
}

// The checks come before any change, so after a mismatch the same field still waits for its
// argument.
void CStringFormat::pushDouble(double value)
{
    if (m_widthPending) {
        throwArgumentError("CStringFormat: expected integer value (field width).");
    }
    if (m_precisionPending) {
        throwArgumentError("CStringFormat: expected integer value (field precision).");
    }
    if (m_kind != kFloating) {
        throwArgumentError(kArgumentMismatch);
    }
    formatFloating(value);
    parseOn();
}

void CStringFormat::pushChar(CodePoint c)
{
    if (m_widthPending) {
        throwArgumentError("CStringFormat: expected integer value (field width).");
    }
    if (m_precisionPending) {
        throwArgumentError("CStringFormat: expected integer value (field precision).");
    }
    if (m_kind != kCharacter) {
        throwArgumentError(kArgumentMismatch);
    }
    formatCharacter(c);
    parseOn();
}

// Only string fields take text, and they take nothing else: pushInt, pushDouble and pushChar throw
// on them.
void CStringFormat::pushString(const String& text)
{
    if (m_widthPending) {
        throwArgumentError("CStringFormat: expected integer value (field width).");
    }
    if (m_precisionPending) {
        throwArgumentError("CStringFormat: expected integer value (field precision).");
    }
    if (m_kind != kString) {
        throwArgumentError(kArgumentMismatch);
    }
    formatString(text);
    parseOn();
}

void CStringFormat::formatInteger(std::uint64_t bits, bool isSigned)
{
    char conversion = m_conversion;
    // For d, i and u the isSigned argument decides, not the letter, so a signed -1 prints "-1"
    // even with "%u". Hex and octal show the raw bits: -1 pushed with all 64 bits gives sixteen f
    // digits in "%x".
    bool signedConversion = isSigned && conversion != 'x' && conversion != 'X' && conversion != 'o';
    bool negative = signedConversion && static_cast<std::int64_t>(bits) < 0;
    // Unsigned negation also holds for INT64_MIN, giving 9223372036854775808.
    std::uint64_t magnitude = negative ? 0 - bits : bits;
    unsigned base = (conversion == 'x' || conversion == 'X') ? 16 : conversion == 'o' ? 8 : 10;
    const char* digitSet = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";

    char digits[64];
    int digitCount = 0;
    // Digits come out lowest first and are written back to front below. Zero yields none here; its
    // "0" comes from the zero fill.
    for (std::uint64_t v = magnitude; v != 0; v /= base) {
        digits[digitCount++] = digitSet[v % base];
    }
    // Digits including leading zeros: at least one by default, while an explicit precision of 0
    // leaves the value 0 without digits.
    std::int64_t count = m_precision < 0 ? std::max(digitCount, 1) : std::max(digitCount, m_precision);
    int prefix = !m_alternate ? 0 : base == 16 ? 2 : base == 8 ? 1 : 0;
    std::int64_t field = count + prefix;

    std::int64_t leading = 0;
    std::int64_t trailing = 0;
    if (m_width > field) {
        if (m_leftAlign) {
            trailing = m_width - field;
        } else if (m_zeroPad) {
            // Zero fill joins the digits and so lands after the prefix. 255 in "%#08x" has 2
            // digits and a prefix of 2; count grows by 8 - 4 to 6 and the result is "0x0000ff".
            count += m_width - field;
        } else {
            leading = m_width - field;
        }
    }

    int sign = signedConversion && (negative || m_plusSign || m_spaceSign) ? 1 : 0;
    std::size_t total = static_cast<std::size_t>(leading + sign + count + prefix + trailing);
    // Must come before the reserve below, as a width may ask for hundreds of millions of
    // characters.
    reserveResult(total);
    std::string text;
    text.reserve(total);
    text.append(static_cast<std::size_t>(leading), ' ');
    if (signedConversion) {
        if (negative) {
            text += '-';
        } else if (m_plusSign) {
            text += '+';
        } else if (m_spaceSign) {
            text += ' ';
        }
    }
    if (prefix > 0) {
        text += '0';
        if (base == 16) {
            text += conversion;
        }
    }
    // Never negative, because count starts at digitCount or more and only grows.
    text.append(static_cast<std::size_t>(count - digitCount), '0');
    for (int i = digitCount - 1; i >= 0; --i) {
        text += digits[i];
    }
    text.append(static_cast<std::size_t>(trailing), ' ');
    appendAscii(text.data(), text.size());
}

// Rebuilds the field for snprintf without its length modifier, so the specification matches the
// plain double or int that is passed.
std::string CStringFormat::buildConversionText(char conversion) const
{
    std::string spec = "%";
    spec += m_flagText;
    if (m_zeroPad) {
        spec += '0';
    }
    if (m_width >= 0) {
        spec += std::to_string(m_width);
    }
    // C leaves a precision on 'c' undefined, so it is left out.
    if (m_precision >= 0 && conversion != 'c') {
        spec += '.';
        spec += std::to_string(floatingPrecision());
    }
    spec += conversion;
    return spec;
}

int CStringFormat::floatingPrecision() const
{
    // With '#' the trailing zeros are kept, so there a larger precision does change the text and
    // must stay.
    if ((m_conversion == 'g' || m_conversion == 'G') && !m_alternate) {
        return std::min(m_precision, kMaxSignificantDigits);
    }
    return m_precision;
}

// The buffer is kept between fields and only grows. Growing discards its contents and invalidates
// the pointer returned before, so the caller has to print again.
char* CStringFormat::outputBuffer(std::size_t size)
{
    if (size > m_outputCapacity) {
        m_output = std::make_unique<char[]>(size);
        m_outputCapacity = size;
    }
    return m_output.get();
}

void CStringFormat::formatFloating(double value)
{
    // The field is at least as wide as the width, and "f", "e" and "#g" print
    // at least the precision's digits.
    std::size_t shortest = m_width < 0 ? 0 : static_cast<std::size_t>(m_width);
    bool keepsPrecision = m_conversion == 'f' || m_conversion == 'e' || m_conversion == 'E' || m_alternate;
    if (keepsPrecision && m_precision > 0) {
        shortest = std::max(shortest, static_cast<std::size_t>(m_precision));
    }
    reserveResult(shortest);
    std::string spec = buildConversionText(m_conversion);
    // First estimate of the space: 308 for digits before the point except in exponent form, then
    // the precision with its point, the exponent and some slack. "%.2f" gives 308 + 3 + 0 + 21 =
    // 332.
    std::size_t widest = (m_conversion == 'e' || m_conversion == 'E') ? 1 : 308;
    std::size_t size = std::max<std::size_t>(widest, m_width < 0 ? 0 : static_cast<std::size_t>(m_width)) +
                       (m_precision >= 0 ? static_cast<std::size_t>(floatingPrecision()) + 1 : 21) +
                       (m_conversion != 'f' ? 21 : 0) + 21;
    char* buffer = outputBuffer(size);
    int written = std::snprintf(buffer, m_outputCapacity, spec.c_str(), value);
    if (written < 0) {
        return;
    }
    // snprintf returns the full length even when it had to cut the text, so one retry with room
    // for the terminator is enough.
    if (static_cast<std::size_t>(written) >= m_outputCapacity) {
        buffer = outputBuffer(static_cast<std::size_t>(written) + 1);
        written = std::snprintf(buffer, m_outputCapacity, spec.c_str(), value);
    }
    appendAscii(buffer, static_cast<std::size_t>(written));
}

void CStringFormat::formatCharacter(CodePoint c)
{
    // A single char cannot carry such a code point, so it is formatted as a string of one
    // character.
    if (c > 127) {
        unsigned int unit = c;
        formatString(String::fromUTF32(&unit, 1));
        return;
    }
    reserveResult(static_cast<std::size_t>(std::max(m_width, 1)));
    // 'c' is used for a 'C' field too, since the C library's "%C" expects a wide character.
    std::string spec = buildConversionText('c');
    std::size_t size = static_cast<std::size_t>(std::max(m_width, 1)) + 21;
    char* buffer = outputBuffer(size);
    int written = std::snprintf(buffer, m_outputCapacity, spec.c_str(), static_cast<int>(c));
    if (written > 0) {
        // The length comes from snprintf and not from a search for the terminator, so character 0
        // is appended like any other.
        appendAscii(buffer, std::min(static_cast<std::size_t>(written), m_outputCapacity - 1));
    }
}

void CStringFormat::formatString(const String& text)
{
    int length = text->getLength();
    // The precision limits the characters taken: "%.2s" with "abcd" gives "ab".
    if (m_precision >= 0 && m_precision < length) {
        const IString* s = text.get();
        StringPosition p = StringPosition::start();
        for (int i = 0; i < m_precision; ++i) {
            appendCodePoint(s->nextChar(p));
        }
        return;
    }
    std::size_t padding = m_width > length ? static_cast<std::size_t>(m_width - length) : 0;
    reserveResult(padding + static_cast<std::size_t>(length));
    // The zero flag applies to text as well: "ab" in "%05s" becomes "000ab".
    char32_t pad = m_zeroPad ? U'0' : U' ';
    if (!m_leftAlign) {
        m_result.append(padding, pad);
    }
    appendString(text);
    if (m_leftAlign) {
        m_result.append(padding, pad);
    }
}

void CStringFormat::reserveResult(std::size_t more) const
{
    // Subtracting avoids a sum that could overflow. Each append is checked first, so m_result
    // never exceeds the limit and the difference cannot wrap.
    if (more > kMaxResultLength - m_result.size()) {
        throwArgumentError(kResultTooLong);
    }
}

void CStringFormat::appendCodePoint(CodePoint c)
{
    reserveResult(1);
    m_result.push_back(static_cast<char32_t>(c));
}

void CStringFormat::appendString(const String& text)
{
    const IString* s = text.get();
    int length = s->getLength();
    StringPosition p = StringPosition::start();
    while (p.index < length) {
        StringPosition before = p;
        CodePoint c = s->nextChar(p);
        if (p == before) {
            break;
        }
        appendCodePoint(c);
    }
}

void CStringFormat::appendAscii(const char* text, std::size_t length)
{
    reserveResult(length);
    for (std::size_t i = 0; i < length; ++i) {
        m_result.push_back(static_cast<unsigned char>(text[i]));
    }
}

String CStringFormat::getResult() const
{
    return toString();
}

String CStringFormat::toString() const
{
    if (!m_position.isNone() || m_kind != kNone || m_widthPending || m_precisionPending) {
        throw CInvalidObjectStateError(String("CStringFormat: not all parameters have been pushed in yet."),
                                       nullptr, nullptr);
    }
    // Once the format is complete every push throws, so m_result can no longer change and the
    // stored string stays valid.
    if (!m_resultString->isNull()) {
        return m_resultString;
    }
    bool latin1 = std::all_of(m_result.begin(), m_result.end(), [](char32_t c) { return c <= 0xFF; });
    if (latin1) {
        std::string bytes(m_result.begin(), m_result.end());
        m_resultString = String::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
    } else {
        std::u16string units;
        units.reserve(m_result.size());
        for (char32_t c : m_result) {
            // Values past the end of Unicode have no surrogate pair, so they become the
            // replacement character.
            if (c > 0x10FFFF) {
                c = 0xFFFD;
            }
            if (c >= 0x10000) {
                // 0x1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D and its low
                // ten bits, 0x200, give 0xDE00.
                c -= 0x10000;
                units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(c));
            }
        }
        m_resultString = String::fromUTF16(units.data(), static_cast<int>(units.size()));
    }
    return m_resultString;
}

} // namespace orvo
