// The engine's error: code names, and what it captures of a graph.

#include "WemTestSupport.h"

#include "wem/Error.h"

#include <gtest/gtest.h>

namespace {

// Pins down what wem::CError tells its catcher: the name for each numeric code, the message, and
// the graph's XML and log. Codes outside the table, such as 6 or -2, give an empty name. When a
// graph is passed, its texts are taken at construction, so later changes to the graph don't reach
// the error or its copies.
TEST(EngineError, CodeNames)
{
    const std::pair<int, const char*> names[] = {
        {-1, "NoError"},
        {0, "CantCreateContext"},
        {1, "CouldNotBuildGraph"},
        {2, "VantelDllError"},
        {3, "SlaveError"},
        {4, "UnknownFormat"},
        {5, "JUXGraphError"},
        {6, ""},
        {-2, ""},
        {1000, ""},
    };
    for (const auto& [code, name] : names) {
        wem::CError e(code, "m");
        EXPECT_STREQ(e.getCodeName(), name) << code;
        EXPECT_EQ(e.getCode(), code);
    }
}

TEST(EngineError, WithoutAGraphTheTextsAreEmpty)
{
    wem::CError e(1, "Could not add statusnode");
    EXPECT_STREQ(e.getMessage(), "Could not add statusnode");
    // EXPECT_STREQ tells a null pointer from an empty string, so both getters must return a real,
    // empty text here.
    EXPECT_STREQ(e.getGraphXml(), "");
    EXPECT_STREQ(e.getLog(), "");
}

TEST(EngineError, CapturesTheGraphAsItWasAndCopiesByValue)
{
    juxtest::Context context;
    juxtest::Held<JUXGraph> graph(jux_newGraph(context, JUX_GRAPH_ENCODING));
    jux_graphDirectCreateNode(graph, "framerateconvert", nullptr);
    jux_graphCreateConnection(graph, 0, 0); // fails: a line in the log
    auto make = [&]() -> wem::CError { return wem::CError(5, "Error during ffmpeg-encode", graph); };
    wem::CError original = make();
    jux_graphDirectCreateNode(graph, "ffmpeg05.encoder", nullptr); // after the capture
    wem::CError copy = original;
    const wem::IError& e = copy;
    std::string xml = e.getGraphXml();
    EXPECT_NE(xml.find("type=\"framerateconvert\""), std::string::npos);
    EXPECT_EQ(xml.find("ffmpeg05.encoder"), std::string::npos);
    std::string log = e.getLog();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // error's log begins with the context's whole log.
    EXPECT_EQ(log.rfind(context.log(), 0), 0u) << "the log comes first";
    EXPECT_NE(log.find("<table>"), std::string::npos) << "then the status table";
    EXPECT_GT(log.size(), context.log().size());
    try {
        // Throwing makes another copy, which must still match the interface handler and hold the
        // same XML.
        throw copy;
    } catch (const wem::IError& caught) {
        EXPECT_EQ(caught.getCode(), 5);
        EXPECT_STREQ(caught.getGraphXml(), xml.c_str());
    }
}

} // namespace
