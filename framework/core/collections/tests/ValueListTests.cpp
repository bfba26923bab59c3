/*
 * Exercises the named-value list and its observable variant through their public calls. The plain
 * cases pin down name matching, conversion between stored types, null entries, and what clone,
 * assign and name enumeration share with the source list. The observable cases use a fixture whose
 * recorders append events to one string, so a single comparison checks what was reported, under
 * which name and in what order. There, set, remove and clear report while typed setters and assign
 * stay silent, so a case that needs an event has to go through the first group.
 */
#include "orvo/Exceptions.h"
#include "orvo/ObservableValueList.h"
#include "orvo/Values.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace orvo;

namespace {

using testsupport::utf8;

// Collects the names and checks the enumerator's contract on the way: its count is -1, so the walk
// relies on hasNext(), and next() past the last name throws rather than returning null.
std::vector<std::string> namesOf(const IValueList& list)
{
    std::vector<std::string> names;
    P<IConstEnum> e = list.getNames();
    EXPECT_EQ(e->getCount(), -1);
    while (e->hasNext()) {
        names.push_back(utf8(String(const_cast<IString*>(dynamicCast<IString>(e->next().get())))));
    }
    EXPECT_THROW(e->next(), CEndOfEnumError);
    return names;
}

} // namespace

TEST(ValueListTest, CaseInsensitiveNamesKeepTheFirstSpelling)
{
    CValueList list(false);
    P<CInt> x = createObject<CInt>(1), y = createObject<CInt>(2);
    EXPECT_TRUE(list.set("Width", x.get()));
    EXPECT_FALSE(list.set("WIDTH", y.get()));
    EXPECT_EQ(namesOf(list), std::vector<std::string>{"Width"});
    EXPECT_EQ(list.get("width").get(), static_cast<IBase*>(y.get()));
    // Only the local pointer still refers to x, which shows that the list dropped its reference
    // when y took the entry over.
    EXPECT_EQ(x->getReferenceCount(), 1);
    EXPECT_TRUE(list.remove("wIdTh"));
    EXPECT_FALSE(list.has("Width"));
}

TEST(ValueListTest, CaseSensitiveNamesAreDistinct)
{
    CValueList list(true);
    EXPECT_TRUE(list.setInt("Width", 1));
    EXPECT_TRUE(list.setInt("width", 2));
    EXPECT_EQ(list.getInt("Width", 0), 1);
    EXPECT_EQ(list.getInt("width", 0), 2);
    std::vector<std::string> names = namesOf(list);
    // Compared as sets because the order in which names are enumerated is not part of what is
    // checked here.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"Width", "width"}));
}

TEST(ValueListTest, TypedConversions)
{
    CValueList list(false);
    list.setDouble("d", 2.9);
    list.setDouble("negative", -2.9);
    list.setInt64("big", (std::int64_t(1) << 32) + 1);
    list.setInt("i", 1);
    list.setString("s", "text");
    list.setFloat("f", 1.5f);
    list.setBool("b", true);
    list.setDouble("huge", 1e30);
    list.setDouble("nan", std::numeric_limits<double>::quiet_NaN());

    // Conversion cuts towards zero instead of rounding or flooring: 2.9 gives 2 and -2.9 gives -2,
    // not -3.
    EXPECT_EQ(list.getInt("d", 0), 2);
    EXPECT_EQ(list.getInt("negative", 0), -2);
    // A 64-bit integer is reduced to its low 32 bits: 2^32 + 1 leaves 1. This differs from
    // doubles, which saturate when out of range.
    EXPECT_EQ(list.getInt("big", 0), 1);
    EXPECT_EQ(list.getInt64("big", 0), (std::int64_t(1) << 32) + 1);
    EXPECT_EQ(list.getInt64("i", 0), 1);
    EXPECT_EQ(list.getInt64("negative", 0), -2);
    // Numbers and booleans do not convert into each other. The stored 1 would be true if it did,
    // but the default false comes back, and below the stored true read as an integer gives the
    // default 7.
    EXPECT_FALSE(list.getBool("i", false));
    EXPECT_TRUE(list.getBool("b", false));
    EXPECT_EQ(list.getInt("s", 7), 7);
    EXPECT_EQ(list.getInt("b", 7), 7);
    EXPECT_EQ(list.getInt("missing", 7), 7);
    EXPECT_EQ(list.getInt("f", 0), 1);
    EXPECT_DOUBLE_EQ(list.getDouble("f", 0), 1.5);
    EXPECT_DOUBLE_EQ(list.getDouble("i", 0), 1.0);
    EXPECT_FLOAT_EQ(list.getFloat("d", 0), 2.9f);
    EXPECT_EQ(utf8(list.getString("s", "default")), "text");
    EXPECT_EQ(utf8(list.getString("i", "default")), "default");
    // Out of range and NaN values saturate or give 0 instead of undefined
    // conversions.
    EXPECT_EQ(list.getInt("huge", 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(list.getInt64("huge", 0), std::numeric_limits<std::int64_t>::max());
    // The default is 5 so that the result 0 can be told from a fallback: NaN counts as a stored
    // number that converts to 0, not as a missing value.
    EXPECT_EQ(list.getInt("nan", 5), 0);
}

TEST(ValueListTest, SetStringSharesTheStringObject)
{
    CValueList list(true);
    String text = String::fromLatin1Text("shared");
    list.setString("s", text);
    EXPECT_EQ(list.get("s").get(), static_cast<IBase*>(text.get()));
    EXPECT_EQ(list.getString("s").get(), text.get());
    // Without a default, a missing name gives a null String. CStringLocalizer::localize() relies
    // on this to notice an unknown key.
    EXPECT_TRUE(list.getString("missing")->isNull());
}

TEST(ValueListTest, NullValues)
{
    CValueList list(false);
    // A null value makes a real entry: set() reports a new name and has() finds it. get() then
    // returns null, so has() is what tells such an entry from a missing one, and getString() falls
    // back to its default.
    EXPECT_TRUE(list.set("a", nullptr));
    EXPECT_TRUE(list.has("a"));
    EXPECT_FALSE(list.get("a"));
    EXPECT_EQ(utf8(list.getString("a", "d")), "d");
    list.setString("n", String(null));
    EXPECT_EQ(utf8(list.getString("n", "d")), "d");
    EXPECT_FALSE(list.getURI("a", nullptr));
}

TEST(ValueListTest, CloneSharesBoxesButNotEntries)
{
    CValueList list(false);
    list.setInt("a", 1);
    P<IValueList> copy = list.clone();
    EXPECT_FALSE(copy->isCaseSensitive());
    // The typed setter puts a new box into the copy's entry instead of changing the shared one, so
    // the source still reads 1.
    copy->setInt("a", 2);
    EXPECT_EQ(list.getInt("a", 0), 1);

    P<IValueList> second = list.clone();
    // Writing through the box itself is seen by both lists, because clone() copies the entries but
    // not the objects they point to.
    dynamicCast<IInt>(second->get("a").get())->setValue(5);
    EXPECT_EQ(list.getInt("a", 0), 5);
}

TEST(ValueListTest, AssignTakesFlagAndEntries)
{
    CValueList sensitive(true);
    sensitive.setInt("A", 1);
    sensitive.setInt("a", 2);
    CValueList list(false);
    list.setInt("old", 3);
    // The target starts out ignoring case, so the flag has to come over together with the entries;
    // otherwise "A" and "a" would fall into one entry and one of the two values would be lost.
    list.assign(&sensitive);
    EXPECT_TRUE(list.isCaseSensitive());
    EXPECT_FALSE(list.has("old"));
    EXPECT_EQ(list.getInt("A", 0), 1);
    EXPECT_EQ(list.getInt("a", 0), 2);

    // Assigning a list to itself keeps its entries.
    list.assign(&list);
    EXPECT_EQ(list.getInt("a", 0), 2);
}

TEST(ValueListTest, NameEnumeratorSurvivesChangesAndTheList)
{
    P<IConstEnum> names;
    {
        P<CValueList> list = createObject<CValueList>(false);
        list->setInt("one", 1);
        list->setInt("two", 2);
        names = list->getNames();
        // The list is first emptied and then released at the end of this block, so the two names
        // counted below can only come from what the enumerator itself holds.
        list->clear();
    }
    int count = 0;
    while (names->hasNext()) {
        names->next();
        ++count;
    }
    EXPECT_EQ(count, 2);
}

namespace {

// Writes events as "tag:what name;" into a string owned by the fixture. It keeps a reference to
// that string, so the string must outlive the recorder.
class CRecorder : public CObject, public virtual IValueListListener {
public:
    CRecorder(const char* tag, std::string& log) : m_tag(tag), m_log(log) {}
    void valueChanged(IObservableValueList*, const String& name) override { record("changed", name); }
    void valueAdded(IObservableValueList*, const String& name) override { record("added", name); }
    void valueRemoved(IObservableValueList*, const String& name) override { record("removed", name); }
    void valuesCleared(IObservableValueList*) override { record("cleared", String("")); }

private:
    void record(const char* what, const String& name)
    {
        m_log += std::string(m_tag) + ":" + what + " " + utf8(name) + ";";
    }
    const char* m_tag;
    std::string& m_log;
};

class ObservableValueListTest : public ::testing::Test {
protected:
    // Declared before the list and so destroyed after it, which keeps the log alive for recorders
    // that the list still refers to.
    std::string m_log;
    P<CObservableValueList> m_list = createObject<CObservableValueList>(false);
};

} // namespace

TEST_F(ObservableValueListTest, ReportsChangesToEveryListenerLastFirst)
{
    P<CRecorder> first = createObject<CRecorder>("1", m_log), second = createObject<CRecorder>("2", m_log);
    m_list->addListener(first.get());
    m_list->addWeakListener(second.get());
    P<CInt> value = createObject<CInt>(1);
    m_list->set("Name", value.get());
    m_list->set("NAME", value.get());
    // Setting the same object again still counts as a change, and the event carries the spelling
    // passed to set(), here "NAME", not the one first used.
    EXPECT_EQ(m_log, "2:added Name;1:added Name;2:changed NAME;1:changed NAME;");
    m_log.clear();
    EXPECT_FALSE(m_list->remove("absent"));
    EXPECT_EQ(m_log, "");
    EXPECT_TRUE(m_list->remove("name"));
    EXPECT_EQ(m_log, "2:removed name;1:removed name;");
    // The list belongs to the fixture and outlives this test's locals, so the weak registration is
    // ended while the recorder still exists.
    EXPECT_TRUE(m_list->removeListener(second.get()));
}

TEST_F(ObservableValueListTest, ClearReportsEvenWhenEmpty)
{
    P<CRecorder> recorder = createObject<CRecorder>("r", m_log);
    m_list->addListener(recorder.get());
    m_list->clear();
    EXPECT_EQ(m_log, "r:cleared ;");
}

TEST_F(ObservableValueListTest, TwiceRegisteredIsCalledTwice)
{
    P<CRecorder> recorder = createObject<CRecorder>("r", m_log);
    m_list->addListener(recorder.get());
    m_list->addListener(recorder.get());
    m_list->set("a", nullptr);
    EXPECT_EQ(m_log, "r:added a;r:added a;");
}

TEST_F(ObservableValueListTest, TypedSettersAndAssignDoNotReport)
{
    P<CRecorder> recorder = createObject<CRecorder>("r", m_log);
    m_list->addListener(recorder.get());
    m_list->setInt("i", 1);
    m_list->setString("s", "x");
    CValueList other(true);
    other.setInt("o", 2);
    IObservableValueList& self = m_list->assign(&other);
    // assign() returns the list itself; both sides are brought to the interface type so that the
    // same kind of address is compared.
    EXPECT_EQ(&self, static_cast<IObservableValueList*>(m_list.get()));
    EXPECT_EQ(m_log, "");
    EXPECT_TRUE(m_list->isCaseSensitive());
    EXPECT_EQ(m_list->getInt("o", 0), 2);
}

TEST_F(ObservableValueListTest, CloneHasNoListeners)
{
    P<CRecorder> recorder = createObject<CRecorder>("r", m_log);
    m_list->addListener(recorder.get());
    m_list->setInt("a", 1);
    P<IValueList> copy = m_list->clone();
    ASSERT_NE(dynamicCast<IObservableValueList>(copy.get()), nullptr);
    // This has to be set() and not a typed setter: typed setters report nothing, so the empty log
    // would prove nothing about the listeners.
    copy->set("b", nullptr);
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(copy->getInt("a", 0), 1);
}
