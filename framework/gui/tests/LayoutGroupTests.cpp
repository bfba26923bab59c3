/*
 * Checks a layout group on its own and with a manager attached. One test double logs the calls a
 * group passes on as short strings, so order and arguments can be compared in one vector; the
 * other is itself a group, serves as an item and notes its refine passes. The tests without a
 * manager pin down the defaults, the item list and the search by name. The last one shows the
 * manager taking over that work.
 */
#include "orvo/gui/CLayoutGroup.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvo;
using namespace orvo::gui;

// A manager that records what the group asks of it.
class RecordingManager : public CObject, public virtual ILayoutManager {
public:
    void attach(ILayoutClient* client) override { calls.push_back(client ? "attach group" : "attach null"); }
    void resetLayoutFlags() override { calls.push_back("reset"); }
    bool refineLayoutHints(std::int32_t pass) override
    {
        calls.push_back("refine " + std::to_string(pass));
        // Asks for another pass while pass is below passes: with passes at 2, pass 1 gives true
        // and pass 2 gives false.
        return pass < passes;
    }
    void finishLayout() override { calls.push_back("finish"); }
    void placeAt(CPoint origin) override
    {
        calls.push_back("place " + std::to_string(origin.x) + "," + std::to_string(origin.y));
    }
    void setLayoutHints(const LayoutHints&) override { calls.push_back("hints"); }
    // Not logged, like the two constraint methods below, so using them leaves the expected call
    // lists unchanged.
    LayoutHints computeLayoutHints(std::int32_t) override { return computed; }
    bool hasSizeConstraint() override { return true; }
    // Changes the width alone, so a test can tell the constrained field from one that is passed
    // through.
    void constrainSize(LayoutHints* hints) override { hints->width = 10; }
    void doLayout(const CRect& area) override
    {
        calls.push_back("layout " + std::to_string(area.x) + "," + std::to_string(area.width));
    }

    std::vector<std::string> calls;
    std::int32_t passes = 0;
    LayoutHints computed{7, 8, false, true};
};

// An item that counts the refine passes it is asked.
class CountingItem : public CLayoutGroup {
public:
    bool refineLayoutHints(std::int32_t pass) override
    {
        passes.push_back(pass);
        // The base class still decides the result, so the item behaves like an ordinary group
        // apart from its log.
        return CLayoutGroup::refineLayoutHints(pass);
    }
    std::vector<std::int32_t> passes;
};

P<CountingItem> item(const char* name, CPoint position = {})
{
    P<CountingItem> made = createObject<CountingItem>();
    made->setName(name);
    made->setPosition(position);
    return made;
}

std::vector<std::string> namesOf(CLayoutGroup& group)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < group.getItemCount(); ++i) {
        names.push_back(testsupport::utf8(group.getItem(i)->getName()));
    }
    return names;
}

TEST(LayoutGroup, WithoutAManagerAPassKeepsEverythingWhereItIs)
{
    P<CLayoutGroup> group = createObject<CLayoutGroup>();
    group->setBounds({4, 5, 100, 50});
    P<CountingItem> a = item("a", {10, 20});
    P<CountingItem> b = item("b", {30, 40});
    group->addItem(a.get(), nullptr);
    group->addItem(b.get(), nullptr);
    group->doLayout();
    EXPECT_EQ(group->getBounds(), CRect(4, 5, 100, 50));
    EXPECT_EQ(a->getPosition(), (CPoint{10, 20}));
    EXPECT_EQ(b->getPosition(), (CPoint{30, 40}));
    // The single entry 0 means that the item was asked once and no second pass followed.
    EXPECT_EQ(a->passes, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(b->passes, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(group->getLayoutHints(), (LayoutHints{100, 50, true, true}));
}

TEST(LayoutGroup, PlacingGivesTheHintsSize)
{
    CLayoutGroup group;
    // A decoy size: placing has to replace 99 by 99 with the 30 by 20 of the hints.
    group.setSize({99, 99});
    group.setLayoutHints({30, 20, true, false});
    group.placeAt({5, 6});
    EXPECT_EQ(group.getBounds(), CRect(5, 6, 30, 20));
    // With no manager the computed hints are 0 by 0 with both flags true, whatever hints are
    // stored.
    EXPECT_EQ(group.computeLayoutHints(0), (LayoutHints{0, 0, true, true}));
    group.resetLayoutFlags();
    // A reset clears both flags but keeps the stored size.
    EXPECT_EQ(group.getLayoutHints(), (LayoutHints{30, 20, false, false}));
    EXPECT_FALSE(group.hasSizeConstraint());
    CSize size{3, 4};
    group.constrainSize(&size);
    EXPECT_EQ(size, (CSize{3, 4}));
}

TEST(LayoutGroup, ItemsGoBeforeTheirBeforeItemOrAtTheEnd)
{
    CLayoutGroup group;
    P<CountingItem> a = item("a");
    P<CountingItem> b = item("b");
    P<CountingItem> c = item("c");
    P<CountingItem> stranger = item("stranger");
    group.addItem(a.get(), nullptr);
    // The stranger is not in the group, so b goes to the end instead of being refused.
    group.addItem(b.get(), stranger.get());
    group.addItem(c.get(), a.get());
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(a->getParentGroup().get(), static_cast<ILayoutGroup*>(&group));
    EXPECT_TRUE(group.removeItem(a.get()));
    EXPECT_FALSE(group.removeItem(a.get()));
    EXPECT_EQ(a->getParentGroup().get(), nullptr);
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"c", "b"}));
    group.removeAllItems();
    EXPECT_EQ(group.getItemCount(), 0);
    EXPECT_EQ(c->getParentGroup().get(), nullptr);
}

TEST(LayoutGroup, FindingPrefersADirectItem)
{
    P<CLayoutGroup> group = createObject<CLayoutGroup>();
    P<ILayoutGroup> sub = group->addSubGroup(nullptr, nullptr, nullptr);
    P<CountingItem> nested = item("x");
    sub->addItem(nested.get(), nullptr);
    P<CountingItem> direct = item("x");
    group->addItem(direct.get(), nullptr);
    // The nested x was added first, so a plain depth-first search would return it; the direct item
    // has to win.
    EXPECT_EQ(group->findItem("x", true).get(), static_cast<ILayoutItem*>(direct.get()));
    group->removeItem(direct.get());
    EXPECT_EQ(group->findItem("x", false).get(), nullptr);
    EXPECT_EQ(group->findItem("x", true).get(), static_cast<ILayoutItem*>(nested.get()));
    // The sub-group's items move up; the sub-group leaves.
    EXPECT_TRUE(group->dissolveSubGroup(sub.get(), nullptr));
    EXPECT_EQ(group->getItemCount(), 1);
    EXPECT_EQ(group->findItem("x", false).get(), static_cast<ILayoutItem*>(nested.get()));
    // The sub-group has already left, so dissolving it a second time reports failure.
    EXPECT_FALSE(group->dissolveSubGroup(sub.get(), nullptr));
}

TEST(LayoutGroup, AManagerIsDetachedAndAttachedAgainAndDoesTheWork)
{
    P<CLayoutGroup> group = createObject<CLayoutGroup>();
    P<RecordingManager> manager = createObject<RecordingManager>();
    group->setLayout(manager.get());
    // Setting the same manager again is no shortcut: it is detached with null first and then
    // attached anew.
    group->setLayout(manager.get());
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"attach group", "attach null", "attach group"}));
    manager->calls.clear();
    group->setBounds({3, 4, 60, 70});
    group->doLayout();
    group->placeAt({1, 2});
    // The area passed on is the group's bounds as they stand, so its x is 3 and not 0.
    EXPECT_EQ(manager->calls, (std::vector<std::string>{"layout 3,60", "place 1,2"}));
    EXPECT_EQ(group->computeLayoutHints(1), (LayoutHints{7, 8, false, true}));
    CSize size{50, 50};
    group->constrainSize(&size);
    // The manager limits the width to 10, and the height of 50 comes back untouched.
    EXPECT_EQ(size, (CSize{10, 50}));
    manager->passes = 2;
    EXPECT_TRUE(group->refineLayoutHints(1));
    EXPECT_FALSE(group->refineLayoutHints(2));
    group->setLayout(nullptr);
    EXPECT_EQ(manager->calls.back(), "attach null");
}

} // namespace
