#pragma once

// A painter layer of a graphic editor's view that hands its painting to a
// listener, with its own id: how dialogs and pages draw their overlay into
// an editor. GUI thread.

#include "graphics/components/View.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace halv {

class IEditorPainterListener {
public:
    virtual ~IEditorPainterListener() = default;
    virtual void paintEditorLayer(std::int32_t painterId, graphics::components::IView* view,
                                  graphics::CPaintContext& context) = 0;
};

class CEditorPainter : public orvo::CObject, public graphics::components::IPainter {
public:
    // The listener is not owned and outlives the painter.
    static orvo::P<CEditorPainter> create(IEditorPainterListener* listener, std::int32_t painterId);

    CEditorPainter(IEditorPainterListener* listener, std::int32_t painterId)
        : m_listener(listener), m_painterId(painterId)
    {
    }

    void paint(graphics::components::IView* view, graphics::CPaintContext& context) override
    {
        m_listener->paintEditorLayer(m_painterId, view, context);
    }

private:
    IEditorPainterListener* m_listener;
    std::int32_t m_painterId;
};

inline orvo::P<CEditorPainter> CEditorPainter::create(IEditorPainterListener* listener,
                                                      std::int32_t painterId)
{
    return orvo::createObject<CEditorPainter>(listener, painterId);
}

} // namespace halv
