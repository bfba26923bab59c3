#pragma once

// The pictures the acquire dialog returned during this run, oldest first,
// each with a framed 128 x 96 thumbnail in one image list. One per process,
// made on first use and released at exit. Bounded: at most kMaxImages
// pictures and kMaxPixelBytes of pixels; the oldest go first, with their
// thumbnails. Needs the display (bitmaps); GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <memory>
#include <vector>

class wxImageList;

namespace graphics::components {

class CRecentImagesManager : public orvo::CObject {
public:
    static constexpr int kThumbnailWidth = 128, kThumbnailHeight = 96;
    static constexpr int kMaxImages = 32;
    static constexpr long long kMaxPixelBytes = 512LL * 1024 * 1024;

    // The pixel bound in bytes (4 a pixel); tests pass smaller ones.
    explicit CRecentImagesManager(long long maxPixelBytes = kMaxPixelBytes);
    ~CRecentImagesManager() override;

    static const orvo::P<CRecentImagesManager>& getInstance();

    // Keeps a copy and adds its thumbnail; drops the oldest beyond the bounds.
    void addImage(const wxBitmap& bitmap);
    int getCount() const { return static_cast<int>(m_images.size()); }
    // 0 is the oldest; the caller keeps the index below getCount.
    const wxBitmap& getImage(int index) const { return m_images.at(index); }
    // Owned by the manager.
    wxImageList* getImageList() const { return m_imageList.get(); }

    // Where a picture of `picture` size is drawn on a frame of `frame` size:
    // fitted into the frame less 4 pixels each way, centred.
    static wxRect thumbnailRect(const wxSize& frame, const wxSize& picture);
    // `bitmap` scaled to `width` x `height` as wxImage::Rescale does at normal
    // quality.
    static wxImage scaleForThumbnail(const wxBitmap& bitmap, int width, int height);

private:
    wxBitmap makeThumbnail(const wxBitmap& bitmap);
    // The skin's frame art as RGBA rows, kept for every thumbnail.
    void takeFrameArt(const wxBitmap& art);
    // The frame art with `bitmap` scaled inside into RGBA rows `stride` apart.
    void composeThumbnail(const wxBitmap& bitmap, unsigned char* out, long long stride) const;
    // `thumbnail` as a spare when nothing else holds it.
    void keepSpareThumbnail(const wxBitmap& thumbnail);

    long long m_maxPixelBytes;
    std::vector<wxBitmap> m_images;
    std::unique_ptr<wxImageList> m_imageList;
    // The frame art as RGBA rows, converted once from the skin's bitmap with
    // this data.
    const wxObjectRefData* m_frameArtSource = nullptr;
    wxSize m_frameArtSize;
    std::vector<unsigned char> m_frameArtPixels;
    // Dropped thumbnails of the art's size, drawn on again: their pixels are
    // already touched.
    std::vector<wxBitmap> m_spareThumbnails;
};

} // namespace graphics::components
