// Deep nesting and damaged texts: the reader refuses or reads them, and
// never crashes or runs out of stack.

#include "InfileTestSupport.h"

#include "yrk/discmenuxml/DiscMenuError.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace vantel::infilexml;
using namespace mediatest;
using orvo::P;

// "infile" > "videotracklist" > ("track" > "videotracklist")* ... nesting
// elements deep in all.
std::string nestedInfile(int depth)
{
    std::string text = "<infile>";
    for (int level = 2; level <= depth; ++level) {
        text += level % 2 == 0 ? "<videotracklist>" : "<track>";
    }
    for (int level = depth; level >= 2; --level) {
        text += level % 2 == 0 ? "</videotracklist>" : "</track>";
    }
    return text + "</infile>";
}

// Element depth of a parsed tree, walked without recursion.
int parsedDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        for (const TiXmlElement* child = node->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            deepest = std::max(deepest, depth + 1);
            stack.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

TEST(InfileNesting, BoundIsCheckedBeforeParsing)
{
    P<CInfile> infile = newInfile();
    infile->readVideoTracklistText(fromBytes(nestedInfile(kMaxXmlNesting)));
    EXPECT_EQ(infile->getVideoTracklist()->getTrackCount(), 1);

    for (int depth : {kMaxXmlNesting + 1, 100000}) {
        EXPECT_THROW(infile->readVideoTracklistText(fromBytes(nestedInfile(depth))),
                     yrk::discmenuxml::CDiscMenuError)
            << depth;
    }
    // A flat text of the same size is fine.
    std::string wide = "<infile><audiotracklist>";
    for (int i = 0; i < 20000; ++i) {
        wide += "<track/>";
    }
    wide += "</audiotracklist></infile>";
    infile->readAudioTracklistText(fromBytes(wide));
    EXPECT_EQ(infile->getAudioTracklist()->getTrackCount(), 20000);
}

TEST(InfileNesting, MeasureSkipsQuotesCommentsAndDeclarations)
{
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"<a><b/><c></c></a>", 2},
        {"<a x=\"<b><c>\" y='/>'><d/></a>", 2},
        {"<?xml version=\"1.0\"?><!-- <a><a><a> --><a><![CDATA[<b><b>]]></a>", 1},
        {"<!DOCTYPE a><a><b><c/></b></a>", 3},
        {"</a></a><a><b>", 2},
        {"<a", 1},
        {"<\"x><a><b/></a>", 2},
        {"<a b = \"/>\" c='>'><e></e></a>", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(measureXmlNesting(c.text), c.depth) << c.text;
    }
    EXPECT_EQ(measureXmlNesting(nestedInfile(1000), 10), 11);
}

TEST(InfileNesting, ModelRefusesDeepElementsGivenDirectly)
{
    // A tree built in memory bypasses the text check; the model's own guard
    // stops the recursion.
    TiXmlElement root("track");
    TiXmlElement* at = &root;
    for (int i = 0; i < 300; ++i) {
        at = static_cast<TiXmlElement*>(at->LinkEndChild(new TiXmlElement("loop")));
    }
    P<CTrack> track = newTrack(0, 0, 0);
    EXPECT_THROW(track->read(&root), yrk::discmenuxml::CDiscMenuError);
    // The guard unwinds: a shallow read works afterwards.
    track->read(parseElement("<track><loop><video/></loop></track>").element);
    EXPECT_TRUE(track->getItem());
}

// Random damage to real texts: every outcome is a read or a framework error,
// and the nesting measure never undercounts what TinyXML parses.
TEST(InfileNesting, DamagedTextsReadOrFailCleanly)
{
    std::vector<std::string> seeds = {
        readFile(VELMORA_MEDIA_TEST_DATA "/slideshow.infile"),
        print(*newAuthoringFilter(3), "filter"),
        nestedInfile(60),
    };
    const std::string pieces[] = {"<", ">",      "/>",     "</track>",         "<track>", "\"",
                                  "'", "<!--",   "-->",    "<![CDATA[",        "]]>",     "<?",
                                  "&", "&#x41;", "<loop>", "<videotracklist>", "\xE9",    "\n"};
    std::mt19937 random(20);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 5) {
            case 0:
                text.erase(at, 1 + random() % 8);
                break;
            case 1:
                text.insert(at, pieces[random() % std::size(pieces)]);
                break;
            case 2:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 3: {
                // A copy of a stretch of the text, for deeper nesting.
                const size_t from = random() % text.size();
                const std::string stretch = text.substr(from, 1 + random() % 200);
                for (int copies = 1 + static_cast<int>(random() % 4); copies > 0; --copies) {
                    text.insert(at, stretch);
                }
                break;
            }
            default:
                text.resize(at);
                break;
            }
        }

        const int measured = measureXmlNesting(text, 1 << 30);
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (measured <= kMaxXmlNesting) {
            ASSERT_LE(parsedDepth(&document), measured) << text;
        }

        P<CInfile> infile = newInfile();
        try {
            infile->readVideoTracklistText(fromBytes(text));
            infile->readAudioTracklistText(fromBytes(text));
            // What was read prints and reads back to the same text.
            const std::string printed = print(*infile, "infile");
            P<CInfile> again = newInfile();
            again->read(parseElement(printed).element);
            ASSERT_EQ(print(*again, "infile"), printed);
        } catch (const orvo::CException&) {
            ++failures;
        }
    }
    // The damage must actually exercise both paths.
    EXPECT_GT(failures, 100);
    EXPECT_LT(failures, 2900);
}

} // namespace
