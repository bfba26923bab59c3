/*
 * Holds one page layout of a theme for a screen type and usage, reads it from XML and counts the
 * movie slots it offers.
 */
#include "tovrin/data/ThemeFormat.h"

#include "graphics/XmlValues.h"

#include <set>

namespace tovrin::data {

CThemeFormat::CThemeFormat() : CThemeFormat(kScreen169, kUsageMainMenu) {}

CThemeFormat::CThemeFormat(std::int32_t screenType, std::int32_t usage)
    : m_screenType(screenType), m_document(graphics::CGraphicDocument::create()), m_usage(usage)
{
    applyContentBox();
}

void CThemeFormat::applyContentBox()
{
    m_document->setContentBox(pageRect(m_screenType, 160));
}

void CThemeFormat::readXml(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    wxString text;
    // A missing or empty attribute leaves the current value in place.
    if (graphics::getXmlAttribute(node, "aspect-ratio", text) && !text.empty()) {
        m_screenType = screenTypeFromText(text);
    }
    if (graphics::getXmlAttribute(node, "usage", text) && !text.empty()) {
        m_usage = pageUsageFromText(text);
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "graphic-document")) {
        m_document->readXml(child, store);
    }
    // The screen type may just have changed, so the box has to be computed again.
    applyContentBox();
}

std::int32_t CThemeFormat::countMovieSlots() const
{
    // A set, because a title and an image with the same index belong to one slot: titles 0, 1, 2
    // and images 1, 2, 3 make four slots.
    std::set<std::int32_t> indexes;
    for (std::int32_t i = 0; i < m_document->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = m_document->getElementUnchecked(i);
        const wxString& id = element->getContentId();
        if (id == "$title.movie" || id == "$image.movie") {
            indexes.insert(element->getContentIndex());
        }
    }
    return std::int32_t(indexes.size());
}

} // namespace tovrin::data
