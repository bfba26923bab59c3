/*
 * Makes each HTTP test independent of the environment it runs in and of the test before it. SetUp
 * saves and unsets the proxy variables, empties the shared log and installs captureLog; TearDown
 * puts the variables back and removes the hook. A derived fixture that overrides either one has to
 * call this version too. The log lines live in globals behind a mutex because captureLog is a free
 * function and has no fixture to write to.
 */
#pragma once

// Shared parts of the HTTP and TLS tests: a fixture that clears the proxy
// variables, restores the time-outs and captures the network log, and
// helpers that read a stream to its end.

#include "orvo/Exceptions.h"
#include "orvo/URI.h"
#include "orvo/net/CHTTPInStream.h"
#include "orvo/net/NetLog.h"
#include "orvo/net/Timeouts.h"
#include "testsupport/StringText.h"

#include <gtest/gtest.h>
#include <nettest/HttpTestServer.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httptest {

inline orvo::P<orvo::IURI> uri(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

inline std::mutex logMutex;
inline std::vector<std::string> logLines;

inline void captureLog(const orvo::String& text)
{
    std::lock_guard lock(logMutex);
    logLines.push_back(testsupport::utf8(text));
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kProxyVariables) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // TearDown unsets the first and restores the second.
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        orvo::net::setNetLogFunction(&captureLog);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        orvo::net::setNetLogFunction(nullptr);
        orvo::net::setDefaultTimeouts(orvo::net::STimeouts{}.connectMillis,
                                      orvo::net::STimeouts{}.transferMillis);
    }

    static std::vector<std::string> log()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    // The body through CHTTPInStream::read in blocks of `block` bytes.
    static std::string readAll(orvo::IInStream* stream, int block = 16384)
    {
        std::string body;
        std::vector<char> buffer(static_cast<std::size_t>(block));
        for (;;) {
            const std::int32_t got = stream->read(buffer.data(), block);
            body.append(buffer.data(), static_cast<std::size_t>(got));
            // A read shorter than the block counts as the end, so the stream must fill every block
            // but the last. A body of 40000 bytes comes as 16384, 16384 and 7232; one of exactly
            // 16384 takes a second read that returns 0.
            if (got < block) {
                return body;
            }
        }
    }
    static std::string fetch(const std::string& url)
    {
        orvo::P<orvo::net::CHTTPInStream> stream =
            orvo::createObject<orvo::net::CHTTPInStream>(uri(url).get());
        return readAll(stream.get());
    }
    // The text of the error that `run` throws; empty when none.
    template <class Error> static std::string errorText(const std::function<void()>& run)
    {
        // Other exception types pass through to the test. An Error with an empty text looks the
        // same as no error.
        try {
            run();
        } catch (const Error& error) {
            return testsupport::utf8(error.getText());
        }
        return std::string();
    }

private:
    static constexpr const char* kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                                      "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace httptest
