// The drags' feedback as a user sees it: a view of three elements in a real
// window, painted, with the controllers' overlays over that picture: a move
// snapped to an element (result lines, red frame), the selection's handles
// with one highlighted, a rotation snapped to 45 degrees with its angle
// scale, and guide lines in their three states. Saved as drag_feedback.png.

#include "DragTestSupport.h"

#include "graphics/GraphicShape.h"

#include "graphics/components/DragMoveController.h"
#include "graphics/components/DragRotateController.h"
#include "graphics/components/GraphicHandles.h"
#include "graphics/components/GuideLineDragController.h"
#include "graphics/components/View.h"
#include "testsupport/WxTesting.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <numbers>

using namespace dragtest;

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;

struct Picture {
    Picture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "drag feedback", wxPoint(20, 20),
                            wxSize(kWidth + 40, kHeight + 60));
        auto* panel = new wxPanel(frame);
        view = new CView(panel, wxID_ANY, wxPoint(10, 10), wxSize(kWidth, kHeight));
        view->setShowRulers(true);
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    ~Picture()
    {
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
    wxPoint device(const CDoublePoint& point) const
    {
        const CDoublePoint p = CTransformMatrix::transformPoint(view->getTransform(), point);
        return wxPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }

    wxFrame* frame = nullptr;
    CView* view = nullptr;
};

int redPixels(const wxImage& image, const wxRect& area)
{
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y) {
        for (int x = area.x; x < area.GetRight(); ++x) {
            count +=
                image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(DragScreenshots, MoveHandlesRotateAndGuideLines)
{
    Picture w;
    orvo::P<CGraphicDocument> document =
        page(CDoubleRect(0, 0, 600, 400), {CDoubleRect(60, 60, 120, 80), CDoubleRect(260, 80, 120, 90)});
    // A shape, which draws its rotation.
    orvo::P<CGraphicShape> shape = CGraphicShape::create(
        CDoubleRect(400, 220, 130, 130), wxPen(wxColour(190, 120, 30)), wxBrush(wxColour(230, 160, 60)));
    shape->setSelectable(true);
    document->addElement(shape.get());
    w.view->setDocument(document.get());
    testsupport::letToolkitWork(3);
    const CTransformMatrix transform = w.view->getTransform();
    ASSERT_GT(transform.getScaleX(), 0.5);
    CGraphicElement* a = document->getElement(0).get();
    CGraphicElement* c = document->getElement(2).get();

    // Move A with Alt in slow steps until its right edge snaps to B's left
    // edge: the result line runs from B's top-left corner to A's bottom.
    orvo::P<CDragInfos> moveInfos = dragInfosFor(document.get(), {a});
    const wxPoint press = w.device(a->getBoundingRect().getCenter());
    orvo::P<CDragMoveController> move =
        makeDragMoveController(nullptr, moveInfos.get(), press.x, press.y, transform);
    move->begin();
    {
        Keys alt(true, false, false);
        const double scale = transform.getScaleX();
        int x = press.x;
        int y = press.y + int(40 * scale);
        move->drag(x, y, transform);
        while (x < press.x + int(77 * scale)) {
            x += 3;
            move->drag(x, y, transform);
        }
    }
    ASSERT_EQ(move->getResults().size(), 1u) << "B's left edge";
    EXPECT_DOUBLE_EQ(a->getBoundingRect().x + a->getBoundingRect().width, 260);

    // Rotate C with Ctrl held to 43 degrees: it snaps to 45.
    orvo::P<CDragInfos> rotateInfos = dragInfosFor(document.get(), {c});
    orvo::P<CGraphicHandleRotate> rotateHandle = makeGraphicHandleRotate();
    const CDoublePoint centre = c->getBoundingRect().getCenter();
    const wxPoint deviceCentre = w.device(centre);
    const double radius = 110;
    orvo::P<CDragRotateController> rotate(orvo::dynamicCast<CDragRotateController>(
        rotateHandle
            ->createDragController(rotateInfos.get(), deviceCentre.x + radius, deviceCentre.y, transform)
            .get()));
    ASSERT_TRUE(rotate);
    rotate->begin();
    {
        Keys control(false, true, false);
        const double angle = 43 * std::numbers::pi / 180;
        rotate->drag(deviceCentre.x + int(std::lround(radius * std::cos(angle))),
                     deviceCentre.y + int(std::lround(radius * std::sin(angle))), transform);
        rotate->updateHandles();
        EXPECT_DOUBLE_EQ(rotate->getSnappedAngle(), 45);
    }

    // The handles of A (the top-right corner highlighted), and guide lines:
    // the editor's in state 0, a vertical guide-line drag whose new line sits
    // on the line at x 590 (state 1) with the other vertical line in state 2.
    std::vector<orvo::P<CGraphicHandleMoveResize>> handles;
    const CPolygon polygon = a->getBoundingPolygon();
    for (std::int32_t index = 0; index < 9; ++index) {
        orvo::P<CGraphicHandleMoveResize> handle = makeGraphicHandleMoveResize();
        handle->setIndex(index);
        handle->setCenter(polygon.getPoint(index));
        handle->setHighlighted(index == 1);
        handles.push_back(handle);
    }
    orvo::P<CDragInfos> guideInfos = dragInfosFor(document.get(), {});
    std::vector<orvo::P<CGuideLine>> lines;
    for (const auto& [type, at] : {std::pair{0, 380.0}, std::pair{1, 230.0}, std::pair{1, 590.0}}) {
        orvo::P<CGuideLine> line = createGuideLine(type);
        line->setPosition(type == 0 ? CDoublePoint(0, at) : CDoublePoint(at, 0));
        guideInfos->addGuideLine(line.get());
        lines.push_back(line);
    }
    const wxPoint onLine = w.device(CDoublePoint(589, 0));
    orvo::P<CGuideLineDragController> guide =
        makeGuideLineDragController(nullptr, guideInfos.get(), onLine.x, 8, transform, 1);
    guide->drag(onLine.x, 8, transform);
    EXPECT_EQ(guide->getTargetGuideLine(), lines[2].get());

    w.view->setStatusText(move->getStatusHint());
    const wxSize size = w.view->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        w.view->paint(dc);
        CPaintContext context(&dc, nullptr);
        context.matrix = transform;
        context.targetRect = CDoubleRect(0, 0, size.x, size.y);
        for (const auto& line : lines) {
            line->paint(context, CGuideLine::kStateNormal);
        }
        move->paintOverlay(context);
        {
            // The scale shows while the snap key is held.
            Keys control(false, true, false);
            rotate->paintOverlay(context);
        }
        for (const auto& handle : handles) {
            handle->paint(context);
        }
        rotateHandle->paint(context);
        guide->paintOverlay(context);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxPoint bTopLeft = w.device(CDoublePoint(260, 80));
    EXPECT_GT(redPixels(image, wxRect(bTopLeft.x - 2, bTopLeft.y - 2, 5, 60)), 40) << "B's red frame";
    EXPECT_DOUBLE_EQ(c->getRotation(), 45);
    EXPECT_GT(redPixels(image, wxRect(deviceCentre.x - 60, deviceCentre.y - 60, 120, 120)), 100)
        << "the angle scale";
    ASSERT_TRUE(image.SaveFile(testsupport::testOutputFolder() + "/drag_feedback.png", wxBITMAP_TYPE_PNG));

    rotate->cancel();
    move->cancel();
}
