#pragma once

// The element operations that add, remove and reorder elements of a
// container. Every operation keeps references to its elements, so an element
// it removed is put back as the same object. Each execute captures afresh.

#include "graphics/components/Operation.h"

namespace graphics::components {

// Appends its elements (on top); undo removes them.
class COperationNewElement : public COperationElement {
public:
    COperationNewElement(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationNewElement; }
};

// Removes its elements, stopping playing animations first; undo puts them
// back at their former positions.
class COperationDeleteElement : public COperationElement {
public:
    COperationDeleteElement(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationDeleteElement; }

private:
    std::vector<std::int32_t> m_positions;
};

// Moves its elements to the top (toFront) or the bottom of the drawing
// order, one after the other in list order; undo restores the positions.
class COperationFrontBack : public COperationElement {
public:
    COperationFrontBack(graphics::CGraphicContainer* container, const wxString& name, bool toFront);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationFrontBack; }
    bool getOptionFlag() const override { return m_toFront; }
    bool isToFront() const { return m_toFront; }

private:
    bool m_toFront;
    std::vector<std::int32_t> m_positions;
};

orvo::P<COperationNewElement> makeOperationNewElement(graphics::CGraphicContainer* container,
                                                      const wxString& name);
orvo::P<COperationDeleteElement> makeOperationDeleteElement(graphics::CGraphicContainer* container,
                                                            const wxString& name);
orvo::P<COperationFrontBack> makeOperationFrontBack(graphics::CGraphicContainer* container,
                                                    const wxString& name, bool toFront);

} // namespace graphics::components
