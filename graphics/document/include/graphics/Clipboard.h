#pragma once

// Copying graphic elements to the system clipboard and pasting them back.
// A copy always carries the document package; a single non-empty image adds
// its bitmap and a single non-empty text its plain text, for other programs.
// Every operation opens the clipboard and closes it before it returns.
//
// Through wx on GTK: opening hardly ever fails, reads wait for the owner in
// a nested event loop, and the content outlives the program only where a
// clipboard manager takes it over on Flush. GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/string.h>

namespace graphics {

class CGraphicContainer;
class CGraphicDocument;

class CClipboard : public orvo::CObject {
public:
    // Created on first use, released at exit.
    static const orvo::P<CClipboard>& getInstance();

    // Replaces the clipboard's content by the container's elements.
    void copy(CGraphicContainer& container);
    // A new document from the package (empty when the package held no
    // readable document); null without a package.
    orvo::P<CGraphicDocument> getGraphicDocument();
    // Empty without text.
    wxString getText();
    // The null bitmap without one.
    wxBitmap getBitmap();
    // What the clipboard offers, as EFormat bits. One query answers all
    // three; on X11 the answer is kept until the selection's owner changes
    // (checked with one round trip, without dispatching events).
    enum EFormat : unsigned { kFormatDocument = 1, kFormatBitmap = 2, kFormatText = 4 };
    unsigned getOfferedFormats();
    bool hasGraphicDocument() { return getOfferedFormats() & kFormatDocument; }
    bool hasText() { return getOfferedFormats() & kFormatText; }
    bool hasBitmap() { return getOfferedFormats() & kFormatBitmap; }
    // getOfferedFormats with its round trip begun here and awaited in get(),
    // so that the caller's work in between hides it. The answer holds every
    // change made before the start; get() again makes its own round trip.
    class COfferedFormatsQuery {
    public:
        COfferedFormatsQuery();
        unsigned get();

    private:
        long m_marker = 0; // 0: none begun
    };
    // How often the owner was asked for its formats (0 where nothing is kept).
    static unsigned getOwnerQueryCount();
};

} // namespace graphics
