#include "orvo/FrailArray.h"

#include "orvo/Exceptions.h"

namespace orvo {

P<FrailStorage> createFrailArray()
{
    return createObject<FrailStorage>(10);
}

CFrailArrayTemplateBase::CFrailEnum::CFrailEnum(const P<FrailStorage>& storage) : m_storage(storage) {}

bool CFrailArrayTemplateBase::CFrailEnum::hasNext()
{
    return m_position < m_storage->getCount();
}

std::int32_t CFrailArrayTemplateBase::CFrailEnum::getCount()
{
    return m_storage->getCount();
}

FrailEntry CFrailArrayTemplateBase::CFrailEnum::next()
{
    if (m_position >= m_storage->getCount()) {
        throw CEndOfEnumError(this, nullptr);
    }
    return m_storage->at(m_position++);
}

void CFrailArrayTemplateBase::CFrailEnum::reset()
{
    m_position = 0;
}

CFrailArrayTemplateBase::CFrailArrayTemplateBase() : m_storage(createFrailArray()) {}

P<IFrailEnum> CFrailArrayTemplateBase::getEnum() const
{
    return P<IFrailEnum>(new CFrailEnum(m_storage), takeOver);
}

void CFrailArrayTemplateBase::addEntry(IBase* object, bool strong)
{
    m_storage->append(FrailEntry(object, strong));
}

bool CFrailArrayTemplateBase::removeEntry(IBase* object)
{
    // The flag is not compared: removeEntry matches the pointer only. The
    // probe entry is weak so that building it adds no reference.
    return m_storage->removeEntry(FrailEntry(object, false));
}

} // namespace orvo
