/*
 * Checks how clipboard format names are registered and read back. Registering a name gives a
 * number, and nameOf turns a number back into its name, so the tests can compare both directions.
 * Names match without regard to case, and failures return 0.
 */
#include "winapi/user32/clipboard.h"

#include <gtest/gtest.h>

#include <string>

using namespace winapi;

namespace {

// Returns as many characters as the call reports, so a failure (0) gives an empty string. The '#'
// filling makes a length that is too long show up in the comparison.
std::u16string nameOf(UINT format, int size = 256)
{
    std::u16string buffer(static_cast<std::size_t>(size), u'#');
    int length = GetClipboardFormatNameW(format, buffer.data(), size);
    return buffer.substr(0, static_cast<std::size_t>(length));
}

} // namespace

TEST(ClipboardFormats, SameNameSameNumberWithoutRegardToCase)
{
    UINT url = RegisterClipboardFormatW(u"UniformResourceLocatorW");
    EXPECT_GE(url, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"uniformresourcelocatorw"), url);
    EXPECT_EQ(RegisterClipboardFormatW(u"UNIFORMRESOURCELOCATORW"), url);
    UINT other = RegisterClipboardFormatW(u"orvo.objectPtr:contentType=uri&format=string");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, url);
    // One letter shorter than the first name, so it must get a number of its own.
    EXPECT_NE(RegisterClipboardFormatW(u"UniformResourceLocator"), url);
    // The first spelling is the one reported.
    EXPECT_EQ(nameOf(url), u"UniformResourceLocatorW");
    EXPECT_EQ(nameOf(other), u"orvo.objectPtr:contentType=uri&format=string");
}

TEST(ClipboardFormats, BadNamesAndPredefinedFormats)
{
    SetLastError(0);
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
    for (UINT predefined : {CF_TEXT, CF_UNICODETEXT, CF_HDROP, 0xFFFFu})
        EXPECT_EQ(nameOf(predefined), u"") << predefined;
}

TEST(ClipboardFormats, NameIsTruncatedToTheBuffer)
{
    UINT format = RegisterClipboardFormatW(u"Truncated.Format.Name");
    char16_t small[6];
    // The size includes the terminator: 6 leaves room for 5 characters.
    EXPECT_EQ(GetClipboardFormatNameW(format, small, 6), 5);
    EXPECT_EQ(std::u16string(small), u"Trunc");
    EXPECT_EQ(GetClipboardFormatNameW(format, small, 0), 0);
    EXPECT_EQ(GetClipboardFormatNameW(format, nullptr, 6), 0);
    // The name has 21 characters, so 22 is the smallest buffer that holds it whole.
    EXPECT_EQ(nameOf(format, 22), u"Truncated.Format.Name");
}
