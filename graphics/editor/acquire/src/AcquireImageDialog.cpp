/*
 * Runs a modal dialog that turns a picture from one of several sources into a bitmap the caller
 * can use. The sources meet in setAcquiredBitmap, which replaces the current picture and builds a
 * fresh preview document of picture plus crop frame; getResultBitmap reads that frame back after
 * the modal loop and cuts the picture by it. Downloads run in CDownload on a worker thread while
 * the GUI thread keeps turning the event loop, and the two share only atomic counters and a signal
 * that is set last. Because scans and downloads turn the loop too, the dialog can be ended in the
 * middle of them: endWith raises the abort signal and m_closing first and ends the modal loop
 * afterwards.
 */
#include "graphics/components/AcquireImageDialog.h"

#include "LoopTurns.h"

#include "common/dialog/wx/StatusDialog.h"
#include "graphics/Clipboard.h"
#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/TransformMatrix.h"
#include "graphics/WXError.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/RecentImagesList.h"
#include "graphics/components/RecentImagesManager.h"
#include "graphics/components/ScanManager.h"
#include "orvo/Exceptions.h"
#include "orvo/Signal.h"
#include "orvo/StreamAccess.h"
#include "orvo/Thread.h"
#include "orvo/URI.h"
#include "orvo/net/CHTTPInStream.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace graphics::components {

namespace {

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

// English texts translated by their wording.
wxString translated(const char* text)
{
    // The lookup key is the English wording itself behind "id:", so editing a text passed here
    // also changes the key it is looked up by.
    return wxutil::localizeToWxString(orvo::String("id:") + orvo::String(text), text);
}

// Throws both when the name is missing and when the control has another type, so the members
// filled from it are not null once a constructor is through, and the code after it uses them
// unchecked.
template <class T> T* findControl(wxWindow* dialog, const char* owner, const char* name)
{
    auto* control = dynamic_cast<T*>(dialog->FindWindow(XRCID(name)));
    if (!control) {
        throw wxutil::CWXError(wxString(owner) + ": the resource has no control " + name);
    }
    return control;
}

// F1 sends the help button's own id as its command. Both dialogs call this only when a help
// handler exists, so without one the key stays unassigned.
void installF1(wxWindow* dialog, wxButton* help)
{
    wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, help->GetId());
    dialog->SetAcceleratorTable(wxAcceleratorTable(1, &f1));
}

// One download: the worker alone touches the stream; the GUI thread reads
// the counters and, once `done` is set, the outcome.
class CDownload : public orvo::CObject {
public:
    // Builds a CURI object of its own for the worker, because the caller may give up on the
    // download and release its address while the worker is still running.
    explicit CDownload(const orvo::IURI* uri)
        : m_uri(orvo::createObject<orvo::CURI>(uri)), m_done(orvo::createSignal())
    {
    }

    // Runs on the worker thread. The outcome members are plain, not atomic: they are written
    // before the signal is set and must be read only after isDone returns true.
    void run()
    {
        try {
            const orvo::P<orvo::IInStream> input = CAcquireImageDialog::openHttpStream(m_uri.get());
            const orvo::P<orvo::IMemoryBlock> block = orvo::createMemoryBlock();
            const bool complete = CAcquireImageDialog::copyStream(input.get(), block.get(), m_progress);
            // Closing comes before the block is published, so an exception from close also counts
            // as a failed download and leaves the block null.
            input->close();
            // A cancelled copy leaves the block null without marking a failure; one past the cap
            // is reported through tooLarge.
            if (complete) {
                m_block = block;
            }
        } catch (const std::exception&) {
            m_failed = true;
        }
        // Must stay the last step and be reached after a caught exception as well: the GUI
        // thread's wait loop ends only by this signal, an abort or the closing of the dialog.
        m_done->set();
    }

    // Sets a flag only. copyStream looks at it between reads, so a read already under way goes on
    // until it returns by itself.
    void cancel() { m_progress.cancelled.store(true); }
    bool isDone() { return m_done->isSet(); }
    std::int64_t received() const { return m_progress.received.load(); }
    // Stays -1 until the first read has returned, and afterwards holds whatever length the stream
    // reports.
    std::int64_t size() const { return m_progress.size.load(); }
    // Once done: the bytes, null when the exchange failed or went past the cap.
    const orvo::P<orvo::IMemoryBlock>& block() const { return m_block; }
    // Reads plain members, so it has a meaning only once isDone is true.
    bool failed() const { return m_failed || m_progress.tooLarge; }

private:
    orvo::P<orvo::IURI> m_uri;
    orvo::P<orvo::ISignal> m_done;
    CAcquireImageDialog::SCopyProgress m_progress;
    orvo::P<orvo::IMemoryBlock> m_block;
    bool m_failed = false;
};

// The length is passed in rather than measured because the TIFF signatures contain a zero byte,
// where a string function would stop. The size test comes first, so data shorter than the
// signature is not read past its end.
bool startsWith(const std::uint8_t* data, std::size_t size, const char* signature, std::size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}

} // namespace

namespace {

// Room in `block` for `needed` bytes: the announced length at once when it
// covers them and stays within the cap (a larger one fails anyway), else at
// least double, so no byte is moved more than a few times.
void makeRoom(orvo::IMemoryBlock* block, std::int64_t needed, std::int64_t announced)
{
    if (needed <= block->getCapacity()) {
        return;
    }
    // Without a usable announced length, an empty block grows to 16384, 32768, 65536 and then
    // 131072 bytes as reads of 16384 arrive, provided ensureCapacity grants just what is asked.
    std::int64_t capacity = std::max<std::int64_t>(needed, 2LL * block->getCapacity());
    // An unknown length is -1 and fails the first test, since the needed size is positive here.
    if (announced >= needed && announced <= CAcquireImageDialog::kMaxDownloadBytes) {
        capacity = announced;
    }
    // The cast cannot overflow: the needed size is at most the 64 MiB cap plus one read, and
    // doubling happens only to a capacity below that, which gives little more than 128 MiB.
    block->ensureCapacity(static_cast<std::int32_t>(capacity));
}

} // namespace

// Works in rounds of room, read, length, cap test and size. The block's size is moved on only
// after a read was accepted, so it covers received bytes alone, although its capacity may be
// larger.
bool CAcquireImageDialog::copyStream(orvo::IInStream* input, orvo::IMemoryBlock* output,
                                     SCopyProgress& progress)
{
    std::int64_t total = 0;
    while (!input->isAtEnd()) {
        if (progress.cancelled.load()) {
            return false;
        }
        // Straight into the block; the last read of an announced length asks
        // for what is left, so the block is never grown past it.
        const std::int64_t announced = progress.size.load();
        std::int32_t wanted = kCopyBlockSize;
        // With a length of 20000, the first round still sees -1 and asks for 16384; the second
        // asks for the remaining 3616. If the stream goes on past its announced length, the full
        // block size is asked for again.
        if (announced > total) {
            wanted = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, announced - total));
        }
        // Room is made before getData is called, because growing the block may move its bytes and
        // leave an earlier pointer dangling.
        makeRoom(output, total + wanted, announced);
        const std::int32_t n = input->read(output->getData() + total, wanted);
        // Taken after the read, and again in each round, so a length that the stream learns only
        // while reading is still picked up.
        progress.size.store(input->getSize());
        // A read that brings nothing is treated as the end of the input, not as an error: what
        // came so far counts as complete unless the copy was cancelled.
        if (n <= 0) {
            break;
        }
        total += n;
        // Two tests for two kinds of input: an announced length of 100 MiB stops the copy after
        // its first read, while an input without a length is stopped once the received bytes pass
        // the cap.
        if (total > kMaxDownloadBytes || progress.size.load() > kMaxDownloadBytes) {
            progress.tooLarge = true;
            return false;
        }
        output->setSize(static_cast<std::int32_t>(total));
        // Stored after the size is set, for the gauge of the watching thread; the value never
        // exceeds the cap, as the test above has already returned by then.
        progress.received.store(total);
    }
    // Asked once more because a cancel may have come during the last read, after the check at the
    // top of the loop.
    return !progress.cancelled.load();
}

// --- The layout

CAcquireImageDialogBaseFB::CAcquireImageDialogBaseFB(wxWindow* parent)
{
    // LoadDialog creates the window into this object, whose wxDialog base has only been default
    // constructed. Nothing that needs a real window may come before it.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "graphics.AcquireImageDialog")) {
        throw wxutil::CWXError(
            "CAcquireImageDialogBaseFB: no dialog graphics.AcquireImageDialog in the resources");
    }
    const char* owner = "CAcquireImageDialogBaseFB";
    m_leftPanel = findControl<wxPanel>(this, owner, "LeftPanel");
    // Only its presence and type are checked; the pointer is not kept.
    findControl<wxPanel>(this, owner, "RightPanel");
    m_toolBar = findControl<wxToolBar>(this, owner, "AcquireToolBar");
    m_previewPanel = findControl<wxPanel>(this, owner, "PreviewPanel");
    m_fromClipboardButton = findControl<wxButton>(this, owner, "FromClipboardButton");
    m_fromInternetButton = findControl<wxButton>(this, owner, "FromInternetButton");
    m_fromFileButton = findControl<wxButton>(this, owner, "FromFileButton");
    m_fromScannerButton = findControl<wxButton>(this, owner, "FromScannerButton");
    m_selectSourceButton = findControl<wxButton>(this, owner, "SelectSourceButton");
    m_helpButton = findControl<wxButton>(this, owner, "HelpButton");
    m_readyButton = findControl<wxButton>(this, owner, "ReadyButton");
    m_cancelButton = findControl<wxButton>(this, owner, "CancelButton");

    // The handlers are virtual, so these bindings to the base class reach the overrides of the
    // derived dialog. The select source button gets no update handler, which is why
    // acquireFromScanner has to enable it again by hand.
    m_fromClipboardButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromClipboard, this);
    m_fromClipboardButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateFromClipboard, this);
    m_fromInternetButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromInternet, this);
    m_fromInternetButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_fromFileButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromFile, this);
    m_fromFileButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_fromScannerButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromScanner, this);
    m_fromScannerButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_selectSourceButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onSelectSource, this);
    m_helpButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onHelp, this);
    m_readyButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onReady, this);
    m_readyButton->Bind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateReady, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onCancel, this);
}

// The buttons are child windows and live on until wxDialog's destructor, when this part of the
// object is already gone. Each Unbind has to mirror a Bind of the constructor, so a binding added
// there needs its line here.
CAcquireImageDialogBaseFB::~CAcquireImageDialogBaseFB()
{
    m_fromClipboardButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromClipboard, this);
    m_fromClipboardButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateFromClipboard, this);
    m_fromInternetButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromInternet, this);
    m_fromInternetButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_fromFileButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromFile, this);
    m_fromFileButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_fromScannerButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onFromScanner, this);
    m_fromScannerButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateSourceButton, this);
    m_selectSourceButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onSelectSource, this);
    m_helpButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onHelp, this);
    m_readyButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onReady, this);
    m_readyButton->Unbind(wxEVT_UPDATE_UI, &CAcquireImageDialogBaseFB::onUpdateReady, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CAcquireImageDialogBaseFB::onCancel, this);
}

// clang-format off
wxBEGIN_EVENT_TABLE(CAcquireImageDialog, CAcquireImageDialogBaseFB)
    EVT_LIST_ITEM_ACTIVATED(CRecentImagesList::kId, CAcquireImageDialog::onRecentImageActivated)
    EVT_MENU(CAcquireImageDialog::kIdRotateLeft, CAcquireImageDialog::onRotateLeft)
    EVT_MENU(CAcquireImageDialog::kIdRotateRight, CAcquireImageDialog::onRotateRight)
    EVT_MENU(CAcquireImageDialog::kIdMirrorX, CAcquireImageDialog::onFlipVertical)
    EVT_MENU(CAcquireImageDialog::kIdMirrorY, CAcquireImageDialog::onFlipHorizontal)
    EVT_UPDATE_UI(CAcquireImageDialog::kIdRotateLeft, CAcquireImageDialog::onUpdateReady)
    EVT_UPDATE_UI(CAcquireImageDialog::kIdRotateRight, CAcquireImageDialog::onUpdateReady)
    EVT_UPDATE_UI(CAcquireImageDialog::kIdMirrorX, CAcquireImageDialog::onUpdateReady)
    EVT_UPDATE_UI(CAcquireImageDialog::kIdMirrorY, CAcquireImageDialog::onUpdateReady)
wxEND_EVENT_TABLE()
    // clang-format on

    CAcquireImageDialog::CAcquireImageDialog(IHelpHandler* helpHandler, CEditor* editor, wxWindow* parent)
    : CAcquireImageDialogBaseFB(parent), m_editor(editor), m_helpHandler(helpHandler)
{
    SetTitle(translated("Acquire Image"));
    // A first size only: getResultBitmap sets 600 x 450 before it runs the dialog.
    SetSize(508, 447);
    m_fromClipboardButton->SetLabel(translated("From Clipboard"));
    m_fromInternetButton->SetLabel(translated("From Internet"));
    m_fromFileButton->SetLabel(translated("From File"));
    m_fromScannerButton->SetLabel(translated("&From Scanner or Camera"));
    m_selectSourceButton->SetLabel(translated("Select source"));
    m_helpButton->SetLabel(translated("Help"));
    m_readyButton->SetLabel(translated("&Ready"));
    m_cancelButton->SetLabel(translated("&Cancel"));

    // The preview panel is the parent and destroys the editor along with itself, so the member is
    // a plain pointer and is not deleted here.
    m_preview = new CEditor(m_previewPanel, wxID_ANY);
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    previewSizer->Add(m_preview, 1, wxEXPAND, 0);
    m_previewPanel->SetSizer(previewSizer);

    m_helpButton->Show(m_helpHandler != nullptr);
    if (m_helpHandler) {
        installF1(this, m_helpButton);
    }

    // The first two fields must match the event table by id and the translations by key. The label
    // serves as the tool's name and as its short help.
    struct Tool {
        int id;
        const char* key;
        const char* label;
        const char* art;
    } const tools[] = {
        {kIdRotateLeft, "graphics.components.CAcquireImageDialog.RotateLeft", "Rotate Left",
         "16x16_RotateLeft.png"},
        {kIdRotateRight, "graphics.components.CAcquireImageDialog.RotateRight", "Rotate Right",
         "16x16_RotateRight.png"},
        {kIdMirrorX, "graphics.components.CAcquireImageDialog.MirrorX", "Flip vertical",
         "16x16_mirror_x.png"},
        {kIdMirrorY, "graphics.components.CAcquireImageDialog.MirrorY", "Flip horizontal",
         "16x16_mirror_y.png"},
    };
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    for (const Tool& tool : tools) {
        // When the skin has no such art, a 16 x 16 bitmap stands in, so the tool is still added
        // and its command stays reachable.
        const wxBitmap* art = CSkinManager::getInstance()->getArtBitmap(tool.art, true);
        const wxString label = localized(tool.key, tool.label);
        m_toolBar->AddTool(tool.id, label, art ? *art : wxBitmap(16, 16), label);
    }
    // The toolbar lays out and shows added tools only after Realize, so it follows the loop.
    m_toolBar->Realize();

    // The recent list takes the place of its placeholder.
    wxWindow* placeholder = m_leftPanel->FindWindow(CRecentImagesList::kId);
    // Created with wxID_ANY because the placeholder still owns kId at this point; two children
    // with one id would make lookups by id ambiguous.
    m_recentList = new CRecentImagesList(m_leftPanel, wxID_ANY, wxDefaultPosition, wxSize(198, -1));
    if (placeholder) {
        wxSizer* sizer = placeholder->GetContainingSizer();
        if (sizer) {
            // Has to happen before the placeholder is destroyed: the sizer finds the slot by the
            // old window, and the list takes over its position, proportion and borders.
            sizer->Replace(placeholder, m_recentList);
        }
        placeholder->Destroy();
    } else {
        auto* leftSizer = new wxBoxSizer(wxVERTICAL);
        leftSizer->Add(m_recentList, 1, wxEXPAND | wxALL, 5);
        m_leftPanel->SetSizer(leftSizer);
    }
    // The event table listens for row activation under this id, so without this line double clicks
    // in the list would go nowhere.
    m_recentList->SetId(CRecentImagesList::kId);

    // The painter keeps a plain pointer back to this dialog, which is why the destructor takes the
    // layers off the preview.
    m_painter = orvo::createObject<CPainter>(this);
    m_preview->setTitle(
        localized("graphics.components.CAcquireImageDialog.NoImageAcquired", "No Image acquired"));
    m_preview->setTitlePlacement(0);
    m_preview->clearViewFlags(CEditor::kOptionToolTips | CEditor::kOptionRotateHandle |
                              CEditor::kOptionContextMenu | CEditor::kOptionSelectByClick);
    m_preview->setShowStatusLine(false);
    m_preview->addPainterLayer(1, m_painter.get());
    m_preview->setScrollBarMode(0);
    Layout();
}

CAcquireImageDialog::~CAcquireImageDialog()
{
    // A scan that is still turning the event loop is told to stop before the preview is taken
    // apart.
    setAbortSignal();
    if (m_preview) {
        // The preview is a child window and outlives this class's members. Taking off the layer
        // and the document here keeps a late paint from reaching the dialog through the painter.
        m_preview->removeAllLayers();
        m_preview->setDocument(nullptr);
    }
}

// Returns a pointer into the dialog, either to the current picture or to the cropped copy, so it
// is valid only while the dialog lives and until the next picture or run replaces it.
const wxBitmap* CAcquireImageDialog::getResultBitmap()
{
    // This scanner decides whether the two scanner buttons are shown and is held until the dialog
    // ends. The actions ask the scan manager for a scanner of their own.
    m_scanner = CScanManager::getInstance()->initScanner(this);
    const bool scanner = m_scanner && m_scanner->isAvailable();
    m_fromScannerButton->Show(scanner);
    m_selectSourceButton->Show(scanner);
    Layout();
    SetSize(600, 450);
    CentreOnParent(wxBOTH);
    Layout();
    const int code = runModal(this);
    const wxBitmap* result = nullptr;
    // OK alone is not enough: ready can be called without a picture, and the result is then null
    // just as for Cancel.
    if (code == wxID_OK && m_current.IsOk() && m_cropFrame && m_picture) {
        const CDoubleRect frame = m_cropFrame->getBoundingRect();
        const CDoubleRect picture = m_picture->getBoundingRect();
        // One document unit is one pixel, so the distance between the two corners is the pixel
        // offset of the crop; fractions are cut off.
        const int x = int(frame.x - picture.x), y = int(frame.y - picture.y);
        const int w = int(frame.width), h = int(frame.height);
        // A frame as large as the picture means that nothing was cropped, and the current bitmap
        // is returned without another copy.
        if (w == m_current.GetWidth() && h == m_current.GetHeight()) {
            result = &m_current;
        } else {
            // The frame may reach over the picture's edge, and GetSubImage needs a rectangle
            // inside the image. In a 400 x 300 picture, a frame at -10, 0 of 200 x 100 becomes 0,
            // 0 of 190 x 100.
            const wxRect rect = wxRect(x, y, w, h).Intersect(wxRect(m_current.GetSize()));
            m_result = wxBitmap(m_current.ConvertToImage().GetSubImage(rect));
            result = &m_result;
        }
        // A picture taken from the recent list is not added again, even when it was turned,
        // flipped or cropped differently, since rotate and flip carry the flag along.
        if (!m_fromRecentList) {
            CRecentImagesManager::getInstance()->addImage(*result);
        }
    }
    setAbortSignal();
    m_scanner = nullptr;
    return result;
}

// --- The current picture and the preview

void CAcquireImageDialog::setAcquiredBitmap(const wxBitmap& bitmap, bool fromRecentList)
{
    m_fromRecentList = fromRecentList;
    // The way through wxImage gives the dialog pixels of its own. A plain assignment would share
    // the data by reference count with a bitmap that belongs to the scanner or to the recent
    // pictures.
    m_current = wxBitmap(bitmap.ConvertToImage());
    m_preview->setTitle(wxString());
    const orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    const double w = m_current.GetWidth(), h = m_current.GetHeight();
    m_picture = CGraphicImage::create();
    auto* image = static_cast<CGraphicImage*>(m_picture.get());
    // Size in pixels with the centre at half of it puts the top left corner at 0, 0.
    // getResultBitmap relies on this scale of one unit per pixel.
    image->setSize(w, h);
    image->setCenter(w / 2, h / 2);
    image->setBitmap(m_current);
    // The picture gives up being selectable and the frame below gets it, so that editing in the
    // preview acts on the crop and leaves the picture in place.
    image->setFlags(image->getFlags() & ~std::uint32_t(CGraphicBase::kFlagSelectable));
    document->setContentBox(m_picture->getBoundingRect());
    document->addElement(m_picture);
    m_cropFrame = CGraphicDummy::create();
    auto* frame = static_cast<CGraphicDummy*>(m_cropFrame.get());
    // The crop cannot be made smaller than a quarter of each side: for a 400 x 300 picture, 100 x
    // 75.
    frame->setMinimumSize(CDoubleSize(w / 4, h / 4));
    frame->setSize(w, h);
    frame->setCenter(w / 2, h / 2);
    frame->setFlags(frame->getFlags() | CGraphicBase::kFlagDefault | CGraphicBase::kFlagSelectable);
    // Added after the picture, so that the frame comes later in the document's order than the
    // picture it covers.
    document->addElement(m_cropFrame);
    m_preview->setDocument(document.get());
    // Follows setDocument, because the frame becomes part of the preview only with its document.
    // Selecting it at once lets the user start cropping without a click.
    m_preview->select(m_cropFrame.get());
    m_preview->setCropRect(m_picture->getBoundingRect());
    m_preview->Refresh(false);
}

void CAcquireImageDialog::CPainter::paint(IView*, CPaintContext& context)
{
    // The layer is installed before there is a picture, so paints without one are normal and draw
    // nothing.
    if (!context.dc || !m_dialog->m_picture || !m_dialog->m_cropFrame) {
        return;
    }
    // The shading needs the memory DC beneath the wrapper; on a DC of another kind the picture is
    // shown without it.
    auto* memory = dynamic_cast<wxMemoryDC*>(&CEffectDC::unwrap(*context.dc));
    if (!memory) {
        return;
    }
    // Both rectangles go through the view's matrix, so the shading follows the picture at the
    // current zoom and scroll position.
    const CDoubleRect picture =
        CTransformMatrix::transformRect(context.matrix, m_dialog->m_picture->getBoundingRect());
    const CDoubleRect frame =
        CTransformMatrix::transformRect(context.matrix, m_dialog->m_cropFrame->getBoundingRect());
    CMemoryGCEffectDC shaded(*memory);
    const orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(shaded);
    // An alpha of 100 out of 255 covers with about 39 percent grey, so the parts that will be cut
    // away stay recognisable.
    gc->setBrush(wxBrush(wxColour(128, 128, 128, 100)));
    gc->setPen(*wxTRANSPARENT_PEN);
    // Edges are cut to whole pixels once and then shared by neighbouring strips. They meet without
    // a gap, and without an overlap that would be shaded twice and look darker.
    const double left = int(frame.x), right = int(frame.x + frame.width), top = int(frame.y),
                 bottom = int(frame.y + frame.height);
    const double pLeft = int(picture.x), pRight = int(picture.x + picture.width), pTop = int(picture.y),
                 pBottom = int(picture.y + picture.height);
    // Four strips surround the frame. For a picture of 400 x 300 and a frame from 100, 50 to 300,
    // 200 they are 200 x 50 above, 200 x 100 below, and 100 x 300 on the left and on the right.
    fillRectangleBetween(*gc, left, pTop, right, top);
    fillRectangleBetween(*gc, left, bottom, right, pBottom);
    fillRectangleBetween(*gc, pLeft, pTop, left, pBottom);
    fillRectangleBetween(*gc, right, pTop, pRight, pBottom);
    gc->getGraphicsContext()->Flush();
}

void CAcquireImageDialog::rotate(bool left)
{
    if (m_current.IsOk()) {
        // Rotate90 takes true for clockwise, hence the negation. Since the result passes through
        // setAcquiredBitmap, a crop made earlier is dropped and the frame covers the whole turned
        // picture again.
        setAcquiredBitmap(wxBitmap(m_current.ConvertToImage().Rotate90(!left)), m_fromRecentList);
    }
}

void CAcquireImageDialog::flip(bool vertical)
{
    if (m_current.IsOk()) {
        // Mirror takes true for swapping left and right, so a vertical flip passes false and swaps
        // top and bottom. The crop frame is reset here as well.
        setAcquiredBitmap(wxBitmap(m_current.ConvertToImage().Mirror(!vertical)), m_fromRecentList);
    }
}

// --- Sources

void CAcquireImageDialog::acquireFromFile()
{
    // Holds the end of the label and, behind the bar, the pattern. Put in for %FORMATS%, it gives
    // "All valid formats (*.png,...)|*.png;...", the pair a wx file dialog expects, so
    // translations must keep the placeholder.
    const wxString formats = "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif";
    wxString filter =
        localized("graphics.components.CAcquireImageDialog.Files", "All valid formats %FORMATS%");
    filter.Replace("%FORMATS%", formats);
    wxString all = localized("graphics.components.CAcquireImageDialog.AllFiles", "All files %FORMATS%");
    all.Replace("%FORMATS%", "(*.*)|*.*");
    const wxString folder = m_editor ? m_editor->getLastFileName(0).GetPath() : wxString();
    const wxString path =
        chooseFile(wxGetTopLevelParent(this),
                   localized("graphics.components.CAcquireImageDialog.OpenDialog", "Open image"),
                   filter + "|" + all, folder, wxFD_OPEN | wxFD_PREVIEW);
    if (path.empty()) {
        return;
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
    }
    wxImage image;
    {
        // Silences wxWidgets' own log messages about an unreadable file, as one message is shown
        // below instead.
        wxLogNull quiet;
        // With wxBITMAP_TYPE_ANY the image handlers look at the content, so a wrong file name
        // ending does not matter. On failure the current picture stays as it was.
        if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) {
            showMessage(this,
                        localized("graphics.components.CAcquireImageDialog.CouldntReadFile",
                                  "The picture could not be read from the file."),
                        localized("graphics.components.CAcquireImageDialog.Error", "Error"), wxOK | wxCENTRE);
            return;
        }
    }
    setAcquiredBitmap(wxBitmap(image), false);
}

void CAcquireImageDialog::acquireFromClipboard()
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    if (clipboard->hasBitmap()) {
        const wxBitmap bitmap = clipboard->getBitmap();
        // Checked although hasBitmap said yes, because the clipboard belongs to the whole desktop
        // and its content can change between the two calls.
        if (bitmap.IsOk()) {
            setAcquiredBitmap(bitmap, false);
        }
    }
}

void CAcquireImageDialog::acquireFromAddress(const wxString& address)
{
    if (address.empty()) {
        return;
    }
    auto* status = new common::dialog::wx::CStatusFrame(this, true, true);
    // The guard ends the status frame on each way out, so the paths below only need to hide it.
    const CDestroyOnExit end(status);
    if (const wxBitmap* art = CSkinManager::getInstance()->getArtBitmap("24x24_Open.png", true)) {
        status->setStatusBitmap(*art);
    }
    status->setStatusText(
        localized("graphics.components.CAcquireImageDialog.DownloadImage", "Downloading Image"));
    status->Centre(wxBOTH);
    status->Show();
    // Paints the frame at once instead of waiting for the next turn of the event loop.
    status->Update();
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
    }
    orvo::P<orvo::CURI> uri;
    try {
        // The constructor throws for text it cannot take as an address; the user then gets the
        // same message as for a failed download.
        uri = orvo::createObject<orvo::CURI>(wxutil::fromWxString(address));
    } catch (const std::exception&) {
        status->Hide();
        showError();
        return;
    }
    const orvo::P<orvo::IMemoryBlock> block = loadImageFromAddress(uri.get(), status);
    status->Hide();
    // A null block needs no message here: loadImageFromAddress has either shown one or was stopped
    // by the user.
    if (block && block->getSize() > 0) {
        const wxImage image = decodePicture(block->getData(), std::size_t(block->getSize()));
        if (image.IsOk()) {
            setAcquiredBitmap(wxBitmap(image), false);
        }
    }
}

orvo::P<orvo::IInStream> CAcquireImageDialog::openHttpStream(const orvo::IURI* uri)
{
    if (uri->hasScheme("http") || uri->hasScheme("https")) {
        return orvo::createObject<orvo::net::CHTTPInStream>(uri);
    }
    if (uri->hasScheme("file")) {
        return orvo::openInStream(uri, 1);
    }
    throw orvo::CURITypeNotSupportedError(uri);
}

orvo::P<orvo::IMemoryBlock>
CAcquireImageDialog::loadImageFromAddress(const orvo::IURI* uri,
                                          common::dialog::wx::CStatusFrame* statusFrame)
{
    const orvo::P<CDownload> download = orvo::createObject<CDownload>(uri);
    orvo::gui::MemberCallback callback;
    orvo::gui::bindMemberCallback(callback, download.get(), &CDownload::run, true);
    try {
        orvo::getThreadManager()->createThread(callback);
    } catch (const std::exception&) {
        showError();
        return nullptr;
    }
    // Stays null without a status frame, which is why the tests below check the pointer first.
    const orvo::P<orvo::ISignal> abort = statusFrame ? statusFrame->getAbortSignal() : nullptr;
    if (statusFrame) {
        statusFrame->setRangeAndShow(0);
    }
    // One turn of the toolkit's loop at a time until the worker is done.
    CLoopTurns loop;
    wxStopWatch sinceUpdate;
    std::int64_t shownRange = 0;
    while (!download->isDone()) {
        // Turning the loop keeps the dialog alive, so Abort, Ready or Cancel can arrive inside
        // this call. The worker is told to stop but not waited for; it may still be in a read when
        // this method returns.
        if ((abort && abort->isSet()) || m_closing || !loop.turn(100)) {
            download->cancel();
            return nullptr;
        }
        // The gauge is touched at most about ten times a second, however fast the loop turns.
        if (statusFrame && sinceUpdate.Time() >= 100 && !download->isDone()) {
            sinceUpdate.Start();
            const std::int64_t size = download->size();
            wxGauge* gauge = statusFrame->getControls().gauge;
            if (size > 0) {
                if (size != shownRange) {
                    shownRange = size;
                    // The range is limited to the cap, which fits an int: a larger announced
                    // length can be seen here for a moment before the worker gives up.
                    statusFrame->setRangeAndShow(int(std::min<std::int64_t>(size, kMaxDownloadBytes)));
                }
                // Limited to the size because a stream may bring more than it announced: 5000
                // bytes received of 4000 show as 4000, the end of the range.
                statusFrame->setValue(int(std::min(download->received(), size)));
            } else if (gauge) {
                gauge->Pulse();
            }
        }
    }
    // Asked again because the worker can finish in the same turn in which the user aborts. It
    // stands before the failure test, so that a stopped download shows no error message.
    if ((abort && abort->isSet()) || m_closing) {
        return nullptr;
    }
    if (download->failed() || !download->block()) {
        showError();
        return nullptr;
    }
    return download->block();
}

// The leading bytes alone choose the decoder, not the address or its file ending. Data with
// another signature, or none, returns an invalid image before a decoder sees it.
wxImage CAcquireImageDialog::decodePicture(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    if (startsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) {
        type = wxBITMAP_TYPE_PNG;
    } else if (startsWith(bytes, size, "\xff\xd8\xff", 3)) {
        type = wxBITMAP_TYPE_JPEG;
    } else if (startsWith(bytes, size, "GIF87a", 6) || startsWith(bytes, size, "GIF89a", 6)) {
        type = wxBITMAP_TYPE_GIF;
    } else if (startsWith(bytes, size, "BM", 2)) {
        type = wxBITMAP_TYPE_BMP;
    } else if (startsWith(bytes, size, "II*\0", 4) || startsWith(bytes, size, "MM\0*", 4)) {
        type = wxBITMAP_TYPE_TIFF;
    }
    wxImage image;
    if (type == wxBITMAP_TYPE_INVALID) {
        return image;
    }
    wxLogNull quiet;
    try {
        // The stream reads the caller's memory in place, so the data has to stay alive until
        // LoadFile returns. The index -1 takes the format's default picture where a file holds
        // several.
        wxMemoryInputStream input(data, size);
        if (!image.LoadFile(input, type, -1)) {
            // Replaced by a new image, so callers can rely on IsOk and never see one that was
            // filled halfway.
            image = wxImage();
        }
    } catch (const std::exception&) {
        image = wxImage();
    }
    return image;
}

void CAcquireImageDialog::acquireFromScanner()
{
    m_preview->setStatusText(localized("graphics.components.CAcquireImageDialog.WaitForFinishedScan",
                                       "Wait for scan to be finished"));
    m_preview->setShowStatusLine(true);
    // Disabled by hand at once, since the update handlers act only in a later pass. During the
    // scan they keep the source buttons disabled, because isScanning is true while the signal
    // exists.
    for (wxButton* button : {m_fromClipboardButton, m_fromInternetButton, m_fromFileButton,
                             m_fromScannerButton, m_selectSourceButton}) {
        button->Enable(false);
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
    }
    // The member lets Cancel, hiding or the destructor reach the scan while it turns the event
    // loop; the local reference keeps the signal alive for the scanner.
    m_abortSignal = orvo::createSignal();
    const orvo::P<orvo::ISignal> abort = m_abortSignal;
    orvo::P<IImageScanner> scanner = CScanManager::getInstance()->initScanner(this);
    if (scanner) {
        scanner->setListener(this);
        // Blocks until the scan ends. Pictures arrive during this call through onImageAcquired, so
        // the listener is set just before and taken off right after.
        scanner->acquire(abort.get());
        scanner->setListener(nullptr);
    }
    m_preview->setShowStatusLine(false);
    // Must be cleared before UpdateWindowUI: isScanning would otherwise still be true, and the
    // update handlers would leave the source buttons disabled.
    m_abortSignal = nullptr;
    scanner = nullptr;
    // This button has no update handler, so UpdateWindowUI would not enable it.
    m_selectSourceButton->Enable(true);
    UpdateWindowUI();
}

void CAcquireImageDialog::onImageAcquired(const wxBitmap& bitmap)
{
    if (bitmap.GetWidth() <= kMaxScanSide && bitmap.GetHeight() <= kMaxScanSide) {
        setAcquiredBitmap(bitmap, false);
        return;
    }
    const CDoubleSize fitted =
        fitSize(CDoubleSize(kMaxScanSide, kMaxScanSide), CDoubleSize(bitmap.GetWidth(), bitmap.GetHeight()));
    wxImage image = bitmap.ConvertToImage();
    // The lower limit matters for very narrow scans: 1 x 9000 fitted to a height of 3000 has a
    // width of 0.33, which would be cut to 0, and an image needs at least one pixel each way.
    image.Rescale(std::max(1, int(fitted.width)), std::max(1, int(fitted.height)), wxIMAGE_QUALITY_HIGH);
    setAcquiredBitmap(wxBitmap(image), false);
}

void CAcquireImageDialog::selectScannerSource()
{
    orvo::P<IImageScanner> scanner = CScanManager::getInstance()->initScanner(this);
    if (scanner) {
        scanner->selectSource();
    }
}

void CAcquireImageDialog::activateRecentRow(long row)
{
    const orvo::P<CRecentImagesManager>& recent = CRecentImagesManager::getInstance();
    // Rows run newest first and the manager's indices oldest first, so with five pictures row 0 is
    // index 4. The range test drops a row with no picture behind it.
    const int index = m_recentList->imageIndexOfRow(row);
    if (index >= 0 && index < recent->getCount()) {
        setAcquiredBitmap(recent->getImage(index), true);
    }
}

// --- Ending

void CAcquireImageDialog::setAbortSignal()
{
    // The signal exists only while a scan runs; at other times this does nothing, so the closing
    // paths can call it freely and more than once.
    if (m_abortSignal) {
        m_abortSignal->set();
    }
}

void CAcquireImageDialog::endWith(int code)
{
    setAbortSignal();
    // Set even when the dialog is not modal, because a running download watches this flag and
    // nothing else of the dialog's state.
    m_closing = true;
    if (!IsModal()) {
        return;
    }
    // EndModal ends the modal loop only while that loop is the one running.
    // Asked from inside Show (true) (before the loop starts) or from a
    // toolkit wait that runs no loop of its own (the clipboard's), the end
    // goes to the modal loop's queue instead of being lost.
    if (m_showing || !isLoopRunning(wxEventLoopBase::GetActive())) {
        CallAfter([this, code] {
            // Asked again when the queued call runs: an earlier request may have ended the loop
            // meanwhile, and EndModal is meant only for a dialog that is still modal.
            if (IsModal()) {
                EndModal(code);
            }
        });
        return;
    }
    EndModal(code);
}

void CAcquireImageDialog::ready()
{
    endWith(wxID_OK);
}

void CAcquireImageDialog::cancel()
{
    endWith(wxID_CANCEL);
}

bool CAcquireImageDialog::Show(bool show)
{
    if (!show) {
        // Hiding stops a scan or download as well, whichever way the dialog was closed.
        setAbortSignal();
        m_closing = true;
        return CAcquireImageDialogBaseFB::Show(false);
    }
    // Cleared before the base call, not after it: an event handled while the window appears may
    // already end the dialog, and its m_closing must not be overwritten.
    m_closing = false;
    m_showing = true;
    const bool changed = CAcquireImageDialogBaseFB::Show(true);
    m_showing = false;
    return changed;
}

void CAcquireImageDialog::showError()
{
    showMessage(this,
                localized("graphics.components.CAcquireImageDialog.CouldntReceiveImage",
                          "Image could not be loaded from the given location."),
                localized("graphics.components.CAcquireImageDialog.Error", "Error"), wxOK | wxCENTRE);
}

// --- Handlers

void CAcquireImageDialog::onFromClipboard(wxCommandEvent&)
{
    acquireFromClipboard();
}

void CAcquireImageDialog::onUpdateFromClipboard(wxUpdateUIEvent& event)
{
    // Evaluated again in each update pass, so the button follows the clipboard while the dialog is
    // open.
    event.Enable(!isScanning() && CClipboard::getInstance()->hasBitmap());
}

void CAcquireImageDialog::onFromInternet(wxCommandEvent&)
{
    CEnterURLDialog dialog(m_helpHandler.get(), this);
    wxString address;
    if (dialog.showModalFor(address)) {
        acquireFromAddress(address);
    }
}

void CAcquireImageDialog::onUpdateSourceButton(wxUpdateUIEvent& event)
{
    event.Enable(!isScanning());
}

void CAcquireImageDialog::onFromFile(wxCommandEvent&)
{
    acquireFromFile();
}

void CAcquireImageDialog::onFromScanner(wxCommandEvent&)
{
    acquireFromScanner();
}

void CAcquireImageDialog::onSelectSource(wxCommandEvent&)
{
    selectScannerSource();
}

void CAcquireImageDialog::onHelp(wxCommandEvent&)
{
    if (m_helpHandler) {
        m_helpHandler->showHelpTopic("graphics_acquire_image");
    }
}

void CAcquireImageDialog::onReady(wxCommandEvent&)
{
    ready();
}

void CAcquireImageDialog::onUpdateReady(wxUpdateUIEvent& event)
{
    // Serves the Ready button and the four toolbar tools alike: none of them has anything to work
    // on before a picture is there.
    event.Enable(m_current.IsOk());
}

void CAcquireImageDialog::onCancel(wxCommandEvent&)
{
    cancel();
}

void CAcquireImageDialog::onRotateLeft(wxCommandEvent&)
{
    rotate(true);
}

void CAcquireImageDialog::onRotateRight(wxCommandEvent&)
{
    rotate(false);
}

void CAcquireImageDialog::onFlipVertical(wxCommandEvent&)
{
    flip(true);
}

void CAcquireImageDialog::onFlipHorizontal(wxCommandEvent&)
{
    flip(false);
}

void CAcquireImageDialog::onRecentImageActivated(wxListEvent& event)
{
    activateRecentRow(event.GetIndex());
}

// --- The address dialog

CEnterURLDialogBaseFB::CEnterURLDialogBaseFB(wxWindow* parent)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "graphics.EnterURLDialog")) {
        throw wxutil::CWXError("CEnterURLDialogBaseFB: no dialog graphics.EnterURLDialog in the resources");
    }
    const char* owner = "CEnterURLDialogBaseFB";
    m_addressText = findControl<wxTextCtrl>(this, owner, "AddressText");
    m_hintLabel = findControl<wxStaticText>(this, owner, "HintLabel");
    m_helpButton = findControl<wxButton>(this, owner, "HelpButton");
    // OK and Cancel carry wxWidgets' stock ids, for which wxDialog itself ends the modal loop, so
    // only Help gets a binding.
    m_okButton = findControl<wxButton>(this, owner, "wxID_OK");
    m_cancelButton = findControl<wxButton>(this, owner, "wxID_CANCEL");
    m_helpButton->Bind(wxEVT_BUTTON, &CEnterURLDialogBaseFB::onHelp, this);
}

CEnterURLDialogBaseFB::~CEnterURLDialogBaseFB()
{
    // Needed for the same reason as in the acquire dialog: the button is destroyed later, by
    // wxDialog's destructor.
    m_helpButton->Unbind(wxEVT_BUTTON, &CEnterURLDialogBaseFB::onHelp, this);
}

CEnterURLDialog::CEnterURLDialog(IHelpHandler* helpHandler, wxWindow* parent)
    : CEnterURLDialogBaseFB(parent), m_helpHandler(helpHandler)
{
    SetTitle(translated("Enter the internet address"));
    SetSize(368, 138);
    m_hintLabel->SetLabel(
        localized("graphics.components.CEnterURLDialog.Hint",
                  "For example: http://www.example.com/pictures/photo.jpg (a JPEG picture)"));
    m_helpButton->SetLabel(translated("Help"));
    m_okButton->SetLabel(translated("&Ok"));
    m_cancelButton->SetLabel(translated("&Cancel"));
    m_helpButton->Show(m_helpHandler != nullptr);
    if (m_helpHandler) {
        installF1(this, m_helpButton);
    }
    Layout();
}

bool CEnterURLDialog::showModalFor(wxString& address)
{
    m_addressText->SetValue(address);
    CentreOnParent(wxBOTH);
    // On Cancel the caller's string stays untouched, whatever was typed.
    if (runModal(this) != wxID_OK) {
        return false;
    }
    // Handed over as typed. acquireFromAddress ignores an empty text and reports one that is no
    // address.
    address = m_addressText->GetValue();
    return true;
}

void CEnterURLDialog::onHelp(wxCommandEvent&)
{
    if (m_helpHandler) {
        m_helpHandler->showHelpTopic("graphics_enter_url");
    }
}

void installAcquireImageDialog()
{
    setAcquireImageDialogFactory([](CEditor* editor) -> IAcquireImageDialog* {
        // The editor is both the source of the picture folder and the parent window. With a null
        // help handler the Help button is hidden and F1 does nothing. The dialog is made with new
        // and not destroyed here.
        return new CAcquireImageDialog(nullptr, editor, editor);
    });
}

} // namespace graphics::components
