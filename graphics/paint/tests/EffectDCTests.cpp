// The effect DCs on real DCs: the five instances over memory, graphics,
// window and paint DCs, checked by their selections and by pixels; a
// recording implementation under an effect DC counts what reaches the DC.

#include "RenderTestSupport.h"

#include "graphics/EffectDC.h"
#include "graphics/ForwardingDCImpl.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace graphics;
using rendertest::near;
using rendertest::pixel;

namespace {

// Side of the test surfaces in pixels. The sampled positions in the tests below assume it.
constexpr int kSize = 64;

enum class Kind { Memory, MemoryGC, WindowGC, BitmapGC, Paint };

// Gives the readable part of the parameterized test names. The final return is reached for a value
// outside the enum.
const char* name(Kind kind)
{
    switch (kind) {
    case Kind::Memory:
        return "memory";
    case Kind::MemoryGC:
        return "gc-over-memory";
    case Kind::WindowGC:
        return "gc-over-window";
    case Kind::BitmapGC:
        return "gc-over-bitmap";
    case Kind::Paint:
        return "paint";
    }
    return "?";
}

const Kind kAllKinds[] = {Kind::Memory, Kind::MemoryGC, Kind::WindowGC, Kind::BitmapGC, Kind::Paint};

using Draw = std::function<void(CEffectDC&)>;

// A panel whose painting is supplied from outside: drawWith sets draw, forces a paint, and reads
// painted to learn whether the callback ran.
class CPaintPanel : public wxPanel {
public:
    explicit CPaintPanel(wxWindow* parent)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(kSize, kSize))
    {
        // Keeps wx from erasing the background before the paint event, so what the panel shows
        // comes from the callback.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CPaintPanel::onPaint, this);
    }

    // Empty between uses, because the callback refers to local variables of drawWith.
    Draw draw;
    bool painted = false;

private:
    void onPaint(wxPaintEvent&)
    {
        // Created even when there is nothing to draw, as a paint handler has to make a paint DC to
        // validate the window.
        TEffectDCBase<wxPaintDC, wxWindow*> dc(this);
        if (draw) {
            draw(dc);
            painted = true;
        }
    }
};

// One frame for the window instances, shown for the whole suite.
class CWindowHost {
public:
    // Built on first use, so the frame is not created during static initialization, before wx is
    // running.
    static CWindowHost& get()
    {
        static CWindowHost host;
        return host;
    }

    CPaintPanel* panel() { return m_panel; }

    // Ten rounds of event handling with 5 ms between them, at least 50 ms in all, because window
    // system events arrive asynchronously and a single yield could miss them.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            wxYield();
            wxMilliSleep(5);
        }
    }

    // What the panel shows.
    wxImage grab()
    {
        settle();
        wxClientDC screen(m_panel);
        wxBitmap shot(kSize, kSize, 24);
        {
            // The inner scope ends the memory DC, and with it the selection of the bitmap, before
            // the pixels are converted.
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, kSize, kSize, &screen, 0, 0);
        }
        return shot.ConvertToImage();
    }

private:
    CWindowHost()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "effect dc");
        // As the frame's only child the panel is resized to fill the client area, so the client
        // size set next becomes the panel's size.
        m_panel = new CPaintPanel(m_frame);
        m_frame->SetClientSize(kSize, kSize);
        m_frame->Show();
        settle();
    }

    wxFrame* m_frame = nullptr;
    CPaintPanel* m_panel = nullptr;
};

// Goes through the DC's own background brush, which stays selected afterwards. Given an effect DC,
// the call passes through that DC's handling too.
void clearTo(wxDC& dc, const wxColour& background)
{
    dc.SetBackground(wxBrush(background));
    dc.Clear();
}

// Draws on a surface of the kind cleared to the background and gives back
// what the surface shows.
wxImage drawWith(Kind kind, const wxColour& background, const Draw& draw)
{
    wxBitmap bitmap(kSize, kSize, 24);
    {
        // The scope releases the bitmap, since a bitmap may be selected into just one memory DC at
        // a time and the cases below select it again.
        wxMemoryDC memory(bitmap);
        clearTo(memory, background);
    }
    switch (kind) {
    case Kind::Memory: {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(bitmap);
        draw(dc);
        break;
    }
    case Kind::MemoryGC: {
        wxMemoryDC memory(bitmap);
        {
            // The graphics DC has to finish before the bitmap is taken out of the memory DC, so
            // that its drawing has arrived there.
            TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
            draw(dc);
        }
        memory.SelectObject(wxNullBitmap);
        break;
    }
    case Kind::BitmapGC: {
        TEffectDC<wxGCDC, wxBitmap&> dc(bitmap);
        draw(dc);
        break;
    }
    case Kind::WindowGC: {
        CWindowHost& host = CWindowHost::get();
        {
            wxClientDC client(host.panel());
            // Cleared through the plain client DC before the effect DC exists. Both are gone again
            // before the panel is grabbed.
            clearTo(client, background);
            TEffectDC<wxGCDC, wxWindowDC&> dc(client);
            draw(dc);
        }
        return host.grab();
    }
    case Kind::Paint: {
        CWindowHost& host = CWindowHost::get();
        // Reset so that a paint from an earlier test cannot pass for this one.
        host.panel()->painted = false;
        host.panel()->draw = [&](CEffectDC& dc) {
            clearTo(dc, background);
            draw(dc);
        };
        // Refresh marks the panel for repainting and Update asks for the paint now; settle then
        // handles whatever is still queued.
        host.panel()->Refresh();
        host.panel()->Update();
        host.settle();
        // The callback captured locals by reference. It must be dropped before this function
        // returns, or a later exposure of the panel would call into dead variables.
        host.panel()->draw = nullptr;
        EXPECT_TRUE(host.panel()->painted);
        return host.grab();
    }
    }
    return bitmap.ConvertToImage();
}

// A solid rectangle (8, 8)-(56, 56) in the selected brush and pen.
void fillSquare(wxDC& dc)
{
    dc.DrawRectangle(8, 8, 48, 48);
}

// A bitmap with neither alpha nor mask, so its whole area counts as covered.
wxBitmap solidBitmap(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// The colour is given unpremultiplied, as wxImage stores it, with the same alpha for the whole
// bitmap.
wxBitmap alphaBitmap(int w, int h, const wxColour& colour, unsigned char alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.SetAlpha();
    // One alpha byte per pixel, hence w * h of them.
    std::fill(image.GetAlpha(), image.GetAlpha() + w * h, alpha);
    return wxBitmap(image, 32);
}

class EffectDCTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
};

} // namespace

// Names of parameterized tests may hold only letters, digits and underscores, so "gc-over-memory"
// becomes "gc_over_memory".
INSTANTIATE_TEST_SUITE_P(Instances, EffectDCTest, ::testing::ValuesIn(kAllKinds), [](const auto& info) {
    std::string n = name(info.param);
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

// The expected greys follow the weights 0.299, 0.587 and 0.114: red gives 0.299 * 255 = 76, green
// 150, blue 29, and white stays 255. Both the selected objects and the painted pixels are checked.
TEST_P(EffectDCTest, GreyscaleTurnsPensBrushesAndTextIntoGreysByLuminance)
{
    wxColour pens[4];
    wxColour brush;
    wxColour textColour;
    const wxImage image = drawWith(GetParam(), *wxBLACK, [&](CEffectDC& dc) {
        dc.setGreyscale(true);
        const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 255, 0), wxColour(0, 0, 255),
                                    wxColour(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            dc.SetPen(wxPen(colours[i], 3));
            pens[i] = dc.GetPen().GetColour();
        }
        // The grey replaces the pen's colour but not its width.
        EXPECT_EQ(dc.GetPen().GetWidth(), 3);
        // Starts at alpha 100 and is expected back with 255: the text colour is made opaque as
        // well as grey.
        dc.SetTextForeground(wxColour(0, 255, 0, 100));
        textColour = dc.GetTextForeground();
        // Without an outline, the sampled square shows the brush alone.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        brush = dc.GetBrush().GetColour();
        fillSquare(dc);
    });
    EXPECT_TRUE(near(pens[0], wxColour(76, 76, 76)));
    EXPECT_TRUE(near(pens[1], wxColour(150, 150, 150)));
    EXPECT_TRUE(near(pens[2], wxColour(29, 29, 29)));
    EXPECT_TRUE(near(pens[3], wxColour(255, 255, 255)));
    EXPECT_TRUE(near(textColour, wxColour(150, 150, 150, 255)));
    EXPECT_TRUE(near(brush, wxColour(76, 76, 76)));
    EXPECT_TRUE(near(pixel(image, 32, 32), wxColour(76, 76, 76)));
    EXPECT_TRUE(near(pixel(image, 2, 2), wxColour(0, 0, 0)));
}

// No mode is switched on here, so the alpha going from 100 to 255 is the effect DC's ordinary
// treatment of text colours.
TEST_P(EffectDCTest, TextColoursAreMadeOpaque)
{
    wxColour selected;
    drawWith(GetParam(), *wxWHITE, [&](CEffectDC& dc) {
        dc.SetTextForeground(wxColour(10, 20, 30, 100));
        selected = dc.GetTextForeground();
    });
    EXPECT_TRUE(near(selected, wxColour(10, 20, 30, 255)));
}

TEST_P(EffectDCTest, ResolutionIsNinetySixOffscreenAndSettable)
{
    wxSize before;
    wxSize after;
    drawWith(GetParam(), *wxWHITE, [&](CEffectDC& dc) {
        before = dc.GetPPI();
        dc.setResolution(wxSize(150, 150));
        after = dc.GetPPI();
        // Casts from wxDC to IEffectDC and back, as code that was handed a plain wxDC would do.
        // Both pointers must lead to the same object.
        wxDC* asDC = &dc;
        IEffectDC* effect = dynamic_cast<IEffectDC*>(asDC);
        EXPECT_EQ(effect, static_cast<IEffectDC*>(&dc));
        EXPECT_EQ(dynamic_cast<wxDC*>(effect), asDC);
    });
    // For the two window kinds the starting resolution depends on the display, so just the value
    // set afterwards is checked.
    if (GetParam() != Kind::WindowGC && GetParam() != Kind::Paint) {
        EXPECT_EQ(before, wxSize(96, 96));
    }
    EXPECT_EQ(after, wxSize(150, 150));
}

// Follows one DC through a forced pen, a rejected SetPen, mask mode and the release. The override
// is passed by pointer, so the red pen is declared outside the drawing and outlives it.
TEST_P(EffectDCTest, ForcedPenSurvivesSetPenAndMaskModeUntilReleased)
{
    const wxPen red(wxColour(255, 0, 0), 1);
    wxColour afterSetPen;
    wxColour afterMaskMode;
    wxColour afterRelease;
    wxColour afterNextPen;
    int nextWidth = 0;
    bool forced = false;
    const wxImage image = drawWith(GetParam(), *wxBLACK, [&](CEffectDC& dc) {
        dc.setPenOverride(&red);
        forced = dc.hasPenOverride();
        dc.SetPen(wxPen(wxColour(0, 0, 255), 1));
        afterSetPen = dc.GetPen().GetColour();
        dc.setMaskMode(true);
        afterMaskMode = dc.getPen().GetColour();
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawLine(4, 10, 60, 10);
        // Releasing selects nothing new: the red pen remains until the next SetPen. That call asks
        // for blue and gets white, because mask mode is still on.
        dc.setPenOverride(nullptr);
        afterRelease = dc.GetPen().GetColour();
        dc.SetPen(wxPen(wxColour(0, 0, 255), 5));
        afterNextPen = dc.GetPen().GetColour();
        nextWidth = dc.GetPen().GetWidth();
        dc.DrawLine(4, 40, 60, 40);
    });
    EXPECT_TRUE(forced);
    EXPECT_TRUE(near(afterSetPen, wxColour(255, 0, 0)));
    EXPECT_TRUE(near(afterMaskMode, wxColour(255, 0, 0)));
    EXPECT_TRUE(near(afterRelease, wxColour(255, 0, 0)));
    EXPECT_TRUE(near(afterNextPen, wxColour(255, 255, 255)));
    EXPECT_EQ(nextWidth, 5);
    // The forced red line is red, the mask-mode line white and 5 wide.
    EXPECT_TRUE(near(pixel(image, 32, 10), wxColour(255, 0, 0), 2));
    EXPECT_TRUE(near(pixel(image, 32, 40), wxColour(255, 255, 255), 2));
    // A 5 pixel line centred on y = 40 covers 38 to 42, so white at 38 shows that the width was
    // kept.
    EXPECT_TRUE(near(pixel(image, 32, 38), wxColour(255, 255, 255), 2));
    EXPECT_TRUE(near(pixel(image, 32, 25), wxColour(0, 0, 0)));
}

// In mask mode a bitmap is drawn as white where it covers, black where it does not and grey in
// between, whatever its colours. The three bitmaps have an alpha channel, no transparency and a
// mask.
TEST_P(EffectDCTest, MaskModeDrawsBitmapsAsTheirCoverage)
{
    wxBitmap masked = solidBitmap(16, 16, wxColour(0, 200, 0));
    {
        wxImage maskImage(16, 16);
        // The left 8 columns carry the mask colour and the right 8 are visible. Drawn at (4, 40),
        // column 4 lands on x = 8 and column 12 on x = 16, the two places sampled.
        maskImage.SetRGB(wxRect(0, 0, 8, 16), 255, 0, 255);
        maskImage.SetRGB(wxRect(8, 0, 8, 16), 0, 200, 0);
        maskImage.SetMaskColour(255, 0, 255);
        masked = wxBitmap(maskImage);
    }
    // Without a real mask the drawing below would exercise a different kind of bitmap.
    ASSERT_TRUE(masked.GetMask());
    const wxImage image = drawWith(GetParam(), wxColour(0, 0, 128), [&](CEffectDC& dc) {
        dc.setMaskMode(true);
        // Alpha 128 serves as grey level and as opacity: 128 * 128 / 255 is about 64 in each
        // channel, and the background adds about 64 to blue.
        dc.DrawBitmap(alphaBitmap(16, 16, wxColour(200, 0, 0), 128), 4, 4, true);
        dc.DrawBitmap(solidBitmap(16, 16, wxColour(200, 0, 0)), 40, 4, false);
        dc.DrawBitmap(masked, 4, 40, true);
        // Greyscale leaves bitmaps alone: red stays red.
        dc.setMaskMode(false);
        dc.setGreyscale(true);
        dc.DrawBitmap(solidBitmap(16, 16, wxColour(255, 0, 0)), 40, 40, false);
    });
    // Alpha 128 grey over the background: half of 128 plus half of it.
    EXPECT_TRUE(near(pixel(image, 12, 12), wxColour(64, 64, 64 + 64), 3));
    EXPECT_TRUE(near(pixel(image, 48, 12), wxColour(255, 255, 255)));
    // Masked-out pixels are painted black. Had they been skipped, the blue background would show
    // here.
    EXPECT_TRUE(near(pixel(image, 8, 48), wxColour(0, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 16, 48), wxColour(255, 255, 255)));
    EXPECT_TRUE(near(pixel(image, 48, 48), wxColour(255, 0, 0)));
    EXPECT_TRUE(near(pixel(image, 30, 30), wxColour(0, 0, 128)));
}

namespace {

// Counts what reaches the DC under an effect DC.
class CRecordingImpl : public CForwardingDCImpl {
public:
    using CForwardingDCImpl::CForwardingDCImpl;

    // One drawing call as it arrived below the effect DC. angle is 0 for text drawn upright
    // through DoDrawText.
    struct Text {
        wxString text;
        wxPoint at;
        double angle;
        wxColour colour;
    };

    // Each override records first and then forwards, so selections and pixels still reach the real
    // DC.
    void SetFont(const wxFont& font) override
    {
        ++fontSelections;
        CForwardingDCImpl::SetFont(font);
    }
    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override
    {
        // The colour is read at the moment of drawing, after the effect DC has applied its modes.
        texts.push_back({text, {x, y}, 0, GetTextForeground()});
        CForwardingDCImpl::DoDrawText(text, x, y);
    }
    void DoDrawRotatedText(const wxString& text, wxCoord x, wxCoord y, double angle) override
    {
        rotated.push_back({text, {x, y}, angle, GetTextForeground()});
        CForwardingDCImpl::DoDrawRotatedText(text, x, y, angle);
    }

    int fontSelections = 0;
    std::vector<Text> texts;
    std::vector<Text> rotated;
};

class CRecordingDC : public wxDC {
public:
    // wxDC takes ownership of the implementation. Since it is created here, the static_cast in
    // record() is valid.
    explicit CRecordingDC(wxDC& target) : wxDC(new CRecordingImpl(this, target)) {}
    CRecordingImpl& record() { return *static_cast<CRecordingImpl*>(GetImpl()); }
};

// Stacks an effect DC on a recording DC on a memory DC on a bitmap. The members are declared in
// that dependency order, so destruction runs from the effect DC down and each DC goes before what
// it draws on.
class RecordedEffectDCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        m_bitmap = wxBitmap(200, 200, 24);
        m_memory = std::make_unique<wxMemoryDC>(m_bitmap);
        // Fixes the font that extent() measures with, so expected positions can be computed from
        // it.
        m_memory->SetFont(wxFont(wxFontInfo(10).FaceName("DejaVu Sans")));
        m_recording = std::make_unique<CRecordingDC>(*m_memory);
        m_dc = std::make_unique<CEffectDC>(*m_recording);
    }

    CRecordingImpl& record() { return m_recording->record(); }
    // Measures on the memory DC directly, past the effect DC and the recorder.
    wxSize extent(const wxString& text) { return m_memory->GetTextExtent(text); }

    wxBitmap m_bitmap;
    std::unique_ptr<wxMemoryDC> m_memory;
    std::unique_ptr<CRecordingDC> m_recording;
    std::unique_ptr<CEffectDC> m_dc;
};

} // namespace

// Counts the selections that arrive below. Uncached, the same font twice counts twice; cached, a
// new font counts once and its repetition not at all.
TEST_F(RecordedEffectDCTest, FontCachingSkipsEqualFonts)
{
    const wxFont font(wxFontInfo(12).FaceName("DejaVu Sans"));
    const wxFont other(wxFontInfo(14).FaceName("DejaVu Sans"));
    m_dc->SetFont(font);
    m_dc->SetFont(font);
    EXPECT_EQ(record().fontSelections, 2);

    m_dc->setFontCaching(true);
    EXPECT_TRUE(m_dc->isFontCaching());
    m_dc->SetFont(font);
    m_dc->SetFont(wxFont(font));
    EXPECT_EQ(record().fontSelections, 2) << "the font selected when caching began counts as selected";
    m_dc->SetFont(other);
    m_dc->SetFont(other);
    EXPECT_EQ(record().fontSelections, 3);

    // Off keeps the description; on again takes the current font's.
    m_dc->setFontCaching(false);
    // Selected while caching is off, so the description left from before is that of the 14 point
    // font. If switching on again did not refresh it, the last SetFont would pass through and make
    // the count 5.
    m_dc->SetFont(font);
    EXPECT_EQ(record().fontSelections, 4);
    m_dc->setFontCaching(true);
    m_dc->SetFont(font);
    EXPECT_EQ(record().fontSelections, 4);
}

TEST_F(RecordedEffectDCTest, HaloDrawsTenTimesAndKeepsTheTextColour)
{
    m_dc->drawHaloText("halo", 20, 30, wxColour(255, 0, 0), wxColour(0, 0, 255));
    ASSERT_EQ(record().texts.size(), 10u);
    std::vector<wxPoint> expected;
    // The halo is the full 3 by 3 block of offsets, centre included, with dx in the outer loop.
    // The text itself follows as the tenth drawing, on top.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            expected.push_back({20 + dx, 30 + dy});
        }
    }
    expected.push_back({20, 30});
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(record().texts[i].at, expected[i]) << i;
        EXPECT_TRUE(near(record().texts[i].colour, i < 9 ? wxColour(0, 0, 255) : wxColour(255, 0, 0))) << i;
    }
    // The text colour stays selected afterwards, not the halo colour.
    EXPECT_TRUE(near(m_dc->GetTextForeground(), wxColour(255, 0, 0)));

    // Greyscale reaches both colours.
    record().texts.clear();
    m_dc->setGreyscale(true);
    m_dc->drawHaloText("h", 0, 0, wxColour(255, 0, 0), wxColour(0, 0, 255));
    // The first drawing is halo, blue turned to grey 29; the last is the text, red turned to grey
    // 76.
    EXPECT_TRUE(near(record().texts.front().colour, wxColour(29, 29, 29)));
    EXPECT_TRUE(near(record().texts.back().colour, wxColour(76, 76, 76)));
}

TEST_F(RecordedEffectDCTest, TextLinesStackAndSkipEmptyLines)
{
    m_dc->drawTextLines("one\n\ntwo", 5, 7);
    ASSERT_EQ(record().texts.size(), 2u);
    EXPECT_EQ(record().texts[0].text, "one");
    // The second text stands a single line height below the first, so the empty line between them
    // takes up no space.
    EXPECT_EQ(record().texts[1].at, wxPoint(5, 7 + extent("one").GetHeight()));
    record().texts.clear();
    m_dc->drawTextLines("", 5, 7);
    m_dc->drawTextLines("\n\n", 5, 7);
    EXPECT_TRUE(record().texts.empty());
}

// Text path mode needs a radius of at least 15. A smaller one ends the mode at the first text,
// which is why the test sets the mode again before each new attempt.
TEST_F(RecordedEffectDCTest, TextPathBelowFifteenPixelsEndsAndDrawsNothing)
{
    m_dc->setTextPathMode(true);
    m_dc->DrawText("never", 50, 50);
    EXPECT_TRUE(record().rotated.empty()) << "a fresh DC has radius 0";
    m_dc->setTextPathMode(true);
    // Just under the limit, and still neither rotated nor ordinary text may come out.
    m_dc->setTextAdvance(14.9);
    m_dc->DrawText("never", 50, 50);
    EXPECT_TRUE(record().rotated.empty());
    EXPECT_TRUE(record().texts.empty());
    // Ended: even a large radius draws nothing until the mode is set again.
    m_dc->setTextAdvance(80);
    m_dc->DrawText("x", 0, 0);
    EXPECT_TRUE(record().rotated.empty());
    m_dc->setTextPathMode(true);
    m_dc->DrawText("x", 0, 0);
    EXPECT_EQ(record().rotated.size(), 1u);
}

// In path mode the characters are placed one by one around the origin, and the position given to
// DrawText is ignored. The second call continues where the first stopped.
TEST_F(RecordedEffectDCTest, TextPathContinuesAlongTheSpiral)
{
    const double radius = 40;
    m_dc->setTextPathMode(true);
    // The fractions are dropped: the circle's centre is (100, 100), so the first character at
    // angle 0 stands at x = 100 + 40 = 140.
    m_dc->setTextOrigin(CDoublePoint(100.7, 100.2));
    m_dc->setTextAdvance(radius);
    m_dc->setTextAngle(0);
    const wxSize m = extent("M");
    m_dc->DrawText("MM", 3, 3);
    m_dc->DrawText("M", 170, 170);
    ASSERT_EQ(record().rotated.size(), 3u);
    EXPECT_EQ(record().rotated[0].at, wxPoint(140, 100));
    EXPECT_DOUBLE_EQ(record().rotated[0].angle, 270);
    // Each character advances by 1.1 times its width along the circle. A width of 10 at radius 40
    // would give 11 / 40 = 0.275 radians.
    const double step = m.GetWidth() * 1.1 / radius;
    EXPECT_EQ(record().rotated[1].at, wxPoint(int(std::floor(100 + radius * std::cos(step))),
                                              int(std::floor(100 + radius * std::sin(step)))));
    // The third character has two steps behind it, one of them from the previous call, and its
    // rotation falls by the same angle in degrees.
    EXPECT_NEAR(record().rotated[2].angle, 270 - radiansToDegrees(2 * step), 1e-9);
    EXPECT_NEAR(m_dc->getTextAngle(), 3 * step, 1e-12);
    EXPECT_DOUBLE_EQ(m_dc->getTextAdvance(), radius);
}

TEST_F(RecordedEffectDCTest, AFullTurnMovesInwardAndTheLastTurnEndsTheText)
{
    const wxSize m = extent("M");
    const int h = m.GetHeight();
    // Turns complete at 2.5h, 1.5h and 0.5h; the third would bring the
    // radius to 0 or below and ends the text.
    const double radius = 2.5 * h;
    // Taken from the starting radius and used for all turns, although the radius shrinks.
    const double step = m.GetWidth() * 1.1 * (1.0 / radius);
    std::vector<int> completions;
    double turn = 0;
    // Repeats the placement's own running sum to find which characters, counted from 1, complete
    // the three turns.
    for (int n = 1; completions.size() < 3; ++n) {
        turn += step;
        // The limit lies below 2 pi, so the remainder can be negative: 6.13 becomes about -0.15.
        if (turn > 6.126105674500097) {
            turn -= 2 * std::numbers::pi;
            completions.push_back(n);
        }
    }
    // Twenty characters more than needed, so the drawing has to stop because of the third turn and
    // not because the text ran out.
    const wxString text(wxUniChar('M'), completions[2] + 20);
    const TextPathResult result = m_dc->drawRotatedText(text, 100, 100, radius, 0, 0);
    EXPECT_TRUE(result.ended);
    // Two turns were taken off the radius; the third ends the text without reducing it.
    EXPECT_DOUBLE_EQ(result.radius, radius - 2 * h);
    EXPECT_EQ(int(record().rotated.size()), completions[2])
        << "the character completing the turn is the last";
    // The character after the first completed turn stands one height further in.
    const auto& before = record().rotated[completions[0] - 1];
    const auto& after = record().rotated[completions[0]];
    // Positions are rounded down to whole pixels in x and y, which can shift the distance by up to
    // about 1.41.
    EXPECT_NEAR(std::hypot(before.at.x - 100, before.at.y - 100), radius, 1.5);
    EXPECT_NEAR(std::hypot(after.at.x - 100, after.at.y - 100), radius - h, 1.5);
    // drawTextAt leaves the stored state alone.
    m_dc->setTextAngle(1.0);
    m_dc->drawTextAt("MMM", 100, 100, 50, 0);
    EXPECT_EQ(m_dc->getTextAngle(), 1.0);
}

// An effect DC built over another effect DC starts with that DC's mask mode and forced pen. The
// state is set on the target first, because the later DC picks it up when it is constructed.
TEST(EffectDCTakeover, GraphicsDCOverAMemoryEffectDCTakesOverMaskModeAndForcedPen)
{
    REQUIRE_DISPLAY();
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC memory(bitmap);
        clearTo(memory, *wxBLACK);
    }
    const wxPen green(wxColour(0, 255, 0), 3);
    {
        TEffectDC<wxMemoryDC, wxBitmap&> target(bitmap);
        target.setMaskMode(true);
        target.setPenOverride(&green);
        TEffectDC<wxGCDC, wxMemoryDC&> gc(target);
        EXPECT_TRUE(gc.isMaskMode());
        EXPECT_TRUE(gc.hasPenOverride());
        EXPECT_FALSE(gc.hasBrushOverride());
        EXPECT_TRUE(near(gc.GetPen().GetColour(), wxColour(0, 255, 0)));
        EXPECT_TRUE(near(gc.GetBrush().GetColour(), wxColour(255, 255, 255)));
        EXPECT_FALSE(gc.isGreyscale());
        gc.DrawRectangle(8, 8, 16, 16);
        gc.GetGraphicsContext()->Flush();
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(near(pixel(image, 16, 16), wxColour(255, 255, 255)));
    // The 3 pixel outline is centred on x = 8 and keeps the forced green, while the inside is
    // white from mask mode.
    EXPECT_TRUE(near(pixel(image, 8, 16), wxColour(0, 255, 0), 2));

    // An ordinary memory DC has no effects to hand on, so the new DC starts with none.
    wxMemoryDC plain(bitmap);
    TEffectDC<wxGCDC, wxMemoryDC&> fromPlain(plain);
    EXPECT_FALSE(fromPlain.isMaskMode());
    EXPECT_FALSE(fromPlain.hasPenOverride());
}

// Drawn onto fully transparent pixels, nothing of the background mixes in: grey 128 and alpha 128
// must both come through unchanged.
TEST(EffectDCTakeover, MaskModeOnATransparentBitmapKeepsTheAlpha)
{
    REQUIRE_DISPLAY();
    wxImage clear(16, 16);
    clear.SetAlpha();
    std::fill(clear.GetAlpha(), clear.GetAlpha() + 16 * 16, 0);
    wxBitmap bitmap(clear, 32);
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(bitmap);
        dc.setMaskMode(true);
        dc.DrawBitmap(alphaBitmap(16, 16, wxColour(200, 0, 0), 128), 0, 0, true);
    }
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_TRUE(near(pixel(image, 8, 8), wxColour(128, 128, 128, 128), 2));
}

TEST(EffectDCPictures, OneDrawingNormallyAsMaskAndInGreys)
{
    REQUIRE_DISPLAY();
    // A red square, a half-transparent green picture, blue text on a black
    // ground, drawn by the same code in the three modes.
    const auto drawScene = [](CEffectDC& dc) {
        // Uses the effect DC's ordinary calls alone, so differences between the pictures come from
        // the modes.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.DrawRectangle(10, 10, 40, 40);
        dc.DrawBitmap(alphaBitmap(40, 40, wxColour(0, 255, 0), 128), 70, 10, true);
        dc.SetFont(wxFont(wxFontInfo(14).FaceName("DejaVu Sans").Bold()));
        dc.SetTextForeground(wxColour(0, 0, 255));
        dc.DrawText("Velmora", 10, 60);
    };
    // The output file, the two modes to switch on, and the colours expected inside the square and
    // the picture.
    struct Mode {
        const char* file;
        bool mask;
        bool grey;
        wxColour square;
        wxColour picture;
    };
    // The half-transparent green over black gives 255 * 128 / 255 = 128 in green. As a mask it is
    // grey 128 at alpha 128, so about 64. Greyscale leaves bitmaps as they are, hence the same
    // green in the last row.
    const Mode modes[] = {
        {"render_effect_dc_normal.png", false, false, {255, 0, 0}, {0, 128, 0}},
        {"render_effect_dc_mask.png", true, false, {255, 255, 255}, {64, 64, 64}},
        {"render_effect_dc_grey.png", false, true, {76, 76, 76}, {0, 128, 0}},
    };
    for (const Mode& mode : modes) {
        wxBitmap bitmap(120, 90, 24);
        {
            TEffectDC<wxMemoryDC, wxBitmap&> dc(bitmap);
            // Cleared before the modes are set, so the ground is black in all three pictures.
            clearTo(dc, *wxBLACK);
            dc.setMaskMode(mode.mask);
            dc.setGreyscale(mode.grey);
            drawScene(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_TRUE(near(pixel(image, 30, 30), mode.square)) << mode.file;
        EXPECT_TRUE(near(pixel(image, 90, 30), mode.picture, 3)) << mode.file;
        // Some text pixel carries the text colour of the mode.
        bool textSeen = false;
        // Smoothed glyph edges blend with the black ground, so one fully covered pixel is enough
        // and the search stops there.
        for (int y = 60; y < 85 && !textSeen; ++y) {
            for (int x = 10; x < 110 && !textSeen; ++x) {
                const wxColour c = pixel(image, x, y);
                textSeen = mode.mask
                               ? near(c, wxColour(255, 255, 255))
                               : (mode.grey ? near(c, wxColour(29, 29, 29)) : near(c, wxColour(0, 0, 255)));
            }
        }
        EXPECT_TRUE(textSeen) << mode.file;
        EXPECT_TRUE(rendertest::saveScreenshot(image, mode.file));
    }
}

// The same takeover inside a paint event. The graphics DC is local to the callback and therefore
// ends before the paint DC beneath it.
TEST(EffectDCTakeover, GraphicsDCOverThePaintEffectDCTakesOverMaskMode)
{
    REQUIRE_DISPLAY();
    bool maskMode = false;
    const wxImage image = drawWith(Kind::Paint, *wxBLACK, [&](CEffectDC& dc) {
        dc.setMaskMode(true);
        TEffectDC<wxGCDC, wxWindowDC&> gc(dc);
        maskMode = gc.isMaskMode();
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        gc.DrawRectangle(8, 8, 20, 20);
    });
    EXPECT_TRUE(maskMode);
    // The red brush comes out white, so the mode taken over affects drawing and not just the flag.
    EXPECT_TRUE(near(pixel(image, 16, 16), wxColour(255, 255, 255)));
}

// An effect DC serves as blit source for a plain memory DC and for an effect DC over graphics. The
// source DC stays alive for both copies, since they read through it.
TEST(EffectDCTakeover, BlitFromAndOntoEffectDCs)
{
    REQUIRE_DISPLAY();
    wxBitmap source(16, 16, 24);
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(source);
        clearTo(dc, wxColour(255, 0, 0));
        wxBitmap copy(16, 16, 24);
        {
            wxMemoryDC plain(copy);
            EXPECT_TRUE(plain.Blit(0, 0, 16, 16, &dc, 0, 0));
        }
        EXPECT_TRUE(near(pixel(copy.ConvertToImage(), 8, 8), wxColour(255, 0, 0)));

        wxBitmap onto(16, 16, 24);
        {
            TEffectDC<wxGCDC, wxBitmap&> target(onto);
            clearTo(target, *wxBLACK);
            // Fills x and y from 4 to 11, so (8, 8) lies inside the copy and (1, 1) still shows
            // the black ground.
            EXPECT_TRUE(target.Blit(4, 4, 8, 8, &dc, 0, 0));
        }
        const wxImage image = onto.ConvertToImage();
        EXPECT_TRUE(near(pixel(image, 8, 8), wxColour(255, 0, 0)));
        EXPECT_TRUE(near(pixel(image, 1, 1), wxColour(0, 0, 0)));
    }
}
