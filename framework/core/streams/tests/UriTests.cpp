#include "orvo/Exceptions.h"
#include "orvo/URI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orvo;

namespace {

// The part as UTF-8, or nullopt for the null String.
std::optional<std::string> text(const String& part)
{
    if (part->isNull()) {
        return std::nullopt;
    }
    String bytes = part.toUTF8();
    return std::string(static_cast<const char*>(bytes->getData()),
                       static_cast<std::size_t>(bytes->getDataSize()));
}

String utf8(const char* bytes)
{
    return String::fromUTF8(bytes, -1);
}

CURI parse(const char* uriText)
{
    return CURI(utf8(uriText));
}

const std::nullopt_t none = std::nullopt;

} // namespace

TEST(UriParseTest, FullHierarchicalURIGivesEveryPart)
{
    CURI uri = parse("http://john:secret@example.com:8080/a/b/c.txt?x=1&y=2#top");
    EXPECT_EQ(text(uri.getScheme()), "http");
    EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "//john:secret@example.com:8080/a/b/c.txt?x=1&y=2#top");
    EXPECT_EQ(text(uri.getAuthority()), "john:secret@example.com:8080");
    EXPECT_EQ(text(uri.getUserInfo()), "john:secret");
    EXPECT_EQ(text(uri.getHost()), "example.com");
    EXPECT_EQ(text(uri.getPortText()), "8080");
    EXPECT_EQ(uri.getPort(), 8080);
    EXPECT_EQ(text(uri.getPath()), "/a/b/c.txt");
    EXPECT_EQ(text(uri.getFileName()), "c.txt");
    EXPECT_EQ(text(uri.getName()), "c.txt");
    EXPECT_EQ(text(uri.getExtension()), ".txt");
    EXPECT_EQ(text(uri.getParentPath()), "/a/b/");
    EXPECT_EQ(text(uri.getQuery()), "x=1&y=2");
    EXPECT_EQ(text(uri.getFragment()), "top");
    EXPECT_FALSE(uri.isRelative());
    EXPECT_TRUE(uri.isHierarchical());
    EXPECT_EQ(text(uri.toString()), "http://john:secret@example.com:8080/a/b/c.txt?x=1&y=2#top");
}

TEST(UriParseTest, OpaqueURIKeepsEverythingInItsPath)
{
    CURI uri = parse("mailto:someone@example.org?subject=hi#frag");
    EXPECT_FALSE(uri.isHierarchical());
    EXPECT_EQ(text(uri.getPath()), "someone@example.org?subject=hi#frag");
    EXPECT_FALSE(uri.hasAuthority());
    EXPECT_FALSE(uri.hasQuery());
    EXPECT_FALSE(uri.hasFragment());
    EXPECT_EQ(text(uri.toString()), "mailto:someone@example.org?subject=hi#frag");
}

struct ParseCase {
    const char* input;
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::optional<std::string> host;
    std::optional<std::string> portText;
    int port;
    std::optional<std::string> rawPath;
    std::optional<std::string> path;
};

class UriParseTableTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UriParseTableTest, GivesItsParts)
{
    const ParseCase& c = GetParam();
    CURI uri = parse(c.input);
    EXPECT_EQ(text(uri.getScheme()), c.scheme);
    EXPECT_EQ(text(uri.getRawAuthority()), c.authority);
    EXPECT_EQ(text(uri.getHost()), c.host);
    EXPECT_EQ(text(uri.getPortText()), c.portText);
    EXPECT_EQ(uri.getPort(), c.port);
    EXPECT_EQ(text(uri.getRawPath()), c.rawPath);
    EXPECT_EQ(text(uri.getPath()), c.path);
    EXPECT_EQ(uri.isRelative(), !c.scheme.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UriParseTableTest,
    ::testing::Values(
        // A drive letter reads as a one-letter scheme.
        ParseCase{"c:/dir/f.txt", "c", none, none, none, -1, "/dir/f.txt", "/dir/f.txt"},
        ParseCase{"//server/p", none, "server", "server", none, -1, "/p", "/p"},
        ParseCase{"a/./b/../c", none, none, none, none, -1, "a/./b/../c", "a/c"},
        // A port that is not a number drops host, user info and port.
        ParseCase{"http://user@host:abc/x", "http", "user@host:abc", none, none, -1, "/x", "/x"},
        ParseCase{"http://host:/x", "http", "host:", none, none, -1, "/x", "/x"},
        ParseCase{"http://[::1]/x", "http", "[::1]", "[::1]", none, -1, "/x", "/x"},
        ParseCase{"http://[::1]:81/x", "http", "[::1]:81", "[::1]", "81", 81, "/x", "/x"},
        ParseCase{"file:///C:/x", "file", "", "", none, -1, "/C:/x", "/C:/x"},
        ParseCase{"file:///home/u/a%20b.txt", "file", "", "", none, -1, "/home/u/a%20b.txt",
                  "/home/u/a b.txt"},
        ParseCase{"", none, none, none, none, -1, none, none},
        ParseCase{"?q", none, none, none, none, -1, none, none},
        ParseCase{"http://host:99999999999/x", "http", "host:99999999999", none, none, -1, "/x", "/x"}));

TEST(UriParseTest, EmptyTextIsRelativeAndEmpty)
{
    CURI uri = parse("");
    EXPECT_TRUE(uri.isRelative());
    EXPECT_TRUE(uri.isEmpty());
    EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "");
}

TEST(UriParseTest, NonASCIIEscapesDecodeAtOnceAndASCIIOnesStay)
{
    CURI uri = parse("file:///C:/Stra%C3%9Fe%20X");
    EXPECT_EQ(text(uri.getRawPath()), "/C:/Stra\xC3\x9F"
                                      "e%20X");
    EXPECT_EQ(text(uri.getPath()), "/C:/Stra\xC3\x9F"
                                   "e X");
    EXPECT_EQ(text(uri.toASCIIString()), "file:///C:/Stra%c3%9fe%20X");
}

TEST(UriParseTest, EscapesDecodeOnceInEitherCase)
{
    struct Case {
        const char* input;
        const char* path;
    } cases[] = {
        {"/%E9", "/\xC3\xA9"},                             // a lone byte stands for its Latin-1 character
        {"/%25", "/%"},                                    // decoded once, never again
        {"/%2541", "/%41"},      {"/%c3%a9", "/\xC3\xA9"}, // lower-case digits, one UTF-8 sequence
        {"/%C3x", "/\xC3\x83x"},                           // a missing continuation
        {"/%zz%4", "/%zz%4"},                              // not escapes
        {"/%2e%2E/a", "/../a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(parse(c.input).getPath()), c.path) << c.input;
    }
}

TEST(UriParseTest, DotSegmentsAreRemovedFromTheDecodedPath)
{
    struct Case {
        const char* input;
        const char* path;
    } cases[] = {
        {"a/b/../c", "a/c"},
        {"a/b/../../c", "c"},
        {"a/../../b", "../b"},
        {"/a/../../b", "/../b"},
        {"/a/b/..", "/a/"},
        {"./a", "a"},
        {"/a/.", "/a/"},
        {"a/./b/./c", "a/b/c"},
        {"../../a/..", "../../"},
        {"/a/b/c/../../d", "/a/d"},
        {"/a..b/..c", "/a..b/..c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(parse(c.input).getPath()), c.path) << c.input;
    }
}

TEST(UriParseTest, PathSplitsIntoNameExtensionAndParent)
{
    struct Case {
        const char* input;
        std::optional<std::string> fileName;
        std::optional<std::string> name;
        std::optional<std::string> extension;
        std::optional<std::string> parent;
        bool directory;
    } cases[] = {
        {"/a/b/", none, "b", none, "/a/", true},
        {"/", none, none, none, "/", true},
        {"rel", "rel", "rel", none, none, false},
        {"/x/archive.tar.gz", "archive.tar.gz", "archive.tar.gz", ".gz", "/x/", false},
        {"/x/.hidden", ".hidden", ".hidden", ".hidden", "/x/", false},
        {"a/", none, none, none, none, true},
    };
    for (const auto& c : cases) {
        CURI uri = parse(c.input);
        EXPECT_EQ(text(uri.getFileName()), c.fileName) << c.input;
        EXPECT_EQ(text(uri.getName()), c.name) << c.input;
        EXPECT_EQ(text(uri.getExtension()), c.extension) << c.input;
        EXPECT_EQ(text(uri.getParentPath()), c.parent) << c.input;
        EXPECT_EQ(uri.isDirectory(), c.directory) << c.input;
    }
}

TEST(UriParseTest, PresenceTestsIgnoreCase)
{
    CURI file = parse("file:///p/a.jpg");
    EXPECT_TRUE(file.hasScheme(String("FILE")));
    EXPECT_FALSE(file.hasScheme(String("http")));
    EXPECT_TRUE(file.hasExtension(String(".JPG")));
    EXPECT_FALSE(file.hasExtension(String("JPG")));
    EXPECT_FALSE(file.hasExtension(String("")));
    CURI bare = parse("/p/README");
    EXPECT_TRUE(bare.hasExtension(String("")));
    EXPECT_FALSE(bare.hasExtension(String(".txt")));
}

TEST(UriPartsTest, PartsAreEscapedWithTheirKeepSets)
{
    CURI uri(String("http"), String("a b/c?d"), String("host"), String(null), String(null),
             String("a b&c=d/e?"), String(null));
    EXPECT_EQ(text(uri.getRawPath()), "/a%20b/c%3fd");
    EXPECT_EQ(text(uri.getPath()), "/a b/c?d");
    EXPECT_EQ(text(uri.getRawQuery()), "a%20b&c=d/e?");
    EXPECT_EQ(text(uri.toString()), "http://host/a%20b/c%3fd?a%20b&c=d/e?");
    EXPECT_FALSE(uri.isRelative());
}

TEST(UriPartsTest, AuthorityIsBuiltFromUserInfoHostAndPort)
{
    CURI uri(String("ftp"), String("/f"), String("h"), String("21"), String("me too"), String(null),
             String(null));
    EXPECT_EQ(text(uri.getRawAuthority()), "me%20too@h:21");
    EXPECT_EQ(text(uri.getUserInfo()), "me too");
    EXPECT_EQ(uri.getPort(), 21);
    EXPECT_EQ(text(uri.getRawSchemeSpecificPart()), "//me%20too@h:21/f");
}

TEST(UriPartsTest, BadPortTextThrowsParseError)
{
    for (const char* port : {"", "+80", "-1", "8a", "99999999999"}) {
        EXPECT_THROW(CURI(String("http"), String("/"), String("h"), String(port), String(null), String(null),
                          String(null)),
                     CParseError)
            << port;
    }
}

TEST(UriEscapeTest, EscapesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(text(CURI::escape(String("a b/c%d-_.!~*'()"))), "a%20b%2fc%25d-_.!~*'()");
    EXPECT_EQ(text(CURI::escape(utf8("\xC3\xA4\n"))), "\xC3\xA4%0a");
    EXPECT_EQ(text(CURI::escape(String(null))), none);
}

TEST(UriParentTest, ParentDropsQueryAndFragment)
{
    CURI uri = parse("http://h:8/a/b.txt?q=1#f");
    P<IURI> parent = uri.getParent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(text(parent->toString()), "http://h:8/a/");
    EXPECT_FALSE(parent->hasQuery());
    EXPECT_FALSE(parent->hasFragment());
    EXPECT_FALSE(parse("rel").getParent());
}

TEST(UriQueryTest, QueryParameterMatchesWholeNamesIgnoringCase)
{
    struct Case {
        const char* input;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"?x=1&y=2", "X", "1"}, {"?x=1&y=2", "y", "2"}, {"?xx=1", "x", none}, {"?x=", "x", ""},
        {"/p", "x", none},      {"?a=%2541", "a", "A"}, {"?x", "x", none},    {"?b=1&x=a%20b", "x", "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(parse(c.input).getQueryParameter(String(c.name))), c.value)
            << c.input << " " << c.name;
    }
}

TEST(UriResolveTest, ReferencesResolveAgainstTheBase)
{
    struct Case {
        const char* reference;
        const char* result;
    } cases[] = {
        {"../d", "http://h/a/d"},   {"#f", "http://h/a/b/c?q#f"}, {"//other/x", "http://other/x"},
        {"?y", "http://h/a/b/?y"},  {"e", "http://h/a/b/e"},      {"/z/./w", "http://h/z/./w"},
        {"ftp://k/l", "ftp://k/l"},
    };
    CURI base = parse("http://h/a/b/c?q");
    for (const auto& c : cases) {
        CURI uri = parse(c.reference);
        uri.resolve(&base);
        EXPECT_EQ(text(uri.toString()), c.result) << c.reference;
    }
    CURI resolved(&base, P<IURI>(new CURI(String("../d")), takeOver).get());
    EXPECT_EQ(text(resolved.getHost()), "h");
    EXPECT_EQ(text(resolved.getPath()), "/a/d");
    EXPECT_FALSE(resolved.isRelative());
}

TEST(UriCopyTest, CopiesAndClonesShareEveryPart)
{
    CURI uri = parse("http://u@h:1/a/b.c?q#f");
    P<IURI> copy = uri.clone();
    EXPECT_EQ(text(copy->toString()), text(uri.toString()));
    EXPECT_EQ(copy->getPort(), 1);
    CURI assigned;
    assigned.assign(copy.get());
    EXPECT_EQ(text(assigned.getExtension()), ".c");
    EXPECT_EQ(text(assigned.getUserInfo()), "u");
    P<IURI> viaCreator = createURICopy(&uri);
    EXPECT_EQ(text(viaCreator->getFragment()), "f");
}

namespace {

String pathOfTestURI(const IURI* uri, bool)
{
    return uri->hasScheme(String("file")) ? uri->getPath() : String("");
}

// Installs a file-path conversion for the test and restores the old one.
class UriFileTextTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = setURIToPathFunction(&pathOfTestURI); }
    void TearDown() override { setURIToPathFunction(m_previous); }

private:
    URIToPathFunction m_previous = nullptr;
};

} // namespace

TEST_F(UriFileTextTest, FileURIStringIsThePathUnescaped)
{
    EXPECT_EQ(text(parse("file:///dir/a%20b.txt").toFileURIString()), "file:///dir/a b.txt");
    EXPECT_EQ(text(parse("http://h/x").toFileURIString()), "file:///");
}
