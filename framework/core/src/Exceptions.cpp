/*
 * Builds the texts of the framework's errors and keeps them with the error object. A derived
 * constructor composes its message in a local helper and hands it down through CObjectError, which
 * fills in the object description, to CError, which replaces null texts, and on to CException,
 * which stores the result. The text is thus complete once construction ends, and what() only has
 * to turn it into code-page characters. Copying drives clone(), which each class here implements
 * for its own type.
 */
#include "orvo/Exceptions.h"

#include <string>

namespace orvo {

namespace {

// Only a null text is replaced; an empty one is kept as it is.
String orDefault(const String& text, const char* fallback)
{
    return text->isNull() ? String(fallback) : text;
}

} // namespace

// ---- CException ----

CException::CException(const String& text, const String& type) : m_type(type), m_text(text) {}
// Both bases are named because a hand-written copy constructor would otherwise default-construct
// them instead of copying them.
CException::CException(const CException& other)
    : std::exception(other), CObject(other), m_type(other.m_type), m_text(other.m_text)
{
}
CException::~CException() = default;

const char* CException::what() const noexcept
{
    try {
        const IString* text = m_text.get();
        if (text->hasEncoding(kCodePageTag) && text->isZeroTerminated()) {
            // Points straight into m_text, so no buffer is involved and a later what() on another
            // error leaves it valid.
            return static_cast<const char*>(text->getData());
        }
        // One buffer per thread, reused by every later call on that thread.
        thread_local std::string buffer;
        String codePage = m_text.toCodePage();
        // The size is passed explicitly because the converted data need not end in a zero; c_str()
        // then supplies the terminator.
        buffer.assign(static_cast<const char*>(codePage->getData()),
                      static_cast<size_t>(codePage->getDataSize()));
        return buffer.c_str();
    } catch (...) {
        // The conversion or the buffer's allocation may throw, and an exception leaving a noexcept
        // function ends the program, so a fixed text is returned instead.
        return "Unspecified error";
    }
}

String CException::getType() const
{
    return m_type;
}
String CException::getText() const
{
    return m_text;
}
P<CException> CException::clone() const
{
    // Copies only the CException part. A derived class must override clone(), or its copy would
    // lose the derived type and fields such as the object reference.
    return P<CException>(new CException(*this), takeOver);
}

// ---- CError ----

CError::CError(const String& text, const String& type)
    : CException(orDefault(text, "Unspecified error"), orDefault(type, "Error"))
{
}
P<CException> CError::clone() const
{
    return P<CException>(new CError(*this), takeOver);
}

// ---- CObjectError ----

String CObjectError::describeObject(IBase* object, const std::type_info* objectClass,
                                    const String& defaultText)
{
    // A given object wins over a given class, and the default text is used only when both are
    // null.
    if (object) {
        return "object: " + object->toString();
    }
    if (objectClass) {
        return "object class: " + String(getTypeName(*objectClass));
    }
    return defaultText;
}

namespace {

// A class passed in is kept even when there is an object; otherwise the object's dynamic type is
// used. The null check comes first because typeid on a dereferenced null pointer throws
// std::bad_typeid. With neither given the result is null.
const std::type_info* classOf(IBase* object, const std::type_info* objectClass)
{
    if (!objectClass && object) {
        return &typeid(*object);
    }
    return objectClass;
}

String objectErrorText(IBase* object, const std::type_info* objectClass, const String& text)
{
    String description = CObjectError::describeObject(object, objectClass, String("unknown object"));
    if (text->isNull()) {
        return description;
    }
    // Texts composed by the derived classes pass through here as well, so the marker is also
    // replaced when it arrives inside a method name or argument text.
    return text.replace("%OBJECTDESC%", description);
}

} // namespace

CObjectError::CObjectError(IBase* object, const std::type_info* objectClass, const String& text)
    : CObjectError(object, objectClass, text, String("Object error"))
{
}

// classOf() is called twice because the base is constructed before m_class has a value. Keeping
// the bare type_info pointer is fine, as such objects last until the program ends.
CObjectError::CObjectError(IBase* object, const std::type_info* objectClass, const String& text,
                           const String& type)
    : CError(objectErrorText(object, classOf(object, objectClass), text), type), m_object(object),
      m_class(classOf(object, objectClass))
{
}

P<CException> CObjectError::clone() const
{
    return P<CException>(new CObjectError(*this), takeOver);
}

// ---- CCastError ----

namespace {

// A null object is named "null" in the text instead of being dereferenced.
String castErrorText(IBase* object, const std::type_info& target)
{
    const char* objectName = object ? getTypeName(typeid(*object)) : "null";
    return String("Error casting a '") + objectName + "' object to '" + getTypeName(target) + "'.";
}

} // namespace

// The class argument is null so that the object's own type is recorded; the target type appears
// only in the text.
CCastError::CCastError(IBase* object, const std::type_info& target)
    : CObjectError(object, nullptr, castErrorText(object, target), String("Cast error"))
{
}
P<CException> CCastError::clone() const
{
    return P<CException>(new CCastError(*this), takeOver);
}

// ---- CMethodNotImplementedError ----

namespace {

// For the method "close" and a class shown as C, without an object, this gives "Method not
// implemented (object class: C): close."
String methodNotImplementedText(const String& methodName, IBase* object, const std::type_info* objectClass)
{
    String text = String("Method not implemented (") +
                  CObjectError::describeObject(object, objectClass, String("")) + "): ";
    if (methodName->isEmpty()) {
        return text + "unspecified method.";
    }
    return text + methodName + ".";
}

} // namespace

CMethodNotImplementedError::CMethodNotImplementedError(const String& methodName, IBase* object,
                                                       const std::type_info* objectClass)
    : CObjectError(object, objectClass, methodNotImplementedText(methodName, object, objectClass),
                   String("Object error")),
      m_methodName(methodName)
{
}
P<CException> CMethodNotImplementedError::clone() const
{
    return P<CException>(new CMethodNotImplementedError(*this), takeOver);
}

// ---- CInvalidArgError ----

namespace {

// For the argument text "count", the method "read" and a class shown as C, this gives "An invalid
// argument was passed to method 'read' of 'object class: C': count".
String invalidArgText(const String& argumentText, const String& methodName, IBase* object,
                      const std::type_info* objectClass)
{
    String method = methodName->isEmpty() ? String("unspecified method") : methodName;
    String argument = argumentText->isEmpty() ? String("unspecified argument") : argumentText;
    return String("An invalid argument was passed to method '") + method + "' of '" +
           CObjectError::describeObject(object, objectClass, String("")) + "': " + argument;
}

} // namespace

CInvalidArgError::CInvalidArgError(const String& argumentText, const String& methodName, IBase* object,
                                   const std::type_info* objectClass)
    : CObjectError(object, objectClass, invalidArgText(argumentText, methodName, object, objectClass),
                   String("Object error")),
      m_methodName(methodName), m_argumentText(argumentText)
{
}
P<CException> CInvalidArgError::clone() const
{
    return P<CException>(new CInvalidArgError(*this), takeOver);
}

} // namespace orvo
