/*
 * Regenerates the case data from the Unicode Character Database and compares it with the committed
 * packed bytes and with lookups through the process-wide tables. The fixture reads the database
 * before each of its tests and skips them when the files are absent. The other two tests need no
 * database: one bounds the packed size, the other feeds small hand-written files to the reader.
 */
#include "orvo/UnicodeTables.h"

#include "CaseTableGenerator.h"
#include "UnicodeCaseData.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvo::CUnicodeTables;
namespace gen = orvo::unicode_gen;

const std::string kUcdDir = VELMORA_UCD_DIR;

// The committed packed data against a fresh generation from the installed
// Unicode Character Database.
class UnicodeCaseDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string unicodeData = kUcdDir + "/UnicodeData.txt";
        const std::string derivedAge = kUcdDir + "/DerivedAge.txt";
        // A skip in SetUp() also keeps the test body from running, so no test sees empty deltas.
        if (!std::filesystem::exists(unicodeData) || !std::filesystem::exists(derivedAge)) {
            GTEST_SKIP() << "no Unicode Character Database in " << kUcdDir;
        }
        // Version 4.0 is the cut-off: a mapping is kept only if both its source and its target
        // were assigned by then, and other code points keep a delta of 0.
        m_deltas = gen::readCaseDeltas(unicodeData, derivedAge, 4, 0);
    }

    gen::CaseDeltas m_deltas;
};

std::vector<std::uint8_t> bytesOf(const orvo::PackedTablePart& part)
{
    return {part.bytes, part.bytes + part.length};
}

TEST_F(UnicodeCaseDataTest, GeneratedCountsAndPages)
{
    EXPECT_EQ(gen::countChanges(m_deltas.lower), 754);
    EXPECT_EQ(gen::countChanges(m_deltas.upper), 763);
    const gen::CaseTableLayout layout = gen::layoutPages(m_deltas);
    // The pool size counts entries, not pages: 18 * 512 = 9216. Equal pages are merged within one
    // mapping, and the upper pages are appended after the lower ones.
    EXPECT_EQ(layout.pool.size(),
              static_cast<std::size_t>(CUnicodeTables::kPoolPageCount * CUnicodeTables::kPageSize));
    EXPECT_EQ(layout.lowerPages.size(), static_cast<std::size_t>(CUnicodeTables::kPageCount));
    EXPECT_EQ(layout.upperPages.size(), static_cast<std::size_t>(CUnicodeTables::kPageCount));
}

TEST_F(UnicodeCaseDataTest, CommittedDataMatchesTheGenerator)
{
    const gen::CaseTableLayout layout = gen::layoutPages(m_deltas);
    const orvo::PackedCaseTables packed = orvo::unicode_data::packedCaseTables();
    // The comparison is on packed bytes, so a change in how packEntries() chooses its groups fails
    // here even if the deltas stay the same.
    EXPECT_EQ(bytesOf(packed.pool), gen::packEntries(layout.pool, 2));
    EXPECT_EQ(bytesOf(packed.lowerPages), gen::packEntries(layout.lowerPages, 1));
    EXPECT_EQ(bytesOf(packed.upperPages), gen::packEntries(layout.upperPages, 1));
}

TEST_F(UnicodeCaseDataTest, EveryCodePointMapsAsTheDatabaseSays)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    for (int c = 0; c < CUnicodeTables::kRange; ++c) {
        // The delta vectors span 382 * 512 = 195584 entries, more than kRange (195102), so each
        // index is valid. FAIL() ends the test at the first mismatch.
        if (tables.toLower(c) != c + m_deltas.lower[c] || tables.toUpper(c) != c + m_deltas.upper[c]) {
            FAIL() << "U+" << std::hex << c;
        }
    }
}

TEST(UnicodeCaseDataSizeTest, PackedDataIsSmall)
{
    const orvo::PackedCaseTables packed = orvo::unicode_data::packedCaseTables();
    EXPECT_LT(packed.pool.length + packed.lowerPages.length + packed.upperPages.length, 4500u);
}

TEST(UnicodeCaseGeneratorTest, BadInputIsReported)
{
    const testsupport::TempDir dir;
    // The range has to cover U+0061 as well as U+0041, since a mapping to an unassigned target is
    // dropped.
    const std::string age = dir.write("DerivedAge.txt", "0000..007F ; 1.1 # ASCII\n");
    const std::string data = dir.write("UnicodeData.txt", "0041;A;Lu;0;L;;;;;N;;;;0061;\n");
    const gen::CaseDeltas deltas = gen::readCaseDeltas(data, age, 4, 0);
    // The lower-case field holds 0061, and 0x61 - 0x41 = 32. The upper-case field is empty, which
    // leaves its delta at 0.
    EXPECT_EQ(deltas.lower['A'], 32);
    EXPECT_EQ(gen::countChanges(deltas.upper), 0);

    // Each case spoils one of the two files and keeps the other valid, so the exception can only
    // come from the spoiled one.
    const struct {
        const char* name;
        std::string age;
        std::string data;
    } broken[] = {
        {"age without version", "0041\n", "0041;A;Lu;0;L;;;;;N;;;;0061;\n"},
        {"age with a bad range", "0041..0040 ; 1.1\n", "0041;A;Lu;0;L;;;;;N;;;;0061;\n"},
        {"too few fields", "0000..007F ; 1.1\n", "0041;A;Lu\n"},
        {"bad code point", "0000..007F ; 1.1\n", "00G1;A;Lu;0;L;;;;;N;;;;0061;\n"},
        {"bad mapping", "0000..007F ; 1.1\n", "0041;A;Lu;0;L;;;;;N;;;;zz;\n"},
    };
    for (const auto& test : broken) {
        SCOPED_TRACE(test.name);
        const std::string agePath = dir.write("age.txt", test.age);
        const std::string dataPath = dir.write("data.txt", test.data);
        EXPECT_THROW(gen::readCaseDeltas(dataPath, agePath, 4, 0), std::runtime_error);
    }
    // The age file is read first and is valid here, so it is opening the missing data file that
    // throws.
    EXPECT_THROW(gen::readCaseDeltas(dir.file("missing.txt"), age, 4, 0), std::runtime_error);
}

} // namespace
