/*
 * Supplies the pictures, cursors, colours and rich-text defaults of the user interface, making
 * pictures and cursors on first request and keeping them. Loaded, drawn and rendered pictures
 * share one map, m_pictures, so the keys have to tell apart the sources as well as their
 * parameters. The map owns the bitmaps: callers get plain pointers that they must not delete. A
 * request for an art bitmap first puts the key-cap pictures into the map, and the rich-text
 * buffers take their basic style from the style sheet built in the constructor.
 */
#include "graphics/SkinManager.h"

#include "graphics/ArtProvider.h"
#include "graphics/EffectDC.h"
#include "graphics/FreeForm.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/TextWrapper.h"
#include "graphics/WXError.h"
#include "orvo/Localize.h"
#include "orvo/Singleton.h"
#include "wxutil/WxString.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

namespace graphics {

namespace {
orvo::P<CSkinManager> makeSkinManager()
{
    return orvo::createObject<CSkinManager>();
}

// The cache key holds everything that changes the drawn picture. Leaving one part out would let
// two different pictures share an entry.
wxString textPictureName(const wxString& text, const wxFont& font, const wxColour& textColour,
                         const wxColour& haloColour, int maximumWidth)
{
    return wxString::Format("%s/%s/%s/%s/%d", text, font.GetNativeFontInfoDesc(), textColour.GetAsString(),
                            haloColour.GetAsString(), maximumWidth);
}

// A bitmap of the size cleared to black, for the colour and mask passes.
wxBitmap blackBitmap(const wxSize& size)
{
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // wx lets a bitmap be selected into one DC at a time, so it is released here before a caller
    // selects it into its own.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

// ---- CArtProvider ----

std::unique_ptr<wxBitmap> CArtProvider::getBitmap(const wxString& name, bool /*plain*/)
{
    // A missing folder, file or name gives null before LoadFile is tried, which would log an error
    // for a file it cannot open.
    wxFileName file(m_folder.GetFullPath(), name);
    if (name.empty() || !m_folder.IsOk() || !file.FileExists()) {
        return nullptr;
    }
    wxImage image;
    if (!image.LoadFile(file.GetFullPath(), wxBITMAP_TYPE_ANY) || !image.IsOk()) {
        return nullptr;
    }
    return std::make_unique<wxBitmap>(image);
}

// ---- CSkinManager ----

CSkinManager::CSkinManager()
    : m_styleSheet(std::make_unique<wxRichTextStyleSheet>()),
      m_artProvider(orvo::createObject<CArtProvider>())
{
    // Just the face name of this font is used; the style's size is the 10 set below, not these 12
    // points.
    wxFont swiss(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    wxRichTextAttr attr;
    attr.SetFontFaceName(swiss.GetFaceName());
    attr.SetFontSize(10);
    // SetFlags replaces the flags that the setters above have raised, so face and size have to be
    // listed again beside the attributes that stay at their defaults.
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_BACKGROUND_COLOUR | wxTEXT_ATTR_FONT_FACE |
                  wxTEXT_ATTR_FONT_SIZE | wxTEXT_ATTR_FONT_WEIGHT | wxTEXT_ATTR_FONT_ITALIC |
                  wxTEXT_ATTR_FONT_UNDERLINE | wxTEXT_ATTR_ALIGNMENT | wxTEXT_ATTR_LEFT_INDENT |
                  wxTEXT_ATTR_RIGHT_INDENT | wxTEXT_ATTR_TABS | wxTEXT_ATTR_PARA_SPACING_AFTER |
                  wxTEXT_ATTR_PARA_SPACING_BEFORE | wxTEXT_ATTR_LINE_SPACING | wxTEXT_ATTR_BULLET_STYLE |
                  wxTEXT_ATTR_BULLET_NUMBER);
    auto* normal = new wxRichTextParagraphStyleDefinition("Normal");
    normal->SetStyle(attr);
    // The style sheet takes ownership of the definition.
    m_styleSheet->AddParagraphStyle(normal);
}

CSkinManager::~CSkinManager() = default;

const orvo::P<CSkinManager>& CSkinManager::getInstance()
{
    // constinit allows no run-time initialisation here, so both objects are ready however early in
    // start-up the first call comes.
    static constinit bool runOnce = false;
    static constinit orvo::TSingleton<CSkinManager> holder([]() -> bool* { return &runOnce; },
                                                           &makeSkinManager);
    return holder.get();
}

void CSkinManager::setArtFolder(const wxFileName& folder)
{
    m_artProvider->setFolder(folder);
}

// Uses find and not operator[], so a miss leaves no empty entry behind.
const wxBitmap* CSkinManager::cached(const wxString& name) const
{
    auto it = m_pictures.find(name);
    return it == m_pictures.end() ? nullptr : it->second.get();
}

// Storing under a name already in use destroys the former bitmap, and pointers handed out for it
// dangle. Callers therefore look the name up first.
const wxBitmap* CSkinManager::store(const wxString& name, std::unique_ptr<wxBitmap> bitmap)
{
    auto& slot = m_pictures[name];
    slot = std::move(bitmap);
    return slot.get();
}

// Plain and other pictures of one name are cached apart: "a.png" and "-a.png". A failed load is
// not cached, so the next call tries the folder again.
const wxBitmap* CSkinManager::getArtBitmap(const wxString& name, bool plain)
{
    // Has to come before the lookup: it makes names such as "KEY_ALT" hits in the cache, though
    // they are drawn and not loaded from the art folder.
    createKeyBitmaps();
    const wxString key = plain ? name : "-" + name;
    if (const wxBitmap* hit = cached(key)) {
        return hit;
    }
    std::unique_ptr<wxBitmap> loaded = m_artProvider->getBitmap(name, plain);
    return loaded ? store(key, std::move(loaded)) : nullptr;
}

const wxBitmap* CSkinManager::getHandleBitmap(int kind)
{
    static const char* const kNames[] = {"arrows_left.png", "arrows_top.png", "arrows_right.png",
                                         "arrows_bottom.png"};
    // The kind indexes kNames, so the limits must follow the number of names.
    if (kind < 0 || kind > 3) {
        return nullptr;
    }
    return getArtBitmap(kNames[kind], true);
}

const wxBitmap* CSkinManager::getElementTypeBitmap(int type)
{
    switch (type) {
    case 2:
        return getArtBitmap("16x16_imagebutton.png", true);
    case 3:
    case 4:
        return getArtBitmap("16x16_TextButton.png", true);
    case 5:
        return getArtBitmap("16x16_Table.png", true);
    case 9:
        return getArtBitmap("16x16_Rectangle.png", true);
    // This icon is rendered as a 16 by 16 shape of type 1 and not loaded from the art folder.
    case 10:
        return getShapeBitmap(16, 16, 1, nullptr);
    case 16:
        return getArtBitmap("16x16_Animation.png", true);
    case 17:
        return getArtBitmap("16x16_MirrorForSelection.png", true);
    default:
        return getArtBitmap("16x16_Fit.png", true);
    }
}

// Draws the shape by way of a temporary document holding nothing else. The key for type 1 at 16 by
// 16 is "CGraphicShape.ShapeType.1,16,16"; a free form adds its name, so two forms of the same
// name, type and size share one picture.
const wxBitmap* CSkinManager::getShapeBitmap(int width, int height, int shapeType, CFreeForm* freeForm)
{
    wxString name = wxString::Format("CGraphicShape.ShapeType.%d,%d,%d", shapeType, width, height);
    if (freeForm) {
        name += "," + freeForm->getName();
    }
    auto cached = m_pictures.find(name);
    if (cached != m_pictures.end()) {
        return cached->second.get();
    }
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicShape> shape =
        CGraphicShape::create(CDoubleRect(0, 0, width, height), *wxBLACK_PEN, *wxWHITE_BRUSH);
    shape->setShapeType(shapeType);
    shape->setFreeForm(orvo::P<CFreeForm>(freeForm));
    document->addElement(shape);
    std::unique_ptr<wxBitmap> picture =
        renderToBitmap(width, height, document.get(), nullptr, false, CDoublePoint(), 2);
    // A failed rendering is not cached, so a later call tries again.
    if (!picture) {
        return nullptr;
    }
    // Taken before the move, which leaves picture null.
    const wxBitmap* result = picture.get();
    m_pictures[name] = std::move(picture);
    return result;
}

// The two styles differ in the grey of the halo alone; another number throws.
const wxBitmap* CSkinManager::GetStyledText(const wxString& text, int style, int maximumWidth)
{
    const wxColour dark(50, 50, 50);
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    switch (style) {
    case 1:
        return getCachedTextBitmap(text, font, dark, wxColour(230, 230, 230), maximumWidth);
    case 2:
        return getCachedTextBitmap(text, font, dark, wxColour(200, 200, 200), maximumWidth);
    default:
        throw wxutil::CWXError("CSkinManager.GetStyledText: Unknown style");
    }
}

// Looks for the text at the given font, then shrinks the font point by point until the text fits,
// and wraps it if even the smallest size is too wide. The result is stored under the font it was
// drawn with, so a repeated call for a shrunk text misses the first lookup, shrinks again and hits
// the second.
const wxBitmap* CSkinManager::getCachedTextBitmap(const wxString& text, const wxFont& font,
                                                  const wxColour& textColour, const wxColour& haloColour,
                                                  int maximumWidth)
{
    wxString name = textPictureName(text, font, textColour, haloColour, maximumWidth);
    if (const wxBitmap* hit = cached(name)) {
        return hit;
    }
    wxFont drawn = copyFont(font);
    CTextWrapper measure(font);
    wxSize size = measure.getDC().GetTextExtent(text);
    wxString shown = text;
    // Four pixels are kept free. With a maximum of 100 a text of 96 still fits, and the two pixels
    // added below make its bitmap 98 wide.
    if (maximumWidth < size.GetWidth() + 4) {
        // The size is tested before it is lowered, so 7 points can still become 6, where the loop
        // ends: a 9 point font is tried at 8, 7 and 6.
        while (maximumWidth < size.GetWidth() + 4 && drawn.GetPointSize() >= 7) {
            drawn.SetPointSize(drawn.GetPointSize() - 1);
            name = textPictureName(text, drawn, textColour, haloColour, maximumWidth);
            // The measuring DC needs the smaller font too, or the width would not change and the
            // loop would run down to the smallest size.
            measure.getDC().SetFont(drawn);
            size = measureTextLines(measure.getDC(), text);
        }
        if (const wxBitmap* hit = cached(name)) {
            return hit;
        }
        // Still too wide at the smallest size: line breaks are put in, and the size is measured
        // again because the text has grown in height.
        if (maximumWidth < size.GetWidth() + 4) {
            CTextWrapper wrapper(drawn);
            shown = wrapper.wrap(text, maximumWidth - 4);
            size = measureTextLines(wrapper.getDC(), shown);
        }
    }
    size.IncBy(2);

    // Draws the same text twice, once for the colours and once in mask mode. Both passes must use
    // the same size, font and position, or the mask would not match the picture.
    auto pass = [&](bool mask) {
        wxBitmap bitmap = blackBitmap(size);
        {
            // The inner scope ends the DC, and with it its hold on the bitmap, before the bitmap
            // is returned.
            CMemoryEffectDC dc(bitmap);
            dc.SetFont(drawn);
            dc.setMaskMode(mask);
            dc.drawHaloText(shown, 0, 0, textColour, haloColour);
        }
        return bitmap;
    };
    const wxBitmap colour = pass(false);
    const wxBitmap mask = pass(true);
    return store(name, std::make_unique<wxBitmap>(applyAlphaMask(colour, mask, 255)));
}

// The width is that of the widest line, the height the sum of the lines: 40 by 12 and 60 by 12
// give 60 by 24.
wxSize CSkinManager::measureTextLines(wxDC& dc, const wxString& text)
{
    wxSize total(0, 0);
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        const wxSize extent = dc.GetTextExtent(line);
        total.SetWidth(std::max(total.GetWidth(), extent.GetWidth()));
        total.SetHeight(total.GetHeight() + extent.GetHeight());
    }
    return total;
}

void CSkinManager::createKeyBitmaps()
{
    if (m_keysMade) {
        return;
    }
    // Set before the work, so the pictures are attempted once, and their labels stay as they were
    // localized at that time.
    m_keysMade = true;
    struct Key {
        const char* key;
        const char* label;
        const char* name;
    };
    // The last column is the cache name, which stays the same whatever the localized label is.
    static const Key kKeys[] = {{"graphics.Keyname.Alt", "Alt", "KEY_ALT"},
                                {"graphics.Keyname.Esc", "Esc", "KEY_ESC"},
                                {"graphics.Keyname.Ctrl", "Ctrl", "KEY_CONTROL"},
                                {"graphics.Keyname.Shift", "Shift", "KEY_SHIFT"}};
    for (const Key& k : kKeys) {
        createKeyBitmap(wxutil::toWxString(orvo::localizeText(k.key, k.label)), k.name);
    }
}

void CSkinManager::createKeyBitmap(const wxString& label, const wxString& cacheName)
{
    if (cached(cacheName)) {
        return;
    }
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxColour maskColour(kMaskRed, kMaskGreen, kMaskBlue);
    wxSize extent;
    {
        // Measuring needs a DC with the font, and the bitmap's size is not known yet, so a
        // one-pixel bitmap stands in.
        wxBitmap probe(1, 1);
        wxMemoryDC dc(probe);
        dc.SetFont(font);
        extent = dc.GetTextExtent(label);
        dc.SelectObject(wxNullBitmap);
    }
    auto bitmap = std::make_unique<wxBitmap>(extent.GetWidth() + 4, extent.GetHeight() + 4, 24);
    {
        wxMemoryDC dc(*bitmap);
        dc.SetFont(font);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(maskColour));
        // The whole area gets the mask colour first. The rounded rectangle then leaves it visible
        // at the corners, which the mask turns transparent.
        dc.DrawRectangle(0, 0, bitmap->GetWidth(), bitmap->GetHeight());
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, 0, bitmap->GetWidth(), bitmap->GetHeight(), 3);
        // Centres a block two pixels larger than the text, room for the offsets 0 to 2 below. A
        // text 20 wide gives a bitmap of 24 and x = 12 - 11 = 1.
        const int x = bitmap->GetWidth() / 2 - (extent.GetWidth() + 2) / 2;
        const int y = bitmap->GetHeight() / 2 - (extent.GetHeight() + 2) / 2;
        dc.SetTextForeground(wxColour(200, 200, 200));
        // Nine grey copies around the middle offset form the halo; the black text goes on top at
        // that middle offset.
        for (int i = 0; i <= 2; ++i) {
            for (int j = 0; j <= 2; ++j) {
                dc.DrawText(label, x + i, y + j);
            }
        }
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(label, x + 1, y + 1);
        dc.SelectObject(wxNullBitmap);
    }
    // Built after the DC has released the bitmap, whose pixels it reads; the bitmap then owns the
    // mask.
    bitmap->SetMask(new wxMask(*bitmap, maskColour));
    store(cacheName, std::move(bitmap));
}

// The id is both the index into m_cursors and the wxStockCursor value. Cursors are made on first
// use, and an id out of range gives wxNullCursor.
const wxCursor& CSkinManager::getCursor(int id)
{
    if (id < 0 || id >= kCursorCount) {
        return wxNullCursor;
    }
    if (!m_cursors[std::size_t(id)]) {
        m_cursors[std::size_t(id)] = std::make_unique<wxCursor>(wxStockCursor(id));
    }
    return *m_cursors[std::size_t(id)];
}

wxColour CSkinManager::getColour(int index)
{
    switch (index) {
    case 0:
        return wxColour(191, 191, 191, 255);
    case 1:
        return wxColour(128, 128, 128, 255);
    default:
        return wxNullColour;
    }
}

wxString CSkinManager::formatImageMarkup(const wxString& name)
{
    return wxString::Format("img[%s]", name);
}

// Finds the constructor's "Normal" style, ignoring case. If there is none, default attributes with
// black text result.
wxRichTextAttr CSkinManager::getNormalAttributes() const
{
    wxRichTextAttr attr;
    for (size_t i = 0; i < m_styleSheet->GetParagraphStyleCount(); ++i) {
        wxRichTextParagraphStyleDefinition* def = m_styleSheet->GetParagraphStyle(i);
        if (def->GetName().IsSameAs("normal", false)) {
            attr = def->GetStyle();
            break;
        }
    }
    // The constructor flags a text colour without setting one, so it is given here.
    attr.SetTextColour(*wxBLACK);
    return attr;
}

// The caller owns the new buffer. The basic style is set last, so it also replaces the one that
// came with a copy.
std::unique_ptr<wxRichTextBuffer> CSkinManager::newDefaultRichTextBuffer(const wxRichTextBuffer* copy) const
{
    auto buffer = std::make_unique<wxRichTextBuffer>();
    if (copy) {
        buffer->Copy(*copy);
    } else {
        buffer->Reset();
    }
    buffer->SetBasicStyle(getNormalAttributes());
    return buffer;
}

} // namespace graphics
