#include "ElementTestSupport.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/MovieImage.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/skin/Package.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace disctest {

wxImage paintElement(graphics::CGraphicElement& element, int width, int height, int mode)
{
    wxBitmap bitmap(width, height, 32);
    {
        // The device context lives in its own block so that it has let go of the bitmap before the
        // bitmap is converted to an image.
        graphics::CMemoryEffectDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        graphics::CPaintContext context(&dc, nullptr);
        context.matrix.setIdentity();
        context.mode = mode;
        element.paint(context);
    }
    return bitmap.ConvertToImage();
}

wxBitmap solidBitmap(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image, 32);
}

wxBitmap splitBitmap(int width, int height, const wxColour& left, const wxColour& right)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width / 2, height), left.Red(), left.Green(), left.Blue());
    // The right part takes the remainder, so an odd width is still filled completely: 5 gives 2
    // columns on the left and 3 on the right.
    image.SetRGB(wxRect(width / 2, 0, width - width / 2, height), right.Red(), right.Green(), right.Blue());
    return wxBitmap(image, 32);
}

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance)
{
    const int d[] = {actual.Red() - expected.Red(), actual.Green() - expected.Green(),
                     actual.Blue() - expected.Blue()};
    // Each channel is compared on its own, so with a tolerance of 8 all three may differ by 8 at
    // once and still pass.
    for (int v : d) {
        if (v > tolerance || v < -tolerance) {
            return ::testing::AssertionFailure() << actual.GetAsString(wxC2S_CSS_SYNTAX) << " is not "
                                                 << expected.GetAsString(wxC2S_CSS_SYNTAX);
        }
    }
    return ::testing::AssertionSuccess();
}

std::string saveScreenshot(const wxImage& image, const std::string& name)
{
    // The full-path flag creates missing parent folders and accepts a folder that already exists.
    wxFileName::Mkdir(DISC_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(DISC_SCREENSHOTS) + "/" + name;
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

orvo::P<graphics::skin::CSkin> testSkin()
{
    const orvo::P<graphics::skin::CPackage> package = graphics::skin::CPackage::create();
    package->load(DISC_ELEMENTS_TEST_DATA "/frame.grskn");
    return package->findSkin("test.frame");
}

namespace {

// Keeps the values in a plain map that CFakeSource can copy out once the animation has filled the
// context.
class CFakeContext : public orvo::CObject, public vantel::IContext {
public:
    explicit CFakeContext(std::int32_t kind) : m_kind(kind) {}
    bool setValue(const char* name, const char* value) override
    {
        values[name] = value;
        return true;
    }
    std::string getValue(const char* name) const override
    {
        const auto it = values.find(name);
        // An unknown name reads as an empty string and, thanks to find, does not add an entry that
        // would change getValueCount.
        return it == values.end() ? std::string() : it->second;
    }
    std::int32_t getValueCount() const override { return static_cast<std::int32_t>(values.size()); }
    void setFlag(bool on) override { flag = on; }
    bool getFlag() const override { return flag; }
    std::int32_t getKind() const override { return m_kind; }
    VantelContext* getHandle() const override { return nullptr; }

    std::map<std::string, std::string> values;
    bool flag = false;

private:
    std::int32_t m_kind;
};

class CFakeMessage : public orvo::CObject, public vantel::IMessage {
public:
    std::int32_t getKind() const override { return 1; }
    std::uint64_t getGeneration() const override { return 1; }
    VantelMessage* getHandle() const override { return nullptr; }
};

} // namespace

void registerDiscElements()
{
    // Several tests call this in one process; the once flag keeps the factory from being
    // registered again.
    static std::once_flag once;
    std::call_once(once, [] {
        graphics::registerElementFactory(orvo::createObject<tovrin::data::CGraphicElementFactory>().get());
    });
}

CFakeExtractor::CFakeExtractor(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height * 4)
{
    // The bytes of a pixel run B, G, R, A with full opacity, so the source's 0, 0, 255 below is
    // pure red.
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = b;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = r;
        m_pixels[i + 3] = 255;
    }
}

bool CFakeExtractor::nextFrame()
{
    // m_time starts at -0.04, so the first frame has time 0 and the second 0.04. Frames never run
    // out.
    m_time += 0.04;
    return true;
}

bool CFakeExtractor::lockFrame(const std::uint8_t*& pixels, std::int32_t& stride)
{
    // Throwing here imitates a frame that is lost after nextFrame has already succeeded.
    if (failLock) {
        throw std::runtime_error("frame lost");
    }
    pixels = m_pixels.data();
    // Rows are packed without padding: 32 pixels of four bytes give a stride of 128.
    stride = m_width * 4;
    return true;
}

CFakeSource::CFakeSource() : extractor(orvo::createObject<CFakeExtractor>(32, 18, 0, 0, 255))
{
    // Constructing the object is enough to make animations use it; the tests' TearDown resets the
    // source.
    tovrin::data::setExtractorSource(this);
}

CFakeSource::~CFakeSource() = default;

orvo::P<vantel::IContext> CFakeSource::createContext(std::int32_t kind)
{
    contextKind = kind;
    return orvo::createObject<CFakeContext>(kind);
}

orvo::P<vantel::IMessage> CFakeSource::createMessage(std::int32_t)
{
    return orvo::createObject<CFakeMessage>();
}

orvo::P<vantel::IAnimationExtractor>
CFakeSource::getAnimationExtractor(const tovrin::data::SExtractorSettings* settings,
                                   vantel::IContext* context, std::int32_t first, std::int32_t second)
{
    // Counted before the delay and the failure, so a test can see that a request has begun even if
    // it yields no extractor.
    ++requests;
    auto* fake = dynamic_cast<CFakeContext*>(context);
    if (fake) {
        // The values are copied because the test looks at them after the call, when the context
        // may be gone.
        entries = fake->values;
        contextFlag = fake->flag;
    }
    flag1 = first;
    flag2 = second;
    infile = settings->infile ? settings->infile : "";
    // The delay holds up the calling worker, which gives a test time to stop or drop the animation
    // while its request is still open.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMillis.load()));
    if (fail) {
        throw std::runtime_error("no extractor today");
    }
    return extractor;
}

bool waitUntil(const std::function<bool()>& condition, int deadlineMillis)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMillis);
    // The condition is checked before the deadline, so one that already holds succeeds even with a
    // deadline of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (wxTheApp) {
            // Pending events are handled between polls, since a result handed to the GUI thread
            // would otherwise not arrive while this loop blocks it. Passing true makes a nested
            // call return quietly instead of raising an assertion.
            wxTheApp->Yield(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace disctest
