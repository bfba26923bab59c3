#pragma once

// Asks in which order files go into the show: a preview list of the file
// names, re-sorted whenever the sort key (natural name order, plain path
// order, creation time, the date recorded in the picture) or the direction
// changes. Nothing is sorted before the user changes a choice. GUI thread;
// one use per object.

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

namespace halv {

class CSelectFileOrderDialog : public wxDialog {
public:
    // Selections of "SortOrderRadioBox".
    enum SortKey { kNaturalName = 0, kPlainPath = 1, kCreationTime = 2, kPictureDate = 3 };

    // Loads "halv.SelectFileOrderDialog" under the parent and labels it; a
    // missing resource or control throws halv::CError kind 4.
    explicit CSelectFileOrderDialog(wxWindow* parent);
    ~CSelectFileOrderDialog() override;

    // True on OK, with `paths` replaced by the paths in the dialog's order;
    // false otherwise, `paths` untouched.
    bool run(wxArrayString& paths);
    // Sorts by the two radio boxes and refreshes the preview. Picture dates
    // are read behind an abortable status dialog; an abort leaves the natural
    // name order (the sort key shows it).
    void sortFiles();
    // One row per file: its name with extension.
    void fillPreviewList();

    const wxArrayString& getFiles() const { return m_files; }

private:
    void sortByPictureDate(bool descending);
    void onOkButton(wxCommandEvent& event);
    void onCancelButton(wxCommandEvent& event);
    void onSortChoice(wxCommandEvent& event);

    wxArrayString m_files;
};

// The file's birth time where the file system keeps one, else its
// modification time; an invalid date when neither can be read.
wxDateTime getFileCreationTime(const wxString& path);

} // namespace halv
