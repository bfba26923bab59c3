// The renderer end to end: shows as the slideshow writer writes them, made
// into nodes by the plug-in through the program's binding (which installs its
// title drawer), encoded by the program's builders and decoded again.

// wx first: the platform headers below define what makes wx look for Windows.
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/mstream.h>
#include <wx/pen.h>
#include <wx/xml/xml.h>

#include "ShowEngine.h"
#include "ShowFixtures.h"

#include "JuxTestSupport.h"
#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/TransformMatrix.h"
#include "graphics/skin/Skin.h"
#include "graphics/skin/SkinButton.h"
#include "halv/AppHelpers.h"
#include "orvo/URI.h"
#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelHandler.h"
#include "wem/GraphBuilder.h"
#include "wem/GraphBuilderFactory.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using vantel::test::InfileText;

// The tests sample fixed pixel positions for this size, and referenceCrop relies on the 640 x 360
// pattern picture being exactly twice as wide and high, so a change here means working out those
// numbers again.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A white panel: the title content of these tests.
class CTestPanel : public graphics::CGraphicElement {
public:
    // The panel has no fields of its own, so copyFrom on a fresh object is enough. A field added
    // here would have to be copied as well.
    orvo::P<graphics::CGraphicElement> clone() const override
    {
        orvo::P<graphics::CGraphicElement> copy = orvo::createObject<CTestPanel>();
        copy->copyFrom(this);
        return copy;
    }
    std::int32_t getType() const override { return graphics::kTypeCustom; }
    // The same string CTestPanelFactory::createElement compares with. If the two differ, the
    // factory answers null for this panel.
    wxString getTypeName() const override { return "test-panel"; }
    void paint(graphics::CPaintContext& context) override
    {
        // The element's rectangle is in document coordinates; the context's matrix takes it to
        // those of the device context, where position and size are rounded to whole pixels.
        const graphics::CDoubleRect r =
            graphics::CTransformMatrix::transformRect(context.matrix, getBoundingRect());
        // Without a pen wx draws no outline, so the rectangle is plain white up to its edge.
        context.dc->SetPen(*wxTRANSPARENT_PEN);
        context.dc->SetBrush(*wxWHITE_BRUSH);
        context.dc->DrawRectangle(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)),
                                  int(std::lround(r.height)));
    }
};

class CTestPanelFactory : public orvo::CObject, public graphics::IGraphicElementFactory {
public:
    // Null for a name that is not its own.
    orvo::P<graphics::CGraphicElement> createElement(const wxString& typeName) override
    {
        if (typeName != "test-panel")
            return nullptr;
        return orvo::createObject<CTestPanel>();
    }
};

// A saved graphic document as "plugindata" text (base64).
std::string documentData(graphics::CGraphicDocument& document)
{
    wxXmlDocument xml;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
    // The XML document owns the root from here on, so it is not deleted by hand. Only what
    // writeXml puts under this node reaches the returned text.
    xml.SetRoot(root);
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    document.writeXml(root, store.get());
    wxMemoryOutputStream out;
    xml.Save(out, 1);
    // CopyTo copies no more than the size it is given, so the string gets the stream's full length
    // first.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return graphics::base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
        .ToStdString();
}

// The "plugindata" of a title: a document of the frame's size with a white
// panel in its top-left corner (x 10 to 90, y 10 to 40 of 320 x 180).
std::string titleData()
{
    // Created and registered once per process, on the first call. Registration is handed a raw
    // pointer; the static reference keeps the factory alive until the process ends. Tests call
    // titleData while building the show's text, so the factory is there before anything is
    // rendered.
    static orvo::P<CTestPanelFactory> factory = [] {
        auto f = orvo::createObject<CTestPanelFactory>();
        graphics::registerElementFactory(f.get());
        return f;
    }();
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->setContentBox(graphics::CDoubleRect(0, 0, kWidth, kHeight));
    orvo::P<graphics::CGraphicElement> panel = orvo::createObject<CTestPanel>();
    // Elements are placed by their centre: 50 plus or minus half of 80 gives x 10 to 90, and 25
    // plus or minus half of 30 gives y 10 to 40.
    panel->setCenter(graphics::CDoublePoint(50, 25));
    panel->setSize(graphics::CDoubleSize(80, 30));
    document->addElement(panel);
    return documentData(*document);
}

// Frames of a show made into a node through the program's binding, collected
// raw from the graph.
std::vector<juxtest::CollectedFrame> nodeFrames(const std::string& infile, const std::string& themes = "")
{
    // Declared before the graph that is made from it, and still alive when the graph is released.
    // It also holds the error text reported when the graph fails.
    juxtest::Context context;
    JUXGraph* graph = jux_newGraph(context, 0);
    EXPECT_NE(graph, nullptr);
    // The show record takes bare character pointers, so these strings are kept in named locals
    // that outlive the calls using the record.
    const std::string filters = vantel::test::filterFolder(), animations = vantel::test::animationFolder();
    // The braces zero the fields that are not set below.
    VantelShowRecord show{};
    show.width = kWidth;
    show.height = kHeight;
    show.infile = infile.c_str();
    show.frameRateNumerator = 25;
    show.frameRateDenominator = 1;
    show.filterFolder = filters.c_str();
    show.animationFolder = animations.c_str();
    show.themeFolder = themes.c_str();
    VantelGraphRecord record{0, graph, nullptr};
    orvo::P<vantel::IJUXNode> node =
        vantel::wx::handler::getVantelHandler()->getAnimationJUXNode(&record, &show);
    juxtest::Sink sink;
    // With no node there is nothing to connect or run, and the sink collects no frames.
    if (node) {
        juxtest::addSink(graph, sink, kWidth, kHeight);
        EXPECT_TRUE(jux_graphCreateConnection(graph, node->getPortId(), sink.port));
        // The limit on slices turns a stream that never ends into a failed test instead of a hang.
        // Errors use ADD_FAILURE and EXPECT because the ASSERT macros need a function returning
        // void.
        for (int slice = 0; slice < 10000 && !sink.endOfStream; ++slice)
            if (!jux_graphWork(graph)) {
                ADD_FAILURE() << context.lastError();
                break;
            }
    }
    jux_release(graph);
    EXPECT_TRUE(sink.endOfStream);
    return sink.frames;
}

// Decoded pictures as tightly packed BGRA rows, the top row first. A frame that is missing throws
// through at(), while x and y are not checked. For a width of 320, pixel (60, 25) starts at byte
// (25 * 320 + 60) * 4 = 32240.
struct Frames {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> pictures;
    const std::uint8_t* pixel(int frame, int x, int y) const
    {
        return pictures.at(std::size_t(frame)).data() + (std::size_t(y) * width + x) * 4;
    }
};

// Has ffmpeg write the video to standard output as raw BGRA and cuts that into pictures. Nothing
// is scaled, so width and height must be those of the encoded video or the rows would shift. The
// passthrough mode neither repeats nor drops frames, which lets the tests count them.
Frames decode(const std::string& path, int width, int height)
{
    juxtest::ToolResult r =
        juxtest::runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-fps_mode",
                          "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    Frames frames;
    frames.width = width;
    frames.height = height;
    const std::size_t bytes = std::size_t(width) * height * 4;
    // One picture of 320 x 180 takes 230400 bytes. A shorter rest at the end is dropped, and empty
    // output gives no pictures, which the tests' frame counts catch.
    for (std::size_t at = 0; at + bytes <= r.out.size(); at += bytes)
        frames.pictures.emplace_back(r.out.begin() + std::ptrdiff_t(at),
                                     r.out.begin() + std::ptrdiff_t(at + bytes));
    return frames;
}

// Encodes the show to WMV with the program's builders and the plug-in's
// picture node (two passes: a node for each, both rendering the whole show).
bool encodeWmv(const std::string& infile, const std::string& target, int width, int height,
               bool twoPass = false)
{
    juxtest::Context context;
    orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);
    // The builder takes its target as a URI object, not as a path.
    const std::string targetUri = juxtest::fileUri(target);
    orvo::P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(targetUri.data(), int(targetUri.size())));
    orvo::P<wem::IGraphBuilder> builder;
    factory->createWmfGraphBuilder(builder, false, out.get(), twoPass);
    wem::VideoEncoderInfo video;
    video.width = width;
    video.height = height;
    // 6000 * 1024 is 6144000, also used as the minimum; the maximum is twice that, 12288000.
    video.bitrate = 6000 * 1024;
    video.minBitrate = video.bitrate;
    video.maxBitrate = video.bitrate * 2;
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    video.infile = infile.c_str();
    video.baseUri = "file:///C:/";
    // Here the folders go in as file URIs, whereas VantelShowRecord gets them as plain paths. As
    // with the record, only pointers are stored, so the strings must stay alive while the encoder
    // is built and run.
    const std::string filters = juxtest::fileUri(vantel::test::filterFolder());
    const std::string animations = juxtest::fileUri(vantel::test::animationFolder());
    video.filterBaseUri = filters.c_str();
    video.animationBaseUri = animations.c_str();
    orvo::P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {}, 0);
    return encoder->run(nullptr);
}

// Channels in the order they have in memory. They are ints so that computed values such as (255 +
// m[0]) / 2 fit into the braces without a narrowing error.
struct Bgr {
    int b, g, r;
};

// Checks each colour channel on its own and leaves out alpha. The checks do not stop the test, so
// one run can report several wrong pixels.
void expectColour(const std::uint8_t* p, Bgr expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR(p[0], expected.b, tolerance) << what;
    EXPECT_NEAR(p[1], expected.g, tolerance) << what;
    EXPECT_NEAR(p[2], expected.r, tolerance) << what;
}

// The Ken Burns picture: smooth, different everywhere.
void pattern(int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r)
{
    // Blue and green run from 40 to 220 across the picture and red stays within 128 plus or minus
    // 90, so no channel wraps around. The product comes before the division because x / 639 in
    // whole numbers would be 0 nearly everywhere.
    b = std::uint8_t(40 + x * 180 / 639);
    g = std::uint8_t(40 + y * 180 / 359);
    r = std::uint8_t(128 + 90 * std::sin(x / 25.0) * std::cos(y / 30.0));
}

// The window's content at output size, by FreeImage's Catmull-Rom: the
// reference the Ken Burns frames are held to.
std::vector<std::uint8_t> referenceCrop(const std::string& path, double pan, double tilt, double zoom)
{
    // 640 x 360 fills the 320 x 180 frame at scale 1/2.
    const graphics::CDoubleRect window = halv::kenBurnsRectangleFromParams(kWidth, kHeight, pan, tilt, zoom);
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> source(FreeImage_Load(FIF_JPEG, path.c_str(), 0),
                                                                  &FreeImage_Unload);
    // A JPEG usually loads with 24 bits per pixel; the copy below needs four bytes for each.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bits(FreeImage_ConvertTo32Bits(source.get()),
                                                                &FreeImage_Unload);
    // The window is in frame coordinates, and times 2 gives source pixels. The edges are rounded,
    // not the size, so each can be up to half a source pixel off the true window, one reason for
    // comparing by PSNR instead of byte by byte.
    const int left = int(std::lround(window.x * 2)), top = int(std::lround(window.y * 2));
    const int right = int(std::lround((window.x + window.width) * 2)),
              bottom = int(std::lround((window.y + window.height) * 2));
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> crop(
        FreeImage_Copy(bits.get(), left, top, right, bottom), &FreeImage_Unload);
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> scaled(
        FreeImage_Rescale(crop.get(), kWidth, kHeight, FILTER_CATMULLROM), &FreeImage_Unload);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * kWidth * 4,
                    FreeImage_GetScanLine(scaled.get(), kHeight - 1 - y), std::size_t(kWidth) * 4);
    return pixels;
}

// Writes a frame out for looking at; no test reads it back. Alpha is dropped.
void savePng(const std::vector<std::uint8_t>& bgra, int width, int height, const std::string& name)
{
    std::filesystem::create_directories(VANTEL_SCREENSHOTS);
    vantel::test::writePng(std::string(VANTEL_SCREENSHOTS) + "/" + name, width, height,
                           [&](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                               const std::uint8_t* p = bgra.data() + (std::size_t(y) * width + x) * 4;
                               b = p[0], g = p[1], r = p[2];
                           });
}

class ShowEncode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test before its body runs. This holds for the whole fixture, also for tests
        // that compare raw node frames and never decode a file.
        if (!juxtest::haveTool("ffmpeg"))
            GTEST_SKIP() << "needs ffmpeg";
    }
    // GoogleTest builds a new fixture object for each test, so tests do not share this directory.
    testsupport::TempDir dir;
};

} // namespace

TEST(KenBurnsWindow, EqualsThePreviewRectangleOfTheDialog)
{
    // The frame 512 x 288 with a fitted picture of 384 x 288: the motions of
    // "Zoom with no border" and "Zoom with some border", and a few more.
    const double cases[][3] = {{-0.0, -0.125, 0.1375},  {-0.0, 0.125, 0.1375}, {-0.0, -0.0625, 0.06875},
                               {-0.0, 0.0625, 0.06875}, {0.5, -0.2, 0.3},      {-0.25, 0.1, 0.0}};
    // Each row is pan, tilt and zoom. They become the start of the motion and the window is taken
    // at position 0, where it must match the dialog's rectangle for the same three numbers.
    for (const auto& c : cases) {
        vantel::engine::Params params;
        // to_string writes six decimals. The values above need at most five, so they survive as
        // text and the tolerance of 1e-9 can hold.
        params.set("startx", {"float", std::to_string(c[0])});
        params.set("starty", {"float", std::to_string(c[1])});
        params.set("startz", {"float", std::to_string(c[2])});
        params.set("endx", {"float", "0"});
        params.set("endy", {"float", "0"});
        params.set("endz", {"float", "0"});
        const vantel::engine::Window w = vantel::engine::kenBurnsWindow(params, 512, 288, 0);
        const graphics::CDoubleRect r = halv::kenBurnsRectangleFromParams(512, 288, c[0], c[1], c[2]);
        EXPECT_NEAR(w.x, r.x, 1e-9);
        EXPECT_NEAR(w.y, r.y, 1e-9);
        EXPECT_NEAR(w.width, r.width, 1e-9);
        EXPECT_NEAR(w.height, r.height, 1e-9);
    }
}

TEST_F(ShowEncode, TheFixtureShowEncodesToWmvWithItsPictures)
{
    const std::string still = dir.file("still.jpg"), moving = dir.file("moving.jpg"),
                      last = dir.file("last.jpg");
    // 400 x 300 has another shape than the frame. Fitted at scale 0.6 it becomes 240 x 180, which
    // leaves 40 columns of the background colour on either side.
    ASSERT_TRUE(vantel::test::writeJpeg(
        still, 400, 300,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 30, g = 200, r = 30; }));
    ASSERT_TRUE(vantel::test::writeJpeg(moving, 640, 360, pattern));
    ASSERT_TRUE(vantel::test::writeJpeg(
        last, 320, 180,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 20, g = 140, r = 240; }));
    // Pan, tilt and zoom at the start, then the same three at the end.
    const double motion[] = {0.2, -0.1, 0.2, -0.1, 0.1, 0.1};
    // The pictures run from 0 to 4.5, 3.5 to 8.5 and 7.5 to 11 seconds. Each overlap of one second
    // carries a transition. The title stands from 1 to 3 seconds with a fade of half a second at
    // either end, and the whole show fades in during the first second and out during the last.
    const std::string infile =
        InfileText()
            .picture(-100000, 0, 4.5, vantel::test::uriOf(still), "#0000ff", true)
            .picture(-99999, 3.5, 5, vantel::test::uriOf(moving), "#000000", false, 0, motion)
            .picture(-99998, 7.5, 3.5, vantel::test::uriOf(last), "#000000")
            .filter(0, 3.5, 1, "crossfade/crossfade.render")
            .filter(0, 7.5, 1, "quillet/libquillet.so")
            .title(10000000, 1, 2, titleData())
            .fade(10000001, 1, 0.5, true, true)
            .fade(10000001, 2.5, 0.5, false, true)
            .filter(10000002, 1, 2, "titleoverlay/overlay.render")
            .fade(10000003, 0, 1, true, false)
            .fade(10000003, 10, 1, false, false)
            .text(11);
    const std::string target = dir.file("show.wmv");
    ASSERT_TRUE(encodeWmv(infile, target, kWidth, kHeight));
    const Frames f = decode(target, kWidth, kHeight);
    // 11 seconds at 25 frames each.
    ASSERT_EQ(f.pictures.size(), 275u);
    for (int frame : {0, 31, 50, 100, 150, 200, 274})
        savePng(f.pictures[std::size_t(frame)], kWidth, kHeight,
                "vantel_show_" + std::to_string(frame) + ".png");

    // JPEG sources and the WMV encoding both lose a little, so colours are compared with some
    // room.
    const int tolerance = 14;
    // Black at the very start and end.
    expectColour(f.pixel(0, 160, 90), {0, 0, 0}, 6, "first frame");
    expectColour(f.pixel(274, 160, 90), {0, 0, 0}, 6, "last frame");
    // The still picture centred over its colour (fitted: x 40 to 280), the
    // title's panel white over it.
    expectColour(f.pixel(50, 160, 120), {30, 200, 30}, tolerance, "still picture");
    // x 20 and x 300 lie outside the fitted picture. The colour #0000ff reads as 255, 0, 0 in BGR
    // order.
    expectColour(f.pixel(50, 20, 150), {255, 0, 0}, tolerance, "its colour");
    expectColour(f.pixel(50, 300, 90), {255, 0, 0}, tolerance, "its colour on the right");
    expectColour(f.pixel(50, 60, 25), {255, 255, 255}, tolerance, "the title");
    // The title halfway into its alpha fade: between the picture and white.
    const std::uint8_t* fading = f.pixel(31, 60, 25);
    // Frame 31 is at 1.24 seconds, about 0.48 into the fade from 1 to 1.5. Blue should then be
    // near 30 + 225 * 0.48 = 138; the wide bounds rule out both a missing title and a finished
    // fade.
    EXPECT_GT(fading[0], 70);
    EXPECT_LT(fading[0], 190);
    // Frame 80 is at 3.2 seconds, after the title's end at 3 and before the crossfade at 3.5.
    expectColour(f.pixel(80, 60, 25), {30, 200, 30}, tolerance, "the title is gone");
    // The Ken Burns window at its start, middle and end against the
    // reference crops.
    for (const auto& [frame, q] :
         {std::pair<int, double>{113, 25.0 / 124}, {150, 62.0 / 124}, {187, 99.0 / 124}}) {
        // The moving picture starts at 3.5 seconds, so its first frame is 88, and its 125 frames
        // make 124 steps: frame 113 is step 25, 150 is step 62, 187 is step 99. The outer two are
        // the first frame after the crossfade and the last before the wipe, so no other picture is
        // mixed in. At step 62 the pan is 0.2 - 0.3 / 2 = 0.05.
        const auto reference =
            referenceCrop(moving, motion[0] + (motion[3] - motion[0]) * q,
                          motion[1] + (motion[4] - motion[1]) * q, motion[2] + (motion[5] - motion[2]) * q);
        EXPECT_GT(
            vantel::test::psnr(f.pictures[std::size_t(frame)].data(), reference.data(), kWidth * kHeight), 30)
            << "frame " << frame;
    }
    // The crossfade halfway: the still picture's colour and the moving one.
    {
        // Frame 100 is at 4 seconds, the middle of the crossfade, and is step 12 of the motion.
        // The pixel lies beside the still picture, so the expected colour is the mean of that
        // picture's blue background and the moving picture.
        const auto moved = referenceCrop(moving, motion[0] + (motion[3] - motion[0]) * 12.0 / 124,
                                         motion[1] + (motion[4] - motion[1]) * 12.0 / 124,
                                         motion[2] + (motion[5] - motion[2]) * 12.0 / 124);
        const std::uint8_t* m = moved.data() + (150 * kWidth + 20) * 4;
        expectColour(f.pixel(100, 20, 150), {(255 + m[0]) / 2, m[1] / 2, m[2] / 2}, tolerance, "crossfade");
    }
    // The row wipe halfway: the last picture above, the moving one below.
    expectColour(f.pixel(200, 160, 40), {20, 140, 240}, tolerance, "row wipe, top");
    {
        // Step 112 is frame 200 less the picture's first frame, 88. The picture goes on moving
        // during the wipe.
        const auto moved = referenceCrop(moving, motion[0] + (motion[3] - motion[0]) * 112.0 / 124,
                                         motion[1] + (motion[4] - motion[1]) * 112.0 / 124,
                                         motion[2] + (motion[5] - motion[2]) * 112.0 / 124);
        const std::uint8_t* m = moved.data() + (150 * kWidth + 160) * 4;
        expectColour(f.pixel(200, 160, 150), {m[0], m[1], m[2]}, tolerance, "row wipe, bottom");
    }
}

TEST_F(ShowEncode, PicturesThatCannotBeReadEncodeAsPlaceholders)
{
    // A file with the opening bytes of a JPEG and no image after them. The space is needed:
    // without it the b of broken would be read as part of the last hex escape. The other file,
    // missing.jpg, is never created.
    dir.write("broken.jpg", "\xff\xd8\xff\xe0 broken");
    const std::string infile =
        InfileText()
            .picture(-100000, 0, 1, vantel::test::uriOf(dir.file("missing.jpg")), "#000000")
            .picture(-99999, 1, 1, vantel::test::uriOf(dir.file("broken.jpg")), "#000000")
            .text(2);
    const std::string target = dir.file("placeholders.wmv");
    ASSERT_TRUE(encodeWmv(infile, target, 160, 90));
    const Frames f = decode(target, 160, 90);
    ASSERT_EQ(f.pictures.size(), 50u);
    // Frame 10 falls in the second of the missing file and frame 40 in that of the broken one.
    // Both pictures have black as their colour, so the grey must come from the placeholder.
    for (int frame : {10, 40})
        expectColour(f.pixel(frame, 5, 5), {128, 128, 128}, 10, "placeholder " + std::to_string(frame));
}

TEST_F(ShowEncode, TwoPassWmvRendersTheWholeShowOnceForEachPass)
{
    const std::string first = dir.file("first.jpg"), second = dir.file("second.jpg");
    ASSERT_TRUE(vantel::test::writeJpeg(
        first, 160, 90,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 200, g = 40, r = 40; }));
    ASSERT_TRUE(vantel::test::writeJpeg(
        second, 160, 90,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 40, g = 40, r = 200; }));
    const std::string infile = InfileText()
                                   .picture(-100000, 0, 1, vantel::test::uriOf(first), "#000000")
                                   .picture(-99999, 1, 1, vantel::test::uriOf(second), "#000000")
                                   .text(2);
    const std::string target = dir.file("twopass.wmv");
    ASSERT_TRUE(encodeWmv(infile, target, 160, 90, true));
    // One show long, in order: the second pass is the file.
    const Frames f = decode(target, 160, 90);
    // Two seconds at 25 frames each; a file holding the output of both passes would have 100.
    ASSERT_EQ(f.pictures.size(), 50u);
    // The pictures change at frame 25, and the sampled frames keep clear of it.
    for (int frame : {0, 20})
        expectColour(f.pixel(frame, 80, 45), {200, 40, 40}, 16, "first " + std::to_string(frame));
    for (int frame : {30, 49})
        expectColour(f.pixel(frame, 80, 45), {40, 40, 200}, 16, "second " + std::to_string(frame));
}

TEST_F(ShowEncode, TheNodesFramesAreThePreviewRenderersFrames)
{
    const std::string moving = dir.file("moving.jpg");
    ASSERT_TRUE(vantel::test::writeJpeg(moving, 640, 360, pattern));
    // From the whole picture at rest to a shifted, closer window, so the frames differ from one to
    // the next and a frame out of step would show.
    const double motion[] = {0, 0, 0, 0.3, 0.2, 0.25};
    // The pictures overlap from 1.5 to 2 seconds, where the iris runs with a parameter of its own.
    // In all 3 seconds, or 75 frames.
    const std::string infile =
        InfileText()
            .picture(-100000, 0, 2, vantel::test::uriOf(moving), "#102030", true, 0, motion)
            .picture(-99999, 1.5, 1.5, vantel::test::uriOf(moving), "#000000", false, 0.2)
            .filter(0, 1.5, 0.5, "iris/iris.render", {{"float", "OffsetX", "0.5"}})
            .text(3);
    // The node inside a graph, its frames collected raw.
    juxtest::Context context;
    JUXGraph* graph = jux_newGraph(context, 0);
    ASSERT_NE(graph, nullptr);
    const std::string filters = vantel::test::filterFolder(), animations = vantel::test::animationFolder();
    // The theme folder is not set and stays null, as this show has no menu page.
    VantelShowRecord show{};
    show.width = kWidth;
    show.height = kHeight;
    show.infile = infile.c_str();
    show.frameRateNumerator = 25;
    show.frameRateDenominator = 1;
    show.filterFolder = filters.c_str();
    show.animationFolder = animations.c_str();
    VantelGraphRecord record{0, graph, nullptr};
    orvo::P<vantel::IJUXNode> node =
        vantel::wx::handler::getVantelHandler()->getAnimationJUXNode(&record, &show);
    ASSERT_TRUE(node);
    juxtest::Sink sink;
    juxtest::addSink(graph, sink, kWidth, kHeight);
    ASSERT_TRUE(jux_graphCreateConnection(graph, node->getPortId(), sink.port));
    // Bounded like the loop in nodeFrames, but the first failing slice ends the test.
    for (int slice = 0; slice < 10000 && !sink.endOfStream; ++slice)
        ASSERT_TRUE(jux_graphWork(graph)) << context.lastError();
    jux_release(graph);
    ASSERT_EQ(sink.frames.size(), 75u);
    EXPECT_TRUE(sink.endOfStream);

    // The same frames from the engine the preview uses.
    vantel::engine::ShowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.folders = {filters, animations, ""};
    const auto model = vantel::engine::parseShow(infile, settings);
    // The renderer and its picture cache are built on the same parsed model.
    vantel::engine::FrameRenderer renderer(model, std::make_shared<vantel::engine::PictureCache>(model));
    std::vector<std::uint8_t> expected(std::size_t(kWidth) * kHeight * 4);
    for (std::size_t n = 0; n < sink.frames.size(); ++n) {
        // Frame n must be stamped n / 25 seconds, so frame 44 is at 1.76.
        EXPECT_NEAR(sink.frames[n].time, double(n) / 25, 1e-9);
        renderer.render(std::int64_t(n), expected.data(), kWidth * 4);
        // No encoder stands between the two, so the bytes must be equal, alpha included.
        EXPECT_EQ(sink.frames[n].pixels, expected) << "frame " << n;
    }
    // Frame 44 lies within the iris transition.
    savePng(sink.frames[44].pixels, kWidth, kHeight, "vantel_node_iris.png");
}

TEST_F(ShowEncode, AMenuPageTakesItsSkinsFromTheThemesPackage)
{
    // A menu page as the disc side writes it: a button that names the
    // theme's "menu.button" skin and carries none of its pictures.
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->setContentBox(graphics::CDoubleRect(0, 0, kWidth, kHeight));
    const orvo::P<graphics::skin::CGraphicSkinButton> button =
        graphics::skin::CGraphicSkinButton::create(graphics::skin::CButtonSkin::create("menu.button"));
    // Centre and size put the button at x 80 to 240 and y 60 to 120; the sampled points below
    // follow from this.
    button->setCenter(graphics::CDoublePoint(160, 90));
    button->setSize(graphics::CDoubleSize(160, 60));
    button->setLabel("Play");
    page->addElement(button);
    const std::string data = documentData(*page);
    const std::string green = dir.file("green.jpg");
    ASSERT_TRUE(vantel::test::writeJpeg(
        green, 320, 180,
        [](int, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) { b = 30, g = 200, r = 30; }));
    // Second 0: the bottom page (noalpha) with the shipped skin package;
    // second 1: the same page with alpha over a picture; second 2: no skin
    // path, so the button has only its own empty skin.
    const std::string infile = InfileText()
                                   .authoring(0, 0, 1, data, "menu/default.grskn", true)
                                   .picture(1, 1, 1, vantel::test::uriOf(green), "#000000")
                                   .authoring(2, 1, 1, data, "menu/default.grskn", false)
                                   .picture(3, 2, 1, vantel::test::uriOf(green), "#000000")
                                   .authoring(4, 2, 1, data, "", false)
                                   .text(3);
    // The skin path in the show is relative, so the theme folder has to be passed along here.
    const auto frames = nodeFrames(infile, vantel::test::themeFolder());
    ASSERT_EQ(frames.size(), 75u);
    // At 25 frames a second, frames 10, 35 and 60 each lie inside one of the three seconds of the
    // show.
    savePng(frames[10].pixels, kWidth, kHeight, "vantel_menu_page.png");
    savePng(frames[35].pixels, kWidth, kHeight, "vantel_menu_page_alpha.png");
    auto pixel = [&](int frame, int x, int y) {
        return frames[std::size_t(frame)].pixels.data() + (std::size_t(y) * kWidth + x) * 4;
    };
    // The skin's face: light, brighter at the top than at the bottom (its
    // gradient) inside its darker border; around it the page is black.
    const std::uint8_t* top = pixel(10, 110, 66);
    const std::uint8_t* bottom = pixel(10, 110, 114);
    // Green stands for brightness here. The two points are 6 pixels inside the top and bottom
    // edges, in the same column.
    EXPECT_GT(top[1], 200);
    EXPECT_GT(bottom[1], 180);
    EXPECT_GT(int(top[1]) - int(bottom[1]), 5) << "a gradient face";
    EXPECT_LT(pixel(10, 160, 61)[1], bottom[1]) << "the border";
    // The node's frames are raw, so black has to be exact. x 76 is just 4 pixels left of the
    // button.
    expectColour(pixel(10, 76, 90), {0, 0, 0}, 0, "left of the button");
    expectColour(pixel(10, 20, 20), {0, 0, 0}, 0, "the opaque page around the button");
    // With alpha: the picture shows around the face.
    expectColour(pixel(35, 20, 20), {30, 200, 30}, 12, "the picture around the button");
    // The face is opaque: the picture behind it must not change its colour, so the pixel equals
    // the one from the page without alpha.
    EXPECT_EQ(std::vector<std::uint8_t>(pixel(35, 110, 66), pixel(35, 110, 66) + 3),
              std::vector<std::uint8_t>(top, top + 3));
    // Without the package the button has no face.
    expectColour(pixel(60, 110, 66), {30, 200, 30}, 12, "no skin");
}

TEST_F(ShowEncode, AShowThatCannotBeRenderedGivesNoNodeAndSaysWhy)
{
    juxtest::Context context;
    JUXGraph* graph = jux_newGraph(context, 0);
    const std::string filters = vantel::test::filterFolder(), animations = vantel::test::animationFolder();
    // The filter names a package that is not in the filter folder.
    const std::string infile = InfileText().filter(0, 0, 1, "nowhere/none.render").text(1);
    VantelShowRecord show{};
    show.width = kWidth;
    show.height = kHeight;
    show.infile = infile.c_str();
    show.frameRateNumerator = 25;
    show.frameRateDenominator = 1;
    show.filterFolder = filters.c_str();
    show.animationFolder = animations.c_str();
    VantelGraphRecord record{0, graph, nullptr};
    const auto& handler = vantel::wx::handler::getVantelHandler();
    // A show that fails is reported by a null node and not by an exception; the reason is then
    // fetched from the same handler.
    EXPECT_FALSE(handler->getAnimationJUXNode(&record, &show));
    orvo::P<vantel::IError> error = handler->getLastError();
    ASSERT_TRUE(error);
    // The message has to name the filter that was not found, not merely say that something failed.
    EXPECT_NE(std::string(error->getString()).find("nowhere/none.render"), std::string::npos)
        << error->getString();
    // The graph belongs to the caller and is released here even though it never got a node.
    jux_release(graph);
}
