#pragma once

// Resource files: chunk files with the signature "URESFILE" holding a header
// ("lang", "apid", "cmnt", "xdid", "vers") and string tables ("STMP" chunks,
// each with a "data" chunk). Language packs ("*.kvoLang") are resource files.

#include "chf/Interfaces.h"
#include "chf/LanguagePackRecords.h"
#include "chf/WideText.h"
#include "orvo/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace chf {

class CChunkFile;
class CChunkIterator;

class CResourceFile {
public:
    // One string-table entry. Only the key and the text are used; the value
    // and the two further texts are kept as read.
    struct CStringEntry {
        uint32_t hash = 0; // of the key
        CWideText key;
        CWideText text;
        CWideText furtherA;
        CWideText furtherB;
        int32_t value = 0;
        CStringEntry* next = nullptr; // in the same bucket
    };

    class CStringIterator;

    // Entries chained in buckets by the hash of their key, the last inserted
    // first. Grows to twice the buckets when it holds more than 0.8 entries
    // per bucket. Entries with equal keys are all kept.
    class CStringTable {
    public:
        static constexpr int32_t kInitialBucketCount = 1000;

        CStringTable();
        // Removes every entry; the bucket count stays.
        void clear();
        void insert(std::unique_ptr<CStringEntry> entry);
        int32_t getBucketCount() const { return static_cast<int32_t>(m_buckets.size()); }
        int32_t getEntryCount() const { return static_cast<int32_t>(m_entries.size()); }

    private:
        friend class CStringIterator;
        void rehash(size_t bucketCount);

        std::vector<CStringEntry*> m_buckets;
        std::vector<std::unique_ptr<CStringEntry>> m_entries; // owns them, in insertion order
    };

    // Walks a table bucket by bucket, each bucket along its chain. Starts
    // before the first entry; the table must not change meanwhile.
    class CStringIterator {
    public:
        explicit CStringIterator(const CStringTable& table) : m_table(&table) {}
        bool next();
        // The current entry; only after next() returned true.
        const CStringEntry& getEntry() const { return *m_entry; }
        const CWideText& getKey() const { return m_entry->key; }
        const CWideText& getText() const { return m_entry->text; }

    private:
        const CStringTable* m_table;
        size_t m_bucket = 0;
        const CStringEntry* m_entry = nullptr;
    };

    struct StringOrder {
        bool operator()(const orvo::String& a, const orvo::String& b) const;
    };
    using ExtraValues = std::map<orvo::String, CWideText, StringOrder>;

    CResourceFile() = default;

    // Reads the header of the resource file at the path (UTF-16). A missing
    // file throws orvo::CFileNotFoundError; a wrong signature, or counts and
    // lengths that do not fit their chunk, CChunkError. What was read before
    // a failure stays.
    void readInfo(const char16_t* path);
    // Reads the header, then every string table; only the last one stays.
    void read(const char16_t* path);
    // The same for a resource file at the stream's position (the stream is
    // the whole file).
    void readInfo(IStream& stream);
    void read(IStream& stream);

    // The header texts, "" when absent: A the module ("apid" first text),
    // B the comment, C and D the second and third "lang" texts.
    const char16_t* getHeaderTextA() const;
    const char16_t* getHeaderTextB() const;
    const char16_t* getHeaderTextC() const;
    const char16_t* getHeaderTextD() const;
    const wxutil::CLanguagePackHeader& getLanguageHeader() const { return m_language; }
    const wxutil::CStringPair& getApplication() const { return m_application; }
    const CWideText& getComment() const { return m_comment; }
    const ExtraValues& getExtraValues() const { return m_extraValues; }
    // 0 when the file has no "vers" chunk.
    int32_t getVersion() const { return m_version; }
    const CStringTable& getStringTable() const { return m_strings; }

private:
    void readFile(CChunkFile& file, bool withStrings);
    void readHeader(CChunkIterator& file);
    void readStringTables(CChunkIterator& file);
    void readStringTable(IStream& data);

    wxutil::CLanguagePackHeader m_language;
    wxutil::CStringPair m_application;
    CWideText m_comment;
    ExtraValues m_extraValues;
    int32_t m_version = 0;
    CStringTable m_strings;
};

} // namespace chf
