#pragma once

// Animations: a sequence of bitmaps with a frame delay, a loop switch and a
// play state. CAnimation is a frame animation read from a zip archive of
// numbered pictures (".anm"). GUI thread only.

#include "graphics/ResourceStore.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxFileName;
class wxXmlNode;

namespace graphics {
class CDoubleRect;
class TEffectGraphicsContext;
class IResourceInputStore;
class IResourceOutputStore;
} // namespace graphics

namespace graphics::animation {

class IAnimation : public virtual orvo::IBase {
public:
    virtual void rewind() = 0;
    // False at the last frame (and without frames).
    virtual bool nextFrame() = 0;
    // Null without frames. The bitmaps stay the animation's.
    virtual const wxBitmap* getFirstFrame() const = 0;
    virtual const wxBitmap* getCurrentFrame() const = 0;
    virtual void setLoop(bool on) = 0;
    virtual bool isLoop() const = 0;
    // Milliseconds per frame; always positive.
    virtual std::int32_t getDelay() const = 0;
    virtual void clear() = 0;
    virtual bool isEmpty() const = 0;
    virtual std::int32_t getWidth() const = 0;
    virtual std::int32_t getHeight() const = 0;
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
    virtual void start() = 0;
    virtual bool isRunning() const = 0;
    virtual void stop() = 0;
    // The current frame when running, else the first, stretched into the
    // rectangle with bicubic interpolation. Nothing when empty.
    virtual void paint(TEffectGraphicsContext& context, const CDoubleRect& rect) = 0;
    // A new, empty animation of the same kind.
    virtual orvo::P<IAnimation> newInstance() const = 0;
    virtual wxString getTypeName() const = 0;
};

// Limits of the frame-archive reader: archives come from users too.
struct AnimationLimits {
    std::size_t maxEntries = 4096;
    // Width x height of one decoded picture.
    std::int64_t maxPixels = 4096 * 4096;
    // Bytes of one entry before decoding.
    std::int64_t maxEntryBytes = 64 * 1024 * 1024;
    // Pixels of all frames together.
    std::int64_t maxTotalPixels = std::int64_t(1) << 26;
};

class CAnimation : public orvo::CObject, public IAnimation {
public:
    // delay in milliseconds; 0 or less means "not set".
    explicit CAnimation(std::int32_t delay = -1);
    ~CAnimation() override;
    static orvo::P<CAnimation> create();

    void rewind() override { m_current = 0; }
    bool nextFrame() override;
    const wxBitmap* getFirstFrame() const override;
    const wxBitmap* getCurrentFrame() const override;
    void setLoop(bool on) override { m_loop = on; }
    bool isLoop() const override { return m_loop; }
    // The stored delay, else 1000 / frame count; 1000 without frames.
    std::int32_t getDelay() const override;
    void clear() override;
    bool isEmpty() const override { return m_frames.empty(); }
    std::int32_t getWidth() const override;
    std::int32_t getHeight() const override;
    // "count", "delay", "loop" and the bitmaps "frame0", "frame1", ...
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // "count" is bounded by the limits' entry count.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    void start() override { m_running = true; }
    bool isRunning() const override { return m_running; }
    void stop() override { m_running = false; }
    void paint(TEffectGraphicsContext& context, const CDoubleRect& rect) override;
    orvo::P<IAnimation> newInstance() const override;
    wxString getTypeName() const override { return "animation"; }

    // Reads a frame archive: every entry whose name ends in bmp, jpg or png
    // becomes a frame, ordered by the digits of its name. size (-1, -1)
    // keeps the pictures' sizes. True when at least one frame was read; a
    // damaged or oversized archive gives false and an empty animation.
    bool load(const wxFileName& file, const wxSize& size, const AnimationLimits& limits = {});
    // Takes ownership of the bitmap; a set source (the bytes it was read
    // from) is written back instead of an encoding of it.
    void addFrame(std::unique_ptr<wxBitmap> bitmap, bool keyFrame, CPictureSource source = CPictureSource());

    std::int32_t getStoredDelay() const { return m_delay; }
    std::int32_t getCurrentIndex() const { return m_current; }
    std::size_t getFrameCount() const { return m_frames.size(); }
    const wxBitmap* getFrame(std::size_t index) const;
    std::size_t getKeyFrameCount() const { return m_keyFrames.size(); }

private:
    std::vector<std::unique_ptr<wxBitmap>> m_frames;
    // One a frame.
    std::vector<CPictureSource> m_sources;
    // A subset of m_frames, not owned.
    std::vector<const wxBitmap*> m_keyFrames;
    std::int32_t m_current = 0;
    std::int32_t m_delay;
    bool m_loop = false;
    bool m_running = false;
};

// The number made of all decimal digits of an archive entry's name, 0 when
// there are none or they do not parse as a 32-bit number.
std::int32_t frameNumberOfEntryName(const wxString& name);

} // namespace graphics::animation
