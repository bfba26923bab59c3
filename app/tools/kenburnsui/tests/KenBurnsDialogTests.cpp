// The Ken Burns dialog over pictures made by the test: the document sizes,
// the rectangles placed from values and back, the handlers and the hit test.

#include "graphics/EffectDC.h"
#include "graphics/TransformMatrix.h"
#include "halv/AppHelpers.h"
#include "halv/KenBurnsDialog.h"
#include "halv/KenBurnsEffectList.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kWide = 16.0 / 9.0;

// Supplies pictures, a modal run and small readers. Tests that open the dialog read it inside the
// callback given to run, keep the values in locals and check them after run has returned. They end
// with Destroy, since a wxWidgets top-level window should not be deleted directly.
class KenBurnsDialog : public ::testing::Test {
protected:
    // Writes a PNG with a second colour in its middle: for 800 x 600 that area starts at 200, 150
    // and measures 400 x 300. A failed save marks the test as failed but does not stop it.
    wxFileName picture(const char* name, int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 90, 140, 200);
        image.SetRGB(wxRect(width / 4, height / 4, width / 2, height / 2), 240, 200, 60);
        const wxString path = wxString::FromUTF8(m_dir.file(name));
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return wxFileName(path);
    }

    // Runs the dialog for the picture; `inside` runs in its modal loop, then
    // `end` ends it.
    bool run(halv::CKenBurnsDialog* dialog, const wxFileName& file,
             const orvo::P<halv::CKenBurnsParams>& params, std::function<void()> inside, int end)
    {
        // Queued first, because initFromPicture blocks in its modal loop and the callback is
        // handled from there. The lambda copies its arguments; the locals that `inside` refers to
        // live in the test until run returns.
        wxTheApp->CallAfter([=] {
            testsupport::letToolkitWork(2);
            inside();
            // The callback may have closed the dialog already, and EndModal is valid only while it
            // is modal.
            if (dialog->IsModal())
                dialog->EndModal(end);
        });
        return dialog->initFromPicture(file, 4.5, 0, kWide, params);
    }

    static void command(halv::CKenBurnsDialog* dialog, int id)
    {
        // ProcessEvent runs the handler before it returns, so a test can read the rectangles on
        // the next line.
        wxCommandEvent event(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    static wxSize documentSize(const halv::CKenBurnsDialog* dialog)
    {
        int width = 0, height = 0;
        dialog->getDocumentSize(width, height);
        return {width, height};
    }

    static graphics::CDoubleRect rect(const orvo::P<halv::CKenBurnsDialog::CInitDocumentResult>& result)
    {
        return result->getElement()->getBoundingRect();
    }

    testsupport::TempDir m_dir;
};

TEST_F(KenBurnsDialog, DocumentSizeFollowsTheThumbnail)
{
    // A 600 wide frame at 16:9 is 337.5 high, expected as 338 for the first picture and 337 for
    // the second. The 4:3 picture is limited by the height, 338 x 4 / 3 = 450.7, so 451 wide; the
    // panorama by the width, 600 x 500 / 2000 = 150 high.
    struct Case {
        const char* name;
        int width, height;
        wxSize thumbnail, document;
    } const cases[] = {
        {"4:3 picture", 800, 600, {451, 338}, {600, 338}},
        {"panorama", 2000, 500, {600, 150}, {600, 337}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new halv::CKenBurnsDialog(nullptr);
        wxSize thumbnail, document;
        run(
            dialog, picture("p.png", c.width, c.height), halv::CKenBurnsParams::create(halv::kKenBurnsCustom),
            [&] {
                thumbnail = dialog->getPictureBitmap().GetSize();
                document = documentSize(dialog);
            },
            wxID_CANCEL);
        EXPECT_EQ(thumbnail, c.thumbnail);
        EXPECT_EQ(document, c.document);
        dialog->Destroy();
    }
    // A bitmap taller than the frame: H is its height, W = H x aspect.
    auto* dialog = new halv::CKenBurnsDialog(nullptr);
    dialog->setPictureBitmap(wxBitmap(400, 700));
    // 700 x 16 / 9 is 1244.4, expected as 1244.
    EXPECT_EQ(documentSize(dialog), wxSize(1244, 700));
    dialog->Destroy();
}

TEST_F(KenBurnsDialog, RectanglesKeepTheShapeAndArePulledInside)
{
    auto* dialog = new halv::CKenBurnsDialog(nullptr);
    const orvo::P<halv::CKenBurnsParams> params = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    // The start far to the left: pulled back in.
    params->setStart(1.5, 0, 0.2);
    params->setEnd(0, 0, 0.1);
    graphics::CDoubleRect start, end;
    const bool ok = run(
        dialog, picture("a.png", 800, 600), params,
        [&] {
            start = rect(dialog->getStartResult());
            end = rect(dialog->getEndResult());
            // Start selected: everything else shaded.
            dialog->getEditor()->select(dialog->getStartResult()->getElement().get());
            // Refresh only queues the repaint, so the toolkit gets time to carry it out before the
            // screenshot.
            dialog->getEditor()->Refresh();
            testsupport::letToolkitWork(2);
            testsupport::saveScreenshot(dialog, testsupport::testOutputFolder(), "tools_kenburns_dialog.png");
        },
        wxID_OK);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(start.width / start.height, kWide, 1e-6);
    EXPECT_NEAR(end.width / end.height, kWide, 1e-6);
    // OK returns the pulled values.
    double x = 0, y = 0, z = 0;
    // 600 x 338 is the document size for an 800 x 600 picture. Converting the rectangle measured
    // in the dialog back to values gives what params must hold after OK.
    halv::kenBurnsParamsFromRectangle(600, 338, start.x, start.y, start.width, start.height, x, y, z);
    EXPECT_NEAR(params->getStartX(), x, 1e-9);
    EXPECT_LT(params->getStartX(), 1.5);
    EXPECT_NEAR(params->getEndZ(), 0.1, 1e-6);
    dialog->Destroy();

    // Cancel leaves the parameters as they were.
    dialog = new halv::CKenBurnsDialog(nullptr);
    // The same params go into the cancelled run. Only the start is set anew; the end still holds
    // the zoom of about 0.1 returned by the first run.
    params->setStart(0.1, 0.05, 0.2);
    EXPECT_FALSE(run(
        dialog, picture("a.png", 800, 600), params,
        [&] { dialog->valuesToElement(dialog->getEndResult().get(), 0, 0, 0.3); }, wxID_CANCEL));
    // Exact for the start, which was set directly; the end zoom has a tolerance because it went
    // through the first run's conversion. The 0.3 placed in the callback must not show up.
    EXPECT_DOUBLE_EQ(params->getStartX(), 0.1);
    EXPECT_NEAR(params->getEndZ(), 0.1, 1e-6);
    dialog->Destroy();
}

TEST_F(KenBurnsDialog, SwapSameSizeAndTemplates)
{
    auto* dialog = new halv::CKenBurnsDialog(nullptr);
    const orvo::P<halv::CKenBurnsParams> params = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    params->setStart(0.2, 0.05, 0.3);
    params->setEnd(-0.1, -0.05, 0.1);
    graphics::CDoubleRect startBefore, endBefore, startSwapped, endSwapped, endSame;
    // Each flag starts as the opposite of what is expected, so a callback that never ran cannot
    // pass.
    bool deleteOnBuiltIn = true, deleteWithoutSelection = true, deleteOnUser = false;
    long rowsBefore = 0, rowsAfter = 0;
    wxString added;
    graphics::CDoubleRect startTemplate;
    const bool ok = run(
        dialog, picture("b.png", 800, 600), params,
        [&] {
            startBefore = rect(dialog->getStartResult());
            endBefore = rect(dialog->getEndResult());
            command(dialog, halv::CKenBurnsDialog::kIdSwap);
            startSwapped = rect(dialog->getStartResult());
            endSwapped = rect(dialog->getEndResult());
            // The second swap restores the first layout, so the same size result can be compared
            // with startBefore and endBefore.
            command(dialog, halv::CKenBurnsDialog::kIdSwap);
            command(dialog, halv::CKenBurnsDialog::kIdSameSize);
            endSame = rect(dialog->getEndResult());

            halv::CKenBurnsEffectList* list = dialog->getTemplateList();
            wxWindow* remove = dialog->FindWindow("DeleteTemplateButton");
            // Update events normally wait for idle time; sending them now makes IsEnabled current.
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            deleteWithoutSelection = remove->IsEnabled();
            list->Select(0);
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            deleteOnBuiltIn = remove->IsEnabled();

            // A double click on the first template places both rectangles.
            wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
            // The event is built by hand and sets no row; row 0 is the one selected at this point.
            activate.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(activate);
            startTemplate = rect(dialog->getStartResult());

            rowsBefore = list->getCount();
            // Answers the name dialog without showing it. Enter is called when a dialog is about
            // to go modal, and any result but wxID_NONE becomes the result of ShowModal. The text
            // set here replaces the one askName put in, and askName then reads "Mine" back; onOk
            // is not involved. Dialogs without a NameEdit field run as usual.
            struct Name : wxModalDialogHook {
                Name() { Register(); }
                ~Name() override { Unregister(); }
                int Enter(wxDialog* d) override
                {
                    if (auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow("NameEdit"))) {
                        edit->SetValue("Mine");
                        return wxID_OK;
                    }
                    return wxID_NONE;
                }
                void Exit(wxDialog*) override {}
            } name;
            command(dialog, halv::CKenBurnsDialog::kIdAddToTemplates);
            rowsAfter = list->getCount();
            added = list->getName(rowsAfter - 1);
            // The list is created without wxLC_SINGLE_SEL, so row 0 would stay selected beside the
            // new row unless it is cleared.
            list->Select(0, false);
            list->Select(rowsAfter - 1);
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            deleteOnUser = remove->IsEnabled();
        },
        wxID_CANCEL);
    EXPECT_FALSE(ok);
    // Swap exchanges centres and sizes.
    EXPECT_NEAR(startSwapped.x, endBefore.x, 1e-6);
    EXPECT_NEAR(startSwapped.width, endBefore.width, 1e-6);
    EXPECT_NEAR(endSwapped.y, startBefore.y, 1e-6);
    EXPECT_NEAR(endSwapped.width, startBefore.width, 1e-6);
    // Same size: the end keeps its centre and takes the start's size.
    EXPECT_NEAR(endSame.x + endSame.width / 2, endBefore.x + endBefore.width / 2, 1e-6);
    EXPECT_NEAR(endSame.width, startBefore.width, 1e-6);
    EXPECT_FALSE(deleteWithoutSelection);
    EXPECT_FALSE(deleteOnBuiltIn);
    EXPECT_TRUE(deleteOnUser);
    // The first built-in template zooms from the whole frame.
    EXPECT_NEAR(startTemplate.width, 600, 1e-6);
    // Compared with the earlier count, since the number of rows depends on the skin's and the
    // user's template files.
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
    EXPECT_EQ(added, "Mine");
    dialog->Destroy();
}

TEST_F(KenBurnsDialog, ARectangleInsideTheOtherCanBeGrabbed)
{
    // Both nestings are tried, because the two rectangles overlap and a fixed order of testing
    // them could find the inner one in just one case.
    for (const bool startInside : {true, false}) {
        SCOPED_TRACE(startInside ? "start inside end" : "end inside start");
        auto* dialog = new halv::CKenBurnsDialog(nullptr);
        const orvo::P<halv::CKenBurnsParams> params = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
        // The offsets are equal and only the zoom differs: 0 gives the outer rectangle, 0.35 the
        // smaller one within it.
        params->setStart(0, 0, startInside ? 0.35 : 0);
        params->setEnd(0, 0, startInside ? 0 : 0.35);
        graphics::CGraphicElement* hit = nullptr;
        graphics::CGraphicElement* inner = nullptr;
        run(
            dialog, picture("c.png", 800, 600), params,
            [&] {
                auto inside = startInside ? dialog->getStartResult() : dialog->getEndResult();
                inner = inside->getElement().get();
                const graphics::CDoubleRect r = inside->getElement()->getBoundingRect();
                // The rectangle is in document coordinates, so its centre goes through the
                // editor's transform; the context below carries the same matrix.
                const graphics::CDoublePoint centre = graphics::CTransformMatrix::transformPoint(
                    dialog->getEditor()->getTransform(),
                    graphics::CDoublePoint(r.x + r.width / 2, r.y + r.height / 2));
                graphics::CPaintContext context(nullptr, nullptr);
                context.matrix = dialog->getEditor()->getTransform();
                hit = dialog->getEditor()->hitTest(centre.x, centre.y, context, 0).get();
            },
            wxID_CANCEL);
        EXPECT_EQ(hit, inner);
        dialog->Destroy();
    }
}

// The label boxes come from a cache: they must match drawing them in place,
// over a background that shows through partly covered pixels.
TEST_F(KenBurnsDialog, LabelsPaintAsDrawnInPlace)
{
    auto* dialog = new halv::CKenBurnsDialog(nullptr);
    const orvo::P<halv::CKenBurnsParams> params = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    params->setStart(0.1, 0.05, 0.1);
    params->setEnd(-0.1, 0.1, 0.3);
    std::vector<std::string> mismatches;
    run(
        dialog, picture("l.png", 800, 600), params,
        [&] {
            const wxSize size = dialog->getEditor()->GetClientSize();
            const graphics::CTransformMatrix matrix = dialog->getEditor()->getTransform();
            // The colour changes from pixel to pixel, so a shifted or wrongly blended label shows
            // up. Pixel 40, 60 gets red 280 & 255 = 24, green 300 & 255 = 44 and blue 300 & 255 =
            // 44.
            auto background = [&] {
                wxImage image(size.x, size.y);
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x)
                        image.SetRGB(x, y, (x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
                return wxBitmap(image);
            };
            // "Start" comes twice with "End" in between, so a label is also painted again after a
            // different one.
            struct Label {
                orvo::P<halv::CKenBurnsDialog::CInitDocumentResult> result;
                wxColour colour;
                const char* text;
            } const labels[] = {{dialog->getStartResult(), *wxGREEN, "Start"},
                                {dialog->getEndResult(), *wxRED, "End"},
                                {dialog->getStartResult(), *wxGREEN, "Start"}};
            for (const Label& label : labels) {
                wxBitmap cached = background();
                {
                    // The block ends the DC before the bitmap is converted, as a bitmap should not
                    // be read while selected into a DC.
                    graphics::CMemoryEffectDC dc(cached);
                    dc.SetFont(dialog->getEditor()->GetFont());
                    graphics::CPaintContext context(&dc, nullptr);
                    context.matrix = matrix;
                    dialog->paintRectangle(context, label.result->getElement().get(), label.colour,
                                           label.text, false);
                }
                wxBitmap direct = background();
                {
                    wxMemoryDC dc(direct);
                    dc.SetFont(dialog->getEditor()->GetFont());
                    const graphics::CDoubleRect box = graphics::CTransformMatrix::transformRect(
                        matrix, label.result->getElement()->getBoundingRect());
                    const wxSize extent = dc.GetTextExtent(label.text);
                    dc.SetTextForeground(*wxWHITE);
                    dc.SetPen(wxPen(label.colour, 1));
                    dc.SetBrush(wxBrush(label.colour));
                    // The reference box leaves 4 pixels on either side of the text: a text 30 wide
                    // gets a box of 38 and begins 4 from its left edge.
                    dc.DrawRectangle(int(box.x), int(box.y), extent.GetWidth() + 8, extent.GetHeight());
                    dc.DrawText(label.text, int(box.x) + 4, int(box.y));
                    // Without a transparent brush the outline would be filled and cover the label
                    // just drawn.
                    dc.SetBrush(*wxTRANSPARENT_BRUSH);
                    dc.DrawRectangle(int(box.x), int(box.y), int(box.width), int(box.height));
                }
                const wxImage a = cached.ConvertToImage();
                const wxImage b = direct.ConvertToImage();
                // Compares the RGB bytes exactly, three per pixel and with no tolerance: 600 x 338
                // pixels make 608400 bytes. The cast comes first so that the product is computed
                // as size_t.
                if (std::memcmp(a.GetData(), b.GetData(), std::size_t(size.x) * size.y * 3) != 0)
                    mismatches.push_back(label.text);
            }
        },
        wxID_CANCEL);
    // The message is evaluated only when the check fails, and then front() has an element to
    // return.
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
    dialog->Destroy();
}

} // namespace
