#pragma once

// The frail array behind every listener list: each entry either holds a
// reference to its object (strong) or merely points at it (frail). Slots that
// fall out of use are reset to the empty entry {null, strong}, which releases
// only what a strong slot held. Not synchronised.

#include "orvo/SimpleArray.h"

#include <cstdint>

namespace orvo {

using FrailEntry = PFrail<IBase>;
using FrailStorage = TCleaningSimpleArray<FrailEntry>;

// Growth increment 10.
P<FrailStorage> createFrailArray();

class IFrailEnum : public virtual IBase {
public:
    virtual bool hasNext() = 0;
    // The storage's current count.
    virtual std::int32_t getCount() = 0;
    // A copy of the entry (strong only when the entry is); CEndOfEnumError at
    // the end.
    virtual FrailEntry next() = 0;
    virtual void reset() = 0;
};

class CFrailArrayTemplateBase : public CObject {
public:
    // Enumerates the live storage by position and keeps it alive.
    class CFrailEnum : public CObject, public virtual IFrailEnum {
    public:
        explicit CFrailEnum(const P<FrailStorage>& storage);
        bool hasNext() override;
        std::int32_t getCount() override;
        FrailEntry next() override;
        void reset() override;

    private:
        P<FrailStorage> m_storage;
        std::int32_t m_position = 0;
    };

    CFrailArrayTemplateBase();

    std::int32_t getCount() const { return m_storage->getCount(); }
    P<IFrailEnum> getEnum() const;

protected:
    void addEntry(IBase* object, bool strong);
    bool removeEntry(IBase* object);
    IBase* entryAt(std::int32_t index) const { return m_storage->at(index).get(); }

private:
    P<FrailStorage> m_storage;
};

} // namespace orvo
