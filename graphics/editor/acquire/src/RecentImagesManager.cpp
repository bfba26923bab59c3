#include "graphics/components/RecentImagesManager.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "orvo/Singleton.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>

namespace graphics::components {

namespace {

orvo::P<CRecentImagesManager> makeManager()
{
    return orvo::createObject<CRecentImagesManager>();
}

long long pixelBytes(const wxBitmap& bitmap)
{
    return static_cast<long long>(bitmap.GetWidth()) * bitmap.GetHeight() * 4;
}

} // namespace

CRecentImagesManager::CRecentImagesManager(long long maxPixelBytes)
    : m_maxPixelBytes(maxPixelBytes),
      m_imageList(std::make_unique<wxImageList>(kThumbnailWidth, kThumbnailHeight, true, 1))
{
}

CRecentImagesManager::~CRecentImagesManager() = default;

const orvo::P<CRecentImagesManager>& CRecentImagesManager::getInstance()
{
    static constinit bool runOnce = false;
    static constinit orvo::TSingleton<CRecentImagesManager> holder([]() -> bool* { return &runOnce; },
                                                                   &makeManager);
    return holder.get();
}

wxRect CRecentImagesManager::thumbnailRect(const wxSize& frame, const wxSize& picture)
{
    if (picture.x <= 0 || picture.y <= 0) {
        return wxRect(frame.x / 2, frame.y / 2, 0, 0);
    }
    const CDoubleSize fitted =
        fitSize(CDoubleSize(frame.x - 4, frame.y - 4), CDoubleSize(picture.x, picture.y));
    const int width = static_cast<int>(fitted.width);
    const int height = static_cast<int>(fitted.height);
    return wxRect(frame.x / 2 - width / 2, frame.y / 2 - height / 2, width, height);
}

wxBitmap CRecentImagesManager::makeThumbnail(const wxBitmap& bitmap) const
{
    const wxBitmap* art = CSkinManager::getInstance()->getArtBitmap("template_background.png", false);
    wxBitmap frame =
        art && art->IsOk() ? wxBitmap(art->ConvertToImage()) : wxBitmap(kThumbnailWidth, kThumbnailHeight);
    const wxRect place = thumbnailRect(frame.GetSize(), bitmap.GetSize());
    if (place.width > 0 && place.height > 0) {
        wxImage image = bitmap.ConvertToImage();
        image.Rescale(place.width, place.height, wxIMAGE_QUALITY_NORMAL);
        wxMemoryDC dc(frame);
        dc.DrawBitmap(wxBitmap(image), place.x, place.y, false);
        dc.SelectObject(wxNullBitmap);
    }
    return art && art->IsOk() ? copyAlphaChannel(frame, *art) : frame;
}

void CRecentImagesManager::addImage(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk()) {
        return;
    }
    // wx bitmaps copy on write: a memory DC unshares the one it draws on.
    m_images.push_back(bitmap);
    m_imageList->Add(makeThumbnail(bitmap));
    long long total = 0;
    for (const wxBitmap& image : m_images) {
        total += pixelBytes(image);
    }
    while (m_images.size() > 1 && (getCount() > kMaxImages || total > m_maxPixelBytes)) {
        total -= pixelBytes(m_images.front());
        m_images.erase(m_images.begin());
        m_imageList->Remove(0);
    }
}

} // namespace graphics::components
