#pragma once

// The shared-resource protocol of the resource stores: a resource with a
// unique id is written in full once per store (later uses carry only the id
// and type) and read back as one object. Each store keeps one of each.

#include "graphics/ResourceStore.h"

#include <wx/string.h>

#include <cstdint>
#include <map>

class wxXmlNode;

namespace graphics {

class CSharedResourceWriter {
public:
    // Writes "unique" and "type" to the node, and the resource itself the
    // first time its id is seen. orvo::CException when the id was written
    // with another type.
    void write(wxXmlNode* node, const wxString& typeName, IReusableResource* resource,
               IResourceOutputStore* store);

private:
    std::map<std::int64_t, wxString> m_types;
};

class CSharedResourceReader {
public:
    // The object read earlier under the node's "unique" id, else `fresh`,
    // read from the node and recorded under that id. orvo::CException when
    // the id was read with another type.
    void read(orvo::P<IReusableResource>& result, wxXmlNode* node, const wxString& typeName,
              IReusableResource* fresh, IResourceInputStore* store);

private:
    std::map<std::int64_t, wxString> m_types;
    std::map<std::int64_t, orvo::P<IReusableResource>> m_resources;
};

} // namespace graphics
