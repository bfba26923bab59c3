/*
 * Checks which exception class and text an error code leads to. Missing-file codes are tried with
 * and without a URI as subject, another code with and without a template, and one code for which
 * the system has no message.
 */
#include "orvo/win32/SystemError.h"

#include "TestObjects.h"

#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

namespace orvo::win32 {
namespace {

TEST(SystemError, MissingFileOrPathGivesFileNotFoundForTheURI)
{
    P<IBase> uri(new test::CTestURI("file:///tmp/missing.txt"), takeOver);
    // 2 is ERROR_FILE_NOT_FOUND and 3 is ERROR_PATH_NOT_FOUND; both must keep the URI and ignore
    // the template.
    for (std::uint32_t code : {2u, 3u}) {
        try {
            throwLastError(code, String("ignored %ERRORDESC%"), uri);
        } catch (const CFileNotFoundError& error) {
            P<IURI> kept = error.getURI();
            ASSERT_TRUE(kept) << code;
            EXPECT_EQ(test::utf8(kept->toString()), "file:///tmp/missing.txt");
            continue;
        }
        // Reached only if nothing was thrown, since the handler continues with the next code.
        ADD_FAILURE() << "no file-not-found error for " << code;
    }
}

TEST(SystemError, MissingFileWithoutURIHasNoFile)
{
    // A framework object that is no IURI: the cast gives null, and the error must then report no
    // file.
    P<IBase> notAURI(new test::CTracked(), takeOver);
    try {
        throwLastError(2, String(null), notAURI);
    } catch (const CFileNotFoundError& error) {
        EXPECT_FALSE(error.getURI());
        return;
    }
    ADD_FAILURE() << "no file-not-found error";
}

TEST(SystemError, OtherCodesGiveTheSystemTextWithoutLineBreak)
{
    std::string systemText = test::utf8(getSystemErrorText(5));
    ASSERT_FALSE(systemText.empty());
    EXPECT_NE(systemText.back(), '\n');
    EXPECT_NE(systemText.back(), '\r');
    try {
        throwLastError(5, String(null), nullptr);
    } catch (const CFileNotFoundError&) {
        ADD_FAILURE() << "wrong class";
    } catch (const CError& error) {
        EXPECT_EQ(test::utf8(error.getText()), systemText);
        EXPECT_EQ(test::utf8(error.getType()), "Error");
    }
    try {
        throwLastError(5, String("Error creating thread (%ERRORDESC%)."), nullptr);
    } catch (const CError& error) {
        EXPECT_EQ(test::utf8(error.getText()), "Error creating thread (" + systemText + ").");
    }
}

TEST(SystemError, CodeWithoutTextGivesTheEmptyText)
{
    // FormatMessageW finds no message and returns 0, which leads to an empty string and not to an
    // error.
    EXPECT_TRUE(getSystemErrorText(0xDEADBEEF)->isEmpty());
}

} // namespace
} // namespace orvo::win32
