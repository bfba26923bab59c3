#pragma once

// The "Acquire Image" dialog: one picture from a file, the clipboard, an
// internet address, a scanner or the pictures acquired earlier in the run,
// turned and flipped in a small editor where a crop frame chooses the part
// that is returned. And the "Enter the internet address" dialog of its
// internet source. GUI thread only; the download runs on a worker thread
// that touches no wx object.

#include "graphics/components/AcquireImageDialogFactory.h"
#include "graphics/components/HelpHandler.h"
#include "graphics/components/ImageScanner.h"
#include "graphics/components/View.h"
#include "orvo/MemoryBlock.h"
#include "orvo/Streams.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <atomic>
#include <cstdint>

class wxButton;
class wxListEvent;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

namespace common::dialog::wx {
class CStatusFrame;
}
namespace orvo {
class ISignal;
}
namespace graphics {
class CGraphicElement;
}

namespace graphics::components {

class CEditor;
class CRecentImagesList;

// The layout from the resource "graphics.AcquireImageDialog"; the handlers
// only skip.
class CAcquireImageDialogBaseFB : public wxDialog {
public:
    explicit CAcquireImageDialogBaseFB(wxWindow* parent);
    ~CAcquireImageDialogBaseFB() override;

protected:
    virtual void onFromClipboard(wxCommandEvent& event) { event.Skip(); }
    virtual void onUpdateFromClipboard(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onFromInternet(wxCommandEvent& event) { event.Skip(); }
    virtual void onUpdateSourceButton(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onFromFile(wxCommandEvent& event) { event.Skip(); }
    virtual void onFromScanner(wxCommandEvent& event) { event.Skip(); }
    virtual void onSelectSource(wxCommandEvent& event) { event.Skip(); }
    virtual void onHelp(wxCommandEvent& event) { event.Skip(); }
    virtual void onReady(wxCommandEvent& event) { event.Skip(); }
    virtual void onUpdateReady(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void onCancel(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_leftPanel = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxPanel* m_previewPanel = nullptr;
    wxButton* m_fromClipboardButton = nullptr;
    wxButton* m_fromInternetButton = nullptr;
    wxButton* m_fromFileButton = nullptr;
    wxButton* m_fromScannerButton = nullptr;
    wxButton* m_selectSourceButton = nullptr;
    wxButton* m_helpButton = nullptr;
    wxButton* m_readyButton = nullptr;
    wxButton* m_cancelButton = nullptr;
};

class CAcquireImageDialog : public CAcquireImageDialogBaseFB,
                            public IImageScanner::IListener,
                            public IAcquireImageDialog {
public:
    enum { kIdRotateLeft = 5221, kIdRotateRight = 5228, kIdMirrorX = 5222, kIdMirrorY = 5223 };
    // Pictures above this are fitted into it.
    static constexpr int kMaxScanSide = 3000;
    // A download stops here; nothing is acquired.
    static constexpr std::int64_t kMaxDownloadBytes = 64LL * 1024 * 1024;
    static constexpr std::int32_t kCopyBlockSize = 16384;

    // The help handler may be null (no Help, F1 nothing); the editor gives
    // the remembered picture folder.
    CAcquireImageDialog(IHelpHandler* helpHandler, CEditor* editor, wxWindow* parent);
    ~CAcquireImageDialog() override;

    // Runs the dialog modally: the framed part of the picture, the dialog's
    // own; null for Cancel.
    const wxBitmap* getResultBitmap() override;
    wxWindow* getWindow() override { return this; }

    // Every source ends here: a copy becomes the current picture, with the
    // crop frame over all of it.
    void setAcquiredBitmap(const wxBitmap& bitmap, bool fromRecentList);
    // Everything behind the address, read on a worker thread while this
    // thread keeps the frame's gauge moving; null on failure (with the
    // message), on Abort or past kMaxDownloadBytes.
    orvo::P<orvo::IMemoryBlock> loadImageFromAddress(const orvo::IURI* uri,
                                                     common::dialog::wx::CStatusFrame* statusFrame);
    // "http" and "https": the HTTP stream; "file": the stream manager's;
    // any other address throws CURITypeNotSupportedError.
    static orvo::P<orvo::IInStream> openHttpStream(const orvo::IURI* uri);
    // What a copy reports while it runs and what stops it: the worker that
    // copies writes, the thread that watches reads and cancels.
    struct SCopyProgress {
        std::atomic<bool> cancelled{false};
        std::atomic<std::int64_t> received{0};
        // The input's length once known; -1 without one.
        std::atomic<std::int64_t> size{-1};
        bool tooLarge = false;
    };
    // Copies the input to its end into the empty block in reads of kCopyBlockSize
    // at most, sized once from the input's length when it is known and
    // within the cap; false when cancelled or past kMaxDownloadBytes (the
    // block then holds a part).
    static bool copyStream(orvo::IInStream* input, orvo::IMemoryBlock* output, SCopyProgress& progress);
    // A picture from a file, a clipboard or a download: decoded only when
    // its signature is PNG, JPEG, GIF, BMP or TIFF.
    static wxImage decodePicture(const void* data, std::size_t size);

    void onImageAcquired(const wxBitmap& bitmap) override;

    bool Show(bool show = true) override;

    // The current state (tests and the update rules).
    const wxBitmap& getCurrentBitmap() const { return m_current; }
    bool isFromRecentList() const { return m_fromRecentList; }
    CEditor* getPreviewEditor() const { return m_preview; }
    graphics::CGraphicElement* getCropFrame() const { return m_cropFrame.get(); }
    graphics::CGraphicElement* getPictureElement() const { return m_picture.get(); }
    CRecentImagesList* getRecentList() const { return m_recentList; }
    bool isScanning() const { return m_abortSignal != nullptr; }

    // The sources and tools, as their buttons do.
    void acquireFromFile();
    void acquireFromClipboard();
    void acquireFromAddress(const wxString& address);
    void acquireFromScanner();
    void selectScannerSource();
    void rotate(bool left);
    void flip(bool vertical);
    void activateRecentRow(long row);
    void ready();
    void cancel();

protected:
    void onFromClipboard(wxCommandEvent& event) override;
    void onUpdateFromClipboard(wxUpdateUIEvent& event) override;
    void onFromInternet(wxCommandEvent& event) override;
    void onUpdateSourceButton(wxUpdateUIEvent& event) override;
    void onFromFile(wxCommandEvent& event) override;
    void onFromScanner(wxCommandEvent& event) override;
    void onSelectSource(wxCommandEvent& event) override;
    void onHelp(wxCommandEvent& event) override;
    void onReady(wxCommandEvent& event) override;
    void onUpdateReady(wxUpdateUIEvent& event) override;
    void onCancel(wxCommandEvent& event) override;
    void onRotateLeft(wxCommandEvent& event);
    void onRotateRight(wxCommandEvent& event);
    void onFlipVertical(wxCommandEvent& event);
    void onFlipHorizontal(wxCommandEvent& event);
    void onRecentImageActivated(wxListEvent& event);

private:
    class CPainter : public orvo::CObject, public virtual IPainter {
    public:
        explicit CPainter(CAcquireImageDialog* dialog) : m_dialog(dialog) {}
        void paint(IView* view, graphics::CPaintContext& context) override;

    private:
        CAcquireImageDialog* m_dialog;
    };

    void showError();
    void setAbortSignal();
    void endWith(int code);

    orvo::P<orvo::ISignal> m_abortSignal;
    bool m_fromRecentList = false;
    wxBitmap m_current;
    wxBitmap m_result;
    CEditor* m_preview = nullptr;
    CEditor* m_editor;
    orvo::P<IHelpHandler> m_helpHandler;
    orvo::P<graphics::CGraphicElement> m_cropFrame;
    orvo::P<graphics::CGraphicElement> m_picture;
    orvo::P<CPainter> m_painter;
    CRecentImagesList* m_recentList = nullptr;
    orvo::P<IImageScanner> m_scanner;
    // Set by Ready, Cancel and hiding: a running download stops waiting.
    bool m_closing = false;
    // While Show (true) runs: its update-UI pass may dispatch events before
    // the modal loop has started.
    bool m_showing = false;

    wxDECLARE_EVENT_TABLE();
};

// The layout from the resource "graphics.EnterURLDialog"; onHelp skips.
class CEnterURLDialogBaseFB : public wxDialog {
public:
    explicit CEnterURLDialogBaseFB(wxWindow* parent);
    ~CEnterURLDialogBaseFB() override;

protected:
    virtual void onHelp(wxCommandEvent& event) { event.Skip(); }

    wxTextCtrl* m_addressText = nullptr;
    wxStaticText* m_hintLabel = nullptr;
    wxButton* m_helpButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
};

class CEnterURLDialog : public CEnterURLDialogBaseFB {
public:
    CEnterURLDialog(IHelpHandler* helpHandler, wxWindow* parent);

    // The address in the field, centred on the parent, run modally; on OK
    // the field's text goes back into `address`. True for OK.
    bool showModalFor(wxString& address);
    wxTextCtrl* getAddressText() const { return m_addressText; }

protected:
    void onHelp(wxCommandEvent& event) override;

private:
    orvo::P<IHelpHandler> m_helpHandler;
};

// Makes the editor's acquire commands open this dialog.
void installAcquireImageDialog();

} // namespace graphics::components
