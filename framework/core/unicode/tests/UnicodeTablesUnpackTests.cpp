/*
 * Exercises the run-length format and the tables built from it, using hand-made bytes instead of
 * the generated data. Literal streams first pin down what unpack() accepts and rejects, then the
 * output of packEntries() is unpacked again and compared. The last tests build whole
 * CUnicodeTables objects from small packed parts, both valid and broken, and check lookups before
 * and after release().
 */
#include "orvo/UnicodeTables.h"

#include "CaseTableGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using orvo::CUnicodeTables;
using orvo::PackedCaseTables;
using orvo::PackedTablePart;
using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::uint16_t>;

// The result is a view into the vector, which must outlive its use. The table constructor unpacks
// into arrays of its own, so the view is needed only during construction.
PackedTablePart partOf(const Bytes& bytes)
{
    return {bytes.data(), bytes.size()};
}

// Unpacks into out; false when unpacking fails.
bool unpackInto(const Bytes& bytes, int width, std::size_t count, Entries& out)
{
    const auto entries = CUnicodeTables::unpack(partOf(bytes), width, count);
    if (!entries) {
        return false;
    }
    // The returned array carries no length; on success it holds exactly count entries.
    out.assign(entries.get(), entries.get() + count);
    return true;
}

struct UnpackCase {
    const char* name;
    Bytes bytes;
    int width;
    std::size_t count;
    bool ok;
    Entries expected; // when ok; a single value means a run of it
};

// The run cases sit on the limits of each group form: 1 and 64 copies for short runs, 65 and 16448
// for long ones. A value whose first byte is 0x80 or more cannot be a literal, because that byte
// would read as a run header; 0x8001 is therefore coded as a run of one, 0xC0 0x80 0x01.
const UnpackCase kUnpackCases[] = {
    {"empty stream, no entries", {}, 1, 0, true, {}},
    {"one-byte literal", {0x05, 0x7F}, 1, 2, true, {0x05, 0x7F}},
    {"two-byte literal", {0x12, 0x34}, 2, 1, true, {0x1234}},
    {"short run", {0xC2, 0x07}, 1, 3, true, {0x07}},
    {"short run of a high value", {0xC0, 0x80, 0x01}, 2, 1, true, {0x8001}},
    {"longest short run", {0xFF, 0x00, 0x09}, 2, 64, true, {0x0009}},
    {"shortest long run", {0x80, 0x00, 0xFE}, 1, 65, true, {0xFE}},
    {"longest long run", {0xBF, 0xFF, 0x12, 0x34}, 2, 16448, true, {0x1234}},
    {"groups in sequence", {0xC1, 0x02, 0x03, 0xC0, 0x84}, 1, 4, true, {0x02, 0x02, 0x03, 0x84}},
    {"empty stream, entries expected", {}, 1, 1, false, {}},
    {"truncated long-run header", {0x80}, 1, 65, false, {}},
    {"truncated run value", {0xC0}, 1, 1, false, {}},
    {"truncated two-byte run value", {0xC0, 0x01}, 2, 1, false, {}},
    {"truncated long-run value", {0x80, 0x00}, 1, 65, false, {}},
    {"truncated two-byte literal", {0x12}, 2, 1, false, {}},
    {"run past the count", {0xC3, 0x01}, 1, 3, false, {}},
    {"long run past the count", {0x80, 0x00, 0x01}, 1, 64, false, {}},
    {"bytes left after the count", {0x01, 0x02}, 1, 1, false, {}},
    {"too few entries", {0xC1, 0x01}, 1, 3, false, {}},
    {"unsupported width", {0x01, 0x02, 0x03}, 3, 1, false, {}},
};

TEST(UnicodeTablesUnpackTest, GroupsAndFailureRules)
{
    for (const UnpackCase& test : kUnpackCases) {
        SCOPED_TRACE(test.name);
        Entries entries;
        ASSERT_EQ(unpackInto(test.bytes, test.width, test.count, entries), test.ok);
        if (!test.ok) {
            continue;
        }
        Entries expected = test.expected;
        // Expands the shorthand, so that {0x07} with a count of 3 becomes three entries of 0x07.
        if (expected.size() == 1 && test.count > 1) {
            expected.assign(test.count, expected.front());
        }
        EXPECT_EQ(entries, expected);
    }
}

TEST(UnicodeTablesUnpackTest, PackerAndUnpackerAgree)
{
    std::vector<Entries> inputs = {{}, {0}, {0x7F, 0x80, 0xFF}};
    // The lengths straddle the points where the packer changes form: 64 is the last short run, 65
    // the first long one, and 16449 needs a full long run plus a single entry. As 0xAB is above
    // 0x7F, that single entry takes a run header too.
    for (std::size_t run : {1u, 2u, 64u, 65u, 66u, 129u, 16448u, 16449u, 16448u * 2 + 70}) {
        inputs.push_back(Entries(run, 0x00AB));
    }
    Entries mixed;
    // The fixed seed and wrapping unsigned arithmetic give the same input on every run.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // A run has 70 to 269 entries when seed >> 16 is a multiple of 100, and 1 to 3 otherwise,
        // which mixes long runs, short runs and literals.
        const std::size_t run = (seed >> 16) % 100 == 0 ? 70 + (seed >> 8) % 200 : 1 + (seed >> 8) % 3;
        mixed.insert(mixed.end(), run, static_cast<std::uint16_t>((seed >> 10) & 0xFF));
    }
    inputs.push_back(mixed);

    for (int width : {1, 2}) {
        for (const Entries& input : inputs) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << input.size() << " entries");
            Entries wide = input;
            if (width == 2) {
                for (auto& value : wide) {
                    // Repeats the byte in both halves, 0xAB becoming 0xABAB, so the first byte
                    // calls for a run header in the same cases as at width 1.
                    value = static_cast<std::uint16_t>(value * 0x0101);
                }
            }
            const Bytes packed = orvo::unicode_gen::packEntries(wide, width);
            Entries entries;
            ASSERT_TRUE(unpackInto(packed, width, wide.size(), entries));
            EXPECT_EQ(entries, wide);
        }
    }
}

TEST(UnicodeTablesUnpackTest, PackerRejectsValuesWiderThanTheEntry)
{
    EXPECT_THROW(orvo::unicode_gen::packEntries({0x100}, 1), std::invalid_argument);
    // The width is checked before any entry is looked at.
    EXPECT_THROW(orvo::unicode_gen::packEntries({1}, 3), std::invalid_argument);
}

// Hand-made packed tables: all-zero parts, and a pool whose page 0 maps U+0041
// by +32 and page 1 maps U+0261 (block 1, entry 0x61) by -32.
const Bytes kZeroPool = {0xA3, 0xBF, 0x00, 0x00};  // 9216 zeros
// The groups add up to the full pool: 65 + 1 + 543 + 1 + 8606 = 9216. The +32 lands at index 65
// (0x41), and the -32 at index 609, which is 512 + 0x61.
const Bytes kDeltaPool = {0x80, 0x00, 0x00, 0x00,  // 65 zeros
                          0x00, 0x20,              // +32
                          0x81, 0xDE, 0x00, 0x00,  // 543 zeros
                          0x7F, 0xE0,              // -32 in 15 bits
                          0xA1, 0x5D, 0x00, 0x00}; // 8606 zeros
// 0x81 0x3D codes 0x13D + 65 = 317 + 65 = 382 copies.
const Bytes kPagesOf0 = {0x81, 0x3D, 0x00};        // 382 times page 0
const Bytes kPagesOf1 = {0x81, 0x3D, 0x01};

PackedCaseTables tablesOf(const Bytes& pool, const Bytes& lower, const Bytes& upper)
{
    return {partOf(pool), partOf(lower), partOf(upper)};
}

TEST(UnicodeTablesBuildTest, HandMadeTablesMapThroughSharedPages)
{
    const CUnicodeTables tables(tablesOf(kDeltaPool, kPagesOf0, kPagesOf1));
    ASSERT_EQ(tables.getRange(), CUnicodeTables::kRange);
    EXPECT_EQ(tables.toLower(0x41), 0x61);
    // U+0241 is entry 0x41 of block 1, which also points at page 0, so it moves by +32.
    EXPECT_EQ(tables.toLower(0x241), 0x261); // every block shares page 0
    EXPECT_EQ(tables.toLower(0x42), 0x42);
    EXPECT_EQ(tables.toUpper(0x41), 0x41);
    EXPECT_EQ(tables.toUpper(0x61), 0x41);
    // This is entry 0x61 of the last block, where page 1 holds -32; only the range test keeps it
    // unchanged.
    EXPECT_EQ(tables.toUpper(0x2FA61), 0x2FA61); // outside the range
}

TEST(UnicodeTablesBuildTest, ReleaseMakesEveryMappingTheIdentity)
{
    CUnicodeTables tables(tablesOf(kDeltaPool, kPagesOf0, kPagesOf0));
    ASSERT_EQ(tables.toLower(0x41), 0x61);
    tables.release();
    EXPECT_EQ(tables.getRange(), 0);
    EXPECT_EQ(tables.toLower(0x41), 0x41);
    // A second release has to be harmless.
    tables.release();
    EXPECT_EQ(tables.toUpper(0x61), 0x61);
}

struct BrokenTables {
    const char* name;
    Bytes pool;
    Bytes lower;
    Bytes upper;
};

// Each case damages one part and leaves the other two valid. The pool runs code 9215 and 9217
// entries around the required 9216, and the last case ends in page 0x12 = 18, the first number
// past pages 0 to 17. The initialiser copies kDeltaPool and kPagesOf0, so this array must stay
// below them.
const BrokenTables kBrokenTables[] = {
    {"truncated pool", {0xA3, 0xBF, 0x00}, kPagesOf0, kPagesOf0},
    {"pool one entry short", {0xA3, 0xBE, 0x00, 0x00}, kPagesOf0, kPagesOf0},
    {"pool run past the count", {0xA3, 0xC0, 0x00, 0x00}, kPagesOf0, kPagesOf0},
    {"empty lower page table", kDeltaPool, {}, kPagesOf0},
    {"lower page table run past the count", kDeltaPool, {0x81, 0x3E, 0x00}, kPagesOf0},
    {"upper page table too long", kDeltaPool, kPagesOf0, {0x81, 0x3D, 0x00, 0x00}},
    {"upper page outside the pool", kDeltaPool, kPagesOf0, {0x81, 0x3C, 0x00, 0x12}},
};

TEST(UnicodeTablesBuildTest, BrokenPackedDataGivesIdentityTables)
{
    for (const BrokenTables& broken : kBrokenTables) {
        SCOPED_TRACE(broken.name);
        const CUnicodeTables tables(tablesOf(broken.pool, broken.lower, broken.upper));
        EXPECT_EQ(tables.getRange(), 0);
        // These are entries 0x41 and 0x61 in blocks 0 and 1, the positions kDeltaPool would change
        // if a half-built table were still in use.
        for (int code : {0x41, 0x61, 0x241, 0x261}) {
            EXPECT_EQ(tables.toLower(code), code);
            EXPECT_EQ(tables.toUpper(code), code);
        }
    }
}

} // namespace
