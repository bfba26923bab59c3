/*
 * Turns a mixed list of files and folders into one flat list of files, searching the folders
 * inside a modal progress dialog. collect separates the two kinds of path, startSearch arms a
 * timer, and the first tick inside the modal loop walks the folders on the same thread. The walk
 * reports each folder to the dialog's label and dispatches waiting events between entries, which
 * is how a cancel gets through. Cancelling only sets flags; the walk winds down and the timer
 * handler then ends the dialog. The matches gather in the traverser, where collect fetches them
 * after an OK.
 */
#include "halv/FileCollector.h"

#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "orvo/IString.h"
#include "orvo/StringComparers.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace halv {

using projectdialogs::localized;

namespace {

// Deeper folder trees are not searched (hostile trees).
constexpr int kMaxDepth = 64;

// One pending-event dispatch at a time: a handler it runs may not start
// another one below it.
bool g_yielding = false;

// Counts how many levels path lies below root. With root "/a", the path "/a/b/c" leaves "/b/c" and
// gives 2. A root that ends in a separator leaves no leading one, so one level is added: root "/"
// and path "/b" leave "b", which gives 1. A path outside root counts as 0.
int depthBelow(const wxString& root, const wxString& path)
{
    if (!path.StartsWith(root))
        return 0;
    const wxString rest = path.Mid(root.length());
    int depth = 0;
    for (const wxUniChar c : rest)
        if (c == wxFILE_SEP_PATH)
            ++depth;
    return rest.StartsWith(wxFILE_SEP_PATH) ? depth : depth + 1;
}

// Each name is decoded and split once; the sort then compares the prepared
// keys, in the comparer's order.
void sortNaturally(wxArrayString& files)
{
    const orvo::P<orvo::CNumericBasedStringComparer> comparer =
        orvo::createObject<orvo::CNumericBasedStringComparer>(true);
    std::vector<orvo::CNumericBasedStringComparer::CSortKey> keys;
    keys.reserve(files.size());
    for (const wxString& file : files)
        keys.emplace_back(wxutil::fromWxString(file).get());
    // Indices are sorted instead of the names, so keys[i] keeps belonging to files[i] while the
    // comparer runs. If "a" sorts before "b", the files {"b", "a"} turn the order {0, 1} into {1,
    // 0}. The stable sort leaves names that compare equal in their incoming order.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return comparer->compareKeys(keys[a], keys[b]) < 0;
    });
    wxArrayString sorted;
    sorted.reserve(files.size());
    for (const std::size_t i : order)
        sorted.Add(files[i]);
    files.swap(sorted);
}

} // namespace

// Brings the extensions into the form matches relies on: lower case with a leading dot, so "JPG"
// and ".jpg" both become ".jpg". Empty entries are dropped, because a lone "." would match names
// that end in a dot.
void CExtensionsFileTraverser::setExtensions(const wxArrayString& extensions)
{
    m_extensions.clear();
    for (const wxString& extension : extensions)
        if (!extension.empty())
            m_extensions.Add((extension.StartsWith(".") ? extension : "." + extension).Lower());
}

void CExtensionsFileTraverser::getFiles(wxArrayString& files) const
{
    for (const wxString& file : m_files)
        files.Add(file);
}

// Compares the end of the path with each extension, ignoring case, without building a lowered copy
// of the whole path. For "Photo.JPG" and ".jpg" the tail starts at 9 - 4 = 5. An empty extension
// list matches nothing.
bool CExtensionsFileTraverser::matches(const wxString& path) const
{
    // The extensions are lower case: only the path's tail is lowered.
    const std::size_t length = path.length();
    const wchar_t* text = path.wc_str();
    for (const wxString& extension : m_extensions) {
        const std::size_t count = extension.length();
        if (count > length)
            continue;
        const wchar_t* tail = text + (length - count);
        const wchar_t* wanted = extension.wc_str();
        std::size_t i = 0;
        while (i < count && wchar_t(wxTolower(tail[i])) == wanted[i])
            ++i;
        if (i == count)
            return true;
    }
    return false;
}

// Keeps the dialog painting and its Cancel button working while the walk occupies the thread. Only
// UI and user input events are let through, so timer events wait. Without an active loop there is
// nothing to dispatch.
void CExtensionsFileTraverser::processPendingEvents()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (g_yielding || !loop)
        return;
    g_yielding = true;
    loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    g_yielding = false;
}

// Events run before the m_stop test, so a cancel handled there already takes effect at this file.
// The name is compared first because wxDirExists has to ask the file system.
wxDirTraverseResult CExtensionsFileTraverser::OnFile(const wxString& path)
{
    processPendingEvents();
    if (m_stop)
        return wxDIR_STOP;
    // A link to a folder arrives here (links are not followed): no file.
    if (matches(path) && !wxDirExists(path))
        m_files.Add(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult CExtensionsFileTraverser::OnDir(const wxString& path)
{
    if (m_listener)
        m_listener->onEnterDirectory(path);
    processPendingEvents();
    if (m_stop)
        return wxDIR_STOP;
    // A folder 64 levels down is still entered and one at 65 is skipped. wxDIR_IGNORE leaves out
    // just that folder, while wxDIR_STOP would end the whole traversal.
    return depthBelow(m_root, path) > kMaxDepth ? wxDIR_IGNORE : wxDIR_CONTINUE;
}

CFileCollector::CFileCollectorDialog::CFileCollectorDialog(wxWindow* parent)
    : m_traverser(std::make_unique<CExtensionsFileTraverser>(this)),
      m_timer(std::make_unique<wxTimer>(this, kIdTimer))
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.FileCollectorDialog"))
        projectdialogs::missingResource("halv.FileCollectorDialog");
    m_label = projectdialogs::control<wxStaticText>(this, "ActualDirectoryStaticText");
    m_label->SetLabel(localized("halv.CFileCollectorDialog.CheckingForDirectories", "Checking folders..."));
    SetTitle(localized("halv.CFileCollectorDialog.Title", "Searching for files"));
    Bind(wxEVT_BUTTON, &CFileCollectorDialog::onCancel, this, XRCID("CancelButton"));
    Bind(wxEVT_TIMER, &CFileCollectorDialog::onTimer, this, kIdTimer);
    // The close box and Escape cancel like the button.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The veto keeps the dialog alive: the walk may be running further up the call stack and
        // still uses this window. onTimer ends the modal loop once the traversal has returned.
        if (event.CanVeto())
            event.Veto();
        m_cancelled = true;
        m_traverser->cancel();
    });
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
    Fit();
}

CFileCollector::CFileCollectorDialog::~CFileCollectorDialog()
{
    m_timer->Stop();
}

// Only prepares the search. The timer delays the walk until ShowModal, which the caller runs next,
// has its event loop going.
void CFileCollector::CFileCollectorDialog::startSearch(const wxArrayString& folders,
                                                       const wxArrayString& extensions)
{
    m_folders = folders;
    m_traverser->setExtensions(extensions);
    m_timer->Start(250);
}

void CFileCollector::CFileCollectorDialog::onEnterDirectory(const wxString& folder)
{
    m_label->SetLabel(folder);
}

void CFileCollector::CFileCollectorDialog::onCancel(wxCommandEvent&)
{
    m_cancelled = true;
    m_traverser->cancel();
}

// Does the whole search within one tick. The timer repeats by default, so it is stopped first to
// make this a single run.
void CFileCollector::CFileCollectorDialog::onTimer(wxTimerEvent&)
{
    m_timer->Stop();
    if (!IsModal())
        return;
    for (const wxString& folder : m_folders) {
        onEnterDirectory(folder);
        wxDir dir(folder);
        // A folder that cannot be opened is passed over and the search goes on with the next one.
        if (!dir.IsOpened())
            continue;
        // The root is taken from the wxDir because the traversal builds its paths from that name;
        // depthBelow needs them to start with the root.
        m_traverser->setRoot(dir.GetName());
        dir.Traverse(*m_traverser, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
    }
    // Handlers dispatched during the walk may already have ended the modal state, and EndModal is
    // only valid while it lasts.
    if (IsModal())
        EndModal(m_cancelled ? wxID_ABORT : wxID_OK);
}

CFileCollector::CFileCollector(wxWindow* parent, bool sort)
    : m_dialog(new CFileCollectorDialog(parent)), m_sort(sort)
{
    m_dialog->CentreOnParent(wxBOTH);
}

// Destroy is the wxWidgets way to dispose of a top-level window; it lets events still queued for
// the dialog be dealt with before deletion.
CFileCollector::~CFileCollector()
{
    m_dialog->Destroy();
}

// The extensions filter only what is found inside folders: a path that is not an existing folder
// is passed on whatever its ending, so "a.txt" survives a search for "jpg". Without folders no
// dialog is shown. On cancel the result is false and out stays empty.
bool CFileCollector::collect(const wxArrayString& paths, const wxArrayString& extensions, wxArrayString& out)
{
    m_extensions = extensions;
    m_plainPaths.clear();
    m_folders.clear();
    for (const wxString& path : paths)
        (wxDirExists(path) ? m_folders : m_plainPaths).Add(path);
    out.clear();
    bool found = true;
    if (!m_folders.empty()) {
        m_dialog->startSearch(m_folders, m_extensions);
        found = m_dialog->ShowModal() == wxID_OK;
    }
    if (!found)
        return false;
    m_dialog->getTraverser().getFiles(out);
    for (const wxString& path : m_plainPaths)
        out.Add(path);
    if (m_sort)
        sortNaturally(out);
    return true;
}

bool CFileCollector::collectFromPath(const char16_t* paths, const wxArrayString& extensions,
                                     wxArrayString& out)
{
    wxArrayString split;
    wxutil::splitStringList(paths, split);
    return collect(split, extensions, out);
}

} // namespace halv
