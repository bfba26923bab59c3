#pragma once

// The credits wizard: position, type and background pages, then the page
// editor of the chosen type, all kept in step through one credits
// description. Runs modally, normally from the position page or, in edit
// mode, straight on the editor of an existing description. The caller
// destroys it after the run. GUI thread.

#include "common/dialog/wx/Wizard.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardPages.h"

#include <vector>

namespace halv {

class CCreditsWizard : public common::dialog::wx::CWizard {
public:
    using ICreditsWizardPage = creditswizard::ICreditsWizardPage;
    using CSelectPositionPage = creditswizard::CSelectPositionPage;
    using CSelectTypePage = creditswizard::CSelectTypePage;
    using CSelectBackgroundPage = creditswizard::CSelectBackgroundPage;
    using CEditFadingPage = creditswizard::CEditFadingPage;
    using CEditScrollingPage = creditswizard::CEditScrollingPage;

    enum { kId = 6241 };

    CCreditsWizard(wxWindow* parent, ICreditsWizardImagePreviewListener* previewListener);
    ~CCreditsWizard() override;

    // True when finished; the description then holds the result. The
    // credits at the beginning and the end may be null.
    bool run(CCreditsWizardResult* begin, CCreditsWizardResult* end, CCreditsWizardResult* result,
             bool editMode);
    bool run(CCreditsWizardResult* begin, CCreditsWizardResult* end, CCreditsWizardResult* result)
    {
        return run(begin, end, result, false);
    }

    // Hides the duration field with its labels on the page.
    static void hideDurationControls(wxWindow* page);

    CSelectPositionPage* getPositionPage() const { return m_positionPage; }
    CSelectTypePage* getTypePage() const { return m_typePage; }
    CSelectBackgroundPage* getBackgroundPage() const { return m_backgroundPage; }
    CEditFadingPage* getFadingPage() const { return m_fadingPage; }
    CEditScrollingPage* getScrollingPage() const { return m_scrollingPage; }

protected:
    void onPageChanged(wxWizardEvent& event) override;
    void onPageChanging(wxWizardEvent& event) override;

private:
    void storeAll(CCreditsWizardResult* result);
    void loadAll(CCreditsWizardResult* result);
    void onHelp(wxWizardEvent& event);

    std::vector<ICreditsWizardPage*> m_pages;
    orvo::P<CCreditsWizardResult> m_begin;
    orvo::P<CCreditsWizardResult> m_end;
    CSelectPositionPage* m_positionPage = nullptr;
    CSelectTypePage* m_typePage = nullptr;
    CSelectBackgroundPage* m_backgroundPage = nullptr;
    CEditFadingPage* m_fadingPage = nullptr;
    CEditScrollingPage* m_scrollingPage = nullptr;
};

} // namespace halv
