/*
 * Lets the user set a motion by moving two rectangles over a picture, and converts them to x, y, z
 * values and back. initFromPicture prepares the aspect, bitmap, document and painter in that
 * order, runs the dialog and, on OK, reads the rectangles out. The rectangles themselves hold the
 * motion being edited: templates, swapping and same size move them through placeFrom, while the
 * preview and new templates read them through currentParams. Conversions measure against
 * getDocumentSize, so the aspect and the bitmap must not change while the rectangles are in use.
 */
#include "halv/KenBurnsDialog.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/GraphicScreenButton.h"
#include "graphics/components/GraphicScreenControl.h"
#include "halv/AppHelpers.h"
#include "halv/DialogKeys.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffectList.h"
#include "halv/PictureThumbnails.h"
#include "halv/SkinManager.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "orvo/Exceptions.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"

#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

namespace halv {

using projectdialogs::control;
using projectdialogs::localized;

namespace {

// Document units across. The thumbnail is asked for at the same width, so that it can be placed at
// its own pixel size.
constexpr int kDocumentWidth = 600;
// Width in pixels of the preview movie, independent of the editor's document.
constexpr int kRenderWidth = 640;
// Individual player controls of the preview.
constexpr std::int32_t kPreviewControls = 120;
// Out of 255: the picture outside the selected rectangle is dimmed but stays visible.
constexpr int kShadeAlpha = 140;

// White text on a box of the colour, text width + 8 wide.
void drawLabelBox(wxDC& dc, int x, int y, const wxSize& extent, const wxColour& colour, const wxString& label)
{
    dc.SetTextForeground(*wxWHITE);
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, extent.GetWidth() + 8, extent.GetHeight());
    dc.DrawText(label, x + 4, y);
}

// A sizer is made only for a container that has none, so a layout already set is kept. The border
// is 0, so wxALL in the flags adds no margin.
void addToContainer(wxWindow* container, wxWindow* child, int flags)
{
    wxSizer* sizer = container->GetSizer();
    if (!sizer) {
        sizer = new wxBoxSizer(wxVERTICAL);
        container->SetSizer(sizer);
    }
    sizer->Add(child, 1, flags, 0);
}

} // namespace

// --- CKenBurnsElement

void CKenBurnsDialog::CKenBurnsElement::setSize(const graphics::CDoubleSize& size)
{
    // The height passed in is ignored: at 16:9 a size of 320 x 50 becomes 320 x 180.
    graphics::CGraphicDummy::setSize(graphics::CDoubleSize(size.width, size.width / m_aspect));
}

// --- CKenBurnsEditor

CKenBurnsDialog::CKenBurnsEditor::CKenBurnsEditor(wxWindow* parent, CKenBurnsDialog* dialog)
    : CEditor(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0), m_dialog(dialog)
{
}

// Starts from the base class's answer and changes it only where one rectangle lies wholly inside
// the other and the point is in the inner one. Otherwise the outer rectangle could take the click
// and the inner one could not be dragged. Rectangles that merely overlap keep the base class's
// choice.
orvo::P<graphics::CGraphicElement> CKenBurnsDialog::CKenBurnsEditor::hitTest(double x, double y,
                                                                             graphics::CPaintContext& context,
                                                                             std::uint32_t mask)
{
    orvo::P<graphics::CGraphicElement> hit = CEditor::hitTest(x, y, context, mask);
    const orvo::P<CInitDocumentResult> start = m_dialog->getStartResult();
    const orvo::P<CInitDocumentResult> end = m_dialog->getEndResult();
    // The end rectangle is still missing while the document is being built.
    if (!start || !end)
        return hit;
    const orvo::P<CKenBurnsElement> startElement = start->getElement();
    const orvo::P<CKenBurnsElement> endElement = end->getElement();
    // Handles and screen controls keep their hits.
    if (hit && hit.get() != startElement.get() && hit.get() != endElement.get())
        return hit;
    // The bounding rectangles are in document units, while the point comes in screen coordinates.
    const graphics::CDoublePoint at = screenToDocument(graphics::CDoublePoint(x, y));
    const graphics::CDoubleRect s = startElement->getBoundingRect();
    const graphics::CDoubleRect e = endElement->getBoundingRect();
    auto contains = [](const graphics::CDoubleRect& r, double px, double py) {
        return px >= r.x && px <= r.x + r.width && py >= r.y && py <= r.y + r.height;
    };
    // Two opposite corners are enough, since both rectangles are parallel to the axes. Edges count
    // as inside.
    auto containsRect = [&](const graphics::CDoubleRect& outer, const graphics::CDoubleRect& inner) {
        return contains(outer, inner.x, inner.y) &&
               contains(outer, inner.x + inner.width, inner.y + inner.height);
    };
    const bool inStart = contains(s, at.x, at.y);
    const bool inEnd = contains(e, at.x, at.y);
    if (inStart || inEnd) {
        // With Start at 0, 0 of 600 x 337 and End at 100, 50 of 200 x 112, the point 150, 100
        // gives End. Equal rectangles contain each other; this test comes first, so End wins.
        if (containsRect(s, e) && inEnd)
            return endElement;
        if (containsRect(e, s) && inStart)
            return startElement;
    }
    return hit;
}

// --- CKenBurnsDialog

CKenBurnsDialog::CKenBurnsDialog(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "halv.KenBurnsDialog"))
        projectdialogs::missingResource("halv.KenBurnsDialog");

    auto* previewContainer = control<wxWindow>(this, "PreviewPanel");
    m_preview =
        new vantel::wx::preview::CVideoPlayerPreviewPanel(previewContainer, wxID_ANY, kPreviewControls);
    m_preview->close(true);
    m_preview->setBorderWidth(2);
    m_preview->setFrameDropEnabled(false);
    // As the listener, the dialog supplies the panel's movie through needsMovie.
    m_preview->setPlayerListener(this);
    m_preview->setAspectRatio(16.0 / 9.0);
    addToContainer(previewContainer, m_preview, wxEXPAND | wxALL);

    auto* editorContainer = control<wxWindow>(this, "EditorPanel");
    addToContainer(editorContainer, createEditor(editorContainer), wxEXPAND | wxALL);

    auto* listContainer = control<wxWindow>(this, "EffectsListPanel");
    m_templates = new CKenBurnsEffectList(listContainer, CKenBurnsEffectList::kId);
    addToContainer(listContainer, m_templates, wxEXPAND);

    control<wxStaticBitmap>(this, "TopLeftIcon")
        ->SetBitmap(projectdialogs::skinBitmap("32x32_kenburns_settings.png"));
    control<wxStaticText>(this, "FirstTextLabel")
        ->SetLabel(localized("halv.CKenBurnsDialog.firstlabel", "Edit KenBurns effect"));
    control<wxStaticText>(this, "SecondTextLabel")
        ->SetLabel(localized("halv.CKenBurnsDialog.secondlabel",
                             "In this window you can adjust the KenBurns effect of the image."));
    SetTitle(localized("halv.CKenBurnsDialog.title", "Edit KenBurns effect"));

    // Kept out of the document, so it is no element that could be hit or selected there;
    // paintRectangleLabels sets its ends and paints it.
    m_arrow = graphics::CGraphicArrow::create();
    auto* arrow = static_cast<graphics::CGraphicArrow*>(m_arrow.get());
    arrow->setPen(wxPen(wxColour(0, 255, 0), 2));
    arrow->setBrush(wxBrush(wxColour(0, 255, 0)));

    // These ids are made from the resource's names and are not wxID_OK and wxID_CANCEL, so
    // wxDialog's own handling does not end the dialog and the handlers here must.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, XRCID("OkButton"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, XRCID("CancelButton"));
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onHelp, this, XRCID("HelpButton"));
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onDeleteTemplate, this, XRCID("DeleteTemplateButton"));
    Bind(wxEVT_UPDATE_UI, &CKenBurnsDialog::onUpdateDeleteTemplate, this, XRCID("DeleteTemplateButton"));
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CKenBurnsDialog::onTemplateActivated, this, CKenBurnsEffectList::kId);
    // These three ids belong to the screen buttons that createEditor lays over the picture, not to
    // controls of the resource.
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onSwap, this, kIdSwap);
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onSameSize, this, kIdSameSize);
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onAddToTemplates, this, kIdAddToTemplates);
    closeOnEscape(this, FindWindow(XRCID("CancelButton")));
    Layout();
}

CKenBurnsDialog::~CKenBurnsDialog()
{
    // The members, the painter among them, are destroyed before the wxWindow base destroys the
    // editor as a child window. Its layers and document are taken off now, while the dialog they
    // call back into is still whole.
    if (m_editor) {
        m_editor->removeAllLayers();
        m_editor->setDocument(nullptr);
    }
}

CKenBurnsDialog::CKenBurnsEditor* CKenBurnsDialog::createEditor(wxWindow* parent)
{
    using graphics::components::CGraphicScreenButton;
    using graphics::components::CGraphicScreenControl;
    m_editor = new CKenBurnsEditor(parent, this);
    m_editor->setLocked(false);
    const orvo::P<CSkinManager>& skin = getSkinManager();
    m_editor->setBackground(graphics::CGradient(skin->getColour(kSkinEditorGradientFrom),
                                                skin->getColour(kSkinEditorGradientTo), 1));
    // No rotate handle: x, y and z describe an upright window and have no place for an angle.
    m_editor->clearViewFlags(graphics::components::CEditor::kOptionToolTips |
                             graphics::components::CEditor::kOptionRotateHandle |
                             graphics::components::CEditor::kOptionContextMenu);

    const orvo::P<graphics::components::CGraphicScreenControls> controls =
        graphics::components::CGraphicScreenControls::create();
    struct Button {
        int id;
        const char* key;
        const char* text;
        std::int32_t contentIndex;
        std::int32_t anchor;
    } const buttons[] = {
        {kIdSwap, "halv.CKenBurnsDialog.switchfromto", "Swap start and end rectangles", 4,
         CGraphicScreenControl::kAnchorLeft | CGraphicScreenControl::kAnchorTop},
        {kIdSameSize, "halv.CKenBurnsDialog.makesamesize", "Make rectangles same size", 6,
         CGraphicScreenControl::kAnchorRight | CGraphicScreenControl::kAnchorTop},
        {kIdAddToTemplates, "halv.CKenBurnsDialog.addtotemplate", "Add to templates", 10,
         CGraphicScreenControl::kAnchorRight | CGraphicScreenControl::kAnchorBottom},
    };
    for (const Button& entry : buttons) {
        const orvo::P<CGraphicScreenButton> button =
            orvo::createObject<CGraphicScreenButton>(this, entry.id, 0);
        button->setText(localized(entry.key, entry.text));
        // Fitted to its text before the size is read, because the offsets below depend on it.
        button->fitSize(this, -1, -1);
        button->setOpacity(255);
        button->setContentIndex(entry.contentIndex);
        button->setAnchor(entry.anchor);
        const graphics::CDoubleSize size = button->getSize();
        // Offsets at the right and bottom edges are negative: a button 80 wide that is anchored
        // right gets x = -84 and so keeps a gap of 4.
        const double x = (entry.anchor & CGraphicScreenControl::kAnchorRight) ? -size.width - 4 : 4;
        const double y = (entry.anchor & CGraphicScreenControl::kAnchorBottom) ? -size.height - 4 : 4;
        button->setTopLeft(graphics::CDoublePoint(x, y));
        controls->addControl(button.get());
    }
    m_editor->addControlsLayer(99, controls.get(), false);
    m_editor->setShowStatusLine(false);
    return m_editor;
}

// At 16:9 this gives 600 x 337, and with a bitmap 400 high 711 x 400. The result follows m_aspect
// and m_bitmap at the time of the call, so rectangles and values agree only while both stay the
// same.
void CKenBurnsDialog::getDocumentSize(int& width, int& height) const
{
    width = kDocumentWidth;
    height = int(kDocumentWidth / m_aspect);
    if (m_bitmap.IsOk() && m_bitmap.GetHeight() > height) {
        height = m_bitmap.GetHeight();
        width = int(height * m_aspect);
    }
}

orvo::P<CKenBurnsDialog::CInitDocumentResult> CKenBurnsDialog::initDocument()
{
    int width = 0, height = 0;
    getDocumentSize(width, height);
    const graphics::CDoubleRect box(0, 0, width, height);
    orvo::P<graphics::CGraphicDocument> document = m_editor->getDocument();
    // Only the first call builds the document; a later one finds it and adds just its own
    // rectangle.
    if (!document) {
        document = graphics::CGraphicDocument::create();
        const orvo::P<graphics::CGraphicElement> background = graphics::CGraphicImage::create();
        // A new wxImage is black. Stretched over the whole document, it forms the bars beside a
        // picture that does not fill it.
        static_cast<graphics::CGraphicImage*>(background.get())->setBitmap(wxBitmap(wxImage(10, 10)));
        background->setSize(width, height);
        background->setCenter(width / 2.0, height / 2.0);
        background->setSelectable(false);
        document->addElement(background);
        if (m_bitmap.IsOk()) {
            const orvo::P<graphics::CGraphicElement> picture = graphics::CGraphicImage::create();
            static_cast<graphics::CGraphicImage*>(picture.get())->setBitmap(m_bitmap);
            // At its own pixel size and centred, not stretched: a picture of 450 x 337 in 600 x
            // 337 leaves 75 on either side.
            picture->setSize(m_bitmap.GetWidth(), m_bitmap.GetHeight());
            picture->setCenter(width / 2.0, height / 2.0);
            picture->setSelectable(false);
            document->addElement(picture);
        }
        document->setContentBox(box);
        m_editor->setDocument(document.get());
    }
    const orvo::P<CKenBurnsElement> element =
        orvo::createObject<CKenBurnsElement>(getApp()->getAspectRatioValue());
    // Limits how far the user can zoom in: 120 is the least width in a document 600 wide.
    element->setMinimumSize(graphics::CDoubleSize(width / 5.0, height / 5.0));
    element->setCenter(width / 2.0, height / 2.0);
    // Covers the whole document until valuesToElement places it.
    element->setSize(width, height);
    element->setFlags(0x808);
    element->orFlags(0x11);
    document->addElement(orvo::P<graphics::CGraphicElement>(element.get()));
    document->setContentBox(box);
    m_editor->setDocument(document.get());
    m_editor->setCropRect(box);
    return orvo::createObject<CInitDocumentResult>(element.get(), m_editor);
}

// The document size goes into the conversion with the rectangle, so it must still be the one the
// rectangle was placed in.
void CKenBurnsDialog::elementToValues(const CInitDocumentResult* result, double& x, double& y,
                                      double& z) const
{
    int width = 0, height = 0;
    getDocumentSize(width, height);
    const graphics::CDoubleRect r = result->getElement()->getBoundingRect();
    kenBurnsParamsFromRectangle(width, height, r.x, r.y, r.width, r.height, x, y, z);
}

void CKenBurnsDialog::valuesToElement(const CInitDocumentResult* result, double x, double y, double z)
{
    int width = 0, height = 0;
    getDocumentSize(width, height);
    graphics::CDoubleRect r = kenBurnsRectangleFromParams(width, height, x, y, z);
    // Moves the rectangle inside without changing its size: in a document 600 wide, x -20 becomes
    // 0, and x 400 with a width of 300 becomes 300. The right and bottom checks run last and
    // decide for a rectangle larger than the document. Values that point outside therefore do not
    // come back unchanged from elementToValues.
    if (r.x < 0)
        r.x = 0;
    if (r.y < 0)
        r.y = 0;
    if (r.x + r.width > width)
        r.x = width - r.width;
    if (r.y + r.height > height)
        r.y = height - r.height;
    const orvo::P<CKenBurnsElement> element = result->getElement();
    element->setSize(r.width, r.height);
    element->setCenter(r.x + r.width / 2, r.y + r.height / 2);
    // The handles belong to the bounds the rectangle had before the move.
    m_editor->rebuildHandles();
    m_editor->Refresh(false);
}

// Both results must exist, as they are used without a check; initFromPicture sets them before it
// shows the dialog.
void CKenBurnsDialog::rectanglesToParams(CKenBurnsParams* params) const
{
    double x = 0, y = 0, z = 0;
    elementToValues(m_start.get(), x, y, z);
    params->setStart(x, y, z);
    elementToValues(m_end.get(), x, y, z);
    params->setEnd(x, y, z);
}

// A new object for each call, holding the rectangles as they are now, so a caller can move them
// while reading from it.
orvo::P<CKenBurnsParams> CKenBurnsDialog::currentParams() const
{
    const orvo::P<CKenBurnsParams> params = CKenBurnsParams::create(kKenBurnsCustom);
    rectanglesToParams(params.get());
    return params;
}

// The order matters: the aspect and the bitmap fix the document size, initDocument needs that
// size, and placeFrom needs both rectangles. On Cancel the caller's params stay as they were.
bool CKenBurnsDialog::initFromPicture(const wxFileName& picture, double duration, double rotation,
                                      double aspect, const orvo::P<CKenBurnsParams>& params)
{
    CentreOnParent(wxBOTH);
    // Zero, negative, infinite and NaN aspects fall back to 16:9; NaN already fails the first
    // comparison.
    m_aspect = aspect > 0 && std::isfinite(aspect) ? aspect : 16.0 / 9.0;
    m_picture = picture;
    m_rotation = rotation;
    m_duration = duration;
    m_preview->setAspectRatio(m_aspect);
    PictureWithDate thumbnail =
        loadPictureThumbnailWithDate(picture, rotationDegreesFromRadians(rotation), kDocumentWidth, m_aspect);
    // Without a usable thumbnail m_bitmap stays as it is; when it is empty, the document shows the
    // background alone and the dialog still opens.
    if (thumbnail.bitmap && thumbnail.bitmap->IsOk())
        m_bitmap = *thumbnail.bitmap;
    m_start = initDocument();
    m_end = initDocument();
    m_editor->getModifiedHub()->connect(this, &CKenBurnsDialog::onRectanglesChanged);
    // The painter hands the painting of its layer back to this dialog's paintEditorLayer.
    m_painter = CEditorPainter::create(this, -1);
    m_editor->addPainterLayer(1, m_painter.get());
    placeFrom(*params, false, false);
    const bool ok = ShowModal() == wxID_OK;
    // Read before the bitmap is dropped below: with a bitmap 400 high the document is 711 x 400,
    // but without it getDocumentSize would say 600 x 337 and the values would come out wrong.
    if (ok)
        rectanglesToParams(params.get());
    m_preview->stop();
    m_bitmap = wxBitmap();
    return ok;
}

// Takes its numbers from params and not from the rectangles, which it changes one after the other.
// When both flags are set, swap wins and sameSize has no effect.
void CKenBurnsDialog::placeFrom(const CKenBurnsParams& params, bool swap, bool sameSize)
{
    if (swap) {
        valuesToElement(m_start.get(), params.getEndX(), params.getEndY(), params.getEndZ());
        valuesToElement(m_end.get(), params.getStartX(), params.getStartY(), params.getStartZ());
    } else {
        valuesToElement(m_start.get(), params.getStartX(), params.getStartY(), params.getStartZ());
        // The z value sets the rectangle's size, so with Start's z the end rectangle becomes as
        // large as Start's. Its own x and y still place it, before valuesToElement pulls it inside
        // the document.
        valuesToElement(m_end.get(), params.getEndX(), params.getEndY(),
                        sameSize ? params.getStartZ() : params.getEndZ());
    }
}

void CKenBurnsDialog::onRectanglesChanged(graphics::components::CNotifyEvent&)
{
    // A movie already loaded still shows the rectangles as they were.
    m_preview->stop();
}

void CKenBurnsDialog::onHelp(wxCommandEvent&)
{
    getApp()->showHelpTopic("halv_CKenBurnsDialog");
}

void CKenBurnsDialog::onTemplateActivated(wxListEvent&)
{
    // This is -1 when no row is selected.
    const long row = m_templates->GetFirstSelected();
    if (row < 0 || row >= m_templates->getCount())
        return;
    placeFrom(*m_templates->getParams(row), false, false);
    m_preview->stop();
}

void CKenBurnsDialog::onUpdateDeleteTemplate(wxUpdateUIEvent& event)
{
    // Built-in templates cannot be deleted, so the button is enabled for a user's row only.
    event.Enable(m_templates->isUserTemplate(m_templates->GetFirstSelected()));
}

void CKenBurnsDialog::onDeleteTemplate(wxCommandEvent&)
{
    const long row = m_templates->GetFirstSelected();
    // Checked again because update events come in idle time, and the button may still be enabled
    // for the row selected before.
    if (m_templates->isUserTemplate(row))
        m_templates->removeTemplate(row);
}

void CKenBurnsDialog::onAddToTemplates(wxCommandEvent&)
{
    // Made on the heap and ended with Destroy, as wxWidgets wants it for top-level windows. The
    // catch does the same when askName throws, then lets the exception go on.
    auto* dialog = new CKenBurnsNameDialog(this);
    wxString name;
    bool ok = false;
    try {
        ok = dialog->askName(name);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    // The rectangles are read only once a name was accepted; a cancelled dialog leaves the list
    // alone.
    if (ok)
        m_templates->addUserTemplate(name, currentParams().get());
}

void CKenBurnsDialog::onSwap(wxCommandEvent&)
{
    // currentParams has taken the values of both rectangles before the first one moves. Reading
    // them in turn from the rectangles would put both in the same place.
    placeFrom(*currentParams(), true, false);
    m_preview->stop();
    m_editor->Refresh();
}

void CKenBurnsDialog::onSameSize(wxCommandEvent&)
{
    // Start is the model: it keeps its size and End takes that size over.
    placeFrom(*currentParams(), false, true);
    m_preview->stop();
    m_editor->Refresh();
}

void CKenBurnsDialog::paintEditorLayer(std::int32_t, graphics::components::IView* view,
                                       graphics::CPaintContext& context)
{
    paintRectangleLabels(view, context);
}

void CKenBurnsDialog::paintRectangleLabels(graphics::components::IView*, graphics::CPaintContext& context)
{
    // A repaint can come before both rectangles exist.
    if (!m_start || !m_end)
        return;
    const orvo::P<CKenBurnsElement> start = m_start->getElement();
    const orvo::P<CKenBurnsElement> end = m_end->getElement();
    const wxString startLabel = localized("halv.CKenBurnsDialog.start", "Start");
    const wxString endLabel = localized("halv.CKenBurnsDialog.end", "End");
    const bool startSelected = m_editor->isSelected(start.get());
    const bool endSelected = m_editor->isSelected(end.get());
    // The selected rectangle is painted last, because its shade darkens the page outside it, the
    // other rectangle and label included. With nothing selected, End lies on top. When both are
    // selected, both cast a shade and Start comes last.
    if (startSelected) {
        paintRectangle(context, end.get(), *wxRED, endLabel, endSelected);
        paintRectangle(context, start.get(), *wxGREEN, startLabel, true);
    } else {
        paintRectangle(context, start.get(), *wxGREEN, startLabel, false);
        paintRectangle(context, end.get(), *wxRED, endLabel, endSelected);
    }
    auto* arrow = static_cast<graphics::CGraphicArrow*>(m_arrow.get());
    // Painted after both rectangles, so that no shade falls on the arrow.
    arrow->setEndPoints(start->getCenter(), end->getCenter());
    arrow->paint(context);
}

// The reference points into the cache, and its content changes when a later call redraws the same
// slot. Text without height gives an invalid bitmap, which the caller tests with IsOk.
const wxBitmap& CKenBurnsDialog::labelBox(wxDC& dc, const wxColour& colour, const wxString& label)
{
    // The first label to come takes slot 0 and any other goes to slot 1, which is enough for Start
    // and End. Should both texts be the same, they share slot 0, and their different colours have
    // it drawn again at each change.
    LabelBox& cached = m_labelBoxes[m_labelBoxes[0].label.empty() || m_labelBoxes[0].label == label ? 0 : 1];
    if (cached.label != label || cached.colour != colour || !(cached.font == dc.GetFont())) {
        cached.label = label;
        cached.colour = colour;
        cached.font = dc.GetFont();
        cached.bitmap = wxBitmap();
        const wxSize extent = dc.GetTextExtent(label);
        if (extent.GetHeight() > 0) {
            // Drawn over black and over white: pixels the box covers only
            // partly (its rounded corner) differ and stay transparent, so
            // the box drawn in place shows there.
            const int w = extent.GetWidth() + 8;
            const int h = extent.GetHeight();
            wxImage renders[2];
            for (int pass = 0; pass < 2; ++pass) {
                wxBitmap bitmap(w, h);
                {
                    // The inner block ends the memory DC, which releases the bitmap before it is
                    // converted to an image.
                    wxMemoryDC memory(bitmap);
                    memory.SetBackground(pass == 0 ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
                    memory.Clear();
                    memory.SetFont(cached.font);
                    drawLabelBox(memory, 0, 0, extent, colour, label);
                }
                renders[pass] = bitmap.ConvertToImage();
            }
            wxImage& image = renders[0];
            image.InitAlpha();
            const unsigned char* black = image.GetData();
            const unsigned char* white = renders[1].GetData();
            unsigned char* alpha = image.GetAlpha();
            // There is one alpha byte for three colour bytes: pixel 40 starts at byte 120. A pixel
            // counts as covered only when all three channels agree in both renders; there either
            // render holds the right colour, so the one over black can be kept.
            for (int i = 0; i < w * h; ++i) {
                const int at = 3 * i;
                const bool covered = black[at] == white[at] && black[at + 1] == white[at + 1] &&
                                     black[at + 2] == white[at + 2];
                alpha[i] = covered ? 255 : 0;
            }
            cached.bitmap = wxBitmap(image);
        }
    }
    return cached.bitmap;
}

// Draws the label and the outline on any DC, and the shade only for a selected rectangle on a
// memory DC. The context's matrix first maps the page and the box from document units to the view.
void CKenBurnsDialog::paintRectangle(graphics::CPaintContext& context, CKenBurnsElement* element,
                                     const wxColour& colour, const wxString& label, bool selected)
{
    if (!context.dc)
        return;
    int width = 0, height = 0;
    getDocumentSize(width, height);
    const graphics::CDoubleRect page =
        graphics::CTransformMatrix::transformRect(context.matrix, graphics::CDoubleRect(0, 0, width, height));
    const graphics::CDoubleRect box =
        graphics::CTransformMatrix::transformRect(context.matrix, element->getBoundingRect());
    // The type test for wxMemoryDC further down needs the DC beneath the effect wrapper.
    wxDC& dc = graphics::CEffectDC::unwrap(*context.dc);

    dc.SetPen(wxPen(colour, 1));
    double scaleX = 1, scaleY = 1;
    dc.GetUserScale(&scaleX, &scaleY);
    // Under a user scale the finished bitmap would be stretched, so the other branch lays the text
    // out directly.
    if (scaleX == 1 && scaleY == 1) {
        // Laying the text out is most of a repaint: the box with its text is
        // drawn once, then copied over the box drawn here.
        const wxBitmap& labelBitmap = labelBox(dc, colour, label);
        if (labelBitmap.IsOk()) {
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(int(box.x), int(box.y), labelBitmap.GetWidth(), labelBitmap.GetHeight());
            dc.DrawBitmap(labelBitmap, int(box.x), int(box.y), true);
        }
    } else {
        drawLabelBox(dc, int(box.x), int(box.y), dc.GetTextExtent(label), colour, label);
    }
    // With the label's brush still set, the rectangle would be filled and hide the picture.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(int(box.x), int(box.y), int(box.width), int(box.height));

    auto* memory = dynamic_cast<wxMemoryDC*>(&dc);
    if (!selected || !memory)
        return;
    graphics::CMemoryGCEffectDC shaded(*memory);
    const orvo::P<graphics::TEffectGraphicsContext> gc = graphics::TEffectGraphicsContext::create(shaded);
    gc->setBrush(wxBrush(wxColour(0, 0, 0, kShadeAlpha)));
    gc->setPen(*wxTRANSPARENT_PEN);
    const double left = box.x, right = box.x + box.width, top = box.y, bottom = box.y + box.height;
    const double pageRight = page.x + page.width, pageBottom = page.y + page.height;
    // Four bands that meet but do not overlap, since a strip covered twice would be darker. For a
    // page of 600 x 337 and a box at 100, 50 of 200 x 112, the upper band spans x 100 to 300 and y
    // 0 to 50, the lower one the same x and y 162 to 337; the left one spans x 0 to 100 and the
    // right one x 300 to 600, both over the full height.
    graphics::fillRectangleBetween(*gc, left, page.y, right, top);
    graphics::fillRectangleBetween(*gc, left, bottom, right, pageBottom);
    graphics::fillRectangleBetween(*gc, page.x, page.y, left, pageBottom);
    graphics::fillRectangleBetween(*gc, right, page.y, pageRight, pageBottom);
    // A graphics context may hold drawing back; it has to reach the DC before the next rectangle
    // or the arrow is drawn.
    gc->getGraphicsContext()->Flush();
}

// A null panel stands for the dialog's own one. The result is true even when the renderer refuses
// the movie, so it tells only that a load was tried.
bool CKenBurnsDialog::updatePreview(vantel::wx::preview::CwxPreviewPanel* panel)
{
    const orvo::P<CKenBurnsParams> params = currentParams();
    // The same picture is written twice with a fresh writer each time, and the other kind of track
    // is reset: audio for the video text, video for the audio text. The writer gets the picture's
    // file, not the editor's thumbnail, so the rotation has to go with it.
    auto text = [&](bool video) {
        CTracklistSlideshowXmlWriter writer(false, *wxWHITE, false);
        writer.addPicture(m_picture, m_duration, 0, m_duration, m_rotation, *wxWHITE, true, false, false,
                          params.get());
        if (video)
            writer.resetAudioTracklist(true);
        else
            writer.resetVideoTracklist(true);
        return writer.getInfileText();
    };
    const wxString videoText = text(true);
    const wxString audioText = text(false);
    const wxString animations = filePathToStoredText(getApp()->getAnimationsFolder().GetFullPath());
    const wxString filters = filePathToStoredText(getApp()->getFilterFolder().GetFullPath());
    // Halving and doubling in integers makes the height even: an aspect of 1.85 gives 345 and then
    // 344.
    const int height = (int(kRenderWidth / m_aspect) / 2) * 2;
    try {
        (panel ? panel : m_preview)
            ->loadFromInfileXml(videoText, audioText, wxSize(kRenderWidth, height), filters, animations,
                                wxString(), 0);
    } catch (const orvo::CError&) {
        // The renderer refused the movie: the panel stays stopped.
        getApp()->logError("CKenBurnsDialog: the preview did not load");
    }
    return true;
}

} // namespace halv
