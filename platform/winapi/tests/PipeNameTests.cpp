/*
 * Checks the two steps from a Windows pipe path to a Unix socket path as plain string functions,
 * with no pipe or socket opened. pipeNameOf tells local pipe paths from others and extracts the
 * name; pipeSocketPath turns a folder and a name into one file path that must fit sockaddr_un.
 */
#include "pipes/PipeName.h"

#include <gtest/gtest.h>

#include <sys/un.h>

using winapi::detail::pipeNameOf;
using winapi::detail::pipeSocketPath;

TEST(PipeNameTest, RecognisesLocalPipePaths)
{
    struct Case {
        const char16_t* path;
        bool isPipe;
        std::u16string name;
    };
    // The prefix matches in either case while the name keeps its own; names in the false rows are
    // not compared.
    const Case cases[] = {
        {u"\\\\.\\pipe\\abc", true, u"abc"},
        {u"\\\\.\\PIPE\\Abc", true, u"Abc"},
        {u"\\\\.\\pipe\\", true, u""},
        {u"\\\\.\\pipe\\a\\b", true, u"a\\b"},
        {u"\\\\server\\pipe\\abc", false, u""},
        {u"\\\\.\\pip", false, u""},
        {u"/tmp/abc", false, u""},
    };
    for (const Case& c : cases) {
        std::u16string name;
        EXPECT_EQ(pipeNameOf(c.path, name), c.isPipe);
        if (c.isPipe) {
            EXPECT_EQ(name, c.name);
        }
    }
    std::u16string name;
    EXPECT_FALSE(pipeNameOf(nullptr, name));
}

TEST(PipeNameTest, EscapesNamesIntoOneFileName)
{
    struct Case {
        std::u16string name;
        std::string file;
    };
    // Escapes are UTF-8 bytes in hex, so U+00E9 gives %C3%A9; escaping the slash keeps a name
    // inside the folder.
    const Case cases[] = {
        {u"wem_slv-0000abcd-1", "pipe-wem_slv-0000abcd-1"},
        {u"MixedCase", "pipe-mixedcase"},
        {u"..", "pipe-.."},
        {u"../../etc/passwd", "pipe-..%2F..%2Fetc%2Fpasswd"},
        {u"a\\b c", "pipe-a%5Cb%20c"},
        {u"100%", "pipe-100%25"},
        {u"\u00e9", "pipe-%C3%A9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pipeSocketPath("/run/x/", c.name), "/run/x/" + c.file);
}

TEST(PipeNameTest, HashesNamesTooLongForASocketAddress)
{
    const std::string folder = "/run/user/1000/velmora/";
    const std::u16string longName(200, u'a');
    std::u16string otherName = longName;
    // Differs only in the last character, so shortening by truncation would make both paths equal.
    otherName.back() = u'b';

    std::string path = pipeSocketPath(folder, longName);
    EXPECT_LT(path.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_EQ(path.rfind(folder + "pipe-#", 0), 0u);
    // 6 is the length of "pipe-#", 32 that of the hash: 23 + 6 + 32 = 61.
    EXPECT_EQ(path.size(), folder.size() + 6 + 32);
    EXPECT_EQ(path, pipeSocketPath(folder, longName));
    EXPECT_NE(path, pipeSocketPath(folder, otherName));

    // With a 101-character folder even the hashed form needs 139, so the result is empty.
    EXPECT_EQ(pipeSocketPath(std::string(100, 'f') + "/", longName), "");
}
