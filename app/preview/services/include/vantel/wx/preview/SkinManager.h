#pragma once

// The preview skin's folders. The bitmaps and colours of the player's
// controls come with the preview itself.

#include "orvo/Object.h"

#include <wx/filename.h>

namespace vantel::wx::preview {

class CSkinManager : public orvo::CObject {
public:
    CSkinManager();
    ~CSkinManager() override;

    // Stores the folder every skin bitmap is looked for in; it need not
    // exist. A name that is no valid file name (an empty one) throws
    // CwxPreviewError code 2 "invalid path: <full path>".
    void setSkinPath(const wxFileName& folder);
    const wxFileName& getSkinPath() const { return m_skinFolder; }
    // The folder whose files take precedence; stored without checks.
    void setOverrideFolder(const wxFileName& folder) { m_overrideFolder = folder; }
    const wxFileName& getOverrideFolder() const { return m_overrideFolder; }

private:
    wxFileName m_skinFolder;
    wxFileName m_overrideFolder;
};

} // namespace vantel::wx::preview
