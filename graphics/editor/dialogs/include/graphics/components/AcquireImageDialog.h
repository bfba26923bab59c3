#pragma once

// Stand-in of the acquire-image dialog until the image acquisition comes: a
// picture from a file or from the clipboard. Made by its caller, ended with
// Destroy. GUI thread only.

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <memory>

class wxXmlResource;

namespace graphics::components {

class CAcquireImageDialog : public wxDialog {
public:
    enum { kIdFromFile = 5601, kIdFromClipboard = 5602 };

    // The resource may be null; the editor is the parent.
    CAcquireImageDialog(wxXmlResource* resource, wxWindow* parent, wxWindow* editor);
    ~CAcquireImageDialog() override;

    // Runs the dialog modally (through the dialog runner) and answers the
    // acquired picture; null when nothing was acquired.
    const wxBitmap* getResultBitmap();

    // The two sources; each ends the run with wxID_OK when it gave a picture.
    void acquireFromFile();
    void acquireFromClipboard();

private:
    std::unique_ptr<wxBitmap> m_result;
    bool m_ran = false;
};

} // namespace graphics::components
