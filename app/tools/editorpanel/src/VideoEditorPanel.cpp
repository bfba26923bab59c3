#include "halv/VideoEditorPanel.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "wxutil/StringLocalizer.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace halv {

namespace {

constexpr int kPictureAreaId = wxID_ANY;

// The application's preview rectangle; the window's own size when the
// display answers no aspect.
graphics::CDoubleRect previewRectangle()
{
    return getApp()->getPreviewRectangle();
}

} // namespace

orvo::P<graphics::components::COperation>
IVideoEditorPanelEditorListenerBridge::createEditorEditOperation(graphics::CGraphicElement*, bool&)
{
    return nullptr;
}

// --- CVideoEditorPanel

CVideoEditorPanel::CVideoEditorPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_controlBar = new wxPanel(this, wxID_ANY);
    m_controlBar->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    sizer->Add(m_controlBar, 0, wxEXPAND);
    m_pictureArea =
        new wxPanel(this, kPictureAreaId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "BitmapPanel");
    sizer->Add(m_pictureArea, 1, wxEXPAND);
    SetSizer(sizer);

    m_transitionButton =
        new wxButton(m_controlBar, CSlideshowVideoEditorPanelEditor::kIdChangeTransition,
                     wxutil::localizeToWxString("halv.CSlideshowVideoEditorPanelEditor.edittransition",
                                                "Change Transition"));
    m_controlBar->GetSizer()->AddStretchSpacer(1);
    m_controlBar->GetSizer()->Add(m_transitionButton, 0, wxALL, 2);
    m_transitionButton->Hide();
}

CVideoEditorPanel::~CVideoEditorPanel() = default;

wxWindow* CVideoEditorPanel::getControlBar() const
{
    return m_controlBar;
}

void CVideoEditorPanel::setView(graphics::components::CView* view)
{
    m_view = view;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(view, 1, wxEXPAND | wxALL, 0);
    m_pictureArea->SetSizer(sizer);
    m_pictureArea->Layout();
}

void CVideoEditorPanel::setPosition(double time)
{
    abortCutSearch();
    m_position = time < 0 ? 0 : time;
    renderCurrentFrame();
}

void CVideoEditorPanel::findPreviousCut()
{
    finishCutSearch();
}

void CVideoEditorPanel::findNextCut()
{
    finishCutSearch();
}

void CVideoEditorPanel::abortCutSearch() {}

void CVideoEditorPanel::finishCutSearch()
{
    // No scene-cut detector here: the search ends where it started.
    const double time = m_position;
    if (m_view) {
        m_view->setShowStatusLine(false);
    }
    setPosition(time);
    if (m_finishListener) {
        m_finishListener->onCutDetectionFinished(time);
    }
}

void CVideoEditorPanel::setBackgroundColour(bool automatic, const wxColour& colour)
{
    m_automaticColour = automatic;
    m_backgroundColour = colour;
}

void CVideoEditorPanel::setTransitionValue(std::int32_t value)
{
    m_transitionValue = value;
    m_transitionButton->Show(value != 0);
    m_controlBar->Layout();
}

void CVideoEditorPanel::setTransitionIcon(const wxBitmap* icon)
{
    if (icon && icon->IsOk()) {
        m_transitionButton->SetBitmap(*icon);
    }
    setTransitionValue(icon ? 1 : 0);
}

bool CVideoEditorPanel::isTransitionControlShown() const
{
    return m_transitionButton->IsShown();
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newText()
{
    return nullptr;
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newImage()
{
    return nullptr;
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanel::newShape()
{
    return nullptr;
}

void CVideoEditorPanel::showDocument(graphics::CGraphicDocument* document)
{
    if (!m_view) {
        return;
    }
    orvo::P<graphics::CGraphicDocument> shown(document);
    if (!shown) {
        shown = graphics::CGraphicDocument::create();
    }
    shown->setContentBox(previewRectangle());
    m_view->setDocument(shown.get());
}

graphics::CGraphicDocument* CVideoEditorPanel::getOverlayDocument() const
{
    return m_view ? m_view->getDocument().get() : nullptr;
}

void CVideoEditorPanel::showPicture(const wxBitmap* bitmap)
{
    if (!m_view) {
        return;
    }
    m_view->removeAllLayers();
    m_pictureDocument = nullptr;
    if (!bitmap || !bitmap->IsOk()) {
        return;
    }
    const graphics::CDoubleRect area = previewRectangle();
    m_pictureDocument = graphics::CGraphicDocument::create();
    m_pictureDocument->setContentBox(area);
    orvo::P<graphics::CGraphicElement> image = graphics::CGraphicImage::create();
    static_cast<graphics::CGraphicImage*>(image.get())->setBitmap(*bitmap);
    image->setSize(area.width, area.height);
    image->setCenter(area.x + area.width / 2, area.y + area.height / 2);
    image->setSelectable(false);
    m_pictureDocument->addElement(image);
    m_view->addContentLayer(-1, m_pictureDocument.get(), nullptr, false);
}

void CVideoEditorPanel::update()
{
    renderCurrentFrame();
}

void CVideoEditorPanel::renderCurrentFrame()
{
    if (m_currentItems.empty()) {
        showPicture(nullptr);
        showDocument(nullptr);
        return;
    }
    const std::unique_ptr<wxBitmap> frame =
        renderFrameAtTime(m_currentItems, m_position, nullptr, m_backgroundEnabled, m_automaticColour,
                          m_castShadows, m_backgroundColour);
    if (frame) {
        showPicture(frame.get());
        showDocument(nullptr);
    }
}

// --- CVideoEditorPanelEditor

// Hands the editor's listener and painter calls to the frame's bridge.
class CVideoEditorPanelEditor::CBridge : public orvo::CObject,
                                         public graphics::components::IEditorListener,
                                         public graphics::components::IPainter {
public:
    explicit CBridge(IVideoEditorPanelEditorListenerBridge* target) : m_target(target) {}

    void paint(graphics::components::IView* view, graphics::CPaintContext& context) override
    {
        m_target->paintEditorOverlay(view, context);
    }
    void appendInsertMenuItems(wxMenu* menu) override { m_target->appendEditorInsertMenuItems(menu); }
    void appendContextMenuItems(wxMenu* menu) override { m_target->addElementMenuItems(menu); }
    void onElementAdded(graphics::CGraphicElement* element) override
    {
        m_target->onEditorElementAdded(element);
    }
    bool onBeforeOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override
    {
        return m_target->onEditorOperation(operation, undoing, redoing);
    }
    void onAfterOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override
    {
        m_target->onEditorAfterOperation(operation, undoing, redoing);
    }
    orvo::P<graphics::components::COperation> createEditOperation(graphics::CGraphicElement* element,
                                                                  bool& handled) override
    {
        return m_target->createEditorEditOperation(element, handled);
    }
    void onSelectionChanged() override { m_target->onEditorSelectionChanged(); }
    void onDragStarted() override {}
    void onFolderChosen(int kind, const wxFileName& folder) override
    {
        m_target->onEditorFolderChosen(kind, folder);
    }

private:
    IVideoEditorPanelEditorListenerBridge* m_target;
};

CVideoEditorPanelEditor::CVideoEditorPanelEditor(wxWindow* parent,
                                                 IVideoEditorPanelEditorListenerBridge* bridge)
    : CVideoEditorPanel(parent)
{
    m_editor = new graphics::components::CEditor(getPictureArea(), wxID_ANY);
    m_editor->setLocked(false);
    m_editor->clearViewFlags(0x18002);
    m_editor->setViewFlags(0x20000000);
    setView(m_editor);
    if (bridge) {
        m_bridge = orvo::createObject<CBridge>(bridge);
        m_editor->setEditorListener(m_bridge.get());
        m_editor->setOverlayPainter(m_bridge.get());
    }
}

CVideoEditorPanelEditor::~CVideoEditorPanelEditor()
{
    // The editor is a child window and outlives this destructor's body.
    m_editor->setEditorListener(nullptr);
    m_editor->setOverlayPainter(nullptr);
}

void CVideoEditorPanelEditor::clearSelection()
{
    m_editor->clearSelection(true);
}

std::int32_t CVideoEditorPanelEditor::getSelectionCount() const
{
    return m_editor->getSelectionCount();
}

void CVideoEditorPanelEditor::selectSubtitle(CTrackListBoxSubtitleItem* subtitle)
{
    graphics::CGraphicContainer* document = m_editor->getDocument().get();
    if (!document || !subtitle) {
        return;
    }
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element->getUserObject() == static_cast<orvo::IBase*>(subtitle)) {
            m_editor->select(element.get(), false);
        }
    }
    m_editor->Refresh(false);
}

std::int32_t CVideoEditorPanelEditor::markSelectedSubtitles()
{
    const std::int32_t count = m_editor->getSelectionCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orvo::IBase* owner = m_editor->getSelectedElement(i)->getUserObject();
        if (owner) {
            orvo::checkedCast<CTrackListBoxSubtitleItem>(owner)->setEditorSelected(true);
        }
    }
    return count;
}

orvo::P<CTrackListBoxSubtitleItem> CVideoEditorPanelEditor::getSelectedSubtitle(std::int32_t index) const
{
    orvo::IBase* owner = m_editor->getSelectedElement(index)->getUserObject();
    return orvo::P<CTrackListBoxSubtitleItem>(orvo::checkedCast<CTrackListBoxSubtitleItem>(owner));
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newText()
{
    return m_editor->addText(-1, -1, true, wxString());
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newImage()
{
    return m_editor->addImage(-1, -1, true, wxNullBitmap);
}

orvo::P<graphics::CGraphicElement> CVideoEditorPanelEditor::newShape()
{
    return m_editor->addShape(-1, -1, true, 0, nullptr);
}

void CVideoEditorPanelEditor::showDocument(graphics::CGraphicDocument* document)
{
    CVideoEditorPanel::showDocument(document);
    m_editor->clearHistory();
}

void CVideoEditorPanelEditor::showPicture(const wxBitmap* bitmap)
{
    CVideoEditorPanel::showPicture(bitmap);
    if (bitmap) {
        m_editor->clearHistory();
    }
}

// --- CSlideshowVideoEditorPanelEditor

CSlideshowVideoEditorPanelEditor::CSlideshowVideoEditorPanelEditor(
    wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge)
    : CVideoEditorPanelEditor(parent, bridge)
{
    wxWindow* bar = getControlBar();
    wxSizer* sizer = bar->GetSizer();
    struct Button {
        int id;
        const char* key;
        const char* text;
    };
    const Button buttons[] = {
        {kIdNewText, "halv.CSlideshowVideoEditorPanelEditor.newtext", "New text"},
        {kIdNewImage, "halv.CSlideshowVideoEditorPanelEditor.newimage", "New image"},
        {kIdNewShape, "halv.CSlideshowVideoEditorPanelEditor.newshape", "New shape"},
    };
    std::size_t at = 0;
    for (const Button& button : buttons) {
        sizer->Insert(at++, new wxButton(bar, button.id, wxutil::localizeToWxString(button.key, button.text)),
                      0, wxALL, 2);
    }
    m_rotateLeft = new wxButton(bar, kIdRotateLeft, wxutil::localizeToWxString("halv.rotate.left", "<"),
                                wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_rotateRight = new wxButton(bar, kIdRotateRight, wxutil::localizeToWxString("halv.rotate.right", ">"),
                                 wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    sizer->Insert(at++, m_rotateLeft, 0, wxALL, 2);
    sizer->Insert(at++, m_rotateRight, 0, wxALL, 2);
    m_rotateLeft->Hide();
    m_rotateRight->Hide();
    bar->Bind(wxEVT_BUTTON, &CSlideshowVideoEditorPanelEditor::onNewElement, this, kIdNewText, kIdNewShape);
    bar->Layout();
}

CSlideshowVideoEditorPanelEditor::~CSlideshowVideoEditorPanelEditor() = default;

void CSlideshowVideoEditorPanelEditor::onNewElement(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kIdNewText:
        newText();
        break;
    case kIdNewImage:
        newImage();
        break;
    case kIdNewShape:
        newShape();
        break;
    default:
        event.Skip();
        break;
    }
}

void CSlideshowVideoEditorPanelEditor::showScreenButtons(bool show)
{
    m_screenButtonsShown = show;
    m_rotateLeft->Show(show);
    m_rotateRight->Show(show);
    getControlBar()->Layout();
}

int CSlideshowVideoEditorPanelEditor::showThirdScreenControl(bool)
{
    return 0;
}

wxPoint CSlideshowVideoEditorPanelEditor::getPopupPosition() const
{
    wxWindow* button = FindWindow(kIdChangeTransition);
    if (!button) {
        return wxPoint(0, 0);
    }
    const wxRect rect = button->GetRect();
    return ScreenToClient(button->GetParent()->ClientToScreen(wxPoint(rect.x, rect.y + rect.height)));
}

} // namespace halv
