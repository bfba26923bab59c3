#include "halv/ShellServices.h"

#include "halv/HalvernApp.h"
#include "halv/SkinManager.h"

#include <wx/bitmap.h>
#include <wx/colour.h>

namespace halv {

const wxBitmap& getSplashBitmap(CHalvernApp* application)
{
    const orvo::P<CSkinManager>& skins = getSkinManager();
    if (!skins->getSkinFolder().IsOk())
        skins->setSkinFolder(application->getSkinFolder());
    // The manager's cached bitmap; the holder keeps it for the run.
    static orvo::P<CSkinManagerBitmap> splash;
    if (!splash)
        splash = skins->getBitmap("splash.png", wxSize(-1, -1));
    return *splash->getBitmap();
}

wxColour sashColour()
{
    return getSkinManager()->getColour(kSkinSplitterSash);
}

} // namespace halv
