// SHBrowseForFolderW: the current folder's sub folders, the BFFCALLBACK
// protocol and a PIDL of the shell allocator for the choice.

#include "winapi/shell32.h"

#include "base/Text.h"
#include "comdlg32/FileList.h"
#include "files/FileSystem.h"
#include "files/IdLists.h"
#include "user32/dialogs/DialogWindow.h"
#include "winapi/comctl32/listview.h"
#include "winapi/kernel32/files.h"
#include "winapi/user32.h"

#include <string>
#include <vector>

#include <sys/stat.h>

namespace winapi {

using namespace detail;

namespace {

// Runs a modal dialog for picking a folder and returns the choice as an item ID list, or null when
// nothing was chosen. SHBrowseForFolderW checks its input and hands over to run, which settles the
// root, creates the window, builds the controls, enters the root and then lets messages flow into
// handle. There, row changes lead to select, double clicks and Up to enter, and OK to accept. The
// folder shown and the folder chosen are separate state: entering a folder also chooses it, while
// picking a row changes the choice alone.
enum : int {
    kTitle = 1101,
    kPathField = 1102,
    kStatus = 1103,
    kFolderList = 1104,
    kUpButton = 1105,
    kNewFolderButton = 1106,
};

// Serves one call: it lives on the stack of SHBrowseForFolderW, and the message handler holds its
// this pointer, so it must outlast the dialog.
class FolderBrowser {
public:
    explicit FolderBrowser(BROWSEINFOW& info) : m_info(info) {}
    PIDLIST_ABSOLUTE run();

private:
    // Returns true when the message was dealt with, in which case result holds the reply; false
    // leaves it to the dialog's default handling.
    bool handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void build();
    void enter(const std::string& folder);
    void select(const std::string& folder);
    void makeNewFolder();
    void accept();
    // Compares text, so both paths must be absolute and without trailing slashes. The added "/"
    // keeps a root of "/home/a" from accepting "/home/ab" while "/home/a/b" passes. The root "/"
    // needs its own case, because "//" would match no normal path.
    bool insideRoot(const std::string& path) const
    {
        return m_root == "/" || path == m_root || path.rfind(m_root + "/", 0) == 0;
    }

    // The caller's own structure, held by reference; run writes the display name through the
    // buffer it points to.
    BROWSEINFOW& m_info;
    HWND m_dialog = nullptr;
    std::string m_root = "/";
    // Folder whose sub folders the list shows; relative input in the path field is resolved
    // against it.
    std::string m_current;
    // Folder that OK would return: m_current itself or one of its sub folders, until accept puts
    // typed input in its place.
    std::string m_selected;
    // Runs parallel to the list rows: row i shows m_entries[i], so both must be replaced together,
    // as enter does.
    std::vector<FolderEntry> m_entries;
    // Set while enter refills the list, so that row changes caused by the refill do not count as
    // the user's choice.
    bool m_filling = false;
    // Set by accept alone; run tells OK from every other way of closing by it.
    bool m_chosen = false;
};

void FolderBrowser::build()
{
    const std::u16string title = m_info.lpszTitle ? std::u16string(m_info.lpszTitle) : std::u16string();
    dialogControl(m_dialog, u"STATIC", title, SS_LEFT | SS_NOPREFIX, RECT{10, 10, 370, 42}, kTitle);
    // Without BIF_EDITBOX the field merely displays the choice, and accept does not read it.
    dialogControl(m_dialog, u"EDIT", u"",
                  WS_TABSTOP | ES_AUTOHSCROLL | ((m_info.ulFlags & BIF_EDITBOX) ? 0 : ES_READONLY),
                  RECT{10, 46, 370, 69}, kPathField, WS_EX_CLIENTEDGE);
    dialogControl(m_dialog, u"STATIC", u"", SS_LEFT | SS_NOPREFIX, RECT{10, 74, 370, 92}, kStatus);
    HWND list = dialogControl(m_dialog, WC_LISTVIEWW, u"",
                              WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                              RECT{10, 96, 370, 330}, kFolderList, WS_EX_CLIENTEDGE);
    addFileColumns(list, false);
    dialogControl(m_dialog, u"BUTTON", u"Up", WS_TABSTOP | BS_PUSHBUTTON, RECT{10, 340, 70, 363}, kUpButton);
    // The button needs the new dialog style and can still be turned off by its own flag.
    if ((m_info.ulFlags & BIF_NEWDIALOGSTYLE) && !(m_info.ulFlags & BIF_NONEWFOLDERBUTTON))
        dialogControl(m_dialog, u"BUTTON", u"&Make New Folder", WS_TABSTOP | BS_PUSHBUTTON,
                      RECT{76, 340, 206, 363}, kNewFolderButton);
    dialogControl(m_dialog, u"BUTTON", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{214, 340, 289, 363}, IDOK);
    dialogControl(m_dialog, u"BUTTON", u"Cancel", WS_TABSTOP | BS_PUSHBUTTON, RECT{295, 340, 370, 363},
                  IDCANCEL);
    setDialogDefaultId(m_dialog, IDOK);
}

// The choice changed: the path field shows it and the callback hears of it.
void FolderBrowser::select(const std::string& folder)
{
    m_selected = folder;
    SetDlgItemTextW(m_dialog, kPathField, toUtf16(folder).c_str());
    if (m_info.lpfn) {
        // The list exists for the length of the callback and is freed right after, so a callback
        // that wants to keep it has to copy it.
        LPITEMIDLIST list = folderIdList(folder);
        m_info.lpfn(m_dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), m_info.lParam);
        ILFree(list);
    }
}

void FolderBrowser::enter(const std::string& folder)
{
    // Brings the path into the one form that the comparison with m_root and insideRoot rely on.
    m_current = withoutTrailingSlashes(absolutePath(folder));
    EnableWindow(GetDlgItem(m_dialog, kUpButton), m_current != m_root);
    m_entries = readFolder(m_current, {}, true);
    m_filling = true;
    fillFileList(GetDlgItem(m_dialog, kFolderList), m_entries, false);
    m_filling = false;
    // Makes the entered folder itself the choice, so OK without a picked row returns the folder
    // being shown.
    select(m_current);
}

void FolderBrowser::makeNewFolder()
{
    std::string name = "New Folder";
    // Tries "New Folder", then "New Folder (2)" and so on up to "New Folder (999)". If that is
    // taken too, mkdir fails and the message below appears.
    for (int n = 2; pathExists(joinPath(m_current, name)) && n < 1000; ++n)
        name = "New Folder (" + std::to_string(n) + ")";
    const std::string path = joinPath(m_current, name);
    if (::mkdir(path.c_str(), 0777) != 0) {
        MessageBoxW(m_dialog, (toUtf16(name) + u"\nThe folder cannot be made.").c_str(), u"Browse For Folder",
                    MB_OK | MB_ICONERROR);
        return;
    }
    // Reads the folder again so that the new one has a row, at its sorted place, before the loop
    // looks for it.
    enter(m_current);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == toUtf16(name)) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            // m_filling is false again by now, so this selection reaches handle as a row change
            // and makes the new folder the choice.
            SendMessageW(GetDlgItem(m_dialog, kFolderList), LVM_SETITEMSTATE, i,
                         reinterpret_cast<LPARAM>(&state));
            SendMessageW(GetDlgItem(m_dialog, kFolderList), LVM_ENSUREVISIBLE, i, FALSE);
        }
}

// Checks the choice and closes the dialog only when it holds; otherwise a message appears and the
// dialog stays open for another try.
void FolderBrowser::accept()
{
    std::string choice = m_selected;
    if (m_info.ulFlags & BIF_EDITBOX) {
        HWND field = GetDlgItem(m_dialog, kPathField);
        // One character more than the text length leaves room for the terminator; the resize then
        // cuts the string to what was really copied.
        std::u16string typed(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, u'\0');
        typed.resize(
            static_cast<std::size_t>(GetWindowTextW(field, typed.data(), static_cast<int>(typed.size()))));
        // A relative name counts from the folder shown: "b" typed in "/home/a" gives "/home/a/b",
        // while a typed absolute path stands alone. An empty field keeps the selected folder.
        if (!typed.empty())
            choice = withoutTrailingSlashes(absolutePath(joinPath(m_current, toUtf8(typed))));
    }
    // Typed input can name any path, so the root limit is tested here as well; a folder outside
    // the root gets the same message as a missing one.
    if (!isFolderPath(choice) || !insideRoot(choice)) {
        MessageBoxW(m_dialog, (toUtf16(choice) + u"\nThe folder does not exist.").c_str(),
                    u"Browse For Folder", MB_OK | MB_ICONWARNING);
        return;
    }
    m_selected = choice;
    m_chosen = true;
    endDialog(m_dialog, 1);
}

bool FolderBrowser::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The casts below fit notifications of the list view, so those from other controls are
        // turned away first.
        if (header->idFrom != kFolderList)
            return false;
        const auto* item = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Reacts just to a row that becomes selected. Rows losing the selection, focus changes and
        // the refill in enter are passed over, and the index is checked before it is used on
        // m_entries.
        if (header->code == LVN_ITEMCHANGED && !m_filling && (item->uNewState & LVIS_SELECTED) &&
            !(item->uOldState & LVIS_SELECTED) && item->iItem >= 0 &&
            item->iItem < static_cast<int>(m_entries.size()))
            select(joinPath(m_current, toUtf8(m_entries[static_cast<std::size_t>(item->iItem)].name)));
        else if (header->code == NM_DBLCLK) {
            // The index is -1 when the double click hit no row.
            const int index = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
            if (index >= 0 && index < static_cast<int>(m_entries.size()))
                enter(joinPath(m_current, toUtf8(m_entries[static_cast<std::size_t>(index)].name)));
        }
        return true;
    }
    // Sent by the callback to move the dialog to a folder. A nonzero wParam means lParam is a path
    // string, zero means it is an item ID list.
    case BFFM_SETSELECTIONW: {
        std::string path;
        if (wParam) {
            path = lParam ? toUtf8(reinterpret_cast<LPCWSTR>(lParam)) : std::string();
        } else {
            char16_t buffer[MAX_PATH];
            if (SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), buffer))
                path = toUtf8(buffer);
        }
        // An empty path stays empty so that the next line refuses it instead of it being resolved
        // to some folder.
        path = path.empty() ? path : withoutTrailingSlashes(absolutePath(path));
        // The reply tells the sender whether the folder was accepted; on FALSE the dialog stays
        // where it was.
        result = (!path.empty() && isFolderPath(path) && insideRoot(path)) ? TRUE : FALSE;
        if (result)
            enter(path);
        return true;
    }
    case BFFM_ENABLEOK:
        EnableWindow(GetDlgItem(dialog, IDOK), lParam ? TRUE : FALSE);
        return true;
    case BFFM_SETSTATUSTEXTW:
        SetDlgItemTextW(dialog, kStatus, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            accept();
            return true;
        case IDCANCEL:
            // m_chosen stays false, which makes run return null.
            endDialog(dialog, 0);
            return true;
        case kUpButton:
            // Going up stops at the root, matching the button that enter disables there.
            if (m_current != m_root)
                enter(parentOf(m_current));
            return true;
        case kNewFolderButton:
            makeNewFolder();
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

PIDLIST_ABSOLUTE FolderBrowser::run()
{
    // Without a given root the whole file system can be browsed. A root that has no path, or is
    // not an existing folder, ends the call before a window is made.
    if (m_info.pidlRoot) {
        char16_t root[MAX_PATH];
        if (!SHGetPathFromIDListW(m_info.pidlRoot, root) || !isFolderPath(toUtf8(root)))
            return nullptr;
        m_root = withoutTrailingSlashes(absolutePath(toUtf8(root)));
    }
    m_dialog = createDialogWindow(
        m_info.hwndOwner, u"Browse For Folder", SIZE{380, 373},
        [this](HWND d, UINT m, WPARAM w, LPARAM l, LRESULT& r) { return handle(d, m, w, l, r); });
    if (!m_dialog)
        return nullptr;
    // The controls must exist before enter, which fills the list and the path field.
    build();
    enter(m_root);
    // Comes after the root has been entered, so a start folder that the callback sets now replaces
    // the root as the choice.
    if (m_info.lpfn)
        m_info.lpfn(m_dialog, BFFM_INITIALIZED, 0, m_info.lParam);
    // The callback may already have closed the window, and then there is nothing left to run.
    if (IsWindow(m_dialog))
        runModalDialog(m_dialog, false, 0);
    if (!m_chosen)
        return nullptr;
    if (m_info.pszDisplayName) {
        // "/" has no last part to show, so it serves as its own name. Longer names are cut to
        // MAX_PATH - 1 characters, which leaves room for the terminator.
        const std::u16string name = toUtf16(m_selected == "/" ? m_selected : nameOf(m_selected));
        copyOut(name.substr(0, MAX_PATH - 1), m_info.pszDisplayName, MAX_PATH);
    }
    // Ownership of the new list passes to the caller, who has to free it.
    return folderIdList(m_selected);
}

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A missing owner is allowed; a handle that is given must belong to an existing window.
    if (info->hwndOwner && !IsWindow(info->hwndOwner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    FolderBrowser browser(*info);
    return browser.run();
}

} // namespace winapi
