/*
 * Models a disc's contents as a tree of folders and files that can be saved to XML, loaded and
 * deeply copied. A folder holds its children in m_children and each child points back through
 * m_parent; addChild and removeChild change both sides together. Saving and copying walk the tree
 * recursively, and the element name or isFolder decides the class of each new node. The shared
 * path manager is provided here as well.
 */
#include "tovrin/data/Volume.h"

#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"
#include "wxutil/StringLocalizer.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <typeinfo>

namespace tovrin::data {

namespace {

// A new item of the same kind as the model, copied from it.
orvo::P<CVolumeItem> copyOf(const CVolumeItem& model)
{
    orvo::P<CVolumeItem> copy;
    // The kinds must agree, since copyFrom throws a cast error when a folder is copied from a file
    // or the reverse.
    if (model.isFolder()) {
        copy = newVolumeFolder();
    } else {
        copy = newVolumeFile();
    }
    copy->copyFrom(&model);
    return copy;
}

[[noreturn]] void throwCastError(const CVolumeItem* item, const std::type_info& wanted)
{
    throw orvo::CCastError(const_cast<CVolumeItem*>(item), wanted);
}

} // namespace

// ---- CVolumeItem ----

void CVolumeItem::save(wxXmlNode* node, graphics::IResourceOutputStore*) const
{
    graphics::setXmlAttribute(node, "name", m_name);
    if (m_origin.IsOk()) {
        graphics::setXmlAttribute(node, "origin", m_origin.GetFullPath());
    }
}

void CVolumeItem::load(wxXmlNode* node, graphics::IResourceInputStore*)
{
    graphics::getXmlAttribute(node, "name", m_name);
    wxString origin;
    if (graphics::getXmlAttribute(node, "origin", origin) && !origin.empty()) {
        if (isFolder()) {
            m_origin.Clear();
            m_origin.AssignDir(origin);
        } else {
            m_origin.Assign(origin);
        }
    }
}

void CVolumeItem::copyFrom(const CVolumeItem* item)
{
    copyNameAndOrigin(*item);
}

// m_parent is not copied: a copy belongs nowhere until addChild puts it into a folder.
void CVolumeItem::copyNameAndOrigin(const CVolumeItem& item)
{
    m_name = item.m_name;
    m_origin = item.m_origin;
}

// ---- CVolumeFolder ----

void CVolumeFolder::save(wxXmlNode* node, graphics::IResourceOutputStore* store) const
{
    CVolumeItem::save(node, store);
    for (const orvo::P<CVolumeItem>& child : m_children) {
        child->save(graphics::newXmlChild(node, child->isFolder() ? "folder" : "file"), store);
    }
}

void CVolumeFolder::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CVolumeItem::load(node, store);
    // New items are added after any children already present, and elements other than folder and
    // file are passed over.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        orvo::P<CVolumeItem> item;
        if (child->GetName().IsSameAs("folder", false)) {
            item = newVolumeFolder();
        } else if (child->GetName().IsSameAs("file", false)) {
            item = newVolumeFile();
        } else {
            continue;
        }
        item->load(child, store);
        addChild(item.get());
    }
}

void CVolumeFolder::copyFrom(const CVolumeItem* item)
{
    // The cast comes before any change, so an item of the wrong kind leaves this folder as it was.
    const auto* folder = orvo::dynamicCast<CVolumeFolder>(item);
    if (!folder) {
        throwCastError(item, typeid(CVolumeFolder));
    }
    copyNameAndOrigin(*folder);
    for (const orvo::P<CVolumeItem>& child : folder->m_children) {
        // Copies the subtree below child too, through the copy's own copyFrom; children this
        // folder already has stay.
        addChild(copyOf(*child).get());
    }
}

void CVolumeFolder::clear()
{
    removeAll();
}

void CVolumeFolder::removeAll()
{
    m_children.clear();
}

void CVolumeFolder::addChild(CVolumeItem* item)
{
    m_children.emplace_back(item);
    item->m_parent = this;
}

void CVolumeFolder::removeChild(CVolumeItem* item)
{
    const auto found =
        std::find_if(m_children.begin(), m_children.end(),
                     [item](const orvo::P<CVolumeItem>& child) { return child.get() == item; });
    // The parent link is cleared before the erase, because the list may hold the last reference to
    // item. An item that is not in this folder is left alone.
    if (found != m_children.end()) {
        item->m_parent = nullptr;
        m_children.erase(found);
    }
}

CVolume::CVolume() : CVolumeFolder(wxutil::localizeToWxString("tvr.CVolume.Root", "Root"), wxFileName()) {}

// ---- CVolumeFile ----

void CVolumeFile::save(wxXmlNode* node, graphics::IResourceOutputStore* store) const
{
    CVolumeItem::save(node, store);
    graphics::writeXmlInt64(node, "size", m_size);
}

void CVolumeFile::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CVolumeItem::load(node, store);
    graphics::readXmlInt64(node, "size", m_size);
}

void CVolumeFile::copyFrom(const CVolumeItem* item)
{
    copyNameAndOrigin(*item);
    const auto* file = orvo::dynamicCast<CVolumeFile>(item);
    if (!file) {
        throwCastError(item, typeid(CVolumeFile));
    }
    m_size = file->m_size;
}

orvo::P<CVolume> newVolume()
{
    return orvo::createObject<CVolume>();
}

orvo::P<CVolumeFolder> newVolumeFolder()
{
    return orvo::createObject<CVolumeFolder>();
}

orvo::P<CVolumeFile> newVolumeFile()
{
    return orvo::createObject<CVolumeFile>();
}

orvo::P<CPathManager> newPathManager()
{
    return orvo::createObject<CPathManager>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(CPathManager, getPathManager, &newPathManager)

} // namespace tovrin::data
