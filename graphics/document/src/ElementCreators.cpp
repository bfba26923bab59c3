// The built-in creators by type id; each element kind adds its line here.

#include "graphics/GraphicDummy.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"

namespace graphics {

ElementCreator getBuiltInCreator(std::int32_t type)
{
    switch (type) {
    case kTypeDummy:
        return &CGraphicDummy::create;
    case kTypeImage:
        return &CGraphicImage::create;
    case kTypeText:
        return &CGraphicText::create;
    case kTypeTable:
        return &CGraphicTable::create;
    default:
        return nullptr;
    }
}

} // namespace graphics
