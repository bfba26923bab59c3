/*
 * Hands out a preview's skin bitmaps and colours by name. The folders set beforehand decide where
 * getBitmap looks; it loads a bitmap on first request, keeps it in a map under a mutex and answers
 * later requests from there. Colours come from a small table filled in the constructor and touch
 * no file. Folder and file problems are thrown as CwxPreviewError.
 */
#include "vantel/wx/preview/SkinManager.h"

#include "vantel/wx/preview/PreviewError.h"
#include "wxutil/GuiThread.h"

#include <wx/bitmap.h>
#include <wx/log.h>

namespace vantel::wx::preview {

CSkinManager::CSkinManager()
{
    m_colours["audio_analyzer_top"] = {26, 182, 255, 255};
    m_colours["audio_analyzer_bottom"] = {0, 51, 179, 255};
    m_colours["audio_analyzer_peak"] = {26, 182, 255, 255};
}

CSkinManager::~CSkinManager() = default;

void CSkinManager::setSkinPath(const wxFileName& folder)
{
    if (!folder.IsOk()) {
        throw CwxPreviewError(CwxPreviewError::kInvalidSkinManagerPath,
                              wxString::Format("invalid path: %s", folder.GetFullPath()));
    }
    m_skinFolder = folder;
}

wxBitmap* CSkinManager::getBitmap(const wxString& name)
{
    wxutil::requireGuiThread("loading a preview skin bitmap");
    // Held until return. A throw below releases it and caches nothing, so a failed name is tried
    // again on the next request.
    const std::lock_guard<std::mutex> lock(m_cacheLock);
    if (const auto found = m_bitmaps.find(name); found != m_bitmaps.end())
        return found->second.get();

    // GetPath leaves out a file-name part, so both folders must be set as directories, as
    // wxFileName::DirName makes them.
    wxString path = wxFileName(m_skinFolder.GetPath(), name).GetFullPath();
    // The skin folder is asked first, so a file only in the override folder
    // is refused as well.
    if (!wxFileName::FileExists(path))
        throw CwxPreviewError(CwxPreviewError::kInvalidSkinFile,
                              wxString::Format("invalid filename: %s", path));
    if (m_overrideFolder.IsOk() && m_overrideFolder.DirExists()) {
        const wxString preferred = wxFileName(m_overrideFolder.GetPath(), name).GetFullPath();
        if (wxFileName::FileExists(preferred))
            path = preferred;
    }

    auto bitmap = std::make_unique<wxBitmap>();
    {
        // The failure is ours to report, with the path.
        wxLogNull quiet;
        bitmap->LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    // An unreadable file never reaches a layout as an invalid bitmap.
    if (!bitmap->IsOk())
        throw CwxPreviewError(CwxPreviewError::kInvalidSkinFile,
                              wxString::Format("invalid filename: %s", path));
    // The map keeps ownership and the caller gets a borrowed pointer, taken before the move
    // empties `bitmap`.
    wxBitmap* result = bitmap.get();
    m_bitmaps.emplace(name, std::move(bitmap));
    return result;
}

wxColour CSkinManager::getColour(const wxString& name) const
{
    const auto found = m_colours.find(name);
    // An unknown name is no error; it gives opaque black.
    if (found == m_colours.end())
        return wxColour(0, 0, 0);
    const Rgba& c = found->second;
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace vantel::wx::preview
