/*
 * Edits credits that are one long document scrolling past the show's picture. Loading, inserting a
 * template and editing all lead to relayout, which moves the content to start at 0 and sizes a
 * spacer element that gives the view room to scroll beyond both ends. Painting has two passes, the
 * background below the content and the bands with the screen frame above it. The background
 * picture is kept until something resets it; over a transparent background it follows the scroll
 * position, with a timer holding it back during scrolling.
 */
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"
#include "graphics/components/Editor.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/FadeTransitionController.h"
#include "graphics/components/GraphicScreenButton.h"
#include "graphics/components/GraphicScreenControl.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/NewElementButtons.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"

#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/rawbmp.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace halv::creditswizard {

using projectdialogs::control;
using projectdialogs::localized;
using projectdialogs::skinBitmap;

namespace {

// Start value for the search for the smallest top in relayout; if it is still there afterwards,
// the document has no content.
constexpr double kNoTop = 1e11;
// Rows of full opacity at the outer edge of each band.
constexpr int kBandSolidRows = 30;

// A band of the colour whose alpha row i takes from `alphaOf`.
wxBitmap band(int width, int height, const wxColour& colour, const std::function<int(int)>& alphaOf)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        // The alpha buffer has one byte per pixel, so row y fills the width bytes from y * width
        // on. Values outside 0 to 255 are clamped, not wrapped.
        const unsigned char alpha = (unsigned char)std::clamp(alphaOf(y), 0, 255);
        std::fill(image.GetAlpha() + std::size_t(y) * width, image.GetAlpha() + std::size_t(y + 1) * width,
                  alpha);
    }
    return wxBitmap(image, 32);
}

} // namespace

CEditScrollingPage::CEditScrollingPage(common::dialog::wx::CWizard* wizard,
                                       ICreditsWizardImagePreviewListener* previewListener)
    : CXrcHelpWizardPage(wizard, "halv.CCreditsWizard.EditScrolling",
                         "halv_CCreditsWizard_CEditScrollingPage"),
      m_previewListener(previewListener), m_previewTimer(this, kPreviewTimerId)
{
    if (!initControls(
            localized("halv.CCreditsWizard.EditScrolling.firsttitle", "Edit credits page"),
            localized("halv.CCreditsWizard.EditScrolling.seconddtitle",
                      "Please edit your credits pages. This page will be scrolled from top to bottom "
                      "during playback."),
            skinBitmap("32x32_creditswizard_editscrolling.png"))) {
        projectdialogs::missingResource(getPageText());
    }
    m_duration = control<wxTextCtrl>(this, "DurationTextField");
    wxPanel* editorPanel = control<wxPanel>(this, "EditorPanel");
    m_editor = createPageEditor(editorPanel);
    m_editor->getModifiedHub()->connect(this, &CEditScrollingPage::onDocumentModified);
    m_editor->getScrollHub()->connect(this, &CEditScrollingPage::onViewScrolled);
    // Both painters call paintEditorLayer and differ by their id: -1 paints below the content, 1
    // above it.
    m_backgroundPainter = CEditorPainter::create(this, -1);
    m_foregroundPainter = CEditorPainter::create(this, 1);
    m_editor->addPainterLayer(-1, m_backgroundPainter.get());
    m_editor->addPainterLayer(1, m_foregroundPainter.get());
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    m_editor->setDocument(document.get());
    m_editor->installAccelerators();
    if (!editorPanel->GetSizer()) {
        editorPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    editorPanel->GetSizer()->Add(m_editor, 1, wxEXPAND);

    using graphics::components::CGraphicScreenControl;
    const orvo::P<graphics::components::CGraphicScreenControls> controls =
        graphics::components::CGraphicScreenControls::create();
    m_addTop = createScreenButton(this, kAddTopId, 0);
    m_addTop->setText(localized("halv.CCreditsWizard.CEditScrollingPage.additemtop", "Add template on top"));
    m_addBottom = createScreenButton(this, kAddBottomId, 0);
    m_addBottom->setText(
        localized("halv.CCreditsWizard.CEditScrollingPage.additembottom", "Add template on bottom"));
    for (const bool top : {true, false}) {
        graphics::components::CGraphicScreenButton* button = top ? m_addTop.get() : m_addBottom.get();
        button->fitSize(m_editor, -1, -1);
        // Half the button's height plus 4 leaves a gap of 4 to the edge of the view: a height of
        // 24 puts the centre 16 inside.
        const double offset = button->getSize().height / 2 + 4;
        button->setAnchor(CGraphicScreenControl::kAnchorCentreX |
                          (top ? CGraphicScreenControl::kAnchorTop : CGraphicScreenControl::kAnchorBottom));
        button->setCenter(graphics::CDoublePoint(0, top ? offset : -offset));
        controls->addControl(button);
    }
    // The spacer has to be in the document before the first relayout, which gives it its size and
    // place. It is a helper of the editor and not part of the credits.
    m_spacer = graphics::CGraphicDummy::create();
    document->addElement(m_spacer);
    addNewElementButtons(this, controls.get());
    m_editor->addControlsLayer(99, controls.get(), false);

    wxPanel* templates = control<wxPanel>(this, "TemplatePanel");
    m_modulesList =
        new CCreditsWizardEditModulesList(templates, CCreditsWizardEditModulesList::kScrollingId, 0);
    m_modulesList->SetMinSize(wxSize(175, -1));
    if (!templates->GetSizer()) {
        templates->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    templates->GetSizer()->Add(m_modulesList, 1, wxEXPAND);
    Layout();
    // Needs the editor, its document and the spacer, so it follows after all of them are set up.
    relayout(false, false);

    Bind(
        wxEVT_LIST_ITEM_ACTIVATED,
        [this](wxListEvent&) {
            const long selected = m_modulesList->GetFirstSelected();
            if (selected >= 0 && selected < m_modulesList->getModuleCount()) {
                // A template activated in the list goes to the bottom; the two screen buttons
                // offer the choice.
                insertTemplate(std::int32_t(selected), false);
            }
        },
        CCreditsWizardEditModulesList::kScrollingId);
    Bind(wxEVT_BUTTON, &CEditScrollingPage::onTemplateButton, this, kAddTopId);
    Bind(wxEVT_BUTTON, &CEditScrollingPage::onTemplateButton, this, kAddBottomId);
    // One handler covers the ids of both menus. With 5 templates the bottom menu starts 101 after
    // the top one and the range ends 201 after it; with 150 these are 150 and 299. The range is
    // fixed here, so the module list has to be filled before and must not outgrow it.
    Bind(wxEVT_MENU, &CEditScrollingPage::onTemplateMenu, this, getMenuBase(true),
         getMenuBase(false) + std::max(101, m_modulesList->getModuleCount()) - 1);
    Bind(wxEVT_TIMER, &CEditScrollingPage::onPreviewTimer, this, kPreviewTimerId);
    bindNewElementCommands(this, m_editor);
}

CEditScrollingPage::~CEditScrollingPage()
{
    m_previewTimer.Stop();
}

void CEditScrollingPage::onEntered(bool)
{
    m_modulesList->drawPreviews();
}

int CEditScrollingPage::getMenuBase(bool top) const
{
    // Each range holds at least the 101 ids of the original layout.
    return top ? kTopMenuBase : kTopMenuBase + std::max(101, m_modulesList->getModuleCount());
}

// Does nothing unless the result's type is already scrolling, so the type has to be stored before
// this runs.
void CEditScrollingPage::storeToResult(CCreditsWizardResult* result)
{
    if (result->getType() != CCreditsWizardResult::kScrolling) {
        return;
    }
    const orvo::P<graphics::CGraphicDocument> document = m_editor->getDocument();
    // The spacer must not get into the stored credits, so it is taken out for the copying and put
    // back afterwards. The result receives a clone, which later edits here do not change.
    document->removeElement(m_spacer.get());
    result->clearDocuments();
    const orvo::P<graphics::CGraphicContainer> copy = document->clone();
    result->addDocument(
        orvo::P<graphics::CGraphicDocument>(orvo::checkedCast<graphics::CGraphicDocument>(copy.get())));
    document->addElement(m_spacer);
    result->setDuration(durationFromText(m_duration->GetValue()));
}

// A description of another type is ignored altogether, so m_description keeps the last scrolling
// one. Without a document in the result the editor keeps its current one, though duration and
// background are still taken over.
void CEditScrollingPage::loadFromResult(CCreditsWizardResult* result)
{
    if (result->getType() != CCreditsWizardResult::kScrolling) {
        return;
    }
    m_duration->ChangeValue(wxString::Format("%d", int(result->getDuration())));
    m_description = CCreditsWizardResult::clone(*result);
    if (result->getDocumentCount() > 0) {
        const orvo::P<graphics::CGraphicContainer> copy = result->getDocument(0)->clone();
        orvo::P<graphics::CGraphicDocument> document(
            orvo::checkedCast<graphics::CGraphicDocument>(copy.get()));
        // The editor works on a clone, and the page's one spacer moves into it before relayout has
        // to place it.
        document->addElement(m_spacer);
        m_editor->setDocument(document.get());
        // Lifts the block left by an earlier scroll, so the show's picture can be made at the next
        // paint.
        m_previewBusy = false;
        relayout(true, false);
    }
    // The background settings may have changed even if no document was loaded.
    m_backgroundBitmap.reset();
}

// Gives the lower edge of the lowest element, or 0 for an empty document. The spacer is left out
// because its own height is computed from this value and would otherwise grow with every relayout.
double CEditScrollingPage::contentBottom() const
{
    double bottom = 0;
    const orvo::P<graphics::CGraphicDocument> document = m_editor->getDocument();
    for (std::int32_t index = 0; document && index < document->getElementCount(); ++index) {
        const orvo::P<graphics::CGraphicElement> element = document->getElement(index);
        if (element.get() != m_spacer.get()) {
            bottom = std::max(bottom, element->getTopLeft().y + element->getRotatedSize().height);
        }
    }
    return bottom;
}

// Brings content and spacer into line after a change. showPart also scrolls the view, to the start
// of the credits with showTop and otherwise to their end.
void CEditScrollingPage::relayout(bool showPart, bool showTop)
{
    const orvo::P<graphics::CGraphicDocument> document = m_editor->getDocument();
    if (!document) {
        return;
    }
    double top = kNoTop;
    for (std::int32_t index = 0; index < document->getElementCount(); ++index) {
        const orvo::P<graphics::CGraphicElement> element = document->getElement(index);
        if (element.get() != m_spacer.get()) {
            top = std::min(top, element->getTopLeft().y);
        }
    }
    if (std::abs(top - kNoTop) >= 0.0001) {
        // Moves everything so that the highest element starts at 0: tops of 12 and 40 become 0 and
        // 28. The spacer moves too, but gets its own place below.
        for (std::int32_t index = 0; index < document->getElementCount(); ++index) {
            const orvo::P<graphics::CGraphicElement> element = document->getElement(index);
            const graphics::CDoublePoint at = element->getTopLeft();
            element->setTopLeft(graphics::CDoublePoint(at.x, at.y - top));
        }
    }
    const double bottom = contentBottom();
    if (showPart) {
        // Shows 50 units of height. Content ending at 180 is shown from 130 on, and content
        // shorter than 50 from 0. The width of 140 leaves 20 units on either side of the page.
        m_editor->setVisibleDocumentRect(
            graphics::CDoubleRect(-20, showTop ? 0 : std::max(0.0, bottom - 50), 140, 50));
    }
    // Needs no device context, as it serves only to fetch the view's matrix and visible area.
    graphics::CPaintContext context(nullptr, document.get());
    m_editor->getViewParams(context);
    const double screen = graphics::CTransformMatrix::transformSize(
                              context.matrix, graphics::CDoubleSize(0, 100 / creditsPageAspect()))
                              .height;
    const int t = int(screen);
    const wxRect area(int(context.visibleRect.x), int(context.visibleRect.y), int(context.visibleRect.width),
                      int(context.visibleRect.height));
    // Half the sum of picture height and view height. In a view of 500 a centred picture of 300
    // ends at pixel 400, and p is also 400: scrolled fully up, the credits start just at the
    // picture's lower edge.
    const int p = int(t + ((area.height - area.y) - t) * 0.5);
    const graphics::CTransformMatrix inverse = graphics::CTransformMatrix::inverse(context.matrix);
    double u =
        std::abs(graphics::CTransformMatrix::transformSize(inverse, graphics::CDoubleSize(0, p)).height);
    // A matrix without a usable inverse gives no finite value; one picture height is taken
    // instead.
    if (!std::isfinite(u)) {
        u = 100 / creditsPageAspect();
    }
    // Adds the room u above and below the content: u = 80 and a bottom of 180 give a spacer of 340
    // from -80 to 260.
    m_spacer->setSize(graphics::CDoubleSize(100, 2 * u + bottom));
    m_spacer->setTopLeft(graphics::CDoublePoint(0, -u));
    if (showPart) {
        m_backgroundBitmap.reset();
    }
    m_editor->Refresh();
}

void CEditScrollingPage::onDocumentModified(graphics::components::CNotifyEvent&)
{
    relayout(false, false);
}

// Adds a copy of the template above or below the content, so moving its elements leaves the module
// list alone.
void CEditScrollingPage::insertTemplate(std::int32_t index, bool top)
{
    const orvo::P<graphics::CGraphicContainer> copy = m_modulesList->getModuleDocument(index)->clone();
    const double height =
        copy->hasContentBox() ? copy->getContentBox().height : copy->getBoundingBox().height;
    // On top, the template moves up by its height and a gap of 5: a height of 20 gives -25. The
    // negative tops do not stay, since relayout moves the whole content down to start at 0 again.
    const double dy = top ? -(height + 5) : contentBottom();
    for (std::int32_t element = 0; element < copy->getElementCount(); ++element) {
        const orvo::P<graphics::CGraphicElement> moved = copy->getElement(element);
        const graphics::CDoublePoint at = moved->getTopLeft();
        moved->setTopLeft(graphics::CDoublePoint(at.x, at.y + dy));
    }
    m_editor->renderToBitmap(graphics::components::makeFastFadeTransition().get());
    const orvo::P<graphics::CGraphicContainer> inserted = copy->clone();
    m_editor->getDocument()->addElementsFrom(*inserted);
    relayout(true, top);
    m_editor->renderDocumentBitmap();
}

void CEditScrollingPage::onTemplateButton(wxCommandEvent& event)
{
    const bool top = event.GetId() == kAddTopId;
    wxMenu menu;
    const int base = getMenuBase(top);
    for (std::int32_t index = 0; index < m_modulesList->getModuleCount(); ++index) {
        // The id carries the template's index and, through the base, the place to insert it;
        // onTemplateMenu takes both out again.
        menu.Append(base + index, m_modulesList->GetItemText(index));
    }
    graphics::components::CGraphicScreenButton* button = top ? m_addTop.get() : m_addBottom.get();
    const graphics::CDoublePoint origin = m_editor->getScreenControlOrigin(button);
    // PopupMenu returns after the menu has closed, so a local menu is enough. The chosen command
    // travels up from the editor to the page, where the handler is bound.
    m_editor->PopupMenu(&menu, wxPoint(int(origin.x), int(origin.y) + 16));
}

void CEditScrollingPage::onTemplateMenu(wxCommandEvent& event)
{
    const int bottomBase = getMenuBase(false);
    // Ids below the bottom menu's base belong to the top menu. With 5 templates, the top base plus
    // 3 is template 3 on top, and plus 103 is template 2 at the bottom. Ids between the two menus
    // fail the index check.
    const bool top = event.GetId() < bottomBase;
    const int index = event.GetId() - (top ? getMenuBase(true) : bottomBase);
    if (index >= 0 && index < m_modulesList->getModuleCount()) {
        insertTemplate(index, top);
    }
}

wxBitmap CEditScrollingPage::scaledToScreen(const wxBitmap& picture,
                                            const graphics::CDoubleSize& screen) const
{
    // Rounds to whole pixels and never goes below 1, because an image cannot be scaled to an empty
    // size.
    return wxBitmap(picture.ConvertToImage().Scale(
        std::max(1, int(screen.width + 0.5)), std::max(1, int(screen.height + 0.5)), wxIMAGE_QUALITY_HIGH));
}

// Turns the scroll position into a moment of the show, from the document row that lies at the
// upper edge of the centred picture.
double CEditScrollingPage::transparentPreviewTime(const graphics::CPaintContext& context) const
{
    const double aspect = creditsPageAspect();
    const double length = m_previewListener ? m_previewListener->getShowLength() : 0;
    const double duration = durationFromText(m_duration->GetValue());
    const graphics::CDoubleSize screen =
        graphics::CTransformMatrix::transformSize(context.matrix, graphics::CDoubleSize(100, 100 / aspect));
    const double row = (context.targetRect.height - screen.height) / 2;
    const double y0 = graphics::CTransformMatrix::transformPoint(
                          graphics::CTransformMatrix::inverse(context.matrix), graphics::CDoublePoint(0, row))
                          .y;
    const double span = m_spacer->getSize().height - 200 / aspect;
    // With an aspect of 2 the picture is 50 high, and a spacer of 350 leaves a span of 250. A row
    // of 75 at the picture's upper edge gives (75 + 50) / 250 = 0.5. For a duration of 30 that is
    // time 15 in opening credits and 585 in closing credits of a show of 600. A span of 0 or less
    // counts as the start.
    const double f = span > 0 ? (y0 + 100 / aspect) / span : 0;
    double time = 0;
    if (m_description && m_description->getPosition() == CCreditsWizardResult::kBegin) {
        time = std::max(0.0, f * duration);
    } else if (m_description && m_description->getPosition() == CCreditsWizardResult::kEnd) {
        time = std::max(0.0, length - duration + f * duration);
    }
    return std::min(time, length);
}

// Paints the pass that belongs to the painter's id. The picture area is centred in the view and
// does not scroll with the document, so the credits move across it.
void CEditScrollingPage::paintEditorLayer(std::int32_t painterId, graphics::components::IView*,
                                          graphics::CPaintContext& context)
{
    const double aspect = creditsPageAspect();
    const graphics::CDoubleSize screen =
        graphics::CTransformMatrix::transformSize(context.matrix, graphics::CDoubleSize(100, 100 / aspect));
    const int sw = int(screen.width);
    const int sh = int(screen.height);
    const int width = int(context.targetRect.width);
    const int height = int(context.targetRect.height);
    wxDC& dc = *context.dc;
    if (painterId < 1) {
        if (!m_description) {
            return;
        }
        // Made when first needed and kept until a reset. If making it fails, the pointer stays
        // null and the next paint tries again.
        if (!m_backgroundBitmap) {
            if (m_description->getBackgroundType() != CCreditsWizardResult::kTransparent) {
                const std::unique_ptr<wxBitmap> picture = createBackgroundBitmap(
                    m_description->getBackgroundType(), aspect,
                    m_description->getBackgroundImage().GetFullPath(), m_description->getColour());
                if (picture && picture->IsOk()) {
                    m_backgroundBitmap = std::make_unique<wxBitmap>(scaledToScreen(*picture, screen));
                }
            } else if (!m_previewBusy && m_previewListener) {
                const std::unique_ptr<wxBitmap> frame =
                    m_previewListener->renderPreviewImage(transparentPreviewTime(context));
                if (frame && frame->IsOk()) {
                    m_backgroundBitmap = std::make_unique<wxBitmap>(scaledToScreen(*frame, screen));
                }
            }
        }
        if (m_backgroundBitmap) {
            // The shift of 8 to the left has to match the one in the frame's rectangle below, or
            // picture and frame come apart.
            dc.DrawBitmap(*m_backgroundBitmap, (width - sw) / 2 - 8, (height - sh) / 2);
        }
        return;
    }
    // Surrounds the picture by 16 on the left, top and right and by 62 below. A picture of 400 by
    // 225 in a view of 800 by 600 gives a frame at (176, 171) of 432 by 303.
    const wxRect frame((width - sw) / 2 - 16 - 8, (height - sh) / 2 - 16, sw + 32, sh + 78);
    const wxColour colour = getSkinManager()->getColour(0);
    const int upper = std::max(0, frame.y);
    if (upper > 0 && width > 0) {
        dc.DrawBitmap(m_upperBand.get(wxSize(width, upper), colour,
                                      [&] {
                                          // Opaque at the view's edge and thinning towards the
                                          // picture, so credits outside it look dimmed. In a band
                                          // of 130 rows the first 30 have alpha 255 and row 80 has
                                          // 177. A band of 30 rows or fewer is wholly opaque and
                                          // never reaches the division.
                                          return band(width, upper, colour, [upper](int row) {
                                              return row < kBandSolidRows
                                                         ? 255
                                                         : int(255 + double(row - kBandSolidRows) /
                                                                         (upper - kBandSolidRows) *
                                                                         (100 - 255));
                                          });
                                      }),
                      0, 0, true);
    }
    // The lower band starts behind the frame's bottom border, 64 above the frame's end: 171 + 303
    // - 64 = 410 in the example above, which leaves 190 rows in a view of 600.
    const int lowerTop = frame.y + frame.height - 64;
    const int lower = height - lowerTop;
    if (lower > 0 && width > 0) {
        dc.DrawBitmap(m_lowerBand.get(wxSize(width, lower), colour,
                                      [&] {
                                          // The upper band mirrored: alpha rises from 100 next to
                                          // the picture to 255 for the last 30 rows.
                                          return band(width, lower, colour, [lower](int row) {
                                              return row >= lower - kBandSolidRows
                                                         ? 255
                                                         : int(100 + double(row) / (lower - kBandSolidRows) *
                                                                         (255 - 100));
                                          });
                                      }),
                      0, lowerTop + 1, true);
    }
    // Drawn last, so the frame's borders lie over the ends of both bands.
    paintScreenFrame(dc, frame, m_screenFrame);
}

void CEditScrollingPage::onViewScrolled(graphics::components::CNotifyEvent&)
{
    // The other backgrounds look the same at every scroll position, so they are kept.
    if (!m_description || m_description->getBackgroundType() != CCreditsWizardResult::kTransparent) {
        return;
    }
    // Each scroll starts the half second anew, so a picture of the show is made after the view has
    // come to rest and not for every step.
    m_previewTimer.StartOnce(500);
    m_backgroundBitmap.reset();
    m_previewBusy = true;
}

// Clears the block before the repaint, since it is the background pass of that repaint that
// fetches the new picture.
void CEditScrollingPage::onPreviewTimer(wxTimerEvent&)
{
    m_backgroundBitmap.reset();
    m_previewBusy = false;
    m_editor->Refresh();
}

} // namespace halv::creditswizard
