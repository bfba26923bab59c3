/*
 * Checks how resource files are parsed, wholly in memory. Packs come either from the language pack
 * writer, fed with an example source, or from a ChunkBuilder when a test needs a layout the
 * example lacks; the bytes then go through a memory stream into a CResourceFile, whose getters are
 * compared. The middle part feeds in broken signatures, counts and lengths and expects
 * CChunkError. The last tests cover the chunk search with its filters and the caseless text
 * comparison it is used with.
 */
#include "ResourceFixtures.h"
#include "chf/ChunkError.h"
#include "chf/ChunkFile.h"
#include "chf/ChunkSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace chf::test {
namespace {

// The content comes back byte for byte; a file that cannot be opened gives an empty string here,
// not an error.
std::string readSource(const char* name)
{
    std::ifstream in(std::string(CHF_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string examplePack()
{
    return langpack::writeLanguagePack(langpack::parseLanguagePackSource(readSource("example-de.txt")));
}

TEST(ResourceFileTest, ToolWrittenPackReadsBackHeaderAndStrings)
{
    // Kept in parsed form too, so that the expected strings below come from the source itself and
    // need no second list.
    const auto source = langpack::parseLanguagePackSource(readSource("example-de.txt"));
    CResourceFile resources;
    readResources(resources, langpack::writeLanguagePack(source));

    EXPECT_EQ(std::u16string(resources.getHeaderTextA()), u"orvo");
    EXPECT_EQ(std::u16string(resources.getHeaderTextB()), u"Example pack for the tests");
    EXPECT_EQ(std::u16string(resources.getHeaderTextC()), u"Deutsch");
    EXPECT_EQ(std::u16string(resources.getHeaderTextD()), u"German");
    EXPECT_EQ(textOf(resources.getApplication().second), u"Velmora");
    const auto& code = resources.getLanguageHeader().code;
    EXPECT_EQ(code.getText(), u"de-de");
    // ASSERT, because getPart(1) below needs the second part to exist.
    ASSERT_EQ(code.getPartCount(), 2);
    EXPECT_EQ(code.getPart(1), u"de");
    EXPECT_EQ(resources.getVersion(), 3);
    ASSERT_EQ(resources.getExtraValues().size(), 1u);
    EXPECT_EQ(textOf(resources.getExtraValues().at(orvo::String(u"translator"))), u"Velmora team");

    auto read = entriesOf(resources);
    std::vector<std::pair<std::u16string, std::u16string>> written;
    for (const auto& entry : source.entries)
        written.emplace_back(entry.key, entry.text);
    // The table iterates in its own order, not in that of the source, so both sides are sorted
    // before they are compared.
    std::sort(read.begin(), read.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(read, written);
}

TEST(ResourceFileTest, ReadInfoReadsOnlyTheHeader)
{
    CResourceFile resources;
    auto stream = CMemoryStream::create(examplePack());
    resources.readInfo(*stream);
    EXPECT_EQ(std::u16string(resources.getHeaderTextA()), u"orvo");
    EXPECT_EQ(resources.getStringTable().getEntryCount(), 0);
}

// A later "data" table replaces the earlier one as a whole and is not merged with it: first.a and
// first.b are gone once "second" has been read.
TEST(ResourceFileTest, OnlyTheLastStringTableSurvives)
{
    langpack::ChunkBuilder file("URESFILE");
    putStringTable(file, {{u"first.a", u"1"}, {u"first.b", u"2"}});
    file.begin("STMP"); // a table without "data" leaves the strings alone
    file.begin("RSID");
    file.putText(u"x");
    file.end();
    file.end();
    putStringTable(file, {{u"second", u"3"}});
    // An empty STMP at the very end checks that a chunk without "data" does not clear the strings
    // either.
    file.begin("STMP");
    file.end();
    CResourceFile resources;
    readResources(resources, file.finish());
    EXPECT_EQ(entriesOf(resources),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"second", u"3"}}));
}

// Equal keys do not overwrite each other: both entries stay in the table, and iteration meets
// "new", read second, before "old".
TEST(ResourceFileTest, EqualKeysAreKeptTheLastReadFirst)
{
    langpack::ChunkBuilder file("URESFILE");
    putStringTable(file, {{u"k", u"old"}, {u"k", u"new"}});
    CResourceFile resources;
    readResources(resources, file.finish());
    EXPECT_EQ(entriesOf(resources),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"k", u"new"}, {u"k", u"old"}}));
}

TEST(ResourceFileTest, TableGrowsPastEightTenthsOfItsBuckets)
{
    // The two counts sit on either side of the limit: 800 is exactly 0.8 * 1000 and keeps 1000
    // buckets, while 801 is above it and doubles them to 2000.
    for (int count : {800, 801}) {
        SCOPED_TRACE(count);
        std::vector<std::pair<std::u16string, std::u16string>> entries;
        for (int i = 0; i < count; ++i) {
            const std::string key = "key." + std::to_string(i);
            // Widening char by char is enough because the keys are plain ASCII.
            entries.emplace_back(std::u16string(key.begin(), key.end()), u"v");
        }
        langpack::ChunkBuilder file("URESFILE");
        putStringTable(file, entries);
        CResourceFile resources;
        readResources(resources, file.finish());
        EXPECT_EQ(resources.getStringTable().getEntryCount(), count);
        EXPECT_EQ(resources.getStringTable().getBucketCount(), count == 800 ? 1000 : 2000);
        // Walks the whole table, so an entry lost or met twice after the growth would show even if
        // the stored count were right.
        EXPECT_EQ(entriesOf(resources).size(), static_cast<size_t>(count));
    }
}

// A file with no chunks at all is valid. Every field keeps its empty state and the version is 0,
// so a reader cannot take success as proof that a header was there.
TEST(ResourceFileTest, MissingHeaderChunksLeaveEmptyFields)
{
    langpack::ChunkBuilder file("URESFILE");
    CResourceFile resources;
    readResources(resources, file.finish());
    EXPECT_EQ(resources.getVersion(), 0);
    EXPECT_EQ(std::u16string(resources.getHeaderTextA()), u"");
    EXPECT_EQ(std::u16string(resources.getHeaderTextB()), u"");
    EXPECT_EQ(std::u16string(resources.getHeaderTextC()), u"");
    EXPECT_EQ(std::u16string(resources.getHeaderTextD()), u"");
    EXPECT_EQ(resources.getLanguageHeader().code.getText(), u"");
    EXPECT_TRUE(resources.getLanguageHeader().codeText.isAbsent());
    EXPECT_TRUE(resources.getExtraValues().empty());
}

// The search for "lang" steps over RSID chunks and gives up at the first chunk with another id.
// Two RSIDs in front do no harm, but one apid or cmnt hides the language, even after an RSID. This
// is not an error: the read succeeds and the language fields stay empty.
TEST(ResourceFileTest, LanguageIsFoundOnlyBeforeOtherChunksThanRsid)
{
    struct Case {
        const char* name;
        std::vector<const char*> before;
        bool found;
    };
    const Case cases[] = {
        {"first", {}, true},
        {"afterRsid", {"RSID", "RSID"}, true},
        {"afterApid", {"apid"}, false},
        {"afterRsidAndCmnt", {"RSID", "cmnt"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        langpack::ChunkBuilder file("URESFILE");
        for (const char* id : c.before) {
            file.begin(id);
            // An apid chunk is read as a pair of texts, so every leading chunk gets two, whatever
            // its id.
            file.putText(u"x");
            file.putText(u"y");
            file.end();
        }
        // The payload is three texts in a row: the language code first, and as the third the one
        // that getHeaderTextD returns.
        file.begin("lang");
        file.putText(u"fr-ca");
        file.putText(u"C");
        file.putText(u"D");
        file.end();
        CResourceFile resources;
        readResources(resources, file.finish());
        EXPECT_EQ(resources.getLanguageHeader().code.getText(), c.found ? u"fr-ca" : u"");
        EXPECT_EQ(std::u16string(resources.getHeaderTextD()), c.found ? u"D" : u"");
    }
}

// The count stored before a text includes its closing NUL. Count 0 therefore means no text at all,
// while count 1 is a text with nothing but the NUL. textOf gives "" for both, so only isAbsent
// tells them apart.
TEST(ResourceFileTest, TextsOfCountZeroAreAbsentAndOfCountOneEmpty)
{
    langpack::ChunkBuilder file("URESFILE");
    file.begin("apid");
    // The length 2 is given because the literal would otherwise end at its NUL; the two bytes are
    // one little-endian UTF-16 unit.
    file.putBytes(le32(1) + std::string("Q\0", 2)); // its one unit becomes NUL
    file.putAbsentText();
    file.end();
    file.begin("cmnt");
    file.putAbsentText();
    file.end();
    CResourceFile resources;
    readResources(resources, file.finish());
    EXPECT_FALSE(resources.getApplication().first.isAbsent());
    EXPECT_EQ(textOf(resources.getApplication().first), u"");
    EXPECT_TRUE(resources.getApplication().second.isAbsent());
    EXPECT_TRUE(resources.getComment().isAbsent());
    // The header text drawn from the comment is an empty string even though the comment is absent.
    EXPECT_EQ(std::u16string(resources.getHeaderTextB()), u"");
}

TEST(ResourceFileTest, ExtraValuesReplaceRemoveAndSkip)
{
    langpack::ChunkBuilder file("URESFILE");
    file.begin("xdid");
    // Counts pairs, not texts: five pairs are the ten texts below. They are applied in order, so
    // a=1, b=2, a=3, b removed and one skipped leave only a=3.
    file.putInt32(5);
    file.putText(u"a");
    file.putText(u"1");
    file.putText(u"b");
    file.putText(u"2");
    file.putText(u"a");
    file.putText(u"3"); // replaces a=1
    file.putText(u"b");
    file.putAbsentText(); // removes b
    // A pair without a key is dropped, but its value must still be consumed to keep the reader in
    // step.
    file.putAbsentText();
    file.putText(u"skipped");
    file.end();
    CResourceFile resources;
    readResources(resources, file.finish());
    const auto& values = resources.getExtraValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(textOf(values.at(orvo::String(u"a"))), u"3");
}

// --- refusals -----------------------------------------------------------------

std::string withSignature(std::string bytes, size_t index, char value)
{
    bytes[index] = value;
    return bytes;
}

// Both entry points must refuse a bad header themselves, since a caller may use either one first.
TEST(ResourceFileTest, WrongSignatureOrShortFileIsRefused)
{
    const std::string pack = examplePack();
    std::vector<std::pair<std::string, std::string>> cases;
    // The letter x does not occur in URESFILE, so each of the eight cases really changes its byte
    // and shows that the whole signature is compared.
    for (size_t i = 0; i < 8; ++i)
        cases.emplace_back("byte " + std::to_string(i), withSignature(pack, i, 'x'));
    cases.emplace_back("short signature", withSignature(pack, 7, '\0'));
    // The signature is case-sensitive, unlike the text comparison in the chunk search.
    cases.emplace_back("lower case", withSignature(pack, 0, 'u'));
    cases.emplace_back("empty file", "");
    // One byte short of the 16-byte header.
    cases.emplace_back("15 bytes", pack.substr(0, 15));
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CResourceFile resources;
        auto stream = CMemoryStream::create(bytes);
        EXPECT_THROW(resources.readInfo(*stream), CChunkError);
        // readInfo has moved the stream, so without this read would start in the middle and could
        // fail for the wrong reason.
        stream->setPosition(0);
        EXPECT_THROW(resources.read(*stream), CChunkError);
    }
}

// A pack whose "data" table starts with these bytes (after the count).
std::string packWithTable(const std::string& table)
{
    // The caller supplies the entry count as the first four bytes of the table. Nothing is checked
    // or added here, so the count can disagree with the entries behind it, while the chunk lengths
    // around it stay correct.
    langpack::ChunkBuilder file("URESFILE");
    file.begin("STMP");
    file.begin("data");
    file.putBytes(table);
    file.end();
    file.end();
    return file.finish();
}

std::string packWithChunk(const char* id, const std::string& payload)
{
    langpack::ChunkBuilder file("URESFILE");
    file.begin(id);
    file.putBytes(payload);
    file.end();
    return file.finish();
}

// Overwrites a 64-bit little-endian length in place; offset + 8 must lie within the bytes. The
// file length is at offset 8. The first chunk starts at 16 with a 4-byte id, so its length is at
// 20. A chunk nested in it starts 12 bytes later, after id and length, which puts that length at
// 32.
std::string withLength(std::string bytes, size_t offset, uint64_t length)
{
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<unsigned char>(length >> (8 * i)));
    return bytes;
}

TEST(ResourceFileTest, CountsAndLengthsThatDoNotFitAreRefused)
{
    // The smallest useful entry: a number, the key "k" with its NUL as 2 units, and three absent
    // texts, 24 bytes in all. An entry takes at least 20 bytes, a number and four text counts.
    const std::string entry = le32(0) + le32(2) + std::string("k\0\0\0", 4) + le32(0) + le32(0) + le32(0);
    const std::string pack = examplePack();
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Each case gets past the earlier checks and breaks one thing. Entry count 2 needs at least 40
    // bytes but only 24 follow. The 16 NULs after a bad text count leave room for a full entry, so
    // the text is what fails. The truncated entry has 20 bytes and lacks its last count. The
    // extreme values guard against overflow: 0x40000000 pairs of 8 bytes would wrap to 0 in 32
    // bits, 2^64-1 plus the 16 header bytes to 15, and 2^63 is negative when signed.
    const Case cases[] = {
        {"negative entry count", packWithTable(le32(-1)), "entry count -1"},
        {"entry count past the chunk", packWithTable(le32(2) + entry), "entry count 2"},
        {"huge entry count", packWithTable(le32(0x7FFFFFFF) + entry), "entry count 2147483647"},
        {"negative text count", packWithTable(le32(1) + le32(0) + le32(-5) + std::string(16, '\0')),
         "negative"},
        {"text past the chunk", packWithTable(le32(1) + le32(0) + le32(1000) + std::string(16, '\0')),
         "runs past"},
        {"truncated entry", packWithTable(le32(1) + entry.substr(0, 18) + std::string(2, '\0')), "runs past"},
        {"negative extra count", packWithChunk("xdid", le32(-2)), "extra value count -2"},
        {"huge extra count", packWithChunk("xdid", le32(0x40000000) + le32(0) + le32(0)),
         "extra value count"},
        {"negative lang text", packWithChunk("lang", le32(-1)), "negative"},
        {"short version", packWithChunk("vers", "\1\0"), "read"},
        {"file length past the file", withLength(pack, 8, pack.size()), "length"},
        {"file length 2^64-1", withLength(pack, 8, ~uint64_t(0)), "length"},
        {"chunk length past the file", withLength(pack, 16 + 4, pack.size()), "runs past"},
        {"chunk length 2^63", withLength(pack, 16 + 4, uint64_t(1) << 63), "runs past"},
        {"nested data past its STMP",
         withLength(packWithTable(le32(0) + std::string(8, '\0')), 16 + 12 + 4, 100), "runs past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResourceFile resources;
        // Written out instead of EXPECT_THROW because the message matters too: it shows that the
        // intended check refused the file and not some other one. Any other exception type escapes
        // and fails the test.
        try {
            readResources(resources, c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const CChunkError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A failed read does not roll back. Chunks and entries completed before the error stay in the
// object, so a caller that catches CChunkError must not take a filled object for a complete one.
TEST(ResourceFileTest, FailureKeepsWhatWasReadSoFar)
{
    langpack::ChunkBuilder file("URESFILE");
    file.begin("apid");
    file.putText(u"orvo");
    file.putText(u"app");
    file.end();
    file.begin("STMP");
    file.begin("data");
    file.putInt32(2);
    file.putInt32(0);
    file.putText(u"kept");
    file.putText(u"text");
    file.putAbsentText();
    file.putAbsentText();
    file.putInt32(0);
    // 99 units are 198 bytes, and only the 16 below are left in the chunk.
    file.putInt32(99); // a key longer than what is left
    file.putBytes(std::string(16, '\0'));
    file.end();
    file.end();
    CResourceFile resources;
    EXPECT_THROW(readResources(resources, file.finish()), CChunkError);
    EXPECT_EQ(std::u16string(resources.getHeaderTextA()), u"orvo");
    EXPECT_EQ(entriesOf(resources),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"kept", u"text"}}));
}

// Every prefix and many single-byte changes of a pack either read or are
// refused with CChunkError; nothing else escapes.
TEST(ResourceFileTest, DamagedPacksAreRefusedCleanly)
{
    const std::string pack = examplePack();
    size_t refused = 0;
    // Catches CChunkError alone, so any other exception fails the test.
    auto attempt = [&](const std::string& bytes) {
        CResourceFile resources;
        try {
            readResources(resources, bytes);
        } catch (const CChunkError&) {
            ++refused;
        }
    };
    // Lengths 0 to size - 1, which are pack.size() prefixes; the undamaged pack is not among them.
    for (size_t length = 0; length < pack.size(); ++length)
        attempt(pack.substr(0, length));
    for (size_t i = 0; i < pack.size(); ++i) {
        // The values aim at the edges of counts and lengths: zero, one, the largest positive and
        // the smallest negative top byte, and all bits set. A value may equal the byte it
        // replaces, or land in a text, and then the pack still reads.
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string damaged = pack;
            damaged[i] = static_cast<char>(value);
            attempt(damaged);
        }
    }
    EXPECT_GE(refused, pack.size()); // every prefix at least
}

// --- chunk search -------------------------------------------------------------

TEST(ChunkSearchTest, FiltersMatchLanguageAndResourceId)
{
    langpack::ChunkBuilder file("URESFILE");
    // Builds one STMP with its own RSID and language, the two properties the filters look at.
    auto table = [&](const std::u16string& rsid, const std::u16string& lang) {
        file.begin("STMP");
        file.begin("RSID");
        file.putText(rsid);
        file.end();
        file.begin("lang");
        file.putText(lang);
        file.end();
        file.end();
    };
    table(u"Menus", u"de-de");
    table(u"Dialogs", u"fr-fr");
    table(u"Dialogs", u"de-at");
    auto memory = CMemoryStream::create(file.finish());
    auto chunks = CChunkFile::open(memory.get());

    // The language of the chunk found first, "" when none is.
    auto found = [&](const CWideText* rsid, const wxutil::CLanguageCode* lang) -> std::u16string {
        // A null filter accepts every chunk; with both given, one chunk must satisfy both.
        if (!findFirstChunk(*chunks, makeChunkId("STMP"), rsid, lang, wxutil::CLanguageCode::kMatchAny))
            return u"";
        // The search leaves the file positioned on the chunk it found, so this iterator walks the
        // chunks inside that STMP.
        auto described = chunks->openIterator();
        EXPECT_TRUE(findFirstChunk(*described, makeChunkId("lang")));
        auto payload = described->openStream();
        CWideText code;
        code.read(*payload);
        return textOf(code);
    };
    CWideText dialogs;
    // Stored as "Dialogs" in the file, so a match also proves that resource ids are compared
    // without case.
    dialogs.assign(u"DIALOGS");
    CWideText other;
    other.assign(u"other");
    const wxutil::CLanguageCode german(u"de");
    const wxutil::CLanguageCode french(u"fr");
    EXPECT_EQ(found(nullptr, nullptr), u"de-de");
    EXPECT_EQ(found(&dialogs, nullptr), u"fr-fr");
    EXPECT_EQ(found(nullptr, &french), u"fr-fr");
    // The first table fits only the language and the second only the id, so the search must go on
    // to the third. The plain "de" accepts "de-at" under kMatchAny.
    EXPECT_EQ(found(&dialogs, &german), u"de-at");
    EXPECT_EQ(found(&other, nullptr), u"");
}

// Two absent texts are equal, but an absent one differs from any text with content. Folding case
// does not expand letters: the sharp s matches itself and not "ss".
TEST(ChunkSearchTest, WideTextEqualityIgnoresCase)
{
    CWideText absent;
    CWideText a;
    a.assign(u"Stra\u00dfe");
    CWideText b;
    b.assign(u"STRA\u00dfE");
    CWideText c;
    c.assign(u"Strasse");
    EXPECT_TRUE(equalsNoCase(absent, CWideText()));
    EXPECT_FALSE(equalsNoCase(absent, a));
    EXPECT_TRUE(equalsNoCase(a, b));
    EXPECT_FALSE(equalsNoCase(a, c));
}

} // namespace
} // namespace chf::test
