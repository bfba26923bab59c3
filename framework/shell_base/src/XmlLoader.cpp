/*
 * Reads XML with expat into a wxXmlDocument under limits for size, depth, names and texts. The
 * entry points reduce a file, stream or string to bytes and end in parse, which runs expat over
 * them once while CTreeBuilder turns its events into nodes. The document is written to only after
 * the whole text was accepted, so a refused text leaves it as it was. Failures come back as false,
 * with a reason if the caller passed a string for it.
 */
#include "wxutil/XmlLoader.h"

#include <expat.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace wxutil {

namespace {

wxString fromUtf8(const char* text, std::size_t length)
{
    return wxString::FromUTF8(text, length);
}

wxString fromUtf8(const char* text)
{
    // expat passes null for what is absent, such as the public id of a doctype without one.
    return text ? wxString::FromUTF8(text) : wxString();
}

// True for an empty text too. A no-break space is not among the four characters and counts as
// content.
bool isWhiteOnly(const std::string& text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

// XML_Parser is itself a pointer type, so the handle names the type behind it. The parser is freed
// on every way out of parse.
struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

// Builds the tree from expat's events. Every append is after the last child
// that is remembered, and a text's pieces are joined in one buffer, so the
// work is linear in the text.
class CTreeBuilder {
public:
    CTreeBuilder(XML_Parser parser, const XmlLimits& limits)
        : m_parser(parser), m_limits(limits), m_root(new wxXmlNode(wxXML_DOCUMENT_NODE, wxString())),
          m_node(m_root.get())
    {
        // The handlers are static and find the builder through this address, so it must stay in
        // place until the parse has ended.
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &CTreeBuilder::onStart, &CTreeBuilder::onEnd);
        XML_SetCharacterDataHandler(parser, &CTreeBuilder::onText);
        XML_SetCdataSectionHandler(parser, &CTreeBuilder::onCdataStart, &CTreeBuilder::onCdataEnd);
        XML_SetCommentHandler(parser, &CTreeBuilder::onComment);
        XML_SetProcessingInstructionHandler(parser, &CTreeBuilder::onInstruction);
        XML_SetXmlDeclHandler(parser, &CTreeBuilder::onDeclaration);
        XML_SetStartDoctypeDeclHandler(parser, &CTreeBuilder::onDoctype);
        // As wx's loader: with a default handler, references to the internal
        // entities of a DTD are passed over rather than expanded.
        XML_SetDefaultHandler(parser, &CTreeBuilder::onDefault);
    }

    // After a complete parse: the text that still waits is added.
    void finish() { flushText(); }

    // An empty reason means no failure; fail adds the line number, so a recorded reason is not
    // empty.
    bool failed() const { return !m_failure.empty(); }
    const wxString& failure() const { return m_failure; }
    std::unique_ptr<wxXmlNode> takeRoot() { return std::move(m_root); }
    const wxString& version() const { return m_version; }
    const wxString& encoding() const { return m_encoding; }
    const wxXmlDoctype& doctype() const { return m_doctype; }

private:
    static CTreeBuilder& self(void* data) { return *static_cast<CTreeBuilder*>(data); }

    int line() const { return int(XML_GetCurrentLineNumber(m_parser)); }

    void fail(const wxString& reason)
    {
        // The first reason wins. expat may still deliver events after being stopped, which is why
        // the handlers that build nodes test failed() before they do anything.
        if (failed()) {
            return;
        }
        m_failure = wxString::Format("%s at line %d", reason, line());
        XML_StopParser(m_parser, XML_FALSE);
    }

    bool checkName(const char* name)
    {
        // The limit is in bytes, not characters; a name of exactly that length passes.
        if (std::strlen(name) > m_limits.attributeBytes) {
            fail(wxString::Format("a name longer than %zu bytes", m_limits.attributeBytes));
            return false;
        }
        return true;
    }

    void append(wxXmlNode* child)
    {
        // A null m_last makes the child the first one, which is right because m_last is null only
        // while m_node has no children.
        m_node->InsertChildAfter(child, m_last);
        m_last = child;
    }

    // Must run before another node is appended or the level changes, or the text would land in the
    // wrong place. Text of white space alone is dropped; white space around other text is kept.
    void flushText()
    {
        if (m_text.empty()) {
            return;
        }
        if (!isWhiteOnly(m_text)) {
            append(new wxXmlNode(nullptr, wxXML_TEXT_NODE, "text", fromUtf8(m_text.data(), m_text.size()),
                                 nullptr, nullptr, m_textLine));
        }
        m_text.clear();
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        b.flushText();
        // The element itself is counted, so the root has depth 1 and a limit of 3 admits three
        // levels.
        if (++b.m_depth > b.m_limits.depth) {
            b.fail(wxString::Format("elements nested deeper than %d levels", b.m_limits.depth));
            return;
        }
        if (!b.checkName(name)) {
            return;
        }
        std::size_t count = 0;
        // The array alternates names and values and ends with null, so pair 1 is at indexes 2 and
        // 3. Everything is checked before the first wx object is made, so the early returns have
        // nothing to release.
        while (attributes[2 * count]) {
            if (!b.checkName(attributes[2 * count])) {
                return;
            }
            if (std::strlen(attributes[2 * count + 1]) > b.m_limits.attributeBytes) {
                b.fail(
                    wxString::Format("an attribute value longer than %zu bytes", b.m_limits.attributeBytes));
                return;
            }
            ++count;
        }
        // Linked from the last, so each one is made once and never walked.
        wxXmlAttribute* first = nullptr;
        // Testing before the decrement lets the unsigned index stop at 0, and an element without
        // attributes skips the loop.
        for (std::size_t i = count; i-- > 0;) {
            first = new wxXmlAttribute(fromUtf8(attributes[2 * i]), fromUtf8(attributes[2 * i + 1]), first);
        }
        auto* element =
            new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, fromUtf8(name), wxString(), first, nullptr, b.line());
        b.append(element);
        // Goes one level down: later nodes become children of this element, which has none yet.
        b.m_node = element;
        b.m_last = nullptr;
    }

    static void XMLCALL onEnd(void* data, const XML_Char*)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        b.flushText();
        --b.m_depth;
        // Goes back up. The closed element becomes the child to append after, so it must be
        // remembered before m_node moves to its parent.
        b.m_last = b.m_node;
        b.m_node = b.m_node->GetParent();
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int length)
    {
        CTreeBuilder& b = self(data);
        if (b.failed() || length <= 0) {
            return;
        }
        std::string& target = b.m_inCdata ? b.m_cdata : b.m_text;
        // expat may deliver one text in several pieces, so the limit is held against the sum: with
        // a limit of 10 and 8 bytes waiting, 2 more pass and 3 are refused.
        if (target.size() + std::size_t(length) > b.m_limits.textBytes) {
            b.fail(wxString::Format("a text longer than %zu bytes", b.m_limits.textBytes));
            return;
        }
        // Only the first piece sets the line, so the node carries the line where its text begins.
        if (!b.m_inCdata && target.empty()) {
            b.m_textLine = b.line();
        }
        target.append(text, std::size_t(length));
    }

    static void XMLCALL onCdataStart(void* data)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        // Text before the section becomes a node of its own in front of it.
        b.flushText();
        b.m_inCdata = true;
        b.m_cdataLine = b.line();
        b.m_cdata.clear();
    }

    static void XMLCALL onCdataEnd(void* data)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        b.m_inCdata = false;
        // Added even when empty or white, unlike ordinary text.
        b.append(new wxXmlNode(nullptr, wxXML_CDATA_SECTION_NODE, "cdata",
                               fromUtf8(b.m_cdata.data(), b.m_cdata.size()), nullptr, nullptr,
                               b.m_cdataLine));
        b.m_cdata.clear();
    }

    static void XMLCALL onComment(void* data, const XML_Char* text)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        // A comment therefore splits the text around it into two text nodes.
        b.flushText();
        if (std::strlen(text) > b.m_limits.textBytes) {
            b.fail(wxString::Format("a comment longer than %zu bytes", b.m_limits.textBytes));
            return;
        }
        b.append(new wxXmlNode(nullptr, wxXML_COMMENT_NODE, "comment", fromUtf8(text), nullptr, nullptr,
                               b.line()));
    }

    static void XMLCALL onInstruction(void* data, const XML_Char* target, const XML_Char* text)
    {
        CTreeBuilder& b = self(data);
        if (b.failed()) {
            return;
        }
        b.flushText();
        if (!b.checkName(target)) {
            return;
        }
        if (std::strlen(text) > b.m_limits.textBytes) {
            b.fail(wxString::Format("a processing instruction longer than %zu bytes", b.m_limits.textBytes));
            return;
        }
        b.append(new wxXmlNode(nullptr, wxXML_PI_NODE, fromUtf8(target), fromUtf8(text), nullptr, nullptr,
                               b.line()));
    }

    static void XMLCALL onDeclaration(void* data, const XML_Char* version, const XML_Char* encoding, int)
    {
        CTreeBuilder& b = self(data);
        if (version) {
            b.m_version = fromUtf8(version);
        }
        // Without a declared encoding the preset "UTF-8" stays.
        if (encoding) {
            b.m_encoding = fromUtf8(encoding);
        }
    }

    static void XMLCALL onDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                                  const XML_Char* publicId, int)
    {
        CTreeBuilder& b = self(data);
        b.m_doctype = wxXmlDoctype(fromUtf8(name), fromUtf8(systemId), fromUtf8(publicId));
    }

    static void XMLCALL onDefault(void*, const XML_Char*, int) {}

    XML_Parser m_parser;
    XmlLimits m_limits;
    // Declared before m_node, whose initial value is read from it. It owns the nodes, so a failed
    // parse frees the partial tree with the builder.
    std::unique_ptr<wxXmlNode> m_root;
    // The open node that receives children; not owned here.
    wxXmlNode* m_node;
    // Last child of m_node, or null while it has none.
    wxXmlNode* m_last = nullptr;
    int m_depth = 0;
    std::string m_text;
    int m_textLine = -1;
    // Sends incoming text to m_cdata while a section is open, and to m_text otherwise.
    bool m_inCdata = false;
    std::string m_cdata;
    int m_cdataLine = -1;
    wxString m_failure;
    wxString m_version;
    wxString m_encoding = "UTF-8";
    wxXmlDoctype m_doctype;
};

// A one-byte encoding that expat does not know itself, as wx converts it.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    wxCSConv conversion(fromUtf8(name));
    // The error makes expat give up on the text with its own message.
    if (!conversion.IsOk()) {
        return XML_STATUS_ERROR;
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char in[2] = {char(byte), 0};
        wchar_t out[4] = {};
        // A converter may count the closing zero, so a result of 2 is also accepted below if the
        // second character is zero.
        const std::size_t converted = conversion.ToWChar(out, 4, in, 1);
        // Undefined bytes, and lead bytes of longer sequences, are errors.
        info->map[byte] = converted == 1 || (converted == 2 && out[1] == 0) ? int(out[0]) : -1;
    }
    info->data = nullptr;
    // No convert function is needed, since the table has no entry for longer sequences.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

bool parse(wxXmlDocument& document, const char* bytes, std::size_t count, const char* encoding,
           wxString* error, const XmlLimits& limits)
{
    // Returns false itself, so a refusal is a single return statement; a null error drops the
    // reason.
    auto refuse = [error](const wxString& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    // XML_Parse takes the length as int, and a larger count would not survive the cast.
    if (count > std::size_t(INT_MAX)) {
        return refuse("the text is too long for XML");
    }
    // A null encoding leaves the choice to the text's byte order mark or declaration; a given one
    // overrides the declaration.
    ParserHandle parser(XML_ParserCreate(encoding));
    if (!parser) {
        return refuse("out of memory");
    }
    XML_SetUnknownEncodingHandler(parser.get(), &unknownEncoding, nullptr);
    CTreeBuilder builder(parser.get(), limits);
    // The whole text in one call: expat scans a token that spans two calls
    // again from its start at every call, which is quadratic in its length.
    const XML_Status status = XML_Parse(parser.get(), bytes, int(count), XML_TRUE);
    // Asked first, because after a stop by the builder expat itself knows no more than that
    // parsing was aborted.
    if (builder.failed()) {
        return refuse(builder.failure());
    }
    if (status != XML_STATUS_OK) {
        return refuse(wxString::Format("%s at line %d", XML_ErrorString(XML_GetErrorCode(parser.get())),
                                       int(XML_GetCurrentLineNumber(parser.get()))));
    }
    builder.finish();
    // A text without a declaration leaves the document's version as it is.
    if (!builder.version().empty()) {
        document.SetVersion(builder.version());
    }
    document.SetFileEncoding(builder.encoding());
    document.SetDoctype(builder.doctype());
    // The document takes ownership, hence the release.
    document.SetDocumentNode(builder.takeRoot().release());
    return true;
}

bool readAll(wxInputStream& stream, std::size_t maxBytes, std::string& bytes, wxString* error)
{
    char chunk[65536];
    while (stream.IsOk() && !stream.Eof()) {
        const std::size_t read = stream.Read(chunk, sizeof chunk).LastRead();
        // A read of nothing ends the loop even if the stream does not report its end.
        if (read == 0) {
            break;
        }
        // Checked before the chunk is added, so the buffer does not grow past maxBytes; exactly
        // maxBytes is accepted.
        if (bytes.size() + read > maxBytes) {
            if (error) {
                *error = wxString::Format("the text is longer than %zu bytes", maxBytes);
            }
            return false;
        }
        bytes.append(chunk, read);
    }
    return true;
}

} // namespace

bool loadXml(wxXmlDocument& document, const char* bytes, std::size_t count, wxString* error,
             const XmlLimits& limits)
{
    return parse(document, bytes, count, nullptr, error, limits);
}

bool loadXml(wxXmlDocument& document, const wxString& text, wxString* error, const XmlLimits& limits)
{
    const std::string bytes = text.utf8_string();
    // The bytes are UTF-8 by now, so the encoding is fixed and a declaration naming another one is
    // not followed.
    return parse(document, bytes.data(), bytes.size(), "UTF-8", error, limits);
}

bool loadXml(wxXmlDocument& document, wxInputStream& stream, std::size_t maxBytes, wxString* error,
             const XmlLimits& limits)
{
    std::string bytes;
    if (!readAll(stream, maxBytes, bytes, error)) {
        return false;
    }
    return parse(document, bytes.data(), bytes.size(), nullptr, error, limits);
}

bool loadXmlFile(wxXmlDocument& document, const wxString& path, std::size_t maxBytes, wxString* error,
                 const XmlLimits& limits)
{
    // Keeps wx from logging a failed open or read, so the caller learns of it through error alone.
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk()) {
        if (error) {
            *error = "the file cannot be opened";
        }
        return false;
    }
    return loadXml(document, file, maxBytes, error, limits);
}

} // namespace wxutil
