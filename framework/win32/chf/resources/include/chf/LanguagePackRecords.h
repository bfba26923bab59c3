#pragma once

// The records a resource file's header chunks are read into.

#include "chf/WideText.h"
#include "orvo/LanguageCode.h"

namespace wxutil {

// The "lang" chunk: the language code parsed from the first text, and the
// three texts (code, and the two names shown for the pack).
class CLanguagePackHeader {
public:
    CLanguageCode code;
    chf::CWideText codeText;
    chf::CWideText textC;
    chf::CWideText textD;

    void reset() { *this = CLanguagePackHeader(); }
};

// The "apid" chunk: the module name and a second text.
class CStringPair {
public:
    chf::CWideText first;
    chf::CWideText second;

    void reset() { *this = CStringPair(); }
};

} // namespace wxutil
