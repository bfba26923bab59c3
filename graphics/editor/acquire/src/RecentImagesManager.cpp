#include "graphics/components/RecentImagesManager.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "orvo/Singleton.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/rawbmp.h>

#include <cstring>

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

namespace {

// Nearest samples as wxImage's normal-quality scale takes them: `width` x
// `height` RGB pixels from `source` (RGB rows `sourceStride` apart) into
// `out`, pixels `outStep` bytes and rows `outStride` apart.
void sampleNearest(const unsigned char* source, long long sourceStride, wxSize sourceSize, unsigned char* out,
                   long long outStride, int outStep, int width, int height)
{
    const long long stepX = (static_cast<long long>(sourceSize.x) << 16) / width;
    const long long stepY = (static_cast<long long>(sourceSize.y) << 16) / height;
    long long sy = 0;
    for (int y = 0; y < height; ++y, sy += stepY) {
        const unsigned char* row = source + (sy >> 16) * sourceStride;
        unsigned char* dst = out + y * outStride;
        long long sx = 0;
        for (int x = 0; x < width; ++x, sx += stepX, dst += outStep) {
            const unsigned char* pixel = row + (sx >> 16) * 3;
            dst[0] = pixel[0];
            dst[1] = pixel[1];
            dst[2] = pixel[2];
        }
    }
}

// Nearest sampling reads only the sampled pixels, straight from a plain
// 24-bit bitmap; wx shrinks by whole factors with averages instead.
bool samplesFromPixels(const wxBitmap& bitmap, int width, int height)
{
    return wxNativePixelFormat::SizePixel == 3 && bitmap.GetDepth() == 24 && !bitmap.GetMask() &&
           (bitmap.GetWidth() % width != 0 || bitmap.GetHeight() % height != 0);
}

// `bitmap` scaled into `out` (see sampleNearest).
void scaleInto(const wxBitmap& bitmap, unsigned char* out, long long outStride, int outStep, int width,
               int height)
{
    static_assert(wxNativePixelFormat::RED == 0 && wxNativePixelFormat::BLUE == 2);
    if (samplesFromPixels(bitmap, width, height)) {
        wxBitmap source(bitmap);
        wxNativePixelData pixels(source);
        if (pixels) {
            sampleNearest(pixels.GetPixels().m_ptr, pixels.GetRowStride(), bitmap.GetSize(), out, outStride,
                          outStep, width, height);
            return;
        }
    }
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(width, height, wxIMAGE_QUALITY_NORMAL);
    sampleNearest(image.GetData(), 3LL * width, wxSize(width, height), out, outStride, outStep, width,
                  height);
}

} // namespace

wxImage CRecentImagesManager::scaleForThumbnail(const wxBitmap& bitmap, int width, int height)
{
    wxImage scaled(width, height, false);
    scaleInto(bitmap, scaled.GetData(), 3LL * width, 3, width, height);
    return scaled;
}

wxBitmap CRecentImagesManager::makeThumbnail(const wxBitmap& bitmap)
{
    const wxBitmap* art = CSkinManager::getInstance()->getArtBitmap("template_background.png", false);
    if (!art || !art->IsOk()) {
        wxBitmap frame(kThumbnailWidth, kThumbnailHeight);
        const wxRect place = thumbnailRect(frame.GetSize(), bitmap.GetSize());
        if (place.width > 0 && place.height > 0) {
            wxMemoryDC dc(frame);
            dc.DrawBitmap(wxBitmap(scaleForThumbnail(bitmap, place.width, place.height)), place.x, place.y,
                          false);
            dc.SelectObject(wxNullBitmap);
        }
        return frame;
    }
    // The frame art's pixels with the picture over them and the art's alpha
    // everywhere, written straight into the thumbnail's pixels.
    if (m_frameArtPixels.empty() || m_frameArtSource != art->GetRefData()) {
        m_frameArtSource = art->GetRefData();
        const wxImage image = art->ConvertToImage();
        m_frameArtSize = image.GetSize();
        m_frameArtPixels.resize(4u * m_frameArtSize.x * m_frameArtSize.y);
        for (long long i = 0, count = 1LL * m_frameArtSize.x * m_frameArtSize.y; i < count; ++i) {
            unsigned char* pixel = &m_frameArtPixels[4 * i];
            pixel[wxAlphaPixelFormat::RED] = image.GetData()[3 * i];
            pixel[wxAlphaPixelFormat::GREEN] = image.GetData()[3 * i + 1];
            pixel[wxAlphaPixelFormat::BLUE] = image.GetData()[3 * i + 2];
            pixel[wxAlphaPixelFormat::ALPHA] = image.HasAlpha() ? image.GetAlpha()[i] : 255;
        }
        m_spareThumbnails.clear();
    }
    static_assert(wxAlphaPixelFormat::SizePixel == 4);
    wxBitmap thumbnail;
    if (!m_spareThumbnails.empty()) {
        thumbnail = m_spareThumbnails.back();
        m_spareThumbnails.pop_back();
    } else {
        thumbnail.Create(m_frameArtSize.x, m_frameArtSize.y, 32);
    }
    wxAlphaPixelData pixels(thumbnail);
    if (!pixels) {
        return wxBitmap();
    }
    unsigned char* out = pixels.GetPixels().m_ptr;
    const long long stride = pixels.GetRowStride();
    for (int y = 0; y < m_frameArtSize.y; ++y) {
        std::memcpy(out + y * stride, &m_frameArtPixels[4u * y * m_frameArtSize.x], 4u * m_frameArtSize.x);
    }
    const wxRect place = thumbnailRect(m_frameArtSize, bitmap.GetSize()).Intersect(wxRect(m_frameArtSize));
    if (place.width > 0 && place.height > 0) {
        // Red, green and blue lie in the pixel's first three bytes in either order.
        static_assert(wxAlphaPixelFormat::ALPHA == 3 && wxAlphaPixelFormat::RED == 0);
        scaleInto(bitmap, out + place.y * stride + place.x * 4LL, stride, 4, place.width, place.height);
    }
    return thumbnail;
}

void CRecentImagesManager::keepSpareThumbnail(const wxBitmap& thumbnail)
{
    // Only one that nothing else shares; another holder would see it change.
    if (thumbnail.IsOk() && thumbnail.GetRefData()->GetRefCount() == 1 &&
        thumbnail.GetSize() == m_frameArtSize && thumbnail.GetDepth() == 32 &&
        m_spareThumbnails.size() <= std::size_t(kMaxImages)) {
        m_spareThumbnails.push_back(thumbnail);
    }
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
        wxBitmap dropped = m_imageList->GetBitmap(0);
        m_imageList->Remove(0);
        keepSpareThumbnail(dropped);
    }
}

} // namespace graphics::components
