/*
 * Plays a movie as a sequence of bitmaps taken from a plug-in extractor. start() hands a copy of
 * the settings to a detached worker thread, which makes the extractor and reports it through a
 * CLink; deliver() accepts it only while that link is the current one. From then on nextFrame()
 * copies pixels into a buffer, and getCurrentFrame() turns the buffer into a bitmap on the GUI
 * thread. stop() cuts the link and gives the extractor to another worker for closing. Where both
 * locks are needed, the link's is taken before the animation's.
 */
#include "tovrin/data/MovieAnimation.h"

#include "tovrin/data/Error.h"
#include "tovrin/data/ModelLog.h"
#include "tovrin/data/ScaleDrawing.h"

#include "graphics/XmlValues.h"
#include "vantel/wx/VantelHandler.h"
#include "wxutil/GuiThread.h"
#include "wxutil/WxString.h"

#include <wx/image.h>
#include <wx/rawbmp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace tovrin::data {

namespace {

class CBindingSource : public orvo::CObject, public IExtractorSource {
public:
    orvo::P<vantel::IContext> createContext(std::int32_t kind) override
    {
        return vantel::wx::handler::getVantelHandler()->createContext(kind);
    }
    orvo::P<vantel::IMessage> createMessage(std::int32_t kind) override
    {
        return vantel::wx::handler::getVantelHandler()->createMessage(kind);
    }
    orvo::P<vantel::IAnimationExtractor> getAnimationExtractor(const SExtractorSettings* settings,
                                                               vantel::IContext* context, std::int32_t flag1,
                                                               std::int32_t flag2) override
    {
        return vantel::wx::handler::getVantelHandler()->getAnimationExtractor(settings, context, flag1, flag2,
                                                                              nullptr);
    }
};

std::mutex g_sourceLock;

orvo::P<IExtractorSource>& sourceSlot()
{
    static orvo::P<IExtractorSource> source;
    return source;
}

std::mutex g_runningLock;
std::condition_variable g_runningChanged;
int g_running = 0;

std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The caught error goes to the log before it is dropped: its kind and the
// report's first entry (label and value).
void logCurrentError(const char* what)
{
    // Has to run inside a catch block, as it records the exception being handled.
    const CError record = recordCurrentException();
    const std::u16string& report = record.getReport();
    const std::size_t label = report.find(u'\n');
    // Labels and values are separated by line breaks. For a report of the lines Code, 5 and File
    // the first break is at 4 and the second at 6, so the entry becomes "Code: 5". With no break
    // the whole report is the entry.
    std::u16string entry = report.substr(0, label);
    if (label != std::u16string::npos) {
        const std::size_t value = report.find(u'\n', label + 1);
        entry += u": " + report.substr(label + 1, value == std::u16string::npos ? value : value - label - 1);
    }
    logModelWarning(
        wxString::Format("%s: %s %s", what, wxutil::fromUtf16(record.getType()), wxutil::fromUtf16(entry)));
}

// Stops the extractor and logs a failure instead of passing it on, so cleanup paths can go on
// after it. Null is ignored.
void closeExtractor(vantel::IAnimationExtractor* extractor)
{
    if (!extractor) {
        return;
    }
    try {
        extractor->stop();
    } catch (...) {
        logCurrentError("closing a movie extractor");
    }
}

} // namespace

// Null brings the default source back, since the next getExtractorSource() fills an empty slot.
void setExtractorSource(IExtractorSource* source)
{
    const std::lock_guard<std::mutex> guard(g_sourceLock);
    sourceSlot() = source;
}

orvo::P<IExtractorSource> getExtractorSource()
{
    const std::lock_guard<std::mutex> guard(g_sourceLock);
    if (!sourceSlot()) {
        sourceSlot() = orvo::createObject<CBindingSource>();
    }
    return sourceSlot();
}

// --- settings copy

CExtractorSettingsCopy::CExtractorSettingsCopy()
{
    std::memset(&m_record, 0, sizeof m_record);
}

// The record is copied whole, with its pointers to the caller's texts; point() then turns them to
// the strings owned here, so the caller's texts need not outlive this call.
CExtractorSettingsCopy::CExtractorSettingsCopy(const SExtractorSettings& settings)
    : m_record(settings), m_infile(textOf(settings.infile)), m_baseUri(textOf(settings.baseUri)),
      m_filterFolder(textOf(settings.filterFolder)), m_animationFolder(textOf(settings.animationFolder)),
      m_themeFolder(textOf(settings.themeFolder))
{
    point();
}

// A memberwise copy would leave the pointers on the other object's strings, hence the call to
// point().
CExtractorSettingsCopy::CExtractorSettingsCopy(const CExtractorSettingsCopy& other)
    : m_record(other.m_record), m_infile(other.m_infile), m_baseUri(other.m_baseUri),
      m_filterFolder(other.m_filterFolder), m_animationFolder(other.m_animationFolder),
      m_themeFolder(other.m_themeFolder)
{
    point();
}

CExtractorSettingsCopy& CExtractorSettingsCopy::operator=(const CExtractorSettingsCopy& other)
{
    if (this != &other) {
        m_record = other.m_record;
        m_infile = other.m_infile;
        m_baseUri = other.m_baseUri;
        m_filterFolder = other.m_filterFolder;
        m_animationFolder = other.m_animationFolder;
        m_themeFolder = other.m_themeFolder;
        point();
    }
    return *this;
}

// Needed after each change of the strings, because a c_str() pointer holds only for the string
// object and content it was taken from.
void CExtractorSettingsCopy::point()
{
    // Null stays null; a set text points at the copy.
    m_record.infile = m_record.infile ? m_infile.c_str() : nullptr;
    m_record.baseUri = m_record.baseUri ? m_baseUri.c_str() : nullptr;
    m_record.filterFolder = m_record.filterFolder ? m_filterFolder.c_str() : nullptr;
    m_record.animationFolder = m_record.animationFolder ? m_animationFolder.c_str() : nullptr;
    m_record.themeFolder = m_record.themeFolder ? m_themeFolder.c_str() : nullptr;
}

// --- worker threads

CWorkerThread::CWorkerThread() : wxThread(wxTHREAD_DETACHED), m_stop(orvo::createSignal())
{
    const std::lock_guard<std::mutex> guard(g_runningLock);
    ++g_running;
}

// Runs after the derived class has let go of its members, so a count of zero also means that the
// workers' references to contexts and extractors are gone.
CWorkerThread::~CWorkerThread()
{
    {
        const std::lock_guard<std::mutex> guard(g_runningLock);
        --g_running;
    }
    g_runningChanged.notify_all();
}

int CWorkerThread::getRunningCount()
{
    const std::lock_guard<std::mutex> guard(g_runningLock);
    return g_running;
}

bool CWorkerThread::waitForAll(int timeoutMillis)
{
    // True as soon as the count is zero, false if workers remain when the time is up. The
    // predicate also covers spurious wake-ups.
    std::unique_lock<std::mutex> lock(g_runningLock);
    return g_runningChanged.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                     [] { return g_running == 0; });
}

// The object deletes itself, at the end of the thread or here on failure, so a caller must not
// touch it after this call.
void CWorkerThread::launch()
{
    if (Run() != wxTHREAD_NO_ERROR) {
        // A detached thread that never ran is deleted by its creator.
        delete this;
    }
}

// Everything is stored before launch(), as the new thread can read it at once. The settings are
// held as a copy, so the thread does not depend on the caller's record.
void CAnimationExtractorThread::startExtraction(vantel::IContext* context,
                                                const CExtractorSettingsCopy& settings, std::int32_t flag1,
                                                std::int32_t flag2, double startTime, IListener* listener)
{
    resetStop();
    m_context = context;
    m_settings = settings;
    m_flag1 = flag1;
    m_flag2 = flag2;
    m_startTime = startTime;
    m_listener = listener;
    m_mode = 0;
    launch();
}

void CAnimationExtractorThread::startRelease(vantel::IAnimationExtractor* extractor)
{
    resetStop();
    m_extractor = extractor;
    m_mode = 1;
    launch();
}

wxThread::ExitCode CAnimationExtractorThread::Entry()
{
    // Nothing escapes a worker thread.
    try {
        if (m_mode == 0) {
            extract();
        } else {
            release();
        }
    } catch (...) {
        logCurrentError("movie extractor thread");
    }
    return nullptr;
}

// The listener gets the extractor when it is ready, null when none was made or a step threw, and
// no call when the stop signal was seen first; the extractor is then closed here. The signal is
// tested again after the seek, because a stop can arrive meanwhile.
void CAnimationExtractorThread::extract()
{
    orvo::P<vantel::IAnimationExtractor> extractor;
    try {
        extractor =
            getExtractorSource()->getAnimationExtractor(&m_settings.get(), m_context.get(), m_flag1, m_flag2);
        if (!extractor) {
            logModelWarning("movie animation: the plug-in gave no extractor");
            m_listener->onExtractorReady(nullptr);
            return;
        }
        bool delivered = false;
        if (!isStopRequested()) {
            if (m_startTime > 0) {
                extractor->seek(m_startTime, 1);
                extractor->start();
            }
            if (!isStopRequested()) {
                m_listener->onExtractorReady(extractor.get());
                delivered = true;
            }
        }
        if (!delivered) {
            // Stopped while it was being made: closed here, never shown.
            closeExtractor(extractor.get());
        }
    } catch (...) {
        logCurrentError("movie animation");
        m_listener->onExtractorReady(nullptr);
    }
}

void CAnimationExtractorThread::release()
{
    closeExtractor(m_extractor.get());
}

// --- the animation

// What a worker thread holds instead of the animation: the animation drops
// its side under the link's lock, so a late report finds no owner.
class CMovieAnimation::CLink : public orvo::CObject, public CAnimationExtractorThread::IListener {
public:
    explicit CLink(CMovieAnimation* owner) : m_owner(owner) {}

    void onExtractorReady(vantel::IAnimationExtractor* extractor) override
    {
        // Held for the whole delivery, so detach() waits for one that is under way. Recursive,
        // since a null extractor makes the owner call stop(), which comes back to detach() on the
        // same thread.
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_owner) {
            m_owner->deliver(this, extractor);
        } else {
            closeExtractor(extractor);
        }
    }

    void detach()
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_owner = nullptr;
    }

    // The worker's stop signal, kept here because the thread object can already have deleted
    // itself when stop() sets it.
    orvo::P<orvo::ISignal> stop;

private:
    std::recursive_mutex m_lock;
    CMovieAnimation* m_owner;
};

CMovieAnimation::CMovieAnimation() = default;

CMovieAnimation::CMovieAnimation(std::int32_t maxWidth, const wxBitmap& poster, bool fileBased,
                                 const SExtractorSettings& settings, vantel::infilexml::CInfile* infile,
                                 std::int32_t screenType, std::int32_t width, std::int32_t height,
                                 double startTime, std::int32_t fitMode)
    : m_startTime(startTime), m_maxWidth(maxWidth), m_frameWidth(width), m_frameHeight(height),
      m_poster(poster), m_fileBased(fileBased), m_screenType(screenType), m_settings(settings),
      m_infile(infile), m_fitMode(fitMode)
{
}

// stop() detaches the current link, so a worker that finishes later finds no owner and closes its
// extractor itself.
CMovieAnimation::~CMovieAnimation()
{
    stop();
}

void CMovieAnimation::rewind()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_frameDelay = -1;
    // The bitmap is made again from the pixels when it is next asked for.
    if (wxutil::isGuiThread()) {
        m_frame.reset();
    }
    m_bitmapStale = true;
}

// Steps the extractor and copies the new picture. True only for a new frame that was copied
// without an error; a copy error stops the animation.
bool CMovieAnimation::nextFrame()
{
    bool fresh = false;
    bool copied = true;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_extractor) {
            return false;
        }
        fresh = m_extractor->nextFrame();
        const double time = m_extractor->getFrameTime();
        // Measured between two successive frame times and then kept, until rewind() or start()
        // makes it negative again.
        if (m_lastFrameTime > -1 && fresh && m_frameDelay < 0) {
            // To whole microseconds first: frame times 0.04 s apart are 40 ms,
            // not 39.999... .
            m_frameDelay = std::round((time - m_lastFrameTime) * 1e6) / 1e3;
        }
        m_lastFrameTime = time;
        if (fresh) {
            copied = copyFrame();
        }
    }
    // Stopped outside the lock: the stop waits for a worker's link.
    if (!copied) {
        stop();
    }
    return fresh && copied;
}

// False only when a step threw. A frame that is absent or has another size or too short a stride
// is skipped and still returns true, with the old pixels left in place.
bool CMovieAnimation::copyFrame()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_extractor || m_pixels.empty()) {
        return true;
    }
    try {
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        const std::int32_t width = m_extractor->getWidth();
        const std::int32_t height = m_extractor->getHeight();
        if (m_extractor->lockFrame(pixels, stride)) {
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            if (pixels && width == m_frameWidth && height == m_frameHeight && stride >= 0 &&
                static_cast<std::size_t>(stride) >= row) {
                // Rows are packed while copying, as the extractor's rows can be padded. With width
                // 100 and stride 512, row 2 is read at byte 1024 and written at 800.
                for (std::int32_t y = 0; y < height; ++y) {
                    std::memcpy(m_pixels.data() + y * row, pixels + static_cast<std::size_t>(y) * stride,
                                row);
                }
                m_bitmapStale = true;
            }
            m_extractor->unlockFrame();
        }
        return true;
    } catch (...) {
        logCurrentError("movie frame");
        return false;
    }
}

const wxBitmap* CMovieAnimation::getFirstFrame() const
{
    return m_poster.IsOk() ? &m_poster : nullptr;
}

// Makes the bitmap from the pixel buffer when it is asked for, on the GUI thread only. The pointer
// refers to a bitmap owned here, which rewind() and stop() drop and a change of size replaces, so
// it should not be kept.
const wxBitmap* CMovieAnimation::getCurrentFrame() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    wxutil::requireGuiThread("the movie animation's frame bitmap");
    if (!m_extractor || m_pixels.empty()) {
        return nullptr;
    }
    if (!m_frame || m_frame->GetWidth() != m_frameWidth || m_frame->GetHeight() != m_frameHeight) {
        m_frame = std::make_unique<wxBitmap>(m_frameWidth, m_frameHeight, 32);
        m_bitmapStale = true;
    }
    if (m_bitmapStale) {
        // Filled in place when the bitmap gives raw access; otherwise a new one is built by way of
        // an image.
        if (!fillBitmapFromBGRA(*m_frame, m_pixels.data(), static_cast<std::size_t>(m_frameWidth) * 4)) {
            *m_frame = bitmapOfBGRA(m_pixels.data(), m_frameWidth, m_frameHeight,
                                    static_cast<std::size_t>(m_frameWidth) * 4);
        }
        m_bitmapStale = false;
    }
    return m_frame.get();
}

std::int32_t CMovieAnimation::getDelay() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // In milliseconds, cut to a whole number: 33.367 gives 33. Until a delay has been measured 40
    // is used, which is 25 frames a second.
    return m_frameDelay >= 0 ? static_cast<std::int32_t>(m_frameDelay) : 40;
}

std::int32_t CMovieAnimation::getWidth() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_extractor ? m_frameWidth : -1;
}

std::int32_t CMovieAnimation::getHeight() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_extractor ? m_frameHeight : -1;
}

void CMovieAnimation::writeXml(wxXmlNode* node, graphics::IResourceOutputStore*)
{
    graphics::writeXmlInt(node, "max-width", m_maxWidth);
}

void CMovieAnimation::readXml(wxXmlNode* node, graphics::IResourceInputStore*)
{
    graphics::readXmlInt(node, "max-width", m_maxWidth);
}

void CMovieAnimation::start()
{
    // An earlier run is ended before the lock is taken, because stop() goes on to take the link's
    // lock.
    stop();
    m_frameDelay = -1;
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    const orvo::P<IExtractorSource> source = getExtractorSource();
    orvo::P<vantel::IContext> context = source->createContext(2);
    for (int i = 0; m_infile && i < m_infile->getInfileCount(); ++i) {
        const orvo::P<vantel::infilexml::CInfile> entry = m_infile->getInfile(i);
        const std::string id = wxutil::toWxString(entry->getId()).utf8_string();
        context->setValue(id.c_str(), infileText(*entry).c_str());
    }
    context->setFlag(m_fileBased);
    auto* thread = new CAnimationExtractorThread();
    // The link and its stop signal are in place before the thread starts, since the thread can
    // report at once and, being detached, be gone right after. Its report has to wait for the lock
    // held here.
    m_link = orvo::createObject<CLink>(this);
    m_link->stop = thread->getStopSignal();
    thread->startExtraction(context.get(), m_settings, 1, 0, m_startTime, m_link.get());
}

bool CMovieAnimation::isRunning() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    return bool(m_extractor);
}

bool CMovieAnimation::isExtracting() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A current link without an extractor means that the worker has yet to report. A report of
    // failure leads to stop(), which clears the link.
    return m_link && !m_extractor;
}

// Takes the link and the extractor out of the animation under the lock and deals with them outside
// it. The extractor is closed by another worker, so the caller does not wait for that. A second
// call finds both empty.
void CMovieAnimation::stop()
{
    orvo::P<CLink> link;
    orvo::P<vantel::IAnimationExtractor> extractor;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        link = std::move(m_link);
        m_link = nullptr;
        if (link) {
            link->stop->set();
        }
        extractor = std::move(m_extractor);
        m_extractor = nullptr;
        m_pixels.clear();
        m_bitmapStale = true;
        if (wxutil::isGuiThread()) {
            m_frame.reset();
        }
    }
    if (extractor) {
        (new CAnimationExtractorThread())->startRelease(extractor.get());
    }
    if (link) {
        // Done after m_lock is released: a worker in CLink::onExtractorReady holds the link's lock
        // and waits for m_lock, so taking the two the other way round here could leave both
        // threads waiting for ever.
        link->detach();
    }
}

void CMovieAnimation::deliver(CLink* link, vantel::IAnimationExtractor* extractor)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A link that is not the current one, or whose stop is set, belongs to an ended run. Its
    // extractor is closed and does not replace a newer one.
    if (link != m_link.get() || link->stop->isSet()) {
        closeExtractor(extractor);
        return;
    }
    onExtractorReady(extractor);
}

void CMovieAnimation::onExtractorReady(vantel::IAnimationExtractor* extractor)
{
    // No extractor could be made: stop() clears the link, so isExtracting() turns false and
    // paint() goes on with the poster.
    if (!extractor) {
        stop();
        return;
    }
    orvo::P<vantel::IAnimationExtractor> previous;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_fileBased) {
            extractor->setFrameDrop(0.5);
        }
        const orvo::P<vantel::IMessage> message = getExtractorSource()->createMessage(1);
        extractor->postMessage(message.get());
        extractor->start();
        extractor->nextFrame();
        m_frameWidth = extractor->getWidth();
        m_frameHeight = extractor->getHeight();
        // Four bytes a pixel, so 720 by 576 needs 1658880. A side of zero or less gives an empty
        // buffer, which copyFrame() and getCurrentFrame() take as nothing to copy or show.
        const std::size_t bytes = m_frameWidth > 0 && m_frameHeight > 0
                                      ? static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4
                                      : 0;
        m_pixels.assign(bytes, 0);
        m_bitmapStale = true;
        previous = std::move(m_extractor);
        m_extractor = extractor;
    }
    if (previous) {
        (new CAnimationExtractorThread())->startRelease(previous.get());
    }
}

void CMovieAnimation::renewMessage()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_extractor) {
        const orvo::P<vantel::IMessage> message = getExtractorSource()->createMessage(1);
        m_extractor->postMessage(message.get());
    }
}

void CMovieAnimation::paint(graphics::TEffectGraphicsContext& context, const graphics::CDoubleRect& rect)
{
    const wxBitmap* picture = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        picture = m_extractor ? getCurrentFrame() : getFirstFrame();
    }
    if (picture) {
        drawScaledBitmap(context, rect, *picture, m_fitMode);
    }
}

orvo::P<graphics::animation::IAnimation> CMovieAnimation::newInstance() const
{
    return orvo::createObject<CMovieAnimation>();
}

// Writes straight into the bitmap's memory. On false nothing has been written, so the caller can
// fall back to bitmapOfBGRA().
bool fillBitmapFromBGRA(wxBitmap& bitmap, const std::uint8_t* pixels, std::size_t stride)
{
    if (!pixels || !bitmap.IsOk() || bitmap.GetDepth() != 32) {
        return false;
    }
    wxAlphaPixelData data(bitmap);
    if (!data) {
        return false;
    }
    wxAlphaPixelData::Iterator start(data);
    auto* rows = reinterpret_cast<std::uint8_t*>(start.m_ptr);
    const std::ptrdiff_t rowStride = data.GetRowStride();
    const int width = bitmap.GetWidth();
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = rows + y * rowStride;
        // B, G, R, A words become R, G, B, A: the outer bytes swap.
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, in + 4 * x, 4);
            // As a little-endian word the bytes 10 20 30 ff are 0xff302010. Green and alpha stay
            // as 0xff002000, 0x30 moves to the lowest byte and 0x10 to the third, which gives
            // 0xff102030, stored as 30 20 10 ff.
            word = (word & 0xff00ff00u) | ((word >> 16) & 0xffu) | ((word & 0xffu) << 16);
            std::memcpy(out + 4 * x, &word, 4);
        }
    }
    return true;
}

wxBitmap bitmapOfBGRA(const std::uint8_t* pixels, int width, int height, std::size_t stride)
{
    if (!pixels || width <= 0 || height <= 0) {
        return wxBitmap();
    }
    wxImage image(width, height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, in += 4, rgb += 3) {
            rgb[0] = in[2];
            rgb[1] = in[1];
            rgb[2] = in[0];
            *alpha++ = in[3];
        }
    }
    return wxBitmap(image, 32);
}

} // namespace tovrin::data
