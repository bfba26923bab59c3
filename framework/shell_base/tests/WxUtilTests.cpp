/*
 * Checks the wx helper functions one group at a time: numbers, times, text lists, XML nodes,
 * output paths, file URIs and Base64. Many tests run small tables of inputs with their expected
 * results. The XML test builds a single tree step by step, so its later checks depend on the nodes
 * added before them.
 */
#include "wxutil/WxUtil.h"

#include "orvo/Exceptions.h"

#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <clocale>
#include <cstring>
#include <memory>

namespace {

using namespace wxutil;

TEST(WxUtilTest, NumbersIgnoreTheLocale)
{
    EXPECT_EQ(toLong("42", 7), 42);
    EXPECT_EQ(toLong("-3", 7), -3);
    // The whole text has to be a number; "4x" gives the default, not 4.
    EXPECT_EQ(toLong("4x", 7), 7);
    EXPECT_EQ(toLong("", 7), 7);

    struct Case {
        const char* text;
        double expected;
    };
    // A leading blank and a decimal comma are refused like any other stray character, and the
    // default -1.0 comes back.
    for (const Case& c : {Case{"2.5", 2.5}, Case{"", -1.0}, Case{"word", -1.0}, Case{" 2.5", -1.0},
                          Case{"2,5", -1.0}, Case{"-0.125", -0.125}})
        EXPECT_DOUBLE_EQ(toDouble(c.text, -1.0), c.expected) << c.text;

    EXPECT_EQ(fromDouble(2.5), "2.500000");
    EXPECT_EQ(fromDouble(-0.25), "-0.250000");
}

TEST(WxUtilTest, FromDoubleUnderACommaLocale)
{
    // Declared outside the block so that the comparison runs after the locale object is gone.
    std::string text;
    {
        testsupport::DecimalCommaLocale locale;
        if (!locale.active())
            GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
        text = fromDouble(2.5).utf8_string();
    }
    EXPECT_EQ(text, "2.500000");
}

TEST(WxUtilTest, FormatMinutesSeconds)
{
    struct Case {
        int seconds;
        const char* text;
    };
    // Hours appear only from 3600 seconds on: 3599 is 59:59, while 3725 is 1 hour, 2 minutes and 5
    // seconds.
    for (const Case& c : {Case{0, "00:00"}, Case{59, "00:59"}, Case{65, "01:05"}, Case{3599, "59:59"},
                          Case{3600, "01:00:00"}, Case{3725, "01:02:05"}})
        EXPECT_EQ(formatMinutesSeconds(c.seconds), c.text) << c.seconds;
}

TEST(WxUtilTest, TextLists)
{
    wxArrayString tokens;
    // This entry must vanish: tokenize replaces the list and does not add to it.
    tokens.Add("stale");
    // The double space yields no empty token, so three remain. In "a;;b" below the empty one
    // counts, which also makes three.
    tokenize("a b  c", tokens, " ");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2], "c");
    tokenize("a;;b", tokens, ";");
    EXPECT_EQ(tokens.size(), 3u); // empty tokens stay for other delimiters

    // A string far beyond 260 units is copied whole.
    std::u16string list = u"first";
    list.push_back(u'\0');
    list += std::u16string(300, u'\u00e9');
    list.push_back(u'\0');
    list += u"\U0001F600";
    list.push_back(u'\0');
    // Each string ends with a null unit; this additional one ends the list.
    list.push_back(u'\0');
    wxArrayString strings;
    splitStringList(list.c_str(), strings);
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0], "first");
    EXPECT_EQ(strings[1], wxString(300, wxUniChar(0xe9)));
    EXPECT_EQ(strings[2], wxString::FromUTF8("\U0001F600"));
    // A null list is allowed and still clears the result.
    splitStringList(nullptr, strings);
    EXPECT_TRUE(strings.empty());

    wxArrayString extensions;
    EXPECT_EQ(join(extensions), "");
    extensions.Add(".jpg");
    extensions.Add(".png");
    EXPECT_EQ(join(extensions), "*.jpg;*.png");

    // The caller owns the returned array and frees it with delete[].
    std::unique_ptr<char[]> utf8(copyUtf8(wxString::FromUTF8("Gr\u00fc\u00dfe")));
    EXPECT_STREQ(utf8.get(), "Gr\u00fc\u00dfe");
}

TEST(WxUtilTest, XmlAttributesAndChildren)
{
    wxXmlNode root(wxXML_ELEMENT_NODE, "root");
    root.AddAttribute("size", "12px");
    root.AddAttribute("word", "abc");
    root.AddAttribute("on", "TrUe");
    root.AddAttribute("one", "1");
    root.AddAttribute("yes", "yes");
    root.AddAttribute("scale", "0.75");
    setBoolProperty(&root, "flag", false);

    EXPECT_EQ(getIntProperty(&root, "size", 5), 12);
    // Text without leading digits gives 0, not the default, which is only for an absent attribute.
    // "12px" above gives its leading 12.
    EXPECT_EQ(getIntProperty(&root, "word", 5), 0);
    EXPECT_EQ(getIntProperty(&root, "absent", 5), 5);
    EXPECT_TRUE(getBoolProperty(&root, "on", false));
    // Only "true", in any case, counts as true. "1" and "yes" are false even with a default of
    // true.
    EXPECT_FALSE(getBoolProperty(&root, "one", true));
    EXPECT_FALSE(getBoolProperty(&root, "yes", true));
    EXPECT_FALSE(getBoolProperty(&root, "flag", true));
    EXPECT_TRUE(getBoolProperty(&root, "absent", true));
    EXPECT_EQ(root.GetAttribute("flag"), "false");
    EXPECT_DOUBLE_EQ(getDoubleProperty(&root, "scale", 1.0), 0.75);
    EXPECT_DOUBLE_EQ(getDoubleProperty(&root, "absent", 1.5), 1.5);
    // Unlike the integer form, the double form throws on text that is no number.
    EXPECT_THROW(getDoubleProperty(&root, "word", 1.0), orvo::CParseError);

    root.AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", "text"));
    auto* first = new wxXmlNode(wxXML_ELEMENT_NODE, "item");
    appendChild(&root, first);
    // Differs only in case and must not be found as "item".
    appendChild(&root, new wxXmlNode(wxXML_ELEMENT_NODE, "Item"));
    auto* second = new wxXmlNode(wxXML_ELEMENT_NODE, "item");
    appendChild(&root, second);
    EXPECT_EQ(findChild(&root, "item"), first);
    EXPECT_EQ(findChild(&root, "none"), nullptr);
    // The null entry shows that findChildren appends and keeps what the vector held.
    std::vector<wxXmlNode*> items{nullptr};
    findChildren(&root, "item", items);
    EXPECT_EQ(items, (std::vector<wxXmlNode*>{nullptr, first, second}));
    items.clear();
    findChildren(&root, "", items);
    // An empty name matches all elements: item, Item and item, but not the text node.
    EXPECT_EQ(items.size(), 3u);

    // The appender goes on after the children that are there, in order.
    CXmlChildAppender appender(&root);
    auto* third = appender.append(new wxXmlNode(wxXML_ELEMENT_NODE, "item"));
    auto* fourth = appender.append(new wxXmlNode(wxXML_ELEMENT_NODE, "item"));
    items.clear();
    findChildren(&root, "item", items);
    EXPECT_EQ(items, (std::vector<wxXmlNode*>{first, second, third, fourth}));
    EXPECT_EQ(fourth->GetNext(), nullptr);
    EXPECT_EQ(fourth->GetParent(), &root);
    // With no child yet, the appended node has to become the first one.
    wxXmlNode empty(wxXML_ELEMENT_NODE, "empty");
    CXmlChildAppender fresh(&empty);
    wxXmlNode* only = fresh.append(new wxXmlNode(wxXML_ELEMENT_NODE, "only"));
    EXPECT_EQ(empty.GetChildren(), only);
}

TEST(WxUtilTest, OutputPathsInPosixForm)
{
    const wxString home = wxGetHomeDir().EndsWith("/") ? wxGetHomeDir() : wxGetHomeDir() + "/";
    struct Case {
        const char* path;
        wxString cleaned;
        bool valid;
    };
    // Backslashes become slashes, repeated slashes collapse, forbidden characters turn into
    // underscores and a relative path goes below the home folder. A path is valid only if it
    // needed none of this, but the cleaned form is filled in either way.
    const Case cases[] = {
        {"/home/u/show.avi", "/home/u/show.avi", true},
        {"/home/u\\films?x.avi", "/home/u/films_x.avi", false},
        {"films\\show.avi", home + "films/show.avi", false},
        {"/a//b///c:d<e>f|g\"h.avi", "/a/b/c_d_e_f_g_h.avi", false},
    };
    for (const Case& c : cases) {
        wxFileName cleaned;
        EXPECT_EQ(isValidFileName(c.path, cleaned), c.valid) << c.path;
        EXPECT_EQ(cleaned.GetFullPath(), c.cleaned) << c.path;
    }
}

TEST(WxUtilTest, FileUriText)
{
    // Slashes stay, while the space and each UTF-8 byte of the umlaut are escaped with lower-case
    // hex digits.
    EXPECT_EQ(fileUriText(wxString::FromUTF8("/tmp/a b/\u00fc.avi")), "file:///tmp/a%20b/%c3%bc.avi");
}

TEST(WxUtilTest, Base64WithoutPadding)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Without padding, 1, 2 and 3 bytes give 2, 3 and 4 characters; "a" is YQ, not YQ==.
    for (const Case& c : {Case{"", ""}, Case{"a", "YQ"}, Case{"ab", "YWI"}, Case{"abc", "YWJj"},
                          Case{"abcd", "YWJjZA"}, Case{"\xff\xfe\xfd", "//79"}}) {
        std::unique_ptr<char[]> text(
            encodeBase64(reinterpret_cast<const unsigned char*>(c.bytes), std::strlen(c.bytes)));
        EXPECT_STREQ(text.get(), c.text);
    }
    const char bytes[] = "hello";
    wxMemoryInputStream stream(bytes, 5);
    wxString encoded;
    encodeStreamBase64(stream, encoded);
    // The stream form leaves out the padding too: 5 bytes give 7 characters.
    EXPECT_EQ(encoded, "aGVsbG8");
}

} // namespace
