/*
 * Checks the XML loader against wx's own loader and against its limits. For ordinary input both
 * build a tree, which dump turns into text for comparison. Further tests cover joined text, inputs
 * on both sides of each limit, the error messages with their line numbers, and the forms taking a
 * wxString, a stream or a file. Several tests load into a document that already holds a tree, to
 * show that a failed load leaves it alone.
 */
#include "wxutil/XmlLoader.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <string>

using wxutil::loadXml;

namespace {

// Type, name, content, line and attributes of every node, in document order.
void dump(const wxXmlNode* node, std::string& out, int level)
{
    // The indentation shows the depth, so two trees with the same nodes but different nesting give
    // different texts.
    out += std::string(std::size_t(level), ' ') + std::to_string(int(node->GetType())) + " " +
           node->GetName().utf8_string() + " [" + node->GetContent().utf8_string() + "] @" +
           std::to_string(node->GetLineNumber());
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        out += " " + a->GetName().utf8_string() + "=" + a->GetValue().utf8_string();
    }
    out += "\n";
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        dump(child, out, level + 1);
    }
}

// Starts with the version and encoding, which are not part of the node tree. A document without a
// document node gives just that line.
std::string dump(const wxXmlDocument& document)
{
    std::string out =
        document.GetVersion().utf8_string() + " " + document.GetFileEncoding().utf8_string() + "\n";
    if (document.GetDocumentNode()) {
        dump(document.GetDocumentNode(), out, 0);
    }
    return out;
}

// Gives depth elements inside each other: nested(2) is "<a><a></a></a>".
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    return text;
}

} // namespace

// The tree is the one wx's own loader builds, for every kind of node.
TEST(XmlLoader, BuildsTheTreeWxBuilds)
{
    // The cases cover entities, CDATA, comments, processing instructions, a document type,
    // single-byte encodings and line ends inside tags.
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"1\" b='two &amp; &lt;3&gt;'>\n <child/>\n"
        " <text>words and &#233;&#x20AC; \xc3\xa4</text>\n</root>\n",
        "<r><![CDATA[ <raw> & ]]>after<!-- a comment --><?target some data?>tail</r>",
        "<?xml version=\"1.1\"?><r>one<i/>two<![CDATA[]]>  <j/>\n\t</r>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"\xe9\">\xe4\xf6</r>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r v=\"\x80\"/>",
        "<!DOCTYPE r [<!ENTITY e \"expanded\">]><r>a&e;b</r>",
        "<r>\n<line2 x=\"\n\"/>\n\n<line5/></r>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        wxXmlDocument theirs;
        wxMemoryInputStream in(text.data(), text.size());
        // wx's result is the reference, so a case is of use only if wx can load it.
        ASSERT_TRUE(theirs.Load(in));
        wxXmlDocument ours;
        wxString error;
        ASSERT_TRUE(loadXml(ours, text.data(), text.size(), &error)) << error;
        // Comparing the dumps also compares the line number of every node.
        EXPECT_EQ(dump(ours), dump(theirs));
    }
}

TEST(XmlLoader, TextsAreJoinedWhole)
{
    // wx keeps only what follows a first piece of white space; the whole run
    // is the text.
    const std::string text = "<r>\n  two\nlines &amp; more</r>";
    wxXmlDocument document;
    ASSERT_TRUE(loadXml(document, text.data(), text.size()));
    EXPECT_EQ(document.GetRoot()->GetNodeContent(), "\n  two\nlines & more");
}

TEST(XmlLoader, RefusesWhatPassesABound)
{
    // Small limits keep the inputs short enough to read in a failure message.
    wxutil::XmlLimits small;
    small.depth = 8;
    small.attributeBytes = 16;
    small.textBytes = 32;
    struct Row {
        std::string text;
        bool loads;
        const char* error;
    };
    const Row rows[] = {
        {nested(8), true, ""},
        {nested(9), false, "elements nested deeper than 8 levels at line 1"},
        {"<r a=\"" + std::string(16, 'x') + "\"/>", true, ""},
        {"<r b=\"1\" a=\"" + std::string(17, 'x') + "\"/>", false,
         "an attribute value longer than 16 bytes at line 1"},
        // Entities count as what they stand for.
        {"<r a=\"" + std::string(15, 'x') + "&amp;&amp;\"/>", false,
         "an attribute value longer than 16 bytes at line 1"},
        {"<" + std::string(17, 'n') + "/>", false, "a name longer than 16 bytes at line 1"},
        {"<r>" + std::string(32, 'x') + "</r>", true, ""},
        {"<r>\n" + std::string(16, 'x') + "\n" + std::string(15, 'x') + "\n</r>", false,
         "a text longer than 32 bytes at line 3"},
        {"<r><![CDATA[" + std::string(33, 'x') + "]]></r>", false, "a text longer than 32 bytes at line 1"},
        {"<r><!--" + std::string(33, 'x') + "--></r>", false, "a comment longer than 32 bytes at line 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        wxXmlDocument document;
        wxString error;
        EXPECT_EQ(loadXml(document, row.text.data(), row.text.size(), &error, small), row.loads);
        // A successful load leaves the error empty.
        EXPECT_EQ(error, row.error);
    }
}

TEST(XmlLoader, DefaultBoundsRefuseDeepAndLongInputEarly)
{
    wxXmlDocument document;
    wxString error;
    // The greatest permitted depth itself still loads, and this document stays as the good one
    // checked at the end.
    EXPECT_TRUE(loadXml(document, wxString::FromUTF8(nested(wxutil::kMaxXmlDepth)), &error)) << error;
    // As deep as the subtitle documents that overflowed the stack when copied.
    const std::string deep = nested(100000);
    EXPECT_FALSE(loadXml(document, deep.data(), deep.size(), &error));
    EXPECT_EQ(error, "elements nested deeper than 256 levels at line 1");
    // None of these elements is closed, yet the depth is what gets reported: the loader stops at
    // the limit and does not read on to the missing end tags.
    std::string unclosed = "<r>";
    for (int i = 0; i < 100000; ++i) {
        unclosed += "<a>";
    }
    EXPECT_FALSE(loadXml(document, unclosed.data(), unclosed.size(), &error));
    EXPECT_EQ(error, "elements nested deeper than 256 levels at line 1");
    // One attribute of ten megabytes (minutes through wx's loader).
    const std::string wide = "<r a=\"" + std::string(10 << 20, 'x') + "\"/>";
    EXPECT_FALSE(loadXml(document, wide.data(), wide.size(), &error));
    EXPECT_EQ(error, "an attribute value longer than 1048576 bytes at line 1");
    // The earlier, good document is still there.
    ASSERT_TRUE(document.GetRoot());
    // The three failed loads did not touch the tree from the first one.
    EXPECT_EQ(document.GetRoot()->GetName(), "a");
}

TEST(XmlLoader, ErrorsNameTheLineAndLeaveTheDocument)
{
    const struct {
        std::string text;
        const char* error;
    } rows[] = {
        {"<r>\n<a>\n</r>", "mismatched tag at line 3"},
        {"<r>\n<a", "unclosed token at line 2"},
        {"", "no element found at line 1"},
        {"\xff\xd8\xff\xe0 a JPEG", "not well-formed (invalid token) at line 1"},
        {"<r/><s/>", "junk after document element at line 1"},
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>", "unknown encoding at line 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        wxXmlDocument document;
        // Gives the document a tree of its own, so that each failing load below has something to
        // leave in place.
        ASSERT_TRUE(loadXml(document, wxString("<kept/>")));
        wxString error;
        // Keeps wx's log messages quiet during the load that is meant to fail.
        wxLogNull quiet;
        EXPECT_FALSE(loadXml(document, row.text.data(), row.text.size(), &error));
        EXPECT_EQ(error, row.error);
        // Stops here if the tree is gone, since the next line uses the root.
        ASSERT_TRUE(document.GetRoot());
        EXPECT_EQ(document.GetRoot()->GetName(), "kept");
    }
}

TEST(XmlLoader, TextAndStreamForms)
{
    // A decoded text is its UTF-8 form whatever its declaration says.
    wxXmlDocument document;
    ASSERT_TRUE(loadXml(document, wxString::FromUTF8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                                     "<r v=\"\xc3\xa9\"/>")));
    // The bytes c3 a9 are one character in UTF-8. Had the declared ISO-8859-1 been applied, the
    // value would have two.
    EXPECT_EQ(document.GetRoot()->GetAttribute("v"), wxString::FromUTF8("\xc3\xa9"));

    const std::string text = "<r>" + std::string(70000, 'x') + "</r>";
    wxMemoryInputStream whole(text.data(), text.size());
    // The limit may equal the size, here 3 + 70000 + 4 = 70007 bytes; one byte less is refused
    // below.
    ASSERT_TRUE(loadXml(document, whole, text.size()));
    EXPECT_EQ(document.GetRoot()->GetNodeContent().length(), 70000u);
    // A new stream is needed because the load above has read the first one.
    wxMemoryInputStream longer(text.data(), text.size());
    wxString error;
    EXPECT_FALSE(loadXml(document, longer, text.size() - 1, &error));
    // The message names the limit that was passed in, not the length of the text.
    EXPECT_EQ(error, wxString::Format("the text is longer than %zu bytes", text.size() - 1));
    EXPECT_FALSE(wxutil::loadXmlFile(document, "/nonexistent/file.xml", 100, &error));
    EXPECT_EQ(error, "the file cannot be opened");
}
