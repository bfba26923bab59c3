#include "graphics/Clipboard.h"

#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/richtext/richtextbuffer.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

namespace graphics {

namespace {

orvo::P<CClipboard> makeClipboard()
{
    return orvo::createObject<CClipboard>();
}

// Open for the scope; closed whatever happens inside. A query waits for the
// selection's owner in a nested event loop, where an update handler may ask
// again: that inner use finds the clipboard open and gets nothing.
class COpenClipboard {
public:
    COpenClipboard() : m_open(!wxTheClipboard->IsOpened() && wxTheClipboard->Open()) {}
    ~COpenClipboard()
    {
        if (m_open) {
            wxTheClipboard->Close();
        }
    }
    COpenClipboard(const COpenClipboard&) = delete;
    COpenClipboard& operator=(const COpenClipboard&) = delete;
    explicit operator bool() const { return m_open; }

private:
    bool m_open;
};

// wx 3.2 on GTK frees the data object it holds for the clipboard (when new
// data replaces it and when the process ends) only while GDK reports this
// process as the selection's owner; once another program has held the
// clipboard GDK may report none, and the object would stay. It is freed
// here first.
std::atomic<bool> dataGiven{false};

void releaseGivenData()
{
#ifdef __WXGTK__
    if (dataGiven.exchange(false)) {
        wxTheClipboard->GTKClearData(wxClipboard::Clipboard);
    }
#endif
}

// Frees it before wx's clipboard goes: modules end in the reverse order of
// their dependencies.
class CClipboardDataModule : public wxModule {
public:
    CClipboardDataModule() { AddDependency("wxClipboardModule"); }
    bool OnInit() override { return true; }
    void OnExit() override { releaseGivenData(); }

private:
    wxDECLARE_DYNAMIC_CLASS(CClipboardDataModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(CClipboardDataModule, wxModule);

#ifdef __WXGTK__
// The formats the clipboard's owner offers, asked once and kept. GDK's
// filter sees each XFixes notice of a new owner as it takes it from Xlib
// and drops them; before the kept formats are used, one round trip brings
// every notice the server has sent so far into Xlib's queue, where they are
// looked for without taking them out. So a change made a moment ago, by
// this process or another, is never missed.
//
// A notice the scan has counted is counted again neither by the next scan nor
// by the filter when GDK takes it, so the answer asked for after it is kept.
struct COwnerNotice {
    Window owner = 0;
    Time timestamp = 0;
    Time selectionTimestamp = 0;
    unsigned long serial = 0;
    int subtype = 0;
    bool operator==(const COwnerNotice&) const = default;
};

struct COfferCache {
    bool watchTried = false;
    Display* display = nullptr; // null: nothing is kept
    int fixesEventBase = 0;
    Atom clipboardAtom = 0;
    unsigned generation = 0; // counts the notices seen
    bool known = false;
    unsigned formats = 0;
    unsigned ownerQueries = 0;
    // Counted by the scan, still in Xlib's queue when last looked; oldest first.
    std::vector<COwnerNotice> counted;
};

COfferCache& offerCache()
{
    static COfferCache cache;
    return cache;
}

bool isOwnerNotice(const XEvent& event)
{
    const COfferCache& cache = offerCache();
    return event.type == cache.fixesEventBase + XFixesSelectionNotify &&
           reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).selection == cache.clipboardAtom;
}

void forgetOffer()
{
    COfferCache& cache = offerCache();
    ++cache.generation;
    cache.known = false;
}

COwnerNotice noticeOf(const XEvent& event)
{
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    return {notice.owner, notice.timestamp, notice.selection_timestamp, notice.serial, notice.subtype};
}

GdkFilterReturn watchOwner(GdkXEvent* event, GdkEvent*, gpointer)
{
    const XEvent& xEvent = *static_cast<XEvent*>(event);
    if (!isOwnerNotice(xEvent)) {
        return GDK_FILTER_CONTINUE;
    }
    std::vector<COwnerNotice>& counted = offerCache().counted;
    const auto it = std::find(counted.begin(), counted.end(), noticeOf(xEvent));
    if (it == counted.end()) {
        forgetOffer();
    } else {
        // Those before it left the queue unseen.
        counted.erase(counted.begin(), it + 1);
    }
    return GDK_FILTER_CONTINUE;
}

int collectOwnerNotice(Display*, XEvent* event, XPointer queued)
{
    if (isOwnerNotice(*event)) {
        reinterpret_cast<std::vector<COwnerNotice>*>(queued)->push_back(noticeOf(*event));
    }
    return False; // leaves every event where it is
}

void startWatching(COfferCache& cache)
{
    cache.watchTried = true;
    GdkDisplay* display = gdk_display_get_default();
    int opcode = 0;
    int errorBase = 0;
    if (!display || !GDK_IS_X11_DISPLAY(display) ||
        !XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XFIXES", &opcode, &cache.fixesEventBase,
                         &errorBase)) {
        return;
    }
    // GTK asks the server for the owner notices when it makes its clipboard.
    gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    cache.clipboardAtom = gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD");
    gdk_window_add_filter(nullptr, watchOwner, nullptr);
    cache.display = GDK_DISPLAY_XDISPLAY(display);
}

bool keptOfferHolds()
{
    COfferCache& cache = offerCache();
    if (!cache.watchTried) {
        startWatching(cache);
    }
    if (!cache.display || !cache.known) {
        return false;
    }
    XSync(cache.display, False);
    std::vector<COwnerNotice> queued;
    XEvent event;
    XCheckIfEvent(cache.display, &event, collectOwnerNotice, reinterpret_cast<XPointer>(&queued));
    const bool fresh = std::any_of(queued.begin(), queued.end(), [&](const COwnerNotice& notice) {
        return std::find(cache.counted.begin(), cache.counted.end(), notice) == cache.counted.end();
    });
    cache.counted = std::move(queued);
    if (fresh) {
        forgetOffer();
    }
    return cache.known;
}

struct CTargetsAnswer {
    bool done = false;
    unsigned formats = 0;
};

void onTargets(GtkClipboard*, GtkSelectionData* data, gpointer answerData)
{
    auto* answer = static_cast<CTargetsAnswer*>(answerData);
    answer->done = true;
    GdkAtom* targets = nullptr;
    gint count = 0;
    if (!data || !gtk_selection_data_get_targets(data, &targets, &count)) {
        return;
    }
    // As wx's text object reads them: UTF-8 first, else Latin-1.
    const GdkAtom document = wxDataFormat(CDataObjectGraphicDocument::kFormatId).GetFormatId();
    const GdkAtom bitmap = wxDataFormat(wxDF_BITMAP).GetFormatId();
    const GdkAtom text = wxDataFormat(wxDF_UNICODETEXT).GetFormatId();
    const GdkAtom latinText = gdk_atom_intern_static_string("STRING");
    for (gint i = 0; i < count; ++i) {
        if (targets[i] == document) {
            answer->formats |= CClipboard::kFormatDocument;
        } else if (targets[i] == bitmap) {
            answer->formats |= CClipboard::kFormatBitmap;
        } else if (targets[i] == text || targets[i] == latinText) {
            answer->formats |= CClipboard::kFormatText;
        }
    }
    g_free(targets);
}

// One TARGETS request, past GTK's own cache (it learns of changes made
// through wx only later); waits as wx's queries do, for clipboard events.
unsigned askOwner()
{
    COfferCache& cache = offerCache();
    const unsigned generation = cache.generation;
    ++cache.ownerQueries;
    CTargetsAnswer answer;
    gtk_clipboard_request_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                   gdk_atom_intern_static_string("TARGETS"), onTargets, &answer);
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        ownLoop = std::make_unique<wxGUIEventLoop>();
        loop = ownLoop.get();
    }
    while (!answer.done) {
        loop->YieldFor(wxEVT_CATEGORY_CLIPBOARD);
    }
    // Kept unless a new owner came while waiting.
    if (cache.display && generation == cache.generation) {
        cache.known = true;
        cache.formats = answer.formats;
    }
    return answer.formats;
}
#endif

} // namespace

const orvo::P<CClipboard>& CClipboard::getInstance()
{
    static constinit bool runOnce = false;
    static constinit orvo::TSingleton<CClipboard> holder([]() -> bool* { return &runOnce; }, &makeClipboard);
    return holder.get();
}

void CClipboard::copy(CGraphicContainer& container)
{
    COpenClipboard open;
    if (!open) {
        return;
    }
    releaseGivenData();
    wxTheClipboard->Clear();
    auto composite = std::make_unique<wxDataObjectComposite>();
    if (container.getElementCount() == 1) {
        orvo::P<CGraphicElement> element = container.getElement(0);
        if (element->getType() == kTypeImage) {
            auto* image = orvo::checkedCast<CGraphicImage>(element.get());
            if (!image->isEmpty()) {
                composite->Add(new wxBitmapDataObject(*image->getBitmap()));
            }
        } else if (element->getType() == kTypeText) {
            auto* text = orvo::checkedCast<CGraphicText>(element.get());
            if (!text->isEmpty()) {
                wxRichTextBuffer* buffer = text->getRichTextBuffer();
                composite->Add(new wxTextDataObject(buffer->GetTextForRange(buffer->GetOwnRange())));
            }
        }
    }
    auto package = std::make_unique<CDataObjectGraphicDocument>();
    package->writeDocument(container);
    composite->Add(package.release());
    dataGiven = true;
    wxTheClipboard->SetData(composite.release());
#ifdef __WXGTK__
    forgetOffer();
#endif
    wxTheClipboard->Flush();
}

orvo::P<CGraphicDocument> CClipboard::getGraphicDocument()
{
    wxLogNull quiet;
    COpenClipboard open;
    if (!open || !wxTheClipboard->IsSupported(wxDataFormat(CDataObjectGraphicDocument::kFormatId))) {
        return nullptr;
    }
    CDataObjectGraphicDocument package;
    if (!wxTheClipboard->GetData(package)) {
        return nullptr;
    }
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    try {
        package.readDocument(*document);
    } catch (const orvo::CException&) {
        // Any program may put bytes under our format: a package that does not
        // read gives an empty document, as one without a document would.
        document = CGraphicDocument::create();
    }
    return document;
}

wxString CClipboard::getText()
{
    wxLogNull quiet;
    COpenClipboard open;
    wxTextDataObject text;
    if (!open || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(text)) {
        return wxString();
    }
    return text.GetText();
}

wxBitmap CClipboard::getBitmap()
{
    wxLogNull quiet;
    COpenClipboard open;
    wxBitmapDataObject bitmap;
    if (!open || !wxTheClipboard->IsSupported(wxDF_BITMAP) || !wxTheClipboard->GetData(bitmap)) {
        return wxNullBitmap;
    }
    return bitmap.GetBitmap();
}

unsigned CClipboard::getOfferedFormats()
{
    wxLogNull quiet;
    COpenClipboard open;
    if (!open) {
        return 0;
    }
#ifdef __WXGTK__
    return keptOfferHolds() ? offerCache().formats : askOwner();
#else
    unsigned formats = 0;
    if (wxTheClipboard->IsSupported(wxDataFormat(CDataObjectGraphicDocument::kFormatId))) {
        formats |= kFormatDocument;
    }
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        formats |= kFormatBitmap;
    }
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        formats |= kFormatText;
    }
    return formats;
#endif
}

unsigned CClipboard::getOwnerQueryCount()
{
#ifdef __WXGTK__
    return offerCache().ownerQueries;
#else
    return 0;
#endif
}

} // namespace graphics
