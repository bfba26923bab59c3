// The built-in creators by type id; each element kind adds its line here.

#include "graphics/GraphicDummy.h"
#include "graphics/GraphicElement.h"

namespace graphics {

ElementCreator getBuiltInCreator(std::int32_t type)
{
    switch (type) {
    case kTypeDummy:
        return &CGraphicDummy::create;
    default:
        return nullptr;
    }
}

} // namespace graphics
