#pragma once

// What the dialog tests share: letting the toolkit work for a while and
// keeping what a window shows as a PNG in the run's screenshot folder.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace dialogtests {

inline void letToolkitWork(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

inline void saveScreenshot(wxWindow* window, const char* name)
{
    letToolkitWork();
    wxClientDC screen(window);
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    wxFileName::Mkdir(SHELL_DIALOGS_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(shot.SaveFile(wxString(SHELL_DIALOGS_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG));
}

} // namespace dialogtests
