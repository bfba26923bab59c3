/*
 * Throws, catches and clones the disc errors to show that text, type and infile id survive
 * handling through base types.
 */
#include "yrk/filesystem/Error.h"

#include "testsupport/StringText.h"

#include <gtest/gtest.h>

namespace {

using testsupport::utf8;

TEST(DiscFilesystemError, TextTypeAndInfileSurviveCopiesAndClones)
{
    orvo::P<orvo::CException> kept;
    try {
        throw yrk::filesystem::CEncodeError(orvo::String("encoding failed"), orvo::String("infile-7"));
    } catch (const yrk::filesystem::CError& error) {
        EXPECT_EQ(utf8(error.getText()), "encoding failed");
        // No type was passed, so the null default applies.
        EXPECT_EQ(utf8(error.getType()), "Error");
        // The clone must outlive the thrown object, which ends with this handler.
        kept = error.clone();
    }
    // The catch saw only the base class, so this proves the clone kept its dynamic type.
    auto* encode = dynamic_cast<yrk::filesystem::CEncodeError*>(kept.get());
    ASSERT_NE(encode, nullptr);
    EXPECT_EQ(utf8(encode->getInfileId()), "infile-7");

    const yrk::filesystem::CError plain(orvo::String("no disc"), orvo::String("Disc error"));
    EXPECT_EQ(utf8(plain.getType()), "Disc error");
    // Caught as the framework's error by whoever does not know the disc.
    EXPECT_NE(dynamic_cast<const orvo::CError*>(&plain), nullptr);
}

} // namespace
