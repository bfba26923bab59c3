/*
 * Lets the user choose the order of a list of files and previews it. run copies the caller's paths
 * into m_files, the radio boxes lead through onSortChoice to sortFiles, and that reorders m_files
 * and refills the virtual list. Three of the sort keys go through sortPaths, which sorts indexes;
 * picture dates are slow to read and have their own method with a progress window that can be
 * aborted. The caller's array is written back only after OK.
 */
#include "halv/SelectFileOrderDialog.h"

#include "halv/DialogResources.h"

#include "common/dialog/wx/StatusDialog.h"
#include "halv/DialogKeys.h"
#include "halv/HalvernApp.h"
#include "halv/PictureThumbnails.h"
#include "orvo/StringComparers.h"
#include "wxutil/WxString.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace halv {

namespace {

using projectdialogs::control;
using projectdialogs::localized;

// Sorts the paths by a comparison of two indexes into them, keeping the
// order of paths that compare equal.
template <class Compare> void sortPaths(wxArrayString& files, Compare compare)
{
    // Indexes are sorted instead of paths, so a comparison can use data prepared once per file
    // under the same index. For c, a, b the order becomes 1, 2, 0 and the result a, b, c.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), compare);
    wxArrayString sorted;
    sorted.Alloc(files.size());
    for (std::size_t i : order) {
        sorted.push_back(files[i]);
    }
    // The array is replaced only now, so `files` keeps its old order while `compare` runs.
    files = std::move(sorted);
}

// The preview of "SortPreviewList" (XRC subclass): a virtual list that asks
// for the row texts it draws, so a long list fills at once.
class CFileOrderPreviewList : public wxListCtrl {
public:
    CFileOrderPreviewList() = default;

    void setNames(wxArrayString names)
    {
        m_names = std::move(names);
        SetItemCount(long(m_names.size()));
        // After a new sort the row count is usually unchanged, so the redraw has to be requested
        // explicitly.
        Refresh();
    }

protected:
    wxString OnGetItemText(long item, long) const override
    {
        // A row outside the names gives an empty text instead of an access past the end.
        return item >= 0 && std::size_t(item) < m_names.size() ? m_names[std::size_t(item)] : wxString();
    }

private:
    wxArrayString m_names;
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CFileOrderPreviewList);
};

// Registers the class by name, so that XRC can create it for the subclass entry; otherwise the
// dynamic_cast in control would fail.
wxIMPLEMENT_DYNAMIC_CLASS(CFileOrderPreviewList, wxListCtrl);

} // namespace

wxDateTime getFileCreationTime(const wxString& path)
{
    struct statx status {};
    const wxScopedCharBuffer name = path.fn_str();
    // statx can succeed without delivering a birth time, so stx_mask, not the return value, tells
    // which of the two times was filled in.
    if (statx(AT_FDCWD, name.data(), 0, STATX_BTIME | STATX_MTIME, &status) != 0 ||
        !(status.stx_mask & (STATX_BTIME | STATX_MTIME))) {
        return wxDateTime();
    }
    const struct statx_timestamp& time =
        (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
    // wxDateTime takes milliseconds since the epoch: 10 seconds and 250000000 nanoseconds give
    // 10000 + 250 = 10250. The seconds are widened before the multiplication.
    return wxDateTime(wxLongLong(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

CSelectFileOrderDialog::CSelectFileOrderDialog(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.SelectFileOrderDialog")) {
        projectdialogs::missingResource("halv.SelectFileOrderDialog");
    }
    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_selectfileorder.png"));
    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CSelectFileOrderDialog.firstlabel", "Select file order for opening"));
    auto* second = control<wxStaticText>(this, "SecondTextLabel");
    second->SetLabel(
        localized("halv.CSelectFileOrderDialog.secondlabel",
                  "In this window you can select the order of the files to be added to your slideshow."));
    // Wrap breaks the label's current text, so it must follow SetLabel. A dialog 400 pixels wide
    // wraps at 384.
    second->Wrap(GetSize().x - 16);
    auto* list = control<CFileOrderPreviewList>(this, "SortPreviewList");
    list->InsertColumn(0, wxString(), wxLIST_FORMAT_RIGHT);

    control<wxButton>(this, "OkButton")->Bind(wxEVT_BUTTON, &CSelectFileOrderDialog::onOkButton, this);
    control<wxButton>(this, "CancelButton")
        ->Bind(wxEVT_BUTTON, &CSelectFileOrderDialog::onCancelButton, this);
    closeOnEscape(this, control<wxButton>(this, "CancelButton"));
    // Both boxes share one handler, because sortFiles reads key and direction together whichever
    // of them changed.
    for (const char* name : {"SortOrderRadioBox", "SequenceRadioBox"}) {
        control<wxRadioBox>(this, name)->Bind(wxEVT_RADIOBOX, &CSelectFileOrderDialog::onSortChoice, this);
    }
}

CSelectFileOrderDialog::~CSelectFileOrderDialog() = default;

bool CSelectFileOrderDialog::run(wxArrayString& paths)
{
    if (GetSizer()) {
        // Fits the dialog to its contents and sets that as the minimum size; the 20 pixels below
        // are added to the fitted size.
        GetSizer()->SetSizeHints(this);
    }
    const wxSize size = GetSize();
    SetSize(size.x + 20, size.y + 20);
    Layout();
    // The dialog works on its own copy, which is what leaves `paths` untouched on Cancel.
    m_files = paths;
    CentreOnParent(wxBOTH);
    // Comes after the layout, since the column width is taken from the list's client size.
    fillPreviewList();
    if (ShowModal() != wxID_OK) {
        return false;
    }
    paths = m_files;
    return true;
}

void CSelectFileOrderDialog::fillPreviewList()
{
    wxArrayString names;
    names.reserve(m_files.size());
    for (const wxString& path : m_files) {
        // Folders are not shown, so files of the same name in different folders look alike in the
        // preview.
        names.push_back(wxFileName(path).GetFullName());
    }
    auto* list = control<CFileOrderPreviewList>(this, "SortPreviewList");
    list->setNames(std::move(names));
    // The single column fills the list but never gets narrower than 50 pixels, for example when
    // the client width is 30.
    list->SetColumnWidth(0, std::max(list->GetClientSize().x, 50));
}

void CSelectFileOrderDialog::sortFiles()
{
    const int key = control<wxRadioBox>(this, "SortOrderRadioBox")->GetSelection();
    const bool descending = control<wxRadioBox>(this, "SequenceRadioBox")->GetSelection() != 0;
    // The sorts start from the current order of m_files and are stable, so files that compare
    // equal keep the order the previous sort gave them.
    switch (key) {
    case kNaturalName: {
        const orvo::P<orvo::CNumericBasedStringComparer> comparer =
            orvo::createObject<orvo::CNumericBasedStringComparer>(true);
        // Converted once per file rather than in each comparison; the indexes match those of
        // m_files.
        std::vector<orvo::String> texts;
        texts.reserve(m_files.size());
        for (const wxString& path : m_files) {
            texts.push_back(wxutil::fromWxString(path));
        }
        sortPaths(m_files, [&](std::size_t a, std::size_t b) {
            // Descending swaps the operands instead of reversing the result, so equal names keep
            // their relative order in both directions.
            const orvo::P<orvo::IString> first(texts[descending ? b : a].get());
            const orvo::P<orvo::IString> second(texts[descending ? a : b].get());
            return comparer->compare(first, second) < 0;
        });
        break;
    }
    case kPlainPath: {
        const wxArrayString paths = m_files;
        sortPaths(m_files, [&](std::size_t a, std::size_t b) {
            // The exact comparison goes by character code, so \"B\" (66) comes before \"a\" (97).
            return paths[descending ? b : a].CompareTo(paths[descending ? a : b], wxString::exact) < 0;
        });
        break;
    }
    case kCreationTime: {
        std::vector<wxDateTime> times;
        times.reserve(m_files.size());
        for (const wxString& path : m_files) {
            times.push_back(getFileCreationTime(path));
        }
        // Files without a time count as the oldest, so the order stays strict.
        const auto earlier = [&](std::size_t a, std::size_t b) {
            // IsEarlierThan needs two valid dates, so b is tested first and a next. Two files
            // without a time compare equal: neither is earlier.
            if (!times[b].IsValid()) {
                return false;
            }
            return !times[a].IsValid() || times[a].IsEarlierThan(times[b]);
        };
        sortPaths(m_files,
                  [&](std::size_t a, std::size_t b) { return descending ? earlier(b, a) : earlier(a, b); });
        break;
    }
    case kPictureDate:
        sortByPictureDate(descending);
        break;
    default:
        break;
    }
    fillPreviewList();
}

void CSelectFileOrderDialog::sortByPictureDate(bool descending)
{
    // A child window: destroyed below, or with this dialog.
    auto* status = new common::dialog::wx::CStatusDialog(this, true, true);
    status->setStatusText(
        localized("halv.CSelectFileOrderDialog.readcreationdates", "Reading image creation dates.."));
    status->setRange(int(m_files.size()));
    status->setValue(0);
    status->Show();
    const orvo::P<orvo::ISignal> abort = status->getAbortSignal();

    std::vector<std::pair<wxDateTime, wxString>> dated;
    dated.reserve(m_files.size());
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        // The value is the number of files already read: with three files it shows 0, 1 and 2.
        status->setValue(int(i));
        // The loop blocks the GUI thread, so without this the progress would not be drawn and a
        // press on the abort button would not arrive.
        dispatchPendingEvents();
        dated.emplace_back(readPictureDate(wxFileName(m_files[i])), m_files[i]);
        if (abort->isSet()) {
            break;
        }
    }
    // Checked before m_files is touched: after an abort `dated` may hold only some of the files,
    // and rebuilding from it would lose the rest.
    const bool aborted = abort->isSet();
    // Hiding gives the other windows back at once; the deletion waits.
    status->Hide();
    status->Destroy();
    if (aborted) {
        // SetSelection sends no event, so the sort is started by hand. The key is now the natural
        // name, so the nested call does not come back here; the chosen direction still applies.
        control<wxRadioBox>(this, "SortOrderRadioBox")->SetSelection(kNaturalName);
        sortFiles();
        return;
    }
    // Files without a date go last in ascending order, first in descending.
    std::stable_sort(dated.begin(), dated.end(), [descending](const auto& a, const auto& b) {
        // Dates are compared only when both are valid. Two undated files satisfy neither condition
        // and keep their order.
        const bool aValid = a.first.IsValid();
        const bool bValid = b.first.IsValid();
        if (descending) {
            return (aValid && bValid && b.first.IsEarlierThan(a.first)) || (!aValid && bValid);
        }
        return (aValid && bValid && a.first.IsEarlierThan(b.first)) || (aValid && !bValid);
    });
    // `dated` holds its own copies of the paths and is complete here, so clearing loses nothing.
    m_files.clear();
    for (const auto& entry : dated) {
        m_files.push_back(entry.second);
    }
}

void CSelectFileOrderDialog::onOkButton(wxCommandEvent&)
{
    // wxID_OK is the result that makes run hand the sorted paths to the caller.
    EndModal(wxID_OK);
}

void CSelectFileOrderDialog::onCancelButton(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CSelectFileOrderDialog::onSortChoice(wxCommandEvent&)
{
    sortFiles();
}

} // namespace halv
