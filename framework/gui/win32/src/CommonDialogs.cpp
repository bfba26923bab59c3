/*
 * Shows the Windows file, folder and message dialogs and translates between their native
 * structures and the framework's strings and URIs. Each run method finds the owner window through
 * CDialogParent, fills the native structure from members, blocks until the user answers, and
 * stores the result back in members. Cancelling a file or folder dialog returns false and leaves
 * the earlier file and folder in place. Failures reported by the file dialog or the message box
 * are thrown as CError.
 */
#include "orvo/gui/win32/CommonDialogs.h"

#include "orvo/Exceptions.h"
#include "orvo/ISystem.h"
#include "orvo/Localize.h"
#include "orvo/URI.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "orvo/win32/CSystem.h"
#include "orvo/win32/PlatformBinding.h"
#include "orvo/win32/WideText.h"
#include "winapi/comdlg32.h"
#include "winapi/shell32.h"

#include <string>
#include <vector>

namespace orvo::gui::win32 {

namespace {

// Copies by length, not up to a terminator; a null string gives an empty result.
std::u16string unitsOf(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    const String wide = text.toUTF16();
    const auto* data = static_cast<const char16_t*>(wide->getData());
    return std::u16string(data, data + wide->getLength());
}

String fromUnits(const std::u16string& units)
{
    return String::fromUTF16(units.data(), static_cast<int>(units.size()));
}

// The path of a file URI; empty for a null, empty or non-file URI.
std::u16string filePathOf(const IURI* uri)
{
    if (!uri || uri->isEmpty() || !uri->hasScheme("file")) {
        return {};
    }
    return unitsOf(uriToPath(uri, false));
}

} // namespace

// Takes the new reference before dropping the old one, so setting the same held window again
// cannot destroy it. The members are updated before the release, which may run other code. With
// held false no reference is taken, and the caller must keep the window alive.
void CDialogParent::set(IWindow* window, bool held)
{
    if (held && window) {
        window->addRef();
    }
    IWindow* previous = m_window;
    const bool previousHeld = m_held;
    m_window = window;
    m_held = held;
    if (previous && previousHeld) {
        previous->release();
    }
}

// Null when there is no parent, no core window, or one that is not a Win32 window; the dialog then
// opens without an owner.
winapi::HWND CDialogParent::ownerHandle() const
{
    if (!m_window) {
        return nullptr;
    }
    P<ICoreWindow> core = m_window->getWin32Window();
    auto* native = dynamicCast<IWin32CoreWindow>(core.get());
    return native ? native->getHandle() : nullptr;
}

CFileDialog::CFileDialog(std::int32_t mode, std::int32_t options, const IURI* file,
                         const String& defaultExtension, const IURI* folder)
    : m_mode(mode), m_options(options)
{
    // Going through the setters turns null arguments into empty values, which getFolder, getFile
    // and run rely on.
    setDefaultExtension(defaultExtension);
    setFolder(folder);
    setFile(file);
}

void CFileDialog::insertFilter(std::int32_t index, IBase* filter)
{
    // A negative index appends.
    m_filters->insert(index < 0 ? m_filters->getCount() : index, filter);
}

P<IFileDialogFilter> CFileDialog::getFilter(std::int32_t index)
{
    return P<IFileDialogFilter>(dynamicCast<IFileDialogFilter>(m_filters->get(index)));
}

void CFileDialog::setDefaultExtension(const String& extension)
{
    m_defaultExtension = extension->isNull() ? String("") : extension;
}

void CFileDialog::setFolder(const IURI* folder)
{
    // Stores a copy, so later changes to the caller's URI do not reach the dialog.
    m_folder = folder ? folder->clone() : P<IURI>(createObject<CURI>());
}

P<IURI> CFileDialog::getFolder()
{
    return m_folder->clone();
}

void CFileDialog::setFile(const IURI* file)
{
    m_file = file ? file->clone() : P<IURI>(createObject<CURI>());
}

P<IURI> CFileDialog::getFile()
{
    return m_file->clone();
}

// Builds the filter text the common dialog expects: description, zero, patterns joined by
// semicolons, zero, for each filter. "Text" with *.txt and *.log becomes Text, zero, *.txt;*.log,
// zero, and one more zero closes the list. Without filters the result is empty, and run then
// leaves the filter fields unset.
std::u16string CFileDialog::buildFilterList()
{
    std::u16string list;
    for (std::int32_t i = 0; i < m_filters->getCount(); ++i) {
        auto* filter = dynamicCast<IFileDialogFilter>(m_filters->get(i));
        if (!filter) {
            continue;
        }
        list += unitsOf(filter->getDescription());
        list += u'\0';
        if (P<IConstEnum> patterns = filter->getPatterns()) {
            bool first = true;
            while (patterns->hasNext()) {
                const String pattern = nextAsString(patterns.get());
                if (!first) {
                    list += u';';
                }
                list += unitsOf(pattern);
                first = false;
            }
        }
        list += u'\0';
    }
    if (!list.empty()) {
        list += u'\0';
    }
    return list;
}

bool CFileDialog::run()
{
    // The paths service installs the URI and path conversions.
    getPathes();
    winapi::OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_parent.ownerHandle();

    // The structure stores bare pointers, so this text, the buffer and the initial folder must
    // live until the dialog returns.
    const std::u16string filters = buildFilterList();
    if (!filters.empty()) {
        ofn.lpstrFilter = filters.c_str();
        // Windows counts filters from 1, the member from 0.
        ofn.nFilterIndex = static_cast<winapi::DWORD>(m_filterIndex + 1);
    }

    const std::u16string initialFile = filePathOf(m_file.get());
    if (static_cast<std::int64_t>(initialFile.size()) >= kMaxFile) {
        throw CInvalidArgError("file", "run", this, nullptr);
    }
    // The two units beyond nMaxFile stay zero, so the parsing below finds an end even in a full
    // buffer.
    std::vector<char16_t> buffer(kMaxFile + 2, u'\0');
    std::copy(initialFile.begin(), initialFile.end(), buffer.begin());
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kMaxFile;

    const std::u16string initialFolder = filePathOf(m_folder.get());
    if (!initialFolder.empty()) {
        ofn.lpstrInitialDir = initialFolder.c_str();
    }

    // With OFN_EXPLORER a multiple selection comes back separated by zeros, the form parsed below.
    ofn.Flags = winapi::OFN_EXPLORER | winapi::OFN_HIDEREADONLY;
    // Bit 2 allows several files and bit 1 turns the overwrite prompt off: options 0 prompts for a
    // single file, 3 allows several without a prompt.
    const bool multiple = (m_options & 2) != 0;
    if (multiple) {
        ofn.Flags |= winapi::OFN_ALLOWMULTISELECT;
    }
    if (!(m_options & 1)) {
        ofn.Flags |= winapi::OFN_OVERWRITEPROMPT;
    }

    const bool save = m_mode == 1;
    const winapi::BOOL confirmed = save ? winapi::GetSaveFileNameW(&ofn) : winapi::GetOpenFileNameW(&ofn);
    if (!confirmed) {
        // The dialog returns false for both cancel and failure; an extended error of 0 means that
        // the user cancelled.
        const winapi::DWORD error = winapi::CommDlgExtendedError();
        if (error != 0) {
            throw CError(
                localizeText("orvo.gui.win32.FileDialogError", "The file dialog failed (error %CODE%).")
                    .replace("%CODE%", String(std::to_string(error).c_str())));
        }
        return false;
    }

    if (!filters.empty()) {
        m_filterIndex = ofn.nFilterIndex > 0 ? static_cast<std::int32_t>(ofn.nFilterIndex) - 1 : 0;
    }
    const std::size_t offset = ofn.nFileOffset;
    // For one file the buffer holds the full path: in C:\docs\a.txt the offset is 8 and the folder
    // keeps its backslash. For several it holds C:\docs, zero, then the names: the offset is again
    // 8, but the unit before it is zero, so the folder is 7 units long and gets a slash below.
    const std::size_t folderLength = (offset > 0 && buffer[offset - 1] == u'\0') ? offset - 1 : offset;
    std::u16string folder(buffer.data(), folderLength);
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) {
        folder += u'/';
    }
    m_folder = pathToURI(fromUnits(folder));
    m_files->clear();
    // Steps from name to name until an empty one. With a.txt at 8, the next name starts at 8 + 5 +
    // 1 = 14.
    for (std::size_t at = offset; at < buffer.size() && buffer[at] != u'\0';) {
        std::u16string name(buffer.data() + at);
        at += name.size() + 1;
        if (save && m_defaultExtension->getLength() > 0 && name.find(u'.') == std::u16string::npos) {
            // The extension is added as it stands, so it has to bring its own dot: report with
            // .txt becomes report.txt. A dot anywhere in the name prevents this.
            name += unitsOf(m_defaultExtension);
        }
        P<IURI> uri = pathToURI(fromUnits(folder + name));
        IArray::appendObject(m_files.get(), uri.get());
        // A single selection ends after its one name.
        if (!multiple) {
            break;
        }
    }
    // The first chosen file also becomes the dialog's file, which the next run starts from.
    auto* first = m_files->getCount() > 0 ? dynamicCast<IURI>(m_files->get(0)) : nullptr;
    m_file = first ? P<IURI>(first) : P<IURI>(createObject<CURI>());
    return true;
}

// Preselects the current folder. The dialog's window exists only once BFFM_INITIALIZED arrives, so
// the selection cannot be set earlier. The data argument is the lParam that run filled with the
// dialog object.
int CFolderDialog::browseCallback(winapi::HWND window, winapi::UINT message, winapi::LPARAM,
                                  winapi::LPARAM data)
{
    auto* dialog = reinterpret_cast<CFolderDialog*>(data);
    if (message == winapi::BFFM_INITIALIZED && dialog->m_folder) {
        orvo::win32::WideText path(uriToPath(dialog->m_folder.get(), true));
        if (path.get()) {
            // TRUE says that the last argument is a path text and not an item id list.
            winapi::SendMessageW(window, winapi::BFFM_SETSELECTIONW, winapi::TRUE,
                                 reinterpret_cast<winapi::LPARAM>(path.get()));
        }
    }
    return 0;
}

bool CFolderDialog::run()
{
    getPathes();
    // Holds the system object while the raw interface pointer below is in use.
    P<ISystem> keep = getSystem();
    auto* system = checkedCast<orvo::win32::IWin32System>(keep.get());
    // The shell writes the folder's display name here. It is not read afterwards, as the result
    // comes from the returned item id list.
    std::vector<char16_t> displayName(261, u'\0');
    orvo::win32::WideText title(m_title);
    winapi::BROWSEINFOW info{};
    info.hwndOwner = m_parent.ownerHandle();
    info.pszDisplayName = displayName.data();
    info.lpszTitle = title.get();
    info.ulFlags = winapi::BIF_RETURNONLYFSDIRS;
    // Shell versions before 5.0 do not know the newer dialog style.
    if (system->isShell32VersionAtLeast(5, 0)) {
        info.ulFlags |= winapi::BIF_NEWDIALOGSTYLE;
    }
    info.lpfn = &CFolderDialog::browseCallback;
    info.lParam = reinterpret_cast<winapi::LPARAM>(this);
    winapi::PIDLIST_ABSOLUTE chosen = winapi::SHBrowseForFolderW(&info);
    if (!chosen) {
        return false;
    }
    P<IURI> folder = system->getURIFromItemIdList(chosen, true);
    // The list belongs to the caller and is freed before the null check, so a folder that has no
    // URI does not leak it.
    system->freeShellMemory(chosen);
    if (!folder) {
        return false;
    }
    m_folder = folder;
    return true;
}

// Icon and button choices occupy separate bits, so they can be combined: icon 2 with buttons 3
// gives a warning with Yes, No and Cancel. Unknown values fall back to the information icon and a
// lone OK button.
winapi::UINT CMessageBox::styleOf(std::int32_t icon, std::int32_t buttons)
{
    winapi::UINT style = 0;
    switch (icon) {
    case 1:
        style = winapi::MB_ICONQUESTION;
        break;
    case 2:
        style = winapi::MB_ICONWARNING;
        break;
    case 3:
        style = winapi::MB_ICONERROR;
        break;
    default:
        style = winapi::MB_ICONINFORMATION;
    }
    switch (buttons) {
    case 1:
        return style | winapi::MB_OKCANCEL;
    case 2:
        return style | winapi::MB_YESNO;
    case 3:
        return style | winapi::MB_YESNOCANCEL;
    case 4:
        return style | winapi::MB_RETRYCANCEL;
    case 5:
        return style | winapi::MB_ABORTRETRYIGNORE;
    default:
        return style | winapi::MB_OK;
    }
}

// Cancel and Abort both give 1, so callers cannot tell them apart; OK and unlisted answers give 0.
std::int32_t CMessageBox::resultOf(int answer)
{
    switch (answer) {
    case winapi::IDCANCEL:
    case winapi::IDABORT:
        return 1;
    case winapi::IDYES:
        return 2;
    case winapi::IDNO:
        return 3;
    case winapi::IDRETRY:
        return 4;
    case winapi::IDIGNORE:
        return 5;
    default:
        return 0;
    }
}

std::int32_t CMessageBox::run()
{
    orvo::win32::WideText text(m_text);
    orvo::win32::WideText title(m_title);
    // A null text is shown as empty, while a null title makes Windows use its default caption.
    const int answer = winapi::MessageBoxW(m_parent.ownerHandle(), text.get() ? text.get() : u"", title.get(),
                                           styleOf(m_icon, m_buttons));
    if (answer == 0) {
        // Read at once, since later system calls may overwrite the error code.
        const winapi::DWORD error = winapi::GetLastError();
        throw CError(localizeText("orvo.gui.win32.MessageBoxError",
                                  "The message box could not be shown (error %CODE%).")
                         .replace("%CODE%", String(std::to_string(error).c_str())));
    }
    m_result = resultOf(answer);
    return m_result;
}

} // namespace orvo::gui::win32
