#pragma once

// The acquire-image dialog is built above the editor window, so the program
// installs its maker here; without one the editor's acquire commands give
// nothing. GUI thread only.

#include <functional>

class wxBitmap;
class wxWindow;

namespace graphics::components {

class CEditor;

class IAcquireImageDialog {
public:
    virtual ~IAcquireImageDialog() = default;
    // Runs the dialog: the chosen picture, the dialog's own; null for Cancel.
    virtual const wxBitmap* getResultBitmap() = 0;
    // The dialog's window, ended with Destroy once the picture is used.
    virtual wxWindow* getWindow() = 0;
};

// Makes the dialog for the editor (its parent); may give null.
using AcquireImageDialogFactory = std::function<IAcquireImageDialog*(CEditor* editor)>;

// Returns the previous maker; an empty one removes it.
AcquireImageDialogFactory setAcquireImageDialogFactory(AcquireImageDialogFactory factory);

} // namespace graphics::components
