// What the disc model's tests share: XML nodes to and from text, the text
// of the framework error a call throws.
#pragma once

#include "orvo/Exceptions.h"
#include "testsupport/StringText.h"

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <functional>
#include <memory>
#include <string>

namespace modeltest {

// The node as XML text without indentation or declaration.
inline std::string serialize(const wxXmlNode& node)
{
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(node));
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    const wxString text = out.GetString();
    const std::string utf8 = text.utf8_string();
    const std::size_t declarationEnd = utf8.find("?>");
    std::size_t start = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;
    while (start < utf8.size() && (utf8[start] == '\n' || utf8[start] == '\r')) {
        ++start;
    }
    std::size_t end = utf8.size();
    while (end > start && (utf8[end - 1] == '\n' || utf8[end - 1] == '\r')) {
        --end;
    }
    return utf8.substr(start, end - start);
}

// A document of the text; its root is the node to read.
inline std::unique_ptr<wxXmlDocument> parse(const std::string& text)
{
    auto document = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(wxString::FromUTF8(text));
    if (!document->Load(in)) {
        return nullptr;
    }
    return document;
}

inline std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const orvo::CException& error) {
        return testsupport::utf8(error.getText());
    }
    return "<no error>";
}

} // namespace modeltest
