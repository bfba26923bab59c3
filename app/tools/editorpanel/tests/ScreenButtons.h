// A click on one of the editor panel's screen buttons, as the view hands it
// on: for tests of the panel and of the frames that hold it.
#pragma once

#include "graphics/components/GraphicScreenButton.h"
#include "graphics/components/View.h"
#include "halv/VideoEditorPanel.h"

#include <gtest/gtest.h>

namespace editorpaneltest {

// The shown screen button with the command id; null when there is none.
inline graphics::components::CGraphicScreenButton* screenButton(halv::CVideoEditorPanel* panel, int id)
{
    graphics::components::CGraphicScreenControls* controls = panel->getScreenControls();
    for (std::int32_t i = 0, n = controls ? controls->getElementCount() : 0; i < n; ++i) {
        auto* button =
            dynamic_cast<graphics::components::CGraphicScreenButton*>(controls->getControl(i).get());
        if (button && button->getCommandId() == id) {
            return button;
        }
    }
    return nullptr;
}

// Fires the button's click; a failure when it is missing or hidden.
inline void clickScreenButton(halv::CVideoEditorPanel* panel, int id)
{
    graphics::components::CGraphicScreenButton* button = screenButton(panel, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << id;
    button->fireClicked(panel->getView(), 0);
}

} // namespace editorpaneltest
