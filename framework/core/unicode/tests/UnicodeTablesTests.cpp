#include "orvo/UnicodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using orvo::CUnicodeTables;

// Looked up by a static initialiser of this file, whose order relative to the
// library's own start-up code is unspecified.
const int g_lowerAtStartup = CUnicodeTables::get().toLower('A');

struct CaseSample {
    int code;
    int lower;
    int upper;
};

constexpr CaseSample kSamples[] = {
    {0x0041, 0x0061, 0x0041}, // A
    {0x0061, 0x0061, 0x0041}, // a
    {0x0049, 0x0069, 0x0049}, // I
    {0x0069, 0x0069, 0x0049}, // i
    {0x0130, 0x0069, 0x0130}, // capital I with dot above
    {0x0131, 0x0131, 0x0049}, // dotless i
    {0x00DF, 0x00DF, 0x00DF}, // sharp s: no simple mapping
    {0x00FF, 0x00FF, 0x0178}, // y with diaeresis, upper outside Latin-1
    {0x01C4, 0x01C6, 0x01C4}, // DZ with caron
    {0x01C5, 0x01C6, 0x01C4}, // title-case Dz with caron
    {0x01C6, 0x01C6, 0x01C4},
    {0x0345, 0x0345, 0x0399},    // ypogegrammeni
    {0x03A3, 0x03C3, 0x03A3},    // capital sigma
    {0x03C3, 0x03C3, 0x03A3},    // small sigma
    {0x03C2, 0x03C2, 0x03A3},    // final sigma
    {0x1FBE, 0x1FBE, 0x0399},    // prosgegrammeni
    {0x212A, 0x006B, 0x212A},    // Kelvin sign: the most negative delta
    {0x2126, 0x03C9, 0x2126},    // Ohm sign
    {0xFF21, 0xFF41, 0xFF21},    // fullwidth A
    {0x10400, 0x10428, 0x10400}, // Deseret
    {0x10428, 0x10428, 0x10400},
    // Added after 4.0, or paired after 4.0 with characters added later.
    {0x2C00, 0x2C00, 0x2C00},    // Glagolitic (4.1)
    {0x1E9E, 0x1E9E, 0x1E9E},    // capital sharp s (5.1)
    {0x10A0, 0x10A0, 0x10A0},    // Georgian capital: small forms added in 4.1
    {0x13A0, 0x13A0, 0x13A0},    // Cherokee: small forms added in 8.0
    {0x0250, 0x0250, 0x0250},    // turned a: capital added in 5.1
    {0x0180, 0x0180, 0x0180},    // b with stroke: capital added in 5.0
    {0x2FA1D, 0x2FA1D, 0x2FA1D}, // last code point of the range
};

TEST(UnicodeTablesTest, ProcessTablesCoverTheRange)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    EXPECT_EQ(tables.getRange(), 0x2FA1E);
    EXPECT_EQ(&tables, &CUnicodeTables::get());
}

TEST(UnicodeTablesTest, ReadyForEarlierStaticInitialisers)
{
    EXPECT_EQ(g_lowerAtStartup, 'a');
}

TEST(UnicodeTablesTest, SimpleMappingsOfVersion4)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    for (const CaseSample& sample : kSamples) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << sample.code);
        EXPECT_EQ(tables.toLower(sample.code), sample.lower);
        EXPECT_EQ(tables.toUpper(sample.code), sample.upper);
    }
}

TEST(UnicodeTablesTest, OutsideTheRangeMapsToItself)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    for (int code : {0x2FA1E, 0x2FA1F, 0x2FBFF, 0x2FC00, 0x10FFFF, 0x110000, INT_MAX, -1, -0x200, INT_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(tables.toLower(code), code);
        EXPECT_EQ(tables.toUpper(code), code);
    }
}

TEST(UnicodeTablesTest, LowerCaseFormsDecideCaseInsensitiveEquality)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    EXPECT_EQ(tables.toLower(0x0130), tables.toLower(0x0049));
    EXPECT_EQ(tables.toLower(0x212A), tables.toLower('K'));
    EXPECT_NE(tables.toLower(0x03C2), tables.toLower(0x03C3));
    EXPECT_EQ(tables.toUpper(0x03C2), tables.toUpper(0x03C3));
}

TEST(UnicodeTablesTest, ChangedCodePointsAndDeltaBounds)
{
    const CUnicodeTables& tables = CUnicodeTables::get();
    int lowerChanges = 0;
    int upperChanges = 0;
    int minDelta = 0;
    int maxDelta = 0;
    for (int c = 0; c < tables.getRange(); ++c) {
        const int lowerDelta = tables.toLower(c) - c;
        const int upperDelta = tables.toUpper(c) - c;
        lowerChanges += lowerDelta != 0;
        upperChanges += upperDelta != 0;
        minDelta = std::min({minDelta, lowerDelta, upperDelta});
        maxDelta = std::max({maxDelta, lowerDelta, upperDelta});
    }
    EXPECT_EQ(lowerChanges, 754);
    EXPECT_EQ(upperChanges, 763);
    EXPECT_EQ(minDelta, -8383);
    EXPECT_EQ(maxDelta, 743);
}

} // namespace
