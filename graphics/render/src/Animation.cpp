/*
 * Holds a sequence of bitmaps as one animation, steps through it, paints it, and stores it as XML.
 * Frames enter through addFrame, either from load, which unpacks a picture archive, or from
 * readXml. The frame list and the list of picture sources run in parallel by index, and the
 * key-frame list points into the frame list, so the three have to change together. nextFrame moves
 * m_current until it reports the end; the caller then rewinds or stops.
 */
#include "graphics/animation/Animation.h"

#include "FrameArchive.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/Geometry.h"
#include "graphics/ResourceStore.h"
#include "graphics/XmlValues.h"

#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace graphics::animation {

CAnimation::CAnimation(std::int32_t delay) : m_delay(delay) {}

CAnimation::~CAnimation() = default;

orvo::P<CAnimation> CAnimation::create()
{
    return orvo::createObject<CAnimation>(-1);
}

// Stays on the last frame and returns false there, so the caller decides what follows. With 3
// frames it returns true twice.
bool CAnimation::nextFrame()
{
    if (m_current + 1 < std::int32_t(m_frames.size())) {
        ++m_current;
        return true;
    }
    return false;
}

const wxBitmap* CAnimation::getFirstFrame() const
{
    return m_frames.empty() ? nullptr : m_frames.front().get();
}

const wxBitmap* CAnimation::getCurrentFrame() const
{
    if (m_current < 0 || std::size_t(m_current) >= m_frames.size()) {
        return nullptr;
    }
    return m_frames[std::size_t(m_current)].get();
}

const wxBitmap* CAnimation::getFrame(std::size_t index) const
{
    return index < m_frames.size() ? m_frames[index].get() : nullptr;
}

// A stored delay of zero or less, such as the -1 from create(), means that one pass over the
// frames takes about a second: 12 frames give 1000 / 12 = 83.
std::int32_t CAnimation::getDelay() const
{
    if (m_delay > 0) {
        return m_delay;
    }
    // Without frames a whole second would be divided among none.
    if (m_frames.empty()) {
        return 1000;
    }
    // More than 1000 frames would give 0, which no timer takes.
    return m_frames.size() >= 1000 ? 1 : 1000 / std::int32_t(m_frames.size());
}

void CAnimation::clear()
{
    // The key frames are raw pointers to bitmaps that m_frames owns, so they go first.
    m_keyFrames.clear();
    m_frames.clear();
    m_sources.clear();
    m_current = 0;
}

std::int32_t CAnimation::getWidth() const
{
    const wxBitmap* first = getFirstFrame();
    return first && first->IsOk() ? first->GetWidth() : -1;
}

std::int32_t CAnimation::getHeight() const
{
    const wxBitmap* first = getFirstFrame();
    return first && first->IsOk() ? first->GetHeight() : -1;
}

void CAnimation::addFrame(std::unique_ptr<wxBitmap> bitmap, bool keyFrame, CPictureSource source)
{
    // A missing picture becomes an empty bitmap, so that later frames keep their numbers and
    // writeXml can dereference every entry.
    if (!bitmap) {
        bitmap = std::make_unique<wxBitmap>();
        source.clear();
    }
    m_sources.push_back(std::move(source));
    if (keyFrame) {
        m_keyFrames.push_back(bitmap.get());
    }
    m_frames.push_back(std::move(bitmap));
}

void CAnimation::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlInt(node, "count", std::int32_t(m_frames.size()));
    // Writes the raw value, not getDelay(), so a derived delay is still derived after reading
    // back.
    writeXmlInt(node, "delay", m_delay);
    writeXmlBool(node, "loop", m_loop);
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        store->writeBitmap(node, wxString::Format("frame%d", int(i)), *m_frames[i], wxFileName(),
                           &m_sources[i]);
    }
}

void CAnimation::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    std::int32_t count = 0;
    readXmlInt(node, "count", count);
    readXmlInt(node, "delay", m_delay);
    readXmlBool(node, "loop", m_loop);
    // Every frame is a child of its own: a count beyond the children names
    // only missing ones.
    std::int32_t children = 0;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        children += child->GetType() == wxXML_ELEMENT_NODE ? 1 : 0;
    }
    // A count of 500 with 3 element children becomes 3; a negative count reads nothing.
    count = std::min(count, children);
    for (std::int32_t i = 0; i < count; ++i) {
        wxFileName name;
        CPictureSource source;
        std::unique_ptr<wxBitmap> frame =
            store->readImageReference(node, wxString::Format("frame%d", int(i)), name, &source);
        addFrame(std::move(frame), true, std::move(source));
    }
}

void CAnimation::paint(TEffectGraphicsContext& effect, const CDoubleRect& rect)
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

orvo::P<IAnimation> CAnimation::newInstance() const
{
    return create();
}

bool CAnimation::load(const wxFileName& file, const wxSize& size, const AnimationLimits& limits)
{
    // Cleared first, so a failed load leaves no old frames behind.
    clear();
    std::vector<FramePicture> pictures;
    try {
        if (!readFrameArchive(file.GetFullPath(), size, limits, pictures)) {
            return false;
        }
    } catch (const std::exception&) {
        // A damaged archive may still ask for more memory than there is.
        return false;
    }
    for (FramePicture& picture : pictures) {
        addFrame(std::make_unique<wxBitmap>(picture.image), true);
    }
    // An archive that opens but holds no usable picture counts as a failure.
    return !m_frames.empty();
}

// Joins the digits of the whole name, folders included, into one number: "set2/007.png" gives
// 2007. No digit, or a value above 2147483647, gives 0. Testing after each digit keeps the 64-bit
// sum far from overflow.
std::int32_t frameNumberOfEntryName(const wxString& name)
{
    std::int64_t number = 0;
    bool any = false;
    for (wxUniChar c : name) {
        if (c >= '0' && c <= '9') {
            any = true;
            number = number * 10 + (c.GetValue() - '0');
            if (number > std::numeric_limits<std::int32_t>::max()) {
                return 0;
            }
        }
    }
    return any ? std::int32_t(number) : 0;
}

} // namespace graphics::animation
