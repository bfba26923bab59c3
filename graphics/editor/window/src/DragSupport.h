#pragma once

// What the drags and handles share inside the library: their texts (status
// hints and tool tips by message key with the English default), the
// container's update bracket and the pointer in document units.

#include "graphics/GraphicContainer.h"
#include "graphics/TransformMatrix.h"
#include "wxutil/StringLocalizer.h"

#include <wx/string.h>

namespace graphics::components {

struct DragText {
    const char* key;
    const char* text;
};

inline wxString localizeDragText(const DragText& text)
{
    return wxutil::localizeToWxString(text.key, text.text);
}

namespace dragtext {
inline constexpr DragText kMoveAlignObjects{"graphics.CDragMoveController.ArrangetoObjects",
                                            "%ALTKEY% Align to objects"};
inline constexpr DragText kMoveAlignCenters{"graphics.CDragMoveController.ArrangetoCenter",
                                            "%CONTROLKEY% Align to centers"};
inline constexpr DragText kMoveAlignElementCenters{"graphics.CDragMoveController.ArrangeToElementCenters",
                                                   "%SHIFTKEY% Also align to object centers"};
inline constexpr DragText kResizeAlignObjects{"graphics.CDragResizeController.ArrangeToObjects",
                                              "%ALTKEY% Align to objects"};
inline constexpr DragText kResizePinCenter{"graphics.CDragResizeController.ResizeToCenter",
                                           "%CONTROLKEY% Pin down at center"};
inline constexpr DragText kRotateSnap15{"graphics.CDragRotateController.SnapTo15Degrees",
                                        "%ALTKEY% Snap to 15 degree"};
inline constexpr DragText kRotateSnap45{"graphics.CDragRotateController.SnapTo45Degrees",
                                        "%CONTROLKEY% Snap to 45 degree"};
inline constexpr DragText kRotateSnap90{"graphics.CDragRotateController.SnapTo90Degrees",
                                        "%SHIFTKEY% Snap to 90 degree"};
inline constexpr DragText kRotateHandle{"graphics.CGraphicHandleRotate.Rotate", "Rotate"};
inline constexpr DragText kAnimationPlay{"graphics.CGraphicHandleAnimation.Play", "Play"};
inline constexpr DragText kAnimationStop{"graphics.CGraphicHandleAnimation.Stop", "Stop"};
inline constexpr DragText kGuideLineAdd{"graphics.CGuideLineDragController.ClickToAddGuideLine",
                                        "Click to add guideline"};
inline constexpr DragText kGuideLineRemove{"graphics.CGuideLineDragController.ClickToRemoveGuideLine",
                                           "Click to remove selected guideline"};
} // namespace dragtext

// beginUpdate for the bracket's life; nothing without a container.
class ContainerUpdate {
public:
    explicit ContainerUpdate(graphics::CGraphicContainer* container) : m_container(container)
    {
        if (m_container) {
            m_container->beginUpdate();
        }
    }
    ~ContainerUpdate()
    {
        if (m_container) {
            m_container->endUpdate();
        }
    }
    ContainerUpdate(const ContainerUpdate&) = delete;
    ContainerUpdate& operator=(const ContainerUpdate&) = delete;

private:
    graphics::CGraphicContainer* m_container;
};

// The device point in document units (the inverse of the view transform;
// all zero for a singular one).
inline graphics::CDoublePoint toDocument(const graphics::CTransformMatrix& viewTransform, int x, int y)
{
    return graphics::CTransformMatrix::transformPoint(graphics::CTransformMatrix::inverse(viewTransform),
                                                      graphics::CDoublePoint(x, y));
}

} // namespace graphics::components
