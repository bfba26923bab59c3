#pragma once

// The source of the graphics library's art pictures: picture files in one
// folder (the program's "skins/graphics").

#include "orvo/Object.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <memory>

namespace graphics {

class IArtProvider : public virtual orvo::IBase {
public:
    virtual void setFolder(const wxFileName& folder) = 0;
    virtual wxFileName getFolder() const = 0;
    // A new picture, or null when there is none under that name. `plain`
    // asks for the picture as stored (providers may offer variants).
    virtual std::unique_ptr<wxBitmap> getBitmap(const wxString& name, bool plain) = 0;
};

// Loads any picture type the toolkit recognises; ignores the plain flag. A
// name that leaves the folder (absolute, or with a ".." part) finds nothing.
class CArtProvider : public orvo::CObject, public IArtProvider {
public:
    void setFolder(const wxFileName& folder) override { m_folder = folder; }
    wxFileName getFolder() const override { return m_folder; }
    std::unique_ptr<wxBitmap> getBitmap(const wxString& name, bool plain) override;

private:
    wxFileName m_folder;
};

} // namespace graphics
