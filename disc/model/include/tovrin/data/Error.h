#pragma once

// The record that disc-model work on a worker thread makes of a caught
// error, so that nothing crosses the thread's edge: the name of the error
// kind, a report of what the error object told (lines "label\nvalue\n") and
// one extra text, the failed infile's id where the error names one.
//
// Narrow texts of the error objects are read as UTF-8 (null as empty),
// numbers as "%d", framework strings through their UTF-16 form, the text of
// a standard exception as Latin-1.

#include <exception>
#include <string>

namespace halv {
class IError;
}
namespace orvo {
class CException;
}
namespace vantel {
class IError;
}
namespace vantel::wx::handler {
class CVantelError;
}
namespace wem {
class IError;
}
namespace yrk::filesystem {
class CEncodeError;
}

namespace tovrin::data {

class CError : public std::exception {
public:
    // Everything empty.
    CError() = default;
    // The type only ("unknown exception").
    explicit CError(std::u16string type);
    // "CVantelError": code (0), what, string, XML, then the included
    // plug-in error's entries when there is one.
    explicit CError(const vantel::wx::handler::CVantelError& error);
    // "vantel::IError": code, string, what, additional code, XML.
    explicit CError(const vantel::IError& error);
    // "halv::IError": code, string, what, XML.
    explicit CError(const halv::IError& error);
    // "qorm::IError": code, message, code name, log, graph XML.
    explicit CError(const wem::IError& error);
    // The error's type; its text as the report; its infile id as extra.
    explicit CError(const yrk::filesystem::CEncodeError& error);
    // "orvo::CError": type and text; the infile id as extra when the error
    // is an encode error too.
    explicit CError(const orvo::CException& error);
    // "std::exception": its text, or no report when the text is null.
    explicit CError(const std::exception& error);

    const std::u16string& getType() const { return m_type; }
    const std::u16string& getReport() const { return m_report; }
    const std::u16string& getExtra() const { return m_extra; }

private:
    void add(const char16_t* label, const std::u16string& value);

    std::u16string m_type;
    std::u16string m_report;
    std::u16string m_extra;
};

// The record of the exception being handled: rethrows it and catches, in
// this order, CVantelError, vantel::IError, halv::IError, wem::IError,
// CEncodeError, orvo::CError, orvo::CException, std::exception and anything
// else ("unknown exception"). Call it from a catch (...) block only.
CError recordCurrentException();

} // namespace tovrin::data
