// The built-in creators by type id; each element kind adds its line here.

#include "graphics/GraphicDummy.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicLabel.h"
#include "graphics/GraphicMirror.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicStateButton.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicTextCircle.h"

namespace graphics {

// Maps a type id to the address of that kind's static create function. Nothing is constructed
// here: the caller gets a function to call later, as often as it likes. An id without a case gives
// null, so the result must be tested before it is called.
ElementCreator getBuiltInCreator(std::int32_t type)
{
    switch (type) {
    case kTypeDummy:
        return &CGraphicDummy::create;
    case kTypeImage:
        return &CGraphicImage::create;
    case kTypeText:
        return &CGraphicText::create;
    case kTypeTextCircle:
        return &CGraphicTextCircle::create;
    case kTypeTable:
        return &CGraphicTable::create;
    case kTypePaper:
        return &CGraphicPaper::create;
    case kTypeLine:
        return &CGraphicLine::create;
    case kTypePoint:
        // The cast names the create overload that matches ElementCreator. CGraphicPoint also has
        // one that takes a vertex, which CFreeForm::outlineOf uses.
        return static_cast<ElementCreator>(&CGraphicPoint::create);
    case kTypeCircle:
        return &CGraphicCircle::create;
    case kTypeRectangle:
        return static_cast<ElementCreator>(&CGraphicRectangle::create);
    case kTypeShape:
        return static_cast<ElementCreator>(&CGraphicShape::create);
    case kTypeArrow:
        return &CGraphicArrow::create;
    case kTypeDimension:
        return &CGraphicDimension::create;
    case kTypeStateButton:
        return &CGraphicStateButton::create;
    case kTypeMirror:
        return &CGraphicMirror::create;
    case kTypeLabel:
        return &CGraphicLabel::create;
    default:
        // An unknown id is reported as null instead of falling back to some default element, so
        // the caller can tell the two apart.
        return nullptr;
    }
}

} // namespace graphics
