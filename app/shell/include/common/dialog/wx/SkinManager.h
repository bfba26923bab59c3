#pragma once

// The common dialogs' pictures: replaceable ones (the language flags) loaded
// from the common skin folder and cached, and the built-in ones turned into
// bitmaps. GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <map>
#include <memory>

class wxBitmap;

namespace common::dialog::wx {

class CSkinManager : public orvo::CObject {
public:
    CSkinManager();
    ~CSkinManager() override;

    // Replaces the folder; bitmaps already loaded stay cached.
    void setFolder(const wxFileName& folder) { m_folder = folder; }
    const wxFileName& getFolder() const { return m_folder; }
    // The picture at the name relative to the folder (names may hold "/"),
    // loaded on first use and kept, so the same name gives the same bitmap
    // until the manager goes. Null while the file does not exist (a later
    // call looks again); a file that does not decode gives a bitmap that is
    // not valid. The manager owns the bitmap.
    wxBitmap* getBitmap(const wxString& name);
    // "flags/<code>.png", else "flags/unknown.png"; a code that is not made
    // of letters, digits and "-" only gets the unknown flag. Null when
    // neither exists.
    wxBitmap* getFlagBitmap(const wxString& languageCode);

private:
    struct Less {
        bool operator()(const wxString& a, const wxString& b) const { return a.Cmp(b) < 0; }
    };
    wxFileName m_folder;
    std::map<wxString, std::unique_ptr<wxBitmap>, Less> m_cache;
};

// A new bitmap (the caller owns it) from width x height pixels of four bytes
// (red, green, blue, alpha), rows from the top; each alpha is capped at
// 255 - transparency.
wxBitmap* loadDialogBitmap(int width, int height, int transparency, const unsigned char* pixels);

} // namespace common::dialog::wx

namespace halv {

// The process's common skin manager, made on first use.
const orvo::P<common::dialog::wx::CSkinManager>& commonSkinManager();
orvo::P<common::dialog::wx::CSkinManager> createCommonSkinManager();

} // namespace halv
