#pragma once

// The process-wide window system: the registry of core-window factories, the
// shared resources core windows draw with, and a worker manager whose work
// step runs on the GUI thread. getWindowSystem makes it on first use.

#include "orvo/Enumerators.h"
#include "orvo/String.h"
#include "orvo/WorkerManager.h"
#include "orvo/gui/DragDrop.h"
#include "orvo/gui/Drawing.h"
#include "orvo/gui/Geometry.h"
#include "orvo/gui/Resources.h"

#include <cstdint>

namespace orvo::gui {

class IWindowSystem : public virtual IWorkerManager {
public:
    // Under the window system's lock. A name may collect several factories.
    virtual void registerFactory(const String& name, IBase* factory) = 0;
    virtual bool unregisterFactory(const String& name, IBase* factory) = 0;
    // The first factory under the name; CNoSuchObjectError when there is none.
    virtual P<IBase> getCoreWindowFactory(const String& name) = 0;
    // The first factory under the name, or null.
    virtual P<IBase> findFactory(const String& name) = 0;
    // Every factory under the name (empty when none).
    virtual P<IEnum> getFactories(const String& name) = 0;

    // Kinds 0 to 11 (see the Windows window system); null for any other.
    virtual P<IMouseCursor> getMouseCursor(std::int32_t kind) = 0;
    virtual P<IFont> getDefaultFont() = 0;
    virtual P<IDragDropOperation> createDragDropOperation(IMultiFormatData* data, std::int32_t button,
                                                          std::int32_t allowedEffects) = 0;
    virtual CSize getScreenSize() = 0;
    // Screen coordinates.
    virtual CPoint getCursorPosition() = 0;
    // The primary screen's work area; the whole screen at (0, 0) when the
    // system cannot tell.
    virtual CRect getWorkArea() = 0;
    // A fully transparent offscreen drawing of the size.
    virtual P<IImageDraw> createImageDraw(CSize size) = 0;
};

} // namespace orvo::gui
