#pragma once

// "Move or Resize": left, top, width and height of the selection in the
// user's length unit or in pixels. Made by its caller, ended with Destroy.
// GUI thread only.

#include "graphics/Geometry.h"
#include "graphics/components/NumberFieldsDialog.h"

namespace graphics::components {

// The resource "graphics.MoveResizeDialog" at 359 × 191.
class CMoveResizeDialogBaseFB : public CNumberFieldsDialogBase {
protected:
    explicit CMoveResizeDialogBaseFB(wxWindow* parent);
};

class CMoveResizeDialog : public CMoveResizeDialogBaseFB {
public:
    // Help shows only with a handler; the editor is the parent.
    CMoveResizeDialog(IHelpHandler* helpHandler, wxWindow* editor);

    // Mode 0: the rectangle is in millimetres, shown in the locale's unit
    // (cm, inches, or mm when the locale says nothing); mode 1: pixels. On
    // OK the fields go back into the rectangle and the answer is true; a
    // confirmation with a field that holds no number in range is refused (a
    // real run never ends so). Other modes neither fill nor read the rows.
    bool showModalFor(std::int32_t unitMode, graphics::CDoubleRect& rect);

    void showValues(const graphics::CDoubleRect& rect);
    void readValues(graphics::CDoubleRect& rect) const;

protected:
    void onHelp(wxCommandEvent& event) override;

private:
    std::int32_t m_unitMode = 0;
};

} // namespace graphics::components
