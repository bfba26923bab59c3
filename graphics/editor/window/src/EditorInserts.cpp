// The insert commands: one new element, filled in its dialog where its kind
// has one, added by one operation.

#include "graphics/FreeForm.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicMirror.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicTextCircle.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <algorithm>

namespace graphics::components {

namespace {

// New elements take their size from the document's content box: a box 200 wide gives an element 60
// wide.
constexpr double kInsertShare = 0.3;
// Where the search for a free place starts, and the step it is given, when the caller supplies no
// usable position.
const graphics::CDoublePoint kInsertStart(60, 35);
constexpr double kInsertStep = 10;

// The content id and, for a text id the resolver knows, its text.
void applyTextId(graphics::CGraphicElement* element, const wxString& textId)
{
    // The id is stored even when it is empty. The text changes only if a resolver exists and
    // returns something, so an unknown id leaves the element's text as it was. The element has to
    // be castable to CGraphicText.
    element->setContentId(textId);
    if (textId.empty()) {
        return;
    }
    if (orvo::P<graphics::ITextIdResolver> resolver = graphics::getTextIdResolver()) {
        const wxString text = resolver->resolveText(textId);
        if (!text.empty()) {
            orvo::checkedCast<graphics::CGraphicText>(element)->setText(text, false);
        }
    }
}

} // namespace

// Without a document the result is a default rectangle. The add methods can still compute with it,
// because insertElement then returns null and the element is dropped.
graphics::CDoubleRect CEditor::getInsertBox() const
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    return document ? document->getContentBox() : graphics::CDoubleRect();
}

// Both coordinates must be zero or more to count as a position for the top left corner. One
// negative value is enough to switch to the search, so (50, -1) ignores the 50. Callers set the
// size first, since the search result is applied to the centre.
void CEditor::placeInsert(graphics::CGraphicElement* element, double x, double y) const
{
    if (x >= 0 && y >= 0) {
        element->setTopLeft(graphics::CDoublePoint(x, y));
    } else {
        element->setCenter(findFreePosition(kInsertStart, kInsertStep));
    }
}

// Shared last step of all the add methods: sets the flags, runs the dialog if wanted, adds the
// element by one operation, then selects and notifies. Null means that nothing was added. The
// element must already have its size and position.
orvo::P<graphics::CGraphicElement> CEditor::insertElement(const orvo::P<graphics::CGraphicElement>& element,
                                                          const wxString& name, bool selectIt,
                                                          bool withDialog, bool addedFirst)
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!document || !element) {
        return nullptr;
    }
    // A new element can be clicked and edited by a double click.
    element->setFlags(element->getFlags() | kFlagSelectable | kFlagDoubleClickEdit);
    // The dialog runs while the element is still outside the document. It is executed directly,
    // whereas the addition goes through executeOperation, so filling in and adding do not become
    // two operations there.
    if (withDialog) {
        orvo::P<COperation> edit = createEditOperation(element.get());
        if (!edit) {
            return nullptr;
        }
        // The edit operation is known only by its base type, so the element and the editor are
        // handed over where the concrete type accepts them. Both must be in place before execute.
        if (auto* bound = dynamic_cast<COperationElement*>(edit.get())) {
            bound->addElement(element.get());
        }
        if (auto* editorOperation = dynamic_cast<COperationEditor*>(edit.get())) {
            editorOperation->setEditor(this);
        }
        edit->execute();
    }
    orvo::P<COperationNewElement> operation = makeOperationNewElement(document.get(), name);
    operation->addElement(element.get());
    if (!executeOperation(operation)) {
        return nullptr;
    }
    // The added hub fires once in either case; addedFirst only decides whether listeners hear of
    // the element before or after the selection changes. Of the add methods here, addTable alone
    // asks for the early call.
    if (addedFirst) {
        fireElementAddedHub(element.get());
    }
    if (selectIt) {
        // The old selection is dropped and the new element selected before either hub fires, so
        // listeners see the finished selection.
        clearSelection(false);
        select(element.get(), true);
        fireStructureHub();
        fireSelectionHub();
    }
    Refresh(false);
    if (!addedFirst) {
        fireElementAddedHub(element.get());
    }
    return element;
}

// The width follows the content box while the height is a fixed 20. A given text id replaces the
// dialog, which opens only when the id is empty.
orvo::P<graphics::CGraphicElement> CEditor::addText(double x, double y, bool selectIt, const wxString& textId)
{
    const wxString name = wxutil::localizeToWxString("graphics.CEditor.AddNewText", "Add Text");
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    element->setSize(kInsertShare * getInsertBox().width, 20);
    applyTextId(element.get(), textId);
    placeInsert(element.get(), x, y);
    return insertElement(element, name, selectIt, textId.empty(), false);
}

// The position only chooses a control; the text is then centred in that control, not placed at the
// point. Without a hit or a valid position, the content box is the target.
orvo::P<graphics::CGraphicElement> CEditor::addCircularText(double x, double y, bool selectIt,
                                                            const wxString& textId)
{
    const wxString name =
        wxutil::localizeToWxString("graphics.CEditor.AddNewTextCircle", "Add Circular Text");
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicTextCircle::create();
    const graphics::CDoubleRect box = getInsertBox();
    element->setSize(kInsertShare * box.width, kInsertShare * box.height);
    applyTextId(element.get(), textId);
    graphics::CDoubleRect target = box;
    if (x >= 0 && y >= 0 && m_controls) {
        // Runs from the last control to the first, so where controls overlap the one with the
        // highest index wins.
        for (std::int32_t i = m_controls->getElementCount() - 1; i >= 0; --i) {
            const graphics::CDoubleRect bounds = m_controls->getElement(i)->getBoundingRect();
            if (bounds.containsPoint(graphics::CDoublePoint(x, y))) {
                target = bounds;
                break;
            }
        }
    }
    // The shorter side sets a square that fits the target: a control of 100 by 40 gives 0.3 * 40 =
    // 12 for both sides.
    const double side = kInsertShare * std::min(target.width, target.height);
    element->setSize(side, side);
    element->setCenter(target.getCenter());
    return insertElement(element, name, selectIt, textId.empty(), false);
}

// The caller supplies the finished table, so no dialog follows, and a null table adds nothing. The
// height share is half the usual one, 0.15 of the box.
orvo::P<graphics::CGraphicElement> CEditor::addTable(double x, double y, graphics::CGraphicTable* table,
                                                     bool selectIt)
{
    if (!table) {
        return nullptr;
    }
    const wxString name = wxutil::localizeToWxString("graphics.CEditor.AddNewTable", "Add Table");
    orvo::P<graphics::CGraphicElement> element(table);
    const graphics::CDoubleRect box = getInsertBox();
    element->setSize(kInsertShare * box.width, 0.15 * box.height);
    placeInsert(element.get(), x, y);
    return insertElement(element, name, selectIt, false, true);
}

// The type and free form are set before insertElement, so the dialog, which always opens here,
// starts from the caller's values.
orvo::P<graphics::CGraphicElement> CEditor::addShape(double x, double y, bool selectIt,
                                                     std::int32_t shapeType, graphics::CFreeForm* freeForm)
{
    const wxString name = wxutil::localizeToWxString("graphics.CEditor.AddNewShape", "Add shape");
    const graphics::CDoubleRect box = getInsertBox();
    orvo::P<graphics::CGraphicShape> shape = graphics::CGraphicShape::create(
        graphics::CDoubleRect(0, 0, kInsertShare * box.width, kInsertShare * box.height), *wxBLACK_PEN,
        *wxWHITE_BRUSH);
    shape->setShapeType(shapeType);
    shape->setFreeForm(orvo::P<graphics::CFreeForm>(freeForm));
    placeInsert(shape.get(), x, y);
    return insertElement(orvo::P<graphics::CGraphicElement>(shape.get()), name, selectIt, true, false);
}

orvo::P<graphics::CGraphicElement> CEditor::addAnimation(double x, double y, bool selectIt)
{
    const wxString name = wxutil::localizeToWxString("graphics.CEditor.AddNewAnimation", "Add Animation");
    orvo::P<graphics::CGraphicElement> element(graphics::animation::CGraphicAnimationImage::create().get());
    const graphics::CDoubleRect box = getInsertBox();
    element->setSize(kInsertShare * box.width, kInsertShare * box.height);
    placeInsert(element.get(), x, y);
    return insertElement(element, name, selectIt, true, false);
}

orvo::P<graphics::CGraphicElement> CEditor::addImage(double x, double y, bool selectIt,
                                                     const wxBitmap& bitmap)
{
    const wxString name = wxutil::localizeToWxString("graphics.CEditor.AddNewImage", "Add Image");
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicImage::create();
    const graphics::CDoubleRect box = getInsertBox();
    element->setSize(kInsertShare * box.width, kInsertShare * box.height);
    // A valid bitmap is passed through limitPictureSize and makes the dialog unnecessary. Without
    // one the dialog opens so that a picture can be chosen.
    const bool withPicture = bitmap.IsOk();
    if (withPicture) {
        orvo::checkedCast<graphics::CGraphicImage>(element.get())->setBitmap(limitPictureSize(bitmap));
    }
    placeInsert(element.get(), x, y);
    return insertElement(element, name, selectIt, !withPicture, false);
}

// Bounds and elements are read from the selection first, because insertElement replaces the
// selection when selectIt is set.
orvo::P<graphics::CGraphicElement> CEditor::addMirror(bool selectIt)
{
    const wxString name =
        wxutil::localizeToWxString("graphics.CEditor.AddMirrorForSelection", "Add Mirror for selection");
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicMirror::create();
    const graphics::CDoubleRect bounds = getSelectionBounds();
    orvo::P<graphics::CGraphicDocument> mirrored = graphics::CGraphicDocument::create();
    for (const auto& selected : m_selection) {
        mirrored->addElement(selected.get());
    }
    orvo::checkedCast<graphics::CGraphicMirror>(element.get())->setDocument(mirrored);
    // The mirror sits directly below the selection at a quarter of its height. Bounds at (10, 20)
    // sized 100 by 40 give a mirror of 100 by 10 at (10, 60).
    element->setSize(bounds.width, 0.25 * bounds.height);
    element->setTopLeft(graphics::CDoublePoint(bounds.x, bounds.y + bounds.height));
    return insertElement(element, name, selectIt, false, false);
}

} // namespace graphics::components
