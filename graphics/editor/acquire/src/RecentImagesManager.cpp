#include "graphics/components/RecentImagesManager.h"

#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "orvo/Singleton.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/rawbmp.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdint>

#include <cstring>
#include <vector>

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

// The columns nearest sampling takes from a row of `sourceWidth` RGB pixels
// for `width` samples, as byte offsets, the way wxImage's normal-quality
// scale steps.
std::vector<int> sampleColumns(int sourceWidth, int width)
{
    std::vector<int> columns(width);
    const long long stepX = (static_cast<long long>(sourceWidth) << 16) / width;
    long long sx = 0;
    for (int x = 0; x < width; ++x, sx += stepX) {
        columns[x] = static_cast<int>(sx >> 16) * 3;
    }
    return columns;
}

// A picture's RGB pixels to sample, rows `stride` apart.
struct SSource {
    const unsigned char* rows;
    long long stride;
    wxSize size;
};

// Nearest samples as wxImage's normal-quality scale takes them: `width` x
// `height` RGB pixels from `source` into `out`, pixels `outStep` bytes and
// rows `outStride` apart. With `alpha` (RGBA rows laid out as `out`), each
// pixel's fourth byte is taken from it in the same pass.
void sampleNearest(const SSource& source, unsigned char* out, long long outStride, int outStep, int width,
                   int height, const unsigned char* alpha = nullptr, long long alphaStride = 0)
{
    const std::vector<int> columns = sampleColumns(source.size.x, width);
    // Samples whose pixel has a byte after it in its row (columns only grow).
    static_assert(std::endian::native == std::endian::little);
    const int rowBytes = source.size.x * 3;
    int wordColumns = 0;
    while (wordColumns < width && columns[wordColumns] + 4 <= rowBytes) {
        ++wordColumns;
    }
    const long long stepY = (static_cast<long long>(source.size.y) << 16) / height;
    long long sy = 0;
    for (int y = 0; y < height; ++y, sy += stepY) {
        const unsigned char* row = source.rows + (sy >> 16) * source.stride;
        unsigned char* dst = out + y * outStride;
        if (alpha) {
            const unsigned char* alphaRow = alpha + y * alphaStride + 3;
            int x = 0;
            // A pixel and the byte after it read as one word, and written as
            // one with the alpha in place of that byte.
            for (; x < wordColumns; ++x, dst += 4, alphaRow += 4) {
                std::uint32_t value;
                std::memcpy(&value, row + columns[x], 4);
                value = (value & 0x00ffffffu) | std::uint32_t(*alphaRow) << 24;
                std::memcpy(dst, &value, 4);
            }
            for (; x < width; ++x, dst += 4, alphaRow += 4) {
                const unsigned char* pixel = row + columns[x];
                dst[0] = pixel[0];
                dst[1] = pixel[1];
                dst[2] = pixel[2];
                dst[3] = *alphaRow;
            }
            continue;
        }
        for (int x = 0; x < width; ++x, dst += outStep) {
            const unsigned char* pixel = row + columns[x];
            dst[0] = pixel[0];
            dst[1] = pixel[1];
            dst[2] = pixel[2];
        }
    }
}

// Nearest sampling reads only the sampled pixels, straight from a plain
// 24-bit bitmap's own pixel buffer (read only: the bitmap's drawing surface
// stays); wx shrinks by whole factors with averages instead.
bool directSource(const wxBitmap& bitmap, int width, int height, SSource& source)
{
    if (bitmap.GetDepth() != 24 || bitmap.GetMask() ||
        (bitmap.GetWidth() % width == 0 && bitmap.GetHeight() % height == 0)) {
        return false;
    }
    GdkPixbuf* pixbuf = bitmap.GetPixbufNoMask();
    if (!pixbuf || gdk_pixbuf_get_n_channels(pixbuf) != 3 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_width(pixbuf) != bitmap.GetWidth() ||
        gdk_pixbuf_get_height(pixbuf) != bitmap.GetHeight()) {
        return false;
    }
    source = {gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_rowstride(pixbuf), bitmap.GetSize()};
    return true;
}

// `bitmap` scaled into `out` (see sampleNearest).
void scaleInto(const wxBitmap& bitmap, unsigned char* out, long long outStride, int outStep, int width,
               int height, const unsigned char* alpha = nullptr, long long alphaStride = 0)
{
    SSource source;
    if (directSource(bitmap, width, height, source)) {
        sampleNearest(source, out, outStride, outStep, width, height, alpha, alphaStride);
        return;
    }
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(width, height, wxIMAGE_QUALITY_NORMAL);
    sampleNearest({image.GetData(), 3LL * width, wxSize(width, height)}, out, outStride, outStep, width,
                  height, alpha, alphaStride);
}

} // namespace

wxImage CRecentImagesManager::scaleForThumbnail(const wxBitmap& bitmap, int width, int height)
{
    wxImage scaled(width, height, false);
    scaleInto(bitmap, scaled.GetData(), 3LL * width, 3, width, height);
    return scaled;
}

void CRecentImagesManager::takeFrameArt(const wxBitmap& art)
{
    m_frameArtSource = art.GetRefData();
    const wxImage image = art.ConvertToImage();
    m_frameArtSize = image.GetSize();
    const long long count = 1LL * m_frameArtSize.x * m_frameArtSize.y;
    m_frameArtPixels.resize(4u * count);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (long long i = 0; i < count; ++i) {
        unsigned char* pixel = &m_frameArtPixels[4 * i];
        pixel[0] = rgb[3 * i];
        pixel[1] = rgb[3 * i + 1];
        pixel[2] = rgb[3 * i + 2];
        pixel[3] = alpha ? alpha[i] : 255;
    }
    m_spareThumbnails.clear();
}

void CRecentImagesManager::composeThumbnail(const wxBitmap& bitmap, unsigned char* out,
                                            long long stride) const
{
    const wxRect place = thumbnailRect(m_frameArtSize, bitmap.GetSize()).Intersect(wxRect(m_frameArtSize));
    const std::size_t artRow = 4u * m_frameArtSize.x;
    const unsigned char* art = m_frameArtPixels.data();
    if (place.width <= 0 || place.height <= 0) {
        for (int y = 0; y < m_frameArtSize.y; ++y) {
            std::memcpy(out + y * stride, art + y * artRow, artRow);
        }
        return;
    }
    // Each byte written once: the art around the picture, the samples with
    // the art's alpha inside.
    const std::size_t left = 4u * place.x, inside = 4u * place.width;
    for (int y = 0; y < m_frameArtSize.y; ++y) {
        unsigned char* row = out + y * stride;
        const unsigned char* artLine = art + y * artRow;
        if (y < place.y || y >= place.y + place.height) {
            std::memcpy(row, artLine, artRow);
            continue;
        }
        std::memcpy(row, artLine, left);
        std::memcpy(row + left + inside, artLine + left + inside, artRow - left - inside);
    }
    scaleInto(bitmap, out + place.y * stride + left, stride, 4, place.width, place.height,
              art + place.y * artRow + left, static_cast<long long>(artRow));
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
    if (m_frameArtPixels.empty() || m_frameArtSource != art->GetRefData()) {
        takeFrameArt(*art);
    }
    // The thumbnail is an RGBA pixel buffer as the bitmap keeps and draws it:
    // a dropped one drawn on again, else a new buffer filled once.
    static_assert(wxAlphaPixelFormat::SizePixel == 4 && wxAlphaPixelFormat::RED == 0 &&
                  wxAlphaPixelFormat::BLUE == 2 && wxAlphaPixelFormat::ALPHA == 3);
    if (!m_spareThumbnails.empty()) {
        wxBitmap thumbnail = m_spareThumbnails.back();
        m_spareThumbnails.pop_back();
        wxAlphaPixelData pixels(thumbnail);
        if (pixels) {
            composeThumbnail(bitmap, pixels.GetPixels().m_ptr, pixels.GetRowStride());
            return thumbnail;
        }
    }
    const int stride = 4 * m_frameArtSize.x;
    const std::size_t size = std::size_t(stride) * m_frameArtSize.y;
    auto* buffer = static_cast<guchar*>(g_try_malloc(size));
    if (!buffer) {
        return wxBitmap();
    }
    // Fresh pages are mapped in one call rather than faulted in one by one as
    // the rows are written; pages already mapped are left alone.
    const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(buffer) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(pageSize - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
    composeThumbnail(bitmap, buffer, stride);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        buffer, GDK_COLORSPACE_RGB, TRUE, 8, m_frameArtSize.x, m_frameArtSize.y, stride,
        [](guchar* pixels, gpointer) { g_free(pixels); }, nullptr);
    return wxBitmap(pixbuf); // takes the pixbuf's reference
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
