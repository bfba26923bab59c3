/*
 * Reads a "URESFILE" chunk file into memory: header texts, extra values, version and string table.
 * The four public readers open a chunk file from a path or a stream and meet in readFile, which
 * checks the signature, reads the header and then, if asked, the string tables. Table entries pass
 * through readStringTable into a hash table that owns them. Counts found in the file are checked
 * against the bytes left before a loop relies on them.
 */
#include "chf/ResourceFile.h"

#include "chf/ChunkError.h"
#include "chf/ChunkFile.h"
#include "chf/ChunkSearch.h"
#include "chf/OrvoFileStream.h"
#include "chf/detail/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace chf {

namespace {

constexpr int32_t langId = makeChunkId("lang");
constexpr int32_t rsidId = makeChunkId("RSID");
constexpr int32_t apidId = makeChunkId("apid");
constexpr int32_t cmntId = makeChunkId("cmnt");
constexpr int32_t xdidId = makeChunkId("xdid");
constexpr int32_t versId = makeChunkId("vers");
constexpr int32_t stmpId = makeChunkId("STMP");
constexpr int32_t dataId = makeChunkId("data");

// The smallest on-disk size of a string-table entry (value and four absent
// texts) and of an extra-value pair (two absent texts).
constexpr int64_t minEntryBytes = 4 + 4 * 4;
constexpr int64_t minPairBytes = 2 * 4;

// The array has room for the terminating zero, and checkSignature compares that too, so a longer
// signature does not pass.
constexpr char signature[9] = "URESFILE";

// Moves the stream on by four bytes, which are taken low byte first.
int32_t readInt32(IStream& stream)
{
    unsigned char bytes[4];
    stream.read(bytes, sizeof bytes);
    return static_cast<int32_t>(detail::readLE32(bytes));
}

// A count of items of at least itemBytes each that must fit into what is left
// of the stream.
int32_t readCount(IStream& stream, int64_t itemBytes, const char* what)
{
    const int32_t count = readInt32(stream);
    // Measured after the count itself has been read. With 50 bytes left and entries of at least
    // 20, a count of 2 passes and 3 throws, so an impossible count is caught before any item is
    // read.
    const int64_t left = stream.getSize() - stream.getPosition();
    if (count < 0 || count > left / itemBytes)
        throw CChunkError(std::string("resource file: ") + what + " count " + std::to_string(count) +
                          " does not fit the " + std::to_string(left < 0 ? 0 : left) + " bytes of its chunk");
    return count;
}

// The view borrows the text's characters, so it must not outlive the text.
std::u16string_view view(const CWideText& text)
{
    return text.isAbsent() ? std::u16string_view() : std::u16string_view(text.get(), text.getLength());
}

// The code units of a UTF-16 string, borrowed from it.
std::u16string_view unitsOf(const orvo::String& utf16)
{
    // getDataSize() counts bytes, two to a code unit.
    return {static_cast<const char16_t*>(utf16->getData()), static_cast<size_t>(utf16->getDataSize()) / 2};
}

const char16_t* orEmpty(const CWideText& text)
{
    return text.isAbsent() ? u"" : text.get();
}

void checkSignature(const CChunkFile& file)
{
    if (std::memcmp(file.getSignature(), signature, sizeof signature) != 0)
        throw CChunkError("not a resource file: the signature is \"" + std::string(file.getSignature()) +
                          "\", not \"URESFILE\"");
}

} // namespace

// Orders by plain UTF-16 code units, so case matters. The converted strings must stay in locals,
// because unitsOf() merely borrows from them.
bool CResourceFile::StringOrder::operator()(const orvo::String& a, const orvo::String& b) const
{
    const orvo::String unitsA = a.toUTF16();
    const orvo::String unitsB = b.toUTF16();
    return unitsOf(unitsA) < unitsOf(unitsB);
}

// --- string table -----------------------------------------------------------

CResourceFile::CStringTable::CStringTable() : m_buckets(kInitialBucketCount, nullptr) {}

// The buckets hold bare pointers to what m_entries owns, so the two must be emptied together.
void CResourceFile::CStringTable::clear()
{
    std::fill(m_buckets.begin(), m_buckets.end(), nullptr);
    m_entries.clear();
}

// The entry goes in before the load is tested. At 800 entries in 1000 buckets, 4000 is not more
// than 4000; the 801st gives 4005 and doubles the buckets to 2000.
void CResourceFile::CStringTable::insert(std::unique_ptr<CStringEntry> entry)
{
    // Stored in the entry so that rehash() need not compute it again.
    entry->hash = entry->key.hash();
    // A reference to the bucket slot, so assigning head below changes the table itself.
    CStringEntry*& head = m_buckets[entry->hash % m_buckets.size()];
    entry->next = head;
    head = entry.get();
    // This moves the owner, not the entry, so the pointers in the chains stay valid even when the
    // vector grows.
    m_entries.push_back(std::move(entry));
    // More than 0.8 entries per bucket.
    if (m_entries.size() * 5 > m_buckets.size() * 4)
        rehash(m_buckets.size() * 2);
}

// Relinks the existing entries without copying them. The bucket follows from the new count: hash
// 1500 moves from bucket 500 of 1000 to bucket 1500 of 2000.
void CResourceFile::CStringTable::rehash(size_t bucketCount)
{
    std::vector<CStringEntry*> buckets(bucketCount, nullptr);
    for (CStringEntry* head : m_buckets) {
        while (CStringEntry* entry = head) {
            // Taken before the entry is relinked, since its next pointer is overwritten below and
            // the rest of the old chain would be lost.
            head = entry->next;
            CStringEntry*& target = buckets[entry->hash % bucketCount];
            entry->next = target;
            target = entry;
        }
    }
    m_buckets.swap(buckets);
}

// m_bucket stays on the current entry's bucket until that chain ends. After the last entry it
// equals the bucket count and m_entry is null, so further calls return false again.
bool CResourceFile::CStringIterator::next()
{
    if (m_entry) {
        if (m_entry->next) {
            m_entry = m_entry->next;
            return true;
        }
        ++m_bucket;
    }
    for (; m_bucket < m_table->m_buckets.size(); ++m_bucket) {
        if (m_table->m_buckets[m_bucket]) {
            m_entry = m_table->m_buckets[m_bucket];
            return true;
        }
    }
    m_entry = nullptr;
    return false;
}

// --- reading ----------------------------------------------------------------

void CResourceFile::readInfo(const char16_t* path)
{
    Ref<CChunkFile> file = openChunkFile(path);
    readFile(*file, false);
}

void CResourceFile::read(const char16_t* path)
{
    Ref<CChunkFile> file = openChunkFile(path);
    readFile(*file, true);
}

void CResourceFile::readInfo(IStream& stream)
{
    Ref<CChunkFile> file = CChunkFile::open(&stream);
    readFile(*file, false);
}

void CResourceFile::read(IStream& stream)
{
    Ref<CChunkFile> file = CChunkFile::open(&stream);
    readFile(*file, true);
}

void CResourceFile::readFile(CChunkFile& file, bool withStrings)
{
    // Comes first, so a file with a wrong signature throws before any member is changed.
    checkSignature(file);
    readHeader(file);
    if (withStrings)
        readStringTables(file);
}

void CResourceFile::readHeader(CChunkIterator& file)
{
    // The language: the first "lang" chunk, looked for only past "RSID" chunks.
    m_language.reset();
    file.rewind();
    while (file.next()) {
        if (file.getId() == rsidId)
            continue;
        if (file.getId() == langId) {
            auto payload = file.openStream();
            m_language.codeText.read(*payload);
            m_language.textC.read(*payload);
            m_language.textD.read(*payload);
            m_language.code.parse(std::u16string(view(m_language.codeText)));
        }
        // Reached for any chunk but "RSID": a "lang" chunk that follows, say, an "apid" chunk is
        // not found, and the language stays reset.
        break;
    }

    // Reset before the search, so a file without the chunk does not keep the value of an earlier
    // read. The comment, extra values and version follow the same pattern, and each search starts
    // at the first chunk, so the order of these chunks in the file does not matter.
    m_application.reset();
    if (findFirstChunk(file, apidId)) {
        auto payload = file.openStream();
        m_application.first.read(*payload);
        m_application.second.read(*payload);
    }

    m_comment = CWideText();
    if (findFirstChunk(file, cmntId)) {
        auto payload = file.openStream();
        m_comment.read(*payload);
    }

    m_extraValues.clear();
    if (findFirstChunk(file, xdidId)) {
        auto payload = file.openStream();
        const int32_t count = readCount(*payload, minPairBytes, "extra value");
        for (int32_t i = 0; i < count; ++i) {
            CWideText key;
            CWideText value;
            // Both texts are read before either is judged, so a skipped pair still leaves the
            // stream at the next one.
            key.read(*payload);
            value.read(*payload);
            if (key.isAbsent())
                continue;
            const orvo::String name = orvo::String::fromUTF16(key.get(), key.getLength());
            // Later pairs win: a value replaces an earlier one with the same key, and an absent
            // value removes it.
            if (value.isAbsent())
                m_extraValues.erase(name);
            else
                m_extraValues.insert_or_assign(name, std::move(value));
        }
    }

    m_version = 0;
    if (findFirstChunk(file, versId)) {
        auto payload = file.openStream();
        m_version = readInt32(*payload);
    }
    file.rewind();
}

void CResourceFile::readStringTables(CChunkIterator& file)
{
    file.rewind();
    // findChunk goes on from the current chunk, so this visits the "STMP" chunks in file order.
    // One without a "data" chunk leaves the strings as they were.
    while (findChunk(file, stmpId)) {
        auto table = file.openIterator();
        if (findFirstChunk(*table, dataId)) {
            auto data = table->openStream();
            readStringTable(*data);
        }
    }
}

void CResourceFile::readStringTable(IStream& data)
{
    // Clearing for each table is what makes the last one win. If the count is then refused, the
    // table stays empty.
    m_strings.clear();
    const int32_t count = readCount(data, minEntryBytes, "string table entry");
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CStringEntry>();
        // The reads follow the order in which writeLanguagePack puts the items. The key must be
        // filled in before insert(), which hashes it.
        entry->value = readInt32(data);
        entry->key.read(data);
        entry->text.read(data);
        entry->furtherA.read(data);
        entry->furtherB.read(data);
        m_strings.insert(std::move(entry));
    }
}

// The pointer leads into the member text when that is present, so it holds only until a later read
// changes the text.
const char16_t* CResourceFile::getHeaderTextA() const
{
    return orEmpty(m_application.first);
}

const char16_t* CResourceFile::getHeaderTextB() const
{
    return orEmpty(m_comment);
}

const char16_t* CResourceFile::getHeaderTextC() const
{
    return orEmpty(m_language.textC);
}

const char16_t* CResourceFile::getHeaderTextD() const
{
    return orEmpty(m_language.textD);
}

} // namespace chf
