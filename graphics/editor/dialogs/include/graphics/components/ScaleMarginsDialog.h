#pragma once

// "Change Scale Margins": the left, top, right and bottom scale margins of a
// picture in pixels. Made by its caller, ended with Destroy. GUI thread
// only.

#include "graphics/GraphicImage.h"
#include "graphics/components/NumberFieldsDialog.h"

namespace graphics::components {

// The resource "graphics.ScaleMarginsDialog" at 347 × 203.
class CScaleMarginsDialogBaseFB : public CNumberFieldsDialogBase {
protected:
    explicit CScaleMarginsDialogBaseFB(wxWindow* parent);
};

class CScaleMarginsDialog : public CScaleMarginsDialogBaseFB {
public:
    // Help shows only with a handler; the editor is the parent.
    CScaleMarginsDialog(IHelpHandler* helpHandler, wxWindow* editor);

    // Rows Left, Top, Right, Bottom in pixels; on OK read back into the
    // margins and the answer is true (a confirmation with a bad field is
    // refused).
    bool showModalFor(graphics::CScaleMargins& margins);

    void showValues(const graphics::CScaleMargins& margins);
    void readValues(graphics::CScaleMargins& margins) const;

protected:
    void onHelp(wxCommandEvent& event) override;
};

} // namespace graphics::components
