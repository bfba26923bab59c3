/*
 * Builds the library's exception objects: each class composes its message first, then passes it
 * down to CException, which keeps the text and a type title. CError replaces null values with
 * defaults, CObjectError adds the object concerned and its class, and CURIError adds a private
 * copy of a URI. Placeholders such as %OBJECTDESC% and %URI% are filled in by helper functions
 * before the base constructor runs, so the stored message is plain finished text. Copying goes
 * through the virtual clone(), which lets a handler duplicate an exception it knows only as a
 * CException without losing the derived type.
 */
#include "orvo/Exceptions.h"

#include "orvo/Localize.h"
#include "orvo/MemoryBlock.h"

#include <cstdio>

namespace orvo {

namespace {

// Only a null text is replaced. An empty but non-null text passes through unchanged, so a caller
// can deliberately create an error with an empty message.
String orDefault(const String& text, const char* fallback)
{
    return text->isNull() ? String(fallback) : text;
}

// A class passed in explicitly wins over the object's own. Otherwise typeid on the dereferenced
// pointer yields the dynamic class, and the result stays null when neither an object nor a class
// is given.
const std::type_info* classOf(IBase* object, const std::type_info* objectClass)
{
    if (!objectClass && object) {
        return &typeid(*object);
    }
    return objectClass;
}

// The exception keeps its own URI, so later changes the caller makes to the original do not alter
// the error. A null URI gives an empty handle.
P<IURI> cloneOf(const IURI* uri)
{
    return uri ? uri->clone() : P<IURI>();
}

} // namespace

// ---- CException ----

CException::CException(const String& text, const String& type) : m_type(type), m_text(text) {}
// The bases are named explicitly because a handwritten copy constructor would otherwise
// default-construct them. The clone() methods depend on this constructor.
CException::CException(const CException& other)
    : std::exception(other), CObject(other), m_type(other.m_type), m_text(other.m_text)
{
}
CException::~CException() = default;

// The result has one of three lifetimes: the exception's own text, a buffer belonging to the
// calling thread, or a literal. Copy the text if it is needed after another what() call on the
// same thread, since that call may overwrite the buffer, even when it is made on a different
// exception.
const char* CException::what() const noexcept
{
    try {
        const IString* text = m_text.get();
        // A zero-terminated code page text can be handed out directly, without a copy. That
        // pointer is good only while the exception still holds this text.
        if (text->hasEncoding(kCodePageTag) && text->isZeroTerminated()) {
            return static_cast<const char*>(text->getData());
        }
        String codePage = m_text.toCodePage();
        // One block per thread, reused by every later call on that thread and
        // released when the thread ends.
        thread_local P<IMemoryBlock> buffer;
        // The extra byte carries the terminator along, so a converted text of 3 bytes is stored as
        // 4.
        const std::int32_t size = codePage->getDataSize() + 1;
        if (!buffer) {
            buffer = createMemoryBlock(size);
        }
        // Copying is necessary because codePage is a local handle, and its data may go away when
        // the function returns.
        buffer->assign(codePage->getData(), size);
        return reinterpret_cast<const char*>(buffer->getData());
    } catch (...) {
        // what() must not throw; this text needs no memory.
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
// A subclass must override this with its own type. Without an override, new CException(*this)
// would copy only the base part and lose the subclass and its fields. takeOver hands the new
// object's initial reference to the handle.
P<CException> CException::clone() const
{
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
    // The live object is preferred because its toString() can say more than a class name. The
    // class is used only without an object, and defaultText only when both are missing.
    if (object) {
        return "object: " + object->toString();
    }
    if (objectClass) {
        return "object class: " + String(getTypeName(*objectClass));
    }
    return defaultText;
}

namespace {

// With a null text the description becomes the whole message. Otherwise it replaces %OBJECTDESC%,
// so "Cannot open %OBJECTDESC%" with neither object nor class becomes "Cannot open unknown
// object".
String objectErrorText(IBase* object, const std::type_info* objectClass, const String& text)
{
    String description = CObjectError::describeObject(object, objectClass, String("unknown object"));
    if (text->isNull()) {
        return description;
    }
    return text.replace("%OBJECTDESC%", description);
}

} // namespace

// Expands the placeholder and delegates to the constructor below, which takes the text as it is.
// Subclasses that compose a finished message call that one directly, so a %OBJECTDESC% inside a
// method name or argument is not expanded.
CObjectError::CObjectError(IBase* object, const std::type_info* objectClass, const String& text)
    : CObjectError(object, objectClass, objectErrorText(object, classOf(object, objectClass), text),
                   String("Object error"))
{
}

// Stores the text without expanding placeholders. The class is resolved here as well, so m_class
// is filled in even when the caller supplies just an object.
CObjectError::CObjectError(IBase* object, const std::type_info* objectClass, const String& text,
                           const String& type)
    : CError(text, type), m_object(object), m_class(classOf(object, objectClass))
{
}

P<CException> CObjectError::clone() const
{
    return P<CException>(new CObjectError(*this), takeOver);
}

// ---- CCastError ----

namespace {

// A null object has no dynamic type to ask for, so it is reported by the word null, as in "Error
// casting a 'null' object to 'X'."
String castErrorText(IBase* object, const std::type_info& target)
{
    const char* objectName = object ? getTypeName(typeid(*object)) : "null";
    return String("Error casting a '") + objectName + "' object to '" + getTypeName(target) + "'.";
}

} // namespace

CCastError::CCastError(IBase* object, const std::type_info& target)
    : CObjectError(object, nullptr, castErrorText(object, target))
{
    // The three-argument CObjectError constructor sets the title "Object error", so the specific
    // title has to be set afterwards.
    setType(String("Cast error"));
}
P<CException> CCastError::clone() const
{
    return P<CException>(new CCastError(*this), takeOver);
}

namespace detail {
// Does not return: it throws a CCastError by value.
void throwCastError(IBase* object, const std::type_info& target)
{
    throw CCastError(object, target);
}
} // namespace detail

// ---- CParseError ----

CParseError::CParseError(const String& text) : CError(text, String("Parse error")) {}
P<CException> CParseError::clone() const
{
    return P<CException>(new CParseError(*this), takeOver);
}

// ---- CURIError and its subclasses ----

namespace {

// A null text is returned unchanged so that CError can still put in its default message. With a
// text but no URI, "Cannot read %URI%" becomes "Cannot read <uri unknown>".
String uriErrorText(const String& text, const IURI* uri)
{
    if (text->isNull()) {
        return text;
    }
    return text.replace("%URI%", uri ? uriToPath(uri, true) : String("<uri unknown>"));
}

} // namespace

// Expands %URI% once, then delegates with the FinalText tag, which marks a message that must not
// be expanded again.
CURIError::CURIError(const String& text, const IURI* uri)
    : CURIError(FinalText{}, uriErrorText(text, uri), uri)
{
}

CURIError::CURIError(FinalText, const String& text, const IURI* uri)
    : CError(text, String("Error")), m_uri(cloneOf(uri))
{
}

// Takes over the handle without cloning, unlike the overload above. The caller must therefore pass
// a URI that nobody else will modify, or an empty handle.
CURIError::CURIError(FinalText, const String& text, P<IURI>&& ownCopy)
    : CError(text, String("Error")), m_uri(std::move(ownCopy))
{
}

P<CException> CURIError::clone() const
{
    return P<CException>(new CURIError(*this), takeOver);
}

// Hands out the exception's own copy rather than a fresh clone, so changes made through the
// returned handle are visible to later callers.
P<IURI> CURIError::getURI() const
{
    return m_uri;
}

CFileError::CFileError(const String& text, const IURI* uri) : CURIError(text, uri) {}
P<CException> CFileError::clone() const
{
    return P<CException>(new CFileError(*this), takeOver);
}

namespace {

String fileNotFoundText(const IURI* fileURI)
{
    // Without a URI there is nothing to put in the sentence, so a separate general text is used
    // instead of one with a gap.
    if (!fileURI) {
        return localizeText("orvo.CFileNotFoundError.GeneralDesc", "The file was not found.");
    }
    return localizeText("orvo.CFileNotFoundError.Desc", "The file '%FILE%' was not found.")
        .replace("%FILE%", uriToPath(fileURI, true));
}

String uriTypeNotSupportedText(const IURI* uri)
{
    if (!uri) {
        return localizeText("orvo.CURITypeNotSupportedError.GeneralDesc", "This type URI is not supported.");
    }
    // Uses the full URI from toString(), not a path, because the part that is not supported may be
    // the scheme, which a path would not show.
    return localizeText("orvo.CURITypeNotSupportedError.Desc", "This type of URI ('%URI%') is not supported.")
        .replace("%URI%", uri->toString());
}

// The start has no final period, because the period comes after the optional URI: "Unexpected end
// of data stream." or "Unexpected end of data stream (uri: '...')."
String streamText(const char* start, const IURI* uri)
{
    if (!uri) {
        return String(start) + ".";
    }
    return String(start) + " (uri: '" + uri->toString() + "').";
}

} // namespace

// The texts below are final: a "%URI%" inside a path or URI stays as it is.
CFileNotFoundError::CFileNotFoundError(const IURI* fileURI)
    : CFileError(FinalText{}, fileNotFoundText(fileURI), fileURI)
{
}
P<CException> CFileNotFoundError::clone() const
{
    return P<CException>(new CFileNotFoundError(*this), takeOver);
}

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri)
    : CURIError(FinalText{}, uriTypeNotSupportedText(uri), uri)
{
}
P<CException> CURITypeNotSupportedError::clone() const
{
    return P<CException>(new CURITypeNotSupportedError(*this), takeOver);
}

CStreamError::CStreamError(const String& text, const IURI* uri) : CURIError(text, uri) {}
P<CException> CStreamError::clone() const
{
    return P<CException>(new CStreamError(*this), takeOver);
}

// The empty handle selects the constructor that takes ownership, so getURI() returns an empty
// handle for this error.
CStreamClosedError::CStreamClosedError()
    : CStreamError(FinalText{}, streamText("The stream has been closed", nullptr), P<IURI>())
{
}
// Passing uri.get() selects the cloning constructor, so the exception does not share the caller's
// URI although it receives a handle.
CStreamClosedError::CStreamClosedError(P<IURI> uri)
    : CStreamError(FinalText{}, streamText("The stream has been closed", uri.get()), uri.get())
{
}
P<CException> CStreamClosedError::clone() const
{
    return P<CException>(new CStreamClosedError(*this), takeOver);
}

CEndOfStreamError::CEndOfStreamError()
    : CStreamError(FinalText{}, streamText("Unexpected end of data stream", nullptr), P<IURI>())
{
}
CEndOfStreamError::CEndOfStreamError(const IURI* uri)
    : CStreamError(FinalText{}, streamText("Unexpected end of data stream", uri), uri)
{
}
P<CException> CEndOfStreamError::clone() const
{
    return P<CException>(new CEndOfStreamError(*this), takeOver);
}

// ---- CMethodNotImplementedError ----

namespace {

String methodNotImplementedText(const String& methodName, IBase* object, const std::type_info* objectClass)
{
    // With neither object nor class the brackets stay empty: a method name of "seek" gives "Method
    // not implemented (): seek."
    String text = String("Method not implemented (") +
                  CObjectError::describeObject(object, objectClass, String("")) + "): ";
    if (methodName->isEmpty()) {
        return text + "unspecified method.";
    }
    return text + methodName + ".";
}

} // namespace

// The name is kept separately in m_methodName, exactly as passed in, so an empty name stays empty
// there although the message says "unspecified method".
CMethodNotImplementedError::CMethodNotImplementedError(const String& methodName, IBase* object,
                                                       const std::type_info* objectClass)
    : CObjectError(object, objectClass,
                   methodNotImplementedText(methodName, object, classOf(object, objectClass)),
                   String("Object error")),
      m_methodName(methodName)
{
}
P<CException> CMethodNotImplementedError::clone() const
{
    return P<CException>(new CMethodNotImplementedError(*this), takeOver);
}

// ---- CInvalidObjectStateError and CEndOfEnumError ----

namespace {

String invalidStateText(const String& stateText, IBase* object, const std::type_info* objectClass)
{
    // Adds the final period itself, so stateText should be a phrase without one.
    return String("The object is in an invalid state (") +
           CObjectError::describeObject(object, objectClass, String("")) + "): " + stateText + ".";
}

} // namespace

CInvalidObjectStateError::CInvalidObjectStateError(const String& stateText, IBase* object,
                                                   const std::type_info* objectClass)
    : CObjectError(object, objectClass, invalidStateText(stateText, object, classOf(object, objectClass)),
                   String("Object error")),
      m_stateText(stateText)
{
}
P<CException> CInvalidObjectStateError::clone() const
{
    return P<CException>(new CInvalidObjectStateError(*this), takeOver);
}

// The localized phrase becomes the state text and is embedded in the base class's sentence, which
// is why it starts in lower case and has no period.
CEndOfEnumError::CEndOfEnumError(IBase* object, const std::type_info* objectClass)
    : CInvalidObjectStateError(
          localizeText("orvo.CEndOfEnumError.desc", "end of enumeration already reached"), object,
          objectClass)
{
}
P<CException> CEndOfEnumError::clone() const
{
    return P<CException>(new CEndOfEnumError(*this), takeOver);
}

// ---- CInvalidArgError ----

namespace {

String invalidArgText(const String& argumentText, const String& methodName, IBase* object,
                      const std::type_info* objectClass)
{
    // Substitutes are used in the message only. The constructor stores the original method name
    // and argument text in the fields.
    String method = methodName->isEmpty() ? String("unspecified method") : methodName;
    String argument = argumentText->isEmpty() ? String("unspecified argument") : argumentText;
    return String("An invalid argument was passed to method '") + method + "' of '" +
           CObjectError::describeObject(object, objectClass, String("")) + "': " + argument;
}

} // namespace

CInvalidArgError::CInvalidArgError(const String& argumentText, const String& methodName, IBase* object,
                                   const std::type_info* objectClass)
    : CObjectError(object, objectClass,
                   invalidArgText(argumentText, methodName, object, classOf(object, objectClass)),
                   String("Object error")),
      m_methodName(methodName), m_argumentText(argumentText)
{
}
P<CException> CInvalidArgError::clone() const
{
    return P<CException>(new CInvalidArgError(*this), takeOver);
}

// ---- CNoSuchObjectError ----

CNoSuchObjectError::CNoSuchObjectError(const String& text)
    : CError(text->isNull() ? localizeText("orvo.CNoSuchObjectError.desc", "No such object.") : text,
             String("Error"))
{
}
P<CException> CNoSuchObjectError::clone() const
{
    return P<CException>(new CNoSuchObjectError(*this), takeOver);
}

// ---- media::win32::CWaveDeviceError ----

namespace media::win32 {

CWaveDeviceError::CWaveDeviceError(const String& text, const String& type) : CError(text, type) {}

// Uses the symbolic name of the result code as the message, so code 2 yields
// "MMSYSERR_BADDEVICEID". A null type becomes "Error" through CError.
CWaveDeviceError::CWaveDeviceError(std::int32_t resultCode, const String& type)
    : CError(getResultCodeName(resultCode), type)
{
}

String CWaveDeviceError::getResultCodeName(std::int32_t resultCode)
{
    switch (resultCode) {
    case 0:
        return "MMSYSERR_NOERROR";
    case 2:
        return "MMSYSERR_BADDEVICEID";
    case 5:
        return "MMSYSERR_INVALHANDLE";
    case 6:
        return "MMSYSERR_NODRIVER";
    case 7:
        return "MMSYSERR_NOMEM";
    case 8:
        return "MMSYSERR_NOTSUPPORTED";
    case 32:
        return "WAVERR_BADFORMAT";
    case 33:
        return "WAVERR_STILLPLAYING";
    case 34:
        return "WAVERR_UNPREPARED";
    case 35:
        return "WAVERR_SYNC";
    default:
        break;
    }
    // This buffer ends with the function, so the text must be copied by fromLatin1Text. The
    // literals above can be returned directly because String merely borrows them and they live as
    // long as the program. Code 11, for example, gives "Unknown errorcode: 11".
    char text[256];
    std::snprintf(text, sizeof text, "Unknown errorcode: %d", static_cast<int>(resultCode));
    return String::fromLatin1Text(text);
}

} // namespace media::win32

} // namespace orvo
