/*
 * Links the credits wizard's pages and carries the settings between them. At a page change the
 * pages are stored into a new description that is loaded back into them, so a choice on one page
 * reaches the rest. Arriving forward at the type page instead loads the credits that already exist
 * at the chosen position. New credits start at the first page, edit mode starts straight at the
 * matching editor, and the caller's description is filled after a finished run.
 */
#include "halv/CreditsWizard.h"

#include "halv/CreditsWizardResult.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"

#include <wx/button.h>

namespace halv {

using projectdialogs::localized;

CCreditsWizard::CCreditsWizard(wxWindow* parent, ICreditsWizardImagePreviewListener* previewListener)
{
    // The extra style has to be set before Create, which builds the button row from it.
    SetExtraStyle(wxWIZARD_EX_HELPBUTTON);
    Create(parent, kId, localized("halv.CCreditsWizard.title", "Create credit pages"), wxNullBitmap,
           wxDefaultPosition, wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS);
    setNextLabel(localized("halv.CCreditsWizard.nextbutton", "&Next >"));
    setBackLabel(localized("halv.CCreditsWizard.prevbutton", "< &Back"));
    setHelpLabel(localized("halv.CCreditsWizard.helpbutton", "&Help"));
    setCancelLabel(localized("halv.CCreditsWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localized("halv.CCreditsWizard.finishbutton", "&Create"));
    SetBorder(-5);

    m_positionPage = new CSelectPositionPage(this);
    m_typePage = new CSelectTypePage(this);
    m_backgroundPage = new CSelectBackgroundPage(this);
    m_scrollingPage = new CEditScrollingPage(this, previewListener);
    m_fadingPage = new CEditFadingPage(this, previewListener);
    m_pages = {m_positionPage, m_typePage, m_backgroundPage, m_scrollingPage, m_fadingPage};

    m_positionPage->SetNext(m_typePage);
    m_typePage->SetPrev(m_positionPage);
    m_typePage->SetNext(m_backgroundPage);
    m_backgroundPage->SetPrev(m_typePage);
    m_backgroundPage->setNextPage(CCreditsWizardResult::kScrolling, m_scrollingPage);
    m_backgroundPage->setNextPage(CCreditsWizardResult::kFading, m_fadingPage);
    m_scrollingPage->SetPrev(m_backgroundPage);
    m_fadingPage->SetPrev(m_backgroundPage);
    Bind(wxEVT_WIZARD_HELP, &CCreditsWizard::onHelp, this, kId);
}

CCreditsWizard::~CCreditsWizard() = default;

// The editing pages look at the type already in the result, so the type page has to stand before
// them in m_pages.
void CCreditsWizard::storeAll(CCreditsWizardResult* result)
{
    for (ICreditsWizardPage* page : m_pages) {
        page->storeToResult(result);
    }
}

void CCreditsWizard::loadAll(CCreditsWizardResult* result)
{
    for (ICreditsWizardPage* page : m_pages) {
        page->loadFromResult(result);
    }
}

// begin and end may be null and are kept for onPageChanged. A cancel, or in edit mode a type that
// is neither scrolling nor fading, gives false and nothing is stored to result.
bool CCreditsWizard::run(CCreditsWizardResult* begin, CCreditsWizardResult* end, CCreditsWizardResult* result,
                         bool editMode)
{
    m_begin = begin;
    m_end = end;
    CentreOnParent();
    wxWizardPage* first = m_positionPage;
    if (editMode) {
        loadAll(result);
        // Handles the radio event posted by the background page's load before the wizard is shown.
        dispatchPendingEvents();
        showBackButton(false);
        setFinishLabel(localized("halv.CCreditsWizard.ok", "Ok"));
        for (CXrcHelpWizardPage* page : {static_cast<CXrcHelpWizardPage*>(m_scrollingPage),
                                         static_cast<CXrcHelpWizardPage*>(m_fadingPage)}) {
            hideDurationControls(page);
            page->SetPrev(nullptr);
        }
        if (result->getType() == CCreditsWizardResult::kScrolling) {
            first = m_scrollingPage;
        } else if (result->getType() == CCreditsWizardResult::kFading) {
            first = m_fadingPage;
        } else {
            return false;
        }
    }
    if (!RunWizard(first)) {
        return false;
    }
    storeAll(result);
    return true;
}

void CCreditsWizard::hideDurationControls(wxWindow* page)
{
    // The duration field is hidden, not removed: the pages still load the duration into it and
    // read it back when storing.
    for (const char* name : {"m_staticText156", "DurationTextField", "m_staticText157"}) {
        if (wxWindow* control = page->FindWindow(name)) {
            control->Hide();
        }
    }
}

void CCreditsWizard::onPageChanged(wxWizardEvent& event)
{
    CWizard::onPageChanged(event);
    if (event.GetPage() == m_typePage && event.GetDirection()) {
        CCreditsWizardResult* existing = m_positionPage->isEndSelected() ? m_end.get() : m_begin.get();
        orvo::P<CCreditsWizardResult> source = existing;
        // Without credits at this position a new description is used; it needs the position set,
        // as loadAll also reloads the position page.
        if (!source) {
            source = CCreditsWizardResult::create();
            source->setPosition(m_positionPage->isEndSelected() ? CCreditsWizardResult::kEnd
                                                                : CCreditsWizardResult::kBegin);
        }
        loadAll(source.get());
        return;
    }
    // The background page picks its follower by the type it last loaded, so this round trip has to
    // happen before Next is pressed there.
    const orvo::P<CCreditsWizardResult> fresh = CCreditsWizardResult::create();
    storeAll(fresh.get());
    loadAll(fresh.get());
}

void CCreditsWizard::onPageChanging(wxWizardEvent& event)
{
    CWizard::onPageChanging(event);
    if (event.GetPage() == m_backgroundPage && !m_backgroundPage->validate()) {
        event.Veto();
    }
}

void CCreditsWizard::onHelp(wxWizardEvent& event)
{
    if (auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage())) {
        getApp()->showHelpTopic(page->getHelpTopic());
    }
}

} // namespace halv
