// Notify hubs and the event forwarder.

#include "graphics/GraphicFigures.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/EventHub.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <string>
#include <vector>

using namespace graphics;
using namespace graphics::components;

namespace {

// A host window's handlers, each writing its name and the event's id.
class Host : public wxEvtHandler {
public:
    void first(CNotifyEvent& event) { calls.push_back("first " + std::to_string(event.GetId())); }
    void second(CNotifyEvent& event)
    {
        calls.push_back("second " + std::to_string(event.GetId()));
        objects.push_back(event.object);
    }
    // Adds a connection while the hub is in the middle of calling its handlers; with a null hub it
    // just records the call.
    void connectMore(CNotifyEvent&)
    {
        calls.push_back("connectMore");
        if (hub) {
            hub->connect(this, &Host::first);
        }
    }

    std::vector<std::string> calls;
    std::vector<CGraphicBase*> objects;
    // Not owned. The test sets it and clears it to stop connectMore from adding further
    // connections.
    CNotifyEventHub* hub = nullptr;
};

} // namespace

TEST(EventHub, HandlersRunInConnectionOrderFilteredById)
{
    Host host;
    auto hub = createNotifyEventHub();
    CNotifyEvent quiet(0);
    hub->fireEvent(quiet); // no connections: nothing happens

    hub->connect(&host, &Host::second);
    hub->connect(&host, nullptr); // skipped
    hub->connect(&host, &Host::first);
    // Applies to connections made from here on; the earlier ones keep id 0, which lets events of
    // every id through.
    hub->setConnectionId(5203);
    hub->connect(&host, &Host::second);
    // The null handler is skipped when firing but still counts: second, null, first and second
    // make four.
    EXPECT_EQ(hub->getConnectionCount(), 4u);

    orvo::P<CGraphicElement> element = CGraphicRectangle::create();
    CNotifyEvent added(0, element.get());
    hub->fireEvent(added);
    CNotifyEvent control(5203);
    hub->fireEvent(control);
    CNotifyEvent other(5204);
    hub->fireEvent(other);
    // Id 0 reaches the two unfiltered handlers but not the one for 5203. Id 5203 reaches all
    // three, so second runs twice, and 5204 again reaches the first two.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"second 0", "first 0", "second 5203", "first 5203",
                                                    "second 5203", "second 5204", "first 5204"}));
    // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_GE(host.objects.size(), 1u);
    EXPECT_EQ(host.objects.front(), element.get());

    // Clone carries the object; the event is of type wxEVT_NULL.
    std::unique_ptr<wxEvent> copy(added.Clone());
    EXPECT_EQ(static_cast<CNotifyEvent&>(*copy).object, element.get());
    EXPECT_EQ(copy->GetEventType(), wxEVT_NULL);
}

TEST(EventHub, AHandlerConnectingDuringTheCallIsCalledFromTheNextFire)
{
    Host host;
    auto hub = createNotifyEventHub();
    host.hub = hub.get();
    hub->connect(&host, &Host::connectMore);
    CNotifyEvent event(0);
    hub->fireEvent(event);
    // The connection made inside the handler exists by now, but the running fire did not call it.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"connectMore"}));
    host.calls.clear();
    // Without this the second fire would connect first once more.
    host.hub = nullptr;
    // The new id must not touch existing connections: were it applied to them, the event with id 0
    // would reach neither handler.
    hub->setConnectionId(99);
    hub->fireEvent(event);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"connectMore", "first 0"}));
}

TEST(EventForwarder, RefusesTheIdAndTheTypeOfTheEventOnItsWay)
{
    CEventForwarder forwarder;
    wxEvtHandler target;
    std::vector<bool> nested;
    std::vector<bool> afterNested;
    int calls = 0;
    target.Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        ++calls;
        // Handed back while on its way: same id, other type; other id, same
        // type; neither.
        wxCommandEvent sameId(wxEVT_CHECKBOX, event.GetId());
        wxCommandEvent sameType(wxEVT_MENU, event.GetId() + 1);
        wxKeyEvent other(wxEVT_KEY_DOWN);
        other.SetId(77);
        // A braced list is evaluated from left to right, so the accepted key event goes last and
        // has finished before the guard is probed again below.
        nested = {forwarder.forward(sameId, &target), forwarder.forward(sameType, &target),
                  forwarder.forward(other, &target)};
        // The nested forward gave the guard back.
        afterNested = {forwarder.forward(sameId, &target), forwarder.isForwarding()};
    });
    target.Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++calls; });

    wxCommandEvent menu(wxEVT_MENU, 5201);
    EXPECT_TRUE(forwarder.forward(menu, &target));
    EXPECT_EQ(nested, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(afterNested, (std::vector<bool>{false, true}));
    // One call for the menu event and one for the nested key event; the two refused events reached
    // no handler.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(forwarder.isForwarding());

    // Idle again: the same event passes once more; the idle id 0 never does.
    EXPECT_TRUE(forwarder.forward(menu, &target));
    wxCommandEvent zero(wxEVT_MENU, 0);
    // An idle forwarder holds id 0 as the id on its way, so an event with id 0 looks like one
    // being forwarded, and forcing does not help.
    EXPECT_FALSE(forwarder.forward(zero, &target));
    EXPECT_FALSE(forwarder.forward(zero, &target, true));
    EXPECT_EQ(calls, 4) << "the menu event and its nested key event, twice";

    // No target; a type that is not forwarded unless forced.
    EXPECT_FALSE(forwarder.forward(menu, nullptr));
    int buttons = 0;
    target.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++buttons; });
    wxCommandEvent button(wxEVT_BUTTON, 6203);
    EXPECT_FALSE(forwarder.forward(button, &target));
    EXPECT_EQ(buttons, 0);
    EXPECT_TRUE(forwarder.forward(button, &target, true));
    EXPECT_EQ(buttons, 1);

    // The five types pass; a type switched off does not.
    class Taker : public wxEvtHandler {
    public:
        // Overriding ProcessEvent takes the event before any handler lookup. That allows a plain
        // wxCommandEvent to carry the key types here, as no handler casts it to a wxKeyEvent.
        bool ProcessEvent(wxEvent& event) override
        {
            types.push_back(event.GetEventType());
            return true;
        }
        std::vector<wxEventType> types;
    } taker;
    const std::vector<wxEventType> five{wxEVT_MENU, wxEVT_UPDATE_UI, wxEVT_KEY_UP, wxEVT_KEY_DOWN,
                                        wxEVT_CHECKBOX};
    for (wxEventType type : five) {
        wxCommandEvent event(type, 5300);
        EXPECT_TRUE(forwarder.forward(event, &taker));
    }
    EXPECT_EQ(taker.types, five);
    // The menu event passed twice above, so the refusal can come from this switch alone; the
    // unchanged count of 4 confirms that no handler ran.
    forwarder.setForwardedType(wxEVT_MENU, false);
    EXPECT_FALSE(forwarder.forward(menu, &target));
    EXPECT_EQ(calls, 4);
}
