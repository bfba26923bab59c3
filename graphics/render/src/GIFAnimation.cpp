/*
 * Decodes a GIF into complete, screen-sized frames and plays, paints and stores them. composeGIF
 * turns the stream into opaque images and delays within the given limits, and load converts these
 * into the bitmaps of CGIFAnimation. m_frames and m_delays grow together, so one index serves
 * both, and m_current selects the frame that nextFrame advances and paint shows while running.
 * Both load and readXml append to the frames already held, so clear has to come first when they
 * are to be replaced.
 */
#include "graphics/animation/GIFAnimation.h"

#include "graphics/EffectGraphicsContext.h"
#include "graphics/Geometry.h"
#include "graphics/ResourceStore.h"
#include "graphics/XmlValues.h"

#include <wx/filename.h>
#include <wx/gifdecod.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <exception>

namespace graphics::animation {

namespace {

// Copies the frame's pixels that are not transparent onto the canvas.
void drawFrame(wxImage& canvas, const wxImage& frame, const wxPoint& at)
{
    // Transparency comes as a mask colour or as alpha. A pixel with the mask colour or with alpha
    // 0 leaves the canvas unchanged; other alpha values are not blended, the colour is copied
    // whole.
    const bool masked = frame.HasMask();
    const unsigned char mr = masked ? frame.GetMaskRed() : 0;
    const unsigned char mg = masked ? frame.GetMaskGreen() : 0;
    const unsigned char mb = masked ? frame.GetMaskBlue() : 0;
    for (int y = 0; y < frame.GetHeight(); ++y) {
        const int cy = at.y + y;
        // A frame's position may put part of it outside the screen; those rows and columns are
        // skipped.
        if (cy < 0 || cy >= canvas.GetHeight()) {
            continue;
        }
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const int cx = at.x + x;
            if (cx < 0 || cx >= canvas.GetWidth()) {
                continue;
            }
            const unsigned char r = frame.GetRed(x, y);
            const unsigned char g = frame.GetGreen(x, y);
            const unsigned char b = frame.GetBlue(x, y);
            if (masked && r == mr && g == mg && b == mb) {
                continue;
            }
            if (frame.HasAlpha() && frame.GetAlpha(x, y) == 0) {
                continue;
            }
            canvas.SetRGB(cx, cy, r, g, b);
        }
    }
}

} // namespace

// Needs a seekable stream positioned at the start of the GIF. When it returns false, frames and
// delays are empty, though screen may already have been set.
bool composeGIF(wxInputStream& stream, const AnimationLimits& limits, wxSize& screen,
                std::vector<wxImage>& frames, std::vector<std::int32_t>& delays)
{
    frames.clear();
    delays.clear();
    wxLogNull quiet;
    // The logical screen is checked before wx allocates anything for it.
    unsigned char header[10];
    if (!stream.Read(header, sizeof header) || stream.LastRead() != sizeof header ||
        std::string(reinterpret_cast<char*>(header), 3) != "GIF") {
        return false;
    }
    // Bytes 6 to 9 of the header hold width and height, low byte first: 0x40 0x01 gives 64 + 256 =
    // 320.
    const std::int64_t width = header[6] | header[7] << 8;
    const std::int64_t height = header[8] | header[9] << 8;
    // The seek goes back over the 10 bytes just read, since the decoder expects to start at the
    // signature.
    if (width <= 0 || height <= 0 || width * height > limits.maxPixels ||
        stream.SeekI(-std::int64_t(sizeof header), wxFromCurrent) == wxInvalidOffset) {
        return false;
    }
    wxGIFDecoder decoder;
    if (decoder.LoadGIF(stream) != wxGIF_OK) {
        return false;
    }
    const unsigned count = decoder.GetFrameCount();
    // Each composed frame covers the whole screen however small its own picture is, so the total
    // is count times screen size: 50 frames of 320 x 240 make 3,840,000 pixels. Checked before any
    // of those images is allocated.
    if (count == 0 || count > limits.maxEntries ||
        std::int64_t(count) * width * height > limits.maxTotalPixels) {
        return false;
    }
    screen = decoder.GetAnimationSize();
    // The limits were checked against the header's size, so a decoder that reports another one is
    // refused.
    if (screen.x != width || screen.y != height) {
        return false;
    }
    wxColour background = decoder.GetBackgroundColour();
    if (!background.IsOk()) {
        background = *wxBLACK;
    }
    // Converted once up front, because each picture may be drawn again for many later frames.
    std::vector<wxImage> pictures(count);
    for (unsigned i = 0; i < count; ++i) {
        if (!decoder.ConvertToImage(i, &pictures[i])) {
            return false;
        }
    }
    // Frame k is built from scratch by replaying the frames before it and then drawing its own
    // picture. This keeps no state between frames, at a cost that grows with the square of the
    // count: 50 frames need 1225 replay steps.
    for (unsigned k = 0; k < count; ++k) {
        wxImage canvas(screen.x, screen.y, false);
        canvas.SetRGB(wxRect(0, 0, screen.x, screen.y), background.Red(), background.Green(),
                      background.Blue());
        for (unsigned i = 0; i < k; ++i) {
            switch (decoder.GetDisposalMethod(i)) {
            case wxANIM_DONOTREMOVE:
            case wxANIM_UNSPECIFIED:
                drawFrame(canvas, pictures[i], decoder.GetFramePosition(i));
                break;
            // The frame was visible only in its own turn, so for later ones its area is simply
            // filled with the background. The area is clipped to the screen first, as the position
            // may reach outside it.
            case wxANIM_TOBACKGROUND: {
                const wxRect area(decoder.GetFramePosition(i), decoder.GetFrameSize(i));
                const wxRect clipped = area.Intersect(wxRect(0, 0, screen.x, screen.y));
                if (!clipped.IsEmpty()) {
                    canvas.SetRGB(clipped, background.Red(), background.Green(), background.Blue());
                }
                break;
            }
            // Restoring what was there before means not drawing the frame at all, since the canvas
            // still holds the earlier state.
            case wxANIM_TOPREVIOUS:
                break;
            }
        }
        // The current frame is drawn whatever its disposal method, which matters only for the
        // frames after it.
        drawFrame(canvas, pictures[k], decoder.GetFramePosition(k));
        // 32 bits: opaque alpha, so stores keep the frames losslessly.
        canvas.InitAlpha();
        frames.push_back(canvas);
        delays.push_back(std::int32_t(decoder.GetDelay(k)));
    }
    return true;
}

CGIFAnimation::CGIFAnimation() = default;

CGIFAnimation::~CGIFAnimation() = default;

orvo::P<CGIFAnimation> CGIFAnimation::create()
{
    return orvo::createObject<CGIFAnimation>();
}

// Stops at the last frame and returns false there, as it does when there are no frames. It neither
// wraps round nor looks at m_loop.
bool CGIFAnimation::nextFrame()
{
    if (m_current + 1 < std::int32_t(m_frames.size())) {
        ++m_current;
        return true;
    }
    return false;
}

const wxBitmap* CGIFAnimation::getFirstFrame() const
{
    return m_frames.empty() ? nullptr : m_frames.front().get();
}

// The bitmap belongs to m_frames; the pointer must not be kept beyond clear. Null when there is no
// such frame.
const wxBitmap* CGIFAnimation::getCurrentFrame() const
{
    return m_current >= 0 && std::size_t(m_current) < m_frames.size() ? m_frames[std::size_t(m_current)].get()
                                                                      : nullptr;
}

const wxBitmap* CGIFAnimation::getFrame(std::size_t index) const
{
    return index < m_frames.size() ? m_frames[index].get() : nullptr;
}

std::int32_t CGIFAnimation::getFrameDelay(std::size_t index) const
{
    return index < m_delays.size() ? m_delays[index] : 0;
}

// In milliseconds. Falls back to the first frame's delay, and to 100 when there are no frames.
std::int32_t CGIFAnimation::getDelay() const
{
    if (m_current >= 0 && std::size_t(m_current) < m_delays.size()) {
        return m_delays[std::size_t(m_current)];
    }
    return m_delays.empty() ? 100 : m_delays.front();
}

// Size and loop setting are kept; only frames, delays and position are reset.
void CGIFAnimation::clear()
{
    m_frames.clear();
    m_delays.clear();
    m_current = 0;
}

// Composes into local vectors first, so a stream that is refused or an exception during decoding
// leaves the animation as it was.
bool CGIFAnimation::load(wxInputStream& stream, const AnimationLimits& limits)
{
    wxSize screen;
    std::vector<wxImage> pictures;
    std::vector<std::int32_t> delays;
    try {
        if (!composeGIF(stream, limits, screen, pictures, delays)) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    m_size = screen;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        m_frames.push_back(std::make_unique<wxBitmap>(pictures[i], 32));
        m_delays.push_back(delays[i]);
    }
    return true;
}

bool CGIFAnimation::load(const wxFileName& file, const AnimationLimits& limits)
{
    // Keeps wx from reporting a missing or unreadable file to the user; the caller learns of it
    // from the return value.
    wxLogNull quiet;
    wxFileInputStream input(file.GetFullPath());
    if (!input.IsOk()) {
        return false;
    }
    return load(input, limits);
}

// Writes one child per frame, named frame0, frame1 and so on, each with its bitmap and delay.
// readXml looks for these same names, so both must change together.
void CGIFAnimation::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlInt(node, "count", std::int32_t(m_frames.size()));
    writeXmlBool(node, "loop", m_loop);
    writeXmlPoint(node, "size", wxPoint(m_size.x, m_size.y));
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        wxXmlNode* child = newXmlChild(node, wxString::Format("frame%d", int(i)));
        store->writeBitmap(child, "frame", *m_frames[i], wxFileName(), nullptr);
        writeXmlInt(child, "delay", getFrameDelay(i));
    }
}

void CGIFAnimation::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    std::int32_t count = 0;
    readXmlInt(node, "count", count);
    readXmlBool(node, "loop", m_loop);
    wxPoint size(m_size.x, m_size.y);
    if (readXmlPoint(node, "size", size)) {
        m_size = wxSize(size.x, size.y);
    }
    // The stored count is limited to the number of child elements, so a count of 1000000 in a node
    // with 5 elements causes at most 5 lookups. A negative count reads no frames.
    std::int32_t children = 0;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        children += child->GetType() == wxXML_ELEMENT_NODE ? 1 : 0;
    }
    count = std::min(count, children);
    for (std::int32_t i = 0; i < count; ++i) {
        wxXmlNode* child = findXmlChild(node, wxString::Format("frame%d", int(i)));
        if (!child) {
            // A missing child is skipped, and the frames after it move up by one index.
            continue;
        }
        wxFileName name;
        std::unique_ptr<wxBitmap> bitmap = store->readImageReference(child, "frame", name, nullptr);
        // An unreadable bitmap is replaced by an empty one, which keeps the later frames and
        // delays in place; paint skips it because it is not Ok.
        m_frames.push_back(bitmap ? std::move(bitmap) : std::make_unique<wxBitmap>());
        std::int32_t delay = 0;
        readXmlInt(child, "delay", delay);
        m_delays.push_back(delay);
    }
}

// Shows the first frame while the animation is not running, stretched to the given rectangle.
void CGIFAnimation::paint(TEffectGraphicsContext& effect, const CDoubleRect& rect)
{
    const wxBitmap* frame = m_running ? getCurrentFrame() : getFirstFrame();
    if (!frame || !frame->IsOk()) {
        return;
    }
    // Bicubic; cairo picks its own filter and ignores the request.
    wxGraphicsContext& context = *effect.getGraphicsContext();
    const wxInterpolationQuality previous = context.GetInterpolationQuality();
    effect.pushState();
    context.SetInterpolationQuality(wxINTERPOLATION_GOOD);
    effect.DrawBitmap(*frame, rect.x, rect.y, rect.width, rect.height);
    context.SetInterpolationQuality(previous);
    effect.popState();
}

// Gives a new, empty animation; frames and settings are not copied.
orvo::P<IAnimation> CGIFAnimation::newInstance() const
{
    return create();
}

} // namespace graphics::animation
