#pragma once

// The framework's error classes: each is a reference-counted object and a
// standard exception, thrown by value and caught by reference. clone() makes
// a copy that can be kept after the handler ends.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <exception>
#include <typeinfo>

namespace orvo {

class CException : public std::exception, public CObject {
public:
    CException(const String& text, const String& type);
    CException(const CException& other);
    ~CException() override;

    // The message as zero-terminated code-page text. The pointer stays valid
    // until the next what() on the same thread (or for the error's life when
    // the text already is zero-terminated code-page text).
    const char* what() const noexcept override;
    virtual String getType() const;
    virtual String getText() const;
    virtual P<CException> clone() const;

private:
    String m_type;
    String m_text;
};

class CError : public CException {
public:
    // A null text reads "Unspecified error", a null type "Error".
    CError(const String& text, const String& type);
    P<CException> clone() const override;
};

// An error about an object; the error keeps a reference to it.
class CObjectError : public CError {
public:
    // The class is taken from the object when null. A null text gives the
    // object description; otherwise "%OBJECTDESC%" in it is replaced by it.
    CObjectError(IBase* object, const std::type_info* objectClass, const String& text);
    P<CException> clone() const override;

    IBase* getObject() const { return m_object.get(); }
    const std::type_info* getObjectClass() const { return m_class; }

    // "object: " + the object's text form, or "object class: " + the class
    // name, or the default text.
    static String describeObject(IBase* object, const std::type_info* objectClass, const String& defaultText);

protected:
    CObjectError(IBase* object, const std::type_info* objectClass, const String& text, const String& type);

private:
    P<IBase> m_object;
    const std::type_info* m_class;
};

class CCastError : public CObjectError {
public:
    // The object must not be null.
    CCastError(IBase* object, const std::type_info& target);
    P<CException> clone() const override;
};

class CMethodNotImplementedError : public CObjectError {
public:
    CMethodNotImplementedError(const String& methodName, IBase* object, const std::type_info* objectClass);
    P<CException> clone() const override;
    String getMethodName() const { return m_methodName; }

private:
    String m_methodName;
};

class CInvalidArgError : public CObjectError {
public:
    CInvalidArgError(const String& argumentText, const String& methodName, IBase* object,
                     const std::type_info* objectClass);
    P<CException> clone() const override;
    String getMethodName() const { return m_methodName; }
    String getArgumentText() const { return m_argumentText; }

private:
    String m_methodName;
    String m_argumentText;
};

} // namespace orvo
