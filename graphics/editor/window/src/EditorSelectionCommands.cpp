// The commands on the selection as a whole: edit, move or resize, fit,
// group, rotate, flip, drawing order, arrange, scale margins and the
// template ids.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics/components/Operation.h"
#include "graphics/components/ScaleMarginsDialog.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

namespace graphics::components {

namespace {

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

// to / from per axis; 1 where from has no extent, so a flat selection is
// moved and never scaled by a division by zero.
graphics::CDoublePoint scaleBetween(const graphics::CDoubleRect& from, const graphics::CDoubleRect& to)
{
    return graphics::CDoublePoint(from.width != 0 ? to.width / from.width : 1.0,
                                  from.height != 0 ? to.height / from.height : 1.0);
}

// M(p) - p for the matrix translation(c) . inner . translation(-c).
graphics::CDoublePoint offsetAbout(const graphics::CDoublePoint& centre,
                                   const graphics::CTransformMatrix& inner,
                                   const graphics::CDoublePoint& point)
{
    // The matrix pushed last acts on the point first. With centre (10, 20), a scaling of (1, -1)
    // and point (10, 30), the point becomes (0, 10), then (0, -10), then (10, 10), and the result
    // is (0, -20).
    graphics::CMatrixStack stack;
    stack.push(graphics::CTransformMatrix::translation(centre.x, centre.y));
    stack.push(inner);
    stack.push(graphics::CTransformMatrix::translation(-centre.x, -centre.y));
    const graphics::CDoublePoint moved = graphics::CTransformMatrix::transformPoint(stack.getMatrix(), point);
    return graphics::CDoublePoint(moved.x - point.x, moved.y - point.y);
}

} // namespace

// Works on exactly one element. False covers a wrong selection size, an element without an edit
// operation and an operation that did not execute; in these cases no event is fired.
bool CEditor::editSelection()
{
    if (m_selection.size() != 1) {
        return false;
    }
    orvo::P<COperation> operation = createEditOperation(m_selection.front().get());
    if (!operation) {
        return false;
    }
    // An operation of another kind takes no elements through this interface and is executed as it
    // was created.
    if (auto* bound = dynamic_cast<COperationElement*>(operation.get())) {
        addSelectionTo(bound);
    }
    if (!executeOperation(operation)) {
        return false;
    }
    fireEditedHub();
    layoutHandles();
    return true;
}

bool CEditor::moveOrResize()
{
    const graphics::CDoubleRect old = getSelectionBounds();
    // Goes into the dialog as the current bounds and is read afterwards as the wanted ones.
    graphics::CDoubleRect wanted = old;
    auto* dialog = new CMoveResizeDialog(nullptr, this);
    // Declared directly after the dialog, so that it covers the cancelled return as well as the
    // later one.
    const CDestroyOnExit end(dialog);
    if (!dialog->showModalFor(0, wanted)) {
        return false;
    }
    orvo::P<COperationStackElement> stack =
        makeOperationStackElement(nullptr, localized("graphics.CEditor.MoveOrResize", "Move or Resize"));
    applyRectChange(stack.get(), old, wanted, true, true);
    return executeAndLayOut(stack);
}

// The common ending of several commands. On failure nothing is repainted or announced. The handles
// are laid out after the execution because they read the changed bounds; Refresh merely schedules
// the painting, so they are in place before it happens.
bool CEditor::executeAndLayOut(const orvo::P<COperation>& operation)
{
    if (!executeOperation(operation)) {
        return false;
    }
    Refresh(false);
    fireModifiedHub();
    layoutHandles();
    return true;
}

// Maps each element from one rectangle to the other by a move of its centre and a resize. From (0,
// 0, 100, 100) to (50, 0, 200, 100) the scale is (2, 1); an element of 20 by 10 centred at (25,
// 50) goes to (100, 50), so its offset is (75, 0) and its size delta (20, 0).
void CEditor::applyRectChange(COperationStackElement* stack, const graphics::CDoubleRect& from,
                              const graphics::CDoubleRect& to, bool horizontal, bool vertical)
{
    // The child operations take their container from the stack, so the caller settles it when
    // making the stack.
    graphics::CGraphicContainer* container = stack->getContainer();
    const graphics::CDoublePoint scale = scaleBetween(from, to);
    for (const auto& element : m_selection) {
        const graphics::CDoublePoint c = element->getCenter();
        // The rotated size is measured along the same axes as the two rectangles. The resize must
        // therefore be made with kRotatedSize, or the delta would be applied to a different size.
        const graphics::CDoubleSize r = element->getRotatedSize();
        const graphics::CDoublePoint target(to.x + (c.x - from.x) * scale.x, to.y + (c.y - from.y) * scale.y);
        orvo::P<COperationMove> move = makeOperationMove(container, wxString());
        // An axis that is switched off gets offset 0 here and delta 0 below, so the element keeps
        // its place and extent there.
        move->setOffset(
            graphics::CDoublePoint(horizontal ? target.x - c.x : 0, vertical ? target.y - c.y : 0));
        move->addElement(element.get());
        orvo::P<COperationResize> resize =
            makeOperationResize(container, wxString(), COperationResize::kRotatedSize);
        resize->setDelta(horizontal ? r.width * scale.x - r.width : 0,
                         vertical ? r.height * scale.y - r.height : 0);
        resize->addElement(element.get());
        stack->addOperation(move.get(), false);
        stack->addOperation(resize.get(), false);
    }
}

// Works on the first selected element, which must be an image. Without a usable bitmap there is
// nothing to fit to and the result is false.
bool CEditor::fitPlaceholderToImage()
{
    orvo::P<graphics::CGraphicElement> element = getSelectedElement(0);
    auto* image = orvo::checkedCast<graphics::CGraphicImage>(element.get());
    const wxBitmap* bitmap = image->getBitmap();
    if (!bitmap || !bitmap->IsOk()) {
        return false;
    }
    const graphics::CDoubleSize size = element->getSize();
    const graphics::CDoubleSize fit =
        graphics::fitSize(size, graphics::CDoubleSize(bitmap->GetWidth(), bitmap->GetHeight()));
    orvo::P<COperationResize> resize = makeOperationResize(
        getDocument().get(), localized("graphics.CEdit.PlaceholderFitToImage", "Fit placeholder to image"),
        COperationResize::kSize);
    // The resize takes a difference, not a size: a fit of 100 by 50 for an element of 100 by 100
    // gives (0, -50). Both sizes are unrotated, matching kSize.
    resize->setDelta(fit.width - size.width, fit.height - size.height);
    resize->addElement(element.get());
    return executeAndLayOut(resize);
}

bool CEditor::groupElements()
{
    orvo::P<COperationGroupElements> operation = makeOperationGroupElements(
        getDocument().get(), localized("graphics.CEditor.GroupElements", "Group Elements"));
    addSelectionTo(operation.get());
    if (!executeOperation(operation)) {
        return false;
    }
    Refresh(false);
    // Grouping changes how elements are nested, so the structure event is fired in place of the
    // modified one.
    fireStructureHub();
    return true;
}

// Turns the selection as one body. The rotation changes the angle, and a separate move for each
// element carries its centre around the common centre; without the moves the elements would not
// keep their arrangement. All of it runs as one stack.
bool CEditor::rotate(double angle)
{
    if (m_selection.empty()) {
        return false;
    }
    graphics::CGraphicContainer* document = getDocument().get();
    const wxString name = localized("graphics.CEditor.Rotate", "Rotate");
    orvo::P<COperationStackElement> stack = makeOperationStackElement(document, name);
    addSelectionTo(stack.get());
    // Taken once, before anything is executed, so that all offsets refer to the same unchanged
    // centre.
    const graphics::CDoublePoint centre = getSelectionBounds().getCenter();
    // The factor is pi / 180: the angle comes in degrees and the matrix needs radians. The rotate
    // operation below gets the angle unconverted.
    const graphics::CTransformMatrix turn =
        graphics::CTransformMatrix::rotation(angle * 0.017453292519943295);
    orvo::P<COperationRotate> rotation = makeOperationRotate(document, name, angle);
    // The rotation is given no elements here and is added with true, after the stack has received
    // the selection. The moves bring their own element and are added with false.
    stack->addOperation(rotation.get(), true);
    for (const auto& element : m_selection) {
        orvo::P<COperationMove> move = makeOperationMove(document, name);
        move->setOffset(offsetAbout(centre, turn, element->getCenter()));
        move->addElement(element.get());
        stack->addOperation(move.get(), false);
    }
    return executeAndLayOut(stack);
}

// Axis 0 reverses y and axis 1 reverses x; another value is refused. Each element is mirrored
// itself and its centre is reflected across the centre of the selection, so the whole looks
// flipped as one picture.
bool CEditor::mirror(std::int32_t axis)
{
    if (m_selection.empty() || (axis != 0 && axis != 1)) {
        return false;
    }
    graphics::CGraphicContainer* document = getDocument().get();
    const wxString name = axis == 0 ? localized("graphics.CEditor.MirrorX", "Flip vertical")
                                    : localized("graphics.CEditor.MirrorY", "Flip horizontal");
    const graphics::CTransformMatrix flip =
        axis == 0 ? graphics::CTransformMatrix::scaling(1, -1) : graphics::CTransformMatrix::scaling(-1, 1);
    const graphics::CDoublePoint centre = getSelectionBounds().getCenter();
    orvo::P<COperationStackElement> stack = makeOperationStackElement(document, name);
    addSelectionTo(stack.get());
    // The loop reads the elements back from the stack, so addSelectionTo has to come before it.
    for (std::int32_t i = 0; i < stack->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = stack->getElement(i);
        orvo::P<COperationMove> move = makeOperationMove(document, name);
        // With the selection's centre at y 100 and axis 0, an element centred at y 130 goes to y
        // 70, an offset of (0, -60).
        move->setOffset(offsetAbout(centre, flip, element->getCenter()));
        move->addElement(element.get());
        orvo::P<COperationMirror> mirrored = makeOperationMirror(document, name);
        // The axis number also serves as the index of the attribute flag. Setting the opposite of
        // the current flag makes a second flip undo the first.
        mirrored->setMirror(axis, !element->getAttributeFlag(axis));
        mirrored->addElement(element.get());
        stack->addOperation(move.get(), false);
        stack->addOperation(mirrored.get(), false);
    }
    if (!executeOperation(stack)) {
        return false;
    }
    Refresh(false);
    return true;
}

bool CEditor::changeZOrder(bool toFront)
{
    if (m_selection.empty()) {
        return false;
    }
    const wxString name = toFront
                              ? localized("graphics.CEditor.ChangeZOrderSelectionFront", "Selection to front")
                              : localized("graphics.CEditor.ChangeZOrderSelectionBack", "Selection to back");
    // The whole selection goes into one operation, and toFront picks the direction as well as the
    // name.
    orvo::P<COperationFrontBack> operation = makeOperationFrontBack(getDocument().get(), name, toFront);
    addSelectionTo(operation.get());
    if (!executeOperation(operation)) {
        return false;
    }
    Refresh(false);
    fireStructureHub();
    return true;
}

// Types 0 to 2 move the selection to the target's centre, and 3 to 5 stretch it to the target
// rectangle. Within each three, the first works on both axes, the second vertically and the third
// horizontally.
bool CEditor::arrange(std::int32_t type, const graphics::CDoubleRect& target)
{
    graphics::CGraphicContainer* document = getDocument().get();
    orvo::P<COperationStackElement> stack =
        makeOperationStackElement(document, localized("graphics.CEditor.Arrange", "Arrange"));
    const graphics::CDoubleRect selection = getSelectionBounds();
    if (type >= 0 && type <= 2) {
        const graphics::CDoublePoint from = selection.getCenter();
        const graphics::CDoublePoint to = target.getCenter();
        // All elements share this offset, so their spacing is kept. From centre (50, 50) to (200,
        // 120), type 0 gives (150, 70), type 1 (0, 70) and type 2 (150, 0).
        const graphics::CDoublePoint offset(type == 1 ? 0 : to.x - from.x, type == 2 ? 0 : to.y - from.y);
        for (const auto& element : m_selection) {
            orvo::P<COperationMove> move = makeOperationMove(document, wxString());
            move->setOffset(offset);
            move->addElement(element.get());
            stack->addOperation(move.get(), false);
        }
    } else if (type >= 3 && type <= 5) {
        applyRectChange(stack.get(), selection, target, type != 4, type != 5);
    }
    // An unknown type or an empty selection leaves the stack without operations, and such a stack
    // is not executed.
    if (stack->getOperationCount() == 0 || !executeOperation(stack)) {
        return false;
    }
    fireStructureHub();
    layoutHandles();
    return true;
}

bool CEditor::changeScaleMargins()
{
    auto* dialog = new CScaleMarginsDialog(nullptr, this);
    const CDestroyOnExit end(dialog);
    // The dialog starts with the margins of the first selected element, which must be an image.
    graphics::CScaleMargins margins =
        orvo::checkedCast<graphics::CGraphicImage>(getSelectedElement(0).get())->getScaleMargins();
    if (!dialog->showModalFor(margins)) {
        return false;
    }
    orvo::P<COperationSetScaleMargins> operation = makeOperationSetScaleMargins(
        nullptr, localized("graphics.CEditor.ChangeScaleMargins", "Change scale margins"));
    operation->setScaleMargins(margins);
    for (const auto& element : m_selection) {
        // A mixed selection is allowed: every image gets the same margins and other elements are
        // passed over.
        if (orvo::dynamicCast<graphics::CGraphicImage>(element.get())) {
            operation->addElement(element.get());
        }
    }
    return operation->getElementCount() > 0 && executeAndLayOut(operation);
}

void CEditor::insertTextId()
{
    orvo::P<graphics::CGraphicElement> element = getSelectedElement(0);
    element->setTextId(getTextFromUser(this, localized("graphics.CEditor.TextId", "Text Id:"),
                                       localized("graphics.CEditor.InsertTextId", "Insert Text Id"),
                                       element->getTextId()));
    templateIdChanged(element.get());
}

void CEditor::insertContentId()
{
    orvo::P<graphics::CGraphicElement> element = getSelectedElement(0);
    element->setContentId(askContentId("graphics.CEditor.ContentId", "Content Id:", element->getContentId()));
    templateIdChanged(element.get());
}

wxString CEditor::askContentId(const char* key, const char* message, const wxString& value)
{
    return getTextFromUser(this, localized(key, message),
                           localized("graphics.CEditor.InsertContentId", "Insert Content Id"), value);
}

void CEditor::insertContentIndex()
{
    orvo::P<graphics::CGraphicElement> element = getSelectedElement(0);
    const wxString answer =
        getTextFromUser(this, localized("graphics.CEditor.ContentIndex", "Content Index:"),
                        localized("graphics.CEditor.InsertContentId", "Insert Content Id"),
                        wxString::Format("%d", element->getContentIndex()));
    // An empty answer leaves the index as it was, with no message and no modified mark.
    if (answer.empty()) {
        return;
    }
    // A typing error is answered here; it must not leave the event handler.
    try {
        // Parsing comes before the setter is called, so text that is not a number leaves the old
        // index in place.
        element->setContentIndex(orvo::parseInt(wxutil::fromWxString(answer), 10));
    } catch (const orvo::CParseError& error) {
        showMessage(this, wxutil::toWxString(error.getText()),
                    localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
        // Returns before templateIdChanged, because nothing was changed that would need saving.
        return;
    }
    templateIdChanged(element.get());
}

// The common ending of the three template id commands. The element is marked before the event is
// fired, so that a listener already finds it modified.
void CEditor::templateIdChanged(graphics::CGraphicElement* element)
{
    // No operation: the element is marked so that the host saves it.
    element->setModified(true);
    fireModifiedHub();
    Refresh(false);
}

} // namespace graphics::components
