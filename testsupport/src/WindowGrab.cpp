/*
 * Copies a wx window's client area from the display into an image and saves it as a PNG in the
 * test-output folder. The pixels come from the screen, so whatever covers the window may show up
 * in them.
 */
#include "testsupport/WindowGrab.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace testsupport {

wxImage grabWindow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    // Update paints this window; the yields let events still queued in the toolkit be handled
    // before the copy.
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0) {
        return wxImage();
    }
    wxClientDC screen(window);
    wxBitmap shot(size, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted.
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage();
}

wxString testOutputFolder()
{
    const wxString folder = VELMORA_TEST_OUTPUT_DIR;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

wxString saveWindowGrab(wxWindow* window, const wxString& name)
{
    const wxImage image = grabWindow(window);
    const wxString path = testOutputFolder() + "/" + name;
    // A window without client area yields an invalid image, caught before SaveFile.
    if (!image.IsOk() || !image.SaveFile(path, wxBITMAP_TYPE_PNG)) {
        return wxString();
    }
    return path;
}

} // namespace testsupport
