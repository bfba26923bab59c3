/*
 * Converts, escapes, decodes and normalises URI text as UTF-32, so that an index always means one
 * code point. toText and toString form the border to String and carry null across as an empty
 * optional. escape and escapeNonASCII write escapes through appendEscape, decode reads them
 * through escapedByte, and removeDotSegments edits a path with the help of findSegment. The
 * functions share no changing state and can be called in any order.
 */
#include "URIText.h"

#include "orvo/UTFCodePoints.h"

namespace orvo::uritext {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char32_t c)
{
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

// The byte of the escape at i, or -1 when there is none.
int escapedByte(const Text& text, std::size_t i)
{
    // All three characters must be there, so a cut-off "%4" counts as no escape. An index past the
    // end is allowed too, which decode needs when it looks for continuation bytes.
    if (i + 2 >= text.size() || text[i] != U'%') {
        return -1;
    }
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) {
        return -1;
    }
    return high * 16 + low;
}

bool isUnreserved(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
        return true;
    }
    for (const char32_t* p = U"-_.!~*'()"; *p; ++p) {
        if (*p == c) {
            return true;
        }
    }
    return false;
}

bool isInSet(char32_t c, const char32_t* set)
{
    for (const char32_t* p = set; p && *p; ++p) {
        if (*p == c) {
            return true;
        }
    }
    return false;
}

// Writes only the low eight bits: 0x2F splits into 2 and 15 and gives "%2f".
void appendEscape(Text& out, unsigned value)
{
    out += U'%';
    out += static_cast<char32_t>(kHexDigits[(value >> 4) & 0xF]);
    out += static_cast<char32_t>(kHexDigits[value & 0xF]);
}

// A segment equal to `segment` at or after `from`: it starts at 0 or after
// a "/" and ends at the end or before a "/".
std::size_t findSegment(const Text& text, const Text& segment, std::size_t from)
{
    std::size_t at = text.find(segment, from);
    while (at != Text::npos) {
        bool startsSegment = at == 0 || text[at - 1] == U'/';
        std::size_t end = at + segment.size();
        bool endsSegment = end == text.size() || text[end] == U'/';
        if (startsSegment && endsSegment) {
            return at;
        }
        // A match inside a longer segment is skipped: in "a./." the dot at 1 fails and the one at
        // 3 is found.
        at = text.find(segment, at + 1);
    }
    return Text::npos;
}

} // namespace

OptionalText toText(const String& string)
{
    IString* s = string.get();
    if (s->isNull()) {
        return std::nullopt;
    }
    Text text;
    int length = s->getLength();
    text.reserve(static_cast<std::size_t>(length));
    StringPosition position = StringPosition::start();
    for (int i = 0; i < length; ++i) {
        text += static_cast<char32_t>(s->nextChar(position));
    }
    return text;
}

String toString(const OptionalText& text)
{
    if (!text) {
        return String(null);
    }
    return String::fromUTF32(text->data(), static_cast<int>(text->size()));
}

Text escape(const Text& text, const char32_t* keep)
{
    Text out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // "%" is neither unreserved nor in a keep set of the header, so text that is already
        // escaped gets escaped twice with those sets.
        if (c >= 0x80 || isUnreserved(c) || isInSet(c, keep)) {
            out += c;
        } else {
            appendEscape(out, static_cast<unsigned>(c));
        }
    }
    return out;
}

// Reads one escape or one UTF-8 run per round: "%c3%a9" has a lead byte of length 2, gives U+00E9
// and advances by 6. A "%" that starts no valid escape is copied as plain text.
Text decode(const Text& text, char32_t threshold)
{
    Text out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        int lead = escapedByte(text, i);
        if (lead < 0) {
            out += text[i++];
            continue;
        }
        char32_t decoded = static_cast<char32_t>(lead);
        std::size_t length = 3;
        if (lead >= 0x80) {
            int sequenceLength = getSequenceLengthUTF8(static_cast<unsigned char>(lead));
            if (sequenceLength >= 2) {
                unsigned char bytes[4] = {static_cast<unsigned char>(lead), 0, 0, 0};
                bool complete = true;
                for (int k = 1; k < sequenceLength; ++k) {
                    int next = escapedByte(text, i + 3 * static_cast<std::size_t>(k));
                    if (next < 0) {
                        complete = false;
                        break;
                    }
                    bytes[k] = static_cast<unsigned char>(next);
                }
                CodePoint c = 0;
                // If the run is incomplete or not strict UTF-8, the lead byte stands for itself
                // and only its three characters are consumed: "%c3%28" becomes U+00C3, and "%28"
                // is read in the next round.
                if (complete && decodeCharStrictUTF8(c, bytes, sequenceLength, 0) == sequenceLength) {
                    decoded = static_cast<char32_t>(c);
                    length = 3 * static_cast<std::size_t>(sequenceLength);
                }
            }
        }
        if (decoded >= threshold) {
            out += decoded;
        } else {
            // Copies the escape as written, so the case of its digits is kept.
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

Text escapeNonASCII(const Text& text)
{
    Text out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // "%" passes through here, so existing escapes are not escaped again.
        if (c < 0x80) {
            out += c;
            continue;
        }
        unsigned char bytes[4];
        int end = encodeCharUTF8(static_cast<CodePoint>(c), bytes, 4, 0);
        for (int k = 0; k < end; ++k) {
            appendEscape(out, bytes[k]);
        }
    }
    return out;
}

Text removeDotSegments(Text text)
{
    const Text dot = U".";
    for (std::size_t at = findSegment(text, dot, 0); at != Text::npos; at = findSegment(text, dot, 0)) {
        // Takes the following slash along unless the segment is the last: "a/./b" becomes "a/b"
        // and "a/." becomes "a/".
        text.erase(at, at + 1 == text.size() ? 1 : 2);
    }

    const Text dotDot = U"..";
    std::size_t scanStart = 0;
    for (std::size_t at = findSegment(text, dotDot, scanStart); at != Text::npos;
         at = findSegment(text, dotDot, scanStart)) {
        // Nothing is left to remove before this "..", so it stays and scanStart moves behind it.
        // In "../../a" scanStart goes to 2, then to 5, which ends the loop.
        if (at == scanStart || (at == scanStart + 1 && text[scanStart] == U'/')) {
            scanStart = at + 2;
            continue;
        }
        std::size_t previousStart = scanStart;
        if (at >= 2) {
            std::size_t slash = text.rfind(U'/', at - 2);
            // The slash must not lie before scanStart, or a ".." that was kept would be erased.
            // "../a/.." has scanStart 2 and the slash at 2, so only "a/.." goes and "../" remains.
            if (slash != Text::npos && slash >= scanStart) {
                previousStart = slash + 1;
            }
        }
        std::size_t end = at + 2;
        if (end < text.size() && text[end] == U'/') {
            ++end;
        }
        text.erase(previousStart, end - previousStart);
    }
    return text;
}

bool equalsNoCase(const String& a, const String& b)
{
    // A null string equals nothing, not even another null string.
    if (a->isNull() || b->isNull()) {
        return false;
    }
    return toText(a.toLowerCase()) == toText(b.toLowerCase());
}

} // namespace orvo::uritext
