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
#include <utility>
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
//
// A started question sends a client message to a window of its own instead
// of waiting at once: the server sends it after every notice it has sent so
// far, so once it is in the queue the scan sees what XSync would have shown.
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
    Window markerWindow = 0; // never mapped; receives the started questions' messages
    Atom markerAtom = 0;
    long markers = 0;      // messages sent
    long markersTaken = 0; // the newest GDK took from the queue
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

// A question's message (to the window of the process's own, of its type).
bool isMarkerMessage(const XEvent& event)
{
    const COfferCache& cache = offerCache();
    return event.type == ClientMessage && cache.markerWindow && event.xclient.window == cache.markerWindow &&
           event.xclient.message_type == cache.markerAtom;
}

GdkFilterReturn watchOwner(GdkXEvent* event, GdkEvent*, gpointer)
{
    const XEvent& xEvent = *static_cast<XEvent*>(event);
    COfferCache& cache = offerCache();
    if (xEvent.type == ClientMessage && cache.markerWindow && xEvent.xclient.window == cache.markerWindow) {
        // A question's message handled before it was awaited; any client may
        // send one, so only numbers this process sent count.
        const long marker = xEvent.xclient.data.l[0];
        if (isMarkerMessage(xEvent) && marker <= cache.markers) {
            cache.markersTaken = std::max(cache.markersTaken, marker);
        }
        return GDK_FILTER_REMOVE;
    }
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
    cache.markerWindow =
        XCreateSimpleWindow(cache.display, DefaultRootWindow(cache.display), 0, 0, 1, 1, 0, 0, 0);
    cache.markerAtom = XInternAtom(cache.display, "_VELMORA_CLIPBOARD_MARKER", False);
}

COfferCache& watchedCache()
{
    COfferCache& cache = offerCache();
    if (!cache.watchTried) {
        startWatching(cache);
    }
    return cache;
}

// Sends the message; 0 without X11.
long sendMarker()
{
    COfferCache& cache = watchedCache();
    if (!cache.display) {
        return 0;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = cache.markerWindow;
    message.xclient.message_type = cache.markerAtom;
    message.xclient.format = 32;
    message.xclient.data.l[0] = ++cache.markers;
    // With no event mask the server sends it to the window's creator.
    XSendEvent(cache.display, cache.markerWindow, False, 0, &message);
    XFlush(cache.display);
    return cache.markers;
}

Bool isMarker(Display*, XEvent* event, XPointer upTo)
{
    return isMarkerMessage(*event) && event->xclient.data.l[0] <= *reinterpret_cast<long*>(upTo);
}

// Waits for the marker (and takes out older ones left by questions never
// finished); every notice sent before it is then in Xlib's queue.
void awaitMarker(long marker)
{
    COfferCache& cache = offerCache();
    if (marker <= cache.markersTaken) {
        return; // its notices went through the filter
    }
    XEvent event;
    while (XCheckIfEvent(cache.display, &event, isMarker, reinterpret_cast<XPointer>(&marker))) {
        if (event.xclient.data.l[0] == marker) {
            return;
        }
    }
    do {
        XIfEvent(cache.display, &event, isMarker, reinterpret_cast<XPointer>(&marker));
    } while (event.xclient.data.l[0] != marker);
}

// marker: a started question's message, 0 for a round trip now. The notices
// are counted even where nothing is kept: the answer asked for next follows
// them, and is kept.
bool keptOfferHolds(long marker)
{
    COfferCache& cache = watchedCache();
    if (!cache.display) {
        return false;
    }
    if (marker != 0) {
        awaitMarker(marker);
    } else {
        XSync(cache.display, False);
    }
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
    return keptOfferHolds(0) ? offerCache().formats : askOwner();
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

CClipboard::COfferedFormatsQuery::COfferedFormatsQuery()
{
#ifdef __WXGTK__
    m_marker = sendMarker();
#endif
}

unsigned CClipboard::COfferedFormatsQuery::get()
{
#ifdef __WXGTK__
    wxLogNull quiet;
    COpenClipboard open;
    const long marker = std::exchange(m_marker, 0);
    if (!open) {
        return 0;
    }
    return keptOfferHolds(marker) ? offerCache().formats : askOwner();
#else
    return getInstance()->getOfferedFormats();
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
