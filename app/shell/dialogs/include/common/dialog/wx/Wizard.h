#pragma once

// The modal wizard frame every wizard of the application derives from, and
// the base of its pages. Against wx's own wizard it adds replaceable button
// captions, an optional separate Finish button, a Help button, a modified
// marker ("*" after the title), a navigation lock, hooks for a page being
// entered and left, a per-page answer whether the user may proceed (driving
// Next or Finish at every UI update), and veto hooks for cancelling and
// finishing. GUI thread.
//
// Set-up order for a derived wizard: default construction, optionally
// SetExtraStyle(wxWIZARD_EX_HELPBUTTON and/or kWizardExFinishButton),
// Create, caption setters, SetBorder/SetPageSize/FitToPage, RunWizard. The id
// given to Create is the id of every wizard event. On a page switch the old
// page gets wxEVT_WIZARD_PAGE_CHANGING (vetoable), then the new one
// wxEVT_WIZARD_PAGE_CHANGED; both carry the direction (true = forward) and
// the page concerned and travel from the page to the wizard. Cancel sends
// wxEVT_WIZARD_CANCEL and Help wxEVT_WIZARD_HELP to the current page;
// finishing sends wxEVT_WIZARD_FINISHED to the wizard after the dialog ended.
// A wizard that is not run modally destroys itself on a finished or cancel
// event that stays allowed.

#include <wx/bitmap.h>
#include <wx/wizard.h>

class wxBoxSizer;
class wxButton;
class wxStaticBitmap;
class wxUpdateUIEvent;

namespace common::dialog::wx {

// Extra style: a separate Finish button (Next then never turns into one).
constexpr long kWizardExFinishButton = 0x100;

// The screen-type query the layout asks (wxSystemSettings::GetScreenType by
// default; at most wxSYS_SCREEN_PDA counts as a small screen). Returns the
// query replaced; null restores the default.
using ScreenTypeQuery = int (*)();
ScreenTypeQuery setWizardScreenTypeQuery(ScreenTypeQuery query);

class CWizard;
class wxWizardSizer;

class CWizardPageBase : public wxWizardPage {
public:
    // The page is a hidden child of the wizard; links and focus window null.
    CWizardPageBase(CWizard* wizard, const wxBitmap& bitmap);

    wxWizardPage* GetPrev() const override { return m_prev; }
    wxWizardPage* GetNext() const override { return m_next; }

    virtual void SetPrev(wxWizardPage* page) { m_prev = page; }
    virtual void SetNext(wxWizardPage* page) { m_next = page; }
    // Called when the page becomes current (forward: reached by Next).
    virtual void onEntered(bool /*forward*/) {}
    // Called when the page is left (forward: by Next), and with false after
    // a cancelled run.
    virtual void onLeft(bool /*forward*/) {}
    // The control that gets the focus when the page is entered; null: none.
    virtual wxWindow* getFocusWindow() { return m_focusWindow; }
    virtual void setFocusWindow(wxWindow* window) { m_focusWindow = window; }
    // Whether Next (or Finish) may be pressed; asked at every UI update.
    virtual bool canProceed() { return true; }
    // Sets the wizard's modified flag and title marker (then onModified when
    // set), unless the wizard ignores modifications at the moment.
    virtual void setModified(bool modified);

    CWizard* getWizard() const { return m_wizard; }

private:
    wxWizardPage* m_next = nullptr;
    wxWizardPage* m_prev = nullptr;
    wxWindow* m_focusWindow = nullptr;
    CWizard* m_wizard;
};

class CWizard : public wxWizardBase {
public:
    CWizard() { Init(); }
    ~CWizard() override;

    // wxDialog::Create with wxDefaultSize and the default dialog name; then
    // the captions from the language packs, the controls, and the page
    // hooks bound for the id (any id for -1).
    bool Create(wxWindow* parent, int id, const wxString& title, const wxBitmap& bitmap,
                const wxPoint& position, long style);

    // Captions; each but Finish is set on its button at once (Help only when
    // there is a Help button). The finish caption shows when Next turns into
    // the finish button; a separate Finish button keeps its first caption.
    void setFinishLabel(const wxString& label);
    void setNextLabel(const wxString& label);
    void setBackLabel(const wxString& label);
    void setHelpLabel(const wxString& label);
    void setCancelLabel(const wxString& label);

    // Locks navigation: Next is disabled while locked, Back whenever locked
    // (else as the current page allows).
    void disableNext(bool lock);
    // Only the Cancel button's state.
    void disableCancel(bool disable);
    void showBackButton(bool show);
    // Switches to the page (null finishes the wizard). False when the old
    // page vetoed leaving.
    bool ShowPage(wxWizardPage* page, bool forward);

    // wxWizardBase. RunWizard: false for a null page; else true exactly when
    // the dialog ended with wxID_OK. After a run that did not finish, the
    // last page gets onPageLeft. Border, page size and FitToPage are ignored
    // once the first page was shown.
    bool RunWizard(wxWizardPage* firstPage) override;
    wxWizardPage* GetCurrentPage() const override { return m_page; }
    void SetPageSize(const wxSize& size) override;
    wxSize GetPageSize() const override;
    void FitToPage(const wxWizardPage* firstPage) override;
    wxSizer* GetPageAreaSizer() const override;
    void SetBorder(int border) override;
    bool HasNextPage(wxWizardPage* page) override { return wxWizardBase::HasNextPage(page); }
    bool HasPrevPage(wxWizardPage* page) override { return wxWizardBase::HasPrevPage(page); }

    // Builds the layout once (nothing when the controls exist).
    virtual void DoCreateControls();

    // While the counter is above 0 pages cannot change the modified flag.
    virtual void beginIgnoreModified() { ++m_ignoreModified; }
    // The decremented value; the counter never goes below 0.
    virtual int endIgnoreModified();
    // Focus window of the page, then its onEntered / onLeft.
    virtual void onPageEntered(wxWizardPage* page, bool forward);
    virtual void onPageLeft(wxWizardPage* page, bool forward);
    // False vetoes cancelling / finishing (and disables a Finish button).
    virtual bool canCancel(bool /*modified*/) { return true; }
    virtual bool canFinish(bool /*modified*/) { return true; }
    // After a page set the modified flag.
    virtual void onModified() {}
    // The "*" after a non-empty title follows the modified flag.
    virtual void updateTitle();

    bool isModified() const { return m_modified; }
    int getIgnoreModifiedCount() const { return m_ignoreModified; }
    int getBorder() const { return m_border; }
    bool isStarted() const { return m_started; }
    bool isNavigationLocked() const { return m_navigationLocked; }
    bool isCancelDisabled() const { return m_cancelDisabled; }

    const wxString& getFinishLabel() const { return m_finishLabel; }
    const wxString& getNextLabel() const { return m_nextLabel; }
    const wxString& getBackLabel() const { return m_backLabel; }
    const wxString& getHelpLabel() const { return m_helpLabel; }
    const wxString& getCancelLabel() const { return m_cancelLabel; }

    // Null when not created.
    wxButton* getBackButton() const { return m_backButton; }
    wxButton* getNextButton() const { return m_nextButton; }
    wxButton* getHelpButton() const { return m_helpButton; }
    wxButton* getCancelButton() const { return m_cancelButton; }
    wxButton* getFinishButton() const { return m_finishButton; }
    wxStaticBitmap* getStaticBitmap() const { return m_staticBitmap; }

protected:
    // Bound dynamically in Create, so they run before the event table: the
    // event reaches the table only when an override skips it. Overrides veto
    // a switch with Veto().
    virtual void onPageChanged(wxWizardEvent& event);
    virtual void onPageChanging(wxWizardEvent& event);
    // Enables the event's button exactly when the current page can proceed.
    virtual void onUpdateProceedButton(wxUpdateUIEvent& event);

    virtual void AddBitmapRow(wxBoxSizer* mainColumn);
    virtual void AddStaticLine(wxBoxSizer* mainColumn);
    virtual void AddBackNextPair(wxBoxSizer* buttonRow);
    virtual void AddButtonRow(wxBoxSizer* mainColumn);
    virtual void createButtons();

    virtual void OnCancel(wxCommandEvent& event);
    virtual void OnBackOrNext(wxCommandEvent& event);
    virtual void OnFinish(wxCommandEvent& event);
    virtual void OnHelp(wxCommandEvent& event);

private:
    friend class CWizardPageBase;
    friend class wxWizardSizer;

    void Init();
    void updateButtons();
    bool usesSeparateFinish() const;
    void endWizard(int code);
    void OnWizEvent(wxWizardEvent& event);
    void onWizardCancel(wxWizardEvent& event);
    void onWizardFinished(wxWizardEvent& event);
    void forwardWizardEvent(wxWizardEvent& event);
    void destroyWhenDone(wxWizardEvent& event);

    wxSize m_pageSize;
    wxPoint m_position;
    wxString m_finishLabel;
    wxString m_nextLabel;
    wxString m_backLabel;
    wxString m_helpLabel;
    wxString m_cancelLabel;
    bool m_navigationLocked = false;
    bool m_cancelDisabled = false;
    bool m_modified = false;
    int m_ignoreModified = 0;
    wxWizardPage* m_page = nullptr;
    wxBitmap m_bitmap;
    wxButton* m_backButton = nullptr;
    wxButton* m_nextButton = nullptr;
    wxButton* m_helpButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_finishButton = nullptr;
    wxStaticBitmap* m_staticBitmap = nullptr;
    int m_border = 5;
    bool m_started = false;
    bool m_wasModal = false;
    bool m_usingSizer = false;
    wxBoxSizer* m_pageRow = nullptr;
    wxWizardSizer* m_pageAreaSizer = nullptr;
    // Whether m_pageAreaSizer went into the page row (the window owns it).
    bool m_pageAreaSizerOwned = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CWizard);
    wxDECLARE_EVENT_TABLE();
};

} // namespace common::dialog::wx
