/*
 * Leads the user through a chain of pages in a dialog with Back, Next and Cancel, and with Help
 * and a separate Finish button if the extra style asks for them. RunWizard() shows the first page
 * and goes modal; from then on each move passes through ShowPage(), which asks the old page, swaps
 * it for the new one, updates the buttons and announces the change. A null page means the wizard
 * is finished. Pages report edits through setModified(), and the resulting flag drives the star in
 * the title and the questions whether the wizard may finish or be cancelled.
 */
#include "common/dialog/wx/Wizard.h"

#include "halv/DialogKeys.h"
#include "wxutil/StringLocalizer.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>

namespace common::dialog::wx {

namespace {

int systemScreenType()
{
    return wxSystemSettings::GetScreenType();
}

// Null selects the query of the system.
ScreenTypeQuery screenTypeQuery = nullptr;

// Decides on the compact layout. The query is asked anew each time, so a replacement should be set
// before the wizard is created and kept while it is in use.
bool isSmallScreen()
{
    const ScreenTypeQuery query = screenTypeQuery ? screenTypeQuery : systemScreenType;
    return query() <= wxSYS_SCREEN_PDA;
}

wxString localized(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(defaultText));
}

} // namespace

// Returns the former query, which may be null. Passing that value back later restores the earlier
// state.
ScreenTypeQuery setWizardScreenTypeQuery(ScreenTypeQuery query)
{
    const ScreenTypeQuery previous = screenTypeQuery;
    screenTypeQuery = query;
    return previous;
}

// Lays out the current page only; every page added to it counts for the
// minimum size, and so do the pages reachable from each of them.
class wxWizardSizer : public wxSizer {
public:
    explicit wxWizardSizer(CWizard* owner) : m_owner(owner) {}

    // Undoes the mark set by DoInsert() once the sizer has joined the page row. Like there, only
    // the base class flag changes and the native window is left alone.
    void HidePages()
    {
        for (wxSizerItem* item : GetChildren()) {
            if (item->IsWindow())
                item->GetWindow()->wxWindowBase::Show(false);
        }
    }

    void RecalcSizes() override
    {
        if (m_owner->m_page)
            m_owner->m_page->SetSize(wxRect(m_position, m_size));
    }

    // The wizard's page size in turn takes in GetMaxChildSize(), so the minimum covers the pages
    // as well as the bitmap and the default size.
    wxSize CalcMin() override { return m_owner->GetPageSize(); }

    // Finds the largest width and the largest height among the pages. Before the wizard has
    // started, the result is worked out on each call, since pages may still be added. The first
    // result after the start is kept, and pages added later no longer change it.
    wxSize GetMaxChildSize()
    {
        if (m_childSize.IsFullySpecified())
            return m_childSize;
        wxSize maximum;
        for (wxSizerItem* item : GetChildren()) {
            maximum.IncTo(item->CalcMin());
            maximum.IncTo(SiblingSize(item));
        }
        if (m_owner->m_started)
            m_childSize = maximum;
        return maximum;
    }

protected:
    wxSizerItem* DoInsert(size_t index, wxSizerItem* item) override
    {
        // Adding a first item switches the wizard to sizer mode: its pages then stay in this
        // sizer, and ShowPage() no longer adds and detaches them one at a time.
        m_owner->m_usingSizer = true;
        // Counted for the layout without showing the native window.
        if (item->IsWindow())
            item->GetWindow()->wxWindowBase::Show();
        return wxSizer::DoInsert(index, item);
    }

private:
    static wxSize SiblingSize(wxSizerItem* item)
    {
        wxSize maximum;
        if (!item->IsWindow())
            return maximum;
        auto* page = dynamic_cast<wxWizardPage*>(item->GetWindow());
        if (!page)
            return maximum;
        // Follows the chain of next pages, which must end in null for the loop to finish. Pages
        // without a sizer add nothing, and the size of the starting page itself is taken in by the
        // caller.
        for (wxWizardPage* sibling = page->GetNext(); sibling; sibling = sibling->GetNext()) {
            if (wxSizer* sizer = sibling->GetSizer())
                maximum.IncTo(sizer->CalcMin());
        }
        return maximum;
    }

    CWizard* m_owner;
    wxSize m_childSize = wxDefaultSize;
};

// The page becomes a child of the wizard at once but starts hidden, as ShowPage() shows it when
// its turn comes.
CWizardPageBase::CWizardPageBase(CWizard* wizard, const wxBitmap& bitmap) : m_wizard(wizard)
{
    m_bitmap = bitmap;
    wxPanel::Create(wizard, wxID_ANY);
    Hide();
}

// Does nothing while the ignore counter is above zero, so a page can be filled by code without
// counting as edited. This holds for clearing the flag as well as for setting it. onModified() is
// called only when the flag is set.
void CWizardPageBase::setModified(bool modified)
{
    if (m_wizard->m_ignoreModified > 0)
        return;
    m_wizard->m_modified = modified;
    m_wizard->updateTitle();
    if (modified)
        m_wizard->onModified();
}

wxIMPLEMENT_DYNAMIC_CLASS(CWizard, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CWizard, wxDialog)
    EVT_BUTTON(wxID_CANCEL, CWizard::OnCancel)
    EVT_BUTTON(wxID_BACKWARD, CWizard::OnBackOrNext)
    EVT_BUTTON(wxID_FORWARD, CWizard::OnBackOrNext)
    EVT_BUTTON(wxID_HELP, CWizard::OnHelp)
    EVT_BUTTON(wxID_APPLY, CWizard::OnFinish)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, CWizard::OnWizEvent)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CWizard::OnWizEvent)
    EVT_WIZARD_CANCEL(wxID_ANY, CWizard::onWizardCancel)
    EVT_WIZARD_FINISHED(wxID_ANY, CWizard::onWizardFinished)
    EVT_WIZARD_HELP(wxID_ANY, CWizard::OnWizEvent)
wxEND_EVENT_TABLE()
    // clang-format on

    void CWizard::Init()
{
    m_pageSize = wxSize(0, 0);
    m_position = wxDefaultPosition;
}

CWizard::~CWizard()
{
    // Once in the page row, the window's sizers own it.
    if (!m_pageAreaSizerOwned)
        delete m_pageAreaSizer;
}

// The extra style must be set before this call, because the optional buttons are created here
// according to it. Labels set earlier are replaced by the localized defaults, so a caller's own
// labels belong after it.
bool CWizard::Create(wxWindow* parent, int id, const wxString& title, const wxBitmap& bitmap,
                     const wxPoint& position, long style)
{
    if (!wxDialog::Create(parent, id, title, position, wxDefaultSize, style, wxDialogNameStr))
        return false;
    m_position = position;
    m_bitmap = bitmap;
    m_modified = false;
    m_ignoreModified = 0;
    m_finishLabel = localized("common.dialog.wx.CWizard.finish", "&Finish");
    m_nextLabel = localized("common.dialog.wx.CWizard.next", "&Next >");
    m_backLabel = localized("common.dialog.wx.CWizard.back", "< &Back");
    m_helpLabel = localized("common.dialog.wx.CWizard.help", "&Help");
    m_cancelLabel = localized("common.dialog.wx.CWizard.cancel", "&Cancel");
    // Needs the labels and the bitmap assigned above, which the new controls take over.
    DoCreateControls();
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CWizard::onPageChanged, this, id);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CWizard::onPageChanging, this, id);
    return true;
}

// Only stores the label. Without a separate Finish button, updateButtons() puts it on the Next
// button when the last page is reached.
void CWizard::setFinishLabel(const wxString& label)
{
    m_finishLabel = label;
}

void CWizard::setNextLabel(const wxString& label)
{
    m_nextLabel = label;
    if (m_nextButton)
        m_nextButton->SetLabel(label);
}

void CWizard::setBackLabel(const wxString& label)
{
    m_backLabel = label;
    if (m_backButton)
        m_backButton->SetLabel(label);
}

void CWizard::setHelpLabel(const wxString& label)
{
    m_helpLabel = label;
    if (m_helpButton)
        m_helpButton->SetLabel(label);
}

void CWizard::setCancelLabel(const wxString& label)
{
    m_cancelLabel = label;
    if (m_cancelButton)
        m_cancelButton->SetLabel(label);
}

// Locks Back as well as Next. The flag is kept because ShowPage() and updateButtons() also consult
// it before they enable Back. Unlocking enables Back only if the current page has a predecessor.
void CWizard::disableNext(bool lock)
{
    m_navigationLocked = lock;
    if (m_nextButton)
        m_nextButton->Enable(!lock);
    if (m_backButton)
        m_backButton->Enable(m_page ? HasPrevPage(m_page) && !lock : !lock);
}

void CWizard::disableCancel(bool disable)
{
    m_cancelDisabled = disable;
    if (m_cancelButton)
        m_cancelButton->Enable(!disable);
}

void CWizard::showBackButton(bool show)
{
    if (m_backButton)
        m_backButton->Show(show);
}

bool CWizard::usesSeparateFinish() const
{
    return m_finishButton != nullptr;
}

void CWizard::DoCreateControls()
{
    // The back button serves as the sign that the controls exist, so a second call does not build
    // them again.
    if (m_backButton)
        return;
    const bool small = isSmallScreen();
    auto* windowSizer = new wxBoxSizer(wxVERTICAL);
    auto* mainColumn = new wxBoxSizer(wxVERTICAL);
    // On a small screen the flags name no side, so the border of 5 has no effect and the content
    // fills the window.
    windowSizer->Add(mainColumn, 1, small ? wxEXPAND : wxALL | wxEXPAND, 5);
    AddBitmapRow(mainColumn);
    if (!small)
        AddStaticLine(mainColumn);
    AddButtonRow(mainColumn);
    SetSizer(windowSizer);
}

void CWizard::AddBitmapRow(wxBoxSizer* mainColumn)
{
    m_pageRow = new wxBoxSizer(wxHORIZONTAL);
    mainColumn->Add(m_pageRow, 1, wxEXPAND, 0);
    mainColumn->Add(0, 5, 0, wxEXPAND);
    if (m_bitmap.IsOk()) {
        m_staticBitmap = new wxStaticBitmap(this, wxID_ANY, m_bitmap);
        m_pageRow->Add(m_staticBitmap, 0, wxALL, 5);
        m_pageRow->Add(5, 0, 0, wxEXPAND);
    }
    // Not added to the row yet, because it is needed only if pages are put into it. ShowPage()
    // adds it in that case, and until then the wizard has to delete it itself.
    m_pageAreaSizer = new wxWizardSizer(this);
}

void CWizard::AddStaticLine(wxBoxSizer* mainColumn)
{
    mainColumn->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    mainColumn->Add(0, 5, 0, wxEXPAND);
}

void CWizard::AddBackNextPair(wxBoxSizer* buttonRow)
{
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(pair, 0, wxALL, 5);
    pair->Add(m_backButton);
    pair->Add(0, 0);
    pair->Add(m_nextButton);
}

void CWizard::AddButtonRow(wxBoxSizer* mainColumn)
{
    // Right alignment has no effect beside wxEXPAND (and wx refuses the pair).
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    mainColumn->Add(buttonRow, 0, wxEXPAND, 0);
    createButtons();
    // The check whether the user may proceed goes to the button that can end the wizard: Next when
    // it doubles as Finish, otherwise the Finish button.
    if (!m_finishButton)
        m_nextButton->Bind(wxEVT_UPDATE_UI, &CWizard::onUpdateProceedButton, this);
    if (m_helpButton)
        buttonRow->Add(m_helpButton, 0, wxALL, 5);
    // The stretching space keeps Help at the left and pushes the other buttons to the right.
    buttonRow->Add(0, 0, 1, wxEXPAND);
    AddBackNextPair(buttonRow);
    if (m_finishButton) {
        buttonRow->Add(m_finishButton, 0, wxALL, 5);
        m_finishButton->Bind(wxEVT_UPDATE_UI, &CWizard::onUpdateProceedButton, this);
    }
    buttonRow->Add(m_cancelButton, 0, wxALL, 5);
}

// The Tab key follows the order of creation, which differs from the order on screen. Changing the
// sequence of these statements therefore changes keyboard navigation.
void CWizard::createButtons()
{
    const long style = isSmallScreen() ? wxBU_EXACTFIT : 0;
    m_nextButton = new wxButton(this, wxID_FORWARD, m_nextLabel);
    m_cancelButton = new wxButton(this, wxID_CANCEL, m_cancelLabel, wxDefaultPosition, wxDefaultSize, style);
    if (GetExtraStyle() & wxWIZARD_EX_HELPBUTTON)
        m_helpButton = new wxButton(this, wxID_HELP, m_helpLabel, wxDefaultPosition, wxDefaultSize, style);
    m_backButton = new wxButton(this, wxID_BACKWARD, m_backLabel, wxDefaultPosition, wxDefaultSize, style);
    if (GetExtraStyle() & kWizardExFinishButton)
        m_finishButton =
            new wxButton(this, wxID_APPLY, m_finishLabel, wxDefaultPosition, wxDefaultSize, style);
}

void CWizard::SetPageSize(const wxSize& size)
{
    if (!m_started)
        m_pageSize = size;
}

// Starts from 270 by 270, or half the screen on a small one, and grows each dimension separately.
// A page size of 400 by 200 gives 400 by 270, and a bitmap 300 high then makes it 400 by 300.
wxSize CWizard::GetPageSize() const
{
    wxSize size(270, 270);
    if (isSmallScreen())
        size = wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) / 2,
                      wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) / 2);
    size.IncTo(m_pageSize);
    if (m_staticBitmap)
        size.IncTo(wxSize(0, m_bitmap.GetHeight()));
    if (m_usingSizer)
        size.IncTo(m_pageAreaSizer->GetMaxChildSize());
    return size;
}

// Grows the page size to the best size of each page in the chain. It has no effect after the
// start, when the window already has its size.
void CWizard::FitToPage(const wxWizardPage* firstPage)
{
    if (m_started)
        return;
    for (const wxWizardPage* page = firstPage; page; page = page->GetNext())
        m_pageSize.IncTo(page->GetBestSize());
}

// Putting a page into this sizer is what turns on sizer mode.
wxSizer* CWizard::GetPageAreaSizer() const
{
    return m_pageAreaSizer;
}

void CWizard::SetBorder(int border)
{
    if (!m_started)
        m_border = border;
}

// A modal wizard leaves its event loop with the code. A modeless one stores the code and hides, as
// there is no loop to end.
void CWizard::endWizard(int code)
{
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

// Moves to the given page, or finishes the wizard if it is null. Returns false only if the
// changing event was vetoed, in which case the current page stays visible and m_page is unchanged.
bool CWizard::ShowPage(wxWizardPage* page, bool forward)
{
    // Runs once, on the first page shown in sizer mode. From here on the row owns the sizer, which
    // is why the destructor must not delete it any more.
    if (!m_started && m_usingSizer && !m_pageAreaSizerOwned) {
        m_pageRow->Add(m_pageAreaSizer, 1, wxALL | wxEXPAND, m_border);
        m_pageAreaSizerOwned = true;
        m_pageAreaSizer->HidePages();
    }

    // The Next button is created with the Next label, so the first page is compared with a state
    // that had a successor.
    bool hadNext = true;
    if (m_page) {
        wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, GetId(), forward, m_page);
        changing.SetEventObject(m_page);
        // A veto counts only if a handler processed the event.
        if (m_page->GetEventHandler()->ProcessEvent(changing) && !changing.IsAllowed())
            return false;
        m_page->Hide();
        hadNext = HasNextPage(m_page);
        // Takes the page out of the layout without destroying it, so going back can add it again.
        if (!m_usingSizer)
            m_pageRow->Detach(m_page);
    }

    m_page = page;
    // m_page is already null when the modal loop ends, which tells RunWizard() that no page is
    // left to be notified.
    if (!m_page) {
        endWizard(wxID_OK);
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, GetId(), false, nullptr);
        finished.SetEventObject(this);
        GetEventHandler()->ProcessEvent(finished);
        return true;
    }

    m_page->TransferDataToWindow();
    if (m_usingSizer) {
        m_pageAreaSizer->RecalcSizes();
    } else {
        m_pageRow->Add(m_page, 1, wxALL | wxEXPAND, m_border);
        m_pageRow->SetItemMinSize(m_page, GetPageSize());
    }

    m_backButton->Enable(HasPrevPage(m_page) && !m_navigationLocked);
    const bool hasNext = HasNextPage(m_page);
    if (hasNext != hadNext && !usesSeparateFinish())
        m_nextButton->SetLabel(hasNext ? m_nextLabel : m_finishLabel);

    updateButtons();
    m_nextButton->SetDefault();

    // Sent while the new page is still hidden, so onEntered() can prepare its content before it
    // appears. The outcome is not looked at, so this event cannot stop the change.
    wxWizardEvent changed(wxEVT_WIZARD_PAGE_CHANGED, GetId(), forward, m_page);
    changed.SetEventObject(m_page);
    m_page->GetEventHandler()->ProcessEvent(changed);
    m_page->Show();
    m_page->SetFocus();
    if (!m_usingSizer)
        m_pageRow->Layout();

    if (!m_started) {
        // Set before the size hints are computed, so the page size found there is the one
        // wxWizardSizer keeps.
        m_started = true;
        if (!isSmallScreen()) {
            GetSizer()->SetSizeHints(this);
            // A position chosen by the caller is respected; only the default one leads to
            // centring.
            if (m_position == wxDefaultPosition)
                CentreOnScreen();
        }
    }
    return true;
}

// With a separate Finish button, Next depends on a following page and Finish on canFinish().
// Without one, Next stays in use on the last page and just changes its label.
void CWizard::updateButtons()
{
    if (!m_page)
        return;
    m_backButton->Enable(HasPrevPage(m_page) && !m_navigationLocked);
    if (usesSeparateFinish()) {
        m_nextButton->Enable(HasNextPage(m_page));
        m_finishButton->Enable(canFinish(m_modified));
    } else {
        m_nextButton->SetLabel(HasNextPage(m_page) ? m_nextLabel : m_finishLabel);
    }
}

// Returns true only if the wizard was finished. A null first page returns false without showing
// anything.
bool CWizard::RunWizard(wxWizardPage* firstPage)
{
    if (!firstPage)
        return false;
    m_modified = false;
    ShowPage(firstPage, true);
    // Over the parent at the size the pages gave the wizard.
    halv::centreOverParent(this);
    // Keeps destroyWhenDone() from destroying a modal wizard, which is still in use here after
    // ShowModal() returns.
    m_wasModal = true;
    const int result = ShowModal();
    // A page is left over only if the wizard ended without finishing, for instance by Cancel. It
    // got no changing event then, so it is told here that it is being left.
    if (m_page)
        onPageLeft(m_page, result == wxID_OK);
    return result == wxID_OK;
}

// Takes back one level of ignoring. The stored counter does not fall below zero, but the returned
// value may: a counter of 2 returns 1, and a counter of 0 returns -1 and stays 0.
int CWizard::endIgnoreModified()
{
    const int value = --m_ignoreModified;
    if (value < 1)
        m_ignoreModified = 0;
    return value;
}

void CWizard::onPageChanged(wxWizardEvent& event)
{
    if (event.GetPage())
        onPageEntered(event.GetPage(), event.GetDirection());
}

void CWizard::onPageChanging(wxWizardEvent& event)
{
    if (event.GetPage())
        onPageLeft(event.GetPage(), event.GetDirection());
}

// Pages of other classes have no such hooks and are passed over. The focus is set first, so
// onEntered() can still move it elsewhere.
void CWizard::onPageEntered(wxWizardPage* page, bool forward)
{
    auto* base = dynamic_cast<CWizardPageBase*>(page);
    if (!base)
        return;
    if (wxWindow* focus = base->getFocusWindow())
        focus->SetFocus();
    base->onEntered(forward);
}

void CWizard::onPageLeft(wxWizardPage* page, bool forward)
{
    if (auto* base = dynamic_cast<CWizardPageBase*>(page))
        base->onLeft(forward);
}

void CWizard::onUpdateProceedButton(wxUpdateUIEvent& event)
{
    if (!m_page)
        return;
    auto* base = dynamic_cast<CWizardPageBase*>(m_page);
    // Pages that are not derived from CWizardPageBase cannot object, so the button stays enabled
    // for them.
    event.Enable(!base || base->canProceed());
}

// Marks unsaved edits with a trailing star, turning "Setup" into "Setup*" and back. The check of
// the ending keeps repeated calls from adding a second star. An empty title is left alone.
void CWizard::updateTitle()
{
    wxString title = GetTitle();
    if (title.empty())
        return;
    if (m_modified && !title.EndsWith("*"))
        title += "*";
    else if (!m_modified && title.EndsWith("*"))
        title.RemoveLast();
    SetTitle(title);
}

void CWizard::OnCancel(wxCommandEvent&)
{
    wxWizardEvent event(wxEVT_WIZARD_CANCEL, GetId(), false, m_page);
    event.SetEventObject(this);
    wxEvtHandler* target = m_page ? m_page->GetEventHandler() : GetEventHandler();
    // The wizard closes unless a handler both processed the event and vetoed it.
    if (!target->ProcessEvent(event) || event.IsAllowed())
        endWizard(wxID_CANCEL);
}

// The page must validate and hand over its data for Back too, so invalid input holds the user on
// the page in both directions. On the last page GetNext() yields null, which makes ShowPage()
// finish the wizard.
void CWizard::OnBackOrNext(wxCommandEvent& event)
{
    if (!m_page)
        return;
    if (!m_page->Validate() || !m_page->TransferDataFromWindow())
        return;
    const bool forward = event.GetId() == wxID_FORWARD;
    ShowPage(forward ? m_page->GetNext() : m_page->GetPrev(), forward);
}

void CWizard::OnFinish(wxCommandEvent&)
{
    // A null page ends the wizard from whichever page is current, without going through those that
    // follow.
    ShowPage(nullptr, true);
}

void CWizard::OnHelp(wxCommandEvent&)
{
    if (!m_page)
        return;
    wxWizardEvent event(wxEVT_WIZARD_HELP, GetId(), true, m_page);
    event.SetEventObject(m_page);
    m_page->GetEventHandler()->ProcessEvent(event);
}

// With wxWS_EX_BLOCK_EVENTS set, wx does not pass events on to the parent, so they are handed over
// here. Without that style, Skip() leaves the way up to wx.
void CWizard::forwardWizardEvent(wxWizardEvent& event)
{
    if (!(GetExtraStyle() & wxWS_EX_BLOCK_EVENTS)) {
        event.Skip();
        return;
    }
    wxWindow* parent = GetParent();
    if (!parent || !parent->GetEventHandler()->ProcessEvent(event))
        event.Skip();
}

// A modeless wizard has no caller waiting for it, so it removes itself once it is finished or
// cancelled. A vetoed event keeps it alive.
void CWizard::destroyWhenDone(wxWizardEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Deferred by wx until the pending events are handled.
    if (!m_wasModal && event.IsAllowed() && (type == wxEVT_WIZARD_FINISHED || type == wxEVT_WIZARD_CANCEL))
        Destroy();
}

void CWizard::OnWizEvent(wxWizardEvent& event)
{
    forwardWizardEvent(event);
    destroyWhenDone(event);
}

void CWizard::onWizardCancel(wxWizardEvent& event)
{
    forwardWizardEvent(event);
    // Asked before the wizard may go, so that a veto keeps it.
    if (!canCancel(m_modified)) {
        event.Veto();
        // forwardWizardEvent() may have marked the event as skipped, which would make it look
        // unprocessed. OnCancel() would then close the wizard in spite of the veto.
        event.Skip(false);
    }
    destroyWhenDone(event);
}

void CWizard::onWizardFinished(wxWizardEvent& event)
{
    forwardWizardEvent(event);
    if (!canFinish(m_modified)) {
        event.Veto();
        event.Skip(false);
    }
    destroyWhenDone(event);
}

} // namespace common::dialog::wx
