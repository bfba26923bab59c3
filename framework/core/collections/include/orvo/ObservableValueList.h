#pragma once

// A value list that reports changes to its listeners. set, remove and clear
// report (after the change is made, last registered listener first); the
// typed setters, setString and assign store without reporting. An exception
// from a listener reaches the caller of the change; the change stays made.
// Not synchronised: listeners are called on the thread that made the change.

#include "orvo/ListenerList.h"
#include "orvo/ValueList.h"

namespace orvo {

class IObservableValueList;

class IValueListListener : public virtual IBase {
public:
    // The name as it was passed to the changing operation.
    virtual void valueChanged(IObservableValueList* list, const String& name) = 0;
    virtual void valueAdded(IObservableValueList* list, const String& name) = 0;
    virtual void valueRemoved(IObservableValueList* list, const String& name) = 0;
    // Also when the list was already empty.
    virtual void valuesCleared(IObservableValueList* list) = 0;
};

class IObservableValueList : public virtual IValueList {
public:
    // The list keeps the listener alive.
    virtual void addListener(IValueListListener* listener) = 0;
    // The listener must be removed before it is destroyed.
    virtual void addWeakListener(IValueListListener* listener) = 0;
    virtual bool removeListener(IValueListListener* listener) = 0;
    IObservableValueList& assign(const IValueList* other) override = 0;
};

class CObservableValueList : public CObject, public virtual IObservableValueList {
public:
    explicit CObservableValueList(bool caseSensitive);
    // A copy of the other list's entries, with no listeners.
    explicit CObservableValueList(const IValueList* other);

    bool isCaseSensitive() const override;
    bool has(const String& name) const override;
    P<IBase> get(const String& name) const override;
    bool getBool(const String& name, bool defaultValue) const override;
    std::int32_t getInt(const String& name, std::int32_t defaultValue) const override;
    std::int64_t getInt64(const String& name, std::int64_t defaultValue) const override;
    float getFloat(const String& name, float defaultValue) const override;
    double getDouble(const String& name, double defaultValue) const override;
    String getString(const String& name, const String& defaultValue) const override;
    P<IURI> getURI(const String& name, const P<IURI>& defaultValue) const override;
    bool set(const String& name, IBase* object) override;
    bool setInt(const String& name, std::int32_t value) override;
    bool setInt64(const String& name, std::int64_t value) override;
    bool setBool(const String& name, bool value) override;
    bool setDouble(const String& name, double value) override;
    bool setFloat(const String& name, float value) override;
    bool setString(const String& name, const String& value) override;
    bool remove(const String& name) override;
    void clear() override;
    P<IConstEnum> getNames() const override;
    // Values shared, listeners not copied.
    P<IValueList> clone() const override;
    CObservableValueList& assign(const IValueList* other) override;

    void addListener(IValueListListener* listener) override;
    void addWeakListener(IValueListListener* listener) override;
    bool removeListener(IValueListListener* listener) override;

private:
    P<CValueList> m_values;
    TFrailArray<IValueListListener> m_listeners;
};

} // namespace orvo
