// The "animation-image" element: frame timing with a stepped clock, shared
// animations, the factory and the registry, and the element XML.

#include "SkinTestSupport.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/animation/GIFAnimation.h"
#include "testsupport/FakeClock.h"

#include <wx/dcmemory.h>
#include <wx/xml/xml.h>

using namespace graphics::animation;
using graphics::CPaintContext;
using testsupport::FakeClock;

namespace {

// Puts the fake clock in place of the current tick source and gives back the source that
// setTickSource() returned, so a later test does not run on a clock that is gone. Declare it after
// the FakeClock, so that it is destroyed first.
class TickSourceScope {
public:
    TickSourceScope() : m_previous(setTickSource(&FakeClock::millis)) {}
    ~TickSourceScope() { setTickSource(m_previous); }

private:
    TickSource m_previous;
};

// Four key frames whose red value gives their index: 50 * i + 10 makes 10, 60, 110 and 160, so a
// painted pixel shows which frame was drawn.
orvo::P<CAnimation> fourFrames(int delay)
{
    auto animation = orvo::createObject<CAnimation>(delay);
    for (int i = 0; i < 4; ++i) {
        animation->addFrame(std::make_unique<wxBitmap>(
                                skintest::solidImage(4, 4, static_cast<unsigned char>(50 * i + 10), 0, 0)),
                            true);
    }
    return animation;
}

// The member order matters: dc draws into bitmap and context points at dc, so each must be built
// after, and destroyed before, the one it uses.
struct Canvas {
    Canvas() : bitmap(40, 40, 24), dc(bitmap), context(&dc, nullptr) { context.matrix.setIdentity(); }
    // A fresh paint pass: no repaint asked for yet.
    CPaintContext& pass()
    {
        context.refreshInterval = 0;
        return context;
    }
    wxBitmap bitmap;
    wxMemoryDC dc;
    CPaintContext context;
};

} // namespace

TEST(AnimationElement, FrameTimingFollowsTheTicks)
{
    REQUIRE_DISPLAY();
    for (bool loop : {false, true}) {
        FakeClock clock(5000);
        TickSourceScope ticks;
        Canvas canvas;
        auto element = CGraphicAnimationImage::create();
        element->setCenter(5, 5);
        element->setSize(10, 10);
        auto animation = fourFrames(100);
        animation->setLoop(loop);
        element->setAnimation(animation);
        element->play();

        element->paint(canvas.pass());
        EXPECT_EQ(animation->getCurrentIndex(), 0);
        EXPECT_EQ(canvas.context.refreshInterval, 10);

        clock.advance(105);
        element->paint(canvas.pass());
        EXPECT_EQ(animation->getCurrentIndex(), 1);
        EXPECT_EQ(canvas.context.refreshInterval, 95);

        // Not yet due: the frame stays, the rest of the delay is asked for.
        clock.advance(40);
        // The wait counts from the paint that switched the frame, not from the time the frame was
        // due: 100 - 40 leaves 60, where a fixed schedule of 100 steps would leave 55.
        element->paint(canvas.pass());
        EXPECT_EQ(animation->getCurrentIndex(), 1);
        EXPECT_EQ(canvas.context.refreshInterval, 60);

        // Each step of 101 exceeds the delay. The first adds to the 40 already waited, 141 in all,
        // and still moves one frame only.
        for (int expected : {2, 3}) {
            clock.advance(101);
            element->paint(canvas.pass());
            EXPECT_EQ(animation->getCurrentIndex(), expected);
        }
        clock.advance(101);
        element->paint(canvas.pass());
        // Beyond frame 3 the loop flag decides: with it the index goes back to 0 and playing goes
        // on; without it both the element and its animation halt, the last frame stays and no
        // further repaint is asked for.
        if (loop) {
            EXPECT_TRUE(element->isPlaying());
            EXPECT_EQ(animation->getCurrentIndex(), 0);
        } else {
            EXPECT_FALSE(element->isPlaying());
            EXPECT_FALSE(animation->isRunning());
            EXPECT_EQ(animation->getCurrentIndex(), 3);
            EXPECT_EQ(canvas.context.refreshInterval, 0);
        }
    }
}

TEST(AnimationElement, PaintShowsTheChosenFrame)
{
    REQUIRE_DISPLAY();
    FakeClock clock(5000);
    TickSourceScope ticks;
    Canvas canvas;
    canvas.dc.SetBackground(*wxWHITE_BRUSH);
    canvas.dc.Clear();
    auto element = CGraphicAnimationImage::create();
    element->setCenter(20, 20);
    element->setSize(20, 20);
    auto animation = fourFrames(100);
    element->setAnimation(animation);
    element->paint(canvas.pass()); // not playing: the first frame
    // The bitmap is taken out of the memory DC before its pixels are read, and selected again for
    // the next drawing, as wxWidgets does not promise access to a bitmap that is still selected.
    canvas.dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(canvas.bitmap.ConvertToImage().GetRed(20, 20), 10);
    EXPECT_EQ(canvas.context.refreshInterval, 0);

    canvas.dc.SelectObject(canvas.bitmap);
    element->play();
    element->paint(canvas.pass());
    // 150 is past one delay of 100 but short of two, so frame 1 with red 60 is due.
    clock.advance(150);
    element->paint(canvas.pass());
    canvas.dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(canvas.bitmap.ConvertToImage().GetRed(20, 20), 60);
}

// The element only ever lowers the interval it finds here: 500 becomes 100, while a shorter
// request of 40 stays.
TEST(AnimationElement, StoppedRunningAnimationAsksForAtMost100)
{
    REQUIRE_DISPLAY();
    Canvas canvas;
    auto element = CGraphicAnimationImage::create();
    auto animation = fourFrames(30);
    element->setAnimation(animation);
    element->play();
    animation->stop(); // playing, but the animation itself halted
    canvas.pass().refreshInterval = 500;
    // Passes the context itself, as pass() would set the interval back to 0 and lose the value
    // under test.
    element->paint(canvas.context);
    EXPECT_EQ(canvas.context.refreshInterval, 100);
    canvas.context.refreshInterval = 40;
    element->paint(canvas.context);
    EXPECT_EQ(canvas.context.refreshInterval, 40);
}

// clone() copies the element but not the animation: both hold the same object, so play() on one
// and stop() on the other act on the same running state.
TEST(AnimationElement, CopiesShareTheAnimation)
{
    REQUIRE_DISPLAY();
    auto element = CGraphicAnimationImage::create();
    element->setAnimation(fourFrames(100));
    element->setHint("mine");
    auto copy = element->clone();
    auto* copied = dynamic_cast<CGraphicAnimationImage*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getAnimation().get(), element->getAnimation().get());
    element->play();
    EXPECT_TRUE(copied->getAnimation()->isRunning());
    copied->stop();
    EXPECT_FALSE(element->getAnimation()->isRunning());
    EXPECT_EQ(element->getHint(), "mine");

    auto empty = CGraphicAnimationImage::create();
    EXPECT_EQ(empty->getHint(), "Double click to load an animation");
    EXPECT_TRUE(empty->isSelectable());
    EXPECT_TRUE(empty->isDoubleClickEditable());
    EXPECT_EQ(empty->getType(), 16);
    empty->play(); // nothing without an animation
    EXPECT_FALSE(empty->isPlaying());
    element->clearContent();
    EXPECT_FALSE(element->hasAnimation());
}

// The element factory accepts other letter cases and reports the lower-case name, while the
// registry compares exactly: "gif" is found, "GIF" is not.
TEST(AnimationFactory, CaseRulesOfTheFactoryAndTheRegistry)
{
    auto factory = orvo::createObject<CGraphicElementAnimationFactory>();
    for (const char* name : {"animation-image", "Animation-Image", "ANIMATION-IMAGE"}) {
        auto element = factory->createElement(name);
        ASSERT_TRUE(element) << name;
        EXPECT_EQ(element->getTypeName(), "animation-image");
    }
    EXPECT_FALSE(factory->createElement("animation"));
    EXPECT_FALSE(factory->createElement("image"));

    auto frames = findAnimationFactory("animation");
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->getTypeName(), "animation");
    EXPECT_TRUE(frames->isEmpty());
    ASSERT_TRUE(findAnimationFactory("gif"));
    EXPECT_EQ(findAnimationFactory("gif")->getTypeName(), "gif");
    EXPECT_FALSE(findAnimationFactory("GIF"));
    EXPECT_FALSE(findAnimationFactory("Animation"));
    // A new instance each time.
    EXPECT_NE(findAnimationFactory("gif").get(), findAnimationFactory("gif").get());
}

TEST(AnimationElement, XmlRoundTripThroughTheBase64Store)
{
    REQUIRE_DISPLAY();
    auto factory = orvo::createObject<CGraphicElementAnimationFactory>();
    auto element = CGraphicAnimationImage::create();
    element->setCenter(12, 8);
    element->setSize(30, 20);
    auto animation = fourFrames(40);
    animation->setLoop(true);
    element->setAnimation(animation);

    wxXmlNode node(wxXML_ELEMENT_NODE, "animation-image");
    auto out = graphics::CBase64Resources::create();
    element->writeXml(&node, out.get());
    wxXmlNode* child = node.GetChildren();
    while (child && child->GetName() != "animation") {
        child = child->GetNext();
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetAttribute("type"), "animation");

    auto read = CGraphicAnimationImage::create();
    // A separate store for reading, so nothing kept by the writing store can help.
    auto in = graphics::CBase64Resources::create();
    read->readXml(&node, in.get());
    ASSERT_TRUE(read->hasAnimation());
    auto* frames = dynamic_cast<CAnimation*>(read->getAnimation().get());
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->getFrameCount(), 4u);
    EXPECT_EQ(frames->getDelay(), 40);
    EXPECT_TRUE(frames->isLoop());
    EXPECT_NEAR(frames->getFrame(3)->ConvertToImage().GetRed(1, 1), 160, 4); // stored as jpg
    EXPECT_DOUBLE_EQ(read->getCenter().x, 12);

    // An unregistered type leaves the element without animation; no child
    // keeps what it has.
    child->DeleteAttribute("type");
    // wxXmlNode appends attributes and looks up the first match, so the old type has to go before
    // the new one is added.
    child->AddAttribute("type", "flash");
    auto unknown = CGraphicAnimationImage::create();
    // Starts with an animation, so the check shows that reading removes it rather than merely not
    // setting one.
    unknown->setAnimation(fourFrames(10));
    unknown->readXml(&node, graphics::CBase64Resources::create().get());
    EXPECT_FALSE(unknown->hasAnimation());
    wxXmlNode bare(wxXML_ELEMENT_NODE, "animation-image");
    auto keeps = CGraphicAnimationImage::create();
    keeps->setAnimation(fourFrames(10));
    keeps->readXml(&bare, graphics::CBase64Resources::create().get());
    EXPECT_TRUE(keeps->hasAnimation());
}
