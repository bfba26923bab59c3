/*
 * Presents several enumerators as one, running through them in the order they were added. addEnum
 * fills the list and sums up the counts until a call to one of the enumerator methods locks it.
 * From then on hasNext and the next methods go through advance, which picks the sub-enumerator to
 * read from. The const variant does the same for IConstEnum, and CEmptyEnum stands in where there
 * is nothing to enumerate.
 */
#include "orvo/MultiEnum.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

namespace orvo {

namespace {

// Counts of sub-enumerators: one that cannot tell makes the total -1 for good.
void addToTotal(std::int32_t& total, std::int32_t count)
{
    // A total of 3 becomes -1 after a count of -1, and a later count of 5 leaves it there.
    if (count < 0) {
        total = -1;
    } else if (total >= 0) {
        total += count;
    }
}

// Moves on to the next sub-enumerator with entries; null when none is left.
template <class Enum> Enum* advanceOver(IArray* subEnums, P<Enum>& current, std::int32_t& index)
{
    // current is kept between calls, so a partly read sub-enumerator is resumed; the index moves
    // on only once it has run out.
    if (current && !current->hasNext()) {
        current = nullptr;
        ++index;
    }
    while (!current && index < subEnums->getCount()) {
        Enum* candidate = dynamicCast<Enum>(subEnums->get(index));
        // Sub-enumerators that are empty or not of type Enum are passed over.
        if (candidate && candidate->hasNext()) {
            current = candidate;
        } else {
            ++index;
        }
    }
    return current.get();
}

} // namespace

// ---- CMultiEnum ----

CMultiEnum::CMultiEnum() : m_subEnums(createArray()) {}

// Returns the count of the added sub-enumerator, not the new total. subEnum must not be null, as
// its count is read at once.
std::int32_t CMultiEnum::addEnum(IEnum* subEnum)
{
    if (m_locked) {
        throw CInvalidObjectStateError(
            localizeText(
                "orvo.CMultiEnum.addLocked",
                "No more sub enums can be added to a multi enum after one of its IEnum methods has been "
                "called."),
            this, nullptr);
    }
    m_subEnums->add(subEnum);
    std::int32_t count = subEnum->getCount();
    addToTotal(m_total, count);
    return count;
}

IEnum* CMultiEnum::advance()
{
    m_locked = true;
    return advanceOver(m_subEnums.get(), m_current, m_index);
}

bool CMultiEnum::hasNext()
{
    return advance() != nullptr;
}

// Gives the sum of the counts taken when the sub-enumerators were added; it does not shrink as
// entries are read.
std::int32_t CMultiEnum::getCount()
{
    m_locked = true;
    return m_total;
}

PC<IBase> CMultiEnum::next()
{
    // advance does the check itself, so next works without a hasNext call before it.
    IEnum* current = advance();
    if (!current) {
        throw CEndOfEnumError(this, nullptr);
    }
    return current->next();
}

P<IBase> CMultiEnum::nextMutable()
{
    IEnum* current = advance();
    if (!current) {
        throw CEndOfEnumError(this, nullptr);
    }
    return current->nextMutable();
}

void CMultiEnum::reset()
{
    m_locked = true;
    m_index = 0;
    m_current = nullptr;
}

// ---- CConstMultiEnum ----

CConstMultiEnum::CConstMultiEnum() : m_subEnums(createArray()) {}

std::int32_t CConstMultiEnum::addEnum(IConstEnum* subEnum)
{
    if (m_locked) {
        throw CInvalidObjectStateError(
            localizeText(
                "orvo.CConstMultiEnum.addLocked",
                "No more sub enums can be added to a multi enum after one of its IConstEnum methods has "
                "been called."),
            this, nullptr);
    }
    m_subEnums->add(subEnum);
    std::int32_t count = subEnum->getCount();
    addToTotal(m_total, count);
    return count;
}

IConstEnum* CConstMultiEnum::advance()
{
    m_locked = true;
    return advanceOver(m_subEnums.get(), m_current, m_index);
}

bool CConstMultiEnum::hasNext()
{
    return advance() != nullptr;
}

// Is -1 once an added enumerator has reported a negative count, as the one from
// CValueList::getNames does.
std::int32_t CConstMultiEnum::getCount()
{
    m_locked = true;
    return m_total;
}

PC<IBase> CConstMultiEnum::next()
{
    IConstEnum* current = advance();
    if (!current) {
        throw CEndOfEnumError(this, nullptr);
    }
    return current->next();
}

void CConstMultiEnum::reset()
{
    m_locked = true;
    m_index = 0;
    m_current = nullptr;
}

// ---- CEmptyEnum ----

PC<IBase> CEmptyEnum::next()
{
    throw CEndOfEnumError(this, nullptr);
}

P<IBase> CEmptyEnum::nextMutable()
{
    throw CEndOfEnumError(this, nullptr);
}

P<IEnum> createEmptyEnum()
{
    return P<IEnum>(new CEmptyEnum(), takeOver);
}

} // namespace orvo
