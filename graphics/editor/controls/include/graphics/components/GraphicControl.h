#pragma once

// Controls: interactive graphic objects that the view draws over a document
// and hit-tests before its elements (the editor's handles, a host's
// hotspots), in document coordinates, and their container. They are never
// stored in documents; as the document model's containers hold elements,
// a control is an element that no file ever sees. GUI thread only.
//
// Flag bits as controls use them: 0x01 hit-testable, 0x04 highlighted,
// 0x08 draggable, 0x10 enabled, 0x40 clickable, 0x80 with a context-menu
// entry. The view's hit mask 0x11 accepts 0x01 or 0x10.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/components/DragController.h"

#include <wx/string.h>

#include <cstdint>

class wxWindow;

namespace graphics::components {

class CGraphicControl : public graphics::CGraphicElement {
public:
    enum : std::uint32_t {
        kFlagHitTestable = 0x01,
        kFlagDraggable = 0x08,
        kFlagEnabled = 0x10,
        kFlagClickable = 0x40,
        kFlagContextEntry = 0x80,
    };

    CGraphicControl();
    ~CGraphicControl() override;

    // Hotspots answer 2, screen buttons 5, handles 0.
    virtual std::int32_t getControlType() const = 0;
    // The window point taken into document coordinates by the inverse of the
    // context's matrix lies in the bounding rectangle.
    virtual bool hitTest(double x, double y, graphics::CPaintContext& context);
    // None here; handles give one.
    virtual orvo::P<CDragController> createDragController(CDragInfos* dragInfos, double x, double y,
                                                          const graphics::CTransformMatrix& viewTransform);
    // Negative: none.
    virtual std::int32_t getCommandId() const { return m_commandId; }
    // The view or editor that was clicked; nothing here.
    virtual void onClick(wxWindow* window);

    void setCommandId(std::int32_t id) { m_commandId = id; }
    wxString getLabel() const { return m_label; }
    void setLabel(const wxString& label) { m_label = label; }

    // Plain controls are invisible.
    void paint(graphics::CPaintContext& context) override;
    // The hint set with setHint.
    wxString getHint() const override { return getOwnHint(); }
    // Controls are not copied.
    orvo::P<graphics::CGraphicElement> clone() const override { return nullptr; }
    std::int32_t getType() const override { return graphics::kTypeBase; }
    wxString getTypeName() const override { return "control"; }

private:
    std::int32_t m_commandId = 0;
    wxString m_label;
};

// A clickable area over part of a picture; paints nothing.
class CGraphicHotspot : public CGraphicControl {
public:
    // Hit-testable, enabled, with a context entry; size and centre of the
    // rectangle.
    explicit CGraphicHotspot(const graphics::CDoubleRect& rect);
    std::int32_t getControlType() const override { return 2; }
};

// Controls in document coordinates; painted in order, hit-tested from the
// last to the first.
class CGraphicControls : public graphics::CGraphicContainer {
public:
    static orvo::P<CGraphicControls> create();

    // Appends it and listens to its geometry.
    void addControl(CGraphicControl* control);
    // The index must lie below the count; a member of another class raises
    // orvo::CCastError.
    orvo::P<CGraphicControl> getControl(std::int32_t index) const;
    // The last visible control sharing a flag bit with the mask whose own
    // hit test holds the window point; null when none.
    orvo::P<CGraphicControl> hitTest(double x, double y, graphics::CPaintContext& context,
                                     std::uint32_t mask);
};

} // namespace graphics::components
