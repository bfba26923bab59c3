// The editor's context menu: which entries appear for which element,
// selection, document and clipboard, in the builder's order.

#include "EditorMenuSupport.h"

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"
#include "wxutil/StringLocalizer.h"

#include <wx/log.h>
#include <wx/menu.h>

#include <optional>

namespace graphics::components {

namespace {

using detail::artBitmap;
using detail::typeBitmap;

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

// Icons go on by pointer, so a caller without a picture passes wxNullBitmap, and the pointer
// handed to the helper is still valid. The returned item lets the caller disable the entry in the
// same statement.
wxMenuItem* appendEntry(wxMenu* menu, int id, const wxString& label, const wxBitmap& icon,
                        const wxString& accelerator = wxString())
{
    return graphics::appendMenuItem(menu, id, label, accelerator, &icon);
}

} // namespace

// Fills the caller's menu in place and returns the first selected element, or null when nothing is
// selected. Entries are appended in the order of the blocks below, so moving a block moves its
// entries. Most blocks need a view flag, and many also need a selection, a particular element or a
// document. The listener can add its own items to the main menu and to the insert submenu.
orvo::P<graphics::CGraphicElement> CEditor::showContextMenu(wxMenu* menu, int x, int y, bool withInsert)
{
    // The click is kept in document coordinates because appendArrangeMenu later compares it with
    // the bounding rectangles of the controls.
    m_contextPoint = screenToDocument(graphics::CDoublePoint(x, y));
    orvo::P<graphics::CGraphicElement> first = m_selection.empty() ? nullptr : m_selection.front();
    // Arrange targets belong to one menu. Clearing them here, ahead of the early return, means a
    // locked editor or a null menu leaves no entries from the previous menu behind.
    m_arrangeEntries.clear();
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    // A locked editor gets no entries at all, yet the caller still learns which element comes
    // first in the selection.
    if (m_locked || !menu) {
        return first;
    }
    // The clipboard's round trip runs while the entries are made.
    std::optional<graphics::CClipboard::COfferedFormatsQuery> offeredQuery;
    // The query exists only under kOptionPaste, and the paste block far below dereferences it
    // under the same flag. The two conditions must stay identical, since reading an empty optional
    // is undefined behaviour.
    if (hasViewFlag(kOptionPaste)) {
        offeredQuery.emplace();
    }
    // The listener's items come before everything this method adds, and they are asked for only
    // when an element is selected and editing is allowed.
    if (first && hasViewFlag(kOptionEdit) && m_listener) {
        m_listener->appendContextMenuItems(menu);
    }
    // The whole insert part, the acquire submenu included, depends on both withInsert and
    // kOptionInsert. Setting kOptionAcquire alone therefore shows nothing.
    if (withInsert && hasViewFlag(kOptionInsert)) {
        auto* insert = new wxMenu;
        appendEntry(insert, kIdAddText, localized("graphics.CEditor.AddTextMenu", "Text"), typeBitmap(3));
        appendEntry(insert, kIdAddCircularText,
                    localized("graphics.CEditor.AddTextCircleMenu", "Circular Text"), typeBitmap(4));
        appendEntry(insert, kIdAddTable, getCommandLabel(kIdAddTable, wxString()), typeBitmap(5));
        appendEntry(insert, kIdAddImage, getCommandLabel(kIdAddImage, wxString()), typeBitmap(2));
        if (hasViewFlag(kOptionShape)) {
            appendEntry(insert, kIdAddShape, getCommandLabel(kIdAddShape, wxString()), typeBitmap(10));
        }
        if (hasViewFlag(kOptionAnimation)) {
            appendEntry(insert, kIdAddAnimation, getCommandLabel(kIdAddAnimation, wxString()),
                        typeBitmap(16));
        }
        // A mirror is built from the selected elements, as addMirror does it, so this entry also
        // needs a selection.
        if (hasViewFlag(kOptionMirror) && first) {
            appendEntry(insert, kIdAddMirror, getCommandLabel(kIdAddMirror, wxString()), typeBitmap(17));
        }
        if (m_listener) {
            m_listener->appendInsertMenuItems(insert);
        }
        // The automatic text submenu is made only when a resolver is present, because its entries
        // are produced from that resolver.
        if (orvo::P<graphics::ITextIdResolver> resolver = graphics::getTextIdResolver()) {
            graphics::appendSeparator(insert);
            auto* texts = new wxMenu;
            appendAutoTextEntries(texts, resolver.get());
            graphics::appendSubMenu(
                insert, texts,
                localized("graphics.components.CEditorPanel.AddTextFieldMenu", "Automatic Text"), nullptr);
        }
        // The bitmap needs a named local because appendSubMenu takes its address. Submenus without
        // an icon pass nullptr instead.
        const wxBitmap insertIcon = typeBitmap(3);
        graphics::appendSubMenu(menu, insert, localized("graphics.CEditor.InsertMenu", "&Insert"),
                                &insertIcon);
        if (hasViewFlag(kOptionAcquire)) {
            auto* acquire = new wxMenu;
            appendEntry(acquire, kIdAcquireImage, getCommandLabel(kIdAcquireImage, wxString()),
                        typeBitmap(2));
            if (hasViewFlag(kOptionBackground)) {
                appendEntry(acquire, kIdAcquireBackground, getCommandLabel(kIdAcquireBackground, wxString()),
                            artBitmap("16x16_background.png"));
            }
            const wxBitmap icon = artBitmap("16x16_acquire.png");
            graphics::appendSubMenu(menu, acquire, localized("graphics.CEditor.AcquireMenu", "Acquire"),
                                    &icon);
        }
        graphics::appendSeparator(menu);
    }
    if (hasViewFlag(kOptionGroup) && m_selection.size() > 1) {
        // Looks for two selected elements that are not in the same group and stops at the first
        // such pair. This test and the one for existing groups are independent, so both entries
        // can appear: with A and B grouped and C outside, the pair A and C alone is enough to
        // offer grouping.
        bool unsharedPair = false;
        for (std::size_t i = 0; i < m_selection.size() && !unsharedPair; ++i) {
            for (std::size_t j = 0; j < m_selection.size() && !unsharedPair; ++j) {
                unsharedPair = !m_selection[i]->isInSameGroup(m_selection[j].get());
            }
        }
        // The keys stand as they always were, each on the other's entry.
        if (!getSelectionGroups(true).empty()) {
            appendEntry(menu, kIdUngroup, localized("graphics.CEditor.GroupSelecttion", "Ungroup elements"),
                        wxNullBitmap);
        }
        if (unsharedPair) {
            appendEntry(menu, kIdGroup, localized("graphics.CEditor.UngroupSelection", "Group elements"),
                        wxNullBitmap);
        }
    }
    const bool hasBackground = document && document->hasElementWithTag("background");
    // Two cases lead here. A selected background element gets the entries whatever the view flags
    // say, while an empty selection needs both kOptionBackground and withInsert. Any other
    // selected element skips the block.
    if ((first && first->hasTag("background")) || (!first && hasViewFlag(kOptionBackground) && withInsert)) {
        appendEntry(menu, kIdLoadBackground,
                    localized("graphics.CEditor.EditBackgroundMenu", "&Load Background"),
                    artBitmap("16x16_background.png"));
        // Clearing is offered only when the document holds an element tagged as background;
        // without a document hasBackground is false.
        if (hasBackground) {
            appendEntry(menu, kIdClearBackground,
                        localized("graphics.CEditor.ClearBackgroundMenu", "&Clear Background"),
                        artBitmap("16x16_clear_background.png"));
        }
        graphics::appendSeparator(menu);
    }
    // Only a filled element of type 2 can become the background, and one that already carries the
    // tag is left out because it has the load entry above.
    if (hasViewFlag(kOptionBackground) && first && first->getType() == 2 && !first->hasTag("background") &&
        !first->isEmpty()) {
        appendEntry(menu, kIdUseAsBackground,
                    localized("graphics.CEditor.UseAsBackgroundMenu", "Use as background"),
                    artBitmap("16x16_background.png"));
    }
    if (first) {
        // These entries act on one element, so a selection of two or more skips them and continues
        // with the clear, order, rotate and flip entries.
        if (m_selection.size() == 1) {
            if (hasViewFlag(kOptionEdit)) {
                appendEntry(menu, kIdEdit, localized("graphics.CEditor.EditMenu", "&Edit"),
                            artBitmap("16x16_edit.png"));
            }
            // The cast gives null for elements without the animation interface, and an element
            // that has the interface may still hold no animation. Both are checked before one of
            // the two entries, stop or play, is chosen by the current state.
            auto* animation = dynamic_cast<graphics::animation::IAnimationElement*>(first.get());
            if (animation && animation->hasAnimation()) {
                menu->AppendSeparator();
                if (animation->isPlaying()) {
                    appendEntry(menu, kIdStop, getCommandLabel(kIdStop, wxString()),
                                artBitmap("16x16_stop_normal.png"));
                } else {
                    appendEntry(menu, kIdPlay, getCommandLabel(kIdPlay, wxString()),
                                artBitmap("16x16_play_normal.png"));
                }
            }
            if (hasViewFlag(kOptionProperties)) {
                menu->AppendSeparator();
                appendEntry(menu, kIdMoveOrResize,
                            localized("graphics.CEditor.MoveResizeProperties", "&Properties"), wxNullBitmap);
                menu->AppendSeparator();
            }
            if (first->getType() == 2 && hasViewFlag(kOptionFitPlaceholder) && !first->isEmpty()) {
                appendEntry(menu, kIdFitPlaceholder,
                            localized("graphics.CEditor.FitToBitmapMenu", "Fit placeholder to image"),
                            wxNullBitmap);
            }
            if (hasViewFlag(kOptionExtended)) {
                appendExtendedEntries(menu, first.get());
            }
        }
        // The count includes whatever the caller and the listener put in, so a separator is added
        // here only when something stands above it.
        if (menu->GetMenuItemCount() > 0) {
            graphics::appendSeparator(menu);
        }
        if (hasViewFlag(kOptionClear)) {
            appendEntry(menu, kIdClear, localized("graphics.CEditor.ClearMenu", "&Clear"),
                        artBitmap("16x16_clear_content.png"));
            graphics::appendSeparator(menu);
        }
        // Changing the stacking order has an effect only with at least two elements in the
        // document.
        if (document && document->getElementCount() > 1) {
            if (hasViewFlag(kOptionToFront)) {
                appendEntry(menu, kIdToFront, localized("graphics.CEditor.ToFrontMenu", "&Send to front"),
                            artBitmap("16_16_frontbutton.png"));
            }
            if (hasViewFlag(kOptionToBack)) {
                appendEntry(menu, kIdToBack, localized("graphics.CEditor.ToBackMenu", "&Send to back"),
                            artBitmap("16x16_backbutton.png"));
            }
            graphics::appendSeparator(menu);
        }
        // Rotating and flipping are gated by separate checks on the selection, so a selection may
        // get one pair of entries without the other. Within a pair each direction has its own view
        // flag.
        if (selectionLacksFlag200()) {
            if (hasViewFlag(kOptionRotateLeft)) {
                appendEntry(menu, kIdRotateLeft, localized("graphics.CEditor.RotateLeftMenu", "Rotate Left"),
                            artBitmap("16x16_RotateLeft.png"));
            }
            if (hasViewFlag(kOptionRotateRight)) {
                appendEntry(menu, kIdRotateRight,
                            localized("graphics.CEditor.RotateRightMenu", "Rotate Right"),
                            artBitmap("16x16_RotateRight.png"));
            }
        }
        if (selectionLacksFlag400()) {
            if (hasViewFlag(kOptionFlipVertical)) {
                appendEntry(menu, kIdFlipVertical, localized("graphics.CEditor.MirrorXMenu", "Flip vertical"),
                            artBitmap("16x16_mirror_x.png"));
            }
            if (hasViewFlag(kOptionFlipHorizontal)) {
                appendEntry(menu, kIdFlipHorizontal,
                            localized("graphics.CEditor.MirrorYMenu", "Flip horizontal"),
                            artBitmap("16x16_mirror_y.png"));
            }
        }
        graphics::appendSeparator(menu);
        // The arrange submenu appears only while Shift is held as the menu is built. The test for
        // m_controls also protects appendArrangeMenu, which uses the pointer without checking it.
        if (hasViewFlag(kOptionArrange) && m_controls && m_controls->getElementCount() > 0 &&
            graphics::isShiftKeyDown()) {
            appendArrangeMenu(menu);
            if (menu->GetMenuItemCount() > 0) {
                graphics::appendSeparator(menu);
            }
        }
    }
    // Cut, copy and duplicate stay visible without a selection but are greyed out, so the menu
    // keeps its shape.
    if (hasViewFlag(kOptionCut)) {
        appendEntry(menu, kIdCut, localized("graphics.CEditor.CutMenu", "Cut"), artBitmap("16x16_Cut.png"),
                    "Ctrl+X")
            ->Enable(bool(first));
    }
    if (hasViewFlag(kOptionCopy)) {
        appendEntry(menu, kIdCopy, localized("graphics.CEditor.CopyMenu", "Copy"),
                    artBitmap("16x16_Copy.png"), "Ctrl+C")
            ->Enable(bool(first));
    }
    if (hasViewFlag(kOptionPaste)) {
        // One question answers the three formats.
        const unsigned offered = offeredQuery->get();
        const bool hasDocument = offered & graphics::CClipboard::kFormatDocument;
        appendEntry(menu, kIdPaste, localized("graphics.CEditor.PasteMenu", "Paste"),
                    artBitmap("16x16_Paste from Clipboard.png"), "Ctrl+V")
            ->Enable(offered != 0);
        if (hasViewFlag(kOptionExtended) && hasDocument) {
            appendEntry(menu, kIdPasteAndResize,
                        localized("graphics.CEditor.PasteAndResizeMenu", "Paste and resize"), wxNullBitmap);
        }
    }
    if (hasViewFlag(kOptionDuplicate)) {
        appendEntry(menu, kIdDuplicate, localized("graphics.CEditor.DuplicateMenu", "Duplicate"),
                    artBitmap("16x16_duplicate.png"), "Ctrl+D")
            ->Enable(bool(first));
    }
    if (hasViewFlag(kOptionDelete)) {
        appendEntry(menu, kIdDelete, localized("graphics.CEditor.DeleteMenu", "&Delete"),
                    artBitmap("16x16_Remove (Delete).png"), "Delete");
    }
    return first;
}

// Builds one submenu for each arrange type from 0 to 5, listing the controls as targets. With
// three controls that makes 6 * 3 = 18 registrations, so the id range is used up six times as fast
// as the number of controls suggests. The caller must make sure that m_controls is set.
void CEditor::appendArrangeMenu(wxMenu* menu)
{
    auto* arrange = new wxMenu;
    // Static, so the message appears once for the whole run of the program and not once per menu.
    static bool warned = false;
    for (std::int32_t type = 0; type <= 5; ++type) {
        auto* targets = new wxMenu;
        bool firstPass = false;
        // The first pass takes the controls under the click and the second takes the rest, so the
        // likeliest targets come first. With A, B and C and a click inside B, the order is B,
        // separator, A, C.
        for (int pass = 0; pass < 2; ++pass) {
            bool separated = false;
            for (std::int32_t i = 0; i < m_controls->getElementCount(); ++i) {
                orvo::P<graphics::CGraphicElement> control = m_controls->getElement(i);
                const graphics::CDoubleRect bounds = control->getBoundingRect();
                // In pass 0 this skips controls that do not contain the point, in pass 1 those
                // that do. Each control thus passes the test exactly once per type.
                if (bounds.containsPoint(m_contextPoint) != (pass == 0)) {
                    continue;
                }
                const std::int32_t index = registerArrangeEntry(type, bounds);
                // The id equal to kIdArrangeLast is still usable. Beyond it, the entry just
                // registered is taken off again, so that no target is kept without a menu item.
                if (kIdArrangeFirst + index > kIdArrangeLast) {
                    // Later ids fall outside the connected range; said once.
                    if (!warned) {
                        wxLogDebug("Only the first %d arrange targets are offered.",
                                   kIdArrangeLast - kIdArrangeFirst + 1);
                        warned = true;
                    }
                    m_arrangeEntries.pop_back();
                    continue;
                }
                // The separator waits for the first item of the second pass and needs an item from
                // the first. A click outside all controls therefore gives a plain list without a
                // separator.
                if (pass == 0) {
                    firstPass = true;
                } else if (firstPass && !separated) {
                    graphics::appendSeparator(targets);
                    separated = true;
                }
                graphics::appendMenuItemText(targets, kIdArrangeFirst + index, control->getName());
            }
        }
        graphics::appendSubMenu(arrange, targets, graphics::ArrangeTypeToStr(type), nullptr);
    }
    graphics::appendSubMenu(menu, arrange, localized("graphics.CEditor.ArrangeMenu", "&Arrange"), nullptr);
}

// Adds the id entries and the transparent hit check for one element, then a submenu of controls
// whose check marks show the tags the element already has.
void CEditor::appendExtendedEntries(wxMenu* menu, graphics::CGraphicElement* element)
{
    graphics::appendMenuItemText(menu, kIdTextId, localized("graphics.CEditor.TextIdMenu", "Text Id..."));
    graphics::appendMenuItemText(menu, kIdContentId,
                                 localized("graphics.CEditor.ContentIdMenu", "Content Id..."));
    graphics::appendMenuItemText(menu, kIdContentIndex,
                                 localized("graphics.CEditor.ContentIndexMenu", "Content Index..."));
    graphics::appendCheckMenuItem(menu, kIdTransparentHit,
                                  localized("graphics.CEditor.TransparentHitMenu", "Transparent hit"),
                                  wxString())
        ->Check(element->hasTag("transparent-hit"));
    if (!m_controls) {
        return;
    }
    auto* assign = new wxMenu;
    // The id follows the control's index, not its position in the submenu. If control 1 has no
    // tags, controls 0 and 2 still get kIdAssignFirst + 0 and + 2, so subtracting kIdAssignFirst
    // gives the index back. Controls past kIdAssignLast are left out.
    for (std::int32_t i = 0; i < m_controls->getElementCount() && kIdAssignFirst + i <= kIdAssignLast; ++i) {
        orvo::P<graphics::CGraphicElement> control = m_controls->getElement(i);
        const std::vector<wxString> tags = control->getTags();
        if (tags.empty()) {
            continue;
        }
        // Only the control's first tag decides the check mark; its other tags are not looked at.
        graphics::appendCheckMenuItem(assign, kIdAssignFirst + i, control->getName(), wxString())
            ->Check(element->hasTag(tags.front()));
    }
    // A submenu is owned by its parent only once it is attached, so an empty one has to be deleted
    // here.
    if (assign->GetMenuItemCount() == 0) {
        delete assign;
        return;
    }
    graphics::appendSubMenu(menu, assign, localized("graphics.CEditor.AssignMenu", "&Assign to"), nullptr);
}

} // namespace graphics::components
