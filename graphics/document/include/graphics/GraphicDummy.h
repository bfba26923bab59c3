#pragma once

// The placeholder element: draws nothing, keeps the common attributes and
// never shrinks below its minimum size. And the zip store's id generator.

#include "graphics/GraphicElement.h"

namespace graphics {

class CGraphicDummy : public CGraphicElement {
public:
    // Not selectable by default: clears the flag bits 0x01 and 0x10.
    CGraphicDummy();
    static orvo::P<CGraphicElement> create();

    using CGraphicBase::setSize;
    // Each extent raised to the minimum's.
    void setSize(const CDoubleSize& size) override;
    // The minimum size is not copied.
    orvo::P<CGraphicElement> clone() const override;
    std::int32_t getType() const override { return kTypeDummy; }
    wxString getTypeName() const override { return wxString(); }

    // Applies from the next setSize on.
    void setMinimumSize(const CDoubleSize& size) { m_minimumSize = size; }
    const CDoubleSize& getMinimumSize() const { return m_minimumSize; }

private:
    CDoubleSize m_minimumSize;
};

class CIdGenerator : public orvo::CObject {
public:
    CIdGenerator() = default;
};

} // namespace graphics
