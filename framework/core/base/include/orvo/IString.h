/*
 * Declares the abstract contract through which text is compared, searched, cut and rebuilt,
 * whatever encoding its bytes are in. A search hands back a StringPosition, and that position can
 * go straight into charAt, slice, replaceRange or the next search, so a caller need not turn it
 * into an index. Text operations are overloaded for char16_t, char and IString arguments, and
 * where they take a start, for a position and an index. Alternatives are passed as a TTextArray
 * when each entry is a whole text and as a TTextRef when each entry is a single character. The
 * closing group reports encoding, length and raw bytes for code that must read the data directly.
 */
#pragma once

// The one interface of every string object. Strings never change after
// construction: operations return new strings, views on this one, or this
// string itself.
//
// Conventions shared by all operations:
// - Text arguments are zero-terminated UTF-16 (char16_t) or Latin-1 (char)
//   texts, or strings; raw texts are read in place, never copied.
// - A start is a StringPosition or a character index (converted with
//   positionAt); a count is in characters, -1 meaning no limit.
// - Results that are places are none when nothing was found; code points
//   outside the string are 0.
// - Operations ending in NoCase compare code points after mapping both sides
//   through the lower-case table.
// - The slot order is fixed: do not reorder or insert operations.

#include "orvo/CharEncoding.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/StringPosition.h"
#include "orvo/TextRef.h"

#include <cstdint>

namespace orvo {

// The argument is a plain IBase, so an implementation has to find out the other object's kind
// itself. Callers may rely on the sign only: the result is not limited to -1, 0 and 1 as that of
// compareAt is.
class IComparable : public virtual IBase {
public:
    // Negative, 0 or positive; never 0 for objects of different kinds.
    virtual int compareTo(const IBase* other) const = 0;
};

// Both bases are virtual, so an object that also reaches IBase through another interface still has
// one shared IBase part. A pointer to that virtual base cannot be turned into an IString with
// static_cast; it takes a dynamic_cast. Default arguments come from the static type of the call,
// so an implementation must repeat the same defaults, or a call through IString and one through
// the class would differ.
class IString : public virtual IComparable, public virtual IBase {
public:
    // Position of the character with that index; -1 gives none.
    virtual StringPosition positionAt(int index) const = 0;

    // The position n characters further (n < 0 recomputes from the start).
    virtual StringPosition movePosition(StringPosition position, int n) const = 0;

    // The encoding's canDecodeBackward.
    virtual bool canIterateBackward() const = 0;

    // The code point at the position, moving it one on; 0 at the end.
    virtual CodePoint nextChar(StringPosition& position) const = 0;

    // Moves the position one back and returns that code point; 0 at the start.
    // Throws CMethodNotImplementedError when the encoding cannot decode backwards.
    virtual CodePoint previousChar(StringPosition& position) const = 0;

    // The code point there; no range test.
    virtual CodePoint charAt(int index) const = 0;
    // Takes a position already at hand, for instance a search result. The caller must first make
    // sure that it is not none and not at the end, since nothing is tested here; charAtChecked is
    // the form for a position that may be outside.
    virtual CodePoint charAt(StringPosition position) const = 0;

    // The code point there; 0 outside [0, length).
    virtual CodePoint charAtChecked(int index) const = 0;
    // A 0 does not prove that the position is outside: a string may hold U+0000 itself, and that
    // character reads as 0 too. Where the difference matters, compare an index with getLength.
    virtual CodePoint charAtChecked(StringPosition position) const = 0;

    // h = (c ^ (h >> 2) ^ (h * 8)) & 0x7FFFFFFF over the code points.
    virtual int hashCode() const = 0;

    // Ordinal comparison from the start with the text: -1, 0 or 1.
    virtual int compareAt(const char16_t* text, StringPosition start, int count = -1) const = 0;
    // The count limits how much is compared. On "abcdef" with start 2, the text "cdX" and count 2,
    // only "cd" meets "cd" and the result is 0; with count -1 the comparison goes on to 'e'
    // against 'X' and is not 0.
    virtual int compareAt(const char16_t* text, int start, int count = -1) const = 0;
    // A char text is read as Latin-1, one character per byte, not as UTF-8. The two UTF-8 bytes C3
    // A9 therefore count as U+00C3 and U+00A9 and do not match a string that holds the single
    // character U+00E9.
    virtual int compareAt(const char* text, StringPosition start, int count = -1) const = 0;
    virtual int compareAt(const char* text, int start, int count = -1) const = 0;
    // A raw text ends at its first zero unit, so a text with U+0000 inside can be passed in full
    // only through the string overloads. The two strings may differ in encoding, as characters are
    // compared and not bytes.
    virtual int compareAt(const IString* text, StringPosition start, int count = -1) const = 0;
    virtual int compareAt(const IString* text, int start, int count = -1) const = 0;
    // The mapping goes code point by code point, so it never changes how many characters are
    // compared: U+00DF does not match "ss", which is two code points.
    virtual int compareAtNoCase(const char16_t* text, StringPosition start, int count = -1) const = 0;
    virtual int compareAtNoCase(const char16_t* text, int start, int count = -1) const = 0;
    virtual int compareAtNoCase(const char* text, StringPosition start, int count = -1) const = 0;
    virtual int compareAtNoCase(const char* text, int start, int count = -1) const = 0;
    virtual int compareAtNoCase(const IString* text, StringPosition start, int count = -1) const = 0;
    virtual int compareAtNoCase(const IString* text, int start, int count = -1) const = 0;

    // Locale collation of the UTF-16 forms.
    virtual int collate(const char16_t* text) const = 0;
    // Collation follows the locale, so the order may differ from that of compareAt and from one
    // system setting to another. Use compareAt where an order must stay the same, as in stored
    // sorted data. There is no start or count here: whole strings are compared.
    virtual int collate(const char* text) const = 0;
    virtual int collate(const IString* text) const = 0;
    virtual int collateNoCase(const char16_t* text) const = 0;
    virtual int collateNoCase(const char* text) const = 0;
    virtual int collateNoCase(const IString* text) const = 0;

    // compareAt gives 0.
    virtual bool equalsAt(const char16_t* text, StringPosition start, int count = -1) const = 0;
    // Without a count this asks whether the whole rest of the string equals the text. On "abcdef"
    // with start 0, "abc" gives false with count -1 and true with count 3; startsWithAt gives true
    // without needing a count.
    virtual bool equalsAt(const char16_t* text, int start, int count = -1) const = 0;
    virtual bool equalsAt(const char* text, StringPosition start, int count = -1) const = 0;
    virtual bool equalsAt(const char* text, int start, int count = -1) const = 0;
    virtual bool equalsAt(const IString* text, StringPosition start, int count = -1) const = 0;
    virtual bool equalsAt(const IString* text, int start, int count = -1) const = 0;
    // Equality here means that compareAtNoCase with the same arguments gives 0, so both must keep
    // using the same lower-case table.
    virtual bool equalsAtNoCase(const char16_t* text, StringPosition start, int count = -1) const = 0;
    virtual bool equalsAtNoCase(const char16_t* text, int start, int count = -1) const = 0;
    virtual bool equalsAtNoCase(const char* text, StringPosition start, int count = -1) const = 0;
    virtual bool equalsAtNoCase(const char* text, int start, int count = -1) const = 0;
    virtual bool equalsAtNoCase(const IString* text, StringPosition start, int count = -1) const = 0;
    virtual bool equalsAtNoCase(const IString* text, int start, int count = -1) const = 0;

    // The whole text equals the characters from the start.
    virtual bool startsWithAt(const char16_t* text, StringPosition start) const = 0;
    // Only the index overload has a default start. If the position overload had one too, a call
    // with the text alone would be ambiguous.
    virtual bool startsWithAt(const char16_t* text, int start = 0) const = 0;
    virtual bool startsWithAt(const char* text, StringPosition start) const = 0;
    virtual bool startsWithAt(const char* text, int start = 0) const = 0;
    virtual bool startsWithAt(const IString* text, StringPosition start) const = 0;
    // The length to be matched comes from the text argument, so there is no count parameter; a
    // text longer than what remains of this string cannot match.
    virtual bool startsWithAt(const IString* text, int start = 0) const = 0;
    virtual bool startsWithAtNoCase(const char16_t* text, StringPosition start) const = 0;
    virtual bool startsWithAtNoCase(const char16_t* text, int start = 0) const = 0;
    virtual bool startsWithAtNoCase(const char* text, StringPosition start) const = 0;
    virtual bool startsWithAtNoCase(const char* text, int start = 0) const = 0;
    virtual bool startsWithAtNoCase(const IString* text, StringPosition start) const = 0;
    virtual bool startsWithAtNoCase(const IString* text, int start = 0) const = 0;

    // The last characters equal the text.
    virtual bool endsWith(const char16_t* text) const = 0;
    // The match is tied to the end of the string, which a forward search cannot replace: in
    // "abcab" find("ab") stops at index 0, although "ab" also stands at the end and endsWith gives
    // true.
    virtual bool endsWith(const char* text) const = 0;
    virtual bool endsWith(const IString* text) const = 0;
    virtual bool endsWithNoCase(const char16_t* text) const = 0;
    virtual bool endsWithNoCase(const char* text) const = 0;
    virtual bool endsWithNoCase(const IString* text) const = 0;

    // Searches forwards from the start; none when not found.
    virtual StringPosition findChar(CodePoint c, StringPosition start) const = 0;
    // The character searches have a name of their own, which keeps a literal 0 from being taken
    // for a null text pointer. A plain char above 0x7F may be negative where char is signed, so
    // convert it through unsigned char before passing it as a code point.
    virtual StringPosition findChar(CodePoint c, int start = 0) const = 0;
    virtual StringPosition find(const char16_t* text, StringPosition start) const = 0;
    // The start itself is part of the search. For "na" in "banana", start 0 gives index 2, start 2
    // gives index 2 again and start 3 gives index 4. A loop over all matches must therefore move
    // the position on after each hit, or it never ends.
    virtual StringPosition find(const char16_t* text, int start = 0) const = 0;
    virtual StringPosition find(const char* text, StringPosition start) const = 0;
    virtual StringPosition find(const char* text, int start = 0) const = 0;
    virtual StringPosition find(const IString* text, StringPosition start) const = 0;
    // The result is a position and not an index, so a match at the very beginning must not be
    // confused with no match: test the result for none, not for zero.
    virtual StringPosition find(const IString* text, int start = 0) const = 0;
    virtual StringPosition findCharNoCase(CodePoint c, StringPosition start) const = 0;
    virtual StringPosition findCharNoCase(CodePoint c, int start = 0) const = 0;
    // Returns a place in this string as it stands, not in a lower-case copy, so the position can
    // be used directly to slice out the text in its original case.
    virtual StringPosition findNoCase(const char16_t* text, StringPosition start) const = 0;
    virtual StringPosition findNoCase(const char16_t* text, int start = 0) const = 0;
    virtual StringPosition findNoCase(const char* text, StringPosition start) const = 0;
    virtual StringPosition findNoCase(const char* text, int start = 0) const = 0;
    virtual StringPosition findNoCase(const IString* text, StringPosition start) const = 0;
    virtual StringPosition findNoCase(const IString* text, int start = 0) const = 0;

    // Earliest match of any text of the list (any character of the set); on
    // equal places the earlier entry wins. matchIndex gets the entry, -1 for none.
    virtual StringPosition findFirstOf(const TTextArray<char16_t>& texts, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    // The place decides before the list order: in "abcd" the list {"cd", "b"} matches "b" at index
    // 1, and matchIndex is 1. The order only matters at the same place: in a text with CR LF, the
    // list {CR, CR LF} reports the lone CR, so a longer text must come before its own prefix.
    virtual StringPosition findFirstOf(const TTextArray<char16_t>& texts, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    // Texts in a list may differ in length, so the position alone does not tell where the match
    // ends. Ask for matchIndex when the search is to go on behind the match.
    virtual StringPosition findFirstOf(const TTextArray<char>& texts, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextArray<char>& texts, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextArray<IString>& texts, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextArray<IString>& texts, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    // With a TTextRef each entry stands for one character: the set "ab" matches an 'a' or a 'b'
    // alone, while a TTextArray holding "ab" needs both in a row.
    virtual StringPosition findFirstOf(const TTextRef<char16_t>& set, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextRef<char16_t>& set, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextRef<char>& set, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextRef<char>& set, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    // A set of unsigned int holds one whole code point per entry, so it can name characters beyond
    // U+FFFF directly. In a char16_t text such a character takes two units, as D83D DE00 for
    // U+1F600, and a char set reaches no further than U+00FF.
    virtual StringPosition findFirstOf(const TTextRef<unsigned int>& set, StringPosition start,
                                       int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOf(const TTextRef<unsigned int>& set, int start = 0,
                                       int* matchIndex = nullptr) const = 0;
    // Entries that differ only in case match at the same places here, so by the order rule the
    // earlier one is reported and the later one can never be.
    virtual StringPosition findFirstOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextArray<char16_t>& texts, int start = 0,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextArray<char>& texts, int start = 0,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextArray<IString>& texts, int start = 0,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<char16_t>& set, int start = 0,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<char>& set, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<char>& set, int start = 0,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                             int* matchIndex = nullptr) const = 0;
    virtual StringPosition findFirstOfNoCase(const TTextRef<unsigned int>& set, int start = 0,
                                             int* matchIndex = nullptr) const = 0;

    // Searches backwards; start -1 means from the end.
    virtual StringPosition findLast(const char16_t* text, StringPosition start) const = 0;
    // The -1 has a meaning of its own here: positionAt(-1) gives none, whereas as a start it
    // stands for the end of the string. Passing 0, the usual start of a forward search, does not
    // search the whole string backwards.
    virtual StringPosition findLast(const char16_t* text, int start = -1) const = 0;
    virtual StringPosition findLast(const char* text, StringPosition start) const = 0;
    virtual StringPosition findLast(const char* text, int start = -1) const = 0;
    virtual StringPosition findLast(const IString* text, StringPosition start) const = 0;
    virtual StringPosition findLast(const IString* text, int start = -1) const = 0;
    // The same split as between findChar and find: one code point under its own name, so that it
    // cannot be mixed up with a text pointer.
    virtual StringPosition findLastChar(CodePoint c, StringPosition start) const = 0;
    virtual StringPosition findLastChar(CodePoint c, int start = -1) const = 0;
    virtual StringPosition findLastNoCase(const char16_t* text, StringPosition start) const = 0;
    virtual StringPosition findLastNoCase(const char16_t* text, int start = -1) const = 0;
    virtual StringPosition findLastNoCase(const char* text, StringPosition start) const = 0;
    virtual StringPosition findLastNoCase(const char* text, int start = -1) const = 0;
    virtual StringPosition findLastNoCase(const IString* text, StringPosition start) const = 0;
    virtual StringPosition findLastNoCase(const IString* text, int start = -1) const = 0;
    virtual StringPosition findLastCharNoCase(CodePoint c, StringPosition start) const = 0;
    virtual StringPosition findLastCharNoCase(CodePoint c, int start = -1) const = 0;

    // Latest match of any text of the list (any character of the set).
    virtual StringPosition findLastOf(const TTextArray<char16_t>& texts, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    // The start comes before matchIndex, so a caller who wants the index must write the start out:
    // -1 here, where findFirstOf would take 0.
    virtual StringPosition findLastOf(const TTextArray<char16_t>& texts, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextArray<char>& texts, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextArray<char>& texts, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextArray<IString>& texts, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextArray<IString>& texts, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    // Useful for cutting at the last of several separators: in "a/b\c" the set "/\" gives index 3,
    // with matchIndex 1 for the second entry of the set.
    virtual StringPosition findLastOf(const TTextRef<char16_t>& set, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextRef<char16_t>& set, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextRef<char>& set, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextRef<char>& set, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextRef<unsigned int>& set, StringPosition start,
                                      int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOf(const TTextRef<unsigned int>& set, int start = -1,
                                      int* matchIndex = nullptr) const = 0;
    // Case is ignored only while matching; position and matchIndex refer to the string and the
    // list as they were passed in.
    virtual StringPosition findLastOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextArray<char16_t>& texts, int start = -1,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextArray<char>& texts, int start = -1,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextArray<IString>& texts, int start = -1,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<char16_t>& set, int start = -1,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<char>& set, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<char>& set, int start = -1,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                            int* matchIndex = nullptr) const = 0;
    virtual StringPosition findLastOfNoCase(const TTextRef<unsigned int>& set, int start = -1,
                                            int* matchIndex = nullptr) const = 0;

    // A view on the characters between the positions; none as the end means
    // to the end.
    virtual P<IString> slice(StringPosition from, StringPosition to) const = 0;
    // The second argument is an end index, not a count: substring(2, 4) of "abcdef" is "cd". The
    // default -1 becomes a none position, which as the end means the rest of the string. A view
    // can stop in the middle of the data, as "cd" does before 'e', so call toZeroTerminated before
    // giving getData to code that expects a terminator.
    virtual P<IString> substring(int from, int to = -1) const = 0;

    // New strings in this string's encoding (UTF-8 when it cannot hold an
    // inserted character).
    virtual P<IString> append(const char16_t* text) const = 0;
    // This string stays as it is, so a call whose result is dropped has no effect. The result may
    // be UTF-8 even when this string is not, so ask the result for its encoding before reading its
    // bytes: U+1F600 appended to code-page text, which cannot encode it, is such a case.
    virtual P<IString> append(const char* text) const = 0;
    virtual P<IString> append(const IString* text) const = 0;
    // The characters of this string move back by the length of the text, so an index found here
    // has to be raised by that length before it is used on the result.
    virtual P<IString> prepend(const char16_t* text) const = 0;
    virtual P<IString> prepend(const char* text) const = 0;
    virtual P<IString> prepend(const IString* text) const = 0;

    // Replaces count characters (-1 = to the end) from the start; 0 inserts.
    virtual P<IString> replaceRange(StringPosition start, int count, const char16_t* text) const = 0;
    // Takes a count where substring takes an end index. On "abcdef" with start 2 and text "X",
    // count 2 gives "abXef", count 0 gives "abXcdef" and count -1 gives "abX".
    virtual P<IString> replaceRange(int start, int count, const char16_t* text) const = 0;
    virtual P<IString> replaceRange(StringPosition start, int count, const char* text) const = 0;
    virtual P<IString> replaceRange(int start, int count, const char* text) const = 0;
    virtual P<IString> replaceRange(StringPosition start, int count, const IString* text) const = 0;
    virtual P<IString> replaceRange(int start, int count, const IString* text) const = 0;

    // The part from the position up to the next separator; the position moves
    // past it, or becomes none at the last part. Null when the position is none.
    virtual P<IString> nextToken(StringPosition& position, const char16_t* separator) const = 0;
    // End a loop on the null result, not on an empty one. For "a,,b" with "," and a position at
    // index 0, the calls give "a" (position now 2), "" (position 3), then "b" with the position
    // none; the next call gives null.
    virtual P<IString> nextToken(StringPosition& position, const char* separator) const = 0;
    virtual P<IString> nextToken(StringPosition& position, const IString* separator) const = 0;
    // A literal 0 can convert to a null text pointer as well as to a code point, so pass a value
    // typed as CodePoint when the separator is U+0000.
    virtual P<IString> nextToken(StringPosition& position, CodePoint separator) const = 0;
    virtual P<IString> nextTokenNoCase(StringPosition& position, const char16_t* separator) const = 0;
    virtual P<IString> nextTokenNoCase(StringPosition& position, const char* separator) const = 0;
    virtual P<IString> nextTokenNoCase(StringPosition& position, const IString* separator) const = 0;
    virtual P<IString> nextTokenNoCase(StringPosition& position, CodePoint separator) const = 0;

    // As nextToken with any text of the list (character of the set) separating.
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextArray<char16_t>& texts,
                                   int* matchIndex = nullptr) const = 0;
    // matchIndex tells which separator ended the part, which a parser needs when separators have
    // different meanings. For "a=1;b" with the set "=;", the part "a" ends with index 0 and "1"
    // with index 1.
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextArray<char>& texts,
                                   int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextArray<IString>& texts,
                                   int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextRef<char16_t>& set,
                                   int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextRef<char>& set,
                                   int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOf(StringPosition& position, const TTextRef<unsigned int>& set,
                                   int* matchIndex = nullptr) const = 0;
    // The parts keep the case they have in this string; only the search for the separator ignores
    // it.
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<char16_t>& texts,
                                         int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<char>& texts,
                                         int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<IString>& texts,
                                         int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<char16_t>& set,
                                         int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<char>& set,
                                         int* matchIndex = nullptr) const = 0;
    virtual P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<unsigned int>& set,
                                         int* matchIndex = nullptr) const = 0;

    // Occurrences, left to right, not overlapping.
    virtual int count(const char16_t* text) const = 0;
    // After a match the count goes on behind it: "aa" occurs twice in "aaaa" and once in "aaa",
    // not three times and twice.
    virtual int count(const char* text) const = 0;
    virtual int count(const IString* text) const = 0;
    virtual int count(CodePoint c) const = 0;
    virtual int countNoCase(const char16_t* text) const = 0;
    virtual int countNoCase(const char* text) const = 0;
    virtual int countNoCase(const IString* text) const = 0;
    virtual int countNoCase(CodePoint c) const = 0;

    // Occurrences of any text of the list (character of the set).
    virtual int countAnyOf(const TTextArray<char16_t>& texts) const = 0;
    virtual int countAnyOf(const TTextArray<char>& texts) const = 0;
    virtual int countAnyOf(const TTextArray<IString>& texts) const = 0;
    // Counts single characters, so the same letters give another number than as a list: in "abcab"
    // the set "ab" gives 4, while a list with the one text "ab" gives 2.
    virtual int countAnyOf(const TTextRef<char16_t>& set) const = 0;
    virtual int countAnyOf(const TTextRef<char>& set) const = 0;
    virtual int countAnyOf(const TTextRef<unsigned int>& set) const = 0;
    virtual int countAnyOfNoCase(const TTextArray<char16_t>& texts) const = 0;
    virtual int countAnyOfNoCase(const TTextArray<char>& texts) const = 0;
    virtual int countAnyOfNoCase(const TTextArray<IString>& texts) const = 0;
    virtual int countAnyOfNoCase(const TTextRef<char16_t>& set) const = 0;
    virtual int countAnyOfNoCase(const TTextRef<char>& set) const = 0;
    virtual int countAnyOfNoCase(const TTextRef<unsigned int>& set) const = 0;

    // Views without the repetitions of the code point at the ends.
    virtual P<IString> trim(CodePoint c) const = 0;
    // Only the ends are touched: trim of '-' on "--a-b--" gives "a-b" with the inner '-' kept. A
    // string made up of nothing else becomes empty, but that is not the null string of isNull.
    virtual P<IString> trimNoCase(CodePoint c) const = 0;
    // On "--a-b--" the left form gives "a-b--" and the right form "--a-b".
    virtual P<IString> trimLeft(CodePoint c) const = 0;
    virtual P<IString> trimLeftNoCase(CodePoint c) const = 0;
    virtual P<IString> trimRight(CodePoint c) const = 0;
    virtual P<IString> trimRightNoCase(CodePoint c) const = 0;

    // Views without the characters of the set at the ends.
    virtual P<IString> trimAnyOf(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimAnyOf(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimAnyOf(const TTextRef<unsigned int>& set) const = 0;
    virtual P<IString> trimAnyOfNoCase(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimAnyOfNoCase(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimAnyOfNoCase(const TTextRef<unsigned int>& set) const = 0;
    // The set is not a prefix: characters are dropped for as long as they belong to it, in
    // whatever order they come. On "abacab" the set "ab" leaves "cab" from the left and "abac"
    // from the right. To remove one fixed prefix, use startsWithAt and then substring.
    virtual P<IString> trimLeftAnyOf(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimLeftAnyOf(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimLeftAnyOf(const TTextRef<unsigned int>& set) const = 0;
    virtual P<IString> trimLeftAnyOfNoCase(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimLeftAnyOfNoCase(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimLeftAnyOfNoCase(const TTextRef<unsigned int>& set) const = 0;
    virtual P<IString> trimRightAnyOf(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimRightAnyOf(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimRightAnyOf(const TTextRef<unsigned int>& set) const = 0;
    virtual P<IString> trimRightAnyOfNoCase(const TTextRef<char16_t>& set) const = 0;
    virtual P<IString> trimRightAnyOfNoCase(const TTextRef<char>& set) const = 0;
    virtual P<IString> trimRightAnyOfNoCase(const TTextRef<unsigned int>& set) const = 0;

    // Every occurrence replaced; this string itself when nothing matches.
    virtual P<IString> replaceAll(const char16_t* what, const char16_t* with) const = 0;
    // Search text and replacement must be of the same kind, as no overload mixes char with
    // char16_t; wrap both in strings to combine them. Getting this same object back means that
    // nothing was found, which a caller can use to skip further work.
    virtual P<IString> replaceAll(const char* what, const char* with) const = 0;
    virtual P<IString> replaceAll(const IString* what, const IString* with) const = 0;
    // The number of characters stays the same but the byte size may not: replacing 'e' with U+00E9
    // in UTF-8 turns one byte into two at each place.
    virtual P<IString> replaceAll(CodePoint what, CodePoint with) const = 0;
    virtual P<IString> replaceAllNoCase(const char16_t* what, const char16_t* with) const = 0;
    virtual P<IString> replaceAllNoCase(const char* what, const char* with) const = 0;
    virtual P<IString> replaceAllNoCase(const IString* what, const IString* with) const = 0;
    virtual P<IString> replaceAllNoCase(CodePoint what, CodePoint with) const = 0;

    // Every occurrence of any text of the list replaced by one replacement.
    virtual P<IString> replaceAnyOf(const TTextArray<char16_t>& texts, const char16_t* with) const = 0;
    // All texts get the same replacement. Different replacements need one replaceAll each, and a
    // later call also sees what an earlier one put in: on "ab", a to b gives "bb", and then b to a
    // gives "aa", not the swapped "ba".
    virtual P<IString> replaceAnyOf(const TTextArray<char>& texts, const char* with) const = 0;
    virtual P<IString> replaceAnyOf(const TTextArray<IString>& texts, const IString* with) const = 0;

    // Every character of the set replaced.
    virtual P<IString> replaceCharsOf(const TTextRef<char16_t>& set, const IString* with) const = 0;
    // With a string, one character may become several, or none when the string is empty, which
    // removes the characters of the set. The CodePoint overloads put in exactly one character each
    // time.
    virtual P<IString> replaceCharsOf(const TTextRef<char>& set, const IString* with) const = 0;
    virtual P<IString> replaceCharsOf(const TTextRef<unsigned int>& set, const IString* with) const = 0;
    // A bare 0 as the replacement could also mean a null IString pointer; give it the type
    // CodePoint.
    virtual P<IString> replaceCharsOf(const TTextRef<char16_t>& set, CodePoint with) const = 0;
    virtual P<IString> replaceCharsOf(const TTextRef<char>& set, CodePoint with) const = 0;
    virtual P<IString> replaceCharsOf(const TTextRef<unsigned int>& set, CodePoint with) const = 0;
    virtual P<IString> replaceAnyOfNoCase(const TTextArray<char16_t>& texts, const char16_t* with) const = 0;
    virtual P<IString> replaceAnyOfNoCase(const TTextArray<char>& texts, const char* with) const = 0;
    virtual P<IString> replaceAnyOfNoCase(const TTextArray<IString>& texts, const IString* with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<char16_t>& set, const IString* with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<char>& set, const IString* with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<unsigned int>& set, const IString* with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<char16_t>& set, CodePoint with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<char>& set, CodePoint with) const = 0;
    virtual P<IString> replaceCharsOfNoCase(const TTextRef<unsigned int>& set, CodePoint with) const = 0;

    // Mapped through the case tables; this string itself when nothing changes.
    virtual P<IString> toLowerCase() const = 0;
    // Not the inverse of toLowerCase: "Ab" becomes "AB" and from there "ab". To compare without
    // case, prefer the NoCase operations, which use the lower-case table and build no new strings
    // for the caller to hold.
    virtual P<IString> toUpperCase() const = 0;

    // True only for the shared null strings.
    virtual bool isNull() const = 0;

    // The encoding's four-character tag.
    virtual std::uint32_t getEncodingId() const = 0;
    // Pass one of the k...Tag constants. The tag is the number made from four letters, lowest byte
    // first, so kUTF8Tag is 0x38465455, and the UTF-16 tag is spelled "UF16" to fit into four.
    virtual bool hasEncoding(std::uint32_t tag) const = 0;

    // The encoding, with a reference added.
    virtual P<ICharEncoding> getEncoding() const = 0;
    // Counts characters, while getDataSize counts bytes. The text 'a' followed by U+00E9 has
    // length 2 in each encoding, but takes 3 bytes in UTF-8 and 4 in UTF-16, so never use this
    // value to size a buffer.
    virtual int getLength() const = 0;
    // True for a null string and for an ordinary string without characters. Where "no text given"
    // differs from "empty text", as in the CError constructor, test isNull instead.
    virtual bool isEmpty() const = 0;

    // An encoded zero character follows the data.
    virtual bool isZeroTerminated() const = 0;

    // This string when zero-terminated, else a zero-terminated copy.
    virtual P<IString> toZeroTerminated() const = 0;

    // The first code unit.
    virtual const void* getData() const = 0;

    // Bytes of text, terminator not counted.
    virtual int getDataSize() const = 0;
};

} // namespace orvo
