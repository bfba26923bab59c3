// The editor's labels, menus, tools, accelerators and update rules.

#include "EditorMenuSupport.h"

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/Editor.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/accel.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace graphics::components {

namespace detail {

// Returned by value: wxBitmap shares its pixels by reference count, so the copy is cheap and
// callers never hold the skin manager's own pointer.
wxBitmap artBitmap(const wxString& name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    return bitmap ? *bitmap : wxNullBitmap;
}

// Same lookup as artBitmap, by number instead of name. commandBitmap comes here for the rows
// without art, appendAutoTextEntries for the text icon, type 3.
wxBitmap typeBitmap(int type)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getElementTypeBitmap(type);
    return bitmap ? *bitmap : wxNullBitmap;
}

} // namespace detail

namespace {

using detail::artBitmap;
using detail::typeBitmap;

// One row for each command the editor labels itself. A row is found only when its id equals the id
// the menu code passes in, so the literals below have to agree with the kId constants. An id
// without a row gets its label from CView and no icon.
struct Command {
    int id;
    const char* key;
    // May hold an ampersand, which wxWidgets menus read as the mark of the mnemonic: "&Load
    // Background" offers L.
    const char* label;
    // An art name, or null for the element-type icon of type.
    const char* art;
    // Read only when art is null; the rows with an art name leave it 0.
    int type;
};

// clang-format off
constexpr Command kCommands[] = {
    {5200, "graphics.CEditor.SelectAll", "Select all", "16x16_SelectAll.png", 0},
    {5201, "graphics.CEditor.Undo", "Undo", "16x16_Undo.png", 0},
    {5202, "graphics.CEditor.Redo", "Redo", "16x16_Redo.png", 0},
    {5203, "graphics.CEditor.Edit", "Edit", "16x16_edit.png", 0},
    {5204, "graphics.CEditor.Clear", "Clear", "16x16_clear_content.png", 0},
    {5207, "graphics.CEditor.EditBackground", "&Load Background", "16x16_background.png", 0},
    {5208, "graphics.CEditor.ClearBackground", "&Clear Background", "16x16_clear_background.png", 0},
    {5209, "graphics.CEditor.Delete", "Delete", "16x16_Remove (Delete).png", 0},
    {5210, "graphics.CEditor.Cut", "Cut", "16x16_Cut.png", 0},
    {5211, "graphics.CEditor.Copy", "Copy", "16x16_Copy.png", 0},
    {5212, "graphics.CEditor.Paste", "Paste", "16x16_Paste from Clipboard.png", 0},
    {5214, "graphics.CEditor.Duplicate", "Duplicate", "16x16_duplicate.png", 0},
    {5215, "graphics.CEditor.ToFront", "Send to front", "16_16_frontbutton.png", 0},
    {5216, "graphics.CEditor.ToBack", "Send to back", "16x16_backbutton.png", 0},
    {5217, "graphics.CEditor.AddText", "Text", nullptr, 3},
    {5218, "graphics.CEditor.AddTextCircle", "Circular Text", nullptr, 4},
    {5220, "graphics.GraphicElementType.Table", "Table", nullptr, 5},
    {5221, "graphics.CEditor.RotateLeft", "Rotate Left", "16x16_RotateLeft.png", 0},
    {5222, "graphics.CEditor.MirrorX", "Flip vertical", "16x16_mirror_x.png", 0},
    {5223, "graphics.CEditor.MirrorY", "Flip horizontal", "16x16_mirror_y.png", 0},
    {5228, "graphics.CEditor.RotateRight", "Rotate Right", "16x16_RotateRight.png", 0},
    {5229, "graphics.CEditor.AddImage", "Image", nullptr, 2},
    {5230, "graphics.CEditor.AddShape", "Shape", nullptr, 10},
    {5231, "graphics.CEditor.AddAnimation", "Animation", nullptr, 16},
    {5232, "graphics.CEditor.MirrorForSelection", "Mirror for selection", nullptr, 17},
    {5233, "graphics.CEditor.ZoomElement", "Zoom selection", "16x16_Zoom_Selection.png", 0},
    // The element menu pairs Play and Stop with each other's pictures.
    {5238, "graphics.CEditor.Play", "Play", "16x16_stop_normal.png", 0},
    {5239, "graphics.CEditor.Stop", "Stop", "16x16_play_normal.png", 0},
    {5544, "graphics.CEditor.AcquireImage", "Acquire Image", nullptr, 2},
    {5545, "graphics.CEditor.AcquireBackground", "Acquire Background", "16x16_background.png", 0},
};
// clang-format on

const Command* findCommand(int id)
{
    // The first match wins, so a second row with the same id would never be reached. The result
    // points into the static table and stays valid.
    for (const Command& command : kCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    // Null means the command is not the editor's own, which callers must handle: getCommandLabel
    // then asks the base class and commandBitmap gives the null bitmap.
    return nullptr;
}

wxBitmap commandBitmap(int id)
{
    const Command* command = findCommand(id);
    if (!command) {
        return wxNullBitmap;
    }
    // Exactly one source applies. Undo has an art name and loads that picture; Table has none and
    // takes the icon of type 5.
    return command->art ? artBitmap(command->art) : typeBitmap(command->type);
}

} // namespace

// Looks in kCommands first and hands unknown ids to CView, so the base view's commands keep their
// own labels when asked for through the editor.
wxString CEditor::getCommandLabel(int id, const wxString& accelerator) const
{
    const Command* command = findCommand(id);
    if (!command) {
        return CView::getCommandLabel(id, accelerator);
    }
    wxString label = wxutil::localizeToWxString(command->key, command->label);
    // wxWidgets takes the part of a menu label behind the tab as the shortcut, so "Undo" with
    // "Ctrl+Z" becomes "Undo", a tab, "Ctrl+Z". The tool bar passes an empty string and gets the
    // bare label.
    if (!accelerator.empty()) {
        label << '\t' << accelerator;
    }
    return label;
}

namespace {

// Joins the label and the icon of one id into a menu item. The key text is what the menu shows;
// the keys themselves are registered in appendAccelerators, so a changed shortcut has to be
// changed in both places.
void appendCommand(const CEditor& editor, wxMenu* menu, int id, const char* keyText = "")
{
    graphics::appendMenuItemBitmap(menu, id, editor.getCommandLabel(id, keyText), commandBitmap(id));
}

} // namespace

// Undo, redo and select all are offered whatever the view flags say; the clipboard commands and
// Delete each depend on their own flag.
void CEditor::appendEditMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    appendCommand(*this, menu, kIdUndo, "Ctrl+Z");
    appendCommand(*this, menu, kIdRedo, "Ctrl+Y");
    graphics::appendSeparator(menu);
    // The group is tested as a whole first, so that the separator closing it is left out together
    // with its commands.
    if (hasViewFlag(kOptionClipboardMask)) {
        if (hasViewFlag(kOptionCut)) {
            appendCommand(*this, menu, kIdCut, "Ctrl+X");
        }
        if (hasViewFlag(kOptionCopy)) {
            appendCommand(*this, menu, kIdCopy, "Ctrl+C");
        }
        if (hasViewFlag(kOptionPaste)) {
            appendCommand(*this, menu, kIdPaste, "Ctrl+V");
        }
        if (hasViewFlag(kOptionDuplicate)) {
            appendCommand(*this, menu, kIdDuplicate, "Ctrl+D");
        }
        graphics::appendSeparator(menu);
    }
    if (hasViewFlag(kOptionDelete)) {
        appendCommand(*this, menu, kIdDelete, "Delete");
        graphics::appendSeparator(menu);
    }
    appendCommand(*this, menu, kIdSelectAll, "Ctrl+A");
}

void CEditor::appendInsertMenu(wxMenu* menu)
{
    // Without the insert flag nothing at all is added: the listener's entries and the automatic
    // texts below are left out too.
    if (!menu || !hasViewFlag(kOptionInsert)) {
        return;
    }
    appendCommand(*this, menu, kIdAddText, "Ctrl+T");
    appendCommand(*this, menu, kIdAddCircularText);
    appendCommand(*this, menu, kIdAddImage);
    if (hasViewFlag(kOptionShape)) {
        appendCommand(*this, menu, kIdAddShape);
    }
    appendCommand(*this, menu, kIdAddTable);
    if (hasViewFlag(kOptionAnimation)) {
        appendCommand(*this, menu, kIdAddAnimation);
    }
    if (hasViewFlag(kOptionAcquire)) {
        // Made on the heap because a wxMenu deletes the submenus attached to it; a menu on the
        // stack would be destroyed twice.
        auto* acquire = new wxMenu;
        appendCommand(*this, acquire, kIdAcquireImage);
        // Acquiring a background needs both flags, the one for acquiring and the one for
        // backgrounds.
        if (hasViewFlag(kOptionBackground)) {
            appendCommand(*this, acquire, kIdAcquireBackground);
        }
        const wxBitmap icon = artBitmap("16x16_acquire.png");
        graphics::appendSubMenu(menu, acquire,
                                wxutil::localizeToWxString("graphics.CEditor.AcquireMenu", "Acquire"), &icon);
    }
    // The listener's entries land between the editor's own insert commands and the automatic
    // texts.
    if (m_listener) {
        m_listener->appendInsertMenuItems(menu);
    }
    // No resolver means no submenu and no separator. The smart pointer keeps the resolver alive
    // while the raw pointer is in use below.
    if (orvo::P<graphics::ITextIdResolver> resolver = graphics::getTextIdResolver()) {
        menu->AppendSeparator();
        auto* texts = new wxMenu;
        appendAutoTextEntries(texts, resolver.get());
        graphics::appendSubMenu(
            menu, texts,
            wxutil::localizeToWxString("graphics.components.CEditorPanel.AddTextFieldMenu", "Automatic Text"),
            nullptr);
    }
}

// Entry i gets the id kIdAutoTextFirst + i, so the index of the text can be worked out again from
// the id of the menu event. The resolver must not be null.
void CEditor::appendAutoTextEntries(wxMenu* menu, graphics::ITextIdResolver* resolver)
{
    const std::int32_t count = resolver->getTextIdCount();
    // Fetched once before the loop, as all the entries share the text icon.
    const wxBitmap icon = typeBitmap(3);
    for (std::int32_t i = 0; i < count; ++i) {
        // The last id is still usable, hence the + 1 in the message. With a range of 100 ids, i =
        // 99 is the last entry added and i = 100 ends the loop.
        if (kIdAutoTextFirst + i > kIdAutoTextLast) {
            // Later ids belong to the assign range; said once.
            static bool warned = false;
            if (!warned) {
                wxLogDebug("Only the first %d automatic texts are offered.",
                           kIdAutoTextLast - kIdAutoTextFirst + 1);
                warned = true;
            }
            break;
        }
        graphics::appendMenuItemBitmap(menu, kIdAutoTextFirst + i,
                                       resolver->getDisplayName(resolver->getTextId(i)), icon);
    }
}

// Each group after Edit opens with its own separator and is added only when its view flag is set,
// so a group that is switched off leaves no separator of its own.
void CEditor::appendElementMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    if (hasViewFlag(kOptionEdit)) {
        appendCommand(*this, menu, kIdEdit);
    }
    // Both commands are added together. Their update rules, onUpdatePlayAnimation and
    // onUpdateStopAnimation, test isPlaying in opposite senses, so at most one is enabled for a
    // given state.
    if (hasViewFlag(kOptionAnimation)) {
        graphics::appendSeparator(menu);
        appendCommand(*this, menu, kIdPlay);
        appendCommand(*this, menu, kIdStop);
    }
    if (hasViewFlag(kOptionClear)) {
        graphics::appendSeparator(menu);
        appendCommand(*this, menu, kIdClear);
    }
    if (hasViewFlag(kOptionToFront | kOptionToBack)) {
        graphics::appendSeparator(menu);
        if (hasViewFlag(kOptionToFront)) {
            appendCommand(*this, menu, kIdToFront, "Ctrl+F");
        }
        if (hasViewFlag(kOptionToBack)) {
            appendCommand(*this, menu, kIdToBack, "Ctrl+B");
        }
    }
    // The mask has to name the flag of each turn listed below. A turn missing here would not show
    // when its flag is the only one set.
    if (hasViewFlag(kOptionRotateLeft | kOptionRotateRight | kOptionFlipVertical | kOptionFlipHorizontal)) {
        graphics::appendSeparator(menu);
        // The row order is the menu order. The key texts have to match the letters in
        // appendAccelerators.
        const struct {
            std::uint32_t bit;
            int id;
            const char* keyText;
        } turns[] = {{kOptionRotateLeft, kIdRotateLeft, "Ctrl+L"},
                     {kOptionRotateRight, kIdRotateRight, "Ctrl+R"},
                     {kOptionFlipVertical, kIdFlipVertical, "Ctrl+Q"},
                     {kOptionFlipHorizontal, kIdFlipHorizontal, "Ctrl+W"}};
        for (const auto& turn : turns) {
            if (hasViewFlag(turn.bit)) {
                appendCommand(*this, menu, turn.id, turn.keyText);
            }
        }
    }
    if (hasViewFlag(kOptionBackground)) {
        graphics::appendSeparator(menu);
        appendCommand(*this, menu, kIdLoadBackground);
        appendCommand(*this, menu, kIdClearBackground);
    }
}

void CEditor::appendViewMenu(wxMenu* menu)
{
    if (!menu) {
        return;
    }
    // The base view fills the menu first, so the zoom to the selection comes after its entries.
    CView::appendViewMenu(menu);
    appendCommand(*this, menu, kIdZoomSelection, "F5");
}

// The editor's tools stand on both sides of the base view's: undo to delete before them, zoom,
// order and turns after them. Only the acquire tool depends on a view flag here; the others are
// added regardless.
void CEditor::appendToolBar(wxToolBar* toolBar)
{
    if (!toolBar) {
        return;
    }
    // An empty accelerator keeps the tab and the key text out of the tool's label.
    auto tool = [&](int id) {
        graphics::addToolBarItem(toolBar, id, getCommandLabel(id, wxString()), commandBitmap(id));
    };
    // A 0 stands for a separator. The casts to int give the constants the type of that 0, since a
    // braced list in a range-for needs one common element type.
    for (int id : {int(kIdUndo), int(kIdRedo), 0, int(kIdCut), int(kIdCopy), int(kIdPaste), int(kIdDuplicate),
                   0, int(kIdDelete), 0}) {
        // AddSeparator returns a tool pointer while the lambda returns nothing; the cast to void
        // gives both branches of the conditional the same type.
        id ? tool(id) : void(toolBar->AddSeparator());
    }
    CView::appendToolBar(toolBar);
    for (int id : {int(kIdZoomSelection), 0, int(kIdToFront), int(kIdToBack), 0, int(kIdRotateLeft),
                   int(kIdRotateRight), int(kIdFlipVertical), int(kIdFlipHorizontal)}) {
        id ? tool(id) : void(toolBar->AddSeparator());
    }
    // The list above ends without a separator, so this tool brings its own.
    if (hasViewFlag(kOptionAcquire)) {
        toolBar->AddSeparator();
        tool(kIdAcquireImage);
    }
}

// Adds the base view's keys first, then the editor's. The view flags are not consulted: a shortcut
// is registered even when its menu entry is left out.
void CEditor::appendAccelerators(std::vector<wxAcceleratorEntry>& entries)
{
    CView::appendAccelerators(entries);
    entries.emplace_back(wxACCEL_NORMAL, WXK_F5, kIdZoomSelection);
    entries.emplace_back(wxACCEL_NORMAL, WXK_DELETE, kIdDelete);
    // Each letter is combined with Ctrl below. They are upper case because that is the key code
    // wxWidgets gives a letter key, whether or not Shift is down.
    const struct {
        char key;
        int id;
    } keys[] = {{'Z', kIdUndo},         {'Y', kIdRedo},           {'X', kIdCut},        {'C', kIdCopy},
                {'V', kIdPaste},        {'D', kIdDuplicate},      {'A', kIdSelectAll},  {'E', kIdEdit},
                {'F', kIdToFront},      {'B', kIdToBack},         {'L', kIdRotateLeft}, {'R', kIdRotateRight},
                {'Q', kIdFlipVertical}, {'W', kIdFlipHorizontal}, {'T', kIdAddText},    {'I', kIdAddImage}};
    for (const auto& key : keys) {
        entries.emplace_back(wxACCEL_CTRL, int(key.key), key.id);
    }
}

// ---- update rules ----

void CEditor::onUpdateNeedsDocument(wxUpdateUIEvent& event)
{
    // The weakest of these rules: a document and no lock are enough, and an empty selection does
    // not matter.
    event.Enable(getDocument() && !m_locked);
}

void CEditor::onUpdateNeedsSelection(wxUpdateUIEvent& event)
{
    event.Enable(!m_locked && !m_selection.empty());
}

void CEditor::onUpdateNeedsOneSelected(wxUpdateUIEvent& event)
{
    // For commands that work on a single element: none selected and two selected both disable
    // them.
    event.Enable(!m_locked && m_selection.size() == 1);
}

void CEditor::onUpdateCanReorder(wxUpdateUIEvent& event)
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    // With everything selected there is no other element to move in front of or behind. Two of
    // three selected enables the command, three of three disables it.
    event.Enable(!m_locked && !m_selection.empty() && document &&
                 std::int32_t(m_selection.size()) < document->getElementCount());
}

void CEditor::onUpdateHasElements(wxUpdateUIEvent& event)
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    // The document is tested before its count is read, since there may be none. An empty document
    // disables the command.
    event.Enable(!m_locked && document && document->getElementCount() > 0);
}

void CEditor::onUpdateCanPaste(wxUpdateUIEvent& event)
{
    bool enabled = getDocument() && !m_locked;
    // The clipboard is asked only after the cheap tests have passed, because update events arrive
    // often. A result of 0 means no offered format, so there is nothing to paste.
    if (enabled) {
        enabled = graphics::CClipboard::getInstance()->getOfferedFormats() != 0;
    }
    event.Enable(enabled);
}

void CEditor::onUpdateHasBackground(wxUpdateUIEvent& event)
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    // Looks for the tag "background" on the document's elements; paintControlLabels uses the same
    // tag to leave a control without a label.
    event.Enable(document && !m_locked && document->hasElementWithTag("background"));
}

void CEditor::onUpdateRotateCommands(wxUpdateUIEvent& event)
{
    // Turning and flipping ask different questions of the selection, so a selection can allow one
    // and bar the other. The test for an empty selection is made separately, before the flag
    // check.
    event.Enable(!m_locked && !m_selection.empty() && selectionLacksFlag200());
}

void CEditor::onUpdateFlipCommands(wxUpdateUIEvent& event)
{
    event.Enable(!m_locked && !m_selection.empty() && selectionLacksFlag400());
}

namespace {

// Gives the animation only if it is the sole selected element and has something to play; no
// selection, two elements or another type give null. The pointer is borrowed from the selection
// and must not be kept beyond it.
graphics::animation::IAnimationElement*
singleAnimation(const std::vector<orvo::P<graphics::CGraphicElement>>& selection)
{
    if (selection.size() != 1) {
        return nullptr;
    }
    auto* animation = dynamic_cast<graphics::animation::IAnimationElement*>(selection.front().get());
    return animation && animation->hasAnimation() ? animation : nullptr;
}

} // namespace

// Unlike the rules above, this one and onUpdateStopAnimation do not look at the lock, so playback
// can still be controlled in a locked editor.
void CEditor::onUpdatePlayAnimation(wxUpdateUIEvent& event)
{
    graphics::animation::IAnimationElement* animation = singleAnimation(m_selection);
    event.Enable(animation && !animation->isPlaying());
}

void CEditor::onUpdateStopAnimation(wxUpdateUIEvent& event)
{
    graphics::animation::IAnimationElement* animation = singleAnimation(m_selection);
    event.Enable(animation && animation->isPlaying());
}

// One handler serves both commands: the event's id picks the side, and an id other than kIdUndo is
// treated as redo.
void CEditor::onUpdateUndoRedo(wxUpdateUIEvent& event)
{
    const bool undoing = event.GetId() == kIdUndo;
    orvo::P<COperation> operation = undoing ? getUndoOperation() : getRedoOperation();
    const char* const keyText = undoing ? "Ctrl+Z" : "Ctrl+Y";
    wxString text;
    if (operation) {
        text = undoing ? wxutil::localizeToWxString("graphics.CEditor.UndoName", "Undo: %UNDONAME%")
                       : wxutil::localizeToWxString("graphics.CEditor.RedoName", "Redo: %REDONAME%");
        // The name goes in after the text has been localized, so a translation can put the
        // placeholder where its grammar wants it. An operation named "Move" turns "Undo:
        // %UNDONAME%" into "Undo: Move".
        text.Replace(undoing ? "%UNDONAME%" : "%REDONAME%", operation->getName());
    } else {
        text = undoing ? wxutil::localizeToWxString("graphics.CEditor.UndoMenu", "Undo")
                       : wxutil::localizeToWxString("graphics.CEditor.RedoMenu", "Redo");
    }
    // SetText replaces the whole label, shortcut included, so the key text has to be appended
    // again each time.
    event.SetText(text + '\t' + keyText);
    // The text is set even when the command ends up disabled; without an operation it falls back
    // to the plain wording chosen above.
    event.Enable(getDocument() && !m_locked && operation);
}

} // namespace graphics::components
