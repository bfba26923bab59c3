/*
 * Checks enumerators that join several others, and a bucket that sorts objects into named
 * partitions. A multi enumerator is filled first and then read, and the first call that reads from
 * it closes it to further additions. The bucket treats a null name as all partitions together, and
 * its enumerator over all of them delivers their entries as one sequence.
 */
#include "orvo/Exceptions.h"
#include "orvo/MultiEnum.h"
#include "orvo/PartitionedBucket.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvo;

namespace {

// Yields one object and cannot tell its count.
class CUncountedEnum : public CObject, public virtual IEnum {
public:
    explicit CUncountedEnum(IBase* only) : m_only(only) {}
    bool hasNext() override { return !m_done; }
    // A count of -1 means that the number is unknown.
    std::int32_t getCount() override { return -1; }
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
    bool m_done = false;
};

class MultiEnumTest : public ::testing::Test {
protected:
    // The tests often use the returned array only as a temporary, so an enumerator taken from it
    // must keep the entries alive by itself.
    P<IArray> arrayOf(std::initializer_list<IBase*> objects)
    {
        P<IArray> array = createArray();
        for (IBase* object : objects) {
            array->add(object);
        }
        return array;
    }

    P<CObject> a = createObject<CObject>(), b = createObject<CObject>(), c = createObject<CObject>();
};

} // namespace

TEST_F(MultiEnumTest, ChainsSubEnumeratorsSkippingEmptyOnes)
{
    CMultiEnum all;
    // The array and its enumerator are both temporaries that end with this statement, so the multi
    // enumerator has to hold its own reference. The return value is the count of the part just
    // added.
    EXPECT_EQ(all.addEnum(arrayOf({a.get(), b.get()})->getEnum().get()), 2);
    EXPECT_EQ(all.addEnum(arrayOf({})->getEnum().get()), 0);
    EXPECT_EQ(all.addEnum(arrayOf({c.get()})->getEnum().get()), 1);
    EXPECT_EQ(all.getCount(), 3);
    EXPECT_EQ(all.nextMutable().get(), static_cast<IBase*>(a.get()));
    EXPECT_EQ(all.next().get(), static_cast<const IBase*>(b.get()));
    // The next object lies behind the empty part, which hasNext has to step over.
    EXPECT_TRUE(all.hasNext());
    EXPECT_EQ(all.nextMutable().get(), static_cast<IBase*>(c.get()));
    EXPECT_FALSE(all.hasNext());
    EXPECT_THROW(all.next(), CEndOfEnumError);
    // The sub-enumerators are not reset: nothing more comes.
    all.reset();
    EXPECT_FALSE(all.hasNext());
}

TEST_F(MultiEnumTest, OneUncountedSubEnumeratorMakesTheCountUnknown)
{
    CConstMultiEnum all;
    P<CUncountedEnum> uncounted = createObject<CUncountedEnum>(a.get());
    all.addEnum(arrayOf({b.get()})->getConstEnum().get());
    // One unknown count makes the total unknown, and the counted part added afterwards does not
    // bring it back.
    EXPECT_EQ(all.addEnum(uncounted.get()), -1);
    all.addEnum(arrayOf({c.get()})->getConstEnum().get());
    EXPECT_EQ(all.getCount(), -1);
}

TEST_F(MultiEnumTest, AddingAfterEnumerationBeganThrows)
{
    CMultiEnum all;
    // Asking for the count is enough to end the filling phase, although no object has been read.
    all.getCount();
    try {
        all.addEnum(arrayOf({a.get()})->getEnum().get());
        FAIL() << "no error";
    } catch (const CInvalidObjectStateError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("No more sub enums can be added to a multi enum after one of its "
                            "IEnum methods has been called."),
                  std::string::npos);
    }
    CConstMultiEnum constAll;
    constAll.hasNext();
    // Calling hasNext has the same effect, and even a part without entries is refused.
    EXPECT_THROW(constAll.addEnum(arrayOf({})->getConstEnum().get()), CInvalidObjectStateError);
}

// A multi enumerator without parts acts like the ready-made empty one: no entries, and an
// exception on reading.
TEST_F(MultiEnumTest, EmptyEnumerators)
{
    CMultiEnum none;
    EXPECT_FALSE(none.hasNext());
    EXPECT_THROW(none.nextMutable(), CEndOfEnumError);
    P<IEnum> empty = createEmptyEnum();
    EXPECT_EQ(empty->getCount(), 0);
    EXPECT_FALSE(empty->hasNext());
    EXPECT_THROW(empty->next(), CEndOfEnumError);
}

TEST_F(MultiEnumTest, PartitionedBucket)
{
    CPartitionedBucket bucket;
    bucket.add("A", a.get());
    // Partition names ignore case, so this joins the partition "A".
    bucket.add("a", b.get());
    EXPECT_EQ(bucket.getCount("A"), 2);
    bucket.add("other", a.get());
    bucket.add("other", c.get());
    bucket.add("other", c.get());
    // Null adds up all partitions, two entries and three. Repeated objects count each time.
    EXPECT_EQ(bucket.getCount(String(null)), 5);
    EXPECT_FALSE(bucket.isEmpty(String(null)));
    EXPECT_TRUE(bucket.contains(String(null), c.get()));
    EXPECT_FALSE(bucket.contains("a", c.get()));
    // Asking about a partition that does not exist gives an empty result and no exception.
    EXPECT_TRUE(bucket.isEmpty("missing"));
    EXPECT_EQ(bucket.getCount("missing"), 0);
    EXPECT_FALSE(bucket.getEnum("missing")->hasNext());

    // A multiset keeps duplicates, which a set would hide, so the two entries of c can be counted.
    std::multiset<const IBase*> seen;
    P<IConstEnum> all = bucket.getConstEnum(String(null));
    EXPECT_EQ(all->getCount(), 5);
    while (all->hasNext()) {
        seen.insert(all->next().get());
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.count(c.get()), 2u);

    // With a null name the object is taken from every partition that has it. Here a is in two, so
    // the count falls from 5 to 3.
    EXPECT_TRUE(bucket.remove(String(null), a.get()));
    EXPECT_EQ(bucket.getCount(String(null)), 3);
    EXPECT_FALSE(bucket.remove("missing", b.get()));

    bucket.clear(String(null));
    EXPECT_TRUE(bucket.isEmpty(String(null)));
    EXPECT_EQ(bucket.getCount(String(null)), 0);
    // Null can be read, searched and cleared, but an entry needs one definite partition.
    EXPECT_THROW(bucket.add(String(null), a.get()), CInvalidArgError);
}

TEST_F(MultiEnumTest, RemoveAllOverEveryPartitionReadsTheEnumeratorOnce)
{
    CPartitionedBucket bucket;
    bucket.add("one", a.get());
    bucket.add("one", b.get());
    bucket.add("two", a.get());
    bucket.add("", c.get());
    // An enumerator can be read through only once. Reading it anew for each partition would find
    // it used up after the first and leave the a in "two" behind, so its objects must be gathered
    // before the partitions are searched.
    bucket.removeAll(String(null), arrayOf({a.get(), c.get()})->getEnum().get());
    EXPECT_EQ(bucket.getCount(String(null)), 1);
    EXPECT_TRUE(bucket.contains("one", b.get()));
    bucket.clear("one");
    EXPECT_EQ(bucket.getCount("one"), 0);
}
