#pragma once

// The encoding engine's error: a code with its name, a message and, when a
// graph failed, the graph's XML and the framework's log followed by the
// graph's status table as XML. Thrown and copied by value, caught through
// IError. Texts are 8-bit (UTF-8) and live as long as the error.

#include <cstdint>
#include <string>

struct JUXGraph;

namespace wem {

class IError {
public:
    virtual ~IError() = default;
    // The code's name ("JUXGraphError"), empty for a code outside -1..5.
    virtual const char* getCodeName() const = 0;
    virtual const char* getMessage() const = 0;
    virtual const char* getGraphXml() const = 0;
    virtual const char* getLog() const = 0;
    virtual std::int32_t getCode() const = 0;
};

class CError : public IError {
public:
    enum Code : std::int32_t {
        kNoError = -1,
        kCantCreateContext = 0,
        kCouldNotBuildGraph = 1,
        kVantelDllError = 2,
        kSlaveError = 3,
        kUnknownFormat = 4,
        kJUXGraphError = 5,
    };

    // Captures the graph's XML, its context's log and its status table now,
    // so the texts show the graph as it is at the failure. Without a graph
    // both stay empty. The graph stays the caller's.
    CError(std::int32_t code, std::string message, JUXGraph* graph = nullptr);

    const char* getCodeName() const override;
    const char* getMessage() const override { return m_message.c_str(); }
    const char* getGraphXml() const override { return m_graphXml.c_str(); }
    const char* getLog() const override { return m_log.c_str(); }
    std::int32_t getCode() const override { return m_code; }

    // The name of a code, empty when it has none.
    static const char* codeName(std::int32_t code);

private:
    std::int32_t m_code;
    std::string m_message;
    std::string m_graphXml;
    std::string m_log;
};

} // namespace wem
