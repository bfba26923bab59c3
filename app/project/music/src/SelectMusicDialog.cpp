/*
 * Lets the user edit a list of music files and writes it back to a CMusicManager on OK. run fills
 * the list control from the manager, shows the dialog modally and copies the rows back. Meanwhile
 * titles and paths live in the list control alone, while m_durations holds the exact lengths under
 * a key stored as each row's item data, so code that moves or deletes rows must keep the two in
 * step. New files are analysed on a worker thread, and the player previews a chosen row. The
 * slideshow variant also passes the music's total length to CAdjustSlideDurationDialog.
 */
#include "halv/SelectMusicDialog.h"

#include "halv/DialogResources.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/FileCollector.h"
#include "halv/HalvernApp.h"
#include "halv/SlideDuration.h"
#include "halv/StateResultSignal.h"
#include "halv/VantelHandler.h"
#include "halv/VantelStatusFrame.h"
#include "orvo/Exceptions.h"
#include "orvo/IURI.h"
#include "orvo/Pathes.h"
#include "orvo/Random.h"
#include "orvo/Signal.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <list>

namespace halv {

namespace {

using projectdialogs::control;
using projectdialogs::localized;

constexpr std::int32_t kAudioFiles = 0;
// Every player control but the large play button in the picture.
constexpr int kPlayerControls = -9;

// Length for the Duration column, cut and not rounded: 95.7 gives 95. Zero, negative, NaN and
// infinite lengths give 0.
std::int32_t wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 0;
    }
    // Converting a double outside the int32_t range is undefined, so large values are capped
    // before the cast.
    return seconds >= 2147483647.0 ? 2147483647 : std::int32_t(std::trunc(seconds));
}

} // namespace

CSelectMusicDialog::CSelectMusicDialog(wxWindow* parent)
{
    // Has to come first, because the control lookups below search for children that the resource
    // creates.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.SelectMusicDialog")) {
        projectdialogs::missingResource("halv.SelectMusicDialog");
    }
    m_trackList = control<wxListCtrl>(this, "TrackList");
    m_trackList->InsertColumn(0, localized("halv.CSelectMusicDialog.Title", "Title"), wxLIST_FORMAT_LEFT,
                              200);
    m_trackList->InsertColumn(1, localized("halv.CSelectMusicDialog.Duration", "Duration"),
                              wxLIST_FORMAT_LEFT, 100);
    m_trackList->InsertColumn(2, localized("halv.CSelectMusicDialog.FilePath", "File Path"),
                              wxLIST_FORMAT_LEFT, 200);

    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CSelectMusicDialog.title1", "Musicmanager"));
    control<wxStaticText>(this, "SecondTextLabel")
        ->SetLabel(localized("halv.CSelectMusicDialog.title2",
                             "Please add the background music files for your slideshow."));
    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_halvern_settings.png"));

    wxWindow* playerPanel = control<wxWindow>(this, "MusicplayerPanel");
    // kPlayerControls is ~8 in two's complement, so every bit is set but the one worth 8. The
    // panel is a child of playerPanel, which destroys it, so m_player needs no delete.
    m_player = new vantel::wx::preview::CVideoPlayerPreviewPanel(playerPanel, wxID_ANY, kPlayerControls);
    m_player->close(true);
    m_player->setBorderWidth(2);
    m_player->setBufferCapacity(8);
    m_player->setOverlayAlwaysShown(false);
    m_player->setFrameDropEnabled(false);
    m_player->setPlayerListener(this);
    m_player->setOverlayPainterListener(this);
    m_player->setAspectRatio(16.0 / 9.0);
    // The resource may already give the panel a sizer. Without one, the Add below would go through
    // a null pointer.
    if (!playerPanel->GetSizer()) {
        playerPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    playerPanel->GetSizer()->Add(m_player, 1, wxEXPAND | wxALL, 0);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, XRCID("OKButton"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, XRCID("CancelButton"));
    Bind(wxEVT_BUTTON, &CSelectMusicDialog::onAddMusic, this, XRCID("AddMusicButton"));
    Bind(wxEVT_BUTTON, &CSelectMusicDialog::onRemove, this, XRCID("RemoveMusicButton"));
    Bind(wxEVT_BUTTON, &CSelectMusicDialog::onMoveUp, this, XRCID("MoveUpMusicButton"));
    Bind(wxEVT_BUTTON, &CSelectMusicDialog::onMoveDown, this, XRCID("MoveDownMusicButton"));
    Bind(wxEVT_BUTTON, &CSelectMusicDialog::onRandom, this, XRCID("RandomButton"));
    // These handlers work out each control's state from the list whenever the toolkit asks, so the
    // commands above need not switch buttons themselves.
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateAdd, this, XRCID("AddMusicButton"));
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateRemove, this, XRCID("RemoveMusicButton"));
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateRandom, this, XRCID("RandomButton"));
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateMoveUp, this, XRCID("MoveUpMusicButton"));
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateMoveDown, this, XRCID("MoveDownMusicButton"));
    Bind(wxEVT_UPDATE_UI, &CSelectMusicDialog::onUpdateList, this, XRCID("TrackList"));
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CSelectMusicDialog::onActivated, this, XRCID("TrackList"));
    Bind(wxEVT_SIZE, &CSelectMusicDialog::onSize, this);
    Bind(wxEVT_DROP_FILES, &CSelectMusicDialog::onDropFiles, this);

    DragAcceptFiles(true);
    // F1 sends the id of HelpButton. This class binds no handler to that id;
    // CSlideshowSelectMusicDialog binds onHelp.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, XRCID("HelpButton"));
    SetAcceleratorTable(wxAcceleratorTable(1, &help));
    SetSize(640, 480);
    centerWindowOver(parent, this);
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
}

CSelectMusicDialog::~CSelectMusicDialog() = default;

// Returns true only after OK. On any other result it leaves before copyRowsTo, so edits to the
// rows never reach the manager.
bool CSelectMusicDialog::run(CMusicManager& manager)
{
    fillRows(manager);
    control<wxCheckBox>(this, "EnableMusicCheckBox")->SetValue(manager.getCount() > 0);
    // Shrinking the window by one pixel brings a size event, and onSize answers it with a fresh
    // Layout before the dialog is shown.
    const wxSize size = GetSize();
    SetSize(size.x - 1, size.y - 1);
    const int result = ShowModal();
    // Stops the music on both outcomes, since the dialog object outlives ShowModal and playback is
    // not tied to it being visible.
    m_player->stop();
    if (result != wxID_OK) {
        return false;
    }
    copyRowsTo(manager);
    return true;
}

// Replaces the rows and their lengths together and leaves just the last row selected. An empty
// manager gives an empty list with no selection.
void CSelectMusicDialog::fillRows(const CMusicManager& manager)
{
    m_trackList->DeleteAllItems();
    m_durations.clear();
    for (std::int32_t i = 0; i < manager.getCount(); ++i) {
        insertRow(m_trackList->GetItemCount(), manager.getItem(i));
    }
    deselectAll();
    if (m_trackList->GetItemCount() > 0) {
        select(m_trackList->GetItemCount() - 1, true);
    }
    m_trackList->Refresh();
}

// Writes one row and files its exact length under a new key. The returned row is the place the
// control really used, so callers should go by it and not by the index they asked for.
long CSelectMusicDialog::insertRow(long index, const orvo::P<CMusicItem>& item)
{
    const long row = m_trackList->InsertItem(index, item->getTitle());
    m_trackList->SetItem(row, 0, item->getTitle());
    m_trackList->SetItem(row, 1, wxutil::formatMinutesSeconds(wholeSeconds(item->getDuration())));
    m_trackList->SetItem(row, 2, item->getFileName().GetFullPath());
    // Row numbers shift with insertions and removals, so they could not identify a length. The
    // counter gives each inserted row a key of its own.
    const long key = m_nextRowKey++;
    m_durations[key] = item->getDuration();
    m_trackList->SetItemData(row, key);
    return row;
}

// Rebuilds an item from the row's texts and its stored length. The Duration text is not parsed, as
// it has lost the fraction: a row showing 01:35 may stand for 95.7 seconds. A row out of range
// gives null, and a key without an entry gives length 0.
orvo::P<CMusicItem> CSelectMusicDialog::getMusicItem(long row) const
{
    if (row < 0 || row >= m_trackList->GetItemCount()) {
        return nullptr;
    }
    const auto found = m_durations.find(long(m_trackList->GetItemData(row)));
    const double duration = found == m_durations.end() ? 0.0 : found->second;
    return orvo::createObject<CMusicItem>(m_trackList->GetItemText(row, 0), m_trackList->GetItemText(row, 2),
                                          duration);
}

void CSelectMusicDialog::deselectAll()
{
    for (long row = 0; row < m_trackList->GetItemCount(); ++row) {
        select(row, false);
    }
}

void CSelectMusicDialog::copyRowsTo(CMusicManager& manager) const
{
    // Cleared before the check, so the manager ends up empty when music is switched off, even if
    // rows are listed.
    manager.clear();
    if (!isMusicEnabled()) {
        return;
    }
    for (long row = 0; row < m_trackList->GetItemCount(); ++row) {
        manager.addItem(getMusicItem(row));
    }
}

void CSelectMusicDialog::selectTrack(long row)
{
    m_player->stop();
    loadIntoPlayer(row);
}

// Shared by selectTrack and needsMovie. m_loadedItem is set before the load and cleared if the
// load throws, so after a failure it does not name a song the player refused. A row out of range
// also clears it, but without a message.
bool CSelectMusicDialog::loadIntoPlayer(long row)
{
    m_loadedItem = getMusicItem(row);
    if (!m_loadedItem) {
        return false;
    }
    const orvo::P<orvo::IURI> uri =
        orvo::pathToURI(wxutil::fromWxString(m_loadedItem->getFileName().GetFullPath()));
    try {
        m_player->loadFromInfileNode(*uri, m_loadedItem->getDuration());
    } catch (const orvo::CException& e) {
        // The renderer's or the sound device's refusal, on both paths.
        m_loadedItem = nullptr;
        wxMessageBox(wxutil::toWxString(e.getText()),
                     localized("halv.CSelectMusicDialog.PlayerError", "The music could not be played"),
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

// Answers the player's request for something to play with the first selected row, counted from the
// top. False means nothing is selected or the load failed.
bool CSelectMusicDialog::needsMovie(vantel::wx::preview::CwxPreviewPanel*)
{
    for (long row = 0; row < m_trackList->GetItemCount(); ++row) {
        if (isSelected(row)) {
            return loadIntoPlayer(row);
        }
    }
    return false;
}

void CSelectMusicDialog::onPosition(vantel::wx::preview::CwxPreviewPanel*, double, double) {}

void CSelectMusicDialog::paint(wxDC&, const wxRect&, bool) {}

void CSelectMusicDialog::removeSelected()
{
    // Runs from the bottom up, so deleting a row does not shift the ones still to be checked. The
    // length has to go first, while the row's key can still be read.
    for (long row = m_trackList->GetItemCount() - 1; row >= 0; --row) {
        if (isSelected(row)) {
            m_durations.erase(long(m_trackList->GetItemData(row)));
            m_trackList->DeleteItem(row);
        }
    }
    if (m_loadedItem) {
        bool stillListed = false;
        // Compares by URI and not by row, because rows have moved up after the deletions. If the
        // same file is listed twice, removing one of them lets the music go on.
        for (long row = m_trackList->GetItemCount() - 1; row >= 0 && !stillListed; --row) {
            stillListed = getMusicItem(row)->getUriText() == m_loadedItem->getUriText();
        }
        if (!stillListed) {
            m_player->stop();
        }
    }
    m_trackList->Refresh();
}

// Moves each selected row by up to count places, upwards if negative, and stops at the ends of the
// list. A count of 0 does nothing.
void CSelectMusicDialog::moveSelected(int count)
{
    // A moved row keeps its key, so its exact length moves with it.
    const auto moveRow = [this](long from, long to) {
        // Key and item must be read before DeleteItem discards them. The inserted row starts
        // without item data or selection, so both are put back. With the old row gone, to is
        // already the final index in either direction.
        const long key = long(m_trackList->GetItemData(from));
        const orvo::P<CMusicItem> item = getMusicItem(from);
        m_trackList->DeleteItem(from);
        const long row = m_trackList->InsertItem(to, item->getTitle());
        m_trackList->SetItem(row, 1, wxutil::formatMinutesSeconds(wholeSeconds(item->getDuration())));
        m_trackList->SetItem(row, 2, item->getFileName().GetFullPath());
        m_trackList->SetItemData(row, key);
        select(row, true);
    };
    if (count < 0) {
        // Going up starts at the top, so a moved row lands in the part already visited and is not
        // moved twice. With rows 1 to 5 and the second and fourth selected, -1 gives 2, 1, 4, 3,
        // 5.
        for (long row = 0; row < m_trackList->GetItemCount(); ++row) {
            if (!isSelected(row)) {
                continue;
            }
            long at = row;
            for (int step = 0; step < -count && at > 0; ++step, --at) {
                moveRow(at, at - 1);
            }
        }
    } else if (count > 0) {
        // Going down is the mirror image: starting at the bottom keeps a moved row from being met
        // again.
        for (long row = m_trackList->GetItemCount() - 1; row >= 0; --row) {
            if (!isSelected(row)) {
                continue;
            }
            long at = row;
            for (int step = 0; step < count && at < m_trackList->GetItemCount() - 1; ++step, ++at) {
                moveRow(at, at + 1);
            }
        }
    }
}

// Shuffles by inserting the rows one after another into a new list, each before a drawn element,
// then refills the control and selects the top row.
void CSelectMusicDialog::onRandomButton()
{
    const orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> random = getApp()->getRandomNumberGenerator();
    std::list<orvo::P<CMusicItem>> shuffled;
    for (long row = 0; row < m_trackList->GetItemCount(); ++row) {
        auto at = shuffled.begin();
        if (!shuffled.empty()) {
            // The remainder is below the size, so the place is never end() and the new row goes
            // before an existing one. For A, B, C the second draw is taken modulo 1 and gives B,
            // A; the third, modulo 2, gives C, B, A or B, C, A.
            std::advance(at, random->next() % shuffled.size());
        }
        shuffled.insert(at, getMusicItem(row));
    }
    // The items in shuffled carry their own texts and lengths, so the old rows and keys can go;
    // insertRow hands out new keys.
    m_trackList->DeleteAllItems();
    m_durations.clear();
    for (const orvo::P<CMusicItem>& item : shuffled) {
        insertRow(m_trackList->GetItemCount(), item);
    }
    deselectAll();
    select(0, true);
}

wxArrayString CSelectMusicDialog::audioExtensions() const
{
    wxArrayString extensions;
    // Entered first, so that it also leads the pattern shown in the file dialog.
    extensions.Add(".mp3");
    std::int32_t defaultCount = 0;
    getApp()->getVantelHandler()->getFileTypes(kAudioFiles, defaultCount, extensions);
    return extensions;
}

wxArrayString CSelectMusicDialog::collectFiles(const wxArrayString& paths, const wxArrayString& extensions)
{
    CFileCollector collector(this, true);
    wxArrayString files;
    collector.collect(paths, extensions, files);
    return files;
}

void CSelectMusicDialog::onAddMusic(wxCommandEvent&)
{
    const wxArrayString extensions = audioExtensions();
    const wxString pattern = wxutil::join(extensions);
    const wxString filter =
        wxString::Format("%s (%s)|%s", localized("halv.filetypes.audio", "Audio files"), pattern, pattern);
    const wxArrayString chosen =
        getApp()->showOpenFileDialog(this, localized("halv.CSelectMusicDialog.AddMusic", "Select Soundtrack"),
                                     wxutil::join(extensions), filter, true, 1, "openMusic");
    // Without a chosen file the list is empty, and the call adds no rows and reports no failures.
    addMusicFiles(collectFiles(chosen, extensions));
    // Brings the buttons up to date at once instead of at the next idle update.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void CSelectMusicDialog::onDropFiles(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() <= 0) {
        return;
    }
    wxArrayString dropped;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
        dropped.Add(event.GetFiles()[i]);
    }
    addMusicFiles(collectFiles(dropped, audioExtensions()));
}

// Analyses the files on a worker thread while this thread waits and handles events, then appends
// the usable ones and names the failures in one message. Only this thread touches the list
// control; the worker just fills the two vectors.
void CSelectMusicDialog::addMusicFiles(const wxArrayString& paths)
{
    auto* statusFrame = new CVantelStatusFrame(this);
    statusFrame->setStatusTitle(localized("halv.CSelectMusicDialog.addMusic", "Analyzing files"));
    statusFrame->setStatusText2(wxString());
    statusFrame->Show();
    // Events are still handled during the wait, so the dialog is disabled to keep the user from
    // changing the list or starting a second run.
    Enable(false);

    std::vector<orvo::P<CMusicItem>> items;
    std::vector<wxFileName> failures;
    const orvo::P<orvo::ISignal> done = orvo::createSignal();
    auto* thread = new CAddFilesThread(done, this, statusFrame, paths, &items, &failures);
    // A detached thread deletes itself once it has run, so after a successful Run the pointer must
    // not be used. If it never started, it is deleted here, and the signal is set by hand or the
    // wait below would not end.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        done->set();
    }
    // items, failures and statusFrame are used by the worker through pointers. They must not be
    // read, destroyed or left behind before this returns.
    waitDispatchingEvents(*done);

    Enable(true);
    // Stays -1 if nothing was added, and then no row is selected. Otherwise the last new row is.
    long last = -1;
    for (const orvo::P<CMusicItem>& item : items) {
        last = insertRow(m_trackList->GetItemCount(), item);
    }
    deselectAll();
    if (last >= 0) {
        select(last, true);
    }
    m_trackList->Refresh();
    statusFrame->Destroy();

    if (!failures.empty()) {
        wxString message =
            localized("halv.openfiles.error.message",
                      "Folowing files couldn't be opened. Either no codec is installed or the file "
                      "is erroneous.\n\n");
        for (const wxFileName& file : failures) {
            message += file.GetFullName() + "\n";
        }
        wxMessageBox(message, localized("halv.openfiles.error.title", "Error while opening"),
                     wxOK | wxICON_INFORMATION, this);
    }
}

// Detached, so it has to be created with new. The vectors and the status frame are borrowed and
// must last until done is set.
CSelectMusicDialog::CAddFilesThread::CAddFilesThread(
    const orvo::P<orvo::ISignal>& done, CSelectMusicDialog* dialog, CVantelStatusFrame* statusFrame,
    const wxArrayString& paths, std::vector<orvo::P<CMusicItem>>* items, std::vector<wxFileName>* failures)
    : wxThread(wxTHREAD_DETACHED), m_done(done), m_dialog(dialog), m_statusFrame(statusFrame), m_paths(paths),
      m_items(items), m_failures(failures)
{
}

CSelectMusicDialog::CAddFilesThread::~CAddFilesThread() = default;

wxThread::ExitCode CSelectMusicDialog::CAddFilesThread::Entry()
{
    for (const wxString& path : m_paths) {
        // Caught for each path, so one bad file does not end the loop and the signal below is
        // still reached.
        try {
            const orvo::P<CMusicItem> item = createMusicItem(path, m_statusFrame);
            if (item->isUsable()) {
                m_items->push_back(item);
            } else {
                m_failures->push_back(wxFileName(path));
            }
        } catch (...) {
            // Skipped: neither added nor reported.
        }
    }
    // Must stay the last use of shared data: once it is set, addMusicFiles may return and its
    // vectors are gone.
    m_done->set();
    return nullptr;
}

bool CSelectMusicDialog::anySelected() const
{
    return m_trackList->GetSelectedItemCount() > 0;
}

bool CSelectMusicDialog::isSelected(long row) const
{
    return m_trackList->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

void CSelectMusicDialog::select(long row, bool selected)
{
    m_trackList->SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void CSelectMusicDialog::onMoveUp(wxCommandEvent&)
{
    moveSelected(-1);
    m_trackList->Refresh();
}

void CSelectMusicDialog::onMoveDown(wxCommandEvent&)
{
    moveSelected(1);
    m_trackList->Refresh();
}

void CSelectMusicDialog::onRemove(wxCommandEvent&)
{
    removeSelected();
}

void CSelectMusicDialog::onRandom(wxCommandEvent&)
{
    onRandomButton();
}

void CSelectMusicDialog::onActivated(wxListEvent& event)
{
    selectTrack(event.GetIndex());
}

void CSelectMusicDialog::onSize(wxSizeEvent& event)
{
    Layout();
    // Lets the toolkit's own size handling run as well.
    event.Skip();
}

void CSelectMusicDialog::onUpdateAdd(wxUpdateUIEvent& event)
{
    event.Enable(isMusicEnabled());
}

void CSelectMusicDialog::onUpdateRemove(wxUpdateUIEvent& event)
{
    event.Enable(isMusicEnabled() && anySelected());
}

void CSelectMusicDialog::onUpdateRandom(wxUpdateUIEvent& event)
{
    event.Enable(isMusicEnabled() && m_trackList->GetItemCount() >= 2);
}

void CSelectMusicDialog::onUpdateMoveUp(wxUpdateUIEvent& event)
{
    // With row 0 selected, moving up would leave it in place while a selected row 1 changed places
    // with it, so the button is off. anySelected is false for an empty list, which keeps row 0
    // from being queried there.
    event.Enable(isMusicEnabled() && anySelected() && !isSelected(0));
}

void CSelectMusicDialog::onUpdateMoveDown(wxUpdateUIEvent& event)
{
    // The same rule at the other end: the button is off while the last row is selected.
    event.Enable(isMusicEnabled() && anySelected() && !isSelected(m_trackList->GetItemCount() - 1));
}

void CSelectMusicDialog::onUpdateList(wxUpdateUIEvent& event)
{
    event.Enable(isMusicEnabled());
}

CSlideshowSelectMusicDialog::CSlideshowSelectMusicDialog(wxWindow* parent) : CSelectMusicDialog(parent)
{
    control<wxWindow>(this, "CheckboxPanel")->Hide();
    Bind(wxEVT_BUTTON, &CSlideshowSelectMusicDialog::onHelp, this, XRCID("HelpButton"));
    Bind(wxEVT_BUTTON, &CSlideshowSelectMusicDialog::onAdjustToSlideshow, this,
         XRCID("AdjustToSlideshowButton"));
    Bind(wxEVT_UPDATE_UI, &CSlideshowSelectMusicDialog::onUpdateAdjust, this,
         XRCID("AdjustToSlideshowButton"));
    Bind(wxEVT_UPDATE_UI, &CSlideshowSelectMusicDialog::onUpdateAdjust, this, XRCID("MusicAdjustLabel"));
}

bool CSlideshowSelectMusicDialog::runForSlideshow(CMusicManager& manager,
                                                  const orvo::P<CSlideDuration>& slideDuration, double,
                                                  std::int32_t pictureCount)
{
    // Stored before run, because the handlers that read them work while the modal loop is going.
    m_slideDuration = slideDuration;
    m_pictureCount = pictureCount;
    return run(manager);
}

void CSlideshowSelectMusicDialog::onHelp(wxCommandEvent&)
{
    getApp()->showHelpTopic("halv_CSlideshowSelectMusicDialog");
}

void CSlideshowSelectMusicDialog::onAdjustToSlideshow(wxCommandEvent&)
{
    if (!m_slideDuration) {
        return;
    }
    double total = 0;
    for (long row = 0; row < getTrackList()->GetItemCount(); ++row) {
        total += getMusicItem(row)->getDuration();
    }
    auto* dialog = new CAdjustSlideDurationDialog(this, nullptr, total, m_pictureCount);
    dialog->setSlideDuration(m_slideDuration, 2);
    dialog->Destroy();
}

void CSlideshowSelectMusicDialog::onUpdateAdjust(wxUpdateUIEvent& event)
{
    event.Enable(getTrackList()->GetItemCount() > 0);
}

} // namespace halv
