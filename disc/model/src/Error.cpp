/*
 * Turns exceptions of several libraries into one record made of a type name, a report text and an
 * extra text. Each constructor reads one error class and mostly appends label and value pairs
 * through add, after the helpers have widened the strings to UTF-16. recordCurrentException
 * rethrows the exception being handled and picks the constructor by its class.
 */
#include "tovrin/data/Error.h"

#include "halv/Error.h"
#include "orvo/Exceptions.h"
#include "orvo/String.h"
#include "vantel/Error.h"
#include "vantel/wx/VantelError.h"
#include "wem/Error.h"
#include "yrk/filesystem/Error.h"

#include <cstdint>
#include <string>

namespace tovrin::data {

namespace {

std::u16string fromUtf16(const orvo::String& text)
{
    // The local keeps the converted string alive while its units are copied.
    const orvo::String wide = text.toUTF16();
    const auto* units = static_cast<const char16_t*>(wide->getData());
    const int bytes = wide->getDataSize();
    // The size counts bytes, so 10 bytes make 5 units; a null pointer or a size of 0 gives an
    // empty string.
    return units && bytes > 0 ? std::u16string(units, static_cast<std::size_t>(bytes) / sizeof(char16_t))
                              : std::u16string();
}

std::u16string fromUtf8(const char* text)
{
    return text ? fromUtf16(orvo::String::fromUTF8(text, -1)) : std::u16string();
}

std::u16string fromLatin1(const char* text)
{
    std::u16string wide;
    for (const char* c = text; c && *c; ++c) {
        // Through unsigned char first: where char is signed, byte 0xE9 would otherwise widen to
        // 0xFFE9 instead of 0x00E9.
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

std::u16string number(std::int32_t value)
{
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so each char widens to the same character.
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

CError::CError(std::u16string type) : m_type(std::move(type)) {}

CError::CError(const vantel::wx::handler::CVantelError& error) : m_type(u"CVantelError")
{
    // The wrapper's code is recorded as a fixed 0; the code of an included error follows further
    // down.
    add(u"e.getCode()", number(0));
    add(u"e.getWhat()", fromUtf8(error.getWhat()));
    add(u"e.getString()", fromUtf8(error.getMessage()));
    add(u"e.getXML()", fromUtf8(error.getXML()));
    if (const vantel::IError* included = error.getError().get()) {
        m_report += u"CVantelError included vantel::IError\n";
        add(u"pError->getCode()", number(included->getCode()));
        add(u"pError->getString()", fromUtf8(included->getString()));
        add(u"pError->getWhat()", fromUtf8(included->getWhat()));
        add(u"pError->getAdditionalCode()", number(included->getAdditionalCode()));
        add(u"pError->getXML()", fromUtf8(included->getXML()));
    }
}

CError::CError(const vantel::IError& error) : m_type(u"vantel::IError")
{
    add(u"e.getCode()", number(error.getCode()));
    add(u"e.getString()", fromUtf8(error.getString()));
    add(u"e.getWhat()", fromUtf8(error.getWhat()));
    add(u"e.getAdditionalCode()", number(error.getAdditionalCode()));
    add(u"e.getXML()", fromUtf8(error.getXML()));
}

CError::CError(const halv::IError& error) : m_type(u"halv::IError")
{
    add(u"e.getCode()", number(error.getCode()));
    add(u"e.getString()", fromUtf8(error.getString()));
    add(u"e.getWhat()", fromUtf8(error.getWhat()));
    add(u"e.getXML()", fromUtf8(error.getXML()));
}

CError::CError(const wem::IError& error) : m_type(u"qorm::IError")
{
    // The labels are the record's own; the engine's error gives the values
    // in this order.
    add(u"e.getErrorCode()", number(error.getCode()));
    add(u"e.getErrorString()", fromUtf8(error.getMessage()));
    add(u"e.getAdditionalErrorString()", fromUtf8(error.getCodeName()));
    add(u"e.getJuxLog()", fromUtf8(error.getLog()));
    add(u"e.getGraphXml()", fromUtf8(error.getGraphXml()));
}

// Type and text are taken as they are, without labels, and the infile id goes to the extra text.
CError::CError(const yrk::filesystem::CEncodeError& error)
    : m_type(fromUtf16(error.getType())), m_report(fromUtf16(error.getText())),
      m_extra(fromUtf16(error.getInfileId()))
{
}

CError::CError(const orvo::CException& error) : m_type(u"orvo::CError")
{
    add(u"pErr->getType()", fromUtf16(error.getType()));
    add(u"pErr->getText()", fromUtf16(error.getText()));
    // An encode error can arrive here through a base reference; the cast still finds its infile
    // id.
    if (const auto* encode = orvo::dynamicCast<yrk::filesystem::CEncodeError>(&error)) {
        m_extra = fromUtf16(encode->getInfileId());
    }
}

CError::CError(const std::exception& error) : m_type(u"std::exception")
{
    // A null what() leaves the report empty.
    if (const char* what = error.what()) {
        add(u"pErr->what()", fromLatin1(what));
    }
}

// Label and value each end with a line break, so code 5 gives "e.getCode()", then "5". An empty
// value still leaves its blank line, which keeps the pairs aligned.
void CError::add(const char16_t* label, const std::u16string& value)
{
    m_report += label;
    m_report += u'\n';
    m_report += value;
    m_report += u'\n';
}

// Call it only while an exception is being handled: a bare throw without one ends the process
// through std::terminate.
CError recordCurrentException()
{
    try {
        throw;
    } catch (const vantel::wx::handler::CVantelError& e) {
        return CError(e);
    } catch (const vantel::IError& e) {
        return CError(e);
    } catch (const halv::IError& e) {
        return CError(e);
    } catch (const wem::IError& e) {
        return CError(e);
    } catch (const yrk::filesystem::CEncodeError& e) {
        return CError(e);
    } catch (const orvo::CError& e) {
        return CError(static_cast<const orvo::CException&>(e));
    } catch (const orvo::CException& e) {
        return CError(e);
    } catch (const std::exception& e) {
        return CError(e);
    } catch (...) {
        return CError(std::u16string(u"unknown exception"));
    }
}

} // namespace tovrin::data
