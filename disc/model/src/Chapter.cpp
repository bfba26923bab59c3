/*
 * Keeps a chapter's time, name and optional thumbnail, copies them and stores them on an XML node,
 * with the picture going through the resource store.
 */
#include "tovrin/data/Chapter.h"

#include "graphics/ResourceStore.h"
#include "graphics/XmlValues.h"

#include <wx/filename.h>

namespace tovrin::data {

CChapter::CChapter() = default;

CChapter::~CChapter() = default;

void CChapter::setThumbnail(const wxBitmap& thumbnail)
{
    m_thumbnail = std::make_unique<wxBitmap>(thumbnail);
}

void CChapter::copyFrom(const CChapter& other)
{
    m_timestamp = other.m_timestamp;
    m_name = other.m_name;
    // A source without a thumbnail leaves the present one in place; clone starts from a new
    // chapter, so there nothing older can remain.
    if (other.m_thumbnail) {
        setThumbnail(*other.m_thumbnail);
    }
}

orvo::P<CChapter> CChapter::clone() const
{
    orvo::P<CChapter> copy = newChapter();
    copy->copyFrom(*this);
    return copy;
}

void CChapter::save(wxXmlNode* node, graphics::IResourceOutputStore* store) const
{
    graphics::writeXmlDouble(node, "timestamp", m_timestamp);
    graphics::setXmlAttribute(node, "name", m_name);
    // The store is touched only when there is a picture to write.
    if (m_thumbnail) {
        store->writeBitmap(node, "attachment-thumbnail", *m_thumbnail, wxFileName(), nullptr);
    }
}

void CChapter::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    graphics::readXmlDouble(node, "timestamp", m_timestamp);
    graphics::getXmlAttribute(node, "name", m_name);
    wxFileName fileName;
    // Assigned whatever the store returns, so a null result drops the thumbnail held before.
    m_thumbnail = store->readImageReference(node, "attachment-thumbnail", fileName, nullptr);
}

orvo::P<CChapter> newChapter()
{
    return orvo::createObject<CChapter>();
}

} // namespace tovrin::data
