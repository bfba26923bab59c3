// GetOpenFileNameW and GetSaveFileNameW: the folder's list, the name field,
// the filter list and the checks on the chosen names.

#include "winapi/comdlg32.h"

#include "base/FailureSwitches.h"
#include "base/Text.h"
#include "comdlg32/FileList.h"
#include "files/FileSystem.h"
#include "user32/dialogs/DialogWindow.h"
#include "winapi/comctl32/listview.h"
#include "winapi/kernel32/files.h"
#include "winapi/user32.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace winapi {

using namespace detail;

namespace {

// Shows the open and save dialogs and writes the chosen names into the caller's OPENFILENAMEW.
// runFileDialog() checks the structure, then FileDialog::run() works out the start folder and
// name, builds the controls, fills the list and enters the modal loop. During the loop handle()
// passes each event on, and a confirmed choice goes through accept(), acceptNames() and finish(),
// which stores the result and ends the dialog. The controls must exist before showFolder() runs,
// because it writes into them. The error code is kept per thread, where CommDlgExtendedError()
// reads it.
thread_local DWORD t_dialogError = 0;

// Returns FALSE so that a failing check can store its code and leave in one statement.
BOOL failDialog(DWORD error)
{
    t_dialogError = error;
    return FALSE;
}

enum : int {
    kPathField = 1001,
    kUpButton = 1002,
    kFileList = 1003,
    kNameField = 1004,
    kTypeList = 1005,
    kReadOnlyBox = 1006,
};

constexpr SIZE kClientSize{540, 372};

std::u16string textOf(HWND window)
{
    // The extra unit is for the terminator that GetWindowTextW writes; the resize then cuts the
    // string to the count actually copied.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string currentFolder()
{
    // With a null buffer getcwd allocates the result with malloc, hence std::free as the deleter.
    // A current folder that cannot be read falls back to the root.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

// The names of a field: `"a.txt" "b.txt"` or one name as typed.
std::vector<std::u16string> namesOfField(const std::u16string& text)
{
    std::vector<std::u16string> names;
    // Without quotes the whole field is one name: outer spaces go, inner ones stay, so "  my
    // file.txt " gives "my file.txt". A field of spaces gives no names.
    if (text.find(u'"') == std::u16string::npos) {
        std::size_t first = text.find_first_not_of(u' ');
        std::size_t last = text.find_last_not_of(u' ');
        if (first != std::u16string::npos)
            names.push_back(text.substr(first, last - first + 1));
        return names;
    }
    std::size_t at = 0;
    // Only text between paired quotes counts. An empty pair is skipped, and a last quote without a
    // partner ends the scan, so `"a.txt" "b` gives only a.txt.
    while ((at = text.find(u'"', at)) != std::u16string::npos) {
        const std::size_t end = text.find(u'"', at + 1);
        if (end == std::u16string::npos)
            break;
        if (end > at + 1)
            names.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return names;
}

// A leading dot does not count, so ".profile" has no extension, nor does a dot followed by a
// slash. A trailing dot does count: "notes." keeps its form and gets no default extension.
bool hasExtension(const std::u16string& name)
{
    const std::size_t dot = name.rfind(u'.');
    return dot != std::u16string::npos && dot > 0 && name.find(u'/', dot) == std::u16string::npos;
}

// One run of a dialog. It keeps a reference to the caller's structure and its window callback
// holds this object, so both must stay alive until run() returns.
class FileDialog {
public:
    FileDialog(OPENFILENAMEW& ofn, bool save) : m_ofn(ofn), m_save(save) {}

    BOOL run();

private:
    bool handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void build();
    void showFolder(const std::string& folder);
    void refresh();
    void selectionChanged();
    void activate(int item);
    void accept();
    bool acceptNames(std::vector<std::u16string> names);
    bool finish(const std::string& folder, const std::vector<std::u16string>& names);
    int warn(const std::u16string& text, UINT type) const
    {
        return MessageBoxW(m_dialog, text.c_str(), m_title.c_str(), type);
    }
    // Reads the caller's structure on every call, so the flags are not a snapshot from the start.
    DWORD flags() const { return m_ofn.Flags; }

    OPENFILENAMEW& m_ofn;
    bool m_save;
    std::u16string m_title;
    HWND m_dialog = nullptr;
    std::string m_folder;
    std::u16string m_startName;
    std::vector<FilterPair> m_filters;
    std::size_t m_filter = 0;
    // Wildcards typed as a name. While present they replace the selected filter, until another
    // type is chosen.
    std::vector<std::u16string> m_typedPatterns;
    // Row i of the file list is entry i here, so the list must not be reordered on its own.
    std::vector<FolderEntry> m_entries;
    // Set while the list is being filled, so item changes caused by the filling do not rewrite the
    // name field.
    bool m_filling = false;
    BOOL m_result = FALSE;
};

void FileDialog::build()
{
    // A save dialog has no read-only box; finish() looks the control up and leaves OFN_READONLY
    // alone when it is missing.
    const bool readOnlyBox = !(flags() & OFN_HIDEREADONLY) && !m_save;
    dialogControl(m_dialog, u"STATIC", u"Look in:", SS_LEFT, RECT{10, 14, 95, 32}, -1);
    dialogControl(m_dialog, u"EDIT", u"", WS_TABSTOP | ES_AUTOHSCROLL, RECT{100, 10, 450, 33}, kPathField,
                  WS_EX_CLIENTEDGE);
    dialogControl(m_dialog, u"BUTTON", u"Up", WS_TABSTOP | BS_PUSHBUTTON, RECT{455, 10, 530, 33}, kUpButton);
    HWND list = dialogControl(m_dialog, WC_LISTVIEWW, u"",
                              WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER |
                                  ((flags() & OFN_ALLOWMULTISELECT) ? 0 : LVS_SINGLESEL),
                              RECT{10, 42, 530, 270}, kFileList, WS_EX_CLIENTEDGE);
    addFileColumns(list, true);
    dialogControl(m_dialog, u"STATIC", u"File name:", SS_LEFT, RECT{10, 284, 95, 302}, -1);
    dialogControl(m_dialog, u"EDIT", m_startName, WS_TABSTOP | ES_AUTOHSCROLL, RECT{100, 280, 450, 303},
                  kNameField, WS_EX_CLIENTEDGE);
    dialogControl(m_dialog, u"BUTTON", m_save ? u"&Save" : u"&Open", WS_TABSTOP | BS_DEFPUSHBUTTON,
                  RECT{455, 280, 530, 303}, IDOK);
    dialogControl(m_dialog, u"STATIC", u"Files of type:", SS_LEFT, RECT{10, 316, 95, 334}, -1);
    // The rectangle's height includes the dropped-down list, which is why it reaches past the
    // controls below it.
    HWND types = dialogControl(m_dialog, u"COMBOBOX", u"", WS_TABSTOP | CBS_DROPDOWNLIST,
                               RECT{100, 312, 450, 452}, kTypeList);
    // The labels are added in filter order, so the combo box index can serve directly as m_filter.
    for (const FilterPair& f : m_filters)
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.label.c_str()));
    SendMessageW(types, CB_SETCURSEL, m_filter, 0);
    if (m_filters.empty())
        EnableWindow(types, FALSE);
    dialogControl(m_dialog, u"BUTTON", u"Cancel", WS_TABSTOP | BS_PUSHBUTTON, RECT{455, 312, 530, 335},
                  IDCANCEL);
    if (readOnlyBox) {
        HWND box = dialogControl(m_dialog, u"BUTTON", u"Open as &read-only", WS_TABSTOP | BS_AUTOCHECKBOX,
                                 RECT{100, 342, 300, 362}, kReadOnlyBox);
        SendMessageW(box, BM_SETCHECK, (flags() & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    setDialogDefaultId(m_dialog, IDOK);
}

void FileDialog::showFolder(const std::string& folder)
{
    // The folder is stored absolute and without trailing slashes, so that names can be joined to
    // it and it can be compared with "/" to switch the Up button.
    m_folder = withoutTrailingSlashes(absolutePath(folder));
    SetDlgItemTextW(m_dialog, kPathField, toUtf16(m_folder).c_str());
    EnableWindow(GetDlgItem(m_dialog, kUpButton), m_folder != "/");
    refresh();
}

void FileDialog::refresh()
{
    // Typed wildcards win over the selected filter; with neither, the pattern list passed on is
    // empty.
    std::vector<std::u16string> patterns = m_typedPatterns;
    if (patterns.empty() && m_filter < m_filters.size())
        patterns = splitPatterns(m_filters[m_filter].patterns);
    m_entries = readFolder(m_folder, patterns);
    m_filling = true;
    fillFileList(GetDlgItem(m_dialog, kFileList), m_entries, true);
    m_filling = false;
}

std::vector<int> selectedItems(HWND list)
{
    std::vector<int> items;
    int at = -1;
    // Each query searches after the given item. Starting from -1 includes the first row, and a
    // result of -1 ends the loop.
    while ((at = static_cast<int>(
                SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED))) >= 0)
        items.push_back(at);
    return items;
}

void FileDialog::selectionChanged()
{
    std::vector<std::u16string> files;
    for (int item : selectedItems(GetDlgItem(m_dialog, kFileList)))
        if (item < static_cast<int>(m_entries.size()) && !m_entries[static_cast<std::size_t>(item)].folder)
            files.push_back(m_entries[static_cast<std::size_t>(item)].name);
    // With only folders selected, or nothing, the field keeps its text, so a typed name survives a
    // click on a folder.
    if (files.empty())
        return;
    std::u16string text;
    if (files.size() == 1) {
        text = files.front();
    } else {
        // Several names are written as `"a.txt" "b.txt"`, the form namesOfField() splits again
        // when the dialog is accepted.
        for (const std::u16string& f : files)
            text += (text.empty() ? u"\"" : u" \"") + f + u"\"";
    }
    SetDlgItemTextW(m_dialog, kNameField, text.c_str());
}

// A double click or Enter on an item: a folder is entered, a file chosen.
void FileDialog::activate(int item)
{
    // A double click on an empty part of the list arrives as item -1.
    if (item < 0 || item >= static_cast<int>(m_entries.size()))
        return;
    const FolderEntry& e = m_entries[static_cast<std::size_t>(item)];
    if (e.folder) {
        showFolder(joinPath(m_folder, toUtf8(e.name)));
        return;
    }
    // The name is copied into the argument, so it stays valid even if acceptNames() reloads
    // m_entries.
    acceptNames({e.name});
}

// The focus decides what confirming means: in the path field it changes folder, on a single
// selected folder in the list it enters that folder, and otherwise the name field is accepted.
void FileDialog::accept()
{
    HWND focus = GetFocus();
    if (focus == GetDlgItem(m_dialog, kPathField)) {
        const std::string typed = toUtf8(textOf(focus));
        const std::string target = joinPath(m_folder, typed);
        if (isFolderPath(target))
            showFolder(target);
        else
            warn(toUtf16(typed) + u"\nPath does not exist.\nCheck the path and try again.",
                 MB_OK | MB_ICONWARNING);
        return;
    }
    if (focus == GetDlgItem(m_dialog, kFileList)) {
        const std::vector<int> items = selectedItems(focus);
        if (items.size() == 1 && m_entries[static_cast<std::size_t>(items.front())].folder) {
            activate(items.front());
            return;
        }
    }
    acceptNames(namesOfField(textOf(GetDlgItem(m_dialog, kNameField))));
}

// Returns true only when the dialog is ending. Entering a folder, applying wildcards, a warning or
// a declined question returns false and leaves the dialog open.
bool FileDialog::acceptNames(std::vector<std::u16string> names)
{
    if (names.empty())
        return false;
    // A pattern such as "*.txt" filters the list instead of naming a file.
    if (names.size() == 1 && hasWildcards(names.front())) {
        m_typedPatterns = splitPatterns(names.front());
        refresh();
        return false;
    }
    if (!(flags() & OFN_ALLOWMULTISELECT) && names.size() > 1)
        names.resize(1);
    if (names.size() == 1) {
        const std::string typed = joinPath(m_folder, toUtf8(names.front()));
        // A single name that is a folder is entered and the name field cleared, so confirming
        // again does not repeat the step.
        if (isFolderPath(typed)) {
            SetDlgItemTextW(m_dialog, kNameField, u"");
            showFolder(typed);
            return false;
        }
    }
    // Every name resolved to its folder; several names share the first one's.
    std::string folder;
    std::vector<std::u16string> chosen;
    for (std::u16string& name : names) {
        std::string path = absolutePath(joinPath(m_folder, toUtf8(name)));
        std::u16string leaf = toUtf16(nameOf(path));
        // Added before the existence checks, so they test the name that will be returned: "notes"
        // with the default "txt" is looked up as "notes.txt".
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && !hasExtension(leaf)) {
            leaf += u"." + std::u16string(m_ofn.lpstrDefExt);
            path = joinPath(parentOf(path), toUtf8(leaf));
        }
        const std::string parent = parentOf(path);
        // The first name sets the folder and names from other folders are dropped, because the
        // result has room for only one folder. The first name is never dropped, so finish()
        // receives at least one.
        if (folder.empty())
            folder = parent;
        else if (parent != folder)
            continue;
        if ((flags() & OFN_PATHMUSTEXIST) && !isFolderPath(parent)) {
            warn(leaf + u"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
            return false;
        }
        const bool exists = pathExists(path);
        if (!m_save && !exists) {
            // When both flags are set, the question takes the place of the "not found" refusal.
            // With neither flag a missing file is accepted as it is.
            if (flags() & OFN_CREATEPROMPT) {
                if (warn(leaf + u"\nThis file does not exist.\nDo you want to create it?",
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return false;
            } else if (flags() & OFN_FILEMUSTEXIST) {
                warn(leaf + u"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
                return false;
            }
        }
        if (m_save && exists && (flags() & OFN_OVERWRITEPROMPT) &&
            warn(leaf + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        chosen.push_back(leaf);
    }
    return finish(folder, chosen);
}

// Writes the result and ends the dialog. It returns true even on failure, since the dialog closes
// then too and m_result carries the outcome.
bool FileDialog::finish(const std::string& folder, const std::vector<std::u16string>& names)
{
    for (const std::u16string& name : names)
        if (name.size() >= MAX_PATH) {
            m_result = failDialog(FNERR_INVALIDFILENAME);
            endDialog(m_dialog, 0);
            return true;
        }
    const std::u16string folder16 = toUtf16(folder);
    std::u16string result;
    WORD offset = 0;
    WORD extension = 0;
    if (names.size() == 1) {
        // One name gives the full path. For "/home/u/a.txt" the length is 13 and the name has 5
        // units, so the name offset is 13 - 5 = 8 and the extension offset 8 + 1 + 1 = 10. Without
        // a dot the extension offset stays 0.
        result = toUtf16(joinPath(folder, toUtf8(names.front())));
        offset = static_cast<WORD>(result.size() - names.front().size());
        const std::size_t dot = names.front().rfind(u'.');
        if (dot != std::u16string::npos)
            extension = static_cast<WORD>(offset + dot + 1);
        result.push_back(u'\0');
    } else {
        // Several names give the folder, then each name, all null-terminated, with one more null
        // at the end. "/home/u" with a.txt and b.txt takes 8 + 6 + 6 + 1 = 21 units, and the names
        // start at offset 8.
        result = folder16 + u'\0';
        offset = static_cast<WORD>(result.size());
        for (const std::u16string& name : names)
            result += name + u'\0';
        result.push_back(u'\0');
    }
    if (result.size() > m_ofn.nMaxFile) {
        // The needed length, in units, in the first two units.
        const auto needed = static_cast<DWORD>(result.size());
        // A need of 70000 units is stored as 4464 and 1. The first unit always exists because
        // runFileDialog() refuses an empty buffer; a buffer of one unit gets the low half only.
        m_ofn.lpstrFile[0] = static_cast<char16_t>(needed & 0xFFFF);
        if (m_ofn.nMaxFile > 1)
            m_ofn.lpstrFile[1] = static_cast<char16_t>(needed >> 16);
        m_result = failDialog(FNERR_BUFFERTOOSMALL);
        endDialog(m_dialog, 0);
        return true;
    }
    std::copy(result.begin(), result.end(), m_ofn.lpstrFile);
    m_ofn.nFileOffset = offset;
    m_ofn.nFileExtension = names.size() == 1 ? extension : 0;
    // Cut to leave room for the terminator, so a long title is shortened and does not fail the
    // call.
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0)
        copyOut(names.front().substr(0, m_ofn.nMaxFileTitle - 1), m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle);
    // The caller's filter index counts from 1, while m_filter counts from 0.
    if (!m_filters.empty())
        m_ofn.nFilterIndex = static_cast<DWORD>(m_filter + 1);
    if (HWND box = GetDlgItem(m_dialog, kReadOnlyBox)) {
        if (SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED)
            m_ofn.Flags |= OFN_READONLY;
        else
            m_ofn.Flags &= ~OFN_READONLY;
    }
    t_dialogError = 0;
    m_result = TRUE;
    endDialog(m_dialog, 1);
    return true;
}

// Returns true for events it has dealt with. List notifications and control commands are handled
// here; everything else is left to the dialog window.
bool FileDialog::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != kFileList)
            return false;
        if (header->code == LVN_ITEMCHANGED && !m_filling)
            selectionChanged();
        else if (header->code == NM_DBLCLK)
            activate(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        return true;
    }
    if (message != WM_COMMAND)
        return false;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case IDOK:
        accept();
        return true;
    case IDCANCEL:
        // A cancelled dialog returns FALSE with error 0, which is how the caller tells it from a
        // failure.
        t_dialogError = 0;
        m_result = FALSE;
        endDialog(dialog, 0);
        return true;
    case kUpButton:
        if (code == BN_CLICKED && m_folder != "/")
            showFolder(parentOf(m_folder));
        return true;
    case kTypeList:
        if (code == CBN_SELCHANGE) {
            const auto chosen = SendMessageW(GetDlgItem(dialog, kTypeList), CB_GETCURSEL, 0, 0);
            // A negative answer means that nothing is selected, and the old filter stays.
            if (chosen >= 0)
                m_filter = static_cast<std::size_t>(chosen);
            // Without this the typed wildcards would still override the type just chosen.
            m_typedPatterns.clear();
            refresh();
        }
        return true;
    default:
        return false;
    }
}

BOOL FileDialog::run()
{
    t_dialogError = 0;
    // The start name, read up to nMaxFile only.
    std::u16string start(m_ofn.lpstrFile,
                         std::find(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile, u'\0'));
    std::string startFolder;
    if (const std::size_t slash = start.rfind(u'/'); slash != std::u16string::npos) {
        // Splits "/home/u/a.txt" into "/home/u" and "a.txt". A slash at index 0 is kept, so
        // "/a.txt" gives the folder "/" and not an empty one. If the folder does not exist, only
        // the name is kept.
        startFolder = toUtf8(start.substr(0, slash == 0 ? 1 : slash));
        start = start.substr(slash + 1);
        if (!isFolderPath(startFolder))
            startFolder.clear();
    }
    if (start.size() >= MAX_PATH)
        return failDialog(FNERR_INVALIDFILENAME);
    // A start name such as "*.txt" becomes the list's pattern, and the name field starts empty.
    m_startName = hasWildcards(start) ? std::u16string() : start;
    if (hasWildcards(start))
        m_typedPatterns = splitPatterns(start);
    // The start folder comes from the start name if it had a usable one, then from
    // lpstrInitialDir, then from the current folder.
    if (startFolder.empty() && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir &&
        isFolderPath(toUtf8(m_ofn.lpstrInitialDir)))
        startFolder = toUtf8(m_ofn.lpstrInitialDir);
    if (startFolder.empty())
        startFolder = currentFolder();

    m_filters = parseFilters(m_ofn.lpstrFilter);
    // An index of 0 or past the end selects the first filter.
    m_filter =
        (m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= m_filters.size()) ? m_ofn.nFilterIndex - 1 : 0;
    m_title =
        m_ofn.lpstrTitle ? std::u16string(m_ofn.lpstrTitle) : std::u16string(m_save ? u"Save As" : u"Open");

    m_dialog = createDialogWindow(
        m_ofn.hwndOwner, m_title, kClientSize,
        [this](HWND d, UINT m, WPARAM w, LPARAM l, LRESULT& r) { return handle(d, m, w, l, r); });
    if (!m_dialog)
        return failDialog(CDERR_INITIALIZATION);
    build();
    showFolder(startFolder);
    // Returns once endDialog() has been called; the paths that end the dialog set m_result first,
    // and it stays FALSE otherwise.
    runModalDialog(m_dialog, false, 0, kNameField);
    return m_result;
}

// Every refusal happens before a window is created and leaves its code for CommDlgExtendedError().
// Hooks and templates are refused, not ignored.
BOOL runFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    if (!ofn)
        return failDialog(CDERR_INITIALIZATION);
    // A failure requested for this function name comes before the structure checks, so it is
    // returned even for a structure they would refuse.
    if (const DWORD code = requestedFailure(save ? "GetSaveFileNameW" : "GetOpenFileNameW"))
        return failDialog(code);
    // The older, shorter structure is accepted too; the dialog uses none of the fields added after
    // it.
    if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)
        return failDialog(CDERR_STRUCTSIZE);
    if (ofn->Flags & OFN_ENABLEHOOK)
        return failDialog(CDERR_NOHOOK);
    if (ofn->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE))
        return failDialog(CDERR_NOTEMPLATE);
    // The buffer receives the result, or the needed size when it is too small, so it must hold at
    // least one unit.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
        return failDialog(CDERR_INITIALIZATION);
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))
        return failDialog(CDERR_INITIALIZATION);
    FileDialog dialog(*ofn, save);
    return dialog.run();
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return runFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return runFileDialog(ofn, true);
}

// Gives the code of the calling thread's latest dialog; it is 0 after a success or a cancel, and
// reading it does not clear it.
DWORD CommDlgExtendedError()
{
    return t_dialogError;
}

} // namespace winapi
