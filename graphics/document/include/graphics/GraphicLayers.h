#pragma once

// Consecutive layers of a page's elements: runs of kind-0 elements share a
// layer; each kind-1 element (a page-filling picture) gets its own.

#include "graphics/GraphicElement.h"

#include <vector>

namespace graphics {

class CGraphicLayer : public orvo::CObject {
public:
    static orvo::P<CGraphicLayer> create();
    void addElement(const orvo::P<CGraphicElement>& element) { m_elements.push_back(element); }
    std::int32_t getKind() const { return m_kind; }
    void setKind(std::int32_t kind) { m_kind = kind; }
    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<orvo::P<CGraphicElement>>& getElements() const { return m_elements; }

private:
    std::vector<orvo::P<CGraphicElement>> m_elements;
    std::int32_t m_kind = 0;
};

class CGraphicLayers : public orvo::CObject {
public:
    CGraphicLayers() = default;
    void appendLayer(const orvo::P<CGraphicLayer>& layer) { m_layers.push_back(layer); }
    orvo::P<CGraphicLayer> addNewLayer(std::int32_t kind);
    orvo::P<CGraphicLayer> getLastLayer() const;
    // The layer the next element of that kind goes into.
    orvo::P<CGraphicLayer> getOrAddLayer(std::int32_t kind);
    const std::vector<orvo::P<CGraphicLayer>>& getLayers() const { return m_layers; }

private:
    std::vector<orvo::P<CGraphicLayer>> m_layers;
};

} // namespace graphics
