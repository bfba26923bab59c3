#pragma once

// The framework's error classes: each is a reference-counted object and a
// standard exception, thrown by value and caught by reference. clone() makes
// a copy that can be kept after the handler ends. Texts with a message key
// go through localizeText when the error is built; placeholders are replaced
// after the lookup.

#include "orvo/IURI.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>
#include <exception>
#include <typeinfo>

namespace orvo {

class CException : public std::exception, public CObject {
public:
    CException(const String& text, const String& type);
    CException(const CException& other);
    ~CException() override;

    // The message as zero-terminated code-page text; never throws. When the
    // text already is zero-terminated code-page text the pointer is its own
    // data and lives as long as the error; otherwise it points into a buffer
    // of the calling thread, valid until the next what() of any error on that
    // thread or until the thread ends.
    const char* what() const noexcept override;
    virtual String getType() const;
    virtual String getText() const;
    virtual P<CException> clone() const;

protected:
    void setType(const String& type) { m_type = type; }

private:
    String m_type;
    String m_text;
};

class CError : public CException {
public:
    // A null text reads "Unspecified error", a null type "Error"; empty texts
    // that are not null stay empty.
    explicit CError(const String& text = String(null), const String& type = String(null));
    P<CException> clone() const override;
};

// An error about an object; the error keeps a reference to it.
class CObjectError : public CError {
public:
    // The class is taken from the object when null. A null text gives the
    // object description ("unknown object" without object and class);
    // otherwise "%OBJECTDESC%" in it is replaced by the description.
    CObjectError(IBase* object, const std::type_info* objectClass, const String& text);
    P<CException> clone() const override;

    IBase* getObject() const { return m_object.get(); }
    const std::type_info* getObjectClass() const { return m_class; }

    // "object: " + the object's text form, or "object class: " + the class
    // name, or the default text.
    static String describeObject(IBase* object, const std::type_info* objectClass, const String& defaultText);

protected:
    // The text is used as it is.
    CObjectError(IBase* object, const std::type_info* objectClass, const String& text, const String& type);

private:
    P<IBase> m_object;
    const std::type_info* m_class;
};

class CCastError : public CObjectError {
public:
    // The object must not be null; its class is taken from it.
    CCastError(IBase* object, const std::type_info& target);
    P<CException> clone() const override;
};

class CParseError : public CError {
public:
    explicit CParseError(const String& text);
    P<CException> clone() const override;
};

// An error about a URI; the error keeps its own copy of the URI.
class CURIError : public CError {
public:
    // A null text reads "Unspecified error"; otherwise every "%URI%" is
    // replaced by the URI's path (uriToPath), or "<uri unknown>" without URI.
    CURIError(const String& text, const IURI* uri);
    P<CException> clone() const override;
    // The URI with a reference added; null when there is none.
    virtual P<IURI> getURI() const;

protected:
    struct FinalText {};
    // The text is used as it is.
    CURIError(FinalText, const String& text, const IURI* uri);
    CURIError(FinalText, const String& text, P<IURI>&& ownCopy);

private:
    P<IURI> m_uri;
};

class CFileError : public CURIError {
public:
    CFileError(const String& text, const IURI* uri);
    P<CException> clone() const override;

protected:
    using CURIError::CURIError;
};

class CFileNotFoundError : public CFileError {
public:
    // With a URI the text names the file's path.
    explicit CFileNotFoundError(const IURI* fileURI = nullptr);
    P<CException> clone() const override;
};

class CURITypeNotSupportedError : public CURIError {
public:
    explicit CURITypeNotSupportedError(const IURI* uri = nullptr);
    P<CException> clone() const override;
};

class CStreamError : public CURIError {
public:
    CStreamError(const String& text, const IURI* uri);
    P<CException> clone() const override;

protected:
    using CURIError::CURIError;
};

class CStreamClosedError : public CStreamError {
public:
    CStreamClosedError();
    // Keeps a clone of the URI (none for a null pointer).
    explicit CStreamClosedError(P<IURI> uri);
    P<CException> clone() const override;
};

class CEndOfStreamError : public CStreamError {
public:
    CEndOfStreamError();
    // Keeps a clone of the URI (none for a null pointer).
    explicit CEndOfStreamError(const IURI* uri);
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

class CInvalidObjectStateError : public CObjectError {
public:
    CInvalidObjectStateError(const String& stateText, IBase* object, const std::type_info* objectClass);
    P<CException> clone() const override;
    String getStateText() const { return m_stateText; }

private:
    String m_stateText;
};

// Thrown by an enumerator's next at the end.
class CEndOfEnumError : public CInvalidObjectStateError {
public:
    CEndOfEnumError(IBase* object, const std::type_info* objectClass);
    P<CException> clone() const override;
};

class CInvalidArgError : public CObjectError {
public:
    // Object and class may both be null; the description is then empty.
    CInvalidArgError(const String& argumentText, const String& methodName, IBase* object,
                     const std::type_info* objectClass);
    P<CException> clone() const override;
    String getMethodName() const { return m_methodName; }
    String getArgumentText() const { return m_argumentText; }

private:
    String m_methodName;
    String m_argumentText;
};

class CNoSuchObjectError : public CError {
public:
    // A null text reads the localized "No such object.".
    explicit CNoSuchObjectError(const String& text = String(null));
    P<CException> clone() const override;
};

namespace media::win32 {

// A failure of the wave-out audio device. Its clone is a plain CError with
// the same type and text.
class CWaveDeviceError : public CError {
public:
    CWaveDeviceError(const String& text, const String& type);
    // The text is the name of the wave-out result code.
    CWaveDeviceError(std::int32_t resultCode, const String& type);

    // "MMSYSERR_NOERROR", "WAVERR_BADFORMAT", ... or "Unknown errorcode: <n>".
    static String getResultCodeName(std::int32_t resultCode);
};

} // namespace media::win32

} // namespace orvo
