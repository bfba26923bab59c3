#include "vantel/infilexml/InfileText.h"

#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include "XmlValues.h"

#include <tinyxml.h>

#include <algorithm>

namespace vantel::infilexml {

std::string printTiXmlElementBytes(const IInfileXmlNode& node, const orvo::String& rootName)
{
    TiXmlElement root(detail::codePageBytes(rootName).c_str());
    node.write(&root);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    root.Accept(&printer);
    return std::string(printer.CStr(), printer.Size());
}

orvo::String printTiXmlElement(const IInfileXmlNode& node, const orvo::String& rootName)
{
    const std::string bytes = printTiXmlElementBytes(node, rootName);
    return orvo::String::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
}

namespace {

// The parser's isspace() may take a byte from 128 up for a space under some
// locales; counting those as spaces keeps the measure on the safe side.
bool isXmlSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) >= 128;
}

// Letters, '_' and every byte from 127 up open an element, as for the parser
// without an encoding.
bool startsElement(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

int measureXmlNesting(std::string_view text, int limit)
{
    const size_t n = text.size();
    // Position just past the end marker found from `from`, or n.
    auto skipPast = [&](size_t from, std::string_view marker) {
        const size_t at = text.find(marker, from);
        return at == std::string_view::npos ? n : at + marker.size();
    };
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
            // Declarations and unknown tags end at the first '>'; anything the
            // parser skips beyond it is still counted here, never less.
            i = skipPast(i + 2, ">");
        } else if (rest.starts_with("</")) {
            depth = std::max(0, depth - 1);
            i = skipPast(i + 2, ">");
        } else if (!startsElement(i + 1 < n ? text[i + 1] : '\0')) {
            // The parser reads "<" before anything else as an unknown tag.
            i = skipPast(i + 1, ">");
        } else {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                return deepest;
            }
            // To the tag's end. Quotes delimit a value only after "=", as
            // the parser reads them; a quote anywhere else is a parse error.
            size_t j = i + 1;
            char quote = 0;
            char previous = 0;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if ((c == '"' || c == '\'') && previous == '=') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (!isXmlSpace(c)) {
                    previous = c;
                }
            }
            if (j >= n) {
                break;
            }
            if (text[j - 1] == '/' && j - 1 > i) {
                --depth;
            }
            i = j + 1;
        }
    }
    return deepest;
}

void checkXmlNesting(std::string_view text)
{
    if (measureXmlNesting(text, kMaxXmlNesting) > kMaxXmlNesting) {
        throw yrk::discmenuxml::CDiscMenuError("XML text nested too deeply");
    }
}

} // namespace vantel::infilexml
