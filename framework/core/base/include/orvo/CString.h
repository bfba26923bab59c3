/*
 * Declares a string object that pairs the bytes of a text with their encoding and is read by
 * character index or by StringPosition. A string comes from one of four constructors or the
 * matching static functions, and the methods that follow are const, so an edit hands back a string
 * and leaves this one as it was. Searches yield positions, which in turn feed the slicing,
 * replacing and token methods. The operations form families of overloads that differ in the type
 * of the text, in how the start is given and in whether letter case counts.
 */
#pragma once

// The one implementation of IString: encoded text in one ICharEncoding. All
// string classes derive from it and differ only in construction.

#include "orvo/CharEncoding.h"
#include "orvo/IString.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo {

// The IString base is virtual, so a class derived from CString constructs that base itself, and a
// single IString part is shared by the paths that lead to it virtually. Default arguments follow
// the static type: a call through an IString pointer takes them from IString's declarations and
// not from those below, so a default changed here alone makes the two kinds of call differ.
class CString : public CObject, public virtual IString {
public:
    // General constructor. byteSize -1 measures up to the terminator;
    // charCount -1 counts by decoding. In copy mode (and any mode other than
    // adopt and borrow) the data is copied and a terminator added.
    CString(const void* data, int byteSize, int charCount, bool zeroTerminated, ICharEncoding* encoding,
            int mode);
    // Latin-1 text; byteSize -1 means zero-terminated.
    CString(const char* data, int byteSize, int mode);
    // Converts the source into the encoding; characters the encoding cannot
    // hold are dropped.
    CString(const IString* source, ICharEncoding* encoding);
    // A zero-terminated copy that owns its data.
    CString(const CString& other);
    // Its body runs before the members are destroyed, so m_ownsData and m_encoding can still be
    // used there. As an override it is virtual, and a delete through the base pointer reaches it.
    ~CString() override;

    // Without assignment, the pointer and the ownership flag of an existing string cannot be
    // overwritten by those of another, which could lose a buffer or give it two owners. Since the
    // copy constructor is declared, no move constructor is generated either, and moving a CString
    // copies it.
    CString& operator=(const CString&) = delete;

    // Takes the arguments of the general constructor. With byteSize -1 the data must hold a
    // terminator, or the measuring runs past its end. An adopted buffer passes to the string,
    // while a borrowed one must outlive it. byteSize, charCount and mode are all plain ints, so
    // the compiler does not notice when two of them are swapped.
    static P<CString> create(const void* data, int byteSize, int charCount, bool zeroTerminated,
                             ICharEncoding* encoding, int mode);
    // The result can be shorter than the source: "a€b" converted to Latin-1 becomes "ab", because
    // that encoding has no euro sign. An index into the source therefore need not name the same
    // character in the result.
    static P<CString> createConverted(const IString* source, ICharEncoding* encoding);
    // The way to keep text whose buffer was only borrowed: the copy owns its data and no longer
    // depends on the lender. The argument is a reference, so a null handle must be tested before
    // it is dereferenced for this call.
    static P<CString> createCopy(const CString& other);
    // No encoding is passed, as it is fixed. In Latin-1 one byte is one code point, so the byte
    // size equals the character count; the byte 0xE9 is U+00E9. UTF-8 bytes handed in here would
    // be read as separate characters, two for one "é".
    static P<CString> createLatin1(const char* data, int byteSize, int mode);

    // The argument is any IBase, so its static type does not promise that the other object is a
    // string. The parameter type has to stay as it is for the override to match.
    int compareTo(const IBase* other) const override;
    // Position of the character with that index; -1 gives none.
    StringPosition positionAt(int index) const override;

    // The position n characters further (n < 0 recomputes from the start).
    StringPosition movePosition(StringPosition position, int n) const override;

    // The encoding's canDecodeBackward.
    bool canIterateBackward() const override;

    // The code point at the position, moving it one on; 0 at the end.
    CodePoint nextChar(StringPosition& position) const override;

    // Moves the position one back and returns that code point; 0 at the start.
    // Throws CMethodNotImplementedError when the encoding cannot decode backwards.
    CodePoint previousChar(StringPosition& position) const override;

    // The code point there; no range test.
    CodePoint charAt(int index) const override;
    // The position is passed by value and stays where it is, unlike in nextChar and previousChar,
    // which take it by reference and move it.
    CodePoint charAt(StringPosition position) const override;

    // The code point there; 0 outside [0, length).
    CodePoint charAtChecked(int index) const override;
    // For a text of length 3 the indexes 0, 1 and 2 give characters, while 3 and -1 give 0. A text
    // created with an explicit byteSize can contain a zero character itself, so a result of 0 does
    // not prove that the place was outside.
    CodePoint charAtChecked(StringPosition position) const override;

    // h = (c ^ (h >> 2) ^ (h * 8)) & 0x7FFFFFFF over the code points.
    int hashCode() const override;

    // Ordinal comparison from the start with the text: -1, 0 or 1.
    int compareAt(const char16_t* text, StringPosition start, int count = -1) const override;
    // A count can be given only together with a start, as the defaults fill in from the right.
    int compareAt(const char16_t* text, int start, int count = -1) const override;
    int compareAt(const char* text, StringPosition start, int count = -1) const override;
    int compareAt(const char* text, int start, int count = -1) const override;
    // The three pointer types make a bare nullptr ambiguous here, as in the other families with
    // these overloads; a null argument has to be cast to one of the types to compile.
    int compareAt(const IString* text, StringPosition start, int count = -1) const override;
    int compareAt(const IString* text, int start, int count = -1) const override;
    // A result of 0 here does not imply equal hash codes, as hashCode works on the code points as
    // they stand. With h starting at 0, "Ab" goes from 65 to 98 ^ 16 ^ 520 = 634, and "aB" from 97
    // to 66 ^ 24 ^ 776 = 850. A hash table that ignores case needs another hash.
    int compareAtNoCase(const char16_t* text, StringPosition start, int count = -1) const override;
    int compareAtNoCase(const char16_t* text, int start, int count = -1) const override;
    int compareAtNoCase(const char* text, StringPosition start, int count = -1) const override;
    int compareAtNoCase(const char* text, int start, int count = -1) const override;
    int compareAtNoCase(const IString* text, StringPosition start, int count = -1) const override;
    int compareAtNoCase(const IString* text, int start, int count = -1) const override;

    // Locale collation of the UTF-16 forms.
    int collate(const char16_t* text) const override;
    // The order depends on the locale and can differ from that of compareAt, so a list sorted by
    // one must not be searched with the other. There is no start or count: whole strings are
    // compared, and a part has to be sliced out first.
    int collate(const char* text) const override;
    int collate(const IString* text) const override;
    // Suits lists shown to a user where case should not separate entries. It too follows the
    // locale, so the result is no stable key to store.
    int collateNoCase(const char16_t* text) const override;
    int collateNoCase(const char* text) const override;
    int collateNoCase(const IString* text) const override;

    // compareAt gives 0.
    bool equalsAt(const char16_t* text, StringPosition start, int count = -1) const override;
    // Shares the start and count of compareAt, so a change to the meaning of either there changes
    // the answer here as well.
    bool equalsAt(const char16_t* text, int start, int count = -1) const override;
    bool equalsAt(const char* text, StringPosition start, int count = -1) const override;
    bool equalsAt(const char* text, int start, int count = -1) const override;
    bool equalsAt(const IString* text, StringPosition start, int count = -1) const override;
    bool equalsAt(const IString* text, int start, int count = -1) const override;
    // Gives true exactly where compareAtNoCase gives 0, so "Ab" and "aB" are equal here though
    // equalsAt tells them apart.
    bool equalsAtNoCase(const char16_t* text, StringPosition start, int count = -1) const override;
    bool equalsAtNoCase(const char16_t* text, int start, int count = -1) const override;
    bool equalsAtNoCase(const char* text, StringPosition start, int count = -1) const override;
    bool equalsAtNoCase(const char* text, int start, int count = -1) const override;
    bool equalsAtNoCase(const IString* text, StringPosition start, int count = -1) const override;
    bool equalsAtNoCase(const IString* text, int start, int count = -1) const override;

    // The whole text equals the characters from the start.
    bool startsWithAt(const char16_t* text, StringPosition start) const override;
    // Only the int form has a default start. If the StringPosition form had one too, a call with
    // the text alone would fit both and not compile. There is no count, because the whole text
    // always has to match.
    bool startsWithAt(const char16_t* text, int start = 0) const override;
    bool startsWithAt(const char* text, StringPosition start) const override;
    bool startsWithAt(const char* text, int start = 0) const override;
    bool startsWithAt(const IString* text, StringPosition start) const override;
    bool startsWithAt(const IString* text, int start = 0) const override;
    // The start is required in this form; to test from the beginning, leave the start out and the
    // int form is chosen.
    bool startsWithAtNoCase(const char16_t* text, StringPosition start) const override;
    bool startsWithAtNoCase(const char16_t* text, int start = 0) const override;
    bool startsWithAtNoCase(const char* text, StringPosition start) const override;
    bool startsWithAtNoCase(const char* text, int start = 0) const override;
    bool startsWithAtNoCase(const IString* text, StringPosition start) const override;
    bool startsWithAtNoCase(const IString* text, int start = 0) const override;

    // The last characters equal the text.
    bool endsWith(const char16_t* text) const override;
    // A text longer than this string cannot match, since there are not enough last characters to
    // compare.
    bool endsWith(const char* text) const override;
    bool endsWith(const IString* text) const override;
    // Suits file extensions, where ".XML" and ".xml" should both pass.
    bool endsWithNoCase(const char16_t* text) const override;
    bool endsWithNoCase(const char* text) const override;
    bool endsWithNoCase(const IString* text) const override;

    // Searches forwards from the start; none when not found.
    StringPosition findChar(CodePoint c, StringPosition start) const override;
    // A single character has a method name of its own, so a code point is never weighed against
    // the pointer overloads of find.
    StringPosition findChar(CodePoint c, int start = 0) const override;
    // Test the result for none before passing it to slice as the end. Slice takes none to mean the
    // end of the string, so after a miss it would return everything from its start instead of
    // nothing.
    StringPosition find(const char16_t* text, StringPosition start) const override;
    // To visit each match in turn, begin the next search behind the previous match. Starting at
    // the match itself finds the same place again and the loop does not end.
    StringPosition find(const char16_t* text, int start = 0) const override;
    StringPosition find(const char* text, StringPosition start) const override;
    StringPosition find(const char* text, int start = 0) const override;
    StringPosition find(const IString* text, StringPosition start) const override;
    StringPosition find(const IString* text, int start = 0) const override;
    // The character found may differ in case from the one asked for; read it with charAt where the
    // exact spelling matters.
    StringPosition findCharNoCase(CodePoint c, StringPosition start) const override;
    StringPosition findCharNoCase(CodePoint c, int start = 0) const override;
    StringPosition findNoCase(const char16_t* text, StringPosition start) const override;
    StringPosition findNoCase(const char16_t* text, int start = 0) const override;
    StringPosition findNoCase(const char* text, StringPosition start) const override;
    StringPosition findNoCase(const char* text, int start = 0) const override;
    StringPosition findNoCase(const IString* text, StringPosition start) const override;
    StringPosition findNoCase(const IString* text, int start = 0) const override;

    // Earliest match of any text of the list (any character of the set); on
    // equal places the earlier entry wins. matchIndex gets the entry, -1 for none.
    StringPosition findFirstOf(const TTextArray<char16_t>& texts, StringPosition start,
                               int* matchIndex = nullptr) const override;
    // The order of the list matters when one text begins another. For "xabc" and the list "ab",
    // "abc" both match at index 1 and entry 0 wins, so the longer text has to come first if it
    // should be preferred.
    StringPosition findFirstOf(const TTextArray<char16_t>& texts, int start = 0,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextArray<char>& texts, StringPosition start,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextArray<char>& texts, int start = 0,
                               int* matchIndex = nullptr) const override;
    // The three list types exist so that texts can be passed in the form the caller already has.
    StringPosition findFirstOf(const TTextArray<IString>& texts, StringPosition start,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextArray<IString>& texts, int start = 0,
                               int* matchIndex = nullptr) const override;
    // A set is one run of characters, each standing for itself: the set "ab" matches a single "a"
    // or "b", while a list with the one text "ab" needs both in a row.
    StringPosition findFirstOf(const TTextRef<char16_t>& set, StringPosition start,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextRef<char16_t>& set, int start = 0,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextRef<char>& set, StringPosition start,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextRef<char>& set, int start = 0,
                               int* matchIndex = nullptr) const override;
    // Elements of this width can hold a whole code point. In UTF-16 a code point above 0xFFFF
    // takes two units, so a char16_t element cannot name it on its own.
    StringPosition findFirstOf(const TTextRef<unsigned int>& set, StringPosition start,
                               int* matchIndex = nullptr) const override;
    StringPosition findFirstOf(const TTextRef<unsigned int>& set, int start = 0,
                               int* matchIndex = nullptr) const override;
    // Ignoring case can produce more ties: with the list "a", "A" both entries match at the same
    // places, and entry 0 is the one reported.
    StringPosition findFirstOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextArray<char16_t>& texts, int start = 0,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextArray<char>& texts, int start = 0,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextArray<IString>& texts, int start = 0,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<char16_t>& set, int start = 0,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<char>& set, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<char>& set, int start = 0,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                     int* matchIndex = nullptr) const override;
    StringPosition findFirstOfNoCase(const TTextRef<unsigned int>& set, int start = 0,
                                     int* matchIndex = nullptr) const override;

    // Searches backwards; start -1 means from the end.
    StringPosition findLast(const char16_t* text, StringPosition start) const override;
    // The default is -1 where find has 0, so that leaving the start out covers the whole string in
    // both directions. Passing 0 out of habit would begin the backward search at the first
    // character.
    StringPosition findLast(const char16_t* text, int start = -1) const override;
    StringPosition findLast(const char* text, StringPosition start) const override;
    StringPosition findLast(const char* text, int start = -1) const override;
    StringPosition findLast(const IString* text, StringPosition start) const override;
    StringPosition findLast(const IString* text, int start = -1) const override;
    // Reports a miss as none, like the forward search, so the same test is needed before the
    // position is used in slice.
    StringPosition findLastChar(CodePoint c, StringPosition start) const override;
    StringPosition findLastChar(CodePoint c, int start = -1) const override;
    StringPosition findLastNoCase(const char16_t* text, StringPosition start) const override;
    StringPosition findLastNoCase(const char16_t* text, int start = -1) const override;
    StringPosition findLastNoCase(const char* text, StringPosition start) const override;
    StringPosition findLastNoCase(const char* text, int start = -1) const override;
    StringPosition findLastNoCase(const IString* text, StringPosition start) const override;
    StringPosition findLastNoCase(const IString* text, int start = -1) const override;
    StringPosition findLastCharNoCase(CodePoint c, StringPosition start) const override;
    StringPosition findLastCharNoCase(CodePoint c, int start = -1) const override;

    // Latest match of any text of the list (any character of the set).
    StringPosition findLastOf(const TTextArray<char16_t>& texts, StringPosition start,
                              int* matchIndex = nullptr) const override;
    // In "a,b;c" with the list ",", ";" the latest match is at index 3 with entry 1, while
    // findFirstOf stops at index 1 with entry 0.
    StringPosition findLastOf(const TTextArray<char16_t>& texts, int start = -1,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextArray<char>& texts, StringPosition start,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextArray<char>& texts, int start = -1,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextArray<IString>& texts, StringPosition start,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextArray<IString>& texts, int start = -1,
                              int* matchIndex = nullptr) const override;
    // For a set, matchIndex is the place inside the set and not the character: with the set ",;" a
    // semicolon gives 1.
    StringPosition findLastOf(const TTextRef<char16_t>& set, StringPosition start,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextRef<char16_t>& set, int start = -1,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextRef<char>& set, StringPosition start,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextRef<char>& set, int start = -1,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextRef<unsigned int>& set, StringPosition start,
                              int* matchIndex = nullptr) const override;
    StringPosition findLastOf(const TTextRef<unsigned int>& set, int start = -1,
                              int* matchIndex = nullptr) const override;
    // Callers that do not need the entry can leave matchIndex out, since its default is null.
    StringPosition findLastOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextArray<char16_t>& texts, int start = -1,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextArray<char>& texts, int start = -1,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextArray<IString>& texts, int start = -1,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<char16_t>& set, int start = -1,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<char>& set, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<char>& set, int start = -1,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                    int* matchIndex = nullptr) const override;
    StringPosition findLastOfNoCase(const TTextRef<unsigned int>& set, int start = -1,
                                    int* matchIndex = nullptr) const override;

    // A view on the characters between the positions; none as the end means
    // to the end.
    P<IString> slice(StringPosition from, StringPosition to) const override;
    // The second argument is an end and not a count: substring(2, 5) covers the three characters
    // 2, 3 and 4, whereas replaceRange(2, 5, text) replaces five. As a view can stop in the middle
    // of a longer text, a terminator need not follow it; call toZeroTerminated before handing its
    // data to code that looks for one.
    P<IString> substring(int from, int to = -1) const override;

    // New strings in this string's encoding (UTF-8 when it cannot hold an
    // inserted character).
    P<IString> append(const char16_t* text) const override;
    // The result must be used, as this string does not change. Building a long text this way is
    // costly because each call makes a new string: 1000 appends of one character copy about
    // 500,000 characters in total.
    P<IString> append(const char* text) const override;
    // The encoding can change on the way. A Latin-1 "a" with "€" appended comes back in UTF-8, so
    // ask the result for its encoding and data size instead of carrying over those of this string.
    P<IString> append(const IString* text) const override;
    // Characters move up by the length of the text: after a prefix of two characters, what was at
    // index 0 is at index 2. Indexes found earlier have to be adjusted.
    P<IString> prepend(const char16_t* text) const override;
    P<IString> prepend(const char* text) const override;
    P<IString> prepend(const IString* text) const override;

    // Replaces count characters (-1 = to the end) from the start; 0 inserts.
    P<IString> replaceRange(StringPosition start, int count, const char16_t* text) const override;
    // For "abef" and the text "cd", start 2 with count 0 gives "abcdef", and with count -1 gives
    // "abcd". A count of 0 is therefore not a way to say "nothing to do" unless the text is empty
    // too.
    P<IString> replaceRange(int start, int count, const char16_t* text) const override;
    P<IString> replaceRange(StringPosition start, int count, const char* text) const override;
    P<IString> replaceRange(int start, int count, const char* text) const override;
    // The count is in characters of this string and says nothing about the length of the inserted
    // text, which goes in whole.
    P<IString> replaceRange(StringPosition start, int count, const IString* text) const override;
    P<IString> replaceRange(int start, int count, const IString* text) const override;

    // The part from the position up to the next separator; the position moves
    // past it, or becomes none at the last part. Null when the position is none.
    P<IString> nextToken(StringPosition& position, const char16_t* separator) const override;
    // Start with positionAt(0) and call until the result is null. For "a,b" and "," the first call
    // gives "a" and moves to "b", the second gives "b" and sets the position to none, and the
    // third gives null. The progress lives in the caller's variable and not in the string, so
    // several loops can run over one string at once.
    P<IString> nextToken(StringPosition& position, const char* separator) const override;
    P<IString> nextToken(StringPosition& position, const IString* separator) const override;
    // The position is a non-const reference, so a temporary such as the result of positionAt
    // cannot be passed directly; it needs a variable.
    P<IString> nextToken(StringPosition& position, CodePoint separator) const override;
    // A letter used as separator splits at both of its forms: with "x", "1X2" gives "1" and then
    // "2".
    P<IString> nextTokenNoCase(StringPosition& position, const char16_t* separator) const override;
    P<IString> nextTokenNoCase(StringPosition& position, const char* separator) const override;
    P<IString> nextTokenNoCase(StringPosition& position, const IString* separator) const override;
    P<IString> nextTokenNoCase(StringPosition& position, CodePoint separator) const override;

    // As nextToken with any text of the list (character of the set) separating.
    P<IString> nextTokenOf(StringPosition& position, const TTextArray<char16_t>& texts,
                           int* matchIndex = nullptr) const override;
    // matchIndex serves to tell which text of the list ended the part, which matters when the
    // separators have different meanings.
    P<IString> nextTokenOf(StringPosition& position, const TTextArray<char>& texts,
                           int* matchIndex = nullptr) const override;
    P<IString> nextTokenOf(StringPosition& position, const TTextArray<IString>& texts,
                           int* matchIndex = nullptr) const override;
    // Each character of the set separates by itself. "a, b" with the set ", " gives "a", an empty
    // part and "b", while nextToken with the text ", " gives just "a" and "b".
    P<IString> nextTokenOf(StringPosition& position, const TTextRef<char16_t>& set,
                           int* matchIndex = nullptr) const override;
    P<IString> nextTokenOf(StringPosition& position, const TTextRef<char>& set,
                           int* matchIndex = nullptr) const override;
    P<IString> nextTokenOf(StringPosition& position, const TTextRef<unsigned int>& set,
                           int* matchIndex = nullptr) const override;
    // One position variable can be passed to different token methods in turn, as it holds the
    // whole state of the walk; a none left by any of them ends the walk for the others too.
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<char16_t>& texts,
                                 int* matchIndex = nullptr) const override;
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<char>& texts,
                                 int* matchIndex = nullptr) const override;
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextArray<IString>& texts,
                                 int* matchIndex = nullptr) const override;
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<char16_t>& set,
                                 int* matchIndex = nullptr) const override;
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<char>& set,
                                 int* matchIndex = nullptr) const override;
    P<IString> nextTokenOfNoCase(StringPosition& position, const TTextRef<unsigned int>& set,
                                 int* matchIndex = nullptr) const override;

    // Occurrences, left to right, not overlapping.
    int count(const char16_t* text) const override;
    // As matches do not overlap, "aa" occurs once in "aaa" and twice in "aaaa".
    int count(const char* text) const override;
    int count(const IString* text) const override;
    // Counts characters and not bytes, so an "é" that takes two bytes in UTF-8 adds one.
    int count(CodePoint c) const override;
    // Gives at least as many single characters as count does, since the other case of a letter is
    // included.
    int countNoCase(const char16_t* text) const override;
    int countNoCase(const char* text) const override;
    int countNoCase(const IString* text) const override;
    int countNoCase(CodePoint c) const override;

    // Occurrences of any text of the list (character of the set).
    int countAnyOf(const TTextArray<char16_t>& texts) const override;
    int countAnyOf(const TTextArray<char>& texts) const override;
    int countAnyOf(const TTextArray<IString>& texts) const override;
    // With the set ",;" the text "a,b;c" gives 2. The result is a total and does not tell how the
    // matches are spread over the set.
    int countAnyOf(const TTextRef<char16_t>& set) const override;
    int countAnyOf(const TTextRef<char>& set) const override;
    int countAnyOf(const TTextRef<unsigned int>& set) const override;
    // A list that names both cases of a text gains nothing here, because one spelling already
    // covers them.
    int countAnyOfNoCase(const TTextArray<char16_t>& texts) const override;
    int countAnyOfNoCase(const TTextArray<char>& texts) const override;
    int countAnyOfNoCase(const TTextArray<IString>& texts) const override;
    int countAnyOfNoCase(const TTextRef<char16_t>& set) const override;
    int countAnyOfNoCase(const TTextRef<char>& set) const override;
    int countAnyOfNoCase(const TTextRef<unsigned int>& set) const override;

    // Views without the repetitions of the code point at the ends.
    P<IString> trim(CodePoint c) const override;
    // Both forms of a letter go, in whatever mixture: "xXaxX" trimmed by "x" gives "a".
    P<IString> trimNoCase(CodePoint c) const override;
    // Only the beginning is touched: "--a-b--" trimmed by "-" gives "a-b--", and the hyphen inside
    // stays in the two-sided trim as well.
    P<IString> trimLeft(CodePoint c) const override;
    P<IString> trimLeftNoCase(CodePoint c) const override;
    // As a view that leaves out characters at the end, the result can be followed by those
    // characters and not by a terminator.
    P<IString> trimRight(CodePoint c) const override;
    P<IString> trimRightNoCase(CodePoint c) const override;

    // Views without the characters of the set at the ends.
    P<IString> trimAnyOf(const TTextRef<char16_t>& set) const override;
    // Mixed characters go in one pass. From "- -a" the set " -" leaves "a", but trimLeft by the
    // space and then by the hyphen leaves " -a", because the space is not in front at first.
    P<IString> trimAnyOf(const TTextRef<char>& set) const override;
    P<IString> trimAnyOf(const TTextRef<unsigned int>& set) const override;
    // A set without letters gives the same result here as in trimAnyOf.
    P<IString> trimAnyOfNoCase(const TTextRef<char16_t>& set) const override;
    P<IString> trimAnyOfNoCase(const TTextRef<char>& set) const override;
    P<IString> trimAnyOfNoCase(const TTextRef<unsigned int>& set) const override;
    // The end of the text stays as it is, so this can strip an indent and keep trailing blanks.
    P<IString> trimLeftAnyOf(const TTextRef<char16_t>& set) const override;
    P<IString> trimLeftAnyOf(const TTextRef<char>& set) const override;
    P<IString> trimLeftAnyOf(const TTextRef<unsigned int>& set) const override;
    P<IString> trimLeftAnyOfNoCase(const TTextRef<char16_t>& set) const override;
    P<IString> trimLeftAnyOfNoCase(const TTextRef<char>& set) const override;
    P<IString> trimLeftAnyOfNoCase(const TTextRef<unsigned int>& set) const override;
    // The counterpart for the end, for instance to take "\r\n" off a line in either order and
    // number.
    P<IString> trimRightAnyOf(const TTextRef<char16_t>& set) const override;
    P<IString> trimRightAnyOf(const TTextRef<char>& set) const override;
    P<IString> trimRightAnyOf(const TTextRef<unsigned int>& set) const override;
    P<IString> trimRightAnyOfNoCase(const TTextRef<char16_t>& set) const override;
    P<IString> trimRightAnyOfNoCase(const TTextRef<char>& set) const override;
    P<IString> trimRightAnyOfNoCase(const TTextRef<unsigned int>& set) const override;

    // Every occurrence replaced; this string itself when nothing matches.
    P<IString> replaceAll(const char16_t* what, const char16_t* with) const override;
    // Both arguments have the same type, so swapping them compiles and replaces the wrong text.
    // The result can be this very string and not a new one, so compare contents, not pointers,
    // unless the question is whether anything matched.
    P<IString> replaceAll(const char* what, const char* with) const override;
    P<IString> replaceAll(const IString* what, const IString* with) const override;
    // One character takes the place of one, so the length in characters stays the same, while the
    // data size can change when the two need different numbers of bytes.
    P<IString> replaceAll(CodePoint what, CodePoint with) const override;
    // Matches other spellings too, so this string comes back unchanged only when the text occurs
    // in no mixture of cases.
    P<IString> replaceAllNoCase(const char16_t* what, const char16_t* with) const override;
    P<IString> replaceAllNoCase(const char* what, const char* with) const override;
    P<IString> replaceAllNoCase(const IString* what, const IString* with) const override;
    P<IString> replaceAllNoCase(CodePoint what, CodePoint with) const override;

    // Every occurrence of any text of the list replaced by one replacement.
    P<IString> replaceAnyOf(const TTextArray<char16_t>& texts, const char16_t* with) const override;
    // Different texts get the same replacement, so afterwards it can no longer be seen which of
    // them stood there. Replacements that differ need a call for each.
    P<IString> replaceAnyOf(const TTextArray<char>& texts, const char* with) const override;
    P<IString> replaceAnyOf(const TTextArray<IString>& texts, const IString* with) const override;

    // Every character of the set replaced.
    P<IString> replaceCharsOf(const TTextRef<char16_t>& set, const IString* with) const override;
    // The replacement is an IString whatever the type of the set, and it may be longer than the
    // character it replaces: "a,b" with the set "," and the text "--" becomes "a--b".
    P<IString> replaceCharsOf(const TTextRef<char>& set, const IString* with) const override;
    P<IString> replaceCharsOf(const TTextRef<unsigned int>& set, const IString* with) const override;
    // Replaces one character by one, so character indexes into this string still fit the result,
    // which is not so in the forms that take a text.
    P<IString> replaceCharsOf(const TTextRef<char16_t>& set, CodePoint with) const override;
    P<IString> replaceCharsOf(const TTextRef<char>& set, CodePoint with) const override;
    P<IString> replaceCharsOf(const TTextRef<unsigned int>& set, CodePoint with) const override;
    // The list and the replacement share one text type, so mixed types have to be converted before
    // the call.
    P<IString> replaceAnyOfNoCase(const TTextArray<char16_t>& texts, const char16_t* with) const override;
    P<IString> replaceAnyOfNoCase(const TTextArray<char>& texts, const char* with) const override;
    P<IString> replaceAnyOfNoCase(const TTextArray<IString>& texts, const IString* with) const override;
    P<IString> replaceCharsOfNoCase(const TTextRef<char16_t>& set, const IString* with) const override;
    P<IString> replaceCharsOfNoCase(const TTextRef<char>& set, const IString* with) const override;
    P<IString> replaceCharsOfNoCase(const TTextRef<unsigned int>& set, const IString* with) const override;
    // A letter in the set stands for both of its cases, so the set "a" also replaces "A", and both
    // turn into the same character.
    P<IString> replaceCharsOfNoCase(const TTextRef<char16_t>& set, CodePoint with) const override;
    P<IString> replaceCharsOfNoCase(const TTextRef<char>& set, CodePoint with) const override;
    P<IString> replaceCharsOfNoCase(const TTextRef<unsigned int>& set, CodePoint with) const override;

    // Mapped through the case tables; this string itself when nothing changes.
    P<IString> toLowerCase() const override;
    // Returning this string itself does no harm to the caller, because the methods here give no
    // way to change a string in place.
    P<IString> toUpperCase() const override;

    // True only for the shared null strings.
    bool isNull() const override;

    // The encoding's four-character tag.
    std::uint32_t getEncodingId() const override;
    // Answers from the tag alone, so a caller that only wants to compare encodings needs no
    // reference to the encoding object.
    bool hasEncoding(std::uint32_t tag) const override;

    // The encoding, with a reference added.
    P<ICharEncoding> getEncoding() const override;
    // Counts characters, while getDataSize counts bytes: "é" in UTF-8 has length 1 and data size
    // 2. Sizes for copying memory must come from getDataSize.
    int getLength() const override;
    // Empty and null are different questions: an ordinary string without characters is empty, yet
    // isNull gives false for it.
    bool isEmpty() const override;

    // An encoded zero character follows the data.
    bool isZeroTerminated() const override;

    // This string when zero-terminated, else a zero-terminated copy.
    P<IString> toZeroTerminated() const override;

    // The first code unit.
    const void* getData() const override;

    // Bytes of text, terminator not counted.
    int getDataSize() const override;

private:
    // Points to const bytes because the buffer may belong to someone else. The bytes are unsigned,
    // so values from 0x80 up stay positive when widened for decoding. None of the plain members
    // has an initializer here, so each constructor has to set them.
    const unsigned char* m_data;
    // In bytes, without the terminator. The 32-bit signed type limits a text to 2,147,483,647
    // bytes.
    std::int32_t m_byteSize;
    // Kept as a flag because a view or a borrowed piece may have other text right behind its last
    // character, and reading there to find out could leave the buffer.
    bool m_zeroTerminated;
    // The pointer alone does not show whether the data was copied, adopted or borrowed; this flag
    // keeps the difference for the end of the string's life.
    bool m_ownsData;
    // Gives the bytes their meaning, so it has to live as long as they are read; the handle held
    // here sees to that.
    P<ICharEncoding> m_encoding;
    // Stands after the data, size and encoding, because members are initialized in order of
    // declaration and a count made by decoding needs those three first.
    std::int32_t m_charCount;
};

} // namespace orvo
