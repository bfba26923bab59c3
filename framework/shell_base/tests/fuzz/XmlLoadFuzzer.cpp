// Fuzz entry point: any bytes through the XML loader, with its own bounds and
// with small ones (chosen by the first byte). A load either fails with a
// reason or gives a tree within the bounds; anything else aborts.

#include "wxutil/XmlLoader.h"

#include <wx/init.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Every node within the bounds, walked without recursion.
bool withinBounds(const wxXmlNode* root, const wxutil::XmlLimits& limits)
{
    std::vector<std::pair<const wxXmlNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > limits.depth) {
            return false;
        }
        if (node->GetContent().utf8_string().size() > limits.textBytes ||
            node->GetName().utf8_string().size() > limits.attributeBytes) {
            return false;
        }
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
            if (a->GetValue().utf8_string().size() > limits.attributeBytes ||
                a->GetName().utf8_string().size() > limits.attributeBytes) {
                return false;
            }
        }
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            stack.emplace_back(child, child->GetType() == wxXML_ELEMENT_NODE ? depth + 1 : depth);
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer wx;
    wxutil::XmlLimits limits;
    if (size > 0 && data[0] % 2 == 1) {
        limits.depth = 4 + data[0] % 16;
        limits.attributeBytes = 8 + data[0];
        limits.textBytes = 16 + data[0];
    }
    wxXmlDocument document;
    wxString error;
    const bool loaded = wxutil::loadXml(document, reinterpret_cast<const char*>(data), size, &error, limits);
    if (loaded != error.empty()) {
        std::abort();
    }
    if (loaded && (!document.GetRoot() || !withinBounds(document.GetDocumentNode(), limits))) {
        std::abort();
    }
    return 0;
}
