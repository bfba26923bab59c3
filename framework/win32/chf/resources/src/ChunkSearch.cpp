/*
 * Looks for a chunk by id and, on request, by the language and resource id described in chunks
 * nested inside it. A search moves the caller's iterator and leaves it on the match, ready for
 * openStream() or openIterator(), so repeated findChunk calls walk through the matches in turn.
 */
#include "chf/ChunkSearch.h"

#include "chf/ChunkError.h"
#include "orvo/LanguageCode.h"
#include "orvo/StringComparers.h"

#include <string>

namespace chf {

namespace {

constexpr int32_t langId = makeChunkId("lang");
constexpr int32_t rsidId = makeChunkId("RSID");

bool hasMatchingLanguage(CChunkIterator& described, const wxutil::CLanguageCode& language, int32_t matchMode)
{
    // Both filters share one iterator over the candidate's contents, so each rewinds before it
    // starts.
    described.rewind();
    // Called without filters, so the search goes no deeper than the candidate's own chunks.
    while (findChunk(described, langId)) {
        auto payload = described.openStream();
        CWideText code;
        code.read(*payload);
        // An absent text is matched as an empty code.
        const wxutil::CLanguageCode candidate(code.isAbsent() ? std::u16string()
                                                              : std::u16string(code.get(), code.getLength()));
        if (language.matches(candidate, matchMode))
            return true;
    }
    return false;
}

bool hasResourceId(CChunkIterator& described, const CWideText& resourceId)
{
    described.rewind();
    // Stops at the first chunk of another id; an "RSID" after it is not considered.
    while (described.next() && described.getId() == rsidId) {
        auto payload = described.openStream();
        CWideText id;
        id.read(*payload);
        if (equalsNoCase(id, resourceId))
            return true;
    }
    return false;
}

} // namespace

bool equalsNoCase(const CWideText& a, const CWideText& b)
{
    // Settled first, so the comparer below is never given an absent text.
    if (a.isAbsent() || b.isAbsent())
        return a.isAbsent() && b.isAbsent();
    return orvo::compareNoCaseUnicode(a.get(), b.get()) == 0;
}

bool findChunk(CChunkIterator& chunks, int32_t id, const CWideText* resourceId,
               const wxutil::CLanguageCode* language, int32_t matchMode)
{
    while (chunks.next()) {
        if (chunks.getId() != id)
            continue;
        if (!resourceId && !language)
            return true;
        // Reached only when a filter is given; a plain id search does not look inside the chunk.
        auto described = chunks.openIterator();
        if ((!language || hasMatchingLanguage(*described, *language, matchMode)) &&
            (!resourceId || hasResourceId(*described, *resourceId)))
            return true;
    }
    return false;
}

bool findFirstChunk(CChunkIterator& chunks, int32_t id, const CWideText* resourceId,
                    const wxutil::CLanguageCode* language, int32_t matchMode)
{
    chunks.rewind();
    return findChunk(chunks, id, resourceId, language, matchMode);
}

} // namespace chf
