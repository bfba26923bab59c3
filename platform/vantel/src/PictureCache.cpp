// Pictures decoded once, at the smallest JPEG scale that covers the largest
// zoom, turned by whole quarter turns and prefiltered (Lanczos-5) to the size the show
// needs. What cannot be read becomes a placeholder.
#include "Placeholder.h"
#include "Resample.h"
#include "ShowEngine.h"
#include "picture/PictureFile.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace vantel::engine {

namespace {

constexpr std::uint64_t kMaxPicturePixels = 150'000'000;

// A decoded picture longer than this many times its need is reduced to the
// need: past it a frame's filter reading the larger copy costs more than the
// one reduction.
constexpr double kReduceAbove = 1.2;

using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;

// The picture (top row at `top`, rows `stride` apart) reduced so that its
// longer side is `target`, fitted by its own proportions.
std::shared_ptr<Layer> reducedLayer(const std::uint8_t* top, std::ptrdiff_t stride, int width, int height,
                                    double target, int pixelBytes)
{
    auto layer = std::make_shared<Layer>();
    const double scale = target / std::max(width, height);
    layer->width = std::max(1, int(std::lround(width * scale)));
    layer->height = std::max(1, int(std::lround(height * scale)));
    layer->pixels = resizePicture(top, width, height, stride, layer->width, layer->height, pixelBytes);
    layer->fitWidth = width;
    layer->fitHeight = height;
    return layer;
}

// Whole quarter turns of a rotation, or -1 when it is none of them.
int quarterTurns(double radians)
{
    const double turns = radians / (M_PI / 2);
    const double rounded = std::round(turns);
    if (std::fabs(turns - rounded) > 1e-6)
        return -1;
    return int(((long long)rounded % 4 + 4) % 4);
}

std::shared_ptr<const Layer> decode(const PictureSource& picture, const ShowSettings& settings)
{
    if (picture.path.empty())
        throw ShowError("not a local file");
    std::unique_ptr<picture::PictureFile> file;
    try {
        file = picture::PictureFile::open(picture.path);
    } catch (const picture::Error& error) {
        throw ShowError(error.failure() == picture::Failure::kUnreadable ? "not found" : "not a picture");
    }
    picture::Size size;
    if (file->headerSize(size) && double(size.width) * double(size.height) > double(kMaxPicturePixels))
        throw ShowError("too large");
    // The longer side the largest zoom needs on the output, whichever way
    // the picture turns.
    const double w = std::max(double(size.width), 1.0), h = std::max(double(size.height), 1.0);
    const double fit = std::max(std::min(settings.width / w, settings.height / h),
                                std::min(settings.width / h, settings.height / w));
    const double needed = std::max(w, h) * fit * picture.maxZoom;
    const bool jpeg = file->format() == FIF_JPEG;
    const int request = size.width > 0 && needed > 0 ? int(std::min(65535.0, std::ceil(needed))) : 0;
    picture::Bitmap loaded = file->decode(request, jpeg ? JPEG_ACCURATE : 0);
    if (double(FreeImage_GetWidth(loaded.get())) * FreeImage_GetHeight(loaded.get()) >
        double(kMaxPicturePixels))
        throw ShowError("too large");
    const int turns = quarterTurns(picture.rotation);
    const double target = std::max(needed, 2.0);
    const auto reduced = [&](int width, int height) {
        return std::max(width, height) > kReduceAbove * target;
    };
    // A plain 24-bit picture (most photographs) that is reduced anyway is
    // read straight from its decoded bytes: no 32-bit copy of it first.
    if (turns <= 0 && !(jpeg && file->exif().orientation() != 1) &&
        FreeImage_GetImageType(loaded.get()) == FIT_BITMAP && FreeImage_GetBPP(loaded.get()) == 24 &&
        FreeImage_GetRedMask(loaded.get()) == FI_RGBA_RED_MASK &&
        FreeImage_GetBlueMask(loaded.get()) == FI_RGBA_BLUE_MASK) {
        const int width = int(FreeImage_GetWidth(loaded.get())),
                  height = int(FreeImage_GetHeight(loaded.get()));
        if (width > 0 && height > 0 && reduced(width, height))
            return reducedLayer(FreeImage_GetScanLine(loaded.get(), height - 1),
                                -std::ptrdiff_t(FreeImage_GetPitch(loaded.get())), width, height, target, 3);
    }
    Bitmap bits(FreeImage_ConvertTo32Bits(loaded.get()), &FreeImage_Unload);
    if (!bits)
        throw ShowError("damaged");
    loaded.reset();
    if (jpeg && file->exif().orientation() != 1) {
        picture::Bitmap upright =
            picture::applyOrientation(picture::Bitmap(bits.release()), file->exif().orientation());
        if (!upright)
            throw ShowError("could not be turned");
        bits.reset(upright.release());
    }
    if (turns > 0) {
        // FreeImage turns counter-clockwise; a positive rotation turns the
        // picture clockwise on the screen.
        Bitmap turned(FreeImage_Rotate(bits.get(), -90.0 * turns, nullptr), &FreeImage_Unload);
        if (!turned)
            throw ShowError("could not be turned");
        bits = std::move(turned);
    }
    const int width = int(FreeImage_GetWidth(bits.get()));
    const int height = int(FreeImage_GetHeight(bits.get()));
    std::shared_ptr<Layer> layer;
    // FreeImage rows are bottom-up.
    const std::ptrdiff_t pitch = FreeImage_GetPitch(bits.get());
    const std::uint8_t* top = FreeImage_GetScanLine(bits.get(), height - 1);
    if (reduced(width, height)) {
        layer = reducedLayer(top, -pitch, width, height, target, 4);
    } else {
        layer = std::make_shared<Layer>();
        layer->width = width;
        layer->height = height;
        layer->pixels.resize(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::copy_n(top - std::ptrdiff_t(y) * pitch, std::size_t(width) * 4,
                        layer->pixels.data() + std::size_t(y) * width * 4);
    }
    for (std::size_t i = 3; i < layer->pixels.size() && layer->opaque; i += 4)
        layer->opaque = layer->pixels[i] == 255;
    return layer;
}

} // namespace

struct PictureCache::Entry {
    std::mutex mutex;
    std::condition_variable ready;
    enum class State { Empty, Loading, Ready } state = State::Empty;
    std::shared_ptr<const Layer> layer;
    std::int64_t bytes = 0; // of `layer`, counted in the cache's total
};

PictureCache::PictureCache(std::shared_ptr<const Show> show, std::uint64_t budgetBytes)
    : m_show(std::move(show)), m_budget(std::int64_t(budgetBytes))
{
    m_entries.reserve(m_show->pictures.size());
    for (std::size_t i = 0; i < m_show->pictures.size(); ++i)
        m_entries.push_back(std::make_unique<Entry>());
}

PictureCache::~PictureCache() = default;

std::shared_ptr<const Layer> PictureCache::get(std::int32_t pictureId)
{
    if (pictureId < 0 || std::size_t(pictureId) >= m_entries.size())
        return nullptr;
    Entry& entry = *m_entries[std::size_t(pictureId)];
    std::unique_lock<std::mutex> lock(entry.mutex);
    entry.ready.wait(lock, [&] { return entry.state != Entry::State::Loading; });
    if (entry.state == Entry::State::Ready && entry.layer)
        return entry.layer;
    entry.state = Entry::State::Loading;
    lock.unlock();
    const PictureSource& picture = m_show->pictures[std::size_t(pictureId)];
    std::shared_ptr<const Layer> layer;
    try {
        layer = decode(picture, m_show->settings);
    } catch (const std::exception& error) {
        logLine("the picture \"" + picture.name + "\" is shown as a placeholder: " + error.what());
        layer = makePlaceholder(picture.name, m_show->settings.width, m_show->settings.height);
    }
    // The total's lock before any entry's.
    std::lock_guard<std::mutex> total(m_bytesMutex);
    lock.lock();
    entry.layer = layer;
    entry.bytes = std::int64_t(layer->pixels.size());
    entry.state = Entry::State::Ready;
    entry.ready.notify_all();
    lock.unlock();
    m_held += entry.bytes;
    keepWithinBudget(std::size_t(pictureId));
    return layer;
}

void PictureCache::keepWithinBudget(std::size_t keep)
{
    // Pictures not on screen yet go first, the one needed last first of all;
    // the one just decoded and those on screen stay.
    while (m_held > m_budget) {
        std::size_t victim = m_entries.size();
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const PictureSource& picture = m_show->pictures[i];
            if (i == keep || picture.firstFrame <= m_current)
                continue;
            std::lock_guard<std::mutex> lock(m_entries[i]->mutex);
            if (m_entries[i]->state == Entry::State::Ready &&
                (victim == m_entries.size() || picture.firstFrame > m_show->pictures[victim].firstFrame))
                victim = i;
        }
        if (victim == m_entries.size())
            return;
        std::lock_guard<std::mutex> lock(m_entries[victim]->mutex);
        m_entries[victim]->layer.reset();
        m_entries[victim]->state = Entry::State::Empty;
        m_held -= m_entries[victim]->bytes;
        m_entries[victim]->bytes = 0;
    }
}

std::uint64_t PictureCache::heldBytes() const
{
    std::lock_guard<std::mutex> total(m_bytesMutex);
    return std::uint64_t(std::max<std::int64_t>(0, m_held));
}

void PictureCache::prefetchUntil(std::int64_t frame)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_show->pictures[i].firstFrame > frame || m_show->pictures[i].lastFrame < frame - 1)
            continue;
        bool empty;
        {
            std::lock_guard<std::mutex> lock(m_entries[i]->mutex);
            empty = m_entries[i]->state == Entry::State::Empty;
        }
        if (empty)
            get(std::int32_t(i));
    }
}

void PictureCache::dropBefore(std::int64_t frame)
{
    std::lock_guard<std::mutex> total(m_bytesMutex);
    m_current = std::max(m_current, frame);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_show->pictures[i].lastFrame >= frame)
            continue;
        std::lock_guard<std::mutex> lock(m_entries[i]->mutex);
        if (m_entries[i]->state == Entry::State::Ready) {
            m_entries[i]->layer.reset();
            m_entries[i]->state = Entry::State::Empty;
            m_held -= m_entries[i]->bytes;
            m_entries[i]->bytes = 0;
        }
    }
}

} // namespace vantel::engine
