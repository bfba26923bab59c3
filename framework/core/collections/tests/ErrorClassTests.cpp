/*
 * Checks the texts, types and copies of the exception classes. An error builds its text from a
 * given or localized pattern and fills in a description of the object or URI concerned, and what()
 * hands out the result as narrow characters. The path conversion and the localizer are
 * process-wide functions, so a test that replaces one puts the previous one back.
 */
#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <string>
#include <thread>

using namespace orvo;

namespace {

// Copies the text at once, because a later what() on the same thread may overwrite the buffer it
// points into.
std::string textOf(const CException& error)
{
    return error.what();
}

using testsupport::utf8;

// Adds nothing to its base and only supplies a class with a type name of its own.
class CThing : public CObject {};

class CTestURI : public CObject, public virtual IURI {
public:
    explicit CTestURI(const char* text) : m_text(text) {}
    // The clone is a separate object that shares the same characters, which must therefore outlive
    // both.
    P<IURI> clone() const override { return createObject<CTestURI>(m_text); }
    String toString() const override { return String(m_text); }

private:
    const char* m_text;
};

// The "/files/" prefix shows in an error text whether the URI went through this conversion or was
// printed directly.
String pathOfTestURI(const IURI* uri, bool)
{
    return String("/files/") + uri->toString();
}

// Installs the path conversion for a test and restores the default after it.
class URIErrorTest : public ::testing::Test {
protected:
    // The setter returns the function it replaces. The fixture restores that in TearDown, which
    // runs even when a check in the test fails.
    void SetUp() override { m_previous = setURIToPathFunction(&pathOfTestURI); }
    void TearDown() override { setURIToPathFunction(m_previous); }

private:
    URIToPathFunction m_previous = nullptr;
};

} // namespace

TEST(ErrorClassTest, ErrorDefaultsOnlyForNullTexts)
{
    CError unspecified;
    EXPECT_EQ(textOf(unspecified), "Unspecified error");
    EXPECT_EQ(utf8(unspecified.getType()), "Error");

    // An empty text is a deliberate value and is kept. Only null selects the default.
    CError empty{String(""), String("")};
    EXPECT_TRUE(empty.getText()->isEmpty());
    EXPECT_FALSE(empty.getText()->isNull());
    EXPECT_TRUE(empty.getType()->isEmpty());
}

// The object itself is described if there is one, otherwise the given class, otherwise the text is
// "unknown object". With a null text the description is the whole message, and with a given text
// it replaces the placeholder.
TEST(ErrorClassTest, ObjectErrorDescriptions)
{
    P<CThing> thing = createObject<CThing>();
    // Taken from the object at run time, so the test does not depend on how toString words it.
    std::string thingText = utf8(thing->toString());

    EXPECT_EQ(textOf(CObjectError(thing.get(), nullptr, String(null))), "object: " + thingText);
    EXPECT_EQ(textOf(CObjectError(nullptr, &typeid(CThing), String(null))),
              std::string("object class: ") + getTypeName(typeid(CThing)));
    EXPECT_EQ(textOf(CObjectError(nullptr, nullptr, String(null))), "unknown object");
    EXPECT_EQ(textOf(CObjectError(nullptr, nullptr, String("bad %OBJECTDESC%!"))), "bad unknown object!");

    CObjectError error(thing.get(), nullptr, String(null));
    EXPECT_EQ(error.getObject(), static_cast<IBase*>(thing.get()));
    // No class was passed, so it is derived from the object.
    EXPECT_EQ(*error.getObjectClass(), typeid(CThing));
}

TEST(ErrorClassTest, FixedTexts)
{
    P<CThing> thing = createObject<CThing>();
    const std::string thingName = getTypeName(typeid(CThing));
    const std::string description = "object class: " + thingName;

    // Cloning puts errors of different classes behind one pointer type, so a single table can hold
    // them. It also means that every text and type below has survived a copy.
    struct Case {
        const char* label;
        P<CException> error;
        std::string expected;
        // Object errors of different classes share the type "Object error". A wave device error
        // made from a code takes its what() text from that code, and the string passed with it
        // becomes the type: code 99 gives "Unknown errorcode: 99" with type "x".
        std::string type;
    } cases[] = {
        {"cast", CCastError(thing.get(), typeid(IURI)).clone(),
         "Error casting a '" + thingName + "' object to '" + getTypeName(typeid(IURI)) + "'.", "Cast error"},
        {"parse", CParseError(String("bad number")).clone(), "bad number", "Parse error"},
        {"method, empty name", CMethodNotImplementedError(String(""), nullptr, nullptr).clone(),
         "Method not implemented (): unspecified method.", "Object error"},
        {"method, named", CMethodNotImplementedError(String("read"), nullptr, &typeid(CThing)).clone(),
         "Method not implemented (" + description + "): read.", "Object error"},
        {"invalid state", CInvalidObjectStateError(String("closed"), nullptr, &typeid(CThing)).clone(),
         "The object is in an invalid state (" + description + "): closed.", "Object error"},
        {"end of enum", CEndOfEnumError(nullptr, nullptr).clone(),
         "The object is in an invalid state (): end of enumeration already reached.", "Object error"},
        {"invalid arg, empty", CInvalidArgError(String("count < 0"), String(""), nullptr, nullptr).clone(),
         "An invalid argument was passed to method 'unspecified method' of '': count < 0", "Object error"},
        {"invalid arg, named", CInvalidArgError(String(""), String("seek"), nullptr, &typeid(CThing)).clone(),
         "An invalid argument was passed to method 'seek' of '" + description + "': unspecified argument",
         "Object error"},
        {"no such object", CNoSuchObjectError().clone(), "No such object.", "Error"},
        {"no such object, text", CNoSuchObjectError(String("gone")).clone(), "gone", "Error"},
        {"stream closed", CStreamClosedError().clone(), "The stream has been closed.", "Error"},
        {"end of stream", CEndOfStreamError().clone(), "Unexpected end of data stream.", "Error"},
        {"file not found", CFileNotFoundError().clone(), "The file was not found.", "Error"},
        {"uri type", CURITypeNotSupportedError().clone(), "This type URI is not supported.", "Error"},
        {"uri, no uri", CURIError(String("at %URI%"), nullptr).clone(), "at <uri unknown>", "Error"},
        {"uri, null text", CURIError(String(null), nullptr).clone(), "Unspecified error", "Error"},
        {"wave, named code", media::win32::CWaveDeviceError(32, String("Could not open wave device")).clone(),
         "WAVERR_BADFORMAT", "Could not open wave device"},
        {"wave, other code", media::win32::CWaveDeviceError(99, String("x")).clone(), "Unknown errorcode: 99",
         "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(*c.error), c.expected) << c.label;
        EXPECT_EQ(utf8(c.error->getType()), c.type) << c.label;
    }
}

TEST_F(URIErrorTest, TextsNameTheURI)
{
    // The URI's own text contains the placeholder, which shows that a replacement is not scanned
    // again: the inner %URI% comes out unchanged.
    P<IURI> uri = createObject<CTestURI>("a%URI%.txt");
    EXPECT_EQ(textOf(CURIError(String("bad %URI%"), uri.get())), "bad /files/a%URI%.txt");
    // The path is put in after the lookup and not searched for placeholders.
    EXPECT_EQ(textOf(CFileNotFoundError(uri.get())), "The file '/files/a%URI%.txt' was not found.");
    // From here on the URI is printed as it is, without the path conversion, so the prefix is
    // missing.
    EXPECT_EQ(textOf(CURITypeNotSupportedError(uri.get())),
              "This type of URI ('a%URI%.txt') is not supported.");
    EXPECT_EQ(textOf(CStreamClosedError(uri)), "The stream has been closed (uri: 'a%URI%.txt').");
    EXPECT_EQ(textOf(CEndOfStreamError(uri.get())), "Unexpected end of data stream (uri: 'a%URI%.txt').");
}

TEST_F(URIErrorTest, KeepsItsOwnCopyOfTheURI)
{
    P<IURI> uri = createObject<CTestURI>("x");
    CFileError error(String("e"), uri.get());
    P<IURI> kept = error.getURI();
    ASSERT_TRUE(kept);
    // The error clones the URI it is given, so its copy is a different object from the caller's.
    EXPECT_NE(kept.get(), uri.get());
    // Without a URI there is nothing to clone, and the getter returns null.
    EXPECT_FALSE(CFileError(String("e"), nullptr).getURI());
}

// Copying through the base class must keep the derived class and its extra fields. Otherwise a
// stored error would lose its object and method name.
TEST(ErrorClassTest, CloneCopiesTheMostDerivedClass)
{
    P<CThing> thing = createObject<CThing>();
    CInvalidArgError error(String("arg"), String("method"), thing.get(), nullptr);
    P<CException> copy = error.clone();
    auto* typed = dynamic_cast<CInvalidArgError*>(copy.get());
    ASSERT_NE(typed, nullptr);
    // The new object starts with a single reference, the one held by the returned pointer.
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(std::string(copy->what()), std::string(error.what()));
    EXPECT_EQ(typed->getObject(), static_cast<IBase*>(thing.get()));
    EXPECT_EQ(utf8(typed->getMethodName()), "method");

    media::win32::CWaveDeviceError wave(String("text"), String("type"));
    P<CException> waveCopy = wave.clone();
    const CException& waveCopied = *waveCopy;
    // The copy of a wave device error made from two texts is a plain CError, with the same text
    // and type. Code that catches or casts such a copy cannot rely on the wave class.
    EXPECT_EQ(typeid(waveCopied), typeid(CError));
    EXPECT_EQ(std::string(waveCopy->what()), "text");
    EXPECT_EQ(utf8(waveCopy->getType()), "type");
}

// The result of what() is valid only until the next conversion on the same thread. UTF-16 texts
// are used because they must be converted into the buffer, whereas code page text can be returned
// in place.
TEST(ErrorClassTest, WhatSharesOneBufferPerThread)
{
    CError first(String(u"first"), String(null));
    CError second(String(u"other"), String(null));
    const char* a = first.what();
    EXPECT_STREQ(a, "first");
    const char* b = second.what();
    EXPECT_EQ(a, b);
    // The first pointer now reads the second error's text, since both calls wrote to the same
    // buffer.
    EXPECT_STREQ(a, "other");

    // Another thread has its own buffer.
    std::string onThread;
    // The result is copied into a string inside the thread, whose buffer must not be read after
    // the thread ends. The join makes the copy complete before it is checked.
    std::thread([&] { onThread = first.what(); }).join();
    EXPECT_EQ(onThread, "first");
    EXPECT_STREQ(b, "other");
}

// Text that is already narrow and ends in a zero needs no conversion, so what() returns the
// string's own data. The pointer then depends on that string and not on the thread's buffer.
TEST(ErrorClassTest, WhatReturnsCodePageTextItself)
{
    String text = String::fromCodePage("in place", -1);
    // Required for returning the data directly, so the test stops here if it does not hold.
    ASSERT_TRUE(text->isZeroTerminated());
    CError error(text, String(null));
    EXPECT_EQ(error.what(), static_cast<const char*>(text->getData()));
}

TEST(ErrorClassTest, KeyedTextsGoThroughTheLocalizer)
{
    // Keys without a translation return the default text they came with, which keeps the other
    // messages in English.
    LocalizeFunction previous =
        setLocalizeFunction([](const String& key, const String& defaultText) -> String {
            if (key->equalsAt("orvo.CFileNotFoundError.GeneralDesc", 0)) {
                return String("Datei fehlt.");
            }
            if (key->equalsAt("orvo.CEndOfEnumError.desc", 0)) {
                return String("zu Ende");
            }
            return defaultText;
        });
    EXPECT_EQ(textOf(CFileNotFoundError()), "Datei fehlt.");
    // Only the inner reason has a translation here. The sentence around it has its own key and
    // stays at its default.
    EXPECT_EQ(textOf(CEndOfEnumError(nullptr, nullptr)), "The object is in an invalid state (): zu Ende.");
    EXPECT_EQ(textOf(CNoSuchObjectError()), "No such object.");
    // A failed EXPECT does not leave the test, so the previous function is restored even then. The
    // last check shows that the text is looked up for each new error.
    setLocalizeFunction(previous);
    EXPECT_EQ(textOf(CFileNotFoundError()), "The file was not found.");
}
