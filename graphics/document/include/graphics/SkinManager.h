#pragma once

// The graphics library's keeper of shared look-and-feel resources, one per
// process: art pictures from the art folder, generated pictures (key caps,
// text pictures with a halo), stock cursors, the editor colours and the
// rich-text defaults that every text element and both store families start
// from. Pictures handed out stay owned by the manager (never deleted while
// it lives); a missing one is null. GUI thread only, but for the rich-text
// part, which needs no display.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/font.h>
#include <wx/string.h>

#include <array>
#include <map>
#include <memory>

class wxDC;
class wxFileName;
class wxRichTextAttr;
class wxRichTextBuffer;
class wxRichTextStyleSheet;

namespace graphics {

class CFreeForm;
class IArtProvider;

class CSkinManager : public orvo::CObject {
public:
    static constexpr int kCursorCount = 28;
    // The mask colour of the key caps' corners.
    static constexpr unsigned char kMaskRed = 255, kMaskGreen = 0, kMaskBlue = 128;

    CSkinManager();
    ~CSkinManager() override;

    // Created on first use (under the framework's global lock); lives until
    // program exit. GUI thread only afterwards.
    static const orvo::P<CSkinManager>& getInstance();

    void setArtFolder(const wxFileName& folder);
    IArtProvider* getArtProvider() const { return m_artProvider.get(); }

    // Cached under the name (plain) or "-" + name; a missing picture is
    // looked for again at the next call. Key caps answer under their names
    // ("KEY_ALT", "KEY_ESC", "KEY_CONTROL", "KEY_SHIFT").
    const wxBitmap* getArtBitmap(const wxString& name, bool plain);
    // 0 left, 1 top, 2 right, 3 bottom; null for other kinds.
    const wxBitmap* getHandleBitmap(int kind);
    // The 16 x 16 icon of an element type id.
    const wxBitmap* getElementTypeBitmap(int type);
    // The preview of a shape; null while this module has no shape kind.
    const wxBitmap* getShapeBitmap(int width, int height, int shapeType, CFreeForm* freeForm);

    // Style 1 dark grey on a light grey halo, 2 on a grey halo, in the
    // normal stock font; other styles throw wxutil::CWXError.
    const wxBitmap* GetStyledText(const wxString& text, int style, int maximumWidth);
    // The text with a halo, shrunk (down to 6 points) and then word-wrapped
    // to fit the maximum width; transparent around the text.
    const wxBitmap* getCachedTextBitmap(const wxString& text, const wxFont& font, const wxColour& textColour,
                                        const wxColour& haloColour, int maximumWidth);
    // Lines split at "\n", empty lines skipped: the widest width and the sum
    // of the heights in the DC's font.
    static wxSize measureTextLines(wxDC& dc, const wxString& text);

    // Stock cursor ids 0..27, made on first request; wxNullCursor outside.
    const wxCursor& getCursor(int id);
    // 0 grey (191, 191, 191), 1 grey (128, 128, 128); wxNullColour otherwise.
    static wxColour getColour(int index);
    // "img[name]", the inline picture markup of texts.
    static wxString formatImageMarkup(const wxString& name);

    // The paragraph style "normal" (any case) with black text.
    wxRichTextAttr getNormalAttributes() const;
    // A copy of the buffer, or an empty one with one empty paragraph; its
    // basic style is the normal attributes. The caller owns it.
    std::unique_ptr<wxRichTextBuffer> newDefaultRichTextBuffer(const wxRichTextBuffer* copy) const;
    // The manager's own style sheet (not owned by the caller).
    wxRichTextStyleSheet* getDefaultStyleSheet() const { return m_styleSheet.get(); }

    // Draws and caches a key cap unless the name is cached.
    void createKeyBitmap(const wxString& label, const wxString& cacheName);

private:
    const wxBitmap* cached(const wxString& name) const;
    const wxBitmap* store(const wxString& name, std::unique_ptr<wxBitmap> bitmap);
    void createKeyBitmaps();

    std::array<std::unique_ptr<wxCursor>, kCursorCount> m_cursors;
    std::unique_ptr<wxRichTextStyleSheet> m_styleSheet;
    std::map<wxString, std::unique_ptr<wxBitmap>> m_pictures;
    orvo::P<IArtProvider> m_artProvider;
    bool m_keysMade = false;
};

} // namespace graphics
