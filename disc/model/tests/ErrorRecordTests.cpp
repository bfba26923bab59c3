// The error record of disc-model workers: the constructors' reports, and the
// one catch helper's order.

#include "tovrin/data/Error.h"

#include "halv/Error.h"
#include "orvo/Exceptions.h"
#include "vantel/Error.h"
#include "vantel/wx/VantelError.h"
#include "wem/Error.h"
#include "yrk/filesystem/Error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using tovrin::data::CError;
using tovrin::data::recordCurrentException;

// Makes UTF-16 reports comparable with plain char literals. ASCII passes through and any other
// unit turns into '#', so "é" gives one '#' and a character stored as a surrogate pair gives two.
std::string narrow(const std::u16string& text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(unit < 0x80 ? static_cast<char>(unit) : '#');
    }
    return bytes;
}

// getWhat and getXML always return null, and getString does so unless a text is given, which lets
// the tests see how a record handles missing texts. The text is held as a bare pointer, so callers
// pass string literals.
class CPluginErrorStub : public orvo::CObject, public vantel::IError {
public:
    CPluginErrorStub(std::int32_t code, std::int32_t additional, const char* text = nullptr)
        : m_code(code), m_additional(additional), m_text(text)
    {
    }
    std::int32_t getCode() const override { return m_code; }
    const char* getString() const override { return m_text; }
    const char* getWhat() const override { return nullptr; }
    std::int32_t getAdditionalCode() const override { return m_additional; }
    const char* getXML() const override { return nullptr; }

private:
    std::int32_t m_code;
    std::int32_t m_additional;
    const char* m_text;
};

class CNullWhat : public std::exception {
public:
    const char* what() const noexcept override { return nullptr; }
};

// The error has to be in flight, since recordCurrentException looks at the exception being
// handled. The throw copies by the static type E, so each test must pass its error as the type it
// wants caught.
template <class E> CError recordOf(const E& error)
{
    try {
        throw error;
    } catch (...) {
        return recordCurrentException();
    }
}

TEST(ErrorRecord, DefaultAndTextRecords)
{
    const CError empty;
    EXPECT_TRUE(empty.getType().empty());
    EXPECT_TRUE(empty.getReport().empty());
    EXPECT_TRUE(empty.getExtra().empty());

    // An int matches none of the known error classes, so it shows the fallback record.
    const CError unknown = recordOf(42);
    EXPECT_EQ(unknown.getType(), u"unknown exception");
    EXPECT_TRUE(unknown.getReport().empty());
}

TEST(ErrorRecord, StandardExceptions)
{
    // A null what() leaves the report empty, without even the label line that a real text gets.
    const CError nullText = recordOf(CNullWhat());
    EXPECT_EQ(nullText.getType(), u"std::exception");
    EXPECT_TRUE(nullText.getReport().empty());

    // The text is Latin-1: the byte 0xE9 is "é".
    const CError latin = recordOf(std::runtime_error("caf\xE9"));
    EXPECT_EQ(latin.getType(), u"std::exception");
    EXPECT_EQ(latin.getReport(), u"pErr->what()\ncaf\u00E9\n");
}

TEST(ErrorRecord, PluginErrorReportsTenLines)
{
    const orvo::P<vantel::IError> error = orvo::createObject<CPluginErrorStub>(3, 7);
    const CError record(*error);
    EXPECT_EQ(record.getType(), u"vantel::IError");
    // Five getters give a label line and a value line each; the null texts become empty lines, so
    // the count stays at ten.
    EXPECT_EQ(narrow(record.getReport()),
              "e.getCode()\n3\ne.getString()\n\ne.getWhat()\n\ne.getAdditionalCode()\n7\ne.getXML()\n\n");
    EXPECT_TRUE(record.getExtra().empty());
}

TEST(ErrorRecord, HandlerErrorWithAndWithoutItsPluginError)
{
    const CError plain = recordOf(vantel::wx::handler::CVantelError(nullptr, "no plug-in"));
    EXPECT_EQ(plain.getType(), u"CVantelError");
    EXPECT_EQ(narrow(plain.getReport()),
              "e.getCode()\n0\ne.getWhat()\n\ne.getString()\nno plug-in\ne.getXML()\n\n");

    // The text is UTF-8 here: the bytes C3 A9 come out as the single character é. Latin-1, as used
    // for standard exceptions, would give two characters.
    const orvo::P<vantel::IError> inner = orvo::createObject<CPluginErrorStub>(5, 2, "bad \xC3\xA9");
    const CError nested = recordOf(vantel::wx::handler::CVantelError(inner));
    EXPECT_EQ(nested.getType(), u"CVantelError");
    // The inner error's text also fills the outer getString line, while the outer code stays 0
    // although the inner one is 5.
    EXPECT_EQ(nested.getReport(),
              u"e.getCode()\n0\ne.getWhat()\n\ne.getString()\nbad \u00E9\ne.getXML()\n\n"
              u"CVantelError included vantel::IError\n"
              u"pError->getCode()\n5\npError->getString()\nbad \u00E9\npError->getWhat()\n\n"
              u"pError->getAdditionalCode()\n2\npError->getXML()\n\n");
}

TEST(ErrorRecord, ApplicationAndEngineErrors)
{
    halv::CError application(halv::CError::kXMLError, "broken page");
    const CError fromApplication(static_cast<const halv::IError&>(application));
    EXPECT_EQ(fromApplication.getType(), u"halv::IError");
    EXPECT_EQ(narrow(fromApplication.getReport()),
              std::string("e.getCode()\n7\ne.getString()\nbroken page\ne.getWhat()\n") +
                  halv::CError::kindName(halv::CError::kXMLError) + "\ne.getXML()\n\n");

    // The thrown class is wem::CError, yet the record carries the interface name qorm::IError.
    const CError engine = recordOf(wem::CError(wem::CError::kSlaveError, "slave stopped"));
    EXPECT_EQ(engine.getType(), u"qorm::IError");
    EXPECT_EQ(narrow(engine.getReport()),
              std::string(
                  "e.getErrorCode()\n3\ne.getErrorString()\nslave stopped\ne.getAdditionalErrorString()\n") +
                  wem::CError::codeName(wem::CError::kSlaveError) + "\ne.getJuxLog()\n\ne.getGraphXml()\n\n");
}

TEST(ErrorRecord, FrameworkAndEncodeErrors)
{
    const CError framework = recordOf(orvo::CError(u"disk full", u"IOError"));
    EXPECT_EQ(framework.getType(), u"orvo::CError");
    EXPECT_EQ(framework.getReport(), u"pErr->getType()\nIOError\npErr->getText()\ndisk full\n");
    EXPECT_TRUE(framework.getExtra().empty());

    const CError exception = recordOf(orvo::CException(u"odd", u"Kind"));
    // A CException gets the same type name as a CError; its own kind shows only in the report.
    EXPECT_EQ(exception.getType(), u"orvo::CError");
    EXPECT_EQ(exception.getReport(), u"pErr->getType()\nKind\npErr->getText()\nodd\n");

    const yrk::filesystem::CEncodeError encode(u"encoder failed", u"movie3", u"EncodeError");
    const CError caught = recordOf(encode);
    // Through the helper, an encode error puts its own type, text and second argument straight
    // into the three fields. Were it handled as a general framework error, the type would be
    // orvo::CError, as the last check shows.
    EXPECT_EQ(caught.getType(), u"EncodeError");
    EXPECT_EQ(caught.getReport(), u"encoder failed");
    EXPECT_EQ(caught.getExtra(), u"movie3");

    // Handed on as a plain framework error, the type query still finds it.
    const CError asFramework(static_cast<const orvo::CException&>(encode));
    EXPECT_EQ(asFramework.getType(), u"orvo::CError");
    EXPECT_EQ(asFramework.getExtra(), u"movie3");
}

TEST(ErrorRecord, CopiesKeepTheTexts)
{
    const CError source = recordOf(orvo::CError(u"x", u"T"));
    CError target;
    target = source;
    EXPECT_EQ(target.getType(), source.getType());
    EXPECT_EQ(target.getReport(), source.getReport());
    // Copying from target rather than source also tests that an assigned record can itself be
    // copied.
    const CError copy(target);
    EXPECT_EQ(copy.getReport(), source.getReport());
}

} // namespace
