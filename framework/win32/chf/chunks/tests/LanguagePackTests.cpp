/*
 * Checks the language-pack parser and writer against known bytes, against the chunk reader and
 * against faulty sources. Expected bytes come from the local helpers le32(), text() and chunk()
 * and not from ChunkBuilder, so an encoding error there cannot appear on both sides. The example
 * source is parsed, written and read back with readText() and readInt32(), which advance the
 * stream and so must be called in the order of the fields.
 */
#include "ChunkFixtures.h"
#include "LanguagePack.h"
#include "chf/WideText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace chf::test {
namespace {

// The first four bytes of the little-endian 64-bit form are its low half, so -1 gives four 0xFF
// bytes.
std::string le32(int32_t value)
{
    return le64(static_cast<uint32_t>(value)).substr(0, 4);
}

// The count includes the closing NUL: u"de" gives count 3, then two units and a zero unit, 4 + 6 =
// 10 bytes in all.
std::string text(std::u16string_view units)
{
    std::string bytes = le32(static_cast<int32_t>(units.size() + 1));
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes + std::string(2, '\0');
}

// The length covers the payload alone. For a nested chunk that payload includes the inner 12-byte
// header.
std::string chunk(const char* id, const std::string& payload)
{
    return id + le64(payload.size()) + payload;
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened yields an
// empty string here, not an error.
std::string readSource(const char* name)
{
    std::ifstream in(std::string(CHF_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An absent text marks the test as failed but returns an empty string, so the remaining reads
// still run.
std::u16string readText(CChunkStream& stream)
{
    CWideText value;
    value.read(stream);
    EXPECT_FALSE(value.isAbsent());
    return value.isAbsent() ? std::u16string() : std::u16string(value.get(), value.getLength());
}

int32_t readInt32(CChunkStream& stream)
{
    unsigned char bytes[4];
    stream.read(bytes, 4);
    // The top byte is shifted as unsigned, because a value of 0x80 or more would not fit a signed
    // int in that place.
    return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

TEST(LanguagePackWriterTest, WritesTheResourceFileLayout)
{
    const auto pack = langpack::parseLanguagePackSource("@lang\tde\tD\tG\n@apid\tm\ta\nk\tt\n");
    // In 'data' the first number counts the entries, and the closing two zeros are the absent
    // texts of the single entry.
    const std::string rest =
        chunk("lang", text(u"de") + text(u"D") + text(u"G")) + chunk("apid", text(u"m") + text(u"a")) +
        chunk("STMP", chunk("data", le32(1) + le32(0) + text(u"k") + text(u"t") + le32(0) + le32(0)));
    EXPECT_EQ(langpack::writeLanguagePack(pack), "URESFILE" + le64(rest.size()) + rest);
}

TEST(LanguagePackWriterTest, ExampleReadsBackThroughTheChunkIterator)
{
    const auto pack = langpack::parseLanguagePackSource(readSource("example-de.txt"));
    OpenFile open(langpack::writeLanguagePack(pack));
    ASSERT_EQ(std::memcmp(open.file->getSignature(), "URESFILE", 9), 0);

    std::vector<std::string> ids;
    while (open.file->next()) {
        ids.push_back(chunkIdText(open.file->getId()));
        auto payload = open.file->openStream();
        switch (open.file->getId()) {
        case makeChunkId("lang"):
            EXPECT_EQ(readText(*payload), u"de-de");
            EXPECT_EQ(readText(*payload), u"Deutsch");
            EXPECT_EQ(readText(*payload), u"German");
            break;
        case makeChunkId("apid"):
            EXPECT_EQ(readText(*payload), u"orvo");
            EXPECT_EQ(readText(*payload), u"Velmora");
            break;
        case makeChunkId("cmnt"):
            EXPECT_EQ(readText(*payload), u"Example pack for the tests");
            break;
        case makeChunkId("xdid"):
            EXPECT_EQ(readInt32(*payload), 1);
            EXPECT_EQ(readText(*payload), u"translator");
            EXPECT_EQ(readText(*payload), u"Velmora team");
            break;
        case makeChunkId("vers"):
            EXPECT_EQ(readInt32(*payload), 3);
            break;
        case makeChunkId("STMP"): {
            // 'STMP' holds chunks, so it is read through an iterator. Its payload stream stays
            // unread, which is why the check for unread bytes below leaves this chunk out.
            auto table = open.file->openIterator();
            ASSERT_TRUE(table->next());
            ASSERT_EQ(table->getId(), makeChunkId("data"));
            auto data = table->openStream();
            ASSERT_EQ(readInt32(*data), static_cast<int32_t>(pack.entries.size()));
            for (const auto& entry : pack.entries) {
                EXPECT_EQ(readInt32(*data), 0);
                EXPECT_EQ(readText(*data), entry.key);
                EXPECT_EQ(readText(*data), entry.text);
                CWideText further;
                further.read(*data);
                EXPECT_TRUE(further.isAbsent());
                further.read(*data);
                EXPECT_TRUE(further.isAbsent());
            }
            // Both checks together show that the table ends exactly after the last entry and that
            // 'STMP' holds nothing else.
            EXPECT_EQ(data->getPosition(), data->getSize());
            EXPECT_FALSE(table->next());
            break;
        }
        }
        if (open.file->getId() != makeChunkId("STMP")) {
            EXPECT_EQ(payload->getPosition(), payload->getSize()) << ids.back() << " has unread bytes";
        }
    }
    // A missing chunk would simply skip its case above, so this comparison is what catches it,
    // along with a wrong order.
    EXPECT_EQ(ids, (std::vector<std::string>{"lang", "apid", "cmnt", "xdid", "vers", "STMP"}));
}

TEST(LanguagePackSourceTest, DecodesEscapesAndUtf8)
{
    const auto pack = langpack::parseLanguagePackSource(readSource("example-de.txt"));
    ASSERT_EQ(pack.entries.size(), 4u);
    EXPECT_EQ(pack.entries[0].text, u"Die Datei \u201e%s\u201c wurde nicht gefunden.");
    EXPECT_EQ(pack.entries[2].text, u"L\u00f6schen fehlgeschlagen:\n%s");
    // U+1F600 lies above U+FFFF and takes two UTF-16 units, so this covers surrogate pairs as
    // well.
    EXPECT_EQ(pack.entries[3].text, u"Tab\there, backslash \\ and \U0001F600");
    EXPECT_EQ(pack.version, 3);
}

TEST(LanguagePackSourceTest, CrLfAndBomAreAccepted)
{
    // If they were kept, the byte order mark would stand before "@lang" and the carriage returns
    // would end up in the code and the text.
    const auto pack =
        langpack::parseLanguagePackSource("\xEF\xBB\xBF@lang\ten-us\r\n@apid\tcommon\r\nk\tv\r\n");
    EXPECT_EQ(pack.code, u"en-us");
    ASSERT_EQ(pack.entries.size(), 1u);
    EXPECT_EQ(pack.entries[0].text, u"v");
}

TEST(LanguagePackSourceTest, FaultsNameTheLine)
{
    const std::string header = "@lang\tde-de\n@apid\torvo\n";
    struct Case {
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        {"@apid\torvo\nk\tv\n", "no @lang"},
        {"@lang\tde-de\n", "no @apid"},
        {"@lang\t\n", "line 1: the language code is empty"},
        {header + "@lang\ten-us\n", "line 3: a second @lang"},
        {header + "k\tv\n@version\t2\n", "line 4: header lines"},
        {header + "@version\tthree\n", "line 3: the version"},
        {header + "@colour\tred\n", "line 3: unknown header line"},
        {header + "just a key\n", "line 3: an entry needs"},
        {header + "k\ta\tb\n", "line 3: a tab in the text"},
        {header + "\tv\n", "line 3: an entry with an empty key"},
        {header + "k\tv\nk\tw\n", "line 4: the key k appears twice"},
        {header + "k\tbad \\x escape\n", "line 3: unknown escape"},
        {header + "k\tends in \\\n", "line 3: a backslash ends"},
        {header + "k\t\xC3\x28\n", "line 3: the text is not valid UTF-8"},
        {header + "k\t\xED\xA0\x80\n", "line 3: the text is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            langpack::parseLanguagePackSource(c.source);
            // ADD_FAILURE() does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const langpack::SourceError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace chf::test
