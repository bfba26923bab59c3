/*
 * Lets the user take an image from a file or the clipboard through a small modal dialog. The two
 * button handlers store the picture in m_result and end the modal loop with wxID_OK;
 * getResultBitmap runs that loop on its first call and hands out the stored bitmap. A failed
 * attempt leaves the dialog open for another try.
 */
#include "graphics/components/AcquireImageDialog.h"

#include "graphics/Clipboard.h"
#include "graphics/components/DialogRunner.h"
#include "wxutil/StringLocalizer.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

namespace graphics::components {

namespace {

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

} // namespace

CAcquireImageDialog::CAcquireImageDialog(wxXmlResource*, wxWindow* parent, wxWindow*)
    : wxDialog(parent, wxID_ANY, localized("graphics.CAcquireImageDialog.Title", "Acquire Image"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* file =
        new wxButton(this, kIdFromFile, localized("graphics.CAcquireImageDialog.FromFile", "From file"));
    auto* clipboard = new wxButton(this, kIdFromClipboard,
                                   localized("graphics.CAcquireImageDialog.FromClipboard", "From clipboard"));
    // The state is read once, here. acquireFromClipboard tests the bitmap again, because the
    // clipboard can change while the dialog is open.
    clipboard->Enable(graphics::CClipboard::getInstance()->hasBitmap());
    sizer->Add(file, 0, wxEXPAND | wxALL, 8);
    sizer->Add(clipboard, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateButtonSizer(wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    file->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { acquireFromFile(); });
    clipboard->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { acquireFromClipboard(); });
}

CAcquireImageDialog::~CAcquireImageDialog() = default;

// m_ran limits the dialog to one showing, so later calls return the same answer. The pointer
// belongs to m_result and is null after a cancel.
const wxBitmap* CAcquireImageDialog::getResultBitmap()
{
    if (!m_ran) {
        m_ran = true;
        Centre();
        if (runModal(this) != wxID_OK) {
            m_result.reset();
        }
    }
    return m_result.get();
}

void CAcquireImageDialog::acquireFromFile()
{
    const wxString path = chooseFile(
        this, localized("graphics.CAcquireImageDialog.OpenDialog", "Open Image"),
        "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif|(*.*)|*.*", wxString(), wxFD_OPEN);
    if (path.empty()) {
        return;
    }
    wxImage image;
    {
        // Silences wx's own log messages, so a bad file gives just the message below.
        wxLogNull quiet;
        if (!wxFileName::FileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_ANY)) {
            showMessage(this, localized("graphics.CEditor.BitmapInvalid", "The image could not be loaded."),
                        localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
            return;
        }
    }
    m_result = std::make_unique<wxBitmap>(image);
    // EndModal is valid only while ShowModal runs, and a dialog runner can answer without it.
    if (IsModal()) {
        EndModal(wxID_OK);
    }
}

void CAcquireImageDialog::acquireFromClipboard()
{
    const wxBitmap bitmap = graphics::CClipboard::getInstance()->getBitmap();
    if (!bitmap.IsOk()) {
        return;
    }
    m_result = std::make_unique<wxBitmap>(bitmap);
    if (IsModal()) {
        EndModal(wxID_OK);
    }
}

} // namespace graphics::components
