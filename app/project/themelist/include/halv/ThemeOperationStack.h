#pragma once

// The theme change: one undoable editor operation that removes the
// elements an earlier theme change inserted (of the list's category) and
// inserts those of the chosen theme, tagged "halv.theme". The stack holds
// the theme copy whose elements it inserts, so they live as long as the
// undo entry. GUI thread.

#include "halv/Theme.h"
#include "orvo/SmartPointers.h"

#include "graphics/components/ElementOperations.h"

#include <wx/string.h>

#include <cstdint>

class wxWindow;

namespace graphics {
class CGraphicContainer;
namespace components {
class CEditor;
}
} // namespace graphics

namespace halv {

class CThemeList;
class CTrackListBox;

// Marks every element a theme change inserted.
inline const char* const kThemeElementTag = "halv.theme";

class CThemeOperationStack : public graphics::components::COperationStack {
public:
    CThemeOperationStack(const wxString& undoText, const orvo::P<theme::CTheme>& theme);
    ~CThemeOperationStack() override;
    orvo::P<theme::CTheme> getTheme() const { return m_theme; }

private:
    orvo::P<theme::CTheme> m_theme;
};

orvo::P<CThemeOperationStack> createThemeOperationStack(const wxString& undoText,
                                                        const orvo::P<theme::CTheme>& theme);
orvo::P<graphics::components::COperationDeleteElement>
createDeleteElementOperation(graphics::CGraphicContainer* document, const wxString& text);
orvo::P<graphics::components::COperationNewElement>
createNewElementOperation(graphics::CGraphicContainer* document, const wxString& text);

// The change from the theme into the editor's document for a category
// (0 all elements, 1 logos, 2 subtitle decorations) and an aspect ratio
// setting (1 16:9, 2 4:3). Works on a copy of the theme read again from
// its package. Null when the setting is neither or the copy has no format
// of that name.
orvo::P<CThemeOperationStack> createThemeChange(graphics::CGraphicContainer& editorDocument,
                                                const theme::CTheme& theme, std::int32_t category,
                                                std::int32_t aspectRatio);

// The caption "Adding not possible" and its text, localised.
void getNoThemeTexts(wxString& caption, wxString& text);

// The frame's answer to an activated theme row: without items in the track
// list only the no-theme message (parent of the message box: `parent`);
// else the first selected row's theme of the list goes into the editor's
// document as one entry of its undo history. True when a change ran.
bool applyTheme(wxWindow* parent, const CTrackListBox& trackList, const CThemeList& list,
                graphics::components::CEditor& editor, std::int32_t aspectRatio);

} // namespace halv
