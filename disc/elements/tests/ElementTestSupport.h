#pragma once

// What the disc element tests share: painting into 32-bit pictures, pixel
// checks, screenshots, the test skin, a movie with a thumbnail, and a fake
// plug-in extractor that the animations get through the extractor source.

#include "tovrin/data/MovieAnimation.h"

#include "graphics/GraphicElement.h"
#include "graphics/skin/Skin.h"
#include "testsupport/WxTestMain.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>

#include <atomic>
#include <map>
#include <string>

namespace disctest {

#define REQUIRE_DISPLAY()                                                                                    \
    if (!testsupport::wxStarted()) {                                                                         \
        GTEST_SKIP() << "needs a display (DISPLAY is not set)";                                              \
    }

// The element painted at one pixel per document unit onto a white 32-bit
// picture of the size, in a paint mode.
wxImage paintElement(graphics::CGraphicElement& element, int width, int height, int mode = 0);
// A picture of one colour.
wxBitmap solidBitmap(int width, int height, const wxColour& colour);
// Left half one colour, right half another.
wxBitmap splitBitmap(int width, int height, const wxColour& left, const wxColour& right);
wxColour pixel(const wxImage& image, int x, int y);
::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 8);
// Saves a PNG under the build's screenshot folder; its path.
std::string saveScreenshot(const wxImage& image, const std::string& name);
// The skin "test.frame" of the test package: "normal" (a grey frame with a
// custom layer inset by 10 %), "hover" (a yellow bar across the top).
orvo::P<graphics::skin::CSkin> testSkin();
// Registers the disc elements' type names with the document readers once.
void registerDiscElements();

// A fake extractor: frames of one B, G, R, A colour, 0.04 s apart.
class CFakeExtractor : public orvo::CObject, public vantel::IAnimationExtractor {
public:
    CFakeExtractor(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r);
    void start() override { ++starts; }
    void stop() override { ++closes; }
    void rewind() override {}
    void seek(double time, std::int32_t flag) override { seekedTo = time; }
    bool nextFrame() override;
    double getFrameTime() const override { return m_time; }
    double getFrameDuration() const override { return 0.04; }
    double getDuration() const override { return 20; }
    void postMessage(vantel::IMessage*) override { ++messages; }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getHeight() const override { return m_height; }
    bool hasVideo() const override { return true; }
    bool canSeek() const override { return true; }
    bool isSequential() const override { return true; }
    double getFrameRate() const override { return 25; }
    bool lockFrame(const std::uint8_t*& pixels, std::int32_t& stride) override;
    void unlockFrame() override { ++unlocks; }
    double getTimeOffset() const override { return 0; }
    std::int32_t getDroppedFrameCount() const override { return 0; }
    void setPrefetchTime(double) override {}
    bool copyFrame(std::uint8_t*, std::int32_t, std::int32_t) override { return false; }
    void setFrameDrop(double ratio) override { frameDrop = ratio; }
    std::int32_t setQuality(std::int32_t) override { return 0; }

    std::atomic<int> starts{0};
    std::atomic<int> closes{0};
    std::atomic<int> messages{0};
    std::atomic<int> unlocks{0};
    std::atomic<bool> failLock{false};
    double seekedTo = -1;
    double frameDrop = 0;

private:
    int m_width;
    int m_height;
    double m_time = -0.04;
    std::vector<std::uint8_t> m_pixels;
};

// The extractor source the animations use while it lives.
class CFakeSource : public orvo::CObject, public tovrin::data::IExtractorSource {
public:
    CFakeSource();
    ~CFakeSource() override;

    orvo::P<vantel::IContext> createContext(std::int32_t kind) override;
    orvo::P<vantel::IMessage> createMessage(std::int32_t kind) override;
    orvo::P<vantel::IAnimationExtractor>
    getAnimationExtractor(const tovrin::data::SExtractorSettings* settings, vantel::IContext* context,
                          std::int32_t flag1, std::int32_t flag2) override;

    orvo::P<CFakeExtractor> extractor;
    std::atomic<int> delayMillis{0};
    std::atomic<bool> fail{false};
    std::atomic<int> requests{0};
    std::atomic<int> contextKind{-1};
    std::map<std::string, std::string> entries;
    bool contextFlag = false;
    int flag1 = -1;
    int flag2 = -1;
    std::string infile;
};

// Polls the GUI's event loop until the condition holds; false after the
// deadline (milliseconds).
bool waitUntil(const std::function<bool()>& condition, int deadlineMillis = 10000);

} // namespace disctest
