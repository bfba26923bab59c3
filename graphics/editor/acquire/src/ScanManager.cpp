/*
 * Hands out the one shared scan manager and builds scanners for a window. A scanner is made with
 * the path of the TWAIN library, taken from the manager's own setting or worked out from where the
 * program is installed, and initScanner() tells the user when it cannot be used.
 */
#include "graphics/components/ScanManager.h"

#include "graphics/components/DialogRunner.h"
#include "graphics/components/Twain_MSW.h"
#include "orvo/Singleton.h"
#include "wxutil/StringLocalizer.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace graphics::components {

namespace {

orvo::P<CScanManager> makeManager()
{
    return orvo::createObject<CScanManager>();
}

} // namespace

const orvo::P<CScanManager>& CScanManager::getInstance()
{
    static constinit bool runOnce = false;
    static constinit orvo::TSingleton<CScanManager> holder([]() -> bool* { return &runOnce; }, &makeManager);
    return holder.get();
}

// A set m_managerPath wins. Otherwise the path is relative to the executable: /opt/app/bin/app
// gives /opt/app/lib/libtwain_32.so.
wxString CScanManager::getManagerPath() const
{
    if (!m_managerPath.empty()) {
        return m_managerPath;
    }
    wxFileName path(wxStandardPaths::Get().GetExecutablePath());
    path.RemoveLastDir();
    path.AppendDir("lib");
    path.SetFullName("libtwain_32.so");
    return path.GetFullPath();
}

orvo::P<IImageScanner> CScanManager::createScanner(wxWindow* window)
{
    return orvo::createObject<CTwain_MSW>(window, getManagerPath());
}

// An unusable scanner is still returned after the message, so a non-null result does not mean
// scanning is possible.
orvo::P<IImageScanner> CScanManager::initScanner(wxWindow* window)
{
    orvo::P<IImageScanner> scanner = createScanner(window);
    if (scanner && !scanner->isAvailable()) {
        showMessage(nullptr,
                    wxutil::localizeToWxString("talvoc.CScanManager.CouldntInitializeScanner",
                                               "Scanner could not be initialized. Scanning not possible."),
                    wxutil::localizeToWxString("talvoc.CScanManager.Information", "Information"),
                    wxOK | wxCENTRE);
    }
    return scanner;
}

} // namespace graphics::components
