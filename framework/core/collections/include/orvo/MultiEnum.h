#pragma once

// Enumerators that chain sub-enumerators one after another (empty ones are
// skipped), and the enumerator that yields nothing. Sub-enumerators can only
// be added until the first hasNext, getCount, next or reset.

#include "orvo/Array.h"
#include "orvo/Enumerators.h"

#include <cstdint>

namespace orvo {

class CMultiEnum : public CObject, public virtual IEnum {
public:
    CMultiEnum();

    // Appends a sub-enumerator and returns its count. Throws
    // CInvalidObjectStateError once enumeration has begun.
    std::int32_t addEnum(IEnum* subEnum);

    bool hasNext() override;
    // The sum of the sub-enumerators' counts, -1 when one cannot tell.
    std::int32_t getCount() override;
    PC<IBase> next() override;
    P<IBase> nextMutable() override;
    // Starts again from the first sub-enumerator; the sub-enumerators
    // themselves are not reset.
    void reset() override;

private:
    IEnum* advance();

    P<IArray> m_subEnums;
    P<IEnum> m_current;
    std::int32_t m_index = 0;
    std::int32_t m_total = 0;
    bool m_locked = false;
};

class CConstMultiEnum : public CObject, public virtual IConstEnum {
public:
    CConstMultiEnum();

    std::int32_t addEnum(IConstEnum* subEnum);

    bool hasNext() override;
    std::int32_t getCount() override;
    PC<IBase> next() override;
    void reset() override;

private:
    IConstEnum* advance();

    P<IArray> m_subEnums;
    P<IConstEnum> m_current;
    std::int32_t m_index = 0;
    std::int32_t m_total = 0;
    bool m_locked = false;
};

class CEmptyEnum : public CObject, public virtual IEnum {
public:
    bool hasNext() override { return false; }
    std::int32_t getCount() override { return 0; }
    PC<IBase> next() override;
    P<IBase> nextMutable() override;
    void reset() override {}
};

P<IEnum> createEmptyEnum();

} // namespace orvo
