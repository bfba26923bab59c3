/*
 * Turns the selected theme of a list into one undoable change of the editor's document.
 * applyTheme() checks that there are items, a selected row and a document, lets
 * createThemeChange() build the operation stack and hands it to the editor. The stack holds up to
 * two operations in a fixed order: the removal of earlier theme elements, then the insertion of
 * the new ones. The tag put on inserted elements is what a later change finds them by.
 */
#include "halv/ThemeOperationStack.h"

#include "graphics/GraphicContainer.h"
#include "graphics/components/Editor.h"
#include "halv/AppHelpers.h"
#include "halv/ThemeList.h"
#include "halv/TrackListBox.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/msgdlg.h>

namespace halv {

namespace {

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(key, english);
}

} // namespace

// Keeping the reference here ties the copied theme to the undo entry; its duration and fade can
// also be read from there after the change.
CThemeOperationStack::CThemeOperationStack(const wxString& undoText, const orvo::P<theme::CTheme>& theme)
    : graphics::components::COperationStack(undoText), m_theme(theme)
{
}

CThemeOperationStack::~CThemeOperationStack() = default;

orvo::P<CThemeOperationStack> createThemeOperationStack(const wxString& undoText,
                                                        const orvo::P<theme::CTheme>& theme)
{
    return orvo::createObject<CThemeOperationStack>(undoText, theme);
}

orvo::P<graphics::components::COperationDeleteElement>
createDeleteElementOperation(graphics::CGraphicContainer* document, const wxString& text)
{
    return graphics::components::makeOperationDeleteElement(document, text);
}

orvo::P<graphics::components::COperationNewElement>
createNewElementOperation(graphics::CGraphicContainer* document, const wxString& text)
{
    return graphics::components::makeOperationNewElement(document, text);
}

// Null is returned before an operation is created, so the caller can give up without cleaning up.
orvo::P<CThemeOperationStack> createThemeChange(graphics::CGraphicContainer& editorDocument,
                                                const theme::CTheme& theme, std::int32_t category,
                                                std::int32_t aspectRatio)
{
    const wxString tag = theme::getCategoryTag(category);
    wxString formatName;
    if (aspectRatio == 1) {
        formatName = "16:9";
    } else if (aspectRatio == 2) {
        formatName = "4:3";
    } else {
        return nullptr;
    }
    // Elements of their own, not those the list shows.
    orvo::P<theme::CTheme> copy = theme.createCopy();
    // The format is looked up by its name, not by its position, and the first match wins.
    orvo::P<theme::CThemeFormat> format;
    for (std::size_t i = 0; i < copy->getFormatCount(); ++i) {
        if (copy->getFormat(i)->getDisplayName() == formatName) {
            format = copy->getFormat(i);
            break;
        }
    }
    if (!format) {
        return nullptr;
    }
    orvo::P<graphics::CGraphicDocument> source = format->getDocument();

    orvo::P<CThemeOperationStack> stack =
        createThemeOperationStack(localized("halv.CSlideshowHalvernFrame.themeundo", "change theme"), copy);

    // The text is empty because the undo entry takes its name from the stack around it.
    orvo::P<graphics::components::COperationDeleteElement> removal =
        createDeleteElementOperation(&editorDocument, wxString());
    for (std::int32_t i = 0; i < editorDocument.getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = editorDocument.getElement(i);
        // The theme tag protects what the user added: an own element stays even if it carries the
        // category's tag. An empty category tag matches every theme element.
        if (element->hasTag(kThemeElementTag) && (tag.empty() || element->hasTag(tag))) {
            removal->addElement(element.get());
        }
    }
    // Left out when empty, so the first change in a document holds one operation and a later one
    // that replaces elements holds two.
    if (removal->getElementCount() > 0) {
        stack->addOperation(removal.get());
    }

    orvo::P<graphics::components::COperationNewElement> insertion =
        createNewElementOperation(&editorDocument, wxString());
    for (std::int32_t i = 0; i < source->getElementCount(); ++i) {
        orvo::P<graphics::CGraphicElement> element = source->getElement(i);
        if (tag.empty() || element->hasTag(tag)) {
            // Placeholders are replaced and the tag is added on the copy's elements, so the themes
            // shown in the list do not carry the tag.
            replaceThemePlaceholdersInElement(*element);
            element->addTag(kThemeElementTag);
            insertion->addElement(element.get());
        }
    }
    // Added without a look at the count: a theme with no element of the category still removes the
    // earlier ones. It must follow the removal, so that the old elements go before the new ones
    // come in.
    stack->addOperation(insertion.get());
    return stack;
}

void getNoThemeTexts(wxString& caption, wxString& text)
{
    caption = localized("halv.CBrindeckFrame.addtheme.noitems.title", "Adding not possible");
    text = localized("halv.CBrindeckFrame.addtheme.noitems",
                     "Adding themes is only possible if at least one picture is added to the tracklist.");
}

// The checks run from the user's side inwards, and only the missing items are reported with a
// message; the other cases return false silently.
bool applyTheme(wxWindow* parent, const CTrackListBox& trackList, const CThemeList& list,
                graphics::components::CEditor& editor, std::int32_t aspectRatio)
{
    if (!trackList.hasItems()) {
        wxString caption;
        wxString text;
        getNoThemeTexts(caption, text);
        wxMessageBox(text, caption, wxOK | wxICON_INFORMATION, parent);
        return false;
    }
    const long row = list.getFirstSelectedRow();
    // -1 stands for no selection. The upper bound keeps getTheme() from throwing.
    if (row < 0 || row >= long(list.getListedCount())) {
        return false;
    }
    graphics::CGraphicContainer* document = editor.getDocument().get();
    if (!document) {
        return false;
    }
    // The category comes from the list's last fill(), so the page the user chose from decides
    // which elements are replaced.
    orvo::P<CThemeOperationStack> stack =
        createThemeChange(*document, *list.getTheme(row), list.getCategory(), aspectRatio);
    if (!stack) {
        return false;
    }
    // The selection may hold elements that the change is about to remove. It is cleared only now,
    // so a refused change leaves it alone.
    editor.clearSelection();
    return editor.executeOperation(stack);
}

} // namespace halv
