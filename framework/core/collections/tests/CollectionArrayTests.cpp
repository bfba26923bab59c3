/*
 * Checks the reference-counting arrays: growth, edits, release of entries, searching, enumeration
 * and sorting. Most tests spell an array as a string of letters, edit it and turn it back into a
 * string, so one comparison covers both content and order. The fixture keeps one object per
 * letter, which lets a later lookup pass the very object that was added. Tests that check
 * reference counts create their own objects instead, because the fixture's map would hold one more
 * reference.
 */
#include "orvo/Array.h"
#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orvo;

namespace {

// Keeps the name pointer without copying the text, so the characters must outlive the item. String
// literals, as used here, do.
class CItem : public CObject {
public:
    explicit CItem(const char* name) : m_name(name) {}
    String toString() const override { return String(m_name); }
    const char* name() const { return m_name; }

private:
    const char* m_name;
};

// Items a, b, c, ... and helpers to build and read arrays of them.
class ArrayTest : public ::testing::Test {
public:
    // One item per letter, made on first use.
    IBase* item(char name)
    {
        static const char* const names[] = {"a", "b", "c", "d", "e", "f", "x", "y"};
        // Indexing the map adds a null slot for a new letter. A letter missing from the list above
        // leaves the slot null, and the array then gets a null entry just as it does for '0'.
        P<CItem>& slot = m_items[name];
        if (!slot) {
            for (const char* candidate : names) {
                if (candidate[0] == name) {
                    slot = createObject<CItem>(candidate);
                }
            }
        }
        // The pointer is borrowed: the map keeps its own reference, so items stay valid until the
        // fixture is destroyed, whatever the arrays release.
        return slot.get();
    }

    // Adds one entry per character in order, with '0' standing for a null entry.
    P<CArray> make(const std::string& names)
    {
        P<CArray> array = createObject<CArray>();
        for (char name : names) {
            array->add(name == '0' ? nullptr : item(name));
        }
        return array;
    }

    // Inverse of make: null entries come out as '0'. Other entries must be CItem objects, since
    // the result of the cast is used unchecked.
    static std::string namesOf(const IArray* array)
    {
        std::string names;
        for (std::int32_t i = 0; i < array->getCount(); ++i) {
            IBase* entry = array->get(i);
            names += entry ? dynamic_cast<CItem*>(entry)->name() : "0";
        }
        return names;
    }

    // Reads from the current position and leaves the enumerator at its end, so a second call gives
    // an empty string unless reset is called between. Null entries are not allowed here, unlike in
    // namesOf.
    static std::string drain(IConstEnum* e)
    {
        std::string names;
        while (e->hasNext()) {
            names += dynamic_cast<const CItem*>(e->next().get())->name();
        }
        return names;
    }

    // Counts comparator calls. The sort test passes its address as the context pointer.
    int m_calls = 0;

private:
    std::map<char, P<CItem>> m_items;
};

// An enumerator that announces more entries than it yields.
class COverpromisingEnum : public CObject, public virtual IEnum {
public:
    COverpromisingEnum(IBase* only, std::int32_t announced) : m_only(only), m_announced(announced) {}
    bool hasNext() override { return !m_done; }
    // Stays at the announced figure, however many entries have been handed out.
    std::int32_t getCount() override { return m_announced; }
    PC<IBase> next() override { return nextMutable(); }
    P<IBase> nextMutable() override
    {
        if (m_done) {
            throw CEndOfEnumError(this, nullptr);
        }
        m_done = true;
        return m_only;
    }
    void reset() override { m_done = false; }

private:
    P<IBase> m_only;
    std::int32_t m_announced;
    bool m_done = false;
};

} // namespace

// Capacity goes from 0 to 10 with the first entry, holds through the tenth and becomes 20 with the
// eleventh.
TEST_F(ArrayTest, GrowsByTheIncrement)
{
    P<CArray> array = createObject<CArray>();
    EXPECT_EQ(array->getCapacity(), 0);
    array->add(item('a'));
    EXPECT_EQ(array->getCapacity(), 10);
    for (int i = 0; i < 9; ++i) {
        array->add(item('a'));
    }
    EXPECT_EQ(array->getCapacity(), 10);
    array->add(item('a'));
    EXPECT_EQ(array->getCapacity(), 20);
    // Trimming cuts the capacity to the 11 entries present, not to a multiple of ten.
    array->trim();
    EXPECT_EQ(array->getCapacity(), 11);

    P<CArray> counted = createObject<CArray>();
    // A count set directly gives exactly that capacity, 25 and not 30, and the new entries are
    // null.
    counted->setCount(25);
    EXPECT_EQ(counted->getCapacity(), 25);
    EXPECT_EQ(namesOf(counted.get()), std::string(25, '0'));
}

TEST_F(ArrayTest, RemovalReleasesAtOnce)
{
    // Created outside the fixture's map, so the expected counts are this variable's reference plus
    // one for each entry in the array.
    P<CItem> last = createObject<CItem>("x");
    P<CArray> array = make("ab");
    array->add(last.get());
    EXPECT_EQ(last->getReferenceCount(), 2);
    array->removeAt(2);
    EXPECT_EQ(last->getReferenceCount(), 1);

    array->add(last.get());
    array->add(last.get());
    // Two entries bring the count to 3. Removing one occurrence leaves 2, and cutting the array
    // back to "ab" drops the other.
    EXPECT_TRUE(array->remove(last.get()));
    EXPECT_EQ(last->getReferenceCount(), 2);
    array->setCount(2);
    EXPECT_EQ(last->getReferenceCount(), 1);
    array->add(last.get());
    array->clear();
    EXPECT_EQ(last->getReferenceCount(), 1);
}

// Taking the first 'a' out of "aba" leaves "ba". A failed removal returns false and changes
// nothing.
TEST_F(ArrayTest, RemoveTakesTheFirstOccurrenceOnly)
{
    P<CArray> array = make("aba");
    EXPECT_TRUE(array->remove(item('a')));
    EXPECT_EQ(namesOf(array.get()), "ba");
    EXPECT_FALSE(array->remove(item('c')));
    EXPECT_EQ(namesOf(array.get()), "ba");
}

// In move the target comes first and is counted before the entry is taken out: move(4, 1) puts 'b'
// in front of 'e', so it ends at index 3. A put of a present item moves it instead of adding it
// twice. Removing "ab" from "aba" takes one occurrence for each entry, which leaves the second
// 'a'.
TEST_F(ArrayTest, InsertionsAndMoves)
{
    struct Case {
        const char* label;
        std::string start;
        // A plain function pointer takes only lambdas without captures, so the fixture comes in as
        // a parameter. Access through that reference is why item and make are public.
        void (*edit)(ArrayTest&, CArray*);
        std::string expected;
    } cases[] = {
        {"insert -1 appends", "ab", [](ArrayTest& t, CArray* a) { a->insert(-1, t.item('c')); }, "abc"},
        {"insertBefore absent appends", "ab",
         [](ArrayTest& t, CArray* a) { a->insertBefore(t.item('x'), t.item('c')); }, "abc"},
        {"insertBefore", "ab", [](ArrayTest& t, CArray* a) { a->insertBefore(t.item('b'), t.item('c')); },
         "acb"},
        {"insertArray", "abc", [](ArrayTest& t, CArray* a) { a->insertArray(1, t.make("xy").get()); },
         "axybc"},
        {"insertArray of itself", "ab", [](ArrayTest&, CArray* a) { a->insertArray(1, a); }, "aabb"},
        {"appendArray", "ab", [](ArrayTest& t, CArray* a) { a->appendArray(t.make("c").get()); }, "abc"},
        {"move forward", "abcdef", [](ArrayTest&, CArray* a) { a->move(4, 1); }, "acdbef"},
        {"move back", "abcdef", [](ArrayTest&, CArray* a) { a->move(1, 4); }, "aebcdf"},
        {"put present", "abcd", [](ArrayTest& t, CArray* a) { a->put(0, t.item('c')); }, "cabd"},
        {"put absent", "abcd", [](ArrayTest& t, CArray* a) { a->put(1, t.item('x')); }, "axbcd"},
        {"removeArray", "aba", [](ArrayTest& t, CArray* a) { a->removeArray(t.make("ab").get()); }, "a"},
        {"insertAll", "ad", [](ArrayTest& t, CArray* a) { a->insertAll(1, t.make("bc")->getEnum().get()); },
         "abcd"},
        {"insertAllBefore absent", "a",
         [](ArrayTest& t, CArray* a) { a->insertAllBefore(t.item('x'), t.make("bc")->getEnum().get()); },
         "abc"},
        {"set", "abc", [](ArrayTest& t, CArray* a) { a->set(1, t.item('x')); }, "axc"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh array, so no edit affects the next case.
        P<CArray> array = make(c.start);
        c.edit(*this, array.get());
        EXPECT_EQ(namesOf(array.get()), c.expected) << c.label;
    }
}

TEST_F(ArrayTest, InsertAllLeavesNoGapWhenTheEnumeratorFallsShort)
{
    P<CArray> array = make("ab");
    // Three entries are announced but one arrives. If room for all three stayed open, 'b' would
    // sit at index 4 instead of 2.
    COverpromisingEnum e(item('x'), 3);
    array->insertAll(1, &e);
    EXPECT_EQ(namesOf(array.get()), "axb");
    EXPECT_EQ(array->indexOf(item('b')), 2);
}

// The start index is included in the search. A start equal to the count, 4 here, is accepted and
// finds nothing.
TEST_F(ArrayTest, IndexOfFromAStart)
{
    P<CArray> array = make("abab");
    EXPECT_EQ(array->indexOf(item('b')), 1);
    EXPECT_EQ(array->indexOf(item('b'), 2), 3);
    EXPECT_EQ(array->indexOf(item('a'), 4), -1);
    EXPECT_TRUE(array->contains(item('a')));
    EXPECT_FALSE(array->contains(item('c')));
}

TEST_F(ArrayTest, Enumerators)
{
    P<CArray> array = make("abc");
    P<IEnum> reverse = array->getReverseEnum();
    EXPECT_EQ(reverse->getCount(), 3);
    EXPECT_EQ(drain(reverse.get()), "cba");
    // The count is the total and not what remains, so it is still 3 after the last entry was read.
    EXPECT_EQ(reverse->getCount(), 3);
    reverse->reset();
    EXPECT_EQ(dynamic_cast<CItem*>(reverse->nextMutable().get())->name(), std::string("c"));

    EXPECT_EQ(drain(array->getConstEnum().get()), "abc");
    EXPECT_EQ(drain(array->getReverseConstEnum().get()), "cba");

    P<IEnum> forward = array->getEnum();
    // The enumerator follows the live array: once the array is emptied, it has nothing left
    // although it never advanced.
    array->clear();
    EXPECT_FALSE(forward->hasNext());
    EXPECT_THROW(forward->next(), CEndOfEnumError);
}

TEST_F(ArrayTest, EnumeratorKeepsTheStorageAlive)
{
    P<IEnum> e;
    {
        P<CArray> array = make("ab");
        // The array's only owner ends with this block, so the entries read below survive through
        // the enumerator alone.
        e = array->getEnum();
    }
    EXPECT_EQ(drain(e.get()), "ab");
    EXPECT_THROW(e->nextMutable(), CEndOfEnumError);
}

TEST_F(ArrayTest, SortsComparablesWithNulls)
{
    String c = String::fromLatin1Text("c");
    String a = String::fromLatin1Text("a");
    String b = String::fromLatin1Text("b");
    P<CArray> array = createObject<CArray>();
    // The casts give the list one element type, which the null pointer and the string objects
    // would not share by themselves.
    for (IBase* entry : {static_cast<IBase*>(c.get()), static_cast<IBase*>(nullptr),
                         static_cast<IBase*>(a.get()), static_cast<IBase*>(b.get())}) {
        array->add(entry);
    }
    // Null ranks below every string, so it comes first in ascending order and last in descending
    // order.
    array->sort(true);
    EXPECT_EQ(array->get(0), nullptr);
    EXPECT_EQ(array->get(1), static_cast<IBase*>(a.get()));
    EXPECT_EQ(array->get(2), static_cast<IBase*>(b.get()));
    EXPECT_EQ(array->get(3), static_cast<IBase*>(c.get()));
    array->sort(false);
    EXPECT_EQ(array->get(0), static_cast<IBase*>(c.get()));
    EXPECT_EQ(array->get(1), static_cast<IBase*>(b.get()));
    EXPECT_EQ(array->get(2), static_cast<IBase*>(a.get()));
    EXPECT_EQ(array->get(3), nullptr);

    // This item cannot be compared with the strings, and sort reports that with an exception.
    array->add(item('x'));
    EXPECT_THROW(array->sort(true), CCastError);
}

TEST_F(ArrayTest, SortsWithAComparator)
{
    P<CArray> array = make("dbeacf");
    // The comparator receives pointers to the array's smart pointers, plus the context unchanged.
    // Subtracting a from b reverses the order: for 'd' and 'f' the result is 2, which puts 'f'
    // first. The number of calls depends on the algorithm, so the test only asks for more than
    // none.
    array->sort(
        [](const P<IBase>* a, const P<IBase>* b, void* context) -> std::int32_t {
            ++*static_cast<int*>(context);
            return static_cast<std::int32_t>(*dynamic_cast<CItem*>(b->get())->name()) -
                   static_cast<std::int32_t>(*dynamic_cast<CItem*>(a->get())->name());
        },
        &m_calls);
    EXPECT_EQ(namesOf(array.get()), "fedcba");
    EXPECT_GT(m_calls, 0);
}

TEST(ConstArrayTest, HoldsConstReferences)
{
    P<CObject> one = createObject<CObject>();
    P<CObject> two = createObject<CObject>();
    P<IConstArray> array = createConstArray();
    array->add(one.get());
    // Inserting at the front shifts the first object to index 1, the index removed below.
    array->insert(0, two.get());
    EXPECT_EQ(array->get(0), static_cast<const IBase*>(two.get()));
    EXPECT_EQ(array->indexOf(one.get()), 1);
    EXPECT_EQ(one->getReferenceCount(), 2);
    array->removeAt(1);
    EXPECT_EQ(one->getReferenceCount(), 1);

    PC<IConstArray> empty = createEmptyConstArray();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(getConstArrayEnum(empty)->hasNext());
}

namespace {

// A string entry comes back as the same object, not a copy. Another object gives a null string,
// even though CItem has a toString, and still uses up its place in the enumeration, so the third
// call is past the end.
TEST(NextAsString, GivesStringsAndNullForOtherObjects)
{
    P<IArray> array = createArray();
    String text("*.jpg");
    array->add(text.get());
    array->add(createObject<CItem>("a").get());
    P<IEnum> objects = array->getEnum();
    String first = nextAsString(objects.get());
    ASSERT_FALSE(first->isNull());
    EXPECT_EQ(first.get(), text.get());
    EXPECT_TRUE(nextAsString(objects.get())->isNull());
    EXPECT_THROW(nextAsString(objects.get()), CEndOfEnumError);
}

} // namespace
