/*
 * Checks two user name calls and the parser of security descriptor strings, with the results and
 * error codes a Windows caller relies on. The name tests follow the usual protocol: ask for the
 * size, try a buffer one short, then one that fits, and compare with the login from the password
 * database. The descriptor tests run a table of valid and invalid strings through one body, then
 * try bad arguments one at a time. Descriptors that were made are released with LocalFree.
 */
#include "winapi/advapi32.h"
#include "winapi/kernel32/memory.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

using namespace winapi;

namespace {

// Empty when the user id has no password entry, as in some containers; the tests then leave out
// the comparison.
std::string expectedLogin()
{
    struct passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_name : "";
}

} // namespace

// The returned length means two things: on failure the size needed with the terminator, on success
// the characters without it. For PC\ann that is 7, then 6.
TEST(UserName, SamCompatibleSizeProtocol)
{
    ULONG size = 0;
    EXPECT_FALSE(GetUserNameExW(NameSamCompatible, nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    ASSERT_GT(size, 2u);

    // Short by the terminator alone, the tightest size that must still fail.
    std::vector<char16_t> small(size - 1);
    ULONG smallSize = size - 1;
    EXPECT_FALSE(GetUserNameExW(NameSamCompatible, small.data(), &smallSize));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, size);

    std::vector<char16_t> buffer(size);
    ULONG length = size;
    ASSERT_TRUE(GetUserNameExW(NameSamCompatible, buffer.data(), &length));
    EXPECT_EQ(length, size - 1);
    // Built up to the first null, so the size check below also proves that the terminator stands
    // where the length says.
    const std::u16string name(buffer.data());
    EXPECT_EQ(name.size(), length);
    const auto slash = name.find(u'\\');
    ASSERT_NE(slash, std::u16string::npos);
    EXPECT_GT(slash, 0u);
    const std::string login = expectedLogin();
    if (!login.empty()) {
        EXPECT_EQ(detail::toUtf8(name.substr(slash + 1)), login);
    }

    // Buffer and length pointer are good here, which leaves the name format as the reason for the
    // refusal.
    EXPECT_FALSE(GetUserNameExW(3, buffer.data(), &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Unlike the call above, this one counts the terminator on success too, and reports a different
// error for a short buffer: ann gives 4 both times.
TEST(UserName, LoginNameSizeProtocol)
{
    DWORD size = 0;
    EXPECT_FALSE(GetUserNameA(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, 1u);

    std::vector<char> small(size - 1);
    DWORD smallSize = size - 1;
    EXPECT_FALSE(GetUserNameA(small.data(), &smallSize));
    EXPECT_EQ(smallSize, size);

    std::vector<char> buffer(size);
    DWORD copied = size;
    ASSERT_TRUE(GetUserNameA(buffer.data(), &copied));
    EXPECT_EQ(copied, size); // with the terminator
    const std::string login = expectedLogin();
    if (!login.empty()) {
        EXPECT_EQ(std::string(buffer.data()), login);
    }
    EXPECT_FALSE(GetUserNameA(buffer.data(), nullptr));
}

struct SddlCase {
    const char16_t* text;
    bool valid;
};

class SecurityDescriptorText : public ::testing::TestWithParam<SddlCase> {};

TEST_P(SecurityDescriptorText, IsValidatedAndFreedWithLocalFree)
{
    const SddlCase& c = GetParam();
    // Starts as a non-null dummy, so the null expected after a failure must have been written by
    // the call.
    PSECURITY_DESCRIPTOR descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
    ULONG size = 0;
    // Cleared so that an error left by an earlier case can't satisfy the check below.
    SetLastError(0);
    BOOL ok =
        ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, &size);
    EXPECT_EQ(ok != FALSE, c.valid) << detail::toUtf8(c.text);
    if (c.valid) {
        EXPECT_NE(descriptor, nullptr);
        EXPECT_GT(size, 0u);
        EXPECT_EQ(LocalFree(descriptor), nullptr);
    } else {
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(descriptor, nullptr);
    }
}

// The valid strings cover an empty list, hexadecimal rights, written-out SIDs and an object entry
// with a GUID. The invalid ones mostly break one rule each: an entry needs six fields, so
// (A;OICI;GA;;AU) with five and the one ending in ;extra with seven both fail, as do text after
// the last entry and an owner placed after the D: part.
INSTANTIATE_TEST_SUITE_P(
    Sddl, SecurityDescriptorText,
    ::testing::Values(SddlCase{u"D:(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)", true}, SddlCase{u"D:", true},
                      SddlCase{u"D:(D;OICI;GRGW;;;AN)(A;;GX;;;BG)", true},
                      SddlCase{u"O:BAG:SYD:P(A;;0x1f01ff;;;S-1-5-32-544)", true},
                      SddlCase{u"O:S-1-5-21-1-2-3-1001D:(A;ID;FA;;;WD)", true},
                      SddlCase{u"D:(OA;;CR;ab721a53-1e2f-11d0-9819-00aa0040529b;;AU)", true},
                      SddlCase{u"", false}, SddlCase{u"X:", false}, SddlCase{u"D:(A;OICI;GA;;AU)", false},
                      SddlCase{u"D:(A;OICI;GA;;;ZZ)", false}, SddlCase{u"D:(Q;;GA;;;AU)", false},
                      SddlCase{u"D:(A;OICI;GA;;;AU", false}, SddlCase{u"D:(A;XX;GA;;;AU)", false},
                      SddlCase{u"D:(A;OICI;GA;;;AU)junk", false}, SddlCase{u"D:(A;OICI;GQ;;;AU)", false},
                      SddlCase{u"O:S-1-D:", false}, SddlCase{u"D:(A;;GA;not-a-guid;;AU)", false},
                      SddlCase{u"D:(A;OICI;GA;;;AU;extra)", false}, SddlCase{u"D:(A;;GA;;;AU)O:BA", false}));

TEST(SecurityDescriptor, BadArguments)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Each refused call has one wrong argument: the revision, the text, then the result pointer.
    // The last call shows that the null size pointer they share is allowed.
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", 2, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(nullptr, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_FALSE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", SDDL_REVISION_1, nullptr, nullptr));
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(LocalFree(descriptor), nullptr);
}
