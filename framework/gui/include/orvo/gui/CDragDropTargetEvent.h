#pragma once

// What a drop target tells its listener: the dragged data (read once, when
// the drag entered), the position in the target's client coordinates and the
// effect last negotiated.

#include "orvo/gui/DragDrop.h"
#include "orvo/win32/MultiFormatData.h"

namespace orvo::gui {

class CDragDropTargetEvent : public CEventBase, public virtual IDragDropTargetEvent {
public:
    CDragDropTargetEvent(IBase* source, IMultiFormatData* data, CPoint position, std::int32_t effect)
        : CEventBase(source), m_data(data), m_position(position), m_effect(normalizeDropEffect(effect))
    {
    }
    P<IMultiFormatData> getData() override { return m_data; }
    CPoint getPosition() override { return m_position; }
    std::int32_t getEffect() override { return m_effect; }

    void moveTo(CPoint position) { m_position = position; }
    void setEffect(std::int32_t effect) { m_effect = normalizeDropEffect(effect); }

private:
    P<IMultiFormatData> m_data;
    CPoint m_position;
    std::int32_t m_effect;
};

} // namespace orvo::gui
