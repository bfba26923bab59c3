// The page-to-infile converter against a fake factory: the track rows each
// layer order gives, the embedded page document, black frames under movies
// that leave part of the picture free, merge filters between movies, and the
// resource store handed on.

#include "graphics/vantel/InfileCreator.h"

#include "orvo/Exceptions.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "testsupport/StringText.h"
#include "vantel/infilexml/InfileXml.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace ix = ::vantel::infilexml;
using graphics::CDoubleRect;
using graphics::CDoubleSize;
using graphics::CGraphicDocument;
using graphics::CGraphicElement;
using graphics::CGraphicLayers;
using graphics::vantel::CInfileCreator;

// A movie element of a disc menu.
class CMovieShape : public graphics::CGraphicShape, public graphics::vantel::IElement {
public:
    // The bounds play no part in which rows the converter gives: those follow from the track
    // geometry the fake factory hands out, so this small shape can stand for a movie that fills
    // the whole picture.
    CMovieShape() : CGraphicShape(CDoubleRect(10, 10, 100, 80), *wxBLACK_PEN, *wxWHITE_BRUSH) {}
};

// A shape that names a disc element as its delegate.
class CDelegatingShape : public graphics::CGraphicShape {
public:
    // Takes a share in the delegate through m_delegate, so the inner element lives at least as
    // long as this shape.
    explicit CDelegatingShape(orvo::IBase* delegate)
        : CGraphicShape(CDoubleRect(0, 0, 5, 5), *wxBLACK_PEN, *wxWHITE_BRUSH), m_delegate(delegate)
    {
    }
    // Answers for every type asked about: both out-parameters are written on each call, the
    // delegate with the held object for IElement and with null for anything else. That is how a
    // class that does not derive from IElement can still be found as one.
    bool queryCast(const std::type_info& target, orvo::IBase*& delegate, CastNode*& subObjects) override
    {
        delegate = target == typeid(graphics::vantel::IElement) ? m_delegate.get() : nullptr;
        subObjects = nullptr;
        return true;
    }

private:
    orvo::P<orvo::IBase> m_delegate;
};

// Position and extent as fractions of the picture, so {0, 0, 0.5, 1} is its left half at full
// height. An extent of 0 stands for unset and counts as covering.
struct Geometry {
    double x, y, width, height;
};

// Tags choose the layer: "static" joins the last static layer, "layer" opens
// a new static one, "movie" a movie layer of its own; untagged elements are
// placed nowhere. Movie tracks come from the element's geometry list.
class CFakeFactory : public orvo::CObject, public graphics::vantel::IInfileFactory {
public:
    // The first matching tag wins. Layers are added in the order the elements arrive, so the order
    // of add() calls in a test is the order of its layers. The box is overwritten on each call and
    // ends as the one passed for the last element.
    void placeElement(graphics::vantel::IInfileCreator* creator, CGraphicLayers* layers,
                      CGraphicElement* element, const CDoubleRect& contentBox) override
    {
        EXPECT_EQ(creator, static_cast<graphics::vantel::IInfileCreator*>(expectedCreator));
        box = contentBox;
        if (element->hasTag("static")) {
            layers->getOrAddLayer(0)->addElement(element);
        } else if (element->hasTag("layer")) {
            layers->addNewLayer(0)->addElement(element);
        } else if (element->hasTag("movie")) {
            layers->addNewLayer(1)->addElement(element);
        }
    }
    // Expects an empty track list for each movie element, even when earlier layers have already
    // given rows. The converter therefore has to gather these tracks into the show's own list and
    // number them itself.
    void createMovieTracks(graphics::vantel::IInfileCreator*, ix::CInfile* show, ix::CVideoTracklist* tracks,
                           CGraphicElement* element, const graphics::CMatrixStack& matrices, double duration,
                           const CDoubleSize& renderSize) override
    {
        EXPECT_TRUE(show);
        EXPECT_EQ(tracks->getTrackCount(), 0);
        lastRender = renderSize;
        lastMatrix = matrices.getMatrix();
        // An element without an entry gets an empty list from operator[], which gives no tracks
        // and is no error.
        for (const Geometry& g : movieTracks[element]) {
            // The index 99 must not reach the result: the expected rows carry running numbers
            // instead. Start and duration must come through unchanged, and with a duration of 8
            // they read "0.5 7", which tells movie rows from the "0 8" of the others.
            const orvo::P<ix::CTrack> track = ix::newTrack(99, 0.5, duration - 1);
            track->setX(g.x);
            track->setY(g.y);
            track->setWidth(g.width);
            track->setHeight(g.height);
            track->setItem(ix::CVideo::create(0, duration, "movie1").get());
            tracks->addTrack(track.get());
        }
    }
    // Keeps a counted reference to each filter, so tests can read filters after convert() has
    // returned and its result has been dropped. The two lists grow together: stores[i] belongs to
    // filters[i].
    void filterCreated(ix::CAuthoringFilter* filter, graphics::IResourceOutputStore* store) override
    {
        filters.push_back(filter);
        stores.push_back(store);
    }

    // Set by convert() before the conversion and used for a pointer comparison alone, as the
    // creator itself does not outlive convert().
    CInfileCreator* expectedCreator = nullptr;
    CDoubleRect box;
    CDoubleSize lastRender;
    graphics::CTransformMatrix lastMatrix;
    // Keyed by plain pointers, so the page or the test has to keep each element alive. Fill it
    // before convert(), because the tracks are looked up during the conversion.
    std::map<CGraphicElement*, std::vector<Geometry>> movieTracks;
    std::vector<orvo::P<ix::CAuthoringFilter>> filters;
    std::vector<graphics::IResourceOutputStore*> stores;
};

// An output store that keeps pictures out of the XML and counts them.
class CCountingStore : public graphics::CBase64Resources {
public:
    // Leaves the node as it is, so no CDATA text from the picture ends up in the embedded
    // document. Tests tell by this that the picture went to the store.
    void writeBitmap(wxXmlNode*, const wxString&, const wxBitmap&, const wxFileName&,
                     const graphics::CPictureSource*) override
    {
        ++bitmaps;
    }
    int bitmaps = 0;
};

// Gives the first parameter of that name, or null when there is none. rowsOf() uses the result for
// "noalpha" directly, so each authoring filter it meets must carry that parameter.
orvo::P<ix::CFilterParam> paramOf(const ix::CFilter& filter, const char* name)
{
    for (int i = 0; i < filter.getParamCount(); ++i) {
        if (testsupport::utf8(filter.getParam(i)->getName()) == name) {
            return filter.getParam(i);
        }
    }
    return nullptr;
}

// "index kind start duration noalpha" per video track; noalpha "-" for
// tracks without an authoring filter.
std::vector<std::string> rowsOf(const ix::CInfile& show)
{
    std::vector<std::string> rows;
    const orvo::P<ix::CVideoTracklist> video = show.getVideoTracklist();
    for (int i = 0; i < video->getTrackCount(); ++i) {
        const orvo::P<ix::CTrack> track = video->getTrack(i);
        ix::CTrackItem* item = track->getItem().get();
        // No expected row uses "other", so an item of a kind not handled below shows up as a
        // mismatch in the comparison.
        std::string kind = "other";
        std::string noAlpha = "-";
        if (auto* authoring = orvo::dynamicCast<ix::CAuthoringFilter>(item)) {
            kind = "authoring";
            noAlpha =
                orvo::dynamicCast<ix::CBoolean>(paramOf(*authoring, "noalpha").get())->getValue() ? "1" : "0";
        } else if (orvo::dynamicCast<ix::CBlackFrameFilter>(item)) {
            kind = "black";
        } else if (orvo::dynamicCast<ix::CMergeFilter>(item)) {
            kind = "merge";
        } else if (orvo::dynamicCast<ix::CVideo>(item)) {
            kind = "video";
        }
        // The index comes from the track and not from the loop counter, so the rows check the
        // numbering as well as the order. FromCDouble does not depend on the locale: 0.5 reads
        // "0.5" everywhere, and 8.0 reads "8".
        rows.push_back(std::to_string(track->getIndex()) + " " + kind + " " +
                       wxString::FromCDouble(track->getStart()).ToStdString() + " " +
                       wxString::FromCDouble(track->getDuration()).ToStdString() + " " + noAlpha);
    }
    return rows;
}

// The embedded document's XML text.
std::string pluginXml(const ix::CAuthoringFilter& filter)
{
    const orvo::P<ix::CFilterParam> param = paramOf(filter, "plugindata");
    const auto* data = orvo::dynamicCast<ix::CPassThrough>(param.get());
    if (!data) {
        return "<no plugindata>";
    }
    const auto bytes = graphics::base64Decode(wxString::FromUTF8(testsupport::utf8(data->getValue())));
    if (!bytes) {
        return "<not base64>";
    }
    return std::string(bytes->begin(), bytes->end());
}

// The document as the creator embeds it, written through a plain base64
// store.
std::string xmlOf(CGraphicDocument& document)
{
    // The root name has to match the one the converter uses, because tests compare this text with
    // the embedded one character by character. The document takes ownership of the node given to
    // SetRoot.
    wxXmlDocument out;
    out.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument"));
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    store->setUseFileReferences(true);
    document.writeXml(out.GetRoot(), store.get());
    wxMemoryOutputStream saved;
    // The indent step is part of the compared text: a step other than the converter's would change
    // the white space and break the equality checks.
    out.Save(saved, 1);
    // CopyTo fills no more than the buffer it is given, so the string gets its full length first.
    std::string text(static_cast<std::size_t>(saved.GetLength()), '\0');
    saved.CopyTo(text.data(), text.size());
    return text;
}

class InfileCreator : public ::testing::Test {
protected:
    // Tests also call this by hand to start over in mid-test. The new page and factory replace the
    // old ones, so recorded filters, stores and movie geometry start empty, while elements the
    // test itself holds stay usable. The PNG lookup keeps the handlers from being registered again
    // each time.
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
            wxInitAllImageHandlers();
        }
        page = CGraphicDocument::create();
        page->setContentBox(CDoubleRect(0, 0, 720, 405));
        factory = orvo::createObject<CFakeFactory>();
    }

    // An empty tag adds none, which leaves the element unplaced. A "movie" element is made as a
    // disc element here; a plain shape that a test tags "movie" itself gets a movie layer without
    // being one. The result serves as the key for movieTracks.
    orvo::P<CGraphicElement> add(const char* tag)
    {
        orvo::P<CGraphicElement> element;
        if (std::string(tag) == "movie") {
            element = orvo::createObject<CMovieShape>();
        } else {
            element =
                graphics::CGraphicShape::create(CDoubleRect(20, 20, 50, 40), *wxBLACK_PEN, *wxRED_BRUSH);
        }
        if (*tag) {
            element->addTag(tag);
        }
        page->addElement(element);
        return element;
    }

    // Each call uses a new creator on the same page, so a test can convert twice. All rows derive
    // from the duration of 8 given here, and the default page of 720 by 405 maps to 1440 by 810 at
    // a scale of 2 both ways.
    orvo::P<ix::CInfile> convert(graphics::IResourceOutputStore* store = nullptr)
    {
        const orvo::P<CInfileCreator> creator = orvo::createObject<CInfileCreator>(page.get(), factory.get());
        factory->expectedCreator = creator.get();
        creator->setResourceStore(store);
        return creator->createInfile(8, CDoubleSize(1440, 810));
    }

    orvo::P<CGraphicDocument> page;
    orvo::P<CFakeFactory> factory;
};

using Rows = std::vector<std::string>;

// An element alone makes no track: with no layers there is not even a black frame. The audio list
// still gets its one silent track over the full duration.
TEST_F(InfileCreator, AnEmptyPageHasOnlyTheSilentSound)
{
    add(""); // placed in no layer
    const orvo::P<ix::CInfile> show = convert();
    EXPECT_TRUE(rowsOf(*show).empty());
    EXPECT_EQ(testsupport::utf8(show->getVideoTracklist()->getId()), "video");
    EXPECT_EQ(show->getVideoTracklist()->getDuration(), 8);
    const orvo::P<ix::CAudioTracklist> audio = show->getAudioTracklist();
    EXPECT_EQ(testsupport::utf8(audio->getId()), "audio");
    ASSERT_EQ(audio->getTrackCount(), 1);
    const orvo::P<ix::CTrack> sound = audio->getTrack(0);
    EXPECT_EQ(sound->getIndex(), 0);
    EXPECT_EQ(sound->getStart(), 0);
    EXPECT_EQ(sound->getDuration(), 8);
    const auto* silent = orvo::dynamicCast<ix::CSilentAudio>(sound->getItem().get());
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->getDuration(), 8);
}

TEST_F(InfileCreator, AStaticLayerEmbedsThePageDocument)
{
    // Both elements join the same layer through getOrAddLayer(0), so they share one authoring
    // filter and one row.
    add("static");
    add("static");
    const orvo::P<ix::CInfile> show = convert();
    EXPECT_EQ(rowsOf(*show), (Rows{"0 authoring 0 8 1"}));
    ASSERT_EQ(factory->filters.size(), 1u);
    EXPECT_EQ(factory->stores, (std::vector<graphics::IResourceOutputStore*>{nullptr}));
    EXPECT_EQ(factory->box.width, 720);

    const std::string xml = pluginXml(*factory->filters[0]);
    // With a start position of 0, rfind can match at the very beginning alone, so this tests for a
    // prefix.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    // The stream reads from the string's own buffer without a copy, so xml must stay alive and
    // unchanged while it is in use.
    wxMemoryInputStream in(xml.data(), xml.size());
    wxXmlDocument embedded(in);
    ASSERT_TRUE(embedded.IsOk());
    EXPECT_EQ(embedded.GetRoot()->GetName(), "graphicdocument");
    const auto* skinPath = orvo::dynamicCast<ix::CString>(paramOf(*factory->filters[0], "skinpath").get());
    ASSERT_TRUE(skinPath);
    // The value is a null string, which the string class tells apart from an empty one.
    EXPECT_TRUE(skinPath->getValue()->isNull());

    // Read back, the document writes the same XML as the page it came from.
    const orvo::P<CGraphicDocument> read = CGraphicDocument::create();
    const orvo::P<graphics::CBase64Resources> in64 = graphics::CBase64Resources::create();
    read->readXml(embedded.GetRoot(), in64.get());
    EXPECT_EQ(read->getElementCount(), 2);
    // The read elements are new objects with ids of their own.
    const auto withoutIds = [](const std::string& text) {
        return std::regex_replace(text, std::regex(" unique=\"[0-9]+\""), "");
    };
    EXPECT_EQ(withoutIds(xmlOf(*read)), withoutIds(xml));
    // Here the page itself is written again, with its own ids, so the texts must agree without any
    // replacement.
    EXPECT_EQ(xmlOf(*page), xml);
}

TEST_F(InfileCreator, LayerOrdersGiveTheirTrackRows)
{
    struct Case {
        const char* name;
        std::vector<const char*> tags;
        // Taken one by one as "movie" tags appear, so a case needs one list per such tag, even if
        // that list is empty.
        std::vector<std::vector<Geometry>> movies; // per "movie" element, in order
        Rows rows;
    };
    const Geometry whole{0, 0, 1, 1};
    const Geometry unset{0, 0, 0, 0};
    const Geometry half{0, 0, 0.5, 1};
    // Full width but starting at 0.1, so it runs from 0.1 to 1.1 and leaves the left tenth of the
    // picture free. That needs a black frame although the extents are full.
    const Geometry shifted{0.1, 0, 1, 1};
    // In "static, movie, movie" the static layer is row 0 and, being lowest, has noalpha 1. The
    // first movie's two half-width tracks become 1 and 2 without a black frame, as a layer lies
    // below them. Merge 3 comes before the next movie, whose track is 4, and merge 5 closes the
    // list. A single track in all needs no merge, and neither does a list that ends with a static
    // layer.
    const std::vector<Case> cases{
        {"two static layers", {"static", "layer"}, {}, {"0 authoring 0 8 1", "1 authoring 0 8 0"}},
        {"covering first movie", {"movie"}, {{whole}}, {"0 video 0.5 7 -"}},
        {"unset extents cover too", {"movie"}, {{unset}}, {"0 video 0.5 7 -"}},
        // Two tracks after the last movie: a merge filter closes them.
        {"half-width first movie",
         {"movie"},
         {{half}},
         {"0 black 0 8 -", "1 video 0.5 7 -", "2 merge 0 8 -"}},
        {"shifted first movie",
         {"movie"},
         {{shifted}},
         {"0 black 0 8 -", "1 video 0.5 7 -", "2 merge 0 8 -"}},
        {"movie without tracks", {"movie"}, {{}}, {"0 black 0 8 -"}},
        {"movie, movie",
         {"movie", "movie"},
         {{whole}, {half}},
         {"0 video 0.5 7 -", "1 video 0.5 7 -", "2 merge 0 8 -"}},
        {"static, movie, movie",
         {"static", "movie", "movie"},
         {{half, half}, {whole}},
         {"0 authoring 0 8 1", "1 video 0.5 7 -", "2 video 0.5 7 -", "3 merge 0 8 -", "4 video 0.5 7 -",
          "5 merge 0 8 -"}},
        {"static after movie",
         {"movie", "static"},
         {{half}},
         {"0 black 0 8 -", "1 video 0.5 7 -", "2 authoring 0 8 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh page the elements of the previous case would still be there and add
        // their rows to this one.
        SetUp();
        std::size_t movie = 0;
        for (const char* tag : c.tags) {
            const orvo::P<CGraphicElement> element = add(tag);
            if (std::string(tag) == "movie") {
                factory->movieTracks[element.get()] = c.movies[movie++];
            }
        }
        EXPECT_EQ(rowsOf(*convert()), c.rows);
    }
}

TEST_F(InfileCreator, MovieLayersMapThePageToTheRenderSize)
{
    // The page has another shape than the picture, so the axes scale on their own: 1440 / 360 = 4
    // across and 810 / 270 = 3 down. The far corner (360, 270) lands on (1440, 810).
    page->setContentBox(CDoubleRect(0, 0, 360, 270));
    factory->movieTracks[add("movie").get()] = {{0, 0, 1, 1}};
    convert();
    EXPECT_EQ(factory->lastRender.width, 1440);
    const graphics::CDoublePoint corner =
        graphics::CTransformMatrix::transformPoint(factory->lastMatrix, graphics::CDoublePoint(0, 0));
    EXPECT_DOUBLE_EQ(corner.x, 0);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    const graphics::CDoublePoint far =
        graphics::CTransformMatrix::transformPoint(factory->lastMatrix, graphics::CDoublePoint(360, 270));
    EXPECT_DOUBLE_EQ(far.x, 1440);
    EXPECT_DOUBLE_EQ(far.y, 810);

    // A content box away from the origin: its corner still lands on (0, 0).
    page->setContentBox(CDoubleRect(100, 50, 360, 270));
    convert();
    const graphics::CDoublePoint shifted =
        graphics::CTransformMatrix::transformPoint(factory->lastMatrix, graphics::CDoublePoint(100, 50));
    EXPECT_DOUBLE_EQ(shifted.x, 0);
    EXPECT_DOUBLE_EQ(shifted.y, 0);
    const graphics::CDoublePoint shiftedFar =
        graphics::CTransformMatrix::transformPoint(factory->lastMatrix, graphics::CDoublePoint(460, 320));
    EXPECT_DOUBLE_EQ(shiftedFar.x, 1440);
    EXPECT_DOUBLE_EQ(shiftedFar.y, 810);
}

TEST_F(InfileCreator, AMovieLayerOfNoDiscElementStillCountsForMerges)
{
    // [static, static, not-a-disc-element, movie]: nothing for the third
    // layer, yet it makes the movie follow a movie layer: a merge before the
    // movie and one after it.
    add("static");
    add("layer");
    const orvo::P<CGraphicElement> plain =
        graphics::CGraphicShape::create(CDoubleRect(0, 0, 5, 5), *wxBLACK_PEN, *wxRED_BRUSH);
    plain->addTag("movie");
    page->addElement(plain);
    factory->movieTracks[add("movie").get()] = {{0, 0, 1, 1}};
    EXPECT_EQ(rowsOf(*convert()), (Rows{"0 authoring 0 8 1", "1 authoring 0 8 0", "2 merge 0 8 -",
                                        "3 video 0.5 7 -", "4 merge 0 8 -"}));

    // Only the no-element layer after two static ones: a merge after it.
    SetUp();
    add("static");
    add("layer");
    page->addElement(plain);
    EXPECT_EQ(rowsOf(*convert()), (Rows{"0 authoring 0 8 1", "1 authoring 0 8 0", "2 merge 0 8 -"}));
}

TEST_F(InfileCreator, DiscElementsAreFoundThroughDelegates)
{
    const orvo::P<CMovieShape> inner = orvo::createObject<CMovieShape>();
    const orvo::P<CGraphicElement> outer = orvo::createObject<CDelegatingShape>(inner.get());
    outer->addTag("movie");
    page->addElement(outer);
    // The key is the outer shape, because the factory is handed the element from the layer and not
    // the delegate that made it a disc element. At half width and height it leaves room free,
    // hence the black frame.
    factory->movieTracks[outer.get()] = {{0, 0, 0.5, 0.5}};
    EXPECT_EQ(rowsOf(*convert()), (Rows{"0 black 0 8 -", "1 video 0.5 7 -", "2 merge 0 8 -"}));
}

TEST_F(InfileCreator, PicturesGoToTheStoreWhenOneIsSet)
{
    wxImage picture(64, 48);
    picture.SetRGB(wxRect(0, 0, 64, 48), 30, 120, 200);
    const orvo::P<CGraphicElement> image =
        orvo::createObject<graphics::CGraphicImage>(CDoubleRect(0, 0, 64, 48), wxBitmap(picture));
    image->addTag("static");
    page->addElement(image);

    // With no store set, the picture's data sits in the document text as CDATA, and the factory is
    // told of a null store.
    convert();
    ASSERT_EQ(factory->filters.size(), 1u);
    EXPECT_NE(pluginXml(*factory->filters[0]).find("CDATA"), std::string::npos);
    EXPECT_EQ(factory->stores[0], nullptr);

    // The new factory makes filters[0] and stores[0] below belong to the second conversion. The
    // image is reused with its tag still on.
    SetUp();
    page->addElement(image);
    const orvo::P<CCountingStore> store = orvo::createObject<CCountingStore>();
    convert(store.get());
    ASSERT_EQ(factory->filters.size(), 1u);
    // The picture must be written exactly once per conversion; a second pass over the page would
    // count it twice.
    EXPECT_EQ(store->bitmaps, 1);
    EXPECT_EQ(pluginXml(*factory->filters[0]).find("CDATA"), std::string::npos);
    EXPECT_EQ(factory->stores[0], static_cast<graphics::IResourceOutputStore*>(store.get()));
}

TEST_F(InfileCreator, PicturesWithTheirBytesAreEmbeddedAsThePlainStoreWritesThem)
{
    // A picture read from a document keeps the bytes it came from; the
    // converter puts their base64 into the text without a tree copy.
    wxImage picture(300, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            picture.SetRGB(x, y, x % 256, y % 256, (x * y) % 256);
        }
    }
    const orvo::P<graphics::CGraphicImage> drawn =
        orvo::createObject<graphics::CGraphicImage>(CDoubleRect(0, 0, 300, 200), wxBitmap(picture));
    // This node serves as the stored document that the pictures are read from, which is how they
    // come to have source bytes.
    wxXmlNode node(wxXML_ELEMENT_NODE, "image");
    drawn->writeXml(&node, graphics::CBase64Resources::create().get());
    // Two pictures with the same content, followed by a plain shape, check that each gets its data
    // in its own place and that the text after them is still right.
    for (int copies = 0; copies < 2; ++copies) {
        const orvo::P<graphics::CGraphicImage> read = orvo::createObject<graphics::CGraphicImage>();
        read->readXml(&node, graphics::CBase64Resources::create().get());
        // The rest of the test means nothing without source bytes, so it stops here if reading did
        // not keep them.
        ASSERT_TRUE(read->getPictureSource().isSet());
        read->addTag("static");
        page->addElement(read);
    }
    add("static");

    const orvo::P<ix::CInfile> show = convert();
    ASSERT_EQ(factory->filters.size(), 1u);
    const std::string embedded = pluginXml(*factory->filters[0]);
    EXPECT_EQ(embedded, xmlOf(*page));
    // Base64 has no '#', and nothing else on this page writes one, so any found in the text did
    // not come from the document. An element that writes a '#' of its own would break this check.
    EXPECT_EQ(std::count(embedded.begin(), embedded.end(), '#'), 0);
}

TEST_F(InfileCreator, WithoutAFactoryThePageIsNotTouched)
{
    add("static");
    const orvo::P<CInfileCreator> creator = orvo::createObject<CInfileCreator>(page.get(), nullptr);
    try {
        creator->createInfile(8, CDoubleSize(720, 405));
        // Reached when no exception came. FAIL records the failure and returns from the test, so
        // the layer check below is skipped.
        FAIL() << "no error";
    } catch (const orvo::CException& error) {
        EXPECT_EQ(testsupport::utf8(error.getText()), "infile creator has no factory");
    }
    // The missing factory must be noticed before any element is placed, so the failed call leaves
    // the creator without layers.
    EXPECT_TRUE(creator->getLayers()->getLayers().empty());
}

TEST(InfileCompanions, NodeFactoriesAndParameters)
{
    const orvo::P<ix::CVideo> video = ix::CVideo::create(1.5, 4, "movie7");
    EXPECT_EQ(video->getStartTime(), 1.5);
    EXPECT_EQ(video->getDuration(), 4);
    EXPECT_EQ(testsupport::utf8(video->getInfileId()), "movie7");
    EXPECT_EQ(video->getSrc()->getLength(), 0);
    EXPECT_EQ(ix::CFloat::create("alpha", 0.25)->getValue(), 0.25);
    EXPECT_EQ(testsupport::utf8(ix::CString::create("skin", "a")->getValue()), "a");
    EXPECT_TRUE(ix::newStringParam(u"skinpath")->getValue()->isNull());
    const orvo::P<ix::CBoolean> flag = ix::newBooleanParam(u"noalpha", true);
    EXPECT_EQ(testsupport::utf8(flag->getName()), "noalpha");
    EXPECT_TRUE(flag->getValue());

    // The order of the three parameters is fixed, and the checks further down reach them by
    // position.
    const orvo::P<ix::CAuthoringFilter> filter = graphics::vantel::newAuthoringFilter(3);
    ASSERT_EQ(filter->getParamCount(), 3);
    EXPECT_EQ(testsupport::utf8(filter->getParam(0)->getName()), "skinpath");
    EXPECT_EQ(testsupport::utf8(filter->getParam(1)->getName()), "plugindata");
    EXPECT_EQ(testsupport::utf8(filter->getParam(2)->getName()), "noalpha");
    // The setters must fill the parameters that are already there: the values are read back at
    // positions 1 and 2, where a newly added parameter would not appear.
    filter->setPluginData("QUJD");
    filter->setNoAlpha(true);
    EXPECT_EQ(testsupport::utf8(orvo::dynamicCast<ix::CPassThrough>(filter->getParam(1).get())->getValue()),
              "QUJD");
    EXPECT_TRUE(orvo::dynamicCast<ix::CBoolean>(filter->getParam(2).get())->getValue());
    EXPECT_TRUE(graphics::vantel::newLayers()->getLayers().empty());
}

} // namespace
