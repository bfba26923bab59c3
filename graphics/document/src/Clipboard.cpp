#include "graphics/Clipboard.h"

#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "orvo/Exceptions.h"
#include "orvo/Singleton.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/richtext/richtextbuffer.h>

#include <atomic>
#include <memory>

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

bool isSupported(const wxDataFormat& format)
{
    wxLogNull quiet;
    COpenClipboard open;
    return open && wxTheClipboard->IsSupported(format);
}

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

bool CClipboard::hasGraphicDocument()
{
    return isSupported(wxDataFormat(CDataObjectGraphicDocument::kFormatId));
}

bool CClipboard::hasText()
{
    return isSupported(wxDF_UNICODETEXT);
}

bool CClipboard::hasBitmap()
{
    return isSupported(wxDF_BITMAP);
}

} // namespace graphics
