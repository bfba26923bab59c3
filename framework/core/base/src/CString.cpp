/*
 * Implements the string object that holds encoded bytes together with their byte size, character
 * count and encoding. Construction copies, adopts or borrows a buffer, or converts another string
 * code point by code point; after that no method here changes the bytes. Reading goes through the
 * encoding, which turns byte offsets into code points, so positions carry both a character index
 * and an offset. Operations producing new text measure first, allocate the exact size plus a
 * terminator, then encode in a second pass.
 */
#include "orvo/CString.h"

#include "CaseMapping.h"
#include "CodePointCursor.h"
#include "StringInternals.h"
#include "orvo/Exceptions.h"

#include <cstring>
#include <new>
#include <typeinfo>

namespace orvo {

using detail::CCodePointCursor;
using detail::TextSpan;

namespace detail {

// The terminator is code point 0 in the target encoding, so its width follows the encoding. Four
// bytes of UTF-16 text need 4 + 2 = 6 bytes, with the terminator written at offset 4. The caller
// fills the first byteSize bytes and owns the buffer, which must be freed with ::operator delete.
unsigned char* allocateText(int byteSize, const ICharEncoding* encoding, int& terminatorSize)
{
    terminatorSize = encoding->getEncodedCharSize(0);
    auto* buffer =
        static_cast<unsigned char*>(::operator new(static_cast<size_t>(byteSize + terminatorSize)));
    encoding->encodeChar(0, buffer, byteSize + terminatorSize, byteSize);
    return buffer;
}

} // namespace detail

CString::CString(const void* data, int byteSize, int charCount, bool zeroTerminated, ICharEncoding* encoding,
                 int mode)
    : m_data(nullptr), m_byteSize(0), m_zeroTerminated(false), m_ownsData(false), m_encoding(encoding),
      m_charCount(0)
{
    // A negative size means the data is measured up to its terminator, so it must have one.
    if (byteSize < 0) {
        byteSize = encoding->getZeroTerminatedSize(data);
    }
    // The caller's flag is believed here without looking at the bytes. An adopted buffer must come
    // from ::operator new because the destructor frees it; a borrowed one must outlive this
    // object.
    if (mode == kAdopt || mode == kBorrow) {
        m_data = static_cast<const unsigned char*>(data);
        m_ownsData = mode == kAdopt;
        m_zeroTerminated = zeroTerminated;
    } else {
        int terminatorSize;
        unsigned char* buffer = detail::allocateText(byteSize, encoding, terminatorSize);
        // Skipping the copy for size 0 allows a null data pointer, which memcpy does not accept.
        if (byteSize > 0) {
            std::memcpy(buffer, data, static_cast<size_t>(byteSize));
        }
        m_data = buffer;
        m_ownsData = true;
        m_zeroTerminated = true;
    }
    m_byteSize = byteSize;
    // A count given by the caller is not verified; nextChar and the checked accessors use it as
    // their bound.
    m_charCount = charCount >= 0 ? charCount : encoding->countChars(m_data, m_byteSize, 0);
}

// Only a measured text is flagged as zero-terminated; with an explicit length, the flag stays
// false unless the copy mode adds a terminator.
CString::CString(const char* data, int byteSize, int mode)
    : CString(data, byteSize, -1, byteSize < 0, getLatin1Encoding(), mode)
{
}

CString::CString(const IString* source, ICharEncoding* encoding)
    : m_data(nullptr), m_byteSize(0), m_zeroTerminated(true), m_ownsData(true), m_encoding(encoding),
      m_charCount(0)
{
    TextSpan text = detail::spanOf(source);
    int total = 0;
    int kept = 0;
    {
        CCodePointCursor cursor(text);
        CodePoint c;
        while (cursor.next(c)) {
            // Characters the target encoding cannot represent have size 0 and are dropped, so the
            // character count can be smaller than the source's. For 'a' and U+20AC in UTF-8, total
            // is 1 + 3 = 4 and kept is 2.
            int n = encoding->getEncodedCharSize(c);
            if (n > 0) {
                total += n;
                ++kept;
            }
        }
    }
    int terminatorSize;
    unsigned char* buffer = detail::allocateText(total, encoding, terminatorSize);
    CCodePointCursor cursor(text);
    CodePoint c;
    int at = 0;
    while (cursor.next(c)) {
        // The limit is total, without the terminator, so the one already written by allocateText
        // stays intact.
        at = encoding->encodeChar(c, buffer, total, at);
    }
    m_data = buffer;
    m_byteSize = total;
    m_charCount = kept;
}

// The copy has its own terminated buffer even when the original borrows its bytes or lacks a
// terminator.
CString::CString(const CString& other)
    : CString(other.m_data, other.m_byteSize, other.m_charCount, true, other.m_encoding.get(), kCopy)
{
}

CString::~CString()
{
    if (m_ownsData) {
        ::operator delete(const_cast<unsigned char*>(m_data));
    }
}

P<CString> CString::create(const void* data, int byteSize, int charCount, bool zeroTerminated,
                           ICharEncoding* encoding, int mode)
{
    // The new object already counts one reference; takeOver keeps the pointer from adding a second
    // that nobody would release.
    return P<CString>(new CString(data, byteSize, charCount, zeroTerminated, encoding, mode), takeOver);
}

P<CString> CString::createConverted(const IString* source, ICharEncoding* encoding)
{
    return P<CString>(new CString(source, encoding), takeOver);
}

P<CString> CString::createCopy(const CString& other)
{
    return P<CString>(new CString(other), takeOver);
}

P<CString> CString::createLatin1(const char* data, int byteSize, int mode)
{
    return P<CString>(new CString(data, byteSize, mode), takeOver);
}

int CString::compareTo(const IBase* other) const
{
    if (const IString* string = dynamicCast<IString>(other)) {
        return compareAt(string, 0, -1);
    }
    if (!other) {
        return 1;
    }
    // Objects that are not strings are ordered by run-time type, an order the standard leaves to
    // the implementation; null sorts before any string.
    return typeid(*this).before(typeid(*other)) ? -1 : 1;
}

// ---- Positions and characters ----

StringPosition CString::positionAt(int index) const
{
    if (index < 0) {
        return StringPosition::none();
    }
    return StringPosition(index, m_encoding->getCharPosition(m_data, m_byteSize, index));
}

StringPosition CString::movePosition(StringPosition position, int n) const
{
    if (n == 0) {
        return position;
    }
    // Moving back recomputes the position from its index, so it also works for encodings that
    // cannot decode backward. Going below index 0 gives none.
    if (n < 0) {
        return positionAt(position.index + n);
    }
    int offset = position.offset;
    CodePoint c;
    for (int i = 0; i < n && offset >= 0; ++i) {
        offset = m_encoding->decodeChar(c, m_data, m_byteSize, offset);
    }
    return StringPosition(position.index + n, offset);
}

bool CString::canIterateBackward() const
{
    return m_encoding->canDecodeBackward();
}

CodePoint CString::nextChar(StringPosition& position) const
{
    // At the end or on a decoding failure the result is 0 and the position stays put. A real
    // U+0000 also returns 0 but advances the position, which tells the two apart.
    if (position.index < 0 || position.index >= m_charCount) {
        return 0;
    }
    CodePoint c = 0;
    int after = m_encoding->decodeChar(c, m_data, m_byteSize, position.offset);
    if (after < 0) {
        return 0;
    }
    position = StringPosition(position.index + 1, after);
    return c;
}

CodePoint CString::previousChar(StringPosition& position) const
{
    if (position.index <= 0) {
        return 0;
    }
    if (!m_encoding->canDecodeBackward()) {
        throw CMethodNotImplementedError(String(""), const_cast<CString*>(this), &typeid(*this));
    }
    CodePoint c = 0;
    int start = m_encoding->decodePreviousChar(c, m_data, m_byteSize, position.offset);
    // Resetting to the start makes a backward loop end instead of retrying the same offset.
    if (start < 0) {
        position = StringPosition::start();
        return 0;
    }
    position = StringPosition(position.index - 1, start);
    return c;
}

CodePoint CString::charAt(int index) const
{
    return charAt(positionAt(index));
}

CodePoint CString::charAt(StringPosition position) const
{
    // Only the offset is tested; the checked forms also compare the index with the character
    // count.
    if (position.offset < 0) {
        return 0;
    }
    CodePoint c = 0;
    return m_encoding->decodeChar(c, m_data, m_byteSize, position.offset) < 0 ? 0 : c;
}

CodePoint CString::charAtChecked(int index) const
{
    if (index < 0 || index >= m_charCount) {
        return 0;
    }
    return charAt(index);
}

CodePoint CString::charAtChecked(StringPosition position) const
{
    if (position.index < 0 || position.index >= m_charCount) {
        return 0;
    }
    return charAt(position);
}

int CString::hashCode() const
{
    std::uint32_t h = 0;
    CCodePointCursor cursor(detail::spanOf(this));
    CodePoint c;
    while (cursor.next(c)) {
        // Hashing code points rather than bytes gives equal text the same hash in different
        // encodings. The mask keeps the result non-negative. For "ab", h becomes 97, then 98 ^ 24
        // ^ 776 = 882.
        h = (c ^ (h >> 2) ^ (h * 8)) & 0x7FFFFFFF;
    }
    return static_cast<int>(h);
}

// ---- Case conversion ----

namespace {

P<IString> mapCase(const CString* string, CodePoint (*map)(CodePoint))
{
    TextSpan text = detail::spanOf(string);
    const ICharEncoding* encoding = text.encoding;
    bool changed = false;
    int total = 0;
    int kept = 0;
    {
        CCodePointCursor cursor(text);
        CodePoint c;
        while (cursor.next(c)) {
            CodePoint mapped = map(c);
            changed = changed || mapped != c;
            // Sizes come from the mapped character, since it may need a different number of bytes
            // than the original.
            int n = encoding->getEncodedCharSize(mapped);
            if (n > 0) {
                total += n;
                ++kept;
            }
        }
    }
    if (!changed) {
        // Unchanged text returns the same object with one more reference, avoiding an allocation;
        // the cast is needed because the count is not const.
        return P<IString>(const_cast<CString*>(string));
    }
    int terminatorSize;
    unsigned char* buffer = detail::allocateText(total, encoding, terminatorSize);
    CCodePointCursor cursor(text);
    CodePoint c;
    int at = 0;
    while (cursor.next(c)) {
        at = encoding->encodeChar(map(c), buffer, total, at);
    }
    return detail::adoptText(buffer, total, kept, encoding);
}

} // namespace

P<IString> CString::toLowerCase() const
{
    return mapCase(this, detail::toLowerCaseChar);
}
P<IString> CString::toUpperCase() const
{
    return mapCase(this, detail::toUpperCaseChar);
}

// ---- State ----

bool CString::isNull() const
{
    return false;
}
std::uint32_t CString::getEncodingId() const
{
    return m_encoding->getId();
}
bool CString::hasEncoding(std::uint32_t tag) const
{
    return m_encoding->getId() == tag;
}
P<ICharEncoding> CString::getEncoding() const
{
    return m_encoding;
}
int CString::getLength() const
{
    return m_charCount;
}
bool CString::isEmpty() const
{
    return m_charCount == 0;
}
bool CString::isZeroTerminated() const
{
    return m_zeroTerminated;
}

P<IString> CString::toZeroTerminated() const
{
    if (m_zeroTerminated) {
        return P<IString>(const_cast<CString*>(this));
    }
    // The copy constructor always adds a terminator, so the result meets the promise in the same
    // encoding.
    return createCopy(*this);
}

const void* CString::getData() const
{
    return m_data;
}
int CString::getDataSize() const
{
    return m_byteSize;
}

} // namespace orvo
