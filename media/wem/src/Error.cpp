/*
 * Builds the exception for failed encodes, gathering the graph's XML, its context's log and its
 * status table while the graph still exists, and maps error codes to names.
 */
#include "wem/Error.h"

#include "wem/JuxHandle.h"

namespace wem {

CError::CError(std::int32_t code, std::string message, JUXGraph* graph) : m_code(code), m_message(std::move(message))
{
    // Without a graph only the code and message are set.
    if (!graph) {
        return;
    }
    JuxHandle<JUXString> xml(jux_graphToXMLString(graph));
    if (const char* text = xml ? jux_stringGetValue(xml) : nullptr) {
        m_graphXml = text;
    }
    JUXContext* context = jux_objectGetContext(graph);
    // Each handle is empty when the step before it gave nothing, so a missing context or log just
    // leaves that text out.
    JuxHandle<JUXLog> log(context ? jux_getLog(context) : nullptr);
    JuxHandle<JUXString> logText(log ? jux_logGetText(log) : nullptr);
    if (const char* text = logText ? jux_stringGetValue(logText) : nullptr) {
        m_log = text;
    }
    JuxHandle<JUXTable> status(jux_graphGetStatusTable(graph));
    if (status) {
        JuxHandle<JUXString> statusXml(jux_tableToXMLString(context, status));
        if (const char* text = statusXml ? jux_stringGetValue(statusXml) : nullptr) {
            // The status XML goes straight behind the log text, or stands alone when there is no
            // log.
            m_log += text;
        }
    }
}

const char* CError::getCodeName() const
{
    return codeName(m_code);
}

const char* CError::codeName(std::int32_t code)
{
    switch (code) {
    case kNoError:
        return "NoError";
    case kCantCreateContext:
        return "CantCreateContext";
    case kCouldNotBuildGraph:
        return "CouldNotBuildGraph";
    case kVantelDllError:
        return "VantelDllError";
    case kSlaveError:
        return "SlaveError";
    case kUnknownFormat:
        return "UnknownFormat";
    case kJUXGraphError:
        return "JUXGraphError";
    // An unknown code gives an empty string, not null.
    default:
        return "";
    }
}

} // namespace wem
