// Menus, event tables, event routing, keys, zoom and the small commands.

#include "halv/BrindeckFrame.h"

#include "halv/AppHelpers.h"
#include "halv/CreditsWizard.h"
#include "halv/DialogResources.h"
#include "halv/DynamicRowListBoxRow.h"
#include "halv/HalvernApp.h"
#include "halv/ProductInfo.h"
#include "halv/SettingsDialog.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TarvelHandler.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/VantelHandler.h"

#include "common/components/wx/ProblemReport.h"
#include "common/dialog/wx/AboutDialog.h"
#include "common/dialog/wx/LanguageDialog.h"
#include "graphics/SkinManager.h"
#include "graphics/components/Editor.h"
#include "graphics/components/EventForwarder.h"
#include "wxutil/LanguageInfo.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"

#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

namespace halv {

using projectdialogs::localized;

namespace {

// Falls back to an empty bitmap when the skin has no art under this name. appendItem tests for
// that, so a missing icon costs the menu entry its picture and nothing else.
wxBitmap artBitmap(const char* name)
{
    const wxBitmap* bitmap = graphics::CSkinManager::getInstance()->getArtBitmap(name, true);
    return bitmap ? *bitmap : wxBitmap();
}

// The menu owns the item once it is appended. The returned pointer is only for later access and
// must not be deleted.
wxMenuItem* appendItem(wxMenu* menu, int id, const wxString& label, const wxBitmap& icon)
{
    auto* item = new wxMenuItem(menu, id, label);
    // The bitmap is set before Append because wxWidgets expects an item's picture to be in place
    // when the item joins the menu.
    if (icon.IsOk()) {
        item->SetBitmap(icon);
    }
    return menu->Append(item);
}

// Converts in two steps, UTF-16 to the library string and then to wxString. The length is passed
// along, so the conversion does not have to look for a terminator. onProblemReport puts the result
// in the report.
wxString systemLanguage()
{
    const wxutil::CLanguageCode code = wxutil::getSystemLanguageCode();
    const std::u16string& text = code.getText();
    return wxutil::toWxString(orvo::String::fromUTF16(text.c_str(), static_cast<int>(text.size())));
}

// A focused control that takes typed text.
bool isTextEntry(wxWindow* window)
{
    // wxTextEntry is a mix-in beside wxWindow, not derived from it, so this needs a cross cast at
    // run time. It matches text controls and editable combo boxes alike. No focus at all, a null
    // window, counts as no text entry.
    return window && dynamic_cast<wxTextEntry*>(window) != nullptr;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CSlideshowHalvernFrame, graphics::components::CModalFrame)
    EVT_BUTTON(XRCID("MovieAddButton"), CSlideshowHalvernFrame::onMovieAdd)
    EVT_BUTTON(XRCID("MovieDeleteButton"), CSlideshowHalvernFrame::onMovieDelete)
    EVT_BUTTON(CSlideshowHalvernFrame::kStepBackId, CSlideshowHalvernFrame::onClipStep)
    EVT_BUTTON(CSlideshowHalvernFrame::kStepForwardId, CSlideshowHalvernFrame::onClipStep)
    EVT_BUTTON(CSlideshowHalvernFrame::kStepBackFastId, CSlideshowHalvernFrame::onClipStep)
    EVT_BUTTON(CSlideshowHalvernFrame::kStepForwardFastId, CSlideshowHalvernFrame::onClipStep)
    EVT_BUTTON(CSlideshowHalvernFrame::kPreviousCutId, CSlideshowHalvernFrame::onCutSearch)
    EVT_BUTTON(CSlideshowHalvernFrame::kNextCutId, CSlideshowHalvernFrame::onCutSearch)
    EVT_BUTTON(CSlideshowHalvernFrame::kRotateLeftId, CSlideshowHalvernFrame::onRotate)
    EVT_BUTTON(CSlideshowHalvernFrame::kRotateRightId, CSlideshowHalvernFrame::onRotate)
    EVT_BUTTON(XRCID("CreditsButton"), CSlideshowHalvernFrame::onCredits)
    EVT_HYPERLINK(CSlideshowHalvernFrame::kThemesLinkId, CSlideshowHalvernFrame::onThemesLink)
    EVT_BUTTON(XRCID("HalvernLibFooterPanel_OkButton"), CSlideshowHalvernFrame::onFooterOk)
    EVT_BUTTON(XRCID("HalvernLibFooterPanel_CancelButton"), CSlideshowHalvernFrame::onFooterCancel)
    EVT_UPDATE_UI(XRCID("HalvernLibFooterPanel_OkButton"), CSlideshowHalvernFrame::onUpdateHasItems)
    EVT_BUTTON(CSlideshowHalvernFrame::kNewTextId, CSlideshowHalvernFrame::onNewElementButton)
    EVT_BUTTON(CSlideshowHalvernFrame::kNewImageId, CSlideshowHalvernFrame::onNewElementButton)
    EVT_BUTTON(CSlideshowHalvernFrame::kNewShapeId, CSlideshowHalvernFrame::onNewElementButton)
    EVT_MENU(CSlideshowHalvernFrame::kProblemReportId, CSlideshowHalvernFrame::onProblemReport)
    EVT_MENU(CSlideshowHalvernFrame::kAboutId, CSlideshowHalvernFrame::onAbout)
    EVT_MENU(CSlideshowHalvernFrame::kLanguageId, CSlideshowHalvernFrame::onLanguage)
    EVT_MENU(CSlideshowHalvernFrame::kHelpContentsId, CSlideshowHalvernFrame::onHelpContents)
    EVT_MENU(CSlideshowHalvernFrame::kNewId, CSlideshowHalvernFrame::onNew)
    EVT_MENU(CSlideshowHalvernFrame::kProduceId, CSlideshowHalvernFrame::onProduce)
    EVT_BUTTON(XRCID("HalvernFooterPanel_EncodeButton"), CSlideshowHalvernFrame::onProduce)
    EVT_MENU_RANGE(CSlideshowHalvernFrame::kProduceVariant1Id, CSlideshowHalvernFrame::kProduceVariant3Id,
                   CSlideshowHalvernFrame::onProduce)
    EVT_MENU(CSlideshowHalvernFrame::kLoadProjectId, CSlideshowHalvernFrame::onLoadProject)
    EVT_MENU(CSlideshowHalvernFrame::kSaveProjectId, CSlideshowHalvernFrame::onSaveProject)
    EVT_MENU(CSlideshowHalvernFrame::kSaveProjectAsId, CSlideshowHalvernFrame::onSaveProjectAs)
    EVT_MENU(CSlideshowHalvernFrame::kQuitId, CSlideshowHalvernFrame::onQuit)
    EVT_MENU(CSlideshowHalvernFrame::kSubtitleDurationId, CSlideshowHalvernFrame::onSubtitleDuration)
    EVT_MOUSEWHEEL(CSlideshowHalvernFrame::onMouseWheel)
    EVT_CHAR_HOOK(CSlideshowHalvernFrame::onCharHook)
    EVT_KEY_DOWN(CSlideshowHalvernFrame::onKeyDown)
    EVT_UPDATE_UI(XRCID("VideoPanel"), CSlideshowHalvernFrame::onUpdateVideoPanel)
    EVT_UPDATE_UI_RANGE(CSlideshowHalvernFrame::kStepBackId, CSlideshowHalvernFrame::kNextCutId,
                        CSlideshowHalvernFrame::onUpdateClipButtons)
    EVT_UPDATE_UI_RANGE(CSlideshowHalvernFrame::kNewTextId, CSlideshowHalvernFrame::kNewShapeId,
                        CSlideshowHalvernFrame::onUpdateHasItems)
    EVT_UPDATE_UI(XRCID("HalvernFooterPanel_EncodeButton"), CSlideshowHalvernFrame::onUpdateHasItems)
    EVT_UPDATE_UI(CSlideshowHalvernFrame::kProduceId, CSlideshowHalvernFrame::onUpdateHasItems)
    EVT_UPDATE_UI(XRCID("EditMovieButton"), CSlideshowHalvernFrame::onUpdateEditMovie)
    EVT_UPDATE_UI(XRCID("MovieDeleteButton"), CSlideshowHalvernFrame::onUpdateMovieDelete)
    EVT_LIST_ITEM_ACTIVATED(CSlideshowHalvernFrame::kThemeListId, CSlideshowHalvernFrame::onThemeActivated)
    EVT_TIMER(CSlideshowHalvernFrame::kAutosaveTimerId, CSlideshowHalvernFrame::onAutosaveTimer)
    EVT_TIMER(CSlideshowHalvernFrame::kPreviewStatusTimerId, CSlideshowHalvernFrame::onPreviewStatusTimer)
    EVT_CLOSE(CSlideshowHalvernFrame::onCloseWindow)
    EVT_DROP_FILES(CSlideshowHalvernFrame::onDropFiles)
    EVT_MENU(CSlideshowHalvernFrame::kZoomInId, CSlideshowHalvernFrame::onZoom)
    EVT_MENU(CSlideshowHalvernFrame::kZoomOutId, CSlideshowHalvernFrame::onZoom)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CBrindeckFrame, CSlideshowHalvernFrame)
    EVT_BUTTON(XRCID("MovieMusicButton"), CBrindeckFrame::onMusic)
    EVT_BUTTON(XRCID("ChangePictureDurationButton"), CBrindeckFrame::onChangePictureDuration)
    EVT_BUTTON(XRCID("PropertiesButton"), CBrindeckFrame::onProperties)
    EVT_BUTTON(XRCID("EditMovieButton"), CBrindeckFrame::onEditMovie)
    EVT_MENU(CSlideshowHalvernFrame::kKenBurnsId, CBrindeckFrame::onKenBurns)
    EVT_BUTTON(CSlideshowHalvernFrame::kKenBurnsId, CBrindeckFrame::onKenBurns)
    EVT_BUTTON(XRCID("HalvernLibFooterPanel_HelpButton"), CBrindeckFrame::onHelp)
    EVT_BUTTON(XRCID("HalvernFooterPanel_HelpButton"), CBrindeckFrame::onHelp)
    EVT_MENU(CSlideshowHalvernFrame::kNewId, CBrindeckFrame::onNew)
    EVT_UPDATE_UI_RANGE(CSlideshowHalvernFrame::kRotateLeftId, CSlideshowHalvernFrame::kRotateRightId,
                        CBrindeckFrame::onUpdateRotate)
    EVT_BUTTON(CSlideshowHalvernFrame::kTransitionId, CBrindeckFrame::onTransitionButton)
    EVT_MENU_RANGE(CSlideshowHalvernFrame::kFirstTransitionMenuId, CSlideshowHalvernFrame::kLastTransitionMenuId,
                   CBrindeckFrame::onSetTransition)
    EVT_MENU(CSlideshowHalvernFrame::kChooseTransitionId, CBrindeckFrame::onChooseTransition)
    EVT_MAXIMIZE(CBrindeckFrame::onMaximize)
    EVT_MENU(CSlideshowHalvernFrame::kSettingsId, CBrindeckFrame::onSettings)
    EVT_SIZE(CBrindeckFrame::onSize)
wxEND_EVENT_TABLE()
    // clang-format on

    // --- Menu bar

    void CSlideshowHalvernFrame::initMenuBar()
{
    // The bar must be attached before the layout below, or the sizers would still work with the
    // old client height.
    createMenuBar();
    // The bar takes room from the client area: lay out again.
    Layout();
    // For a CBrindeckFrame this also runs onSize, which sets the minimum height of the bottom area
    // again before laying out.
    SendSizeEvent();
}

// Builds the menus and attaches the finished bar to the frame. The ids given here are what the
// event tables match on, and the text after the tab in a label becomes the accelerator.
void CSlideshowHalvernFrame::createMenuBar()
{
    auto* file = new wxMenu;
    appendItem(file, kNewId, localized("halv.menu.new", "New") + "\tCtrl+N", artBitmap("16x16_New.png"));
    file->AppendSeparator();
    appendItem(file, kLoadProjectId, localized("halv.menu.loadproject", "Load project") + "\tCtrl+O",
               artBitmap("16x16_Open.png"));
    appendItem(file, kSaveProjectId, localized("halv.menu.saveproject", "Save project") + "\tCtrl+S",
               artBitmap("16x16_Save.png"));
    appendItem(file, kSaveProjectAsId,
               localized("halv.menu.saveprojectas", "Save project as...") + "\tCtrl+Shift+S",
               artBitmap("16x16_Save As.png"));
    file->AppendSeparator();
    // The label of the produce entry comes from a virtual-style lookup by key instead of from
    // localized() directly. The map is const, so the entry is searched with find, and a missing
    // key yields an empty label.
    const std::map<wxString, wxString> produceTexts = getProduceMenuText();
    const auto produceText = produceTexts.find("halv.menu.produce");
    m_produceMenuItem =
        appendItem(file, kProduceId, produceText != produceTexts.end() ? produceText->second : wxString(),
                   artBitmap("16x16_Save.png"));
    file->AppendSeparator();
    appendItem(file, kQuitId, localized("halv.menu.quit", "Quit") + "\tCtrl+Q",
               projectdialogs::skinBitmap("16x16_close.png"));

    auto* settings = new wxMenu;
    appendItem(settings, kSettingsId, localized("halv.menu.commonsettings", "Common"),
               projectdialogs::skinBitmap("16x16_halvern_settings.png"));

    auto* edit = new wxMenu;
    auto* insert = new wxMenu;
    auto* element = new wxMenu;
    auto* view = new wxMenu;
    // The editor fills these four menus itself, and ProcessEvent offers their commands to the
    // editor before the frame's own tables. Without an editor panel the menus stay empty but still
    // go into the bar, so the order of the menus does not change.
    if (m_editorPanel) {
        graphics::components::CEditor* editor = m_editorPanel->getEditor();
        editor->appendViewMenu(view);
        editor->appendEditMenu(edit);
        editor->appendInsertMenu(insert);
        editor->appendElementMenu(element);
    }

    // Each menu passes into the ownership of the bar with Append, and the bar into that of the
    // frame with SetMenuBar. Nothing here is deleted by hand.
    auto* bar = new wxMenuBar;
    bar->Append(file, localized("halv.menu.file", "&File"));
    bar->Append(edit, localized("halv.menu.edit", "&Edit"));
    bar->Append(insert, localized("halv.menu.insert", "&Insert"));
    bar->Append(element, localized("halv.menu.element", "&Element"));
    bar->Append(view, localized("halv.menu.view", "&View"));
    bar->Append(settings, localized("halv.menu.settings", "Settings"));
    // The settings menu is already in the bar at this point. Entries can still be added, because
    // the bar holds the menu itself and not a copy.
    settings->AppendSeparator();
    appendItem(settings, kLanguageId, localized("halv.menu.SelectLanguage", "Language"),
               projectdialogs::skinBitmap("16x16_language_id_tool.png"));

    auto* help = new wxMenu;
    help->Append(kHelpContentsId, localized("halv.menu.HelpMenu", "Contents"));
    help->AppendSeparator();
    help->Append(kProblemReportId,
                 localized("halv.menu.SendErrorReport", "Send a Problem Report to Corvanta"));
    appendItem(help, kAboutId, localized("halv.menu.About", "About.."),
               projectdialogs::skinBitmap("16x16_about.png"));
    bar->Append(help, localized("halv.menu.Help", "&?"));
    SetMenuBar(bar);
}

// --- Event routing

bool CSlideshowHalvernFrame::ProcessEvent(wxEvent& event)
{
    // Runs ahead of the event tables. The order is the frame's own notices, then the credits
    // wizard, then the editor, and last the tables through the base class. An event that an
    // earlier stage takes never reaches a later one, so a table entry has no effect for a command
    // the editor has already handled.
    const int id = event.GetId();
    const wxEventType type = event.GetEventType();
    // Id and type must both match, since either alone could belong to an unrelated event. The
    // notice ends here and is not offered to the wizard or the editor.
    if (id == kResolverFailedId && type == HALV_EVT_TRACKLIST_RESOLVER_IDLE) {
        reportFailedFiles();
        return true;
    }
    // After a relayout the time display is refreshed for the editor's present position. There is
    // no return here, so the event still goes through the forwarding below.
    if (id == kRelayoutId && type == HALV_EVT_TRACKLIST_RELAYOUT) {
        if (m_editorPanel) {
            showTime(m_editorPanel->getPosition(), false);
        }
    } else if (id == kGraphicsAdapterFailedId && type == wxEVT_NULL) {
        onGraphicsAdapterFailed();
    }
    // A true result from the forwarder means the event was taken. Returning at once keeps one
    // command from being carried out twice, by the wizard and again by the editor or the frame.
    if (m_creditsWizard && m_eventForwarder->forward(event, m_creditsWizard)) {
        return true;
    }
    if (m_editorPanel && m_eventForwarder->forward(event, m_editorPanel->getEditor())) {
        return true;
    }
    return CModalFrame::ProcessEvent(event);
}

// Called from ProcessEvent on the resolver's idle notice. It deals with two separate lists: files
// that could not be opened, and pictures of the project that are missing but keep their place.
// Each list gets its own message box, and an empty list gets none.
void CSlideshowHalvernFrame::reportFailedFiles()
{
    if (!m_trackList) {
        return;
    }
    const wxArrayString failed = m_trackList->getResolver()->takeFailedFiles();
    if (!failed.empty()) {
        wxString text = localized("halv.CSlideshowHalvernFrame.erroropeningfiles",
                                  "The folowing images could not be opened and were deleted in the list.\n\n"
                                  "%FILENAMES%");
        // The names go in after translation, so a translated text may place the marker wherever
        // its grammar needs it. The '\0' switches off wxJoin's escape character, which leaves the
        // paths unchanged.
        text.Replace("%FILENAMES%", wxJoin(failed, '\n', '\0'));
        wxMessageBox(
            text, localized("halv.CSlideshowHalvernFrame.erroropeningfiles.title", "Error during filecheck"),
            wxOK | wxICON_INFORMATION, this);
    }
    // The project's own pictures stay, as they were saved.
    const wxArrayString found = m_trackList->getResolver()->takeMissingFiles();
    // In the order of the show, each once.
    wxArrayString missing;
    // The row gives the order and the resolver's list only says which paths count. With found =
    // {b, a, b} and the pictures a, b, a in the row, the result is {a, b}: the second a is already
    // listed. A found path that no picture in the row uses any more is left out.
    for (const auto& entry : m_trackList->getItemRow()->items()) {
        auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(entry.get());
        // Items that are not pictures give an empty path. The test of the pointer below keeps that
        // empty path from being looked up at all.
        const wxString path = picture ? picture->getFileName().GetFullPath() : wxString();
        // Index compares with case by default, so the path here must be spelled exactly as in the
        // resolver's list.
        if (picture && found.Index(path) != wxNOT_FOUND && missing.Index(path) == wxNOT_FOUND) {
            missing.Add(path);
        }
    }
    // The list can be empty even though the resolver found something, for example when the picture
    // has since been removed from the row. No box is shown then.
    if (!missing.empty()) {
        wxString text = localized("halv.CSlideshowHalvernFrame.missingpictures",
                                  "The following pictures of the project could not be found or read:\n\n"
                                  "%FILENAMES%\n\nThey stay in the show with their settings and are shown "
                                  "as placeholders. Put them back in their place and open the project again "
                                  "to see them.");
        text.Replace("%FILENAMES%", wxJoin(missing, '\n', '\0'));
        wxMessageBox(text,
                     localized("halv.CSlideshowHalvernFrame.missingpictures.title", "Pictures not found"),
                     wxOK | wxICON_INFORMATION, this);
    }
}

void CSlideshowHalvernFrame::onGraphicsAdapterFailed()
{
    // Unlike endProgram, this way out does not ask about unsaved changes.
    Hide();
    // The start routine reports the application's error text.
    m_app->logError(
        localized("halv.CSlideshowHalvernFrame.nographicsadapter.message",
                  "Your graphics adapter is not compatible with this program. You need at least a "
                  "graphics adapter with pixelshader 2.0 support.") +
        "\n" +
        localized("halv.CSlideshowHalvernFrame.nographicsadapter.hint",
                  "Please consult your manual on how to upgrade your graphics driver to the latest "
                  "version."));
    // ExitMainLoop only asks the loop to end. The code after this call and the handlers still on
    // the stack finish first.
    if (wxTheApp) {
        wxTheApp->ExitMainLoop();
    }
}

// The common way out for onQuit and onProblemReport. The question comes before anything is
// changed, so a refusal leaves the frame visible and the program running. It leaves the main loop
// directly and does not call Close(), so the close handler is not used for this.
void CSlideshowHalvernFrame::endProgram()
{
    if (!askToDiscardChanges()) {
        return;
    }
    Hide();
    if (wxTheApp) {
        wxTheApp->ExitMainLoop();
    }
}

// --- Keys and the mouse wheel

void CSlideshowHalvernFrame::onCharHook(wxKeyEvent& event)
{
    // Typed text and accelerators go on as usual.
    if (event.ControlDown() || event.AltDown() || isTextEntry(wxWindow::FindFocus())) {
        // Skip passes the key on to the focused control. A return without Skip uses the key up,
        // which is how the cases below keep their keys from everyone else.
        event.Skip();
        return;
    }
    graphics::components::CEditor* editor = m_editorPanel ? m_editorPanel->getEditor() : nullptr;
    // Delete in the focused editor is its own accelerator.
    if (editor && event.GetKeyCode() == WXK_DELETE && wxWindow::FindFocus() == editor) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    // Escape stops a running preview and a running cut search alike. Either panel may be absent,
    // and the key is used up even if there was nothing to stop.
    case WXK_ESCAPE:
        if (m_previewPanel) {
            m_previewPanel->stop();
        }
        if (m_editorPanel) {
            m_editorPanel->abortCutSearch();
        }
        return;
    case WXK_DELETE:
        if (m_trackList) {
            // Asked before the key is passed on, because the selection may be gone once the list
            // has deleted its items.
            const bool deletes = selectionDeletesSomething();
            // A copy is sent so that the original event keeps its own object and propagation
            // level.
            wxKeyEvent copy(event);
            copy.SetEventObject(m_trackList);
            // Not back up to this frame.
            copy.StopPropagation();
            m_trackList->GetEventHandler()->ProcessEvent(copy);
            // The project counts as changed only if the selection held something that can be
            // deleted. Count and position are brought up to date either way, as both calls only
            // follow the present state of the list.
            if (deletes) {
                setModified();
            }
            updateItemCount();
            clampPositionToDuration(true);
        }
        return;
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN:
        onArrowKey(event.GetKeyCode());
        return;
    // F5 and F8 are used up even without an editor, so they do not wander on to the track list.
    case WXK_F5:
        if (editor) {
            editor->zoomToFit();
        }
        return;
    case WXK_F8:
        if (editor) {
            editor->resetZoom();
        }
        return;
    default:
        break;
    }
    // Keys without a case of their own are offered to the track list, wherever the focus is. If
    // there is no list, or the list does not take the key, Skip returns it to the normal handling.
    if (!m_trackList) {
        event.Skip();
        return;
    }
    graphics::components::CEventForwarder forwarder;
    wxKeyEvent copy(event);
    copy.SetEventObject(m_trackList);
    // Without this an unhandled key would climb from the list back to this frame and enter this
    // handler again.
    copy.StopPropagation();
    if (!forwarder.forward(copy, m_trackList->GetEventHandler(), true)) {
        event.Skip();
    }
}

// The counterpart of the Delete case in onCharHook for keys that arrive by way of the track list.
// Here the list does the deleting itself after this handler, so the follow-up work has to be put
// off.
void CSlideshowHalvernFrame::onTrackListCharHook(wxKeyEvent& event)
{
    // HasAnyModifiers includes Shift, so only the plain Delete key is followed up.
    if (event.GetKeyCode() == WXK_DELETE && !event.HasAnyModifiers()) {
        const bool deletes = selectionDeletesSomething();
        // CallAfter runs the block from the event loop, once the present key event is finished and
        // the items are gone. The answer is captured by value beforehand, because at that later
        // time the old selection can no longer be asked.
        CallAfter([this, deletes] {
            if (deletes) {
                setModified();
            }
            updateItemCount();
            clampPositionToDuration(true);
        });
    }
    // Must be called for Delete too, or the list would never get the key and nothing would be
    // deleted.
    event.Skip();
}

// Forwards the event itself and not a copy. Skip is called only if the list leaves the key alone,
// so that a handled key is not processed a second time.
void CSlideshowHalvernFrame::onKeyDown(wxKeyEvent& event)
{
    if (!m_trackList) {
        event.Skip();
        return;
    }
    graphics::components::CEventForwarder forwarder;
    if (!forwarder.forward(event, m_trackList->GetEventHandler())) {
        event.Skip();
    }
}

// A handler that does not call Skip counts as having handled the event, so a wheel turn that
// arrives here goes no further.
void CSlideshowHalvernFrame::onMouseWheel(wxMouseEvent&) {}

// --- Zoom

void CSlideshowHalvernFrame::onZoom(wxCommandEvent& event)
{
    // The count is made signed to match the index, which drops to -1 for a moment when zooming out
    // at the lowest level.
    const auto count = std::int32_t(m_zoomLevels.size());
    if (event.GetId() == kZoomInId) {
        ++m_zoomIndex;
        // Stops at the last level. With five levels and index 4, zooming in gives 5, which is put
        // back to 4, and the return spares the list a zoom to the level it already has.
        if (m_zoomIndex >= count) {
            m_zoomIndex = count - 1;
            return;
        }
    } else {
        // Any id other than kZoomInId zooms out, so a further command bound to this handler would
        // need its own branch. Index 0 goes to -1, is put back to 0 and leaves without touching
        // the list.
        --m_zoomIndex;
        if (m_zoomIndex < 0) {
            m_zoomIndex = 0;
            return;
        }
    }
    // The index has moved even if there is no list to apply it to.
    if (m_trackList) {
        m_trackList->setZoom(m_zoomLevels[std::size_t(m_zoomIndex)]);
    }
}

// --- Small commands

void CSlideshowHalvernFrame::onQuit(wxCommandEvent&)
{
    endProgram();
}

void CSlideshowHalvernFrame::onHelpContents(wxCommandEvent&)
{
    m_app->showHelpTopic("introduction");
}

// The present language goes in as the starting value, and the application is told of the code only
// if the dialog reports success.
void CSlideshowHalvernFrame::onLanguage(wxCommandEvent&)
{
    auto* dialog =
        new common::dialog::wx::CLanguageDialog(this, projectdialogs::skinBitmap("SelectLanguageTitle.png"));
    wxString code = m_app->getLanguage();
    if (dialog->run(nullptr, "halvern", code)) {
        m_app->setLanguage(code);
    }
    // wxWidgets windows are removed with Destroy and not with delete, so that events still pending
    // for the dialog can be dealt with first.
    dialog->Destroy();
}

void CSlideshowHalvernFrame::onAbout(wxCommandEvent&)
{
    auto* dialog = new common::dialog::wx::CAboutDialog(this, projectdialogs::skinBitmap("aboutdialog.png"),
                                                        localized("halv.about.notice", "Copyright Corvanta"),
                                                        kProductName, kVersionText);
    dialog->setCreditsText(kProductName);
    dialog->SetBackgroundColour(*wxWHITE);
    // Keeps the width the dialog has worked out for itself and fixes only the height.
    dialog->SetSize(wxSize(dialog->GetSize().GetWidth(), 450));
    dialog->showModal();
    dialog->Destroy();
}

// Collects everything of interest in the log first, then builds the report from that log, and
// finally offers to end the program. Lines logged after createReport would come too late for it.
// If the user declines in endProgram, the program simply goes on.
void CSlideshowHalvernFrame::onProblemReport(wxCommandEvent&)
{
    m_app->logInfo(
        wxString::Format("Hardware Support enabled = %s", m_app->getHardwareSupport() ? "true" : "false"));
    // Either handler may be missing. Its lines are then left out and the report is still made.
    if (const orvo::P<CVantelHandler> vantel = m_app->getVantelHandler()) {
        m_app->logInfo(vantel->getDecodeInfoStoreXmlDebugInfo());
    }
    if (const orvo::P<ITarvelHandler> tarvel = m_app->getTarvelHandler()) {
        m_app->logInfo(tarvel->getFirstInfoText());
        m_app->logInfo(tarvel->getSecondInfoText());
    }
    const orvo::P<wxutil::ILogManager> log = m_app->getLogManager();
    // Without a log manager there is nothing to append the older files to, and createReport is
    // given a null pointer below.
    if (log) {
        const wxFileName crashLog = m_app->getCrashLogFilePath();
        if (crashLog.FileExists()) {
            log->log("halv", "################################");
            log->log("halv", "######### CRASHLOG #############");
            log->log("halv", "################################");
            log->logFile("halv", crashLog);
        }
        // Looks for the numbered copy beside the current log and appends it if there is one. Three
        // plain lines of 33 signs set it apart from the crash log, whose heading names it.
        const wxFileName previous = makeNumberedCopyName(wxFileName(log->getLogFilePath()));
        if (previous.FileExists()) {
            const wxString line(wxUniChar('#'), 33);
            for (int i = 0; i < 3; ++i) {
                log->log("halv", line);
            }
            log->logFile("halv", previous);
        }
    }
    wxFileName templatePath = m_app->getMiscFolder();
    // SetFullName replaces name and extension and leaves the directory, so the folder path becomes
    // the path of a file in it. Both paths are local copies and the application's folder stays as
    // it is.
    templatePath.SetFullName("problemreport.html");
    wxFileName logoPath = m_app->getMiscFolder();
    logoPath.SetFullName("corvantaLogo.png");
    auto report = orvo::createObject<common::components::wx::CProblemReport>(
        templatePath.GetFullPath(), logoPath.GetFullPath(), kEdition, kVersionText, m_app->getLanguage(),
        kProductName, kProductNumber, systemLanguage(), m_app->getTempFolder().GetFullPath());
    report->createReport(log.get());
    endProgram();
}

// Asks for the title first. If editTitle returns false, the question about unsaved changes is not
// put at all, and the frame stays open in both cases.
void CSlideshowHalvernFrame::onFooterOk(wxCommandEvent&)
{
    if (!editTitle() || !askToDiscardChanges()) {
        return;
    }
    // Set only after both steps have succeeded, so a cancelled attempt leaves the flag as it was.
    m_interactiveClose = false;
    Hide();
    if (wxTheApp) {
        wxTheApp->ExitMainLoop();
    }
}

void CSlideshowHalvernFrame::onFooterCancel(wxCommandEvent&) {}

// Needs exactly one selected item, and that item must not be a single picture. The test for the
// list comes first, as the later calls would need it.
void CSlideshowHalvernFrame::onUpdateEditMovie(wxUpdateUIEvent& event)
{
    event.Enable(m_trackList && m_trackList->getSelection().size() == 1 &&
                 !m_trackList->isSinglePictureSelected());
}

// Transitions alone do not make the button available. Two selected transitions leave it disabled,
// a transition together with a picture enables it, and an empty selection disables it. The first
// item of another kind settles the matter.
void CSlideshowHalvernFrame::onUpdateMovieDelete(wxUpdateUIEvent& event)
{
    bool deletable = false;
    if (m_trackList) {
        for (const auto& item : m_trackList->getSelection()) {
            if (!dynamic_cast<CTrackListBoxVideoTransitionItem*>(item.get())) {
                deletable = true;
                break;
            }
        }
    }
    event.Enable(deletable);
}

// --- Commands of later work: the frame keeps their table entries.

void CSlideshowHalvernFrame::onPreviewStatusTimer(wxTimerEvent&)
{
    // Leaves the status text untouched while there is no list to ask.
    if (!m_trackList) {
        return;
    }
    const std::int32_t pending = m_trackList->getResolver()->getPendingCount();
    wxString text;
    // With nothing pending the text stays empty, which clears the last message. With 12 pending
    // the field reads "Creating previews: 12 items left".
    if (pending != 0) {
        text = localized("halv.CSlideshowHalvernFrame.creatingpreviewstatus",
                         "Creating previews: %COUNT% items left");
        text.Replace("%COUNT%", wxString::Format("%d", int(pending)));
    }
    // The timer fires again and again, so the field is written only when its text differs. This
    // avoids needless repainting.
    if (m_statusBar->GetStatusText(0) != text) {
        m_statusBar->SetStatusText(text, 0);
    }
}

// --- CBrindeckFrame

void CBrindeckFrame::onHelp(wxCommandEvent&)
{
    m_app->showHelpTopic("halv_CBrindeckFrame");
}

// The timer is touched only if the dialog was confirmed. It is stopped before the new interval is
// read, so an interval of 0 or less leaves autosave switched off. Start takes milliseconds: 5
// minutes become 5 * 60 * 1000 = 300000.
void CBrindeckFrame::onSettings(wxCommandEvent&)
{
    auto* dialog = new CSettingsDialog(this);
    if (dialog->run()) {
        m_autosaveTimer->Stop();
        const std::int32_t minutes = m_app->getAutosaveInterval();
        if (minutes > 0) {
            m_autosaveTimer->Start(minutes * 60 * 1000);
        }
    }
    dialog->Destroy();
}

void CBrindeckFrame::onMaximize(wxMaximizeEvent& event)
{
    Layout();
    // Skip lets the base class and the system do their own part of maximizing.
    event.Skip();
}

// Holds the bottom area at a minimum height of 300 at every change of size. The -1 leaves the
// width without a minimum of its own.
void CBrindeckFrame::onSize(wxSizeEvent& event)
{
    // Size events can arrive before the panel exists. In that case only the layout is done.
    if (auto* bottom = findNamed("BottomAreaPanel")) {
        bottom->SetMinSize(wxSize(-1, 300));
        if (auto* panel = bottom->GetParent()) {
            if (wxSizer* sizer = panel->GetSizer()) {
                // The sizer item keeps a minimum of its own beside that of the window, so both are
                // set.
                sizer->SetItemMinSize(bottom, -1, 300);
            }
        }
    }
    // Has to follow the new minimum sizes, or they would only show at the next change of size.
    Layout();
    event.Skip();
}

} // namespace halv
