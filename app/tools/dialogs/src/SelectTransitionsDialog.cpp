/*
 * Lets the user choose slideshow transitions from a list while a sample movie previews the
 * highlighted one. The base class owns the shared resource, the list, the preview and the modal
 * handling; the derived classes supply a plain list for one transition or a check list for
 * several, and decide when OK is acceptable. initDialog must run after construction and before a
 * select method, because it creates the list those methods use. m_items runs parallel to the list
 * rows and maps a row back to its transition.
 */
#include "halv/SelectTransitionsDialog.h"

#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "halv/EditingToolIds.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "orvo/Exceptions.h"
#include "vantel/wx/preview/OverlayPreviewPanel.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace halv {

using projectdialogs::control;
using projectdialogs::localized;

namespace {

const char* const kResource = "halv.SelectRandomTransitionsDialog";
const char* const kFirstPicture = "preview_transition_first_image.jpg";
const char* const kSecondPicture = "preview_transition_second_image.jpg";
constexpr int kOverlayInset = 10;

// The panel's own sizer, a vertical one when the resource gives none.
wxSizer* panelSizer(wxWindow* panel)
{
    if (!panel->GetSizer())
        panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel->GetSizer();
}

} // namespace

// Only loads the resource and binds handlers. The list has to wait for initDialog, since a virtual
// call from a base constructor would not reach the derived createTransitionList.
CSelectTransitionsDialogBase::CSelectTransitionsDialogBase(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, kResource))
        projectdialogs::missingResource(kResource);
    Bind(wxEVT_BUTTON, &CSelectTransitionsDialogBase::onOk, this, XRCID("OkButton"));
    Bind(wxEVT_BUTTON, &CSelectTransitionsDialogBase::onAbort, this, XRCID("AbortButton"));
    // Bound by id, so it works although the list with this id is created later, in initDialog.
    Bind(wxEVT_LISTBOX, &CSelectTransitionsDialogBase::onTransitionSelected, this, toolids::kTransitionList);
}

// The preview is a child window and outlives this destructor's body. Its listener is this dialog,
// so it is detached first; otherwise a late paint could call into an object already being
// destroyed. Without initDialog there is no preview to detach.
CSelectTransitionsDialogBase::~CSelectTransitionsDialogBase()
{
    if (m_preview) {
        m_preview->setOverlayPainterListener(nullptr);
        m_preview->close(false);
    }
}

void CSelectTransitionsDialogBase::initDialog()
{
    m_overlayIcon = nullptr;

    auto* listPanel = control<wxPanel>(this, "ListboxPanel");
    auto* previewPanel = control<wxPanel>(this, "PreviewPanel");
    auto* icon = control<wxStaticBitmap>(this, "TopLeftIcon");
    auto* status = control<wxWindow>(this, "TopStatusPanel");
    auto* description = control<wxStaticText>(this, "SecondTextLabel");
    closeOnEscape(this, control<wxButton>(this, "AbortButton"));

    m_list = createTransitionList(listPanel, toolids::kTransitionList);
    panelSizer(listPanel)->Add(m_list, 1, wxEXPAND, 0);

    m_preview = new vantel::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_preview->close(false);
    m_preview->setBorderWidth(2);
    m_preview->setOverlayAlwaysShown(true);
    m_preview->setFrameDropEnabled(false);
    m_preview->setOverlayPainterListener(this);
    // 16:9, the same shape as the 400 x 225 movie size that loadPreview asks for.
    m_preview->setAspectRatio(1.7777777777777777);
    panelSizer(previewPanel)->Add(m_preview, 1, wxEXPAND, 0);

    icon->SetBitmap(projectdialogs::skinBitmap("32x32_slideshow_settings.png"));
    fillTransitionList();
    Fit();
    Layout();
    // Wrapping needs the panel's real width, which exists only after the layout above: a panel 420
    // pixels wide wraps the text at 400. The wrapped text may take more lines, hence the second
    // layout.
    description->Wrap(status->GetSize().GetWidth() - 20);
    Layout();
    centerWindowOver(GetParent(), this);
}

// Adds to m_items and to the list in the same step, so row n is always m_items[n]. Skipped
// catalogue entries shift the numbers: if entry 1 is not offered, entry 2 lands in row 1. Row
// numbers must therefore not be used as catalogue indices. Without a plug-in manager both stay
// empty.
void CSelectTransitionsDialogBase::fillTransitionList()
{
    m_list->Clear();
    m_items.clear();
    const orvo::P<CPluginManager> catalogue = getApp()->getPluginManager();
    if (!catalogue)
        return;
    for (int i = 0; i < catalogue->getAnimationCount(); ++i) {
        const orvo::P<CPluginItem> item = catalogue->getAnimation(i);
        if (!item || !isOffered(*item))
            continue;
        // The static_cast is valid because isOffered has just checked the type with dynamic_cast.
        m_items.emplace_back(static_cast<CAnimationItem*>(item.get()));
        m_list->Append(catalogue->getAnimationName(i));
    }
}

// Compares object identity, not names, so only the very object held in m_items is found. Returns
// -1 for null or for an item that is not offered.
int CSelectTransitionsDialogBase::findRow(const CPluginItem* item) const
{
    if (!item)
        return -1;
    for (std::size_t row = 0; row < m_items.size(); ++row)
        if (static_cast<const CPluginItem*>(m_items[row].get()) == item)
            return int(row);
    return -1;
}

void CSelectTransitionsDialogBase::relayout()
{
    // What a one-pixel shrink does on the other toolkit: a fresh layout at
    // the size the dialog has.
    Layout();
}

// Describes a small slideshow of two skin pictures with the transition written after them, once
// for video and once for audio. Each text comes from its own writer, because the reset calls that
// tell the two apart change the writer's state.
void CSelectTransitionsDialogBase::buildPreviewDocuments(const orvo::P<CPluginItem>& item,
                                                         wxString& videoText, wxString& audioText)
{
    const orvo::P<CSkinManager>& skin = getSkinManager();
    const wxFileName first = skin->getSkinFileName(kFirstPicture);
    const wxFileName second = skin->getSkinFileName(kSecondPicture);
    auto text = [&](bool video) {
        CTracklistSlideshowXmlWriter writer(true, *wxBLACK, false);
        writer.addPicture(first, 4, 0, 4, 0, *wxBLACK, false, false, false, nullptr);
        writer.addPicture(second, 4, 1, 4, 0, *wxBLACK, false, false, false, nullptr);
        writer.writePluginItem(item.get(), 1, 3);
        if (video)
            writer.resetAudioTracklist(true);
        else
            writer.resetVideoTracklist(true);
        return writer.getInfileText();
    };
    videoText = text(true);
    audioText = text(false);
}

bool CSelectTransitionsDialogBase::isOffered(const CPluginItem& item)
{
    // The catalogue's list holds the filters after the animations.
    return dynamic_cast<const CAnimationItem*>(&item) && (item.getUseOnly() == 0 || item.getUseOnly() == 2);
}

void CSelectTransitionsDialogBase::showPreview(const orvo::P<CPluginItem>& item)
{
    loadPreview(m_preview, item);
}

// An orvo::CError while loading is logged and goes no further, so a transition that cannot be
// previewed can still be chosen. Other exceptions pass through to the caller.
void CSelectTransitionsDialogBase::loadPreview(vantel::wx::preview::CwxOverlayPreviewPanel* preview,
                                               const orvo::P<CPluginItem>& item)
{
    wxString videoText, audioText;
    buildPreviewDocuments(item, videoText, audioText);
    const orvo::P<CHalvernApp>& app = getApp();
    try {
        preview->loadMovie(videoText, audioText, wxSize(400, 225),
                           filePathToStoredText(app->getFilterFolder().GetFullPath()),
                           filePathToStoredText(app->getAnimationsFolder().GetFullPath()),
                           filePathToStoredText(app->getThemesFolder().GetFullPath()));
    } catch (const orvo::CError&) {
        app->logError("transition preview: the movie did not load");
    }
}

// When the derived class rejects the selection the dialog simply stays open; validateSelection has
// already told the user why.
void CSelectTransitionsDialogBase::onOk(wxCommandEvent&)
{
    if (validateSelection())
        EndModal(wxID_OK);
}

void CSelectTransitionsDialogBase::onAbort(wxCommandEvent&)
{
    EndModal(wxID_ABORT);
}

void CSelectTransitionsDialogBase::onTransitionSelected(wxCommandEvent&)
{
    wxArrayInt rows;
    // With no row highlighted the icon is cleared, so the overlay stops drawing the previous
    // transition's one.
    if (!m_list || m_list->GetSelections(rows) == 0) {
        m_overlayIcon = nullptr;
        return;
    }
    const int row = rows[0];
    if (row < 0 || std::size_t(row) >= m_items.size())
        return;
    const orvo::P<CPluginItem> item(m_items[std::size_t(row)]);
    // Set before the preview loads, so that a repaint during loading already shows the new icon.
    m_overlayIcon = item->getIcon();
    showPreview(item);
}

void CSelectTransitionsDialogBase::paintOverlay(wxDC& dc, const wxRect& rect)
{
    paintOverlayIcon(dc, rect, m_overlayIcon);
}

// Draws the icon in the bottom right corner, 10 pixels in from both edges. In a 400 x 225 area at
// the origin a 32 x 32 icon goes to x = 400 - 32 - 10 = 358 and y = 225 - 32 - 10 = 183. A null or
// invalid bitmap draws nothing.
void CSelectTransitionsDialogBase::paintOverlayIcon(wxDC& dc, const wxRect& rect, const wxBitmap* icon)
{
    if (!icon || !icon->IsOk())
        return;
    dc.DrawBitmap(*icon, rect.x + rect.width - icon->GetWidth() - kOverlayInset,
                  rect.y + rect.height - icon->GetHeight() - kOverlayInset, true);
}

void CSelectTransitionsDialogBase::paint(wxDC& dc, const wxRect& rect, bool)
{
    paintOverlay(dc, rect);
}

// Shows the dialog with current preselected and returns the chosen transition, or current itself
// when the dialog ends without OK.
orvo::P<CPluginItem> CSelectTransitionsDialogBase::selectTransition(const orvo::P<CPluginItem>& current)
{
    const int row = findRow(current.get());
    if (row >= 0)
        m_list->SetSelection(row);
    relayout();
    // SetSelection sends no wxEVT_LISTBOX, so onTransitionSelected does not run and the preview is
    // loaded here by hand.
    showPreview(current);
    if (ShowModal() == wxID_OK) {
        const int selected = m_list->GetSelection();
        if (selected != wxNOT_FOUND && std::size_t(selected) < m_items.size())
            return orvo::P<CPluginItem>(m_items[std::size_t(selected)]);
    }
    return current;
}

CSelectSingleTransitionsDialog::CSelectSingleTransitionsDialog(wxWindow* parent)
    : CSelectTransitionsDialogBase(parent)
{
}

// The base version must come first: it sets the slideshow icon that is replaced here.
void CSelectSingleTransitionsDialog::initDialog()
{
    CSelectTransitionsDialogBase::initDialog();
    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_transition_settings.png"));
    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(
            localized("halv.CSelectSingleTransitionsDialog.selecttransition.title", "Select transition"));
    control<wxStaticText>(this, "SecondTextLabel")
        ->SetLabel(localized("halv.CSelectSingleTransitionsDialog.selecttransition.description",
                             "Please select a new transition from the list."));
}

wxListBox* CSelectSingleTransitionsDialog::createTransitionList(wxWindow* parent, wxWindowID id)
{
    // Style 0 means no wxLB_SORT. A sorted list would insert names at other positions and break
    // the match between rows and m_items.
    return new wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
}

bool CSelectSingleTransitionsDialog::validateSelection()
{
    if (m_list->GetSelection() != wxNOT_FOUND)
        return true;
    wxMessageBox(
        localized("halv.CSelectSingleTransitionsDialog.notransitionselected", "Please select a transition."),
        localized("halv.CSelectSingleTransitionsDialog.error", "Error"), wxOK, this);
    return false;
}

CSelectRandomTransitionsDialog::CSelectRandomTransitionsDialog(wxWindow* parent)
    : CSelectTransitionsDialogBase(parent)
{
}

// wxCheckListBox derives from wxListBox, so the base class can use it through m_list. getCheckList
// casts m_list back without a check and depends on this type.
wxListBox* CSelectRandomTransitionsDialog::createTransitionList(wxWindow* parent, wxWindowID id)
{
    return new wxCheckListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
}

wxCheckListBox* CSelectRandomTransitionsDialog::getCheckList() const
{
    return static_cast<wxCheckListBox*>(m_list);
}

// Looks at the check marks only; a highlighted row drives the preview but does not count as a
// choice.
bool CSelectRandomTransitionsDialog::validateSelection()
{
    for (unsigned row = 0; row < getCheckList()->GetCount(); ++row)
        if (getCheckList()->IsChecked(row))
            return true;
    wxMessageBox(localized("halv.CSelectRandomTransitions.notransitionselected",
                           "Please select at least one transition."),
                 localized("halv.CSelectRandomTransitions.error", "Error"), wxOK, this);
    return false;
}

// An empty vector on entry means every transition: all rows start checked. With two items given,
// only those two are checked. On OK the vector is replaced by the checked rows, at least one
// because of validateSelection, and in list order; items that are not in the list drop out.
// Otherwise it stays as it was.
bool CSelectRandomTransitionsDialog::selectTransitions(std::vector<orvo::P<CAnimationItem>>& transitions)
{
    const bool all = transitions.empty();
    for (unsigned row = 0; row < getCheckList()->GetCount(); ++row)
        getCheckList()->Check(row, all);
    for (const orvo::P<CAnimationItem>& item : transitions) {
        const int row = findRow(item.get());
        if (row >= 0)
            getCheckList()->Check(unsigned(row), true);
    }
    relayout();
    if (ShowModal() != wxID_OK)
        return false;
    transitions.clear();
    for (unsigned row = 0; row < getCheckList()->GetCount(); ++row)
        if (getCheckList()->IsChecked(row))
            transitions.push_back(m_items[row]);
    return true;
}

} // namespace halv
