/*
 * Tests the player's controls by calling them as a panel would: pointer calls and paint calls with
 * an area, then a look at the events and pixels that result. Events are queued, so a recorder
 * delivers them before a test compares them. The fixture freezes time with a fake clock, which
 * makes each fade an exact number. The last test lays out nine controls in a real window over an
 * analyzer's frame and checks the grabbed picture and a click.
 */
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/ControlEvent.h"
#include "vantel/wx/preview/ControlOverlay.h"
#include "vantel/wx/preview/HoverImageControl.h"
#include "vantel/wx/preview/PreviewHelpers.h"
#include "vantel/wx/preview/SkinManager.h"
#include "vantel/wx/preview/SliderControl.h"
#include "vantel/wx/preview/StaticImageControl.h"
#include "vantel/wx/preview/TickCount.h"
#include "vantel/wx/preview/TimeControl.h"

#include "halv/PreviewServices.h"
#include "testsupport/FakeClock.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace vantel::wx::preview;

// The process-wide skin is the generated one.
void useGeneratedSkin()
{
    // The skin path belongs to the whole process. The fixture sets it before each of its tests, so
    // what an earlier test left behind does not matter.
    halv::previewSkinManager()->setSkinPath(wxFileName::DirName(VELMORA_PREVIEW_SKIN_DIR));
}

wxBitmap* skinBitmap(const char* name)
{
    return halv::previewSkinManager()->getBitmap(name);
}

struct Posted {
    std::int32_t code;
    double value;
    // Kept for comparing addresses only; it holds no reference to the control.
    IControl* source;
};

// The panel's side of the events.
class Recorder : public wxEvtHandler {
public:
    Recorder()
    {
        // The handler only notes what arrives, so a test can count events as well as check values.
        Bind(EVT_PREVIEW_CONTROL, [this](CwxControlEvent& event) {
            EXPECT_EQ(event.GetId(), CwxControlEvent::kId);
            m_posted.push_back({event.getCode(), event.getValue(), event.getSource()});
        });
    }
    // What was posted since the last call, once wx delivered it.
    std::vector<Posted> take()
    {
        // One event a call.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
        std::vector<Posted> posted;
        // The swap empties the record, so the next call reports only newer events.
        posted.swap(m_posted);
        return posted;
    }

private:
    std::vector<Posted> m_posted;
};

// A bitmap with alpha, each pixel from rgba(x, y).
wxBitmap* picture(int width, int height, const std::function<wxColour(int, int)>& rgba)
{
    wxImage image(width, height);
    // Without an argument this only allocates the alpha channel; the loop fills each pixel of it.
    image.SetAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const wxColour c = rgba(x, y);
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
            image.SetAlpha(x, y, c.Alpha());
        }
    // The depth of 32 keeps the alpha in the bitmap. The caller owns the result, either deleting
    // it or handing it to a control that takes ownership.
    return new wxBitmap(image, 32);
}

// What `paint` draws on a fully transparent 32-bit bitmap.
wxImage drawnOnTransparent(const wxSize& size, const std::function<void(wxDC&)>& paint)
{
    wxImage blank(size.x, size.y, true);
    blank.SetAlpha();
    // The new alpha channel is not initialised, and a leftover value would look like something
    // drawn.
    std::memset(blank.GetAlpha(), 0, std::size_t(size.x) * size.y);
    wxBitmap target(blank, 32);
    {
        // The inner scope ends the DC first: the bitmap must no longer be selected into it when it
        // is converted.
        wxMemoryDC dc(target);
        paint(dc);
    }
    return target.ConvertToImage();
}

int largestAlpha(const wxImage& image)
{
    // Looks at the strongest pixel, so one that breaks the cap anywhere in the picture is enough
    // to fail a test.
    const unsigned char* alpha = image.GetAlpha();
    return *std::max_element(alpha, alpha + image.GetWidth() * image.GetHeight());
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        useGeneratedSkin();
        // Process-wide as well, so TearDown puts the earlier source back.
        previous = setTickSource(&testsupport::FakeClock::millis);
    }
    void TearDown() override { setTickSource(previous); }

    testsupport::FakeClock clock;
    TickSource previous = nullptr;
    // Controls created inside a test keep a plain pointer to this handler. As a fixture member it
    // outlives the locals of the test body.
    Recorder recorder;
    const wxRect area{0, 0, 400, 300};
};

TEST(ControlPlacement, AlongOneSide)
{
    struct Case {
        double f;
        int extent, size, expected;
    };
    // The piece is centred on f times the extent: 0.5 of 400 for a size of 40 gives 200 - 20 =
    // 180. At 0.02 the centred start would be negative, and the expected start is 8, the plain
    // product. At 0.99 of 360 a size of 36 would run over the end, so it starts at 360 - 36 = 324.
    for (const Case& c : {Case{0.5, 400, 40, 180}, Case{0.02, 400, 40, 8}, Case{0.0, 400, 40, 0},
                          Case{0.99, 360, 36, 324}, Case{0.99, 400, 4, 394}, Case{0.9, 100, 30, 70}}) {
        EXPECT_EQ(CBaseControl::placeAlong(c.f, c.extent, c.size), c.expected)
            << c.f << " of " << c.extent << " for " << c.size;
    }

    // Relative below 1.0, pixels from 1.0 on, both inside the area.
    CStaticImageControl image(wxRealPoint(1.0, 0.99), picture(40, 36, [](int, int) { return *wxRED; }), true);
    // The x of 1.0 is an offset of one pixel, 10 + 1 = 11, while the y of 0.99 is a share of the
    // height. The area's own origin is added to both.
    EXPECT_EQ(image.controlRect(wxRect(10, 20, 400, 360)), wxRect(11, 20 + 324, 40, 36));
    image.setPosition(wxRealPoint(0.5, 0.5));
    // Centred in both directions: 200 - 20 = 180 and 180 - 18 = 162.
    EXPECT_EQ(image.controlRect(wxRect(0, 0, 400, 360)), wxRect(180, 162, 40, 36));
    image.setDisplaySize(wxSize(100, 10));
    EXPECT_EQ(image.getSize(), wxSize(100, 10));
    image.setDisplaySize(wxSize(100, -1));
    EXPECT_EQ(image.getSize(), wxSize(40, 36)) << "a negative dimension: the bitmap's size";
}

TEST_F(Controls, TheLastAddedVisibleControlGetsThePress)
{
    CControlOverlay overlay;
    // All buttons are made at the same place, so only the order of adding and the visibility
    // decide which one answers. A new object starts with one reference, which takeOver adopts
    // without adding another.
    const auto make = [&](std::int32_t code) {
        return orvo::P<CButtonControl>(
            new CButtonControl(wxRealPoint(10.0, 10.0), skinBitmap("small_play_button.png"),
                               skinBitmap("small_play_button_hover.png"), false, &recorder, code),
            orvo::takeOver);
    };
    const orvo::P<CButtonControl> below = make(1), above = make(2);
    overlay.addControl(below.get());
    overlay.addControl(above.get());
    // The buttons start at (10, 10), so nothing lies under (5, 5) and the overlay does not take
    // the press.
    EXPECT_FALSE(overlay.onMouseDown(area, wxPoint(5, 5))) << "no control there";

    EXPECT_TRUE(overlay.onMouseDown(area, wxPoint(20, 20)));
    std::vector<Posted> posted = recorder.take();
    // Exactly one event: the press stopped at the upper button and did not run on to the one
    // below.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, 2);
    EXPECT_EQ(posted[0].source, above.get());

    above->setVisible(false);
    EXPECT_TRUE(overlay.onMouseDown(area, wxPoint(20, 20)));
    posted = recorder.take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, 1) << "a hidden control on top does not block";

    // Moves reach every visible control when all are to be told, else stop
    // at the first that took it; the hidden one is never asked.
    above->setVisible(true);
    const orvo::P<CButtonControl> third = make(3);
    overlay.addControl(third.get());
    // With false the move ends at the first control that takes it, the newest. The buttons under
    // it are never told and stay without hover.
    EXPECT_TRUE(overlay.onMouseMove(area, wxPoint(20, 20), false));
    EXPECT_TRUE(third->isHovered());
    EXPECT_FALSE(above->isHovered());
    above->setVisible(false);
    // With true the move goes on past the button that took it, down to the first one added.
    EXPECT_TRUE(overlay.onMouseMove(area, wxPoint(21, 20), true));
    EXPECT_TRUE(below->isHovered());
    EXPECT_FALSE(above->isHovered());
    // The buttons let the release through, so the overlay reports it as not taken.
    EXPECT_FALSE(overlay.onMouseUp(area, wxPoint(20, 20)));
}

TEST_F(Controls, TheTimelineSeeksOncePerPress)
{
    CTimelineSliderControl timeline(wxRealPoint(10.0, 10.0), &recorder);
    timeline.setBarWidth(200);
    timeline.setMaximum(60);
    EXPECT_EQ(timeline.getSize(), wxSize(200, 10));
    EXPECT_EQ(timeline.getCode(), CwxControlEvent::kSeek);
    // The point is outside the slider, so the answer is the initial hover value of -1, which no
    // position inside can give.
    EXPECT_DOUBLE_EQ(timeline.valueAt(area, wxPoint(0, 0)), -1.0) << "before the pointer was inside";

    struct Case {
        int x;
        double value;
    };
    // The track runs between the 5-pixel caps: 190 pixels.
    for (const Case& c : {Case{11, 0.0}, Case{10 + 5 + 95, 30.0}, Case{10 + 199, 60.0}}) {
        EXPECT_TRUE(timeline.onMouseDown(area, wxPoint(c.x, 15)));
        EXPECT_TRUE(timeline.isPressed());
        // Dragging afterwards posts nothing more.
        EXPECT_TRUE(timeline.onMouseMove(area, wxPoint(10 + 60, 15)));
        const std::vector<Posted> posted = recorder.take();
        ASSERT_EQ(posted.size(), 1u) << c.x;
        EXPECT_DOUBLE_EQ(posted[0].value, c.value) << c.x;
        EXPECT_FALSE(timeline.onMouseUp(area, wxPoint(c.x, 15))) << "the release goes on to the others";
        EXPECT_FALSE(timeline.isPressed());
    }
    // The bar covers rows 10 to 19, so y 40 misses it although x fits.
    EXPECT_FALSE(timeline.onMouseDown(area, wxPoint(100, 40)));
    EXPECT_TRUE(recorder.take().empty());

    // Outside, the slider answers what it last saw inside.
    EXPECT_TRUE(timeline.onMouseMove(area, wxPoint(10 + 5 + 19, 15)));
    EXPECT_FALSE(timeline.onMouseMove(area, wxPoint(300, 200)));
    EXPECT_DOUBLE_EQ(timeline.valueAt(area, wxPoint(300, 200)), 6.0);
}

TEST_F(Controls, TheVolumeFollowsUntilThePointerLeavesThePanel)
{
    CVolumeControl volume(wxRealPoint(10.0, 10.0), &recorder);
    volume.setBarWidth(65);
    volume.setMaximum(100);
    volume.setValue(70);
    EXPECT_EQ(volume.getCode(), CwxControlEvent::kVolume);

    // 55 pixels of track: 11 pixels are 20.
    EXPECT_TRUE(volume.onMouseDown(area, wxPoint(15 + 11, 15)));
    for (const int x : {15 + 22, 15 + 33, 15 + 44})
        EXPECT_TRUE(volume.onMouseMove(area, wxPoint(x, 15)));
    // Only y has left the bar. Nothing is posted, but the press stays active, since the pointer
    // may come back with the button still down.
    EXPECT_FALSE(volume.onMouseMove(area, wxPoint(15 + 44, 40))) << "outside the slider";
    std::vector<Posted> posted = recorder.take();
    ASSERT_EQ(posted.size(), 4u);
    for (std::size_t i = 0; i < posted.size(); ++i)
        EXPECT_NEAR(posted[i].value, 20.0 * (i + 1), 1e-9);

    // The release happened outside the panel: leaving ends the press.
    volume.onMouseMove(area, wxPoint(-1, -1));
    EXPECT_FALSE(volume.isPressed());
    EXPECT_FALSE(volume.isHovered());
    volume.onMouseMove(area, wxPoint(15 + 22, 15));
    EXPECT_TRUE(recorder.take().empty()) << "hovering without a press changes nothing";
}

TEST_F(Controls, ABarWithoutTrackPostsNothing)
{
    CVolumeControl volume(wxRealPoint(10.0, 10.0), &recorder);
    // Before the layout: no width at all.
    EXPECT_FALSE(volume.onMouseDown(area, wxPoint(10, 15)));
    EXPECT_DOUBLE_EQ(volume.valueAt(area, wxPoint(10, 15)), -1.0);
    // Caps as wide as the bar.
    volume.setBarWidth(10);
    volume.setMaximum(100);
    EXPECT_DOUBLE_EQ(volume.valueAt(area, wxPoint(15, 15)), 0.0);
    EXPECT_TRUE(volume.onMouseDown(area, wxPoint(15, 15)));
    // This slider posts while dragging, so the move takes the press path again and must be stopped
    // by the same track test.
    volume.onMouseMove(area, wxPoint(16, 15));
    EXPECT_TRUE(recorder.take().empty());
}

// A slider of plain pieces: grey bar with 4-pixel caps, a red fill cap, a
// green fill middle and a transparent thumb.
class PlainSlider : public CSliderControl {
public:
    explicit PlainSlider(wxEvtHandler* handler) : CSliderControl(wxRealPoint(1.0, 1.0), handler, 9, false)
    {
        const auto solid = [](int w, const wxColour& c) {
            return picture(w, 6, [c](int, int) { return c; });
        };
        // The pieces follow the order of setBitmaps: middle, right, left, thumb, hover thumb, fill
        // cap, fill middle. The thumb is 6 wide but transparent, so it takes part in the layout
        // without covering the pixels being counted.
        m_pieces = {solid(2, *wxLIGHT_GREY),
                    solid(4, *wxLIGHT_GREY),
                    solid(4, *wxLIGHT_GREY),
                    solid(6, wxColour(0, 0, 0, 0)),
                    solid(6, wxColour(0, 0, 0, 0)),
                    solid(4, *wxRED),
                    solid(2, *wxGREEN)};
        setBitmaps(m_pieces[0], m_pieces[1], m_pieces[2], m_pieces[3], m_pieces[4], m_pieces[5], m_pieces[6]);
        setBarWidth(40);
    }
    // The slider only borrows its bitmaps, so whoever made the pieces deletes them.
    ~PlainSlider() override
    {
        for (wxBitmap* piece : m_pieces)
            delete piece;
    }

private:
    std::vector<wxBitmap*> m_pieces;
};

TEST_F(Controls, TheFilledPartEndsBeforeTheThumb)
{
    struct Case {
        double value, maximum;
        int red, green;
    };
    // Track 32; the fill's middle is int(32 x ratio) - 5 wide.
    for (const Case& c :
         {Case{0.15, 1, 4, 0}, Case{0.19, 1, 4, 1}, Case{0.5, 1, 4, 11}, Case{0.5, 0, 0, 0}}) {
        PlainSlider slider(nullptr);
        slider.setValue(c.value);
        slider.setMaximum(c.maximum);
        const wxImage drawn = drawnOnTransparent(
            wxSize(50, 10), [&](wxDC& dc) { slider.paint(wxRect(0, 0, 50, 10), dc, 255); });
        int red = 0, green = 0;
        for (int x = 0; x < 50; ++x) {
            // Row 3 crosses the bar, which covers rows 1 to 6. Grey has equal red and green and is
            // counted in neither sum.
            red += drawn.GetRed(x, 3) == 255 && drawn.GetGreen(x, 3) == 0;
            green += drawn.GetGreen(x, 3) == 255 && drawn.GetRed(x, 3) == 0;
        }
        EXPECT_EQ(red, c.red) << c.value << " of " << c.maximum;
        EXPECT_EQ(green, c.green) << c.value << " of " << c.maximum;
        // Column 40 is the bar's last: it starts at 1 and is 40 wide.
        EXPECT_EQ(drawn.GetAlpha(1 + 39, 3), 255) << "the bar reaches its right end";
    }
}

TEST_F(Controls, AlphaIsACapAlsoWhileTheHoverFades)
{
    // The normal look on the left half (opaque, with a column at alpha 100
    // and one at 200), the hover look on the right half.
    CButtonControl button(wxRealPoint(2.0, 2.0),
                          picture(20, 10,
                                  [](int x, int) {
                                      return x >= 10 ? wxColour(0, 0, 0, 0)
                                                     : wxColour(255, 0, 0,
                                                                x == 3   ? 100
                                                                : x == 4 ? 200
                                                                         : 255);
                                  }),
                          picture(20, 10, [](int x, int) { return x < 10 ? wxColour(0, 0, 0, 0) : *wxBLUE; }),
                          true, &recorder, 1);
    const wxSize size(30, 20);
    const auto paint = [&](std::uint8_t alpha) {
        return drawnOnTransparent(size, [&](wxDC& dc) { button.paint(wxRect(0, 0, 30, 20), dc, alpha); });
    };

    // Nothing has been hovered yet, so only the normal look is drawn.
    wxImage atRest = paint(128);
    EXPECT_LE(largestAlpha(atRest), 128);
    EXPECT_EQ(atRest.GetAlpha(2, 5), 128);
    // A factor would turn the 100 into 50. A cap leaves it and cuts the 200 and the 255 to 128.
    EXPECT_EQ(atRest.GetAlpha(2 + 3, 5), 100) << "a cap, not a factor";
    EXPECT_EQ(atRest.GetAlpha(2 + 4, 5), 128);
    EXPECT_EQ(atRest.GetAlpha(2 + 15, 5), 0);

    EXPECT_TRUE(button.onMouseMove(wxRect(0, 0, 30, 20), wxPoint(5, 5)));
    // Half of the 200 ms fade, which gives the hover look a level of 127.
    clock.advance(100);
    const wxImage halfway = paint(128);
    EXPECT_TRUE(button.isFading());
    EXPECT_LE(largestAlpha(halfway), 128);
    EXPECT_EQ(halfway.GetAlpha(2, 5), 128);
    // The level of 127 is just under the cap of 128, so the smaller of the two is what shows. The
    // normal look stays at its own cap meanwhile.
    EXPECT_EQ(halfway.GetAlpha(2 + 15, 5), 127) << "the hover look at half strength";

    // Now 200 ms have passed. Painting finds the fade complete and ends it, and the hover look
    // stands at full strength.
    clock.advance(100);
    const wxImage hovered = paint(255);
    EXPECT_FALSE(button.isFading());
    EXPECT_EQ(hovered.GetAlpha(2 + 15, 5), 255);
    EXPECT_EQ(hovered.GetBlue(2 + 15, 5), 255);

    // Leaving fades the hover look out again.
    EXPECT_FALSE(button.onMouseMove(wxRect(0, 0, 30, 20), wxPoint(29, 19)));
    // After 150 of 200 ms a quarter remains: 0.25 * 255 is 63.75, cut to 63.
    clock.advance(150);
    EXPECT_EQ(paint(255).GetAlpha(2 + 15, 5), 63);
}

TEST(CappedImageCache, ConvertsOnlyWhatChanged)
{
    // Alpha grows by 30 for each column, so a cap of 100 leaves column 2 at 60 and lowers column 7
    // from 210.
    const std::unique_ptr<wxBitmap> source(
        picture(8, 4, [](int x, int) { return wxColour(9, 9, 9, x * 30); }));
    CCappedImageCache cache;
    EXPECT_TRUE(cache.capped(*source, 255).IsSameAs(*source)) << "full strength draws the source itself";
    EXPECT_EQ(cache.getConversionCount(), 0);
    const wxImage capped = cache.capped(*source, 100).ConvertToImage();
    EXPECT_EQ(capped.GetAlpha(2, 0), 60);
    EXPECT_EQ(capped.GetAlpha(7, 0), 100);
    cache.capped(*source, 100);
    EXPECT_EQ(cache.getConversionCount(), 1) << "the same level again";
    // Another level for the same bitmap needs a new conversion.
    cache.capped(*source, 90);
    EXPECT_EQ(cache.getConversionCount(), 2);
    // Full strength alone costs nothing, but scaling does, so this counts as the third conversion.
    // Asking for the same size again does not add one.
    EXPECT_EQ(cache.capped(*source, 255, wxSize(16, 4)).GetSize(), wxSize(16, 4));
    cache.capped(*source, 255, wxSize(16, 4));
    EXPECT_EQ(cache.getConversionCount(), 3);

    // A picture without alpha gets an opaque channel before the cap.
    const wxBitmap opaque(wxImage(4, 4, true));
    EXPECT_EQ(cache.capped(opaque, 70).ConvertToImage().GetAlpha(1, 1), 70);
}

TEST_F(Controls, TheThumbLightsUpOverTwoHundredMilliseconds)
{
    // No handler is needed: the fade depends only on hover and clock.
    CVolumeControl volume(wxRealPoint(10.0, 10.0), nullptr);
    volume.setBarWidth(65);
    volume.setMaximum(100);
    // Entering the bar stamps the start of the fade, so no time has passed at the first reading.
    volume.onMouseMove(area, wxPoint(20, 15));
    EXPECT_EQ(volume.thumbFadeAlpha(), 0);
    clock.advance(100);
    EXPECT_EQ(volume.thumbFadeAlpha(), 127);
    // 250 ms is past the end of the fade, and the level is held at 255 instead of running over.
    clock.advance(150);
    EXPECT_EQ(volume.thumbFadeAlpha(), 255);
    // Leaving stamps a new start. The level counts down from 255, and a quarter of the fade later
    // it is 191.
    volume.onMouseMove(area, wxPoint(200, 200));
    clock.advance(50);
    EXPECT_EQ(volume.thumbFadeAlpha(), 191);
}

TEST_F(Controls, TheTimeShowsMinutesAndSecondsAtAFixedSize)
{
    CTimeControl time(wxRealPoint(4.0, 4.0));
    wxBitmap scratch(1, 1);
    wxMemoryDC measure(scratch);
    measure.SetFont(*wxNORMAL_FONT);
    // The text for 100 seconds in the form with hours, which the control measures when it is
    // built.
    const wxSize expected = measure.GetTextExtent("00:01:40");
    EXPECT_EQ(time.getSize(), expected);

    // Fractions are dropped, so 75.9 shows 75 seconds. Minutes run on past 59: 3725 = 62 * 60 + 5.
    // The size must not follow the text, or the layout would move during play.
    for (const auto& [seconds, text] : {std::pair{75.9, "01:15"}, std::pair{3725.0, "62:05"}}) {
        time.setTime(seconds);
        EXPECT_EQ(time.getText(), text);
        EXPECT_EQ(time.getSize(), expected);
    }
    // The alpha travels in the text colour, so no pixel may be stronger than 90.
    const wxImage drawn =
        drawnOnTransparent(wxSize(120, 40), [&](wxDC& dc) { time.paint(wxRect(0, 0, 120, 40), dc, 90); });
    EXPECT_GT(largestAlpha(drawn), 0);
    EXPECT_LE(largestAlpha(drawn), 90);
    EXPECT_FALSE(time.onMouseDown(area, wxPoint(5, 5)));
}

TEST(ControlEvent, CloneKeepsControlCodeAndValue)
{
    const orvo::P<CStaticImageControl> source(
        new CStaticImageControl(wxRealPoint(0, 0), picture(2, 2, [](int, int) { return *wxRED; }), true),
        orvo::takeOver);
    CwxControlEvent event(source.get(), CwxControlEvent::kVolume);
    event.setValue(42.5);
    // One reference is this test's own and one is the event's. A queued event can thus still name
    // its source after the sender let go of it.
    EXPECT_EQ(source->getReferenceCount(), 2) << "the event holds the control";
    // wx clones an event to queue it, so a field that Clone left out would be lost before the
    // handler sees it.
    const std::unique_ptr<wxEvent> clone(event.Clone());
    const auto* copy = dynamic_cast<CwxControlEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The literal numbers pin the constants: changing the event id or the volume code breaks this
    // test.
    EXPECT_EQ(copy->GetId(), 18999);
    EXPECT_EQ(copy->GetEventType(), EVT_PREVIEW_CONTROL);
    EXPECT_EQ(copy->getCode(), 5);
    EXPECT_DOUBLE_EQ(copy->getValue(), 42.5);
    EXPECT_EQ(copy->getSource(), source.get());
}

// --- what a user sees --------------------------------------------------------

// The nine player controls laid out as the player panel lays them out in
// its area, over the analyzer's spectrum, in a 640 x 360 window with an
// 8-pixel border.
class PlayerWindow : public wxWindow {
public:
    static constexpr int kBorder = 8;

    explicit PlayerWindow(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(640, 360))
    {
        // wxAutoBufferedPaintDC requires this background style, set before painting starts.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &PlayerWindow::onPaint, this);
        // 624 x 344, the size left inside the border; the positions further down are relative to
        // it.
        const wxSize inner(640 - 2 * kBorder, 360 - 2 * kBorder);
        const auto button = [&](const wxRealPoint& at, const char* name, const char* hover,
                                std::int32_t code) {
            return orvo::P<CButtonControl>(
                new CButtonControl(at, skinBitmap(name), skinBitmap(hover), false, this, code),
                orvo::takeOver);
        };
        strip = orvo::P<CStaticImageControl>(
            new CStaticImageControl(wxRealPoint(0, 0.99), skinBitmap("bottom_strip.png"), false),
            orvo::takeOver);
        panel = orvo::P<CStaticImageControl>(
            new CStaticImageControl(wxRealPoint(0.5, 0.99), skinBitmap("bg_playerpanel.png"), false),
            orvo::takeOver);
        // The big and the small play button share code 1, so a handler does not see which of them
        // was pressed except through the source.
        bigPlay = button(wxRealPoint(0.5, 0.5), "big_play_button.png", "big_play_button_hover.png", 1);
        play = button(wxRealPoint(100, 0.99), "small_play_button.png", "small_play_button_hover.png", 1);
        stop = button(wxRealPoint(200, 0.99), "small_stop_button.png", "small_stop_button_hover.png", 4);
        pause = button(wxRealPoint(100, 0.99), "small_pause_button.png", "small_pause_button_hover.png", 2);
        timeline = orvo::P<CTimelineSliderControl>(new CTimelineSliderControl(wxRealPoint(0, 0.99), this),
                                                   orvo::takeOver);
        volume = orvo::P<CVolumeControl>(new CVolumeControl(wxRealPoint(0.99, 0.99), this), orvo::takeOver);
        // The width must be set before the layout below asks for getSize().x, which is the bar
        // width and not taken from a bitmap.
        volume->setBarWidth(65);
        volume->setValue(70);
        volume->setMaximum(100);
        time = orvo::P<CTimeControl>(new CTimeControl(wxRealPoint(0.7, 0.99)), orvo::takeOver);
        // The order of adding decides who gets a press. Strip and panel come first so that they
        // lie under the rest, and pause is added after play, which shares its place.
        for (IControl* control :
             std::initializer_list<IControl*>{strip.get(), panel.get(), bigPlay.get(), play.get(), stop.get(),
                                              pause.get(), timeline.get(), volume.get(), time.get()})
            overlay.addControl(control);

        // The player's layout for the inner size.
        const int stripHeight = skinBitmap("bottom_strip.png")->GetHeight();
        // The strip's top edge. What sits on the strip is centred in its height and then moved
        // down by this.
        const int base = inner.y - stripHeight;
        strip->setDisplaySize(wxSize(inner.x, stripHeight));
        // The two coordinates use different units: x 0.5 is a share of the width, while y is above
        // 1 and so counts pixels.
        const wxRealPoint panelAt(0.5,
                                  (stripHeight - skinBitmap("bg_playerpanel.png")->GetHeight()) / 2 + base);
        panel->setPosition(panelAt);
        play->setPosition(panelAt);
        pause->setPosition(panelAt);
        const int stopHeight = skinBitmap("small_stop_button.png")->GetHeight();
        stop->setPosition(
            wxRealPoint((inner.x - skinBitmap("small_play_button.png")->GetWidth()) / 2 - stopHeight - 8,
                        (stripHeight - stopHeight) / 2 + base));
        const int panelWidth = skinBitmap("bg_playerpanel.png")->GetWidth();
        // 16 pixels in from the left edge of the panel picture, which is centred in the window.
        time->setPosition(
            wxRealPoint((inner.x - panelWidth) / 2 + 16, (stripHeight - time->getSize().y) / 2 + base));
        // (panelWidth + inner.x) / 2 is the right edge of the centred panel; the bar ends 16
        // pixels before it.
        volume->setPosition(wxRealPoint((panelWidth + inner.x) / 2 - volume->getSize().x - 16,
                                        (stripHeight - volume->getSize().y) / 2 + base + 2));
        // 8 pixels stay free on either side, matching the x of the position set next.
        timeline->setBarWidth(inner.x - 16);
        timeline->setPosition(wxRealPoint(8, inner.y - timeline->getSize().y - stripHeight - 8));
        timeline->setMaximum(81);
        timeline->setValue(30.5);
        time->setTime(30.5);
        time->setDuration(81);
    }

    wxRect area() const
    {
        // Taken from the live client size; it equals the inner size used in the constructor only
        // while the window is 640 x 360.
        return wxRect(kBorder, kBorder, GetClientSize().x - 2 * kBorder, GetClientSize().y - 2 * kBorder);
    }
    // The analyzer's frame, turned into a bitmap here on the GUI thread.
    void showFrame(CAudioAnalyzerAnimationExtractor& analyzer)
    {
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        // Without a frame the last bitmap stays on show.
        if (analyzer.lockFrame(pixels, stride)) {
            wxImage image(analyzer.getWidth(), analyzer.getHeight());
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x) {
                    const std::uint8_t* p = pixels + y * stride + x * 4;
                    // The analyzer stores blue, green, red, and wxImage wants red, green, blue.
                    image.SetRGB(x, y, p[2], p[1], p[0]);
                }
            frame = wxBitmap(image);
        }
        // Released only after the pixels have been copied, and also when the lock gave no frame.
        analyzer.unlockFrame();
        Refresh();
    }

    CControlOverlay overlay;
    orvo::P<CStaticImageControl> strip, panel;
    orvo::P<CButtonControl> bigPlay, play, stop, pause;
    orvo::P<CTimelineSliderControl> timeline;
    orvo::P<CVolumeControl> volume;
    orvo::P<CTimeControl> time;
    wxBitmap frame;

private:
    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        // Painted from back to front: border picture, spectrum, controls. The buffered DC shows
        // the result in one go.
        dc.DrawBitmap(scaleBitmapToSize(*skinBitmap("borderbackground.png"), GetClientSize()), 0, 0);
        // There is no bitmap until showFrame has run once, and a first paint may come earlier.
        if (frame.IsOk())
            dc.DrawBitmap(frame, kBorder, kBorder);
        overlay.paint(area(), dc, 255);
    }
};

TEST_F(Controls, ThePlayerOverASpectrum)
{
    auto* window = new wxFrame(nullptr, wxID_ANY, "preview controls");
    auto* player = new PlayerWindow(window);
    window->SetClientSize(640, 360);
    window->Show();
    // Lets the toolkit handle showing and sizing. The coordinates below depend on the exact client
    // size, so a wrong one ends the test here.
    testsupport::letToolkitWork();
    ASSERT_EQ(player->GetClientSize(), wxSize(640, 360));

    // Music of a few tones, analysed as the player thread would.
    CAudioAnalyzerAnimationExtractor analyzer(81.0, player->area().width, player->area().height);
    for (int step = 0; step < 12; ++step) {
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 2048; ++i) {
            // Time runs on from step to step, so the tones continue without a jump at the block
            // borders.
            const double t = (step * 2048 + i) / 44100.0;
            const double v = 6000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 1250 * t) +
                             (step < 6 ? 2500 : 800) * std::sin(2 * M_PI * 5300 * t) +
                             1500 * std::sin(2 * M_PI * 9100 * t);
            samples.push_back(static_cast<std::int16_t>(v));
            samples.push_back(static_cast<std::int16_t>(v * 0.8));
        }
        struct Block : orvo::CObject, vantel::IAudioChunk {
            std::vector<std::int16_t> s;
            const void* getData() const override { return s.data(); }
            std::size_t getSize() const override { return s.size() * 2; }
            std::int32_t getChannelCount() const override { return 2; }
            std::int32_t getBitsPerSample() const override { return 16; }
            const std::int16_t* getSamples() const override { return s.data(); }
            std::int32_t getSampleCount() const override { return std::int32_t(s.size()); }
        };
        orvo::P<Block> block(new Block, orvo::takeOver);
        block->s = std::move(samples);
        // The block carries the time the next step moves to, so it is not yet past when it is
        // analysed.
        analyzer.enqueue(0.04 * (step + 1), block.get());
        analyzer.nextFrame();
        // Moves the fake clock by one frame, so the held levels age at play speed.
        clock.advance(40);
    }

    // Paused: the big and the small play button show.
    player->pause->setVisible(false);
    player->volume->onMouseMove(player->area(), wxPoint(player->area().x + 400, player->area().y + 330));
    player->showFrame(analyzer);
    // Longer than the 200 ms fade, so the grab does not catch a thumb halfway between its looks.
    clock.advance(300);
    const wxString path = testsupport::saveWindowGrab(player, "preview_controls.png");
    EXPECT_FALSE(path.empty());
    // Reads the file back, so the check covers the picture that was really saved.
    const wxImage shot(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(shot.IsOk());
    // The big play button's middle is its light triangle; a bar of the
    // spectrum is in the analyzer's colours.
    const wxPoint centre(320, 180);
    EXPECT_GT(shot.GetRed(centre.x, centre.y) + shot.GetGreen(centre.x, centre.y), 400);

    // Playing: the pause button in place of both play buttons.
    player->bigPlay->setVisible(false);
    player->play->setVisible(false);
    player->pause->setVisible(true);
    EXPECT_FALSE(testsupport::saveWindowGrab(player, "preview_controls_playing.png").empty());

    // A click on the pause button reaches the window as code 2.
    std::vector<std::int32_t> codes;
    // The window is the handler given to the controls, so it receives what they post.
    player->Bind(EVT_PREVIEW_CONTROL, [&](CwxControlEvent& event) { codes.push_back(event.getCode()); });
    const wxRect pauseAt = player->pause->controlRect(player->area());
    // 12 pixels in from the corner, so that the point lies on the button and not on its edge.
    EXPECT_TRUE(player->overlay.onMouseDown(player->area(), pauseAt.GetPosition() + wxPoint(12, 12)));
    // The press only queued the event; the toolkit has to run before it is delivered.
    testsupport::letToolkitWork(3);
    EXPECT_EQ(codes, std::vector<std::int32_t>{2});
    // A frame is destroyed later, from the event loop, so the toolkit runs once more. The window
    // is then gone before the local list its handler writes to.
    window->Destroy();
    testsupport::letToolkitWork(3);
}

} // namespace
