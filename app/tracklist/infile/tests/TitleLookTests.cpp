// Titles in the movie look as in the editor: every installed theme page with
// text and a new text element of several lines, a size and an alignment of
// its own are painted by the editor panel's view at the output size and
// compared, inside the text's bounds, with the frame at the title's time of
// the movie that the program's encoder makes from the slideshow writer's
// text, and with the preview extractor's frame of the same text.

#include "JuxTestSupport.h"
#include "ShowRenderSupport.h"
#include "WriterTestSupport.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "graphics/components/Editor.h"
#include "halv/AppHelpers.h"
#include "halv/DynamicRowListBoxRowItem.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/Theme.h"
#include "halv/ThemeManager.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "halv/VideoEditorPanel.h"
#include "vantel/vantel.h"
#include "vantel/wx/VantelHandler.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// These hide nothing in rendertest, whose defaults are 320 x 180, so the calls to encode and
// decode below must pass this size explicitly.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Each title shows for a second in a slot of two; its frame is the one at
// the middle of that second.
constexpr double kSlot = 2;
// Has to equal the 25 frames per second set in rendertest::encode and in the preview record, since
// frame numbers are worked out from it.
constexpr double kFrameRate = 25;
// The picture below the titles.
constexpr unsigned char kPicture[3] = {50, 80, 120};

// RGB rows top-down.
struct Picture {
    // Either empty, meaning there is no picture, or exactly kWidth * kHeight * 3 bytes. at() does
    // not check, so test for empty first.
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * kWidth + x) * 3]; }
};

// An invalid image or one of another size gives an empty picture, which the test then reports
// instead of reading past the data.
Picture fromImage(const wxImage& image)
{
    Picture picture;
    if (image.IsOk() && image.GetWidth() == kWidth && image.GetHeight() == kHeight)
        picture.rgb.assign(image.GetData(), image.GetData() + std::size_t(kWidth) * kHeight * 3);
    return picture;
}

// The stride is the distance between rows in bytes and may be larger than kWidth * 4 when rows are
// padded. Each pixel is turned from BGRA to RGB, so that it compares directly with what wxImage
// delivers.
Picture fromBgra(const std::uint8_t* pixels, std::size_t stride)
{
    Picture picture;
    picture.rgb.resize(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * stride;
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* out = &picture.rgb[(std::size_t(y) * kWidth + x) * 3];
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4];
        }
    }
    return picture;
}

// Writes a picture to the test output folder for looking at by eye. An empty one is skipped, as
// there is nothing to copy into the image.
void save(const Picture& picture, const std::string& name)
{
    if (picture.rgb.empty())
        return;
    wxImage image(kWidth, kHeight);
    std::copy(picture.rgb.begin(), picture.rgb.end(), image.GetData());
    const wxString path = testsupport::testOutputFolder() + "/" + wxString::FromUTF8(name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << name;
}

// A pixel rectangle with both ends inside, so a box from 0 to 9 is ten pixels wide. The default
// box is empty.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1; // inclusive; below left when empty
    int bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    std::string text() const
    {
        return empty() ? "empty"
                       : "(" + std::to_string(left) + ", " + std::to_string(top) + ")-(" +
                             std::to_string(right) + ", " + std::to_string(bottom) + ")";
    }
};

// Averages over the three colour channels of the pixels in the box, which must lie inside the
// frame. An empty box has nothing to average and gives -1, a value no real mean can have.
double meanDifference(const Picture& a, const Picture& b, const Box& within)
{
    double sum = 0;
    std::size_t count = 0;
    for (int y = within.top; y <= within.bottom; ++y) {
        for (int x = within.left; x <= within.right; ++x) {
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            count += 3;
        }
    }
    return count ? sum / double(count) : -1;
}

// The pixels near the text's colour.
Box textBox(const Picture& picture, const Box& within, const wxColour& colour)
{
    // Starts inside out, so the first matching pixel sets all four sides and no match leaves the
    // box empty. Within (100, 50)-(300, 90) it starts as (301, 91)-(99, 49).
    Box box{within.right + 1, within.bottom + 1, within.left - 1, within.top - 1};
    const int wanted[3] = {colour.Red(), colour.Green(), colour.Blue()};
    for (int y = within.top; y <= within.bottom; ++y) {
        for (int x = within.left; x <= within.right; ++x) {
            int distance = 0;
            for (int c = 0; c < 3; ++c)
                distance = std::max(distance, std::abs(int(picture.at(x, y)[c]) - wanted[c]));
            // The distance is the largest gap of the three channels. For the yellow (255, 220, 0),
            // the background (50, 80, 120) has gaps of 205, 140 and 120, so 205 rules it out. An
            // edge pixel halfway between the two is about 103 away and does not count either,
            // which leaves the solid part of the letters.
            if (distance < 60) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

struct Case {
    std::string name;
    orvo::P<graphics::CGraphicDocument> document;
    // The project's aspect ratio setting of the page: 1 16:9, 2 4:3.
    std::int32_t aspectRatio = 1;
    // The text elements' bounds in the frame and their first colour.
    Box bounds;
    wxColour colour;
};

// The union of the document's text elements, at the output's scale with the
// page centred.
void measureText(Case& entry)
{
    // Fits the page into the frame and finds the frame's top left corner in page units. A page of
    // 120 x 90 at the origin gets the scale min(10.67, 8) = 8, the frame is then 160 units wide,
    // and box.x becomes -20, which leaves a band of 160 pixels on each side.
    const graphics::CDoubleRect page = entry.document->getContentBox();
    const double scale = std::min(kWidth / page.width, kHeight / page.height);
    const graphics::CDoubleRect box(page.x - (kWidth / scale - page.width) / 2,
                                    page.y - (kHeight / scale - page.height) / 2, 0, 0);
    bool found = false;
    for (std::int32_t i = 0; i < entry.document->getElementCount(); ++i) {
        // Pictures, shapes and text elements without a buffer add nothing to the bounds.
        auto* text = dynamic_cast<graphics::CGraphicText*>(entry.document->getElement(i).get());
        if (!text || !text->getRichTextBuffer())
            continue;
        const graphics::CDoubleRect r = text->getBoundingRect();
        // Page units to pixels, cut to the frame; the -1 makes the far sides inclusive. With the
        // scale 8 and box.x = -20, a text at x = 10 and 50 wide covers the pixels 240 to 639.
        const Box b{std::max(0, int((r.x - box.x) * scale)), std::max(0, int((r.y - box.y) * scale)),
                    std::min(kWidth - 1, int((r.x - box.x + r.width) * scale) - 1),
                    std::min(kHeight - 1, int((r.y - box.y + r.height) * scale) - 1)};
        if (!found) {
            entry.bounds = b;
            wxRichTextAttr style;
            wxRichTextBuffer* buffer = text->getRichTextBuffer();
            // Takes the colour from the characters at position 1 of the first text element, or
            // from the buffer's basic style when they have none of their own. Later text elements
            // only widen the bounds, so a text in another colour is not found by textBox, though
            // it still counts in the mean difference.
            buffer->GetStyle(1, style);
            entry.colour =
                style.HasTextColour() ? style.GetTextColour() : buffer->GetBasicStyle().GetTextColour();
        } else {
            entry.bounds = {std::min(entry.bounds.left, b.left), std::min(entry.bounds.top, b.top),
                            std::max(entry.bounds.right, b.right), std::max(entry.bounds.bottom, b.bottom)};
        }
        found = true;
    }
    // Without a text element the bounds stay empty and there would be nothing to compare.
    EXPECT_TRUE(found) << entry.name;
}

// The editor panel of the slideshow in a window, its view at the output size.
class EditorWindow {
public:
    // The frame is made larger than the output so that the view fits into it. The view gets its
    // size only after the layout and the toolkit's event work, because a layout coming later could
    // change it again; paint checks that the size still holds.
    EditorWindow()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "titles", wxPoint(0, 0), wxSize(kWidth + 80, kHeight + 160));
        m_panel = new halv::CSlideshowVideoEditorPanelEditor(m_frame, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_panel, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        testsupport::letToolkitWork(5);
        m_panel->getView()->SetSize(kWidth, kHeight);
        // The page exactly on the output size: the view area less its insets
        // of 4 and the fitting's 2 pixels of slack is the whole window.
        m_panel->getView()->setFixedViewArea(graphics::CDoubleRect(-5, -5, kWidth + 10, kHeight + 10));
    }
    // The panel is a child of the frame and goes with it, so it must not be deleted separately.
    ~EditorWindow() { m_frame->Destroy(); }

    halv::CSlideshowVideoEditorPanelEditor& panel() { return *m_panel; }

    // What the view paints for the document over the picture in a project
    // of the aspect ratio.
    Picture paint(graphics::CGraphicDocument& document, std::int32_t aspectRatio, const wxBitmap& picture)
    {
        // The aspect ratio belongs to the whole application. It is set before the document is
        // shown, because the page has to match the preview rectangle that follows from it, and
        // goes back to 1 (16:9) at the end for the next case and the encoder.
        halv::getApp()->setAspectRatio(aspectRatio);
        m_panel->showPicture(&picture);
        m_panel->showDocument(&document);
        EXPECT_TRUE(document.getContentBox().isNearDefault(halv::getApp()->getPreviewRectangle()));
        // An element still selected would make the painting depend on the editing state and not
        // just on the document.
        m_panel->clearSelection();
        graphics::components::CView* view = m_panel->getView();
        EXPECT_EQ(view->GetClientSize(), wxSize(kWidth, kHeight));
        wxBitmap canvas(kWidth, kHeight, 24);
        {
            // The inner block ends the memory DC before the bitmap is converted; while a DC has a
            // bitmap selected, its pixels must not be read.
            wxMemoryDC dc(canvas);
            view->paint(dc);
        }
        halv::getApp()->setAspectRatio(1);
        return fromImage(canvas.ConvertToImage());
    }

private:
    wxFrame* m_frame = nullptr;
    halv::CSlideshowVideoEditorPanelEditor* m_panel = nullptr;
};

// The theme pages that hold text, their placeholders replaced as the theme
// change does; a 4:3 page shows between bands in the 16:9 frame.
std::vector<Case> themeCases()
{
    std::vector<Case> cases;
    const orvo::P<halv::CThemeManager> themes =
        orvo::createObject<halv::CThemeManager>(halv::getApp()->getThemesFolder());
    themes->loadThemes();
    for (const orvo::P<halv::theme::CTheme>& installed : themes->getThemes()) {
        // Elements of their own, as a theme change takes them.
        const orvo::P<halv::theme::CTheme> theme = installed->createCopy();
        for (std::size_t i = 0; i < theme->getFormatCount(); ++i) {
            const orvo::P<halv::theme::CThemeFormat> format = theme->getFormat(i);
            // Any other format name is taken as 4:3, which gives the case the aspect ratio 2 and
            // the suffix _43.
            const bool wide = format->getName() == "format_169";
            const orvo::P<graphics::CGraphicDocument> page = format->getDocument();
            // Changes the page in place, which is why the theme was copied first. The case keeps
            // its own reference to the page, so the page outlives the copy of the theme.
            halv::replaceThemePlaceholdersInDocument(*page);
            for (std::int32_t e = 0; e < page->getElementCount(); ++e) {
                // One text element is enough to make the page a case, and the break keeps a page
                // with several from being added twice. Spaces in the theme's name become
                // underscores because the case name ends up in file names: "Blue Sky" gives
                // theme_Blue_Sky_169.
                if (dynamic_cast<graphics::CGraphicText*>(page->getElement(e).get())) {
                    std::string name(theme->getDisplayName().utf8_str());
                    std::replace(name.begin(), name.end(), ' ', '_');
                    cases.push_back({"theme_" + name + (wide ? "_169" : "_43"), page, wide ? 1 : 2, {}, {}});
                    break;
                }
            }
        }
    }
    return cases;
}

// "New text" of the panel, then three lines in a size, colour and alignment
// of their own.
Case newTextCase(halv::CSlideshowVideoEditorPanelEditor& panel)
{
    panel.showDocument(nullptr);
    const orvo::P<graphics::CGraphicElement> element = panel.newText();
    EXPECT_TRUE(element);
    auto* text = dynamic_cast<graphics::CGraphicText*>(element.get());
    // Returns a case without a document, which the test checks before measureText would use it.
    if (!text)
        return {};
    wxRichTextBuffer buffer;
    buffer.Clear();
    wxRichTextAttr style;
    style.SetFontFaceName("DejaVu Sans");
    style.SetFontPointSize(8);
    style.SetTextColour(wxColour(255, 220, 0));
    style.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
    buffer.AddParagraphs("Three lines\nof a title in yellow\naligned right", &style);
    // Puts the style on the whole range of text as well, where measureText looks up the colour.
    buffer.SetStyle(buffer.GetOwnRange(), style);
    text->setRichTextBuffer(&buffer);
    // The size comes first, so the centre holds whatever point the resizing keeps fixed. The
    // element ends up from 35 to 145 across and from 10 to 58 down, in page units.
    element->setSize(graphics::CDoubleSize(110, 48));
    element->setCenter(graphics::CDoublePoint(90, 34));
    return {"new_text", orvo::P<graphics::CGraphicDocument>(panel.getOverlayDocument()), 1, {}, {}};
}

// A single flat colour, so differences inside the bounds come from the title and the encoding and
// not from scaling a picture.
wxFileName writeBackground(const testsupport::TempDir& dir)
{
    wxImage image(kWidth, kHeight);
    image.SetRGB(wxRect(0, 0, kWidth, kHeight), kPicture[0], kPicture[1], kPicture[2]);
    const wxString path = wxString::FromUTF8(dir.file("picture.png"));
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return wxFileName(path);
}

// The picture under every title, each title a second in its own slot.
std::string showText(const std::vector<Case>& cases, const wxFileName& picture)
{
    const auto writer = orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, false);
    const orvo::P<halv::CKenBurnsParams> still = halv::CKenBurnsParams::create(0);
    // The one picture lasts for all slots: five cases make a show of 10 s. The title with index 2
    // starts at 2 * 2 + 0.5 = 4.5 s and ends at 5.5 s, leaving a second without a title before the
    // next one.
    const double length = kSlot * double(cases.size());
    writer->addPicture(picture, length, 0, length, 0, *wxBLACK, false, false, false, still.get());
    for (std::size_t i = 0; i < cases.size(); ++i)
        writer->addSubtitle(0, *cases[i].document, kSlot * double(i) + 0.5, 1, 0);
    writer->resetAudioTracklist(true);
    return writertest::bytes(writer->getInfileText());
}

// The middle of the title's second, half a second from both its ends, so a frame more or less
// still shows the same title. Index 2 gives 5 s.
double titleTime(std::size_t index)
{
    return kSlot * double(index) + 1;
}

// The preview extractor's frames at the titles' times.
std::vector<Picture> previewFrames(const std::string& infile, std::size_t count)
{
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    // Named strings, because the record below keeps only pointers to their text and is used after
    // this statement.
    const std::string filters(halv::filePathToStoredText(app->getFilterFolder().GetFullPath()).utf8_str());
    const std::string animations(
        halv::filePathToStoredText(app->getAnimationsFolder().GetFullPath()).utf8_str());
    // The fields go by position, and the height comes before the width here.
    const VantelShowRecord record{
        kHeight, kWidth, infile.c_str(), "file:///", 25, 1, filters.c_str(), animations.c_str(), "", 0, 0};
    const orvo::P<vantel::IAnimationExtractor> extractor =
        vantel::wx::handler::getVantelHandler()->getAnimationExtractor(&record, nullptr, 1, 0, nullptr);
    std::vector<Picture> frames;
    // The empty list then fails the test's check of the count, so no frame is looked up.
    if (!extractor) {
        ADD_FAILURE() << "no preview extractor";
        return frames;
    }
    extractor->start();
    for (std::size_t i = 0; i < count; ++i) {
        extractor->seek(titleTime(i), 1);
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        // A failed frame still gets an empty entry, which keeps the index of each frame equal to
        // that of its case.
        if (!extractor->nextFrame() || !extractor->lockFrame(pixels, stride) || !pixels) {
            ADD_FAILURE() << "no preview frame at " << titleTime(i);
            frames.emplace_back();
            continue;
        }
        // Half a frame of tolerance, 0.02 s at 25 frames per second, so the neighbouring frame
        // does not pass.
        EXPECT_NEAR(extractor->getFrameTime(), titleTime(i), 0.5 / kFrameRate);
        // fromBgra copies the pixels, which has to happen before the frame is unlocked.
        frames.push_back(fromBgra(pixels, std::size_t(stride)));
        extractor->unlockFrame();
    }
    extractor->stop();
    return frames;
}

// Compares side by side, so a shift and a change of size both show. An empty box is near to
// nothing, not even to another empty one; text that is missing therefore fails.
bool near(const Box& a, const Box& b, int tolerance)
{
    return !a.empty() && !b.empty() && std::abs(a.left - b.left) <= tolerance &&
           std::abs(a.top - b.top) <= tolerance && std::abs(a.right - b.right) <= tolerance &&
           std::abs(a.bottom - b.bottom) <= tolerance;
}

// Works in three rounds over the same list of cases: the editor paints each document, one show
// with all of them is encoded and previewed, and then the three pictures of each case are
// compared. The case's index ties everything together, as it gives the slot in the show, the frame
// number and the place in each list.
TEST(TitleLook, TitlesInTheMovieAndThePreviewLookAsInTheEditor)
{
    if (!juxtest::haveTool("ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg";
    halv::getApp()->setAspectRatio(1);
    testsupport::TempDir dir;
    EditorWindow editor;
    std::vector<Case> cases = themeCases();
    ASSERT_GE(cases.size(), 4u) << "the installed themes with text";
    // The new text is made while the panel has not yet shown a theme page, and comes last in the
    // list, so it is also painted last.
    cases.push_back(newTextCase(editor.panel()));
    ASSERT_TRUE(cases.back().document);

    const wxFileName pictureFile = writeBackground(dir);
    const wxBitmap picture(wxImage(pictureFile.GetFullPath()));
    std::vector<Picture> painted;
    // Fills in bounds and colour, which the comparison below needs, and paints in the order of the
    // cases.
    for (Case& entry : cases) {
        measureText(entry);
        painted.push_back(editor.paint(*entry.document, entry.aspectRatio, picture));
    }

    const std::string infile = showText(cases, pictureFile);
    const std::string movie = dir.file("titles.wmv");
    ASSERT_TRUE(rendertest::encode(infile, movie, kWidth, kHeight));
    // The time as a frame number, rounded by the added 0.5: index 0 gives 25 and index 3 gives 7 *
    // 25 = 175. The numbers rise with the index, and as ffmpeg delivers the chosen frames in the
    // movie's order, picture i belongs to case i.
    std::vector<int> numbers;
    for (std::size_t i = 0; i < cases.size(); ++i)
        numbers.push_back(int(titleTime(i) * kFrameRate + 0.5));
    const rendertest::Frames decoded = rendertest::decode(movie, kWidth, kHeight, numbers);
    // A missing frame would shift the later ones to the wrong case, so the test stops here if the
    // count differs.
    ASSERT_EQ(decoded.pictures.size(), cases.size());
    const std::vector<Picture> previewed = previewFrames(infile, cases.size());
    ASSERT_EQ(previewed.size(), cases.size());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& entry = cases[i];
        SCOPED_TRACE(entry.name);
        // The decoded rows follow each other without padding, hence the stride of exactly four
        // bytes per pixel.
        const Picture produced = fromBgra(decoded.pictures[i].data(), std::size_t(kWidth) * 4);
        // Saved before the checks, so that a failing case leaves its pictures behind for
        // comparison.
        save(painted[i], "title_look_" + entry.name + "_editor.png");
        save(produced, "title_look_" + entry.name + "_movie.png");
        save(previewed[i], "title_look_" + entry.name + "_preview.png");
        ASSERT_FALSE(painted[i].rgb.empty());
        ASSERT_FALSE(previewed[i].rgb.empty());

        // All three pictures are searched in the same bounds and for the same colour, so the boxes
        // differ only where the rendering does.
        const Box inEditor = textBox(painted[i], entry.bounds, entry.colour);
        const Box inMovie = textBox(produced, entry.bounds, entry.colour);
        const Box inPreview = textBox(previewed[i], entry.bounds, entry.colour);
        const double movieDifference = meanDifference(painted[i], produced, entry.bounds);
        const double previewDifference = meanDifference(painted[i], previewed[i], entry.bounds);
        std::printf("%s: bounds %s; text in the editor %s, movie %s, preview %s; mean difference movie %.2f, "
                    "preview %.2f\n",
                    entry.name.c_str(), entry.bounds.text().c_str(), inEditor.text().c_str(),
                    inMovie.text().c_str(), inPreview.text().c_str(), movieDifference, previewDifference);
        // The text fills a good part of its element in the editor.
        ASSERT_FALSE(inEditor.empty());
        // Keeps the comparison from passing on a few stray pixels: in bounds with the rows 0 to
        // 359, the text has to span more than 119.
        EXPECT_GT(inEditor.bottom - inEditor.top, (entry.bounds.bottom - entry.bounds.top) / 3);
        // The mean is on the scale of 0 to 255 and leaves room for lossy encoding and small
        // differences in smoothing. Since a mean over a large box can hide a small shift, the text
        // boxes are compared as well, with 2 pixels allowed on each side.
        EXPECT_LE(movieDifference, 6);
        EXPECT_LE(previewDifference, 6);
        EXPECT_TRUE(near(inEditor, inMovie, 2)) << inEditor.text() << " " << inMovie.text();
        EXPECT_TRUE(near(inEditor, inPreview, 2)) << inEditor.text() << " " << inPreview.text();
    }
}

} // namespace
