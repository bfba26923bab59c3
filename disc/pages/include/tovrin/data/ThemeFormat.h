#pragma once

// One theme page of a menu theme: the screen type and page usage it serves
// and its graphic document, laid out 160 units wide (the content box is
// always the screen type's page rectangle of that width).

#include "tovrin/data/ModelValues.h"

#include "graphics/GraphicContainer.h"
#include "graphics/ResourceStore.h"

#include <cstdint>

class wxXmlNode;

namespace tovrin::data {

class CThemeFormat : public orvo::CObject {
public:
    // 16:9, main menu.
    CThemeFormat();
    CThemeFormat(std::int32_t screenType, std::int32_t usage);

    std::int32_t getScreenType() const { return m_screenType; }
    std::int32_t getUsage() const { return m_usage; }
    orvo::P<graphics::CGraphicDocument> getDocument() const { return m_document; }

    // A "format" node: "aspect-ratio" and "usage" when not empty (their
    // exact words, other texts 0), the child "graphic-document" when
    // present; then the content box again.
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store);
    // The distinct content indexes of the "$title.movie" and "$image.movie"
    // elements.
    std::int32_t countMovieSlots() const;

private:
    void applyContentBox();

    std::int32_t m_screenType;
    orvo::P<graphics::CGraphicDocument> m_document;
    std::int32_t m_usage;
};

} // namespace tovrin::data
