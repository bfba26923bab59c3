// What the drawing tests share: screenshots.

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>

namespace rendertest {

bool saveScreenshot(const wxImage& image, const wxString& name)
{
    wxFileName::Mkdir(RENDER_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return image.SaveFile(wxString(RENDER_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG);
}

} // namespace rendertest
