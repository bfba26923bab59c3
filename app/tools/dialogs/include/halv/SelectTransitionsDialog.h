#pragma once

// Choosing a transition from the plug-in catalogue: a list of the
// transitions with their icons. GUI thread.

#include "orvo/SmartPointers.h"

#include <wx/dialog.h>

#include <vector>

class wxListCtrl;

namespace halv {

class CPluginItem;
class CPluginManager;

class CSelectTransitionsDialogBase : public wxDialog {
public:
    // The catalogue is the application's unless one is given.
    CSelectTransitionsDialogBase(wxWindow* parent, const wxString& title,
                                 const orvo::P<CPluginManager>& catalogue = nullptr);
    ~CSelectTransitionsDialogBase() override;

    // Fills the list from the catalogue.
    virtual void initDialog();
    // Runs the dialog with `current` selected (may be null); the chosen
    // transition on OK, `current` on Cancel or without a selection.
    orvo::P<CPluginItem> selectTransition(const orvo::P<CPluginItem>& current);

    wxListCtrl* getList() const { return m_list; }
    // The transition of a list row (null outside the list).
    orvo::P<CPluginItem> getRowTransition(long row) const;

protected:
    void ensureFilled();

private:
    orvo::P<CPluginManager> m_catalogue;
    std::vector<orvo::P<CPluginItem>> m_rows;
    wxListCtrl* m_list = nullptr;
    bool m_filled = false;
};

class CSelectSingleTransitionsDialog : public CSelectTransitionsDialogBase {
public:
    explicit CSelectSingleTransitionsDialog(wxWindow* parent,
                                            const orvo::P<CPluginManager>& catalogue = nullptr);
};

} // namespace halv
