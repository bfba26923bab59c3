/*
 * Writes test pictures as PNG files into the screenshots folder, creating missing parent folders
 * first.
 */
#include "FigureTestSupport.h"

#include <wx/filename.h>

namespace figuretests {

void saveScreenshot(const wxImage& image, const char* name)
{
    wxFileName::Mkdir(FIGURE_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(wxString(FIGURE_SCREENSHOTS "/") + name + ".png", wxBITMAP_TYPE_PNG);
}

} // namespace figuretests
