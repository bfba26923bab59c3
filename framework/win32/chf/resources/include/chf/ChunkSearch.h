#pragma once

// Finding chunks by id, optionally by the "lang" and "RSID" chunks that
// describe them (as in a resource file's "STMP" chunks).

#include "chf/ChunkIterator.h"
#include "chf/WideText.h"

namespace wxutil {
class CLanguageCode;
}

namespace chf {

// Equality without regard to case (the framework's case tables). Two absent
// texts are equal; an absent and a present one are not.
bool equalsNoCase(const CWideText& a, const CWideText& b);

// Moves on from the current chunk to the next one with this id and returns
// true, or false when none is left. With filters, the chunk must also hold a
// "lang" chunk whose code the language filter matches in matchMode
// (wxutil::CLanguageCode::matches), and one of the "RSID" chunks at the start
// of its payload must equal the resource id without regard to case. A null
// filter always matches.
bool findChunk(CChunkIterator& chunks, int32_t id, const CWideText* resourceId = nullptr,
               const wxutil::CLanguageCode* language = nullptr, int32_t matchMode = 0);
// The same from the first chunk on.
bool findFirstChunk(CChunkIterator& chunks, int32_t id, const CWideText* resourceId = nullptr,
                    const wxutil::CLanguageCode* language = nullptr, int32_t matchMode = 0);

} // namespace chf
