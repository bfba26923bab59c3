/*
 * Checks the paths service: URIs to paths, paths to URIs and back, the existence test, and the
 * paths shown in error texts. Tables of cases drive the larger tests, and the case's text is added
 * to the failure message. Files are created just for the existence test; the conversions work on
 * text alone.
 */
#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <filesystem>
#include <string>

using namespace orvo;

namespace {

using testsupport::utf8;

String fromUTF8(const std::string& text)
{
    return String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

CURI uriOf(const char* text)
{
    return CURI(fromUTF8(text));
}

} // namespace

TEST(PathTest, FileURIsGiveTheirPOSIXPath)
{
    struct Case {
        const char* uri;
        bool otherURIText;
        const char* path;
    } cases[] = {
        {"file:///home/u/a.txt", false, "/home/u/a.txt"},
        {"file://localhost/home/u/a.txt", false, "/home/u/a.txt"},
        {"file://LOCALHOST/x", false, "/x"},
        {"file:///dir/", false, "/dir/"},
        {"file:///a%20b/%C3%A4.txt", false, "/a b/\xC3\xA4.txt"},
        {"file:///a/b/../c", false, "/a/c"},
        {"docs/a.txt", false, "docs/a.txt"},
        {"/C:/dir/f.txt", false, "/C:/dir/f.txt"},
        {"FILE:///x", false, "/x"},
        {"http://h/x", false, ""},
        {"http://h/x", true, "http://h/x"},
        {"", true, ""},
    };
    const P<IPathes>& pathes = getPathes();
    for (const Case& c : cases) {
        CURI uri = uriOf(c.uri);
        EXPECT_EQ(utf8(pathes->uriToPath(&uri, c.otherURIText)), c.path) << c.uri;
    }
}

TEST(PathTest, FileURIsOfOtherHostsOrWithZeroCharactersAreRefused)
{
    // "%00" stands for a zero character, which uriToPath finds because it searches the decoded
    // path.
    for (const char* text : {"file://server/share/x.txt", "file://192.168.0.1/x", "file:///tmp/a%00/b"}) {
        CURI uri = uriOf(text);
        // Passing true does not help here: the scheme is file, so the text is not handed back as a
        // substitute.
        EXPECT_THROW(getPathes()->uriToPath(&uri, true), CURITypeNotSupportedError) << text;
        EXPECT_THROW(getPathes()->exists(&uri), CURITypeNotSupportedError) << text;
    }
    // Error texts never fail on such a URI: they show its text.
    CURI foreign = uriOf("file://server/x");
    // The free function goes through pathOfURI, which catches the error that the service throws
    // for this host.
    EXPECT_EQ(utf8(uriToPath(&foreign, true)), "file://server/x");
}

TEST(PathTest, PathsGiveFileURIsAndBack)
{
    // "%" has to become "%25" or the way back would read it as an escape, and unescaped "?" and
    // "#" would begin a query and a fragment. A backslash is an ordinary character, not a
    // separator.
    struct Case {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/u/a b.txt", "file:///home/u/a%20b.txt"},
        {"/dir/", "file:///dir/"},
        {"/x/100%.txt", "file:///x/100%25.txt"},
        {"/x/back\\slash?#", "file:///x/back%5cslash%3f%23"},
        {"docs/a.txt", "docs/a.txt"},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        P<IURI> uri = pathToURI(fromUTF8(c.path));
        EXPECT_EQ(utf8(uri->toString()), c.uri) << c.path;
        EXPECT_EQ(utf8(getPathes()->uriToPath(uri.get(), false)), c.path) << c.path;
    }
    P<IURI> absolute = pathToURI(String("/a"));
    EXPECT_TRUE(absolute->hasScheme(String("file")));
    EXPECT_EQ(utf8(absolute->getHost()), "");
    P<IURI> relative = pathToURI(String("a/b"));
    EXPECT_FALSE(relative->hasScheme());
    // An absolute path has a host that is empty; a relative one has no host at all.
    EXPECT_FALSE(relative->hasHost());
}

TEST(PathTest, ExistsOnlyForFilesThatCanBeOpened)
{
    testsupport::TempDir dir;
    std::string file = dir.write("here.txt", "x");
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        std::string path;
        bool exists;
    } cases[] = {
        {file, true},
        {(dir.path() / "folder").string(), false},
        {(dir.path() / "folder").string() + "/", false},
        {dir.file("missing.txt"), false},
        {dir.file("missing/below.txt"), false},
    };
    for (const Case& c : cases) {
        P<IURI> uri = pathToURI(fromUTF8(c.path));
        EXPECT_EQ(getPathes()->exists(uri.get()), c.exists) << c.path;
    }
    CURI web = uriOf("http://example.com/here.txt");
    // A foreign scheme converts to an empty path, so exists gives false without trying to open
    // anything.
    EXPECT_FALSE(getPathes()->exists(&web));
}

TEST(PathTest, FileErrorsNameThePath)
{
    // Makes the service first, because making it installs the conversion that the error text
    // needs. The error is then built directly, with no file involved.
    getPathes();
    CURI uri = uriOf("file:///no/such/dir/a%20b.txt");
    CFileNotFoundError error(&uri);
    EXPECT_EQ(std::string(error.what()), "The file '/no/such/dir/a b.txt' was not found.");
}

TEST(PathTest, FileURIStringOfAPath)
{
    P<IURI> uri = pathToURI(String("/dir/a b.txt"));
    // The space stays as it is here, whereas toString would write "%20".
    EXPECT_EQ(utf8(uri->toFileURIString()), "file:///dir/a b.txt");
    CURI web = uriOf("http://h/x");
    // For a scheme other than file nothing of the URI is kept but the bare prefix.
    EXPECT_EQ(utf8(web.toFileURIString()), "file:///");
}
