#pragma once

// An animated GIF composed into full frames by the GIF's disposal rules.
// GUI thread only.

#include "graphics/animation/Animation.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxImage;
class wxInputStream;

namespace graphics::animation {

class CGIFAnimation : public orvo::CObject, public IAnimation {
public:
    CGIFAnimation();
    ~CGIFAnimation() override;
    static orvo::P<CGIFAnimation> create();

    void rewind() override { m_current = 0; }
    bool nextFrame() override;
    const wxBitmap* getFirstFrame() const override;
    const wxBitmap* getCurrentFrame() const override;
    void setLoop(bool on) override { m_loop = on; }
    bool isLoop() const override { return m_loop; }
    // The current frame's delay; the first frame's when the index lies
    // outside, 100 without frames.
    std::int32_t getDelay() const override;
    void clear() override;
    bool isEmpty() const override { return m_frames.empty(); }
    // The logical screen size.
    std::int32_t getWidth() const override { return m_size.x; }
    std::int32_t getHeight() const override { return m_size.y; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    void start() override { m_running = true; }
    bool isRunning() const override { return m_running; }
    void stop() override { m_running = false; }
    void paint(wxGraphicsContext& context, const CDoubleRect& rect) override;
    orvo::P<IAnimation> newInstance() const override;
    wxString getTypeName() const override { return "gif"; }

    // Appends the GIF's frames (does not clear first). False, leaving the
    // animation unchanged, when the file is no GIF or exceeds the limits.
    virtual bool load(const wxFileName& file, const AnimationLimits& limits = {});
    bool load(wxInputStream& stream, const AnimationLimits& limits = {});

    std::size_t getFrameCount() const { return m_frames.size(); }
    const wxBitmap* getFrame(std::size_t index) const;
    std::int32_t getFrameDelay(std::size_t index) const;

private:
    std::vector<std::unique_ptr<wxBitmap>> m_frames;
    std::vector<std::int32_t> m_delays;
    wxSize m_size{0, 0};
    std::int32_t m_current = 0;
    bool m_loop = false;
    bool m_running = false;
};

// The composed frames of a GIF as pictures (no GUI needed): frame k is the
// background with every earlier frame applied by its disposal method and
// frame k drawn over it, transparent pixels left out. False when the bytes
// are no GIF or the screen or the frames exceed the limits.
bool composeGIF(wxInputStream& stream, const AnimationLimits& limits, wxSize& screen,
                std::vector<wxImage>& frames, std::vector<std::int32_t>& delays);

} // namespace graphics::animation
