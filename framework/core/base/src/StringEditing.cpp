// Slices, concatenation, range replacement, tokenising, trimming and
// replacing. New strings are made in the receiving string's encoding, or in
// UTF-8 when that encoding cannot hold an inserted character.

#include "CodePointCursor.h"
#include "StringAlgorithms.h"
#include "StringInternals.h"
#include "orvo/CString.h"
#include "orvo/StringSlice.h"

#include <cstring>

namespace orvo {

namespace detail {

namespace {

// Produces edited strings without changing the one they are called on. The public overloads only
// translate their argument types into spans, lists or a Separator and pass them to the shared
// functions in the detail namespace. Slices, tokens and most trim results are views made by
// sliceOf over the source's own bytes, while insertion and replacement fill a new buffer that
// adoptText takes over. Both of those measure the result first, allocate exactly that much and
// then encode, so the measuring and the writing steps must agree. When the source's encoding lacks
// an inserted character, they start again on a UTF-8 copy.
StringPosition endOf(const CString* string)
{
    // A position pairs a character index with a byte offset, and the end is simply length and
    // size. For "äb" in UTF-8 that is index 2 and offset 3, so the two numbers can't be used in
    // place of each other.
    return StringPosition(string->getLength(), string->getDataSize());
}

// Offsets throughout these functions count bytes, so the data is viewed as unsigned bytes,
// whatever the width of a character in the encoding, before an offset is added to it.
const unsigned char* dataOf(const CString* string)
{
    return static_cast<const unsigned char*>(string->getData());
}

// Bytes and characters of a text in the target encoding. False when some
// character cannot be encoded there.
bool measureIn(const TextSpan& text, const ICharEncoding* encoding, int& bytes, int& chars)
{
    // Both results start at 0, so an empty text yields 0 bytes, 0 characters and true, which is
    // what a plain deletion through replaceRangeIn needs.
    bytes = 0;
    chars = 0;
    bool complete = true;
    CCodePointCursor cursor(text);
    CodePoint c;
    while (cursor.next(c)) {
        int n = encoding->getEncodedCharSize(c);
        // A size of 0 means the encoding has no form for this character. It is left out of both
        // counts, but the scan goes on: for a string that is already UTF-8 the callers carry on
        // with these counts even though the answer is false.
        if (n == 0) {
            complete = false;
            continue;
        }
        bytes += n;
        ++chars;
    }
    return complete;
}

// Second half of the measure-then-write pair: appends the text at offset and returns the offset
// behind the last byte written. The buffer must already have room for what measureIn reported for
// the same text and encoding, since nothing is allocated or enlarged here.
int encodeInto(const TextSpan& text, const ICharEncoding* encoding, unsigned char* buffer, int bufferSize,
               int offset)
{
    CCodePointCursor cursor(text);
    CodePoint c;
    while (cursor.next(c)) {
        offset = encoding->encodeChar(c, buffer, bufferSize, offset);
    }
    return offset;
}

// Fallback used by replaceRangeIn and replaceEvery. Character indexes stay meaningful in the copy,
// but byte offsets do not: "ä" takes one byte in Latin-1 and two in UTF-8, so offsets have to be
// worked out anew.
P<CString> utf8CopyOf(const CString* string)
{
    return CString::createConverted(string, getUTF8Encoding());
}

// Tells the callers that there is no wider encoding to change to. Without this test, a character
// that UTF-8 itself can't encode would make them convert and call themselves again without end.
bool isUTF8(const CString* string)
{
    return string->hasEncoding(kUTF8Tag);
}

// The empty result of trimming: a Latin-1 string over a static empty text.
P<IString> emptyTrimResult()
{
    // Unlike a slice, this result does not refer to the trimmed string, and its encoding is
    // Latin-1 even when the source has another one. Code that compares encodings of a trimmed
    // string and its source has to expect that.
    return CString::createLatin1("", 0, kBorrow);
}

} // namespace

P<IString> sliceOf(const CString* string, StringPosition from, StringPosition to)
{
    // Positions outside the string (none included) mean its end, and an end
    // before the start gives an empty slice: a view never reaches outside
    // the source's bytes.
    StringPosition end = endOf(string);
    // Handled before the end position, because the later order check compares against the
    // corrected start. With a source of 5 bytes, a start offset of 9 becomes 5, and the slice
    // comes out empty whatever the end is.
    if (from.isNone() || from.offset < 0 || from.offset > end.offset) {
        from = end;
    }
    if (to.isNone() || to.offset < 0 || to.offset > end.offset) {
        to = end;
    }
    // Either half being out of order is enough to empty the slice, as both differences are used as
    // counts below and must not be negative. For example from 4 to 2 gives an empty slice at 4.
    if (to.offset < from.offset || to.index < from.index) {
        to = from;
    }
    // Bytes and characters are taken from the two differences separately, so index and offset of
    // each position must describe the same character. From index 1, offset 2 to index 3, offset 4
    // makes a slice of 2 bytes and 2 characters. The source is passed along because the slice
    // points into its bytes instead of copying them.
    return CStringSlice::create(dataOf(string) + from.offset, to.offset - from.offset, to.index - from.index,
                                string->getEncoding().get(), const_cast<CString*>(string));
}

// Shared by inserting, appending, prepending and replacing: copies the bytes before start, encodes
// the text, then copies the bytes behind the removed characters. A count of 0 inserts without
// removing, and an empty text removes without inserting. The count is in characters of this
// string, not in bytes.
P<IString> replaceRangeIn(const CString* string, StringPosition start, int count, const TextSpan& text)
{
    const ICharEncoding* encoding = string->getEncoding().get();
    int length = string->getLength();
    int size = string->getDataSize();
    // A start that is absent or past the end turns the call into an append, because the end then
    // also limits count to 0 in the next step.
    if (start.isNone() || start.index > length || start.offset < 0 || start.offset > size) {
        start = endOf(string);
    }
    // A negative count means everything up to the end. Comparing with the difference, not adding
    // count to the index, keeps a very large count from overflowing: with length 10 and start 4,
    // anything above 6 becomes 6.
    if (count < 0 || count > length - start.index) {
        count = length - start.index;
    }
    int insertedBytes;
    int insertedChars;
    // The text is measured in this string's encoding first, so the conversion is paid for only
    // when a character really does not fit. Inserting "€" into a Latin-1 string takes this branch,
    // while inserting "é" does not.
    if (!measureIn(text, encoding, insertedBytes, insertedChars) && !isUTF8(string)) {
        P<CString> copy = utf8CopyOf(string);
        // The start is looked up again by index because its byte offset belongs to the old
        // encoding. The count needs no change, being in characters. The copy counts as UTF-8, so
        // this call does not convert a second time.
        return replaceRangeIn(copy.get(), copy->positionAt(start.index), count, text);
    }
    StringPosition removedEnd = string->movePosition(start, count);
    // An end of the removed part that lies before its start or beyond the data is replaced by the
    // end of the string, which keeps the tail size below from going negative.
    if (removedEnd.offset < start.offset || removedEnd.offset > size) {
        removedEnd = endOf(string);
    }
    int tail = size - removedEnd.offset;
    // Replacing 3 characters at index 2 of "abcdef" by "XY" in a one-byte encoding: the removed
    // part ends at 5, the tail is 1 byte, and the new size is 2 + 2 + 1 = 5, for "abXYf".
    int newSize = start.offset + insertedBytes + tail;
    // The removed characters are taken from the two positions and not from count, since the end
    // may just have been corrected. In the example that gives 6 - 3 + 2 = 5.
    int newLength = length - (removedEnd.index - start.index) + insertedChars;
    int terminatorSize;
    // allocateText adds room for the terminator on top of newSize and writes it, so the copies
    // below must fill exactly newSize bytes and leave what follows alone.
    unsigned char* buffer = allocateText(newSize, encoding, terminatorSize);
    std::memcpy(buffer, dataOf(string), static_cast<size_t>(start.offset));
    // The limit passed is the end of the inserted part, not of the buffer, so the room meant for
    // the tail is not offered to the encoder.
    int at = encodeInto(text, encoding, buffer, start.offset + insertedBytes, start.offset);
    // The tail goes where encoding stopped. That equals start.offset + insertedBytes as long as
    // measureIn and encodeInto count alike, and only then does the tail end exactly at newSize.
    std::memcpy(buffer + at, dataOf(string) + removedEnd.offset, static_cast<size_t>(tail));
    return adoptText(buffer, newSize, newLength, encoding);
}

// Returns the text from position up to the next separator and moves position behind that
// separator, so calling again with the same variable walks through the string. The last token sets
// position to none, and the call after it returns null. For "a,b," and a comma the tokens are "a",
// "b" and an empty one; an empty string gives a single empty token.
P<IString> nextTokenAt(const CString* string, StringPosition& position, const Separator& separator,
                       bool noCase, int* matchIndex)
{
    // Cleared before any return, so the final token and the null result both leave -1, which tells
    // the caller that no separator ended the token.
    if (matchIndex) {
        *matchIndex = -1;
    }
    // Null, not an empty string, marks the end of the walk, because empty tokens are ordinary
    // results between two neighbouring separators.
    if (position.isNone()) {
        return P<IString>();
    }
    TextSpan self = spanOf(string);
    CSeparatorFinder finder(self, separator, noCase);
    Match m = finder.findFrom(position);
    // No match also covers a separator that is an empty text, since the finder does not report
    // empty matches. The whole rest is then one token.
    if (m.position.isNone()) {
        // The slice has to be made before position is overwritten, as position still holds the
        // token's start. The missing end makes sliceOf run to the end of the string.
        P<IString> token = sliceOf(string, position, StringPosition::none());
        position = StringPosition::none();
        return token;
    }
    P<IString> token = sliceOf(string, position, m.position);
    if (matchIndex) {
        *matchIndex = m.index;
    }
    // The match length is in characters, so the step past the separator is made by decoding. After
    // "ab" in "ab--cd" with the separator "--", the match is at 2 and the next token starts at 4.
    position = advance(self, m.position, m.length);
    return token;
}

// Works character by character through matchesChar, so the separator has to be a single character
// or a set, as it is in the callers here; a text or list would match nothing. Finding no character
// to keep, as in an empty string, gives the shared empty result, and otherwise the result is a
// slice. For "  ab " and a blank, the kept range is 2 to 4.
P<IString> trimAt(const CString* string, const Separator& separator, bool left, bool right, bool noCase)
{
    TextSpan self = spanOf(string);
    CSeparatorFinder finder(self, separator, noCase);
    int member;
    StringPosition from = StringPosition::start();
    // An end of none is read by sliceOf as the end of the string, so trimming only the left side
    // needs no end position.
    StringPosition to = StringPosition::none();
    if (left) {
        CCodePointCursor cursor(self);
        CodePoint c;
        // Reset to none so that a loop that ends without finding a character to keep can be told
        // apart from one that stops at the very first character.
        from = StringPosition::none();
        while (cursor.next(c)) {
            if (!finder.matchesChar(c, &member)) {
                from = cursor.position();
                break;
            }
        }
        if (from.isNone()) {
            return emptyTrimResult();
        }
    }
    if (right) {
        StringPosition last = StringPosition::none();
        if (string->canIterateBackward()) {
            // A backward cursor that starts at none begins at the end of the string. The first
            // character it finds outside the set is the last one to keep, so the rest of the
            // string is not visited.
            CCodePointCursor cursor(self, StringPosition::none(), false);
            CodePoint c;
            while (cursor.next(c)) {
                if (!finder.matchesChar(c, &member)) {
                    last = cursor.position();
                    break;
                }
            }
        } else {
            CCodePointCursor cursor(self);
            CodePoint c;
            // Without backward decoding, the whole string is read forwards and the latest
            // character to keep is remembered. There is no early exit, because a later one may
            // still follow, as in "a b " where "b" replaces "a".
            while (cursor.next(c)) {
                if (!finder.matchesChar(c, &member)) {
                    last = cursor.position();
                }
            }
        }
        if (last.isNone()) {
            return emptyTrimResult();
        }
        // The position found is that of the last kept character itself, but a slice ends behind
        // its last character. Without this step the result would lose one character.
        to = advance(self, last, 1);
    }
    return sliceOf(string, from, to);
}

P<IString> replaceEvery(const CString* string, const Separator& separator, const TextSpan& replacement,
                        bool noCase)
{
    // The first matches are remembered for the second pass, which searches
    // only beyond them.
    constexpr int kRemembered = 128;
    StringPosition starts[kRemembered];
    StringPosition ends[kRemembered];

    // The first pass finds all matches only to learn the size of the result. Matches do not
    // overlap, as the search resumes behind the previous one: replacing "aa" in "aaa" finds one
    // match and keeps the last "a".
    TextSpan self = spanOf(string);
    CSeparatorFinder finder(self, separator, noCase);
    int matches = 0;
    int matchedBytes = 0;
    int matchedChars = 0;
    StringPosition from = StringPosition::start();
    for (;;) {
        Match m = finder.findFrom(from);
        if (m.position.isNone()) {
            break;
        }
        StringPosition end = advance(self, m.position, m.length);
        // Matches past the 128th are still counted and measured, but their places are not stored,
        // so the two arrays have a fixed size whatever the number of matches.
        if (matches < kRemembered) {
            starts[matches] = m.position;
            ends[matches] = end;
        }
        ++matches;
        // The bytes are summed match by match, because entries of a list can differ in length, so
        // no single match size could be multiplied.
        matchedBytes += end.offset - m.position.offset;
        matchedChars += end.index - m.position.index;
        from = end;
    }
    if (matches == 0) {
        // Without a match the caller gets this very object back, not a copy. This comes before the
        // encoding check, so a replacement that could not be encoded does not change the encoding
        // of a string in which nothing is replaced.
        return P<IString>(const_cast<CString*>(string));
    }
    const ICharEncoding* encoding = self.encoding;
    int bytes;
    int chars;
    if (!measureIn(replacement, encoding, bytes, chars) && !isUTF8(string)) {
        P<CString> copy = utf8CopyOf(string);
        // The search starts over on the copy, since the remembered positions hold byte offsets of
        // the old encoding. The copy is UTF-8, so the conversion happens at most once.
        return replaceEvery(copy.get(), separator, replacement, noCase);
    }
    // Replacing "," by "--" in "a,b,c" in a one-byte encoding: 5 + 2 * 2 - 2 = 7 bytes, for
    // "a--b--c".
    int newSize = self.size + matches * bytes - matchedBytes;
    int newLength = self.length + matches * chars - matchedChars;
    int terminatorSize;
    unsigned char* buffer = allocateText(newSize, encoding, terminatorSize);
    const unsigned char* data = dataOf(string);
    int at = 0;
    from = StringPosition::start();
    for (int i = 0; i < matches; ++i) {
        StringPosition start;
        if (i < kRemembered) {
            start = starts[i];
        } else {
            // The search continues from the end of the previous match with the same finder and
            // text, so it meets the same matches as the first pass. For i = 128 it starts at
            // ends[127].
            Match m = finder.findFrom(from);
            start = m.position;
            // The last slot is reused for all later matches. Its old value has already been taken
            // into from, so nothing still needed is lost.
            ends[kRemembered - 1] = advance(self, m.position, m.length);
        }
        std::memcpy(buffer + at, data + from.offset, static_cast<size_t>(start.offset - from.offset));
        at += start.offset - from.offset;
        at = encodeInto(replacement, encoding, buffer, at + bytes, at);
        // From here the next copy starts behind the replaced text. Up to i = 127 that is the
        // remembered end, after that the one just stored in the last slot.
        from = ends[i < kRemembered ? i : kRemembered - 1];
    }
    // The text behind the last match is not covered by the loop, which copies only what stands
    // before a match.
    std::memcpy(buffer + at, data + from.offset, static_cast<size_t>(self.size - from.offset));
    return adoptText(buffer, newSize, newLength, encoding);
}

} // namespace detail

using detail::listOf;
using detail::spanOf;

P<IString> CString::slice(StringPosition from, StringPosition to) const
{
    return detail::sliceOf(this, from, to);
}

// Both ends are character indexes, and to is exclusive: substring(1, 3) of "abcd" is "bc". With
// positions already at hand, slice saves the two lookups.
P<IString> CString::substring(int from, int to) const
{
    return slice(positionAt(from), positionAt(to));
}

// An insertion at the end that removes nothing. The result has its own buffer, so appending in a
// loop copies the text built so far on each round.
P<IString> CString::append(const char16_t* text) const
{
    return replaceRange(StringPosition(getLength(), getDataSize()), 0, text);
}

P<IString> CString::append(const char* text) const
{
    return replaceRange(StringPosition(getLength(), getDataSize()), 0, text);
}

P<IString> CString::append(const IString* text) const
{
    return replaceRange(StringPosition(getLength(), getDataSize()), 0, text);
}

P<IString> CString::prepend(const char16_t* text) const
{
    return replaceRange(StringPosition::start(), 0, text);
}

P<IString> CString::prepend(const char* text) const
{
    return replaceRange(StringPosition::start(), 0, text);
}

P<IString> CString::prepend(const IString* text) const
{
    return replaceRange(StringPosition::start(), 0, text);
}

P<IString> CString::replaceRange(StringPosition start, int count, const char16_t* text) const
{
    return detail::replaceRangeIn(this, start, count, spanOf(text));
}

// The overloads with an int start look up the byte offset and go on as the ones with a position.
P<IString> CString::replaceRange(int start, int count, const char16_t* text) const
{
    return replaceRange(positionAt(start), count, text);
}

P<IString> CString::replaceRange(StringPosition start, int count, const char* text) const
{
    return detail::replaceRangeIn(this, start, count, spanOf(text));
}

P<IString> CString::replaceRange(int start, int count, const char* text) const
{
    return replaceRange(positionAt(start), count, text);
}

P<IString> CString::replaceRange(StringPosition start, int count, const IString* text) const
{
    return detail::replaceRangeIn(this, start, count, spanOf(text));
}

P<IString> CString::replaceRange(int start, int count, const IString* text) const
{
    return replaceRange(positionAt(start), count, text);
}

P<IString> CString::nextToken(StringPosition& position, const char16_t* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), false, nullptr);
}

P<IString> CString::nextToken(StringPosition& position, const char* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), false, nullptr);
}

P<IString> CString::nextToken(StringPosition& position, const IString* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), false, nullptr);
}

// A separator given as a code point is matched as one character, while the overloads that take a
// text look for that text as a whole.
P<IString> CString::nextToken(StringPosition& position, CodePoint separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofChar(separator), false, nullptr);
}

P<IString> CString::nextTokenNoCase(StringPosition& position, const char16_t* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), true, nullptr);
}

P<IString> CString::nextTokenNoCase(StringPosition& position, const char* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), true, nullptr);
}

P<IString> CString::nextTokenNoCase(StringPosition& position, const IString* separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofText(spanOf(separator)), true, nullptr);
}

P<IString> CString::nextTokenNoCase(StringPosition& position, CodePoint separator) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofChar(separator), true, nullptr);
}

// The separators are whole texts. When several start at the same place, the one listed first is
// used, and matchIndex receives its place in the list.
P<IString> CString::nextTokenOf(StringPosition& position, const TTextArray<char16_t>& texts,
                                int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), false, matchIndex);
}

P<IString> CString::nextTokenOf(StringPosition& position, const TTextArray<char>& texts,
                                int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), false, matchIndex);
}

P<IString> CString::nextTokenOf(StringPosition& position, const TTextArray<IString>& texts,
                                int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), false, matchIndex);
}

// Here the text is a set: any one of its characters separates, and matchIndex is the place of that
// character in the set, counted in characters.
P<IString> CString::nextTokenOf(StringPosition& position, const TTextRef<char16_t>& set,
                                int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), false, matchIndex);
}

P<IString> CString::nextTokenOf(StringPosition& position, const TTextRef<char>& set, int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), false, matchIndex);
}

P<IString> CString::nextTokenOf(StringPosition& position, const TTextRef<unsigned int>& set,
                                int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), false, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextArray<char16_t>& texts,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), true, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextArray<char>& texts,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), true, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextArray<IString>& texts,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofList(listOf(texts)), true, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextRef<char16_t>& set,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), true, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextRef<char>& set,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), true, matchIndex);
}

P<IString> CString::nextTokenOfNoCase(StringPosition& position, const TTextRef<unsigned int>& set,
                                      int* matchIndex) const
{
    return detail::nextTokenAt(this, position, detail::Separator::ofSet(spanOf(set)), true, matchIndex);
}

// Removes repeated occurrences at both ends and leaves those in the middle: trimming "x" from
// "xxaxbx" gives "axb".
P<IString> CString::trim(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), true, true, false);
}

P<IString> CString::trimNoCase(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), true, true, true);
}

P<IString> CString::trimLeft(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), true, false, false);
}

P<IString> CString::trimLeftNoCase(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), true, false, true);
}

P<IString> CString::trimRight(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), false, true, false);
}

P<IString> CString::trimRightNoCase(CodePoint c) const
{
    return detail::trimAt(this, detail::Separator::ofChar(c), false, true, true);
}

P<IString> CString::trimAnyOf(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, false);
}

P<IString> CString::trimAnyOf(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, false);
}

P<IString> CString::trimAnyOf(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, false);
}

P<IString> CString::trimAnyOfNoCase(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, true);
}

P<IString> CString::trimAnyOfNoCase(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, true);
}

P<IString> CString::trimAnyOfNoCase(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, true, true);
}

P<IString> CString::trimLeftAnyOf(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, false);
}

P<IString> CString::trimLeftAnyOf(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, false);
}

P<IString> CString::trimLeftAnyOf(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, false);
}

P<IString> CString::trimLeftAnyOfNoCase(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, true);
}

P<IString> CString::trimLeftAnyOfNoCase(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, true);
}

P<IString> CString::trimLeftAnyOfNoCase(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), true, false, true);
}

P<IString> CString::trimRightAnyOf(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, false);
}

P<IString> CString::trimRightAnyOf(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, false);
}

P<IString> CString::trimRightAnyOf(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, false);
}

P<IString> CString::trimRightAnyOfNoCase(const TTextRef<char16_t>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, true);
}

P<IString> CString::trimRightAnyOfNoCase(const TTextRef<char>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, true);
}

P<IString> CString::trimRightAnyOfNoCase(const TTextRef<unsigned int>& set) const
{
    return detail::trimAt(this, detail::Separator::ofSet(spanOf(set)), false, true, true);
}

P<IString> CString::replaceAll(const char16_t* what, const char16_t* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), false);
}

P<IString> CString::replaceAll(const char* what, const char* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), false);
}

P<IString> CString::replaceAll(const IString* what, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), false);
}

// The replacement character is turned into a text held in a local object, so that replaceEvery can
// treat it as any other span while that object is alive.
P<IString> CString::replaceAll(CodePoint what, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofChar(what), replacement.span(), false);
}

P<IString> CString::replaceAllNoCase(const char16_t* what, const char16_t* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), true);
}

P<IString> CString::replaceAllNoCase(const char* what, const char* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), true);
}

P<IString> CString::replaceAllNoCase(const IString* what, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofText(spanOf(what)), spanOf(with), true);
}

P<IString> CString::replaceAllNoCase(CodePoint what, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofChar(what), replacement.span(), true);
}

// At the same start, the entry listed first is replaced: with "a" before "ab", the text "ab" keeps
// its "b". Put longer entries first when they share a beginning.
P<IString> CString::replaceAnyOf(const TTextArray<char16_t>& texts, const char16_t* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), false);
}

P<IString> CString::replaceAnyOf(const TTextArray<char>& texts, const char* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), false);
}

P<IString> CString::replaceAnyOf(const TTextArray<IString>& texts, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), false);
}

// Characters of the set that stand side by side are replaced one by one, so "a,;b" with the set
// ",;" and "-" becomes "a--b".
P<IString> CString::replaceCharsOf(const TTextRef<char16_t>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), false);
}

P<IString> CString::replaceCharsOf(const TTextRef<char>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), false);
}

P<IString> CString::replaceCharsOf(const TTextRef<unsigned int>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), false);
}

P<IString> CString::replaceCharsOf(const TTextRef<char16_t>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), false);
}

P<IString> CString::replaceCharsOf(const TTextRef<char>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), false);
}

P<IString> CString::replaceCharsOf(const TTextRef<unsigned int>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), false);
}

P<IString> CString::replaceAnyOfNoCase(const TTextArray<char16_t>& texts, const char16_t* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), true);
}

P<IString> CString::replaceAnyOfNoCase(const TTextArray<char>& texts, const char* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), true);
}

P<IString> CString::replaceAnyOfNoCase(const TTextArray<IString>& texts, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofList(listOf(texts)), spanOf(with), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<char16_t>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<char>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<unsigned int>& set, const IString* with) const
{
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), spanOf(with), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<char16_t>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<char>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), true);
}

P<IString> CString::replaceCharsOfNoCase(const TTextRef<unsigned int>& set, CodePoint with) const
{
    detail::CodePointText replacement(with);
    return detail::replaceEvery(this, detail::Separator::ofSet(spanOf(set)), replacement.span(), true);
}

} // namespace orvo
