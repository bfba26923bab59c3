#pragma once

// Internal: the workers behind the comparing, searching and editing string
// operations. They read every text through a TextSpan, so one worker serves
// all argument forms and all encodings.

#include "TextSpan.h"
#include "orvo/CString.h"

#include <vector>

namespace orvo::detail {

// ---- Comparison and search ----

int compareText(const TextSpan& self, StringPosition start, const TextSpan& other, int count, bool prefix,
                bool noCase);
bool equalsText(const TextSpan& self, StringPosition start, const TextSpan& other, int count, bool noCase);
bool endsWithText(const TextSpan& self, const TextSpan& other, bool noCase);
int collateText(const TextSpan& self, const TextSpan& other, bool noCase);

StringPosition findCharIn(const TextSpan& self, StringPosition start, CodePoint c, bool noCase);
StringPosition findTextIn(const TextSpan& self, StringPosition start, const TextSpan& text, bool noCase);
StringPosition findLastTextIn(const TextSpan& self, StringPosition start, const TextSpan& text, bool noCase);
StringPosition findLastCharIn(const TextSpan& self, StringPosition start, CodePoint c, bool noCase);
StringPosition findFirstOfList(const TextSpan& self, StringPosition start, const TextList& list, bool noCase,
                               int* matchIndex);
StringPosition findFirstOfSet(const TextSpan& self, StringPosition start, const TextSpan& set, bool noCase,
                              int* matchIndex);
StringPosition findLastOfList(const TextSpan& self, StringPosition start, const TextList& list, bool noCase,
                              int* matchIndex);
StringPosition findLastOfSet(const TextSpan& self, StringPosition start, const TextSpan& set, bool noCase,
                             int* matchIndex);

int countChar(const TextSpan& self, CodePoint c, bool noCase);
int countText(const TextSpan& self, const TextSpan& text, bool noCase);
int countList(const TextSpan& self, const TextList& list, bool noCase);
int countSet(const TextSpan& self, const TextSpan& set, bool noCase);

// Characters of a text measured by decoding (the span's length when known).
int lengthOf(const TextSpan& text);
// The position n characters after p.
StringPosition advance(const TextSpan& text, StringPosition p, int n);

// The code points of a character set, decoded once.
class CharSet {
public:
    explicit CharSet(const TextSpan& set);
    // The member index of c in the set, -1 when c is not in it.
    int find(CodePoint c, bool noCase) const;

private:
    std::vector<CodePoint> m_members;
};

// What separates, is trimmed or is replaced: one code point, a text, any text
// of a list, or any character of a set. Empty texts never match.
struct Separator {
    enum Kind { kChar, kText, kList, kSet };
    Kind kind = kChar;
    CodePoint c = 0;
    TextSpan text;
    TextList list;

    static Separator ofChar(CodePoint c)
    {
        Separator s;
        s.kind = kChar;
        s.c = c;
        return s;
    }
    static Separator ofText(const TextSpan& text)
    {
        Separator s;
        s.kind = kText;
        s.text = text;
        return s;
    }
    static Separator ofList(const TextList& list)
    {
        Separator s;
        s.kind = kList;
        s.list = list;
        return s;
    }
    static Separator ofSet(const TextSpan& set)
    {
        Separator s;
        s.kind = kSet;
        s.text = set;
        return s;
    }
};

struct Match {
    StringPosition position = StringPosition::none();
    int length = 0; // characters
    int index = -1; // list entry or set member
};

// Finds matches of a separator, left to right.
class CSeparatorFinder {
public:
    CSeparatorFinder(const TextSpan& self, const Separator& separator, bool noCase);
    Match findFrom(StringPosition start) const;
    // Only single characters (kChar, kSet): whether c matches, and which member.
    bool matchesChar(CodePoint c, int* member) const;

private:
    TextSpan m_self;
    const Separator& m_separator;
    bool m_noCase;
    int m_textLength = 0;
    CharSet m_set;
};

// ---- Editing ----

// One code point as a text.
class CodePointText {
public:
    explicit CodePointText(CodePoint c) : m_unit{c, 0} {}
    TextSpan span() const { return TextSpan{m_unit, 4, getUTF32Encoding(), 1}; }

private:
    unsigned int m_unit[2];
};

P<IString> sliceOf(const CString* string, StringPosition from, StringPosition to);
P<IString> replaceRangeIn(const CString* string, StringPosition start, int count, const TextSpan& text);
P<IString> nextTokenAt(const CString* string, StringPosition& position, const Separator& separator,
                       bool noCase, int* matchIndex);
P<IString> trimAt(const CString* string, const Separator& separator, bool left, bool right, bool noCase);
P<IString> replaceEvery(const CString* string, const Separator& separator, const TextSpan& replacement,
                        bool noCase);

} // namespace orvo::detail
