// Comparison, search and counting over code points. Plain scans: text search
// tries every start character.

#include "CaseMapping.h"
#include "CodePointCursor.h"
#include "StringAlgorithms.h"
#include "orvo/CString.h"

#include <cwchar>
#include <string>
#include <vector>

namespace orvo {

namespace detail {

namespace {

// Compares, finds and counts text by decoding both sides to code points, so the two texts may be
// in different encodings. The public overloads turn their arguments into spans or lists and call
// the functions in the detail namespace; those with an int start look up its byte offset first.
// Forward text search is done by findTextIn, and the last-match search, the list searches and
// CSeparatorFinder are built on it. CSeparatorFinder also drives counting, tokenising and
// replacing, whose loops rely on it not reporting empty matches. A failed search gives the
// position none, and a match index of -1 where one is asked for.
bool same(CodePoint a, CodePoint b, bool noCase)
{
    return a == b || (noCase && equalNoCase(a, b));
}

// Prepares a text for wcscoll, which takes wide strings and no lengths. Lowering the letters here
// is how collation ignores case, as the comparison itself has no such option.
std::wstring wideOf(const TextSpan& text, bool lowerCase)
{
    std::wstring wide;
    CCodePointCursor cursor(text);
    CodePoint c;
    while (cursor.next(c)) {
        wide.push_back(static_cast<wchar_t>(lowerCase ? toLowerCaseChar(c) : c));
    }
    return wide;
}

} // namespace

// A negative length in a span means that it has not been counted yet, and then the whole text is
// decoded to count it. Loops should therefore keep the result, as CSeparatorFinder does for its
// text.
int lengthOf(const TextSpan& text)
{
    return text.length >= 0 ? text.length : text.encoding->countChars(text.data, text.size, 0);
}

// Steps n characters forward by decoding them, which keeps index and offset in step. In UTF-8
// "äbc", two steps from the start lead to index 2, offset 3. A step count of 0 returns the
// position unchanged.
StringPosition advance(const TextSpan& text, StringPosition p, int n)
{
    int offset = p.offset;
    CodePoint c;
    for (int i = 0; i < n; ++i) {
        int after = text.encoding->decodeChar(c, text.data, text.size, offset);
        if (after < 0) {
            // Decoding stopped early, at the end of the text for instance. The position reached is
            // returned with the number of steps really made, so its index is not ahead of its
            // offset.
            return StringPosition(p.index + i, offset);
        }
        offset = after;
    }
    return StringPosition(p.index + n, offset);
}

// Decodes the set once, so that testing a character needs no further decoding. Members keep their
// order and duplicates, because find reports a place in this list.
CharSet::CharSet(const TextSpan& set)
{
    // Returns before a cursor is made, since an absent set has no data to decode. CSeparatorFinder
    // depends on this, as it passes a blank span for separators that are not sets. Without
    // members, find matches nothing.
    if (!set.data || set.size == 0) {
        return;
    }
    CCodePointCursor cursor(set);
    CodePoint c;
    while (cursor.next(c)) {
        m_members.push_back(c);
    }
}

// A linear search that gives the first place, so for a duplicate the earlier one is reported. When
// case is ignored, the set "Aa" reports 0 for "a", because "A" comes first and already matches.
int CharSet::find(CodePoint c, bool noCase) const
{
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (same(c, m_members[i], noCase)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns -1, 0 or 1 for this text from start against other. A negative count compares without a
// limit, and prefix accepts other ending first. For "abcd" against "ab" the result is 1 without a
// limit, 0 with prefix, 0 with a count of 2, and 1 with a count of 3, because "c" then has no
// partner. A count of 0 is equal at once.
int compareText(const TextSpan& self, StringPosition start, const TextSpan& other, int count, bool prefix,
                bool noCase)
{
    CCodePointCursor mine(self, start, true);
    CCodePointCursor theirs(other);
    CLowerCaseMap lower;
    int i = 0;
    while (count < 0 || i < count) {
        CodePoint b;
        // The other text is read first on purpose. When it ends, nothing has been taken from this
        // text yet, so the check at the bottom still sees the next character.
        if (!theirs.next(b)) {
            break;
        }
        CodePoint a;
        if (!mine.next(a)) {
            // This text ended while the other still has characters, which makes it the smaller
            // one. That holds with prefix too: "ab" does not start with "abc".
            return -1;
        }
        if (a != b) {
            // Lower-casing is put off until two characters differ, as equal ones need no mapping.
            // The order is then that of the lower-cased code points: ignoring case, "B" sorts
            // after "a", though its own code is smaller.
            if (noCase) {
                a = lower(a);
                b = lower(b);
            }
            if (a != b) {
                return a < b ? -1 : 1;
            }
        }
        ++i;
    }
    // Reaching the limit settles the result as equal, before it is asked whether this text goes
    // on. Otherwise comparing a part of a longer string would give 1.
    if (count >= 0 && i == count) {
        return 0;
    }
    if (prefix) {
        return 0;
    }
    CodePoint a;
    // The other text is used up, so the result depends on whether this one has a character left:
    // "abc" against "ab" gives 1, "ab" against "ab" gives 0.
    return mine.next(a) ? 1 : 0;
}

bool equalsText(const TextSpan& self, StringPosition start, const TextSpan& other, int count, bool noCase)
{
    // Answers without decoding when the other text is known to be longer than what is left here.
    // With a limit this would be wrong, as only the first count characters matter: "ab" equals
    // "abc" for a count of 2. A shorter text is left to the full comparison.
    if (count < 0 && other.length >= 0 && start.index >= 0 && other.length > self.length - start.index) {
        return false;
    }
    return compareText(self, start, other, count, false, noCase) == 0;
}

bool endsWithText(const TextSpan& self, const TextSpan& other, bool noCase)
{
    // Both lengths are needed in characters, because the comparison starts n characters before the
    // end. Byte sizes would not do, as the two texts can have different encodings.
    int n = lengthOf(other);
    int length = lengthOf(self);
    if (n > length) {
        return false;
    }
    // The start is built from index and matching byte offset: for "report.txt" and ".txt" it is
    // index 6. An empty text gives the end as start and a count of 0, so every string ends with
    // it.
    StringPosition from(length - n, self.encoding->getCharPosition(self.data, self.size, length - n));
    return compareText(self, from, other, n, false, noCase) == 0;
}

// Orders by the rules of the C library's current locale, unlike compareText, which goes by code
// point values. The result can therefore change with the locale, and its size means nothing beyond
// the sign.
int collateText(const TextSpan& self, const TextSpan& other, bool noCase)
{
    std::wstring a = wideOf(self, noCase);
    std::wstring b = wideOf(other, noCase);
    return std::wcscoll(a.c_str(), b.c_str());
}

StringPosition findCharIn(const TextSpan& self, StringPosition start, CodePoint c, bool noCase)
{
    // A start with a negative index gives no match, so the result of an earlier failed search can
    // be passed on as it is.
    if (start.index < 0) {
        return StringPosition::none();
    }
    CCodePointCursor cursor(self, start, true);
    CodePoint x;
    while (cursor.next(x)) {
        if (same(x, c, noCase)) {
            // After a forward step the cursor's position is that of the character just read, not
            // of the one behind it, so it can be returned directly.
            return cursor.position();
        }
    }
    return StringPosition::none();
}

namespace {

// The code points of a searched text, decoded once (lower-cased when case
// is ignored); short texts stay on the stack.
class CPattern {
public:
    // Lowering the pattern here means that the scan has to lower only the searched string, and
    // each pattern character is mapped once, however many starts are tried.
    CPattern(const TextSpan& text, bool noCase)
    {
        CLowerCaseMap lower;
        CCodePointCursor cursor(text);
        CodePoint c;
        while (cursor.next(c)) {
            if (noCase) {
                c = lower(c);
            }
            if (m_count < kInline) {
                m_inline[m_count] = c;
            } else {
                if (m_count == kInline) {
                    // On the 65th character, the 64 held so far move to the heap, so that the
                    // pattern is one unbroken array in either case. From then on new characters go
                    // to the heap alone, and the inline copy is no longer read.
                    m_heap.assign(m_inline, m_inline + kInline);
                }
                m_heap.push_back(c);
            }
            ++m_count;
        }
    }

    int size() const { return m_count; }
    // Must use the same bound as the constructor: exactly 64 characters are still inline, and 65
    // or more are all on the heap. The pointer refers to this object's storage, so the pattern
    // must outlive its use.
    const CodePoint* data() const { return m_count > kInline ? m_heap.data() : m_inline; }

private:
    static constexpr int kInline = 64;
    CodePoint m_inline[kInline];
    std::vector<CodePoint> m_heap;
    int m_count = 0;
};

} // namespace

// Scans this string in batches for the pattern's first code point and checks
// the rest of the pattern from there: within the batch first, then with a
// cursor when the match runs past it.
StringPosition findTextIn(const TextSpan& self, StringPosition start, const TextSpan& text, bool noCase)
{
    if (start.index < 0) {
        return StringPosition::none();
    }
    int length = lengthOf(self);
    // Rejects a text that can't fit before decoding it. A text of unknown length skips this test
    // and is caught in the loop, once the pattern has been counted.
    if (text.length >= 0 && text.length > length - start.index) {
        return StringPosition::none();
    }
    CPattern pattern(text, noCase);
    const int m = pattern.size();
    // An empty text is found right at the start. Callers that step on by the length of the match
    // must rule this case out themselves, which CSeparatorFinder does.
    if (m == 0) {
        return start;
    }
    const CodePoint* sought = pattern.data();
    CLowerCaseMap lower;
    CodePoint batch[CCodePointCursor::kBatchSize];
    // One slot more than characters, because the offset behind the batch is stored after the
    // offsets of its characters.
    int offsets[CCodePointCursor::kBatchSize + 1];
    int index = start.index;
    int offset = start.offset;
    // On each round index and offset name the same character, the first one not yet tried as a
    // start. Both move on together at the bottom.
    while (index < length) {
        int remaining = length - index;
        if (remaining < m) {
            return StringPosition::none();
        }
        int wanted = remaining < CCodePointCursor::kBatchSize ? remaining : CCodePointCursor::kBatchSize;
        int count = 0;
        int after = self.encoding->decodeChars(batch, wanted, count, self.data, self.size, offset, offsets);
        // Nothing could be decoded although characters should remain. Without this exit index
        // would stay the same and the loop would not end.
        if (count == 0) {
            break;
        }
        offsets[count] = after;
        // The batch is lowered as a whole because the pattern already is, so the comparisons below
        // are plain equality tests.
        if (noCase) {
            for (int i = 0; i < count; ++i) {
                batch[i] = lower(batch[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (batch[i] != sought[0]) {
                continue;
            }
            // Too few characters remain for the pattern from here, and later starts have fewer
            // still, so the whole search ends and not just this attempt.
            if (length - (index + i) < m) {
                return StringPosition::none(); // this string ends during the comparison
            }
            // The first character is known to match, so the comparison starts at the second. For
            // "ab" in "aab", the try at 0 fails on the second "a" and the try at 1 succeeds. A
            // pattern of one character skips both loops.
            int j = 1;
            int k = i + 1;
            while (j < m && k < count && batch[k] == sought[j]) {
                ++j;
                ++k;
            }
            // All characters compared so far agree, but the batch is used up, so the match may go
            // on in text not decoded yet. A mismatch inside the batch leaves k below count and
            // does not come here.
            if (j < m && k == count) {
                CCodePointCursor rest(self, StringPosition(index + count, after), true);
                CodePoint c;
                // The cursor reads from the string again, not from the lowered batch, so each
                // character has to be lowered here. The batch itself stays as it is, and after a
                // failure the next start in it can be tried.
                while (j < m && rest.next(c) && (noCase ? lower(c) : c) == sought[j]) {
                    ++j;
                }
            }
            if (j == m) {
                // The offset comes from the table filled while decoding, so no second pass is
                // needed to find the byte at which the match starts.
                return StringPosition(index + i, offsets[i]);
            }
        }
        index += count;
        // Moves to the first character behind the batch. Starts near its end have already been
        // followed past it, so the batches need not overlap.
        offset = after;
    }
    return StringPosition::none();
}

// Finds the last match that begins at or before start; the match itself may reach beyond it. It
// searches forwards and keeps the latest hit, so its cost grows with the matches in front of the
// result.
StringPosition findLastTextIn(const TextSpan& self, StringPosition start, const TextSpan& text, bool noCase)
{
    int n = lengthOf(text);
    int length = lengthOf(self);
    // The last place where the text still fits. In "abab" with "ab" that is 2; a start of 1 lowers
    // it to 1, and the match at 0 is the result.
    int latest = length - n;
    if (!start.isNone() && start.index < latest) {
        latest = start.index;
    }
    // Negative when the text is longer than this string, so there is no place for it.
    if (latest < 0) {
        return StringPosition::none();
    }
    // Only an empty text can begin at the very end, and the end is its last occurrence. The
    // position is known, so nothing has to be searched.
    if (latest == length) {
        return StringPosition(length, self.size);
    }
    StringPosition best = StringPosition::none();
    StringPosition from = StringPosition::start();
    for (;;) {
        StringPosition p = findTextIn(self, from, text, noCase);
        if (p.isNone() || p.index > latest) {
            break;
        }
        best = p;
        // No later match would be accepted, so the search can stop here and save a scan of what
        // follows.
        if (p.index == latest) {
            break;
        }
        // Moves on by one character and not by the length of the match, so overlapping matches are
        // seen too: "aa" in "aaaa" is found at 0, 1 and 2, and the result is 2.
        from = advance(self, p, 1);
    }
    return best;
}

namespace {

// Origin of a backward walk that includes the character at the start.
StringPosition backwardOrigin(const TextSpan& self, StringPosition start)
{
    // The position none makes a backward cursor begin at the end of the string. A start at or past
    // the end is treated the same way, as there is no character there to step over.
    if (start.isNone() || start.index >= lengthOf(self)) {
        return StringPosition::none();
    }
    // A backward cursor yields the character before its origin, so the origin lies one step behind
    // start. For start 2 it is 3, and the first character read is the one at 2.
    return advance(self, start, 1);
}

// The last character at or before the start for which test gives true.
template <class Test> StringPosition findLastMatching(const TextSpan& self, StringPosition start, Test test)
{
    if (self.encoding->canDecodeBackward()) {
        CCodePointCursor cursor(self, backwardOrigin(self, start), false);
        CodePoint c;
        while (cursor.next(c)) {
            if (test(c)) {
                return cursor.position();
            }
        }
        return StringPosition::none();
    }
    // Forward scan for encodings that cannot decode backwards.
    StringPosition last = StringPosition::none();
    CCodePointCursor cursor(self);
    CodePoint c;
    while (cursor.next(c)) {
        StringPosition p = cursor.position();
        // The character at start itself is still tested, and the scan ends at the first one behind
        // it, which matches the range of the backward walk.
        if (!start.isNone() && p.index > start.index) {
            break;
        }
        if (test(c)) {
            // Overwritten by each later hit, so the last one remains. The test may thus run
            // successfully several times, which findLastOfSet has to allow for.
            last = p;
        }
    }
    return last;
}

} // namespace

StringPosition findLastCharIn(const TextSpan& self, StringPosition start, CodePoint c, bool noCase)
{
    return findLastMatching(self, start, [&](CodePoint x) { return same(x, c, noCase); });
}

// Searches for each entry on its own and keeps the earliest hit. In "xaby" with the entries "b",
// "ab" and "a", the hits are 2, 1 and 1, so the result is position 1 with match index 1.
StringPosition findFirstOfList(const TextSpan& self, StringPosition start, const TextList& list, bool noCase,
                               int* matchIndex)
{
    StringPosition best = StringPosition::none();
    int bestIndex = -1;
    for (int i = 0; i < list.count; ++i) {
        StringPosition p = findTextIn(self, start, list.at(i), noCase);
        // The strict comparison lets the entry listed first win when two start at the same place.
        // An empty entry is found at start, so no later hit can beat it.
        if (!p.isNone() && (best.isNone() || p.index < best.index)) {
            best = p;
            bestIndex = i;
        }
    }
    if (matchIndex) {
        *matchIndex = bestIndex;
    }
    return best;
}

StringPosition findFirstOfSet(const TextSpan& self, StringPosition start, const TextSpan& set, bool noCase,
                              int* matchIndex)
{
    // Set first, so that the early return and an unsuccessful scan both leave -1. The pointer may
    // be null when the caller does not need the index.
    if (matchIndex) {
        *matchIndex = -1;
    }
    if (start.index < 0) {
        return StringPosition::none();
    }
    // Decoded once before the scan, so that each character of the string is checked against ready
    // code points. The string is read one time, whatever the size of the set.
    CharSet members(set);
    CCodePointCursor cursor(self, start, true);
    CodePoint c;
    while (cursor.next(c)) {
        int member = members.find(c, noCase);
        if (member >= 0) {
            if (matchIndex) {
                *matchIndex = member;
            }
            return cursor.position();
        }
    }
    return StringPosition::none();
}

// Counterpart of findFirstOfList that keeps the hit with the greatest index. Entries are compared
// by where they begin: in "abab", "ab" is last found at 2 and "b" at 3, so "b" wins.
StringPosition findLastOfList(const TextSpan& self, StringPosition start, const TextList& list, bool noCase,
                              int* matchIndex)
{
    StringPosition best = StringPosition::none();
    int bestIndex = -1;
    for (int i = 0; i < list.count; ++i) {
        StringPosition p = findLastTextIn(self, start, list.at(i), noCase);
        // Again strict, so with equal positions the earlier entry of the list is reported, as in
        // the forward search.
        if (!p.isNone() && (best.isNone() || p.index > best.index)) {
            best = p;
            bestIndex = i;
        }
    }
    if (matchIndex) {
        *matchIndex = bestIndex;
    }
    return best;
}

StringPosition findLastOfSet(const TextSpan& self, StringPosition start, const TextSpan& set, bool noCase,
                             int* matchIndex)
{
    CharSet members(set);
    int member = -1;
    StringPosition p = findLastMatching(self, start, [&](CodePoint c) {
        int m = members.find(c, noCase);
        if (m >= 0) {
            // findLastMatching returns just a position, so the place in the set is carried out
            // through this variable. In a forward scan it is overwritten at each hit, in step with
            // the position, so both describe the same character at the end.
            member = m;
            return true;
        }
        return false;
    });
    if (matchIndex) {
        *matchIndex = p.isNone() ? -1 : member;
    }
    return p;
}

// ---- Separators ----

CSeparatorFinder::CSeparatorFinder(const TextSpan& self, const Separator& separator, bool noCase)
    : m_self(self), m_separator(separator), m_noCase(noCase),
      m_set(separator.kind == Separator::kSet ? separator.text : TextSpan{})
{
    // Counted once here because findFrom is called again for each match. The entries of a list are
    // measured during the search instead.
    if (separator.kind == Separator::kText) {
        m_textLength = lengthOf(separator.text);
    }
}

// Tests one character without searching, which is what trimming needs. The member is written in
// any case: 0 for a single character, even if it differs, and -1 for a character outside the set,
// so the return value is what decides.
bool CSeparatorFinder::matchesChar(CodePoint c, int* member) const
{
    if (m_separator.kind == Separator::kChar) {
        *member = 0;
        return same(c, m_separator.c, m_noCase);
    }
    *member = m_set.find(c, m_noCase);
    return *member >= 0;
}

// Finds the first separator at or after start and gives its position, its length in characters and
// which one it was. A match is at least one character long, so a caller that continues behind it
// always gets further.
Match CSeparatorFinder::findFrom(StringPosition start) const
{
    Match match;
    if (start.index < 0) {
        return match;
    }
    switch (m_separator.kind) {
    case Separator::kChar:
    case Separator::kSet: {
        CCodePointCursor cursor(m_self, start, true);
        CodePoint c;
        int member;
        while (cursor.next(c)) {
            if (matchesChar(c, &member)) {
                match.position = cursor.position();
                match.length = 1;
                match.index = member;
                break;
            }
        }
        break;
    }
    case Separator::kText:
        // An empty text is skipped, because findTextIn would find it at start with a length of 0,
        // and the loops in countSeparators and replaceEvery would stay in the same place.
        if (m_textLength > 0) {
            match.position = findTextIn(m_self, start, m_separator.text, m_noCase);
            match.length = m_textLength;
            match.index = 0;
        }
        break;
    case Separator::kList:
        for (int i = 0; i < m_separator.list.count; ++i) {
            TextSpan entry = m_separator.list.at(i);
            int n = lengthOf(entry);
            // Left out for the same reason as an empty text, but the other entries are still
            // searched. The index i keeps counting it, so a reported index fits the caller's list.
            if (n == 0) {
                continue;
            }
            StringPosition p = findTextIn(m_self, start, entry, m_noCase);
            // The earliest match wins, and at the same place the entry listed first, not the
            // longest. With "a" and "ab" in this order, the match in "xab" is "a" with length 1.
            if (!p.isNone() && (match.position.isNone() || p.index < match.position.index)) {
                match.position = p;
                match.length = n;
                match.index = i;
            }
        }
        break;
    }
    // The text case fills in length and index before it is known whether anything was found.
    // Starting from a fresh Match again gives a failed search the same result for all kinds of
    // separators.
    if (match.position.isNone()) {
        match = Match();
    }
    return match;
}

// ---- Counting ----

int countChar(const TextSpan& self, CodePoint c, bool noCase)
{
    int count = 0;
    // Counts directly instead of going through the finder, as a single character needs neither a
    // match length nor a restart behind each hit.
    CCodePointCursor cursor(self);
    CodePoint x;
    while (cursor.next(x)) {
        if (same(x, c, noCase)) {
            ++count;
        }
    }
    return count;
}

namespace {

// Counts matches that do not overlap, because the next search starts behind the last match: "aa"
// occurs 2 times in "aaaa", at 0 and 2. This agrees with the number of replacements replaceEvery
// makes for the same separator.
int countSeparators(const TextSpan& self, const Separator& separator, bool noCase)
{
    CSeparatorFinder finder(self, separator, noCase);
    int count = 0;
    StringPosition from = StringPosition::start();
    for (;;) {
        Match m = finder.findFrom(from);
        if (m.position.isNone()) {
            return count;
        }
        ++count;
        from = advance(self, m.position, m.length);
    }
}

} // namespace

// An empty text is counted 0 times.
int countText(const TextSpan& self, const TextSpan& text, bool noCase)
{
    // The zero for an empty text comes from the finder, which reports no match for it, and not
    // from a test here.
    return countSeparators(self, Separator::ofText(text), noCase);
}

// Occurrences of all entries add up, but a stretch of text is counted once: "ab" and "b" in "ab"
// give 1, since the search goes on behind "ab".
int countList(const TextSpan& self, const TextList& list, bool noCase)
{
    return countSeparators(self, Separator::ofList(list), noCase);
}

int countSet(const TextSpan& self, const TextSpan& set, bool noCase)
{
    return countSeparators(self, Separator::ofSet(set), noCase);
}

} // namespace detail

using detail::listOf;
using detail::spanOf;

// Three-way result by code point value. The count limits how many characters of the text are
// compared; a negative one compares to the end, so a longer rest of this string then counts as
// greater.
int CString::compareAt(const char16_t* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, false);
}

// Looks up the byte offset of the index and continues with the position overload. A caller that
// already has a position saves this lookup by passing it.
int CString::compareAt(const char16_t* text, int start, int count) const
{
    return compareAt(text, positionAt(start), count);
}

int CString::compareAt(const char* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, false);
}

int CString::compareAt(const char* text, int start, int count) const
{
    return compareAt(text, positionAt(start), count);
}

int CString::compareAt(const IString* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, false);
}

int CString::compareAt(const IString* text, int start, int count) const
{
    return compareAt(text, positionAt(start), count);
}

int CString::compareAtNoCase(const char16_t* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, true);
}

int CString::compareAtNoCase(const char16_t* text, int start, int count) const
{
    return compareAtNoCase(text, positionAt(start), count);
}

int CString::compareAtNoCase(const char* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, true);
}

int CString::compareAtNoCase(const char* text, int start, int count) const
{
    return compareAtNoCase(text, positionAt(start), count);
}

int CString::compareAtNoCase(const IString* text, StringPosition start, int count) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), count, false, true);
}

int CString::compareAtNoCase(const IString* text, int start, int count) const
{
    return compareAtNoCase(text, positionAt(start), count);
}

// Meant for an order shown to users, as it follows the locale. For an order that is the same
// everywhere, compareAt is the one to use.
int CString::collate(const char16_t* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), false);
}

int CString::collate(const char* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), false);
}

int CString::collate(const IString* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), false);
}

int CString::collateNoCase(const char16_t* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), true);
}

int CString::collateNoCase(const char* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), true);
}

int CString::collateNoCase(const IString* text) const
{
    return detail::collateText(spanOf(this), spanOf(text), true);
}

// Same outcome as compareAt giving 0, but a text that is known to be too long is rejected without
// decoding anything.
bool CString::equalsAt(const char16_t* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, false);
}

bool CString::equalsAt(const char16_t* text, int start, int count) const
{
    return equalsAt(text, positionAt(start), count);
}

bool CString::equalsAt(const char* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, false);
}

bool CString::equalsAt(const char* text, int start, int count) const
{
    return equalsAt(text, positionAt(start), count);
}

bool CString::equalsAt(const IString* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, false);
}

bool CString::equalsAt(const IString* text, int start, int count) const
{
    return equalsAt(text, positionAt(start), count);
}

bool CString::equalsAtNoCase(const char16_t* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, true);
}

bool CString::equalsAtNoCase(const char16_t* text, int start, int count) const
{
    return equalsAtNoCase(text, positionAt(start), count);
}

bool CString::equalsAtNoCase(const char* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, true);
}

bool CString::equalsAtNoCase(const char* text, int start, int count) const
{
    return equalsAtNoCase(text, positionAt(start), count);
}

bool CString::equalsAtNoCase(const IString* text, StringPosition start, int count) const
{
    return detail::equalsText(spanOf(this), start, spanOf(text), count, true);
}

bool CString::equalsAtNoCase(const IString* text, int start, int count) const
{
    return equalsAtNoCase(text, positionAt(start), count);
}

// The comparison has no limit and ends with the text, so what follows it in this string does not
// matter. An empty text therefore matches at the start.
bool CString::startsWithAt(const char16_t* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, false) == 0;
}

bool CString::startsWithAt(const char16_t* text, int start) const
{
    return startsWithAt(text, positionAt(start));
}

bool CString::startsWithAt(const char* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, false) == 0;
}

bool CString::startsWithAt(const char* text, int start) const
{
    return startsWithAt(text, positionAt(start));
}

bool CString::startsWithAt(const IString* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, false) == 0;
}

bool CString::startsWithAt(const IString* text, int start) const
{
    return startsWithAt(text, positionAt(start));
}

bool CString::startsWithAtNoCase(const char16_t* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, true) == 0;
}

bool CString::startsWithAtNoCase(const char16_t* text, int start) const
{
    return startsWithAtNoCase(text, positionAt(start));
}

bool CString::startsWithAtNoCase(const char* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, true) == 0;
}

bool CString::startsWithAtNoCase(const char* text, int start) const
{
    return startsWithAtNoCase(text, positionAt(start));
}

bool CString::startsWithAtNoCase(const IString* text, StringPosition start) const
{
    return detail::compareText(spanOf(this), start, spanOf(text), -1, true, true) == 0;
}

bool CString::startsWithAtNoCase(const IString* text, int start) const
{
    return startsWithAtNoCase(text, positionAt(start));
}

// Needs no start position, as the place to compare is worked out from the two lengths.
bool CString::endsWith(const char16_t* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), false);
}

bool CString::endsWith(const char* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), false);
}

bool CString::endsWith(const IString* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), false);
}

bool CString::endsWithNoCase(const char16_t* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), true);
}

bool CString::endsWithNoCase(const char* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), true);
}

bool CString::endsWithNoCase(const IString* text) const
{
    return detail::endsWithText(spanOf(this), spanOf(text), true);
}

StringPosition CString::findChar(CodePoint c, StringPosition start) const
{
    return detail::findCharIn(spanOf(this), start, c, false);
}

StringPosition CString::findChar(CodePoint c, int start) const
{
    return findChar(c, positionAt(start));
}

// An empty text is found at start itself, unlike in count, where it is counted 0 times.
StringPosition CString::find(const char16_t* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::find(const char16_t* text, int start) const
{
    return find(text, positionAt(start));
}

StringPosition CString::find(const char* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::find(const char* text, int start) const
{
    return find(text, positionAt(start));
}

StringPosition CString::find(const IString* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::find(const IString* text, int start) const
{
    return find(text, positionAt(start));
}

StringPosition CString::findCharNoCase(CodePoint c, StringPosition start) const
{
    return detail::findCharIn(spanOf(this), start, c, true);
}

StringPosition CString::findCharNoCase(CodePoint c, int start) const
{
    return findCharNoCase(c, positionAt(start));
}

StringPosition CString::findNoCase(const char16_t* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findNoCase(const char16_t* text, int start) const
{
    return findNoCase(text, positionAt(start));
}

StringPosition CString::findNoCase(const char* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findNoCase(const char* text, int start) const
{
    return findNoCase(text, positionAt(start));
}

StringPosition CString::findNoCase(const IString* text, StringPosition start) const
{
    return detail::findTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findNoCase(const IString* text, int start) const
{
    return findNoCase(text, positionAt(start));
}

// These overloads take whole texts. An empty entry in the list matches at start, whereas as a
// separator it would be ignored.
StringPosition CString::findFirstOf(const TTextArray<char16_t>& texts, StringPosition start,
                                    int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextArray<char16_t>& texts, int start, int* matchIndex) const
{
    return findFirstOf(texts, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOf(const TTextArray<char>& texts, StringPosition start,
                                    int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextArray<char>& texts, int start, int* matchIndex) const
{
    return findFirstOf(texts, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOf(const TTextArray<IString>& texts, StringPosition start,
                                    int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextArray<IString>& texts, int start, int* matchIndex) const
{
    return findFirstOf(texts, positionAt(start), matchIndex);
}

// The text is used as a set here, so a single character is enough for a match and matchIndex is
// its place in the set. To find the text as a whole, find is the one to call.
StringPosition CString::findFirstOf(const TTextRef<char16_t>& set, StringPosition start,
                                    int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextRef<char16_t>& set, int start, int* matchIndex) const
{
    return findFirstOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOf(const TTextRef<char>& set, StringPosition start, int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextRef<char>& set, int start, int* matchIndex) const
{
    return findFirstOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOf(const TTextRef<unsigned int>& set, StringPosition start,
                                    int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findFirstOf(const TTextRef<unsigned int>& set, int start, int* matchIndex) const
{
    return findFirstOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<char16_t>& texts, int start, int* matchIndex) const
{
    return findFirstOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<char>& texts, int start, int* matchIndex) const
{
    return findFirstOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextArray<IString>& texts, int start, int* matchIndex) const
{
    return findFirstOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<char16_t>& set, int start, int* matchIndex) const
{
    return findFirstOfNoCase(set, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<char>& set, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<char>& set, int start, int* matchIndex) const
{
    return findFirstOfNoCase(set, positionAt(start), matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                          int* matchIndex) const
{
    return detail::findFirstOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findFirstOfNoCase(const TTextRef<unsigned int>& set, int start, int* matchIndex) const
{
    return findFirstOfNoCase(set, positionAt(start), matchIndex);
}

// The start bounds where a match may begin. For "ab" in "abcab", a start of 3 gives 3 and a start
// of 2 gives 0. The position none searches the entire string.
StringPosition CString::findLast(const char16_t* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::findLast(const char16_t* text, int start) const
{
    return findLast(text, positionAt(start));
}

StringPosition CString::findLast(const char* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::findLast(const char* text, int start) const
{
    return findLast(text, positionAt(start));
}

StringPosition CString::findLast(const IString* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), false);
}

StringPosition CString::findLast(const IString* text, int start) const
{
    return findLast(text, positionAt(start));
}

// The character at start is included. Where the encoding can decode backwards, the walk begins
// there and stops at the first hit, so a match close to start is found quickly.
StringPosition CString::findLastChar(CodePoint c, StringPosition start) const
{
    return detail::findLastCharIn(spanOf(this), start, c, false);
}

StringPosition CString::findLastChar(CodePoint c, int start) const
{
    return findLastChar(c, positionAt(start));
}

StringPosition CString::findLastNoCase(const char16_t* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findLastNoCase(const char16_t* text, int start) const
{
    return findLastNoCase(text, positionAt(start));
}

StringPosition CString::findLastNoCase(const char* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findLastNoCase(const char* text, int start) const
{
    return findLastNoCase(text, positionAt(start));
}

StringPosition CString::findLastNoCase(const IString* text, StringPosition start) const
{
    return detail::findLastTextIn(spanOf(this), start, spanOf(text), true);
}

StringPosition CString::findLastNoCase(const IString* text, int start) const
{
    return findLastNoCase(text, positionAt(start));
}

StringPosition CString::findLastCharNoCase(CodePoint c, StringPosition start) const
{
    return detail::findLastCharIn(spanOf(this), start, c, true);
}

StringPosition CString::findLastCharNoCase(CodePoint c, int start) const
{
    return findLastCharNoCase(c, positionAt(start));
}

// The winner is the entry that begins last at or before start, and matchIndex tells which entry
// that was, or -1 without a match.
StringPosition CString::findLastOf(const TTextArray<char16_t>& texts, StringPosition start,
                                   int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextArray<char16_t>& texts, int start, int* matchIndex) const
{
    return findLastOf(texts, positionAt(start), matchIndex);
}

StringPosition CString::findLastOf(const TTextArray<char>& texts, StringPosition start, int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextArray<char>& texts, int start, int* matchIndex) const
{
    return findLastOf(texts, positionAt(start), matchIndex);
}

StringPosition CString::findLastOf(const TTextArray<IString>& texts, StringPosition start,
                                   int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextArray<IString>& texts, int start, int* matchIndex) const
{
    return findLastOf(texts, positionAt(start), matchIndex);
}

// For a set that holds a character twice, matchIndex is its first place, as in the forward search.
StringPosition CString::findLastOf(const TTextRef<char16_t>& set, StringPosition start, int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextRef<char16_t>& set, int start, int* matchIndex) const
{
    return findLastOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findLastOf(const TTextRef<char>& set, StringPosition start, int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextRef<char>& set, int start, int* matchIndex) const
{
    return findLastOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findLastOf(const TTextRef<unsigned int>& set, StringPosition start,
                                   int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), false, matchIndex);
}

StringPosition CString::findLastOf(const TTextRef<unsigned int>& set, int start, int* matchIndex) const
{
    return findLastOf(set, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<char16_t>& texts, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<char16_t>& texts, int start, int* matchIndex) const
{
    return findLastOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<char>& texts, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<char>& texts, int start, int* matchIndex) const
{
    return findLastOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<IString>& texts, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfList(spanOf(this), start, listOf(texts), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextArray<IString>& texts, int start, int* matchIndex) const
{
    return findLastOfNoCase(texts, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<char16_t>& set, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<char16_t>& set, int start, int* matchIndex) const
{
    return findLastOfNoCase(set, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<char>& set, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<char>& set, int start, int* matchIndex) const
{
    return findLastOfNoCase(set, positionAt(start), matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<unsigned int>& set, StringPosition start,
                                         int* matchIndex) const
{
    return detail::findLastOfSet(spanOf(this), start, spanOf(set), true, matchIndex);
}

StringPosition CString::findLastOfNoCase(const TTextRef<unsigned int>& set, int start, int* matchIndex) const
{
    return findLastOfNoCase(set, positionAt(start), matchIndex);
}

// Matches are counted without overlap, so the result can be lower than the number of places where
// find would succeed.
int CString::count(const char16_t* text) const
{
    return detail::countText(spanOf(this), spanOf(text), false);
}

int CString::count(const char* text) const
{
    return detail::countText(spanOf(this), spanOf(text), false);
}

int CString::count(const IString* text) const
{
    return detail::countText(spanOf(this), spanOf(text), false);
}

int CString::count(CodePoint c) const
{
    return detail::countChar(spanOf(this), c, false);
}

int CString::countNoCase(const char16_t* text) const
{
    return detail::countText(spanOf(this), spanOf(text), true);
}

int CString::countNoCase(const char* text) const
{
    return detail::countText(spanOf(this), spanOf(text), true);
}

int CString::countNoCase(const IString* text) const
{
    return detail::countText(spanOf(this), spanOf(text), true);
}

int CString::countNoCase(CodePoint c) const
{
    return detail::countChar(spanOf(this), c, true);
}

// At a place where several entries match, the one listed first decides how far the count moves on,
// so the order of the list can change the result: in "aba", "ab" and "ba" give 1, while "a" and
// "ba" give 2.
int CString::countAnyOf(const TTextArray<char16_t>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), false);
}

int CString::countAnyOf(const TTextArray<char>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), false);
}

int CString::countAnyOf(const TTextArray<IString>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), false);
}

// Each character of the string that is in the set counts once, however often the set holds it, so
// duplicates in the set do not change the result.
int CString::countAnyOf(const TTextRef<char16_t>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), false);
}

int CString::countAnyOf(const TTextRef<char>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), false);
}

int CString::countAnyOf(const TTextRef<unsigned int>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), false);
}

int CString::countAnyOfNoCase(const TTextArray<char16_t>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), true);
}

int CString::countAnyOfNoCase(const TTextArray<char>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), true);
}

int CString::countAnyOfNoCase(const TTextArray<IString>& texts) const
{
    return detail::countList(spanOf(this), listOf(texts), true);
}

// Members that differ only in case act as one here: with the set "aA", the text "aA" still gives
// 2, one for each of its characters.
int CString::countAnyOfNoCase(const TTextRef<char16_t>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), true);
}

int CString::countAnyOfNoCase(const TTextRef<char>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), true);
}

int CString::countAnyOfNoCase(const TTextRef<unsigned int>& set) const
{
    return detail::countSet(spanOf(this), spanOf(set), true);
}

} // namespace orvo
