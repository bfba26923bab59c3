#pragma once

// The strip of "new element" buttons over the credits editor pages and the
// editor panel: screen buttons that send their command ids (6203 new text,
// 6204 new image, 6205 new shape) to the window. GUI thread only.

#include "graphics/components/GraphicScreenButton.h"
#include "halv/EditingToolIds.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

class wxWindow;

namespace halv {

enum NewElementCommand : int {
    kNewTextCommand = toolids::kNewText,
    kNewImageCommand = toolids::kNewImage,
    kNewShapeCommand = toolids::kNewShape,
};

// A screen button of the style whose clicks go to the window.
orvo::P<graphics::components::CGraphicScreenButton> createScreenButton(wxWindow* window, int commandId,
                                                                       std::int32_t style);

// Appends the three buttons to the container, top-left corners at (4, 0) and
// then 5 pixels below the one before: style 3 over the skin colour 9, the
// skin icon at its natural size above the localised caption, fitted to a
// width of 80, opacity 255 while enabled, content index 5. The skin
// manager's icons must exist (a missing one raises halv::CError kind 4).
void addNewElementButtons(wxWindow* window, graphics::components::CGraphicScreenControls* controls);

} // namespace halv
