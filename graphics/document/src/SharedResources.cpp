/*
 * Writes a resource that several objects share just once and restores the sharing on reading: the
 * first node with an id holds the content, later ones the id and type. The reader meets ids in
 * node order, so the node with the content has to be read first.
 */
#include "graphics/SharedResources.h"

#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"

namespace graphics {

void CSharedResourceWriter::write(wxXmlNode* node, const wxString& typeName, IReusableResource* resource,
                                  IResourceOutputStore* store)
{
    if (!resource) {
        return;
    }
    const std::int64_t id = resource->getUniqueId();
    auto recorded = m_types.find(id);
    if (recorded != m_types.end() && !recorded->second.IsSameAs(typeName, false)) {
        throw orvo::CException("Error adding unique resource. Type not equal", orvo::String(orvo::null));
    }
    writeXmlInt64(node, "unique", id);
    if (!typeName.empty()) {
        setXmlAttribute(node, "type", typeName);
    }
    if (recorded == m_types.end()) {
        // Recorded before the content is written, so the id already counts as known while writeXml
        // runs.
        m_types[id] = typeName;
        resource->writeXml(node, store);
    }
}

void CSharedResourceReader::read(orvo::P<IReusableResource>& result, wxXmlNode* node,
                                 const wxString& typeName, IReusableResource* fresh,
                                 IResourceInputStore* store)
{
    std::int64_t id = -1;
    readXmlInt64(node, "unique", id);
    // A missing attribute leaves -1; such a resource is read from this node and not recorded for
    // sharing.
    if (id > 0) {
        auto type = m_types.find(id);
        if (type != m_types.end() && !type->second.IsSameAs(typeName, false)) {
            throw orvo::CException("Error get reuseable resource. Type different", orvo::String(orvo::null));
        }
        auto known = m_resources.find(id);
        if (known != m_resources.end()) {
            result = known->second;
            return;
        }
        m_types[id] = typeName;
        // Recorded before readXml runs, so the id is known from then on.
        m_resources[id] = fresh;
    }
    result = fresh;
    if (fresh) {
        fresh->readXml(node, store);
    }
}

} // namespace graphics
