#pragma once

// The Ken Burns templates as large icons with their names: the built-in
// ones of the skin's "kenburns_effects.xml", then the user's own from the
// file of that name in the user data folder, which the list writes back
// (user rows only) when it is destroyed. GUI thread.

#include "graphics/components/IconListView.h"
#include "halv/EditingToolIds.h"
#include "halv/KenBurnsParams.h"

#include <wx/dialog.h>
#include <wx/filename.h>

#include <vector>

class wxImageList;

namespace halv {

class CKenBurnsEffectList : public graphics::components::CIconListView {
public:
    enum { kId = toolids::kKenBurnsTemplateList };

    CKenBurnsEffectList(wxWindow* parent, wxWindowID id);
    ~CKenBurnsEffectList() override;

    // Appends the templates of one file: a built-in file's rows need
    // "textid" and "img"; a user file's rows are named by "text" as it is.
    // An element with a "float" that is no number is skipped (logged).
    void readTemplates(const wxFileName& file, bool user);
    // The user rows to the user file, through a temporary file in the same
    // folder. Not done when the user file existed but could not be read.
    void writeTemplates();
    wxFileName getUserTemplatesFile() const;

    long getCount() const { return long(m_params.size()); }
    orvo::P<CKenBurnsParams> getParams(long row) const;
    bool isUserTemplate(long row) const;
    const wxString& getName(long row) const { return m_names.at(size_t(row)); }
    void addUserTemplate(const wxString& name, CKenBurnsParams* params);
    void removeTemplate(long row);

protected:
    wxString OnGetItemText(long row, long column) const override;
    int OnGetItemImage(long row) const override;

private:
    // False when the file could not be parsed.
    bool readFile(const wxFileName& file, bool user);
    void append(const wxString& name, CKenBurnsParams* params, bool user, const wxString& image);

    std::vector<wxString> m_names;
    std::vector<orvo::P<CKenBurnsParams>> m_params;
    std::vector<bool> m_user;
    wxImageList* m_images;
    bool m_userFileWritable = true;
};

// Asks for a template's name; only an empty one is refused.
class CKenBurnsNameDialog : public wxDialog {
public:
    explicit CKenBurnsNameDialog(wxWindow* parent);

    bool askName(wxString& name);

private:
    void onOk(wxCommandEvent& event);
};

} // namespace halv
