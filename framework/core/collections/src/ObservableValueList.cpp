/*
 * Wraps a CValueList, forwards the list operations to it and tells listeners about changes made
 * through set, remove and clear. Conversions between value types and the treatment of upper and
 * lower case are those of the inner list. In those three methods the inner list is changed first,
 * so a listener that reads the list during the call sees the new state.
 */
#include "orvo/ObservableValueList.h"

namespace orvo {

CObservableValueList::CObservableValueList(bool caseSensitive)
    : m_values(createObject<CValueList>(caseSensitive))
{
}

// Copies the entries of other into a new inner list; listeners registered on other are not taken
// over.
CObservableValueList::CObservableValueList(const IValueList* other)
    : m_values(createObject<CValueList>(other))
{
}

bool CObservableValueList::isCaseSensitive() const
{
    return m_values->isCaseSensitive();
}
bool CObservableValueList::has(const String& name) const
{
    return m_values->has(name);
}
P<IBase> CObservableValueList::get(const String& name) const
{
    return m_values->get(name);
}
bool CObservableValueList::getBool(const String& name, bool defaultValue) const
{
    return m_values->getBool(name, defaultValue);
}
std::int32_t CObservableValueList::getInt(const String& name, std::int32_t defaultValue) const
{
    return m_values->getInt(name, defaultValue);
}
std::int64_t CObservableValueList::getInt64(const String& name, std::int64_t defaultValue) const
{
    return m_values->getInt64(name, defaultValue);
}
float CObservableValueList::getFloat(const String& name, float defaultValue) const
{
    return m_values->getFloat(name, defaultValue);
}
double CObservableValueList::getDouble(const String& name, double defaultValue) const
{
    return m_values->getDouble(name, defaultValue);
}
String CObservableValueList::getString(const String& name, const String& defaultValue) const
{
    return m_values->getString(name, defaultValue);
}
P<IURI> CObservableValueList::getURI(const String& name, const P<IURI>& defaultValue) const
{
    return m_values->getURI(name, defaultValue);
}

// Reports valueAdded for a new name and valueChanged for a name already present, even if the same
// object is set again. In a list that ignores case, setting "Size" and then "size" gives one of
// each.
bool CObservableValueList::set(const String& name, IBase* object)
{
    bool added = m_values->set(name, object);
    notifyListeners(m_listeners, [&](IValueListListener* listener) {
        if (added) {
            listener->valueAdded(this, name);
        } else {
            listener->valueChanged(this, name);
        }
    });
    return added;
}

bool CObservableValueList::setInt(const String& name, std::int32_t value)
{
    return m_values->setInt(name, value);
}
bool CObservableValueList::setInt64(const String& name, std::int64_t value)
{
    return m_values->setInt64(name, value);
}
bool CObservableValueList::setBool(const String& name, bool value)
{
    return m_values->setBool(name, value);
}
bool CObservableValueList::setDouble(const String& name, double value)
{
    return m_values->setDouble(name, value);
}
bool CObservableValueList::setFloat(const String& name, float value)
{
    return m_values->setFloat(name, value);
}
bool CObservableValueList::setString(const String& name, const String& value)
{
    return m_values->setString(name, value);
}

// An absent name returns false and calls no listener.
bool CObservableValueList::remove(const String& name)
{
    if (!m_values->remove(name)) {
        return false;
    }
    notifyListeners(m_listeners, [&](IValueListListener* listener) { listener->valueRemoved(this, name); });
    return true;
}

void CObservableValueList::clear()
{
    m_values->clear();
    // Sent even when the list was already empty.
    notifyListeners(m_listeners, [&](IValueListListener* listener) { listener->valuesCleared(this); });
}

P<IConstEnum> CObservableValueList::getNames() const
{
    return m_values->getNames();
}

P<IValueList> CObservableValueList::clone() const
{
    // The inner list is passed as the source, so the clone gets its entries and case rule but
    // starts without listeners.
    return P<IValueList>(new CObservableValueList(static_cast<const IValueList*>(m_values.get())), takeOver);
}

CObservableValueList& CObservableValueList::assign(const IValueList* other)
{
    // The inner list cannot recognise this wrapper as itself. It would read the names, clear its
    // entries and then ask the wrapper for values that are already gone, leaving each name with a
    // null value.
    if (other != static_cast<const IValueList*>(this)) {
        m_values->assign(other);
    }
    return *this;
}

void CObservableValueList::addListener(IValueListListener* listener)
{
    m_listeners.addStrong(listener);
}
// Unlike addListener, this does not keep the listener alive.
void CObservableValueList::addWeakListener(IValueListListener* listener)
{
    m_listeners.addWeak(listener);
}
bool CObservableValueList::removeListener(IValueListListener* listener)
{
    return m_listeners.removeListener(listener);
}

} // namespace orvo
