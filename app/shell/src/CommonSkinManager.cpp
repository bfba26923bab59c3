/*
 * Loads skin bitmaps by file name and keeps them in a cache that owns them, while raw pixels
 * become new bitmaps that belong to the caller. Flags take the same cached path, with one fallback
 * image.
 */
#include "common/dialog/wx/SkinManager.h"

#include "halv/AppSettings.h"
#include "orvo/Singleton.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <algorithm>
#include <cstddef>

namespace common::dialog::wx {

CSkinManager::CSkinManager() = default;

CSkinManager::~CSkinManager() = default;

wxBitmap* CSkinManager::getBitmap(const wxString& name)
{
    // The lookup inserts an empty entry. A file that is missing now leaves it empty, so the next
    // call looks on disk again.
    std::unique_ptr<wxBitmap>& entry = m_cache[name];
    if (entry) {
        return entry.get();
    }
    const wxString path = m_folder.GetPathWithSep() + name;
    if (!wxFileName::FileExists(path)) {
        return nullptr;
    }
    entry = std::make_unique<wxBitmap>(path, wxBITMAP_TYPE_ANY);
    return entry.get();
}

wxBitmap* CSkinManager::getFlagBitmap(const wxString& languageCode)
{
    wxBitmap* flag = nullptr;
    // The code becomes part of a path, so an unsafe one never reaches the file system.
    if (halv::isSafeLanguageCode(languageCode)) {
        flag = getBitmap("flags/" + languageCode + ".png");
    }
    return flag ? flag : getBitmap("flags/unknown.png");
}

wxBitmap* loadDialogBitmap(int width, int height, int transparency, const unsigned char* pixels)
{
    if (width <= 0 || height <= 0 || !pixels) {
        return new wxBitmap();
    }
    wxImage image(width, height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Transparency limits alpha: 55 gives a cap of 200, so a pixel alpha of 230 becomes 200 while
    // 120 stays.
    const int cap = 255 - std::clamp(transparency, 0, 255);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = pixels + 4 * i;
        rgb[3 * i] = pixel[0];
        rgb[3 * i + 1] = pixel[1];
        rgb[3 * i + 2] = pixel[2];
        alpha[i] = static_cast<unsigned char>(std::min<int>(pixel[3], cap));
    }
    return new wxBitmap(image);
}

} // namespace common::dialog::wx

namespace halv {

orvo::P<common::dialog::wx::CSkinManager> createCommonSkinManager()
{
    return orvo::createObject<common::dialog::wx::CSkinManager>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(common::dialog::wx::CSkinManager, commonSkinManager, &createCommonSkinManager)

} // namespace halv
