#pragma once

// The credits wizard's page editors: the fading page (a list of one-screen
// pages, modules to fill them, the editor on the current page inside the
// screen frame over the credits background) and the scrolling page (one
// tall page scrolling through the screen). GUI thread.

#include "halv/CreditsWizardImagePreviewListener.h"
#include "halv/CreditsWizardPages.h"
#include "halv/EditorPainter.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class wxListEvent;
class wxTextCtrl;

namespace graphics {
class CGraphicDocument;
class CGraphicElement;
} // namespace graphics

namespace graphics::components {
class CEditor;
class CEventForwarder;
class CGraphicScreenButton;
class CNotifyEvent;
} // namespace graphics::components

namespace halv {

class CCreditsWizardEditModulesList;
class CCreditsWizardEditPagesList;

namespace creditswizard {

// The "DurationTextField" text in whole seconds ("," as the point); 30 when
// it is no number.
double durationFromText(const wxString& text);

// The page editors' editor in the panel: the skin gradient, both bars,
// the credits pages' unit mode.
graphics::components::CEditor* createPageEditor(wxWindow* panel);

// The new-element buttons' commands (6203-6205) on the page: the editor
// adds the element at its default place and selects it.
void bindNewElementCommands(wxWindow* page, graphics::components::CEditor* editor);

// A bitmap made once and kept while the size and colour it was made for
// stay the same: repaints while scrolling only draw it.
class CKeptBitmap {
public:
    const wxBitmap& get(const wxSize& size, const wxColour& colour, const std::function<wxBitmap()>& make);

private:
    wxSize m_size;
    wxColour m_colour;
    wxBitmap m_bitmap;
};

// Paints "creditsoverlay.png" as the screen frame around the page's pixel
// rectangle: its nine-patch of the frame's size is kept in `kept`.
void paintScreenFrame(wxDC& dc, const wxRect& frame, CKeptBitmap& kept);

class CEditFadingPage : public CXrcHelpWizardPage, public ICreditsWizardPage, public IEditorPainterListener {
public:
    enum { kTimerId = 6493 };

    CEditFadingPage(common::dialog::wx::CWizard* wizard, ICreditsWizardImagePreviewListener* previewListener);
    ~CEditFadingPage() override;

    bool validate() override { return true; }
    // The modules' previews are drawn when the wizard first turns here,
    // before the page shows.
    void onEntered(bool forward) override;
    // Type 1 only: the listed pages themselves and the duration.
    void storeToResult(CCreditsWizardResult* result) override;
    // Keeps a copy; type 1 fills the list (one empty page when none).
    void loadFromResult(CCreditsWizardResult* result) override;
    void paintEditorLayer(std::int32_t painterId, graphics::components::IView* view,
                          graphics::CPaintContext& context) override;
    bool ProcessEvent(wxEvent& event) override;

    double getDurationFromField() const;
    void addNewPage();
    void showSelectedPage();
    void showPage(graphics::CGraphicDocument* page);
    // The picture behind the selected page for the description.
    std::unique_ptr<wxBitmap> pageBackground(const CCreditsWizardResult& description) const;
    void setSelectedPageModified(bool modified);

    graphics::components::CEditor* getEditor() const { return m_editor; }
    CCreditsWizardEditModulesList* getModulesList() const { return m_modulesList; }
    CCreditsWizardEditPagesList* getPagesList() const { return m_pagesList; }
    graphics::CGraphicDocument* getCurrentPage() const { return m_currentPage.get(); }
    graphics::CGraphicDocument* getBackgroundContainer() const { return m_backgroundContainer.get(); }
    const wxBitmap* getBackgroundBitmap() const { return m_backgroundBitmap.get(); }
    // The timer's work: the shown page's thumbnail after an edit.
    void refreshStaleThumbnail();

private:
    graphics::CDoubleRect pageRect() const;
    void onModuleSelected(wxListEvent& event);
    void onDeletePage(wxCommandEvent& event);
    void onDocumentChanged(graphics::components::CNotifyEvent& event);
    void onThumbnailTimer(wxTimerEvent& event);

    ICreditsWizardImagePreviewListener* m_previewListener;
    graphics::components::CEditor* m_editor = nullptr;
    CCreditsWizardEditModulesList* m_modulesList = nullptr;
    CCreditsWizardEditPagesList* m_pagesList = nullptr;
    wxTextCtrl* m_duration = nullptr;
    orvo::P<graphics::CGraphicDocument> m_backgroundContainer;
    orvo::P<graphics::CGraphicDocument> m_currentPage;
    orvo::P<CCreditsWizardResult> m_description;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    orvo::P<CEditorPainter> m_painter;
    bool m_pageModified = false;
    bool m_showing = false;
    wxTimer m_refreshTimer;
    std::unique_ptr<graphics::components::CEventForwarder> m_forwarder;
    CKeptBitmap m_screenFrame;
};

class CEditScrollingPage : public CXrcHelpWizardPage,
                           public ICreditsWizardPage,
                           public IEditorPainterListener {
public:
    enum { kPreviewTimerId = 6202, kAddTopId = 6494, kAddBottomId = 6495, kTopMenuBase = 6496 };

    CEditScrollingPage(common::dialog::wx::CWizard* wizard,
                       ICreditsWizardImagePreviewListener* previewListener);
    ~CEditScrollingPage() override;

    bool validate() override { return true; }
    // As the fading page's.
    void onEntered(bool forward) override;
    // Type 0 only: a copy of the document without the spacer, the duration.
    void storeToResult(CCreditsWizardResult* result) override;
    // Type 0 only: a copy of the first page in the editor.
    void loadFromResult(CCreditsWizardResult* result) override;
    void paintEditorLayer(std::int32_t painterId, graphics::components::IView* view,
                          graphics::CPaintContext& context) override;

    // Moves the credits to start at y 0 and lets the spacer reach one
    // margin above and below them.
    void relayout(bool showPart, bool showTop);
    void insertTemplate(std::int32_t index, bool top);
    // The first id of each template menu: the ranges never overlap.
    int getMenuBase(bool top) const;

    graphics::components::CEditor* getEditor() const { return m_editor; }
    CCreditsWizardEditModulesList* getModulesList() const { return m_modulesList; }
    graphics::CGraphicElement* getSpacer() const { return m_spacer.get(); }
    const wxBitmap* getBackgroundBitmap() const { return m_backgroundBitmap.get(); }
    bool isPreviewBusy() const { return m_previewBusy; }
    // The largest lower edge of the credits' elements, at least 0.
    double contentBottom() const;
    // The show's time whose frame lies behind the screen's current part.
    double transparentPreviewTime(const graphics::CPaintContext& context) const;
    void onPreviewTimer(wxTimerEvent& event);

private:
    void onDocumentModified(graphics::components::CNotifyEvent& event);
    void onViewScrolled(graphics::components::CNotifyEvent& event);
    void onTemplateButton(wxCommandEvent& event);
    void onTemplateMenu(wxCommandEvent& event);
    wxBitmap scaledToScreen(const wxBitmap& picture, const graphics::CDoubleSize& screen) const;

    ICreditsWizardImagePreviewListener* m_previewListener;
    graphics::components::CEditor* m_editor = nullptr;
    CCreditsWizardEditModulesList* m_modulesList = nullptr;
    wxTextCtrl* m_duration = nullptr;
    orvo::P<graphics::CGraphicElement> m_spacer;
    orvo::P<CCreditsWizardResult> m_description;
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    bool m_previewBusy = false;
    wxTimer m_previewTimer;
    orvo::P<graphics::components::CGraphicScreenButton> m_addTop;
    orvo::P<graphics::components::CGraphicScreenButton> m_addBottom;
    orvo::P<CEditorPainter> m_backgroundPainter;
    orvo::P<CEditorPainter> m_foregroundPainter;
    CKeptBitmap m_screenFrame;
    CKeptBitmap m_upperBand;
    CKeptBitmap m_lowerBand;
};

} // namespace creditswizard

} // namespace halv
