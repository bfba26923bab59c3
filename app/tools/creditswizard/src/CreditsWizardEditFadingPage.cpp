/*
 * Edits credits made of separate pages that fade into one another, and defines editor helpers that
 * the scrolling page uses too. Loading a description fills the page list from its documents,
 * choosing a row puts that page's document into the editor over a background picture, and storing
 * collects the list's documents again. m_currentPage is the document on show, and m_description
 * holds the settings the background is made from. Edits mark the chosen row, and a repeating timer
 * brings the row up to date.
 */
#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/ImagePainter.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/Editor.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/FadeTransitionController.h"
#include "graphics/components/GraphicScreenControl.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/NewElementButtons.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "wxutil/WxString.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace halv::creditswizard {

using projectdialogs::control;
using projectdialogs::localized;
using projectdialogs::skinBitmap;

namespace {

// The page's frame: the page rectangle grown by these pixels, the overlay
// picture's borders kept at these sizes.
const wxRect kFrameGrowth(16, 16, 16, 62);
const graphics::CScaleMargins kFrameMargins(20, 20, 20, 64);

// Gives the panel a vertical sizer if it has none; the panel owns it from then on.
wxSizer* sizerOf(wxWindow* panel)
{
    if (!panel->GetSizer()) {
        panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    return panel->GetSizer();
}

} // namespace

// Reads a whole number from the field's text. A comma counts as the decimal point and the fraction
// is cut off, so "12,7" gives 12; text the parser rejects gives 30.
double durationFromText(const wxString& text)
{
    wxString number = text;
    number.Replace(",", ".");
    try {
        return std::trunc(orvo::parseDouble(wxutil::fromWxString(number)));
    } catch (const orvo::CParseError&) {
        return 30;
    }
}

// The panel is the editor's parent window and destroys it, so callers keep a plain pointer. They
// still have to add the editor to the panel's sizer and give it a document.
graphics::components::CEditor* createPageEditor(wxWindow* panel)
{
    auto* editor = new graphics::components::CEditor(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    const orvo::P<CSkinManager>& skin = getSkinManager();
    editor->setBackground(graphics::CGradient(skin->getColour(kSkinEditorGradientFrom),
                                              skin->getColour(kSkinEditorGradientTo), 1));
    editor->setScrollBarMode(2);
    editor->setUnitMode(graphics::CPaintContext::kUnitModeCredits);
    return editor;
}

// The handlers keep the plain editor pointer, so the editor has to live as long as the page can
// receive these commands. Both pages pass an editor that sits inside them.
void bindNewElementCommands(wxWindow* page, graphics::components::CEditor* editor)
{
    page->Bind(
        wxEVT_BUTTON, [editor](wxCommandEvent&) { editor->addText(-1, -1, true, wxString()); },
        kNewTextCommand);
    page->Bind(
        wxEVT_BUTTON, [editor](wxCommandEvent&) { editor->addImage(-1, -1, true, wxNullBitmap); },
        kNewImageCommand);
    page->Bind(
        wxEVT_BUTTON, [editor](wxCommandEvent&) { editor->addShape(-1, -1, true, 0, nullptr); },
        kNewShapeCommand);
}

// Calls make when the size or colour differs from the last call or the kept bitmap is not valid. A
// failed make is therefore tried again at the next call. The returned reference is to the member,
// so a later rebuild changes what it shows.
const wxBitmap& CKeptBitmap::get(const wxSize& size, const wxColour& colour,
                                 const std::function<wxBitmap()>& make)
{
    if (!m_bitmap.IsOk() || size != m_size || colour != m_colour) {
        m_bitmap = make();
        m_size = size;
        m_colour = colour;
    }
    return m_bitmap;
}

void paintScreenFrame(wxDC& dc, const wxRect& frame, CKeptBitmap& kept)
{
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    // The overlay does not depend on a colour, so an empty one is passed and the size alone
    // decides about a rebuild. If the overlay picture is missing, the invalid bitmap is passed
    // through and nothing is drawn.
    const wxBitmap& patch = kept.get(frame.GetSize(), wxColour(), [&frame] {
        const wxBitmap overlay = skinBitmap("creditsoverlay.png");
        if (!overlay.IsOk()) {
            return wxBitmap();
        }
        // The parts drawn once over transparency: drawn again, they blend
        // as if drawn straight onto the view.
        wxBitmap patched = graphics::makeTransparentBitmap(frame.width, frame.height);
        wxMemoryDC patchDc(patched);
        graphics::CImagePainterDC painter(&patchDc);
        painter.paint(graphics::CDoubleRect(0, 0, frame.width, frame.height), overlay, kFrameMargins, 1);
        // A bitmap has to be released from its memory DC before it can be drawn through another
        // one.
        patchDc.SelectObject(wxNullBitmap);
        return patched;
    });
    if (patch.IsOk()) {
        dc.DrawBitmap(patch, frame.x, frame.y, true);
    }
}

CEditFadingPage::CEditFadingPage(common::dialog::wx::CWizard* wizard,
                                 ICreditsWizardImagePreviewListener* previewListener)
    : CXrcHelpWizardPage(wizard, "halv.CCreditsWizard.EditFading", "halv_CCreditsWizard_CEditFadingPage"),
      m_previewListener(previewListener), m_refreshTimer(this, kTimerId),
      m_forwarder(std::make_unique<graphics::components::CEventForwarder>())
{
    if (!initControls(localized("halv.CCreditsWizard.EditFading.firsttitle", "Edit credits page"),
                      localized("halv.CCreditsWizard.EditFading.seconddtitle",
                                "Please edit your credits pages. These pages will faded from one to another "
                                "during playback."),
                      skinBitmap("32x32_creditswizard_editscrolling.png"))) {
        projectdialogs::missingResource(getPageText());
    }
    m_duration = control<wxTextCtrl>(this, "DurationTextField");
    wxPanel* editorPanel = control<wxPanel>(this, "EditorPanel");
    m_editor = createPageEditor(editorPanel);
    // The editor gets an empty document of page size, so it has something to show before the first
    // description is loaded.
    const orvo::P<graphics::CGraphicDocument> empty = graphics::CGraphicDocument::create();
    empty->setContentBox(pageRect());
    m_editor->setDocument(empty.get());
    m_painter = CEditorPainter::create(this, 1);
    m_editor->addPainterLayer(1, m_painter.get());
    m_editor->getModifiedHub()->connect(this, &CEditFadingPage::onDocumentChanged);
    const orvo::P<graphics::components::CGraphicScreenControls> controls =
        graphics::components::CGraphicScreenControls::create();
    addNewElementButtons(this, controls.get());
    m_editor->addControlsLayer(99, controls.get(), false);
    m_editor->setViewMargins(graphics::CScaleMargins(100, 0, 0, 0));
    m_editor->installAccelerators();
    m_editor->SetMinSize(wxSize(750, 500));
    sizerOf(editorPanel)->Add(m_editor, 1, wxEXPAND);

    wxPanel* templates = control<wxPanel>(this, "TemplatePanel");
    m_modulesList = new CCreditsWizardEditModulesList(templates, CCreditsWizardEditModulesList::kFadingId, 1);
    m_modulesList->SetMinSize(wxSize(175, -1));
    sizerOf(templates)->Add(m_modulesList, 1, wxEXPAND);
    wxPanel* pages = control<wxPanel>(this, "PagesPanel");
    m_pagesList = new CCreditsWizardEditPagesList(pages, CCreditsWizardEditPagesList::kId);
    m_pagesList->SetMinSize(wxSize(-1, 100));
    sizerOf(pages)->Add(m_pagesList, 1, wxEXPAND);
    Layout();

    // Holds the one picture element behind the page. It is a document of its own, so the
    // background never becomes part of the credits page.
    m_backgroundContainer = graphics::CGraphicDocument::create();

    // The buttons come from the dialog resource, so their ids are looked up by control name.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { addNewPage(); },
        control<wxButton>(this, "AddNewPageButton")->GetId());
    Bind(wxEVT_BUTTON, &CEditFadingPage::onDeletePage, this,
         control<wxButton>(this, "DeletePageButton")->GetId());
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CEditFadingPage::onModuleSelected, this,
         CCreditsWizardEditModulesList::kFadingId);
    // A double click both selects and activates a row. Both events end in showSelectedPage, which
    // ignores the page already on show, so the fade does not run twice.
    Bind(
        wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { showSelectedPage(); },
        CCreditsWizardEditPagesList::kId);
    Bind(
        wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { showSelectedPage(); },
        CCreditsWizardEditPagesList::kId);
    Bind(wxEVT_TIMER, &CEditFadingPage::onThumbnailTimer, this, kTimerId);
    bindNewElementCommands(this, m_editor);
    m_refreshTimer.Start(1000);
}

// Stops the timer first, so that no tick arrives while the page's members are being destroyed.
CEditFadingPage::~CEditFadingPage()
{
    m_refreshTimer.Stop();
}

void CEditFadingPage::onEntered(bool)
{
    m_modulesList->drawPreviews();
}

// Pages are 100 units wide whatever the show's format, and the height follows from the aspect:
// 16:9 gives 56.25.
graphics::CDoubleRect CEditFadingPage::pageRect() const
{
    return graphics::CDoubleRect(0, 0, 100, 100 / creditsPageAspect());
}

bool CEditFadingPage::ProcessEvent(wxEvent& event)
{
    // The editor gets the first chance at an event. Until the constructor has made it, events go
    // straight to the base page.
    if (m_editor && m_forwarder->forward(event, m_editor)) {
        return true;
    }
    return CXrcHelpWizardPage::ProcessEvent(event);
}

double CEditFadingPage::getDurationFromField() const
{
    return durationFromText(m_duration->GetValue());
}

// Does nothing unless the result's type is already fading, so the type has to be stored before
// this runs. The documents in the result are replaced, not added to.
void CEditFadingPage::storeToResult(CCreditsWizardResult* result)
{
    if (result->getType() != CCreditsWizardResult::kFading) {
        return;
    }
    result->clearDocuments();
    for (std::int32_t index = 0; index < m_pagesList->getPageCount(); ++index) {
        const orvo::P<graphics::CGraphicDocument> page = m_pagesList->getPage(index);
        // Set again for every page, because a loaded document may carry a box made for another
        // aspect.
        page->setContentBox(pageRect());
        result->addDocument(page);
    }
    result->setDuration(getDurationFromField());
}

void CEditFadingPage::loadFromResult(CCreditsWizardResult* result)
{
    // Kept even when the type is not fading, ahead of the check below; the copy leaves the
    // caller's description alone.
    m_description = CCreditsWizardResult::clone(*result);
    if (result->getType() != CCreditsWizardResult::kFading) {
        return;
    }
    m_pagesList->clear();
    // Forgetting the old page makes the first new row count as a change, and keeps showPage from
    // updating a row that the list no longer has.
    m_currentPage = nullptr;
    for (std::int32_t index = 0; index < result->getDocumentCount(); ++index) {
        m_pagesList->addPage(result->getDocument(index));
    }
    // ChangeValue sends no text event, unlike SetValue. The fraction of the duration is cut off.
    m_duration->ChangeValue(wxString::Format("%d", int(result->getDuration())));
    // The list is never left empty after a load, so the editor has a page to work on.
    if (m_pagesList->getPageCount() == 0) {
        addNewPage();
    } else {
        m_pagesList->Select(0);
        showSelectedPage();
    }
}

void CEditFadingPage::addNewPage()
{
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->setContentBox(pageRect());
    m_pagesList->addPage(page);
    const long selected = m_pagesList->GetFirstSelected();
    // The other methods ask for the first selected row. An older selection further up would hide
    // the new page at the end, so it is taken away first.
    if (selected >= 0) {
        m_pagesList->Select(selected, false);
    }
    m_pagesList->Select(m_pagesList->getPageCount() - 1);
    showPage(page.get());
}

void CEditFadingPage::showSelectedPage()
{
    const long selected = m_pagesList->GetFirstSelected();
    // GetFirstSelected gives -1 when no row is selected.
    if (selected < 0 || selected >= m_pagesList->getPageCount()) {
        return;
    }
    const orvo::P<graphics::CGraphicDocument> page = m_pagesList->getPage(std::int32_t(selected));
    if (page.get() != m_currentPage.get()) {
        showPage(page.get());
    }
}

// Makes the page the current one, renews the row of the page being left, rebuilds the background
// and fades the editor over to the new document. A call that arrives while the rows are being
// renewed returns at once.
void CEditFadingPage::showPage(graphics::CGraphicDocument* page)
{
    // Rebuilding the list's rows selects again; that is no new choice.
    if (m_showing) {
        return;
    }
    m_showing = true;
    // This reference keeps the page being left alive until its row has been updated, since
    // m_currentPage already points to the new one.
    const orvo::P<graphics::CGraphicDocument> former = m_currentPage;
    m_currentPage = page;
    if (former) {
        m_pagesList->updatePage(former.get());
    }
    m_showing = false;
    // The background layer is taken out before its content is exchanged and is added again below.
    m_editor->removeLayer(m_backgroundContainer.get());
    const double height = 100 / creditsPageAspect();
    const orvo::P<graphics::CGraphicElement> element = graphics::CGraphicImage::create();
    element->setSize(graphics::CDoubleSize(100, height));
    element->setTopLeft(graphics::CDoublePoint(0, 0));
    if (m_description) {
        // The duration comes from the field, not from the loaded description, as it decides which
        // moment of the show lies behind the page. The change is made on a copy, so m_description
        // stays as loaded.
        const orvo::P<CCreditsWizardResult> current = CCreditsWizardResult::clone(*m_description);
        current->setDuration(getDurationFromField());
        m_backgroundBitmap = pageBackground(*current);
    }
    auto* image = orvo::checkedCast<graphics::CGraphicImage>(element.get());
    // Without a usable background a plain bitmap stands in, so the image element always has one.
    image->setBitmap(m_backgroundBitmap && m_backgroundBitmap->IsOk() ? *m_backgroundBitmap
                                                                      : wxBitmap(100, 100, 24));
    m_backgroundContainer->clear();
    m_backgroundContainer->addElement(element);
    m_editor->addContentLayer(-1, m_backgroundContainer.get(), nullptr, false);
    m_editor->setDocumentWithTransition(page, graphics::components::makeFastFadeTransition().get());
    // Leaves a border around the page: 10 units left and right, 5 above and 15 below. For a height
    // of 56.25 the view reaches from -5 to 71.25.
    m_editor->setVisibleDocumentRect(graphics::CDoubleRect(-10, -5, 120, height + 20));
}

// Gives the background for the selected page. A transparent one is the show's own picture at the
// moment the page would appear, and is null without a listener; the other kinds are built from the
// description's picture or colour.
std::unique_ptr<wxBitmap> CEditFadingPage::pageBackground(const CCreditsWizardResult& description) const
{
    const double aspect = creditsPageAspect();
    if (description.getBackgroundType() != CCreditsWizardResult::kTransparent) {
        return createBackgroundBitmap(description.getBackgroundType(), aspect,
                                      description.getBackgroundImage().GetFullPath(),
                                      description.getColour());
    }
    if (!m_previewListener) {
        return nullptr;
    }
    const double length = m_previewListener->getShowLength();
    const double duration = description.getDuration();
    // At least one page is assumed, which keeps the division below defined for an empty list; no
    // selection counts as the first page.
    const int count = std::max(1, m_pagesList->getPageCount());
    const int index = std::max(0L, m_pagesList->GetFirstSelected());
    const double step = duration / count;
    // Each page gets an equal share of the duration. With 30 for three pages the step is 10, so
    // the second page lies at 10 for opening credits and at 120 - 2 * 10 = 100 for closing credits
    // in a show of 120. Other positions stay at 0.
    double time = 0;
    if (description.getPosition() == CCreditsWizardResult::kBegin) {
        time = index * step;
    } else if (description.getPosition() == CCreditsWizardResult::kEnd) {
        time = length - (count - index) * step;
    }
    // Credits longer than the show would begin before it: length 20, duration 30 and the first
    // page give -10, which becomes 0.
    time = std::min(std::max(time, 0.0), length);
    return m_previewListener->renderPreviewImage(time);
}

// Replaces the elements of the shown page with those of the chosen template. A page with changes
// is replaced only after a yes; any other answer leaves before anything has been touched.
void CEditFadingPage::onModuleSelected(wxListEvent&)
{
    const long module = m_modulesList->GetFirstSelected();
    if (module < 0 || module >= m_modulesList->getModuleCount()) {
        return;
    }
    // Editing a page never changes the module list.
    const orvo::P<graphics::CGraphicContainer> copy =
        m_modulesList->getModuleDocument(std::int32_t(module))->clone();
    const long page = m_pagesList->GetFirstSelected();
    if (page >= 0 && page < m_pagesList->getPageCount() && m_pagesList->isPageModified(std::int32_t(page))) {
        const int answer = wxMessageBox(
            localized(
                "halv.CCreditsWizard.CEditFadingPage.overwrite.message",
                "You have modified the page. Should the elements be overwritten by the template you have "
                "selected?"),
            localized("halv.CCreditsWizard.CEditFadingPage.overwrite.caption", "Overwrite elements"),
            wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            return;
        }
    }
    // The elements are exchanged between this call and renderDocumentBitmap, the same order
    // insertTemplate uses on the scrolling page.
    m_editor->renderToBitmap(graphics::components::makeFastFadeTransition().get());
    // The shown page (the editor takes it over once its fade has run).
    const orvo::P<graphics::CGraphicDocument> document =
        m_currentPage ? m_currentPage : m_editor->getDocument();
    if (document) {
        // The document is emptied and refilled instead of being exchanged, so the page list and
        // m_currentPage go on pointing to the same object.
        document->clear();
        document->addElementsFrom(*copy);
    }
    m_editor->renderDocumentBitmap();
    // Comes after the filling, which can itself report a change and mark the row. A page holding
    // an untouched template can then be replaced without the question.
    setSelectedPageModified(false);
    m_editor->Refresh();
}

void CEditFadingPage::onDeletePage(wxCommandEvent&)
{
    m_pagesList->deleteSelectedPage();
}

void CEditFadingPage::setSelectedPageModified(bool modified)
{
    const long selected = m_pagesList->GetFirstSelected();
    if (selected >= 0 && selected < m_pagesList->getPageCount()) {
        m_pagesList->setPageModified(std::int32_t(selected), modified);
    }
}

// Two marks with different lives: m_pageModified asks for a new thumbnail and is cleared by the
// next timer tick, while the mark on the row stays for the overwrite question.
void CEditFadingPage::onDocumentChanged(graphics::components::CNotifyEvent&)
{
    m_pageModified = true;
    setSelectedPageModified(true);
}

void CEditFadingPage::onThumbnailTimer(wxTimerEvent&)
{
    refreshStaleThumbnail();
}

// Collects the changes made since the last tick into one update, so that dragging an element does
// not redraw the thumbnail at every step.
void CEditFadingPage::refreshStaleThumbnail()
{
    if (m_currentPage && m_pageModified) {
        m_pagesList->updatePage(m_currentPage.get());
    }
    m_pageModified = false;
}

// Draws the screen frame around the page in view pixels. A page at (50, 40) of 400 by 225 gives a
// frame at (34, 24) of 432 by 303: 16 more on the left, top and right, 62 more below.
void CEditFadingPage::paintEditorLayer(std::int32_t, graphics::components::IView*,
                                       graphics::CPaintContext& context)
{
    const graphics::CDoubleRect page = graphics::CTransformMatrix::transformRect(context.matrix, pageRect());
    const wxRect frame(int(page.x) - kFrameGrowth.x, int(page.y) - kFrameGrowth.y,
                       int(page.width) + kFrameGrowth.x + kFrameGrowth.width,
                       int(page.height) + kFrameGrowth.y + kFrameGrowth.height);
    paintScreenFrame(*context.dc, frame, m_screenFrame);
}

} // namespace halv::creditswizard
