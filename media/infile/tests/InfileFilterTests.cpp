/*
 * Checks how filters and their parameters are written to XML and read back. Most tests build a
 * filter or parse one from a short text, then compare the printed form byte for byte, which also
 * pins the order of attributes and parameters. The remaining checks look at single parameters
 * through a typed cast, and at the factory that maps an element name to a parameter object.
 */
#include "InfileTestSupport.h"

#include "orvo/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace vantel::infilexml;
using namespace mediatest;
using orvo::P;
using orvo::String;

P<CFilter> readFilter(const std::string& text)
{
    P<CFilter> filter = newFilter(0, "");
    // The parsed document is a temporary that lives until this statement ends, so the element is
    // valid during the read but not after it. The filter must not keep pointers into it.
    filter->read(parseElement(text).element);
    return filter;
}

// Gives null when the parameter has another type than T. The raw pointer is only good while the
// filter holds the parameter.
template <class T> T* paramAt(const P<CFilter>& filter, int index)
{
    return orvo::dynamicCast<T>(filter->getParam(index).get());
}

TEST(InfileFilters, FixedKinds)
{
    P<CAuthoringFilter> authoring = newAuthoringFilter(3);
    EXPECT_EQ(print(*authoring, "filter"),
              "<filter duration=\"3\" src=\"authoringfilter/filter_authoring.filter\">\n"
              "\t<string name=\"skinpath\" value=\"\" />\n"
              "\t<passthrough name=\"plugindata\" />\n"
              "\t<boolean name=\"noalpha\" value=\"0\" />\n"
              "</filter>\n");
    // Both setters change parameters that the filter already has: the order stays skinpath,
    // plugindata, noalpha, and only the values differ from the first print.
    authoring->setNoAlpha(true);
    authoring->setPluginData("<graphicdocument/>");
    EXPECT_EQ(print(*authoring, "filter"),
              "<filter duration=\"3\" src=\"authoringfilter/filter_authoring.filter\">\n"
              "\t<string name=\"skinpath\" value=\"\" />\n"
              "\t<passthrough name=\"plugindata\">&lt;graphicdocument/&gt;</passthrough>\n"
              "\t<boolean name=\"noalpha\" value=\"1\" />\n"
              "</filter>\n");

    // A negative duration becomes 0 for a subtitle filter, whereas the black frame filter below
    // keeps its -2.
    EXPECT_EQ(newSubtitleFilter(-1)->getDuration(), 0);
    EXPECT_EQ(newSubtitleFilter(2.5)->getDuration(), 2.5);
    EXPECT_EQ(print(*newSubtitleFilter(-1), "filter"),
              "<filter duration=\"0\" src=\"subtitlefilter/filter_subtitle.filter\">\n"
              "\t<passthrough name=\"plugindata\" />\n"
              "</filter>\n");
    EXPECT_EQ(print(*newBlackFrameFilter(-2), "filter"),
              "<filter duration=\"-2\" src=\"blackframefilter/filter_blackframe.filter\" />\n");
    EXPECT_EQ(print(*newMergeFilter(1), "filter"),
              "<filter duration=\"1\" src=\"mergefilter/filter_merge.filter\" />\n");

    // Read back, a fixed kind is a plain filter with the same parameters.
    P<CTrack> track = newTrack(0, 0, 3);
    track->setItem(authoring.get());
    P<CTrack> back = newTrack(0, 0, 0);
    back->read(parseElement(print(*track, "track")).element);
    auto* filter = orvo::dynamicCast<CFilter>(back->getItem().get());
    ASSERT_NE(filter, nullptr);
    // The element name "filter" says nothing about the special kind, so the reader makes a plain
    // CFilter and the cast to the derived class gives null. The printed texts still agree, since
    // the three parameters carry everything that is written.
    EXPECT_EQ(orvo::dynamicCast<CAuthoringFilter>(filter), nullptr);
    EXPECT_EQ(filter->getParamCount(), 3);
    EXPECT_EQ(print(*filter, "filter"), print(*authoring, "filter"));
}

TEST(InfileFilters, BooleanTexts)
{
    // A "boolean" element accepts 1 and 0 as well as true and false, and goes on writing in the
    // style it read: after "false" it writes "true", after "0" it writes "1". Unknown texts such
    // as "yes" or "TRUE" read as false and leave the digit style. A "bool" element also reads "1"
    // as true but writes the word.
    const struct {
        const char* element;
        const char* value; // null: no attribute
        bool expected;
        const char* writtenTrue;
    } cases[] = {
        {"boolean", "1", true, "1"},         {"boolean", "0", false, "1"},
        {"boolean", "yes", false, "1"},      {"boolean", "true", true, "true"},
        {"boolean", "false", false, "true"}, {"boolean", nullptr, false, "1"},
        {"boolean", "TRUE", false, "1"},     {"bool", "1", true, "true"},
        {"bool", "yes", false, "true"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("<filter><") + c.element + " name=\"b\"";
        if (c.value) {
            text += std::string(" value=\"") + c.value + "\"";
        }
        text += " /></filter>";
        P<CFilter> filter = readFilter(text);
        auto* param = paramAt<CBooleanParamBase>(filter, 0);
        ASSERT_NE(param, nullptr) << text;
        EXPECT_EQ(param->getValue(), c.expected) << text;
        // Setting true after the read shows which style was remembered, even for the rows that
        // read as false.
        param->setValue(true);
        EXPECT_EQ(print(*param, c.element),
                  std::string("<") + c.element + " name=\"b\" value=\"" + c.writtenTrue + "\" />\n")
            << text;
    }
}

TEST(InfileFilters, NumberAndTextParameters)
{
    // Each value tests one scan rule: "x" is no number, so g stays at 0; " -42px" skips the space
    // and stops at the p, giving -42; and 0.1234567 is rounded to six digits only when printed, as
    // 0.123457.
    P<CFilter> filter = readFilter("<filter duration=\"2\" src=\"fx/a.xml\">"
                                   "<float name=\"f\" value=\"0.1234567\"/>"
                                   "<float name=\"g\" value=\"x\"/>"
                                   "<integer name=\"i\" value=\" -42px\"/>"
                                   "<string name=\"s\" value=\"caf\xE9\"/>"
                                   "<uri name=\"u\" value=\"file:///K\xC3\xB6ln.jpg\"/>"
                                   "<string name=\"empty\"/>"
                                   "</filter>");
    ASSERT_EQ(filter->getParamCount(), 6);
    EXPECT_EQ(paramAt<CFloat>(filter, 1)->getValue(), 0);
    EXPECT_EQ(paramAt<CInteger>(filter, 2)->getValue(), -42);
    // A string parameter is read as Latin-1, so the byte E9 is one character, which is C3 A9 in
    // UTF-8. The uri parameter below is read as UTF-8, so its two bytes C3 B6 form one character.
    EXPECT_EQ(utf8Of(paramAt<CString>(filter, 3)->getValue()), "caf\xC3\xA9");
    EXPECT_EQ(utf8Of(paramAt<CUri>(filter, 4)->getValue()), "file:///K\xC3\xB6ln.jpg");
    EXPECT_TRUE(paramAt<CString>(filter, 5)->getValue()->isEmpty());
    // The euro sign has no Latin-1 byte, so it is printed as '?' in the name as well as in the
    // value.
    filter->addParam(newStringParam(fromUTF8("\xE2\x82\xAC"), fromUTF8("10 \xE2\x82\xAC")).get());
    EXPECT_EQ(print(*filter, "filter"), "<filter duration=\"2\" src=\"fx/a.xml\">\n"
                                        "\t<float name=\"f\" value=\"0.123457\" />\n"
                                        "\t<float name=\"g\" value=\"0\" />\n"
                                        "\t<integer name=\"i\" value=\"-42\" />\n"
                                        "\t<string name=\"s\" value=\"caf\xE9\" />\n"
                                        "\t<uri name=\"u\" value=\"file:///K\xC3\xB6ln.jpg\" />\n"
                                        "\t<string name=\"empty\" value=\"\" />\n"
                                        "\t<string name=\"?\" value=\"10 ?\" />\n"
                                        "</filter>\n");
}

TEST(InfileFilters, PassThroughRoundTripsMarkup)
{
    // The markup holds what could upset the surrounding XML: both kinds of quotes, an entity,
    // "]]>" and an unmatched end tag. It is stored as escaped text, so an existing "&amp;" turns
    // into "&amp;amp;" and comes back as "&amp;" after one round of unescaping.
    const String markup =
        fromUTF8("<graphicdocument a=\"1\" b='2'>&amp; \xC3\xA9 ]]> </x></graphicdocument>");
    P<CFilter> filter = newFilter(1, "f");
    filter->addParam(newPassThroughParam("plugindata", markup).get());
    const std::string text = print(*filter, "filter");
    EXPECT_EQ(
        text,
        "<filter duration=\"1\" src=\"f\">\n"
        "\t<passthrough name=\"plugindata\">&lt;graphicdocument a=&quot;1&quot; b=&apos;2&apos;&gt;&amp;amp; "
        "\xE9 ]]&gt; &lt;/x&gt;&lt;/graphicdocument&gt;</passthrough>\n"
        "</filter>\n");
    P<CFilter> back = readFilter(text);
    EXPECT_EQ(utf8Of(paramAt<CPassThrough>(back, 0)->getValue()), utf8Of(markup));
    EXPECT_TRUE(paramAt<CPassThrough>(readFilter("<filter><passthrough name=\"p\"/></filter>"), 0)
                    ->getValue()
                    ->isEmpty());
}

TEST(InfileFilters, UnknownParameterElement)
{
    P<CFilter> filter = newFilter(0, "");
    try {
        // Reading goes child by child: the first float is added, the color element throws, and the
        // last float is never reached. That is why one parameter remains afterwards.
        filter->read(
            parseElement("<filter><float name=\"a\" value=\"1\"/><color name=\"c\"/><float/></filter>")
                .element);
        FAIL() << "no error";
    } catch (const orvo::CError& error) {
        EXPECT_EQ(latin1Bytes(error.getText()), "unknown filter param type");
    }
    EXPECT_EQ(filter->getParamCount(), 1);
    const char* names[] = {"string", "passthrough", "boolean", "bool", "uri", "float", "integer"};
    for (const char* name : names) {
        // Each name must give an object that writes itself under the same name, so "bool" and
        // "boolean" stay distinct when a file is rewritten.
        EXPECT_EQ(latin1Bytes(createFilterParam(name)->getElementName()), name);
    }
    // Element names are matched with regard to case.
    EXPECT_THROW(createFilterParam("Float"), orvo::CError);
}

} // namespace
