/*
 * Stores objects under names in a hash table and reads them back as typed values. The typed
 * setters box a value and hand it to set; the typed getters fetch the object with get, test which
 * box it is and convert between number types where they can. keyOf turns a name into the table
 * key, so lookups follow the list's case rule, while each entry also keeps the name as it was
 * written. Copies share the stored objects instead of cloning them.
 */
#include "orvo/ValueList.h"

#include "orvo/Exceptions.h"
#include "orvo/Values.h"

#include <cmath>
#include <limits>
#include <utility>

namespace orvo {

namespace {

// Toward zero; values beyond the target's range saturate and NaN gives 0, so
// no conversion is undefined.
template <class Integer> Integer truncateTowardZero(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // The test is >= because the largest 64-bit integer rounds up to 2^63 as a double; that value
    // is already out of range and must not reach the cast.
    if (value >= static_cast<double>(std::numeric_limits<Integer>::max())) {
        return std::numeric_limits<Integer>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) {
        return std::numeric_limits<Integer>::min();
    }
    return static_cast<Integer>(value);
}

// Gives null when the object is missing or of another type. The result is a bare pointer, so the
// caller has to hold on to the object while using it.
template <class Box> const Box* boxOf(const P<IBase>& object)
{
    return dynamicCast<Box>(static_cast<const IBase*>(object.get()));
}

String nameOf(const PC<IBase>& object)
{
    return String(const_cast<IString*>(dynamicCast<IString>(object.get())));
}

} // namespace

// ---- CNameEnum ----

CValueList::CNameEnum::CNameEnum(std::vector<String> names) : m_names(std::move(names)) {}

bool CValueList::CNameEnum::hasNext()
{
    return m_position < m_names.size();
}

// Gives -1, which CConstMultiEnum takes as a count that is not known; callers have to loop with
// hasNext.
std::int32_t CValueList::CNameEnum::getCount()
{
    return -1;
}

PC<IBase> CValueList::CNameEnum::next()
{
    if (m_position >= m_names.size()) {
        throw CEndOfEnumError(this, nullptr);
    }
    return PC<IBase>(m_names[m_position++].get());
}

void CValueList::CNameEnum::reset()
{
    m_position = 0;
}

// ---- CValueList ----

CValueList::CValueList(bool caseSensitive) : m_entries(0, 0.8, 2.0), m_caseSensitive(caseSensitive) {}

CValueList::CValueList(const IValueList* other)
    : m_entries(0, 0.8, 2.0), m_caseSensitive(other->isCaseSensitive())
{
    assign(other);
}

// In a list that ignores case, "Title" and "TITLE" both become the key "title".
String CValueList::keyOf(const String& name) const
{
    return m_caseSensitive ? name : name.toLowerCase();
}

bool CValueList::isCaseSensitive() const
{
    return m_caseSensitive;
}

bool CValueList::has(const String& name) const
{
    return m_entries.find(keyOf(name)) != nullptr;
}

// Null means either an absent name or a stored null object; has tells the two apart.
P<IBase> CValueList::get(const String& name) const
{
    auto* node = m_entries.find(keyOf(name));
    return node ? node->value.value : P<IBase>();
}

// Numbers are not converted: a stored integer 1 gives the default value.
bool CValueList::getBool(const String& name, bool defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (const IBool* box = boxOf<IBool>(object)) {
        return box->getValue();
    }
    return defaultValue;
}

std::int32_t CValueList::getInt(const String& name, std::int32_t defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (const IInt* box = boxOf<IInt>(object)) {
        return box->getValue();
    }
    if (const IInt64* box = boxOf<IInt64>(object)) {
        // Keeps the low 32 bits, so 4294967301 becomes 5. The same number stored as a double
        // saturates to 2147483647 instead.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(box->getValue()));
    }
    if (const IDouble* box = boxOf<IDouble>(object)) {
        return truncateTowardZero<std::int32_t>(box->getValue());
    }
    if (const IFloat* box = boxOf<IFloat>(object)) {
        return truncateTowardZero<std::int32_t>(box->getValue());
    }
    // Reached for an absent name, a null object and a type without a conversion, such as a string.
    return defaultValue;
}

std::int64_t CValueList::getInt64(const String& name, std::int64_t defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (const IInt64* box = boxOf<IInt64>(object)) {
        return box->getValue();
    }
    if (const IDouble* box = boxOf<IDouble>(object)) {
        return truncateTowardZero<std::int64_t>(box->getValue());
    }
    if (const IInt* box = boxOf<IInt>(object)) {
        return box->getValue();
    }
    if (const IFloat* box = boxOf<IFloat>(object)) {
        return truncateTowardZero<std::int64_t>(box->getValue());
    }
    return defaultValue;
}

float CValueList::getFloat(const String& name, float defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (const IFloat* box = boxOf<IFloat>(object)) {
        return box->getValue();
    }
    if (const IDouble* box = boxOf<IDouble>(object)) {
        return static_cast<float>(box->getValue());
    }
    if (const IInt64* box = boxOf<IInt64>(object)) {
        // A float has 24 significant bits, so large integers are rounded: 16777217 becomes
        // 16777216.
        return static_cast<float>(box->getValue());
    }
    if (const IInt* box = boxOf<IInt>(object)) {
        return static_cast<float>(box->getValue());
    }
    return defaultValue;
}

double CValueList::getDouble(const String& name, double defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (const IDouble* box = boxOf<IDouble>(object)) {
        return box->getValue();
    }
    if (const IFloat* box = boxOf<IFloat>(object)) {
        return box->getValue();
    }
    if (const IInt64* box = boxOf<IInt64>(object)) {
        return static_cast<double>(box->getValue());
    }
    if (const IInt* box = boxOf<IInt>(object)) {
        return box->getValue();
    }
    return defaultValue;
}

String CValueList::getString(const String& name, const String& defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    IString* string = dynamicCast<IString>(object.get());
    // A stored null string is treated like a missing one. Numbers are not turned into text.
    if (!string || string->isNull()) {
        return defaultValue;
    }
    return String(string);
}

String CValueList::getString(const String& name) const
{
    return getString(name, String(null));
}

// Accepts stored IURI objects only; a string is not parsed and gives the default value.
P<IURI> CValueList::getURI(const String& name, const P<IURI>& defaultValue) const
{
    P<IBase> object = static_cast<const IValueList*>(this)->get(name);
    if (IURI* uri = dynamicCast<IURI>(object.get())) {
        return P<IURI>(uri);
    }
    return defaultValue;
}

// Returns true when the name is new and false when a value was replaced. Replacing leaves the
// entry's first spelling in place: after "Title" and then "TITLE", a list that ignores case still
// reports "Title". A null object is stored as an entry like any other.
bool CValueList::set(const String& name, IBase* object)
{
    String key = keyOf(name);
    if (auto* node = m_entries.find(key)) {
        node->value.value = object;
        return false;
    }
    m_entries.put(key, Entry{name, P<IBase>(object)});
    return true;
}

namespace {

template <class Box, class T> bool setBoxed(IValueList* list, const String& name, T value)
{
    // Holds the new box until set has stored it.
    P<Box> box = createObject<Box>(value);
    return list->set(name, box.get());
}

} // namespace

bool CValueList::setInt(const String& name, std::int32_t value)
{
    return setBoxed<CInt>(this, name, value);
}

bool CValueList::setInt64(const String& name, std::int64_t value)
{
    return setBoxed<CInt64>(this, name, value);
}

bool CValueList::setBool(const String& name, bool value)
{
    return setBoxed<CBool>(this, name, value);
}

bool CValueList::setDouble(const String& name, double value)
{
    return setBoxed<CDouble>(this, name, value);
}

bool CValueList::setFloat(const String& name, float value)
{
    return setBoxed<CFloat>(this, name, value);
}

bool CValueList::setString(const String& name, const String& value)
{
    // The string object is stored directly, without a box, which is why getString looks for
    // IString.
    return static_cast<IValueList*>(this)->set(name, value.get());
}

bool CValueList::remove(const String& name)
{
    return m_entries.removeKey(keyOf(name));
}

void CValueList::clear()
{
    m_entries.clear();
}

// Hands out a copy of the names, so the list may be changed while the enumerator is in use.
P<IConstEnum> CValueList::getNames() const
{
    std::vector<String> names;
    names.reserve(static_cast<std::size_t>(m_entries.getCount()));
    m_entries.forEach([&](const String&, const Entry& entry) { names.push_back(entry.name); });
    return P<IConstEnum>(new CNameEnum(std::move(names)), takeOver);
}

P<IValueList> CValueList::clone() const
{
    return P<IValueList>(new CValueList(static_cast<const IValueList*>(this)), takeOver);
}

IValueList& CValueList::assign(const IValueList* other)
{
    // Assigning a list to itself would clear it first and lose every entry.
    if (other == static_cast<const IValueList*>(this)) {
        return *this;
    }
    // Taken before anything is cleared, so that a failure here leaves the list as it was.
    P<IConstEnum> names = other->getNames();
    clear();
    // The case rule changes only while the list is empty: older keys were built with the old rule,
    // and set below builds the new ones with this one.
    m_caseSensitive = other->isCaseSensitive();
    while (names->hasNext()) {
        String name = nameOf(names->next());
        // The pointer returned by get lives until the end of the statement, long enough for set to
        // store the object.
        static_cast<IValueList*>(this)->set(name, other->get(name).get());
    }
    return *this;
}

} // namespace orvo
