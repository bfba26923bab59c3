/*
 * Keeps an ordered list of layers, where getOrAddLayer() looks only at the last one: after kinds
 * 2, 3, 2 a request for 3 appends a new layer.
 */
#include "graphics/GraphicLayers.h"

namespace graphics {

orvo::P<CGraphicLayer> CGraphicLayer::create()
{
    return orvo::createObject<CGraphicLayer>();
}

orvo::P<CGraphicLayer> CGraphicLayers::addNewLayer(std::int32_t kind)
{
    orvo::P<CGraphicLayer> layer = CGraphicLayer::create();
    layer->setKind(kind);
    m_layers.push_back(layer);
    return layer;
}

orvo::P<CGraphicLayer> CGraphicLayers::getLastLayer() const
{
    return m_layers.empty() ? nullptr : m_layers.back();
}

orvo::P<CGraphicLayer> CGraphicLayers::getOrAddLayer(std::int32_t kind)
{
    if (m_layers.empty()) {
        return addNewLayer(kind);
    }
    orvo::P<CGraphicLayer> last = m_layers.back();
    if (last->getKind() != kind) {
        return addNewLayer(kind);
    }
    // A layer of kind 1 is reused only while empty; other kinds keep collecting in the last layer.
    if (kind == 1 && !last->isEmpty()) {
        return addNewLayer(1);
    }
    return last;
}

} // namespace graphics
