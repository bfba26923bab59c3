#include "TitleDrawer.h"

#include "graphics/BGRAPixels.h"
#include "graphics/Base64Resources.h"
#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/mstream.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

namespace vantel::wx::handler {

std::int32_t drawTitleDocument(void* /*user*/, const char* base64, std::size_t length, std::int32_t width,
                               std::int32_t height, std::uint8_t* pixels, std::int32_t stride)
{
    // Called by the plug-in through a C pointer: nothing may leave it.
    try {
        if (!base64 || !pixels || width < 1 || height < 1 || !wxTheApp || !wxThread::IsMain())
            return 0;
        const auto bytes = graphics::base64Decode(wxString::FromUTF8(base64, length));
        if (!bytes || bytes->empty())
            return 0;
        wxMemoryInputStream stream(bytes->data(), bytes->size());
        wxXmlDocument xml;
        if (!xml.Load(stream, "UTF-8") || !xml.GetRoot() || xml.GetRoot()->GetName() != "graphicdocument")
            return 0;
        const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
        document->readXml(xml.GetRoot(), store.get());
        const graphics::CDoubleRect viewport = document->hasContentBox()
                                                   ? document->getContentBox()
                                                   : graphics::CDoubleRect(0, 0, width, height);
        if (!(viewport.width > 0) || !(viewport.height > 0))
            return 0;
        wxBitmap bitmap = graphics::makeTransparentBitmap(width, height);
        graphics::renderContainerScaled(bitmap, document.get(), width, height, viewport);
        return graphics::copyBitmapToBGRA(bitmap, pixels, width, height, stride) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace vantel::wx::handler
