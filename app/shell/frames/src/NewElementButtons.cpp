/*
 * Turns a fixed table of three entries into stacked screen buttons. Each pass of the loop creates
 * a button, dresses it from the skin manager, fits its size and only then places it, because the
 * height of one button decides where the next one begins.
 */
#include "halv/NewElementButtons.h"

#include "graphics/components/GraphicScreenButton.h"
#include "halv/SkinManager.h"
#include "wxutil/StringLocalizer.h"

namespace halv {

orvo::P<graphics::components::CGraphicScreenButton> createScreenButton(wxWindow* window, int commandId,
                                                                       std::int32_t style)
{
    return orvo::createObject<graphics::components::CGraphicScreenButton>(window, commandId, style);
}

void addNewElementButtons(wxWindow* window, graphics::components::CGraphicScreenControls* controls)
{
    struct Button {
        int id;
        const char* key;
        const char* caption;
        const char* icon;
    };
    // The order of the entries is the order on screen, from top to bottom.
    static const Button buttons[] = {
        {kNewTextCommand, "halv.CSlideshowVideoEditorPanelEditor.newtext", "New text",
         toolids::kTextButtonPicture},
        {kNewImageCommand, "halv.CSlideshowVideoEditorPanelEditor.newimage", "New image",
         toolids::kImageButtonPicture},
        {kNewShapeCommand, "halv.CSlideshowVideoEditorPanelEditor.newshape", "New shape",
         toolids::kShapeButtonPicture},
    };
    const orvo::P<CSkinManager>& skin = getSkinManager();
    const wxColour colour = skin->getColour(kSkinEditorGradientFrom);
    double top = 0;
    for (const Button& entry : buttons) {
        orvo::P<graphics::components::CGraphicScreenButton> button = createScreenButton(window, entry.id, 3);
        // Both ends of the gradient are the same colour, so the button's face is plain.
        button->setBackground(graphics::CGradient(colour, colour, 0));
        const orvo::P<CSkinManagerBitmap> icon = skin->getBitmap(entry.icon);
        // A null icon, or one without a bitmap, leaves the button with its caption alone.
        if (icon && icon->getBitmap()) {
            button->setBitmap(*icon->getBitmap());
        }
        button->setVerticalLayout(graphics::components::CGraphicScreenButton::kLayoutStacked);
        button->setText(wxutil::localizeToWxString(entry.key, entry.caption));
        // The height is left open as -1. The fit must come before getSize below, which reads the
        // height that moves the next button.
        button->fitSize(window, 80, -1);
        button->setOpacity(255);
        button->setContentIndex(5);
        button->setTopLeft(graphics::CDoublePoint(4, top));
        // Heights of 60, for example, put the buttons at 0, 65 and 130.
        top += button->getSize().height + 5;
        controls->addControl(button.get());
    }
}

} // namespace halv
