#include "vantel/wx/preview/SkinManager.h"

#include "vantel/wx/preview/PreviewError.h"

namespace vantel::wx::preview {

CSkinManager::CSkinManager() = default;

CSkinManager::~CSkinManager() = default;

void CSkinManager::setSkinPath(const wxFileName& folder)
{
    if (!folder.IsOk()) {
        throw CwxPreviewError(CwxPreviewError::kInvalidSkinManagerPath,
                              wxString::Format("invalid path: %s", folder.GetFullPath()));
    }
    m_skinFolder = folder;
}

} // namespace vantel::wx::preview
