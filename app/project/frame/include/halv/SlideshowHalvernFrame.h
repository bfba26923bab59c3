#pragma once

// The program's one top-level window: an abstract editor frame that owns the
// window tree (header strip, tool bar, main panel with the track list, the
// editor panel, the preview and the theme lists, footer), the menu bar, the
// status bar, the keyboard handling and the listener side through which the
// track list calls back. The concrete slideshow frame (halv::CBrindeckFrame)
// makes the track list, the editor panel and the show's settings.
//
// Where the members live: construction, window tree, status bar and layout
// in SlideshowHalvernFrame.cpp; menus, event tables, routing, keys and the
// small commands in SlideshowHalvernFrameMenus.cpp; the project operations
// (new, load, save, close, title, lengths, command states) in
// SlideshowHalvernFrameProject.cpp. GUI thread only.

#include "halv/CreditsWizardImagePreviewListener.h"
#include "halv/DynamicRowListBoxListeners.h"
#include "halv/DynamicRowListBoxRowItem.h"
#include "halv/EditingToolIds.h"
#include "halv/TrackListBoxListeners.h"
#include "halv/VideoEditorPanel.h"
#include "orvo/SmartPointers.h"
#include "vantel/wx/preview/VideoPlayerPreviewPanel.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "graphics/components/ModalFrame.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxCloseEvent;
class wxCommandEvent;
class wxDropFilesEvent;
class wxHyperlinkEvent;
class wxKeyEvent;
class wxListEvent;
class wxMaximizeEvent;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxMouseEvent;
class wxNotebook;
class wxSizeEvent;
class wxStatusBar;
class wxTimer;
class wxTimerEvent;
class wxToolBar;
class wxUpdateUIEvent;
struct JUXContext;

namespace graphics::components {
class CEventForwarder;
}
namespace vantel {
class IDecoderProgress;
}
namespace wem {
struct AudioEncoderInfo;
struct VideoEncoderInfo;
} // namespace wem

namespace halv {

class CBitrateCalculatorResult;
class CCreditsWizard;
class CCreditsWizardResult;
class CFileCollector;
class CEncodeWizard;
class CHalvernApp;
class CMusicManager;
class CNewProjectWizardSlideshow;
class CSettingsReader;
class CSlideDuration;
class CSlideshowTrackListBox;
class CSlideshowVideoEditorPanelEditor;
class CThemeList;
class CTrackListBoxVideoTransitionItem;
class ITracklistWriter;
namespace theme {
class CTheme;
}

class CSlideshowHalvernFrame : public graphics::components::CModalFrame,
                               public IDynamicRowListBoxSelectTimeListener,
                               public IVideoEditorPanelEditorListenerBridge,
                               public vantel::wx::preview::IWXMoviePlayerListener,
                               public IDynamicRowListBoxDragListener,
                               public IVideoCutDetectorFinishListener,
                               public ITracklistBoxMenuListener,
                               public IDynamicRowItemChangeListener,
                               public IDynamicRowListBoxResizeListener,
                               public ITrackListBoxEmptyClickListener,
                               public ICreditsWizardImagePreviewListener {
public:
    // Command and timer ids the frame and its children share.
    static constexpr int kPreviewStatusTimerId = 6200;
    static constexpr int kAutosaveTimerId = 6201;
    static constexpr int kOpenerTimerId = 6202;
    // The editor panel's New text, New image and New shape screen buttons.
    static constexpr int kNewTextId = toolids::kNewText;
    static constexpr int kNewImageId = toolids::kNewImage;
    static constexpr int kNewShapeId = toolids::kNewShape;
    static constexpr int kStepBackId = 6206;
    static constexpr int kStepForwardId = 6207;
    static constexpr int kStepBackFastId = 6208;
    static constexpr int kStepForwardFastId = 6209;
    static constexpr int kPreviousCutId = 6210;
    static constexpr int kNextCutId = 6211;
    static constexpr int kRotateLeftId = toolids::kRotateLeft;
    static constexpr int kRotateRightId = toolids::kRotateRight;
    static constexpr int kThemeListId = 6214;
    static constexpr int kTransitionId = toolids::kChangeTransition;
    static constexpr int kKenBurnsId = 6216;
    static constexpr int kGraphicsAdapterFailedId = 6217;
    static constexpr int kHelpContentsId = 6218;
    static constexpr int kNewId = 6226;
    static constexpr int kLoadProjectId = 6227;
    static constexpr int kSaveProjectId = 6228;
    static constexpr int kSaveProjectAsId = 6229;
    static constexpr int kProduceId = 6232;
    static constexpr int kProduceVariant1Id = 6233;
    static constexpr int kProduceVariant3Id = 6235;
    static constexpr int kFirstTransitionMenuId = 6365;
    static constexpr int kLastTransitionMenuId = 6464;
    static constexpr int kChooseTransitionId = 6465;
    static constexpr int kLanguageId = 6466;
    static constexpr int kProblemReportId = 6467;
    static constexpr int kAboutId = 6468;
    static constexpr int kSettingsId = 6472;
    static constexpr int kThemesLinkId = 6473;
    static constexpr int kResolverFailedId = 6478;
    static constexpr int kSubtitleDurationId = 6479;
    static constexpr int kRelayoutId = 6480;
    static constexpr int kZoomInId = 6481;
    static constexpr int kZoomOutId = 6482;
    static constexpr int kQuitId = 5006;

    explicit CSlideshowHalvernFrame(wxWindow* parent);
    ~CSlideshowHalvernFrame() override;
    CSlideshowHalvernFrame(const CSlideshowHalvernFrame&) = delete;
    CSlideshowHalvernFrame& operator=(const CSlideshowHalvernFrame&) = delete;

    // --- Frame slots, in their order

    // The menu bar; the frame then shrinks by one pixel each way so that it
    // lays itself out again.
    virtual void initMenuBar();
    // Replaces the open project by the one in the text.
    virtual void loadProject(const wxString& projectXml, bool showStatus) = 0;
    // The project XML of the open project.
    virtual void saveProject(wxString& projectXml, bool showStatus) = 0;
    // File-dialog type name and middle part of the title.
    virtual wxString getProjectTypeText() const = 0;
    // With the dot: ".bdkprj".
    virtual wxString getProjectExtension() const = 0;
    // Texts of the produce command keyed by message key.
    virtual std::map<wxString, wxString> getProduceMenuText() const = 0;
    // The show's picture stream and sound as two infile texts.
    virtual void getInfileTexts(wxString& videoText, wxString& audioText);
    // Empties the project and asks whether to add files.
    virtual void newProject();
    // Shows the show at the time in the editor panel and the preview.
    virtual void showTime(double time, bool select);
    virtual void getAllowedFileKinds(bool& videos, bool& pictures) const = 0;
    virtual void onArrowKey(int keyCode) = 0;
    virtual orvo::P<ITracklistWriter> createTrackListWriter() = 0;
    // Owned by the caller; parent is the frame.
    virtual CNewProjectWizardSlideshow* createNewProjectWizard(const wxArrayString& filters,
                                                               const wxString& wildcard) = 0;
    virtual double computePictureDuration() = 0;
    virtual double computeTransitionDuration() = 0;
    virtual bool isGlobalFadeInOut() const = 0;
    virtual void showAddPictureHint() = 0;
    // True when the footer's OK may end editing.
    virtual bool editTitle() = 0;
    virtual wxString getNewProjectQuestion() const = 0;
    // Runs the credits wizard and inserts its credits; false when cancelled
    // or refused.
    virtual bool addCredits();
    // Edits the credits of the entry in the wizard's edit mode; true when
    // the entry was replaced.
    virtual bool editCredits(CDynamicRowListBoxRowItem* entry);
    // The wizard's preview listener: the track list's total length and the
    // show's picture at a time (renderCreditsPreview).
    double getShowLength() override;
    std::unique_ptr<wxBitmap> renderPreviewImage(double time) override;
    virtual std::unique_ptr<wxBitmap> renderCreditsPreview(double time);
    // The track list's first credits entry of the position; null for none.
    CDynamicRowListBoxRowItem* firstCreditsEntry(std::int32_t position) const;
    // Runs a new wizard while the frame hands it its events first.
    bool runCreditsWizard(CCreditsWizardResult* begin, CCreditsWizardResult* end,
                          CCreditsWizardResult* result, bool editMode);
    // More than 300 s becomes 300 s, with the message of a shortened entry.
    void limitCreditsDuration(CCreditsWizardResult& result);
    // Adds files at the time; -1 at the end.
    virtual void addFiles(double time);
    // One file from the file-add worker; true when it was taken.
    virtual bool addFile(const wxFileName& file, const wxArrayString& pictureExtensions,
                         const wxArrayString& videoExtensions, double pictureDuration, double start,
                         vantel::IDecoderProgress* progress);
    // Applies the current lengths to the track list.
    virtual void retimeTrackList() = 0;
    virtual void updateWindowTitle() = 0;
    virtual void getNoThemeTexts(wxString& caption, wxString& text) const = 0;

    // --- Project

    // Marks an edit: modified and autosavePending, title, repaint.
    void setModified();
    bool isModified() const { return m_modified; }
    bool isAutosavePending() const { return m_autosavePending; }
    // Empty for a project never saved.
    const wxFileName& getProjectFileName() const { return m_projectFileName; }
    // One entry: "*" and the extension.
    wxArrayString getProjectFileFilter() const;
    // "<type> (*<ext>)|*<ext>|<All files> (*.*)|*.*".
    wxString buildFileFilter() const;
    // Reads the whole file and loads it.
    void loadProjectFile(const wxString& fileName, bool showStatus);
    // The bytes of a project file; the reason when it cannot be read or is
    // too long for a project (longer files are not read into memory), else
    // empty.
    static wxString readProjectBytes(const wxString& path, std::string& bytes);
    // Saves the project into the file.
    void writeProjectFile(const wxString& fileName);
    // Brings the editor and the track list back into the show after the
    // track list changed.
    void clampPositionToDuration(bool reselect);
    // True while a worker runs (load, save, adding, produce, backup):
    // commands and timers then return at once.
    bool isBusy() const { return m_busy; }
    // The start hook: "-open" path, backup or a new project. False ends the
    // start.
    bool startProject(bool offerBackup, bool startOnAspectPage, const wxString& path);

    // --- Window

    // Stored size, position, maximized state and sash; values of 0 or less
    // are ignored.
    void restoreWindowLayout();
    // Status field 1, then the position status.
    void updateItemCount();
    // Status fields 2 and 3.
    void updatePositionStatus();

    CSlideshowTrackListBox* getTrackList() const { return m_trackList; }
    CSlideshowVideoEditorPanelEditor* getEditorPanel() const { return m_editorPanel; }
    vantel::wx::preview::CVideoPlayerPreviewPanel* getPreviewPanel() const { return m_previewPanel; }
    CSlideDuration* getSlideDuration() const { return m_slideDuration.get(); }
    CMusicManager* getMusicManager() const { return m_musicManager.get(); }
    wxToolBar* getToolBar() const { return m_toolBar; }
    wxMenuItem* getProduceMenuItem() const { return m_produceMenuItem; }
    const std::vector<double>& getZoomLevels() const { return m_zoomLevels; }
    std::int32_t getZoomIndex() const { return m_zoomIndex; }
    const std::vector<CThemeList*>& getThemeLists() const { return m_themeLists; }
    wxTimer* getAutosaveTimer() const { return m_autosaveTimer.get(); }

    // Credits wizard, graphic editor, then the own tables.
    bool ProcessEvent(wxEvent& event) override;

    // --- Listeners of the track list and the editor panel

    void onSelectTime(CDynamicRowListBox* box, double time, int kind) override;
    // The overlay text over the editor's picture while it is not empty.
    void paintEditorOverlay(graphics::components::IView* view, graphics::CPaintContext& context) override;
    bool onEditorOperation(graphics::components::COperation* operation, bool undoing, bool redoing) override;
    void addElementMenuItems(wxMenu* menu) override;
    void onEditorSelectionChanged() override;
    // From any thread: a search that ends on a worker is taken up on the
    // GUI thread.
    void onCutDetectionFinished(double time) override;
    void onPosition(vantel::wx::preview::CwxPreviewPanel* panel, double position, double duration) override;
    bool needsMovie(vantel::wx::preview::CwxPreviewPanel* panel) override;
    void onDragBegin(CDynamicRowListBox* box, int rowIndex, int itemIndex) override;
    void onDragMove(CDynamicRowListBox* box, int rowIndex, int itemIndex) override;
    void onDragEnd(CDynamicRowListBox* box, int rowIndex, int itemIndex, int x) override;
    void onEdit() override;
    void onSelectionChanged(CDynamicRowListBox* box, CDynamicRowListBoxRowItem* item) override;
    void onItemsChanged(CDynamicRowListBox* box, CDynamicRowListBoxRowItem* item) override;
    void onResizeBegin(CDynamicRowListBox* box, int rowIndex, int itemIndex) override;
    void onResizeEnd(CDynamicRowListBox* box, int rowIndex, int itemIndex, int x) override;
    void onEmptyClick(CTrackListBox* listBox) override;

    // --- Editing bridge

    // Mirrors an editor operation (about to run, be undone or redone) in the
    // subtitle row; composite operations part by part, a theme stack with
    // its theme. Owners that are no subtitle and composites of another class
    // throw orvo::CCastError.
    void applyEditorOperation(graphics::components::COperation* operation, bool undoing, bool redoing,
                              theme::CTheme* theme);
    // The autosave timer started again with the application's interval in
    // minutes, repeating; below 1 it stays stopped. Called off the GUI
    // thread, it is handed over to it.
    void restartAutosaveTimer();

protected:
    // After a drag or an edge pulled on the timeline: the player stopped,
    // modified, the views repainted and the editor's position shown again.
    void afterTimelineEdit(bool select);

    // Parts of construction.
    void createPreviewPanel();
    void createThemePanel();
    // File, Edit, Insert, Element, View, Settings and Help.
    void createMenuBar();
    // Finds a window of the XRC tree by its name; null when missing.
    wxWindow* findNamed(const wxString& name) const;
    // Ends the program: hides the frame and ends the main loop.
    void endProgram();

    // Modified cleared, busy state (the project side keeps them).
    void clearModified();
    void setBusy(bool busy) { m_busy = busy; }
    // The close question while the project is modified; true when the caller
    // may go on (not modified, or Yes).
    bool askToDiscardChanges();

    // --- Frame event table

    void onMovieAdd(wxCommandEvent& event);
    void onMovieDelete(wxCommandEvent& event);
    void onClipStep(wxCommandEvent& event);
    void onCutSearch(wxCommandEvent& event);
    void onRotate(wxCommandEvent& event);
    void onCredits(wxCommandEvent& event);
    void onThemesLink(wxHyperlinkEvent& event);
    void onFooterOk(wxCommandEvent& event);
    void onFooterCancel(wxCommandEvent& event);
    void onNewElementButton(wxCommandEvent& event);
    // The panel's marking; an element of another owner is logged, marks
    // nothing and answers 0.
    std::int32_t markSelectedSubtitles();
    void onProblemReport(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onLanguage(wxCommandEvent& event);
    void onHelpContents(wxCommandEvent& event);
    void onNew(wxCommandEvent& event);
    void onProduce(wxCommandEvent& event);
    void onLoadProject(wxCommandEvent& event);
    void onSaveProject(wxCommandEvent& event);
    void onSaveProjectAs(wxCommandEvent& event);
    void onQuit(wxCommandEvent& event);
    void onSubtitleDuration(wxCommandEvent& event);
    void onMouseWheel(wxMouseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event);
    // Before the track list's own key handling: a Delete it takes brings the
    // count and the position up to date afterwards.
    void onTrackListCharHook(wxKeyEvent& event);
    void onThemeActivated(wxListEvent& event);
    void onAutosaveTimer(wxTimerEvent& event);
    void onPreviewStatusTimer(wxTimerEvent& event);
    void onCloseWindow(wxCloseEvent& event);
    void onDropFiles(wxDropFilesEvent& event);
    void onZoom(wxCommandEvent& event);
    void onOpenerTimer(wxTimerEvent& event);
    // The media player's turn after the desktop's opener failed for `reason`.
    void playWithPlayer(const wxFileName& target, const wxString& reason);

    // --- Produce
public:
    // What the produce command reaches outside the program: the wizard's
    // modal run, the media-graph context, the desktop's opener, programs
    // started with an argument vector, the web browser and the media
    // player's path. Tests replace single members; none may be empty.
    // What the disc writer is given.
    struct DiscJob {
        int drive = 0;
        double burnSpeed = 0;
        orvo::P<yrk::discmenuxml::CContent> content;
        wxString label;
        bool bluRay = false;
        wxFileName jobFolder;
    };
    struct ProduceServices {
        std::function<bool(CEncodeWizard& wizard)> runWizard;
        // Throws halv::CError (kind kJuxError) when no context can be made.
        std::function<JUXContext*()> createContext;
        std::function<bool(JUXContext* context, const char* moduleName)> loadModule;
        std::function<void(JUXContext* context)> destroyContext;
        // The shell-execute stand-in; its result is above 32 on success.
        std::function<std::intptr_t(const wxString& verb, const wxString& file, const wxString& folder)>
            shellExecute;
        // A file opened with the desktop's program: the shell-execute result
        // (above 32 when an opener started) and, when one started, its exit
        // code once it has ended (nothing while it runs; 0 when a program
        // took the file).
        struct OpenedDocument {
            std::intptr_t result = 0;
            std::function<std::optional<int>()> exitCode;
        };
        std::function<OpenedDocument(const wxString& file, const wxString& folder)> openDocument;
        // Never through a shell.
        std::function<bool(const wxArrayString& arguments, const wxString& folder)> runProgram;
        std::function<bool(const wxString& address)> openBrowser;
        // Empty when no player is installed.
        std::function<wxFileName()> playerPath;
        // Hands the disc content to the disc writer while the job folder
        // still holds its files: the status dialog's start.
        std::function<void(wxWindow* parent, const DiscJob& job)> writeDisc;
    };
    // The program's own services.
    static ProduceServices defaultProduceServices();
    void setProduceServices(ProduceServices services) { m_produceServices = std::move(services); }
    const ProduceServices& getProduceServices() const { return m_produceServices; }

    // The produce command for a preset (0 to 3, the wizard's meaning). The
    // autosave timer is stopped while it runs and started again on every
    // way out, also when an exception leaves the command.
    void produce(int preset);
    // Owned by the caller; parent is the frame.
    virtual CEncodeWizard* createEncodeWizard(int preset);
    // The disc path after a finished wizard: builds the disc description,
    // writes nothing and removes the job's folder.
    void produceDisc(CEncodeWizard& wizard);
    // The file path after a finished wizard: the encode, then the finished
    // dialog. An exception is passed on after the cleanup.
    void produceFile(CEncodeWizard& wizard);
    // A choice of the finished-encoding dialog for the encoded file and the
    // address a service gave.
    void runFinishedChoice(int choice, const wxFileName& target, const wxString& address);
    // Plays the produced file with the desktop's program, else with the
    // media player; when neither plays it, a message names the file and the
    // reason, and the log has it. The opener's verdict comes later: a timer
    // watches it for up to 30 s.
    void playProducedFile(const wxFileName& target);
    // One pass only for a video at least 1280 wide with a quality above 0.5.
    static bool isTwoPassEncode(int videoWidth, double quality);
    // The ffmpeg muxer of a format type (1, 2 or 3) with the log line that
    // names it; null for other types.
    static const char* ffmpegMuxerName(int formatType, int audioCodecType, wxString& logLine);
    // True for an http or https address without blanks or control
    // characters.
    static bool isWebAddress(const wxString& address);
    // The encoder records of a bitrate result over the show's infile texts
    // and folder URIs, which the caller keeps alive while the records are
    // used: 25/1 frames, base "file:///", the bitrate fields by position
    // (minimum 0.7 of the bitrate, maximum twice the kbit rate). The
    // listener is left to the caller.
    static void fillEncoderRecords(const CBitrateCalculatorResult& bitrates, const std::string& videoInfile,
                                   const std::string& audioInfile, const std::string& filterBase,
                                   const std::string& animationBase, wem::VideoEncoderInfo& video,
                                   wem::AudioEncoderInfo& audio);

protected:
    ProduceServices m_produceServices = defaultProduceServices();

    // Command states.
    void onUpdateHasItems(wxUpdateUIEvent& event);
    void onUpdateClipButtons(wxUpdateUIEvent& event);
    void onUpdateEditMovie(wxUpdateUIEvent& event);
    void onUpdateMovieDelete(wxUpdateUIEvent& event);
    void onUpdateVideoPanel(wxUpdateUIEvent& event);

    // --- Adding files and backup
public:
    // Orders two or more files in the file-order dialog, then adds them on
    // the file-add worker behind a status frame from `time` on (-1: after the
    // last item), reports the files not taken, retimes and marks the project
    // modified. Adding nothing (cancelled or empty) changes nothing.
    void insertFiles(const wxArrayString& files, const wxArrayString& pictureExtensions,
                     const wxArrayString& videoExtensions, double pictureDuration, double time);
    // Dropped paths through the file collector, then insertFiles at `time`.
    void dropFiles(const wxArrayString& paths, double time);
    // The file name in lower case ends with one of the (lower-case)
    // extensions.
    static bool hasExtension(const wxArrayString& extensions, const wxString& fileName);
    static bool anyHasExtension(const wxArrayString& files, const wxArrayString& extensions);
    // The allowed kinds' extensions (lower case), the video ones first.
    void getAddExtensions(wxArrayString& pictureExtensions, wxArrayString& videoExtensions) const;
    void stopAutosaveTimer();
    // One backup when an edit is pending and no worker runs; false when it
    // failed (logged, and pending again for the next tick).
    bool writeAutosave();
    // A backup younger than this many hours is offered at start.
    static constexpr int kAutosaveMaxAgeHours = 6;

protected:
    // The collector of dropped paths (tests answer its search).
    virtual std::unique_ptr<CFileCollector> createFileCollector();
    // Installs the track list's drop target (drops there go to the time
    // under the pointer).
    void installTrackListDropTarget();
    // Reads the backup into a fresh project model; true with its text when
    // it is a project that loads. Otherwise it is kept beside itself as
    // "autosave.tmp.broken" and one message says where.
    bool readAutosave(const wxFileName& backup, wxString& projectXml);
    // Applies a read backup: no file name, modified.
    void restoreAutosave(const wxString& projectXml);

    // Routing steps of ProcessEvent.
    void reportFailedFiles();
    void onGraphicsAdapterFailed();

    // --- Item commands and themes
public:
    // The first selected item: a subtitle's duration and fade, or a
    // transition's effect. Nothing without a selection.
    void editSelectedItem();
    // The transition dialog for the item; only OK marks the choice as the
    // user's. True on OK.
    bool chooseTransitionForItem(CTrackListBoxVideoTransitionItem* item);
    // Turns the one picture at the editor position by the angle (radians),
    // keeps the rotation in (-pi, pi], snaps near 0, pi/2 and pi and asks
    // for a fresh thumbnail.
    void rotateSelectedItem(double angle);
    // Moves over a clip by whole frames (negative back), never before 0.
    void onEditorToolButton(int frames);
    void onPreviousCut();
    void onNextCut();
    void onDeleteButton();
    // Whether deleting the track list's selection removes an item (the list
    // keeps transitions); a delete that does marks the project.
    bool selectionDeletesSomething() const;
    // A theme list's first selected row into the editor's document as one
    // undoable change; without items only the no-theme message.
    void applyTheme(CThemeList* list);
    // Every theme list filled again for the current aspect ratio.
    void refillThemeLists();
    // The new rotation for a picture at `rotation` turned by `angle`.
    static double rotatedAngle(double rotation, double angle);

protected:
    // The three theme pages' lists and the download link.
    void createThemeLists();
    void startCutSearch(bool forward);

    // --- Members

    wxFileName m_projectFileName;
    wxString m_overlayText;
    std::vector<double> m_zoomLevels;
    std::int32_t m_zoomIndex = 4;
    wxMenuItem* m_produceMenuItem = nullptr;
    bool m_modified = false;
    bool m_autosavePending = false;
    bool m_interactiveClose = true;
    bool m_busy = false;
    // Set by loadProject when it replaced the open project; a refused file
    // leaves it clear.
    bool m_lastLoadApplied = false;
    // Child windows, owned by wx.
    CSlideshowTrackListBox* m_trackList = nullptr;
    CSlideshowVideoEditorPanelEditor* m_editorPanel = nullptr;
    vantel::wx::preview::CVideoPlayerPreviewPanel* m_previewPanel = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    wxNotebook* m_themeNotebook = nullptr;
    orvo::P<CMusicManager> m_musicManager;
    orvo::P<CHalvernApp> m_app;
    orvo::P<CSlideDuration> m_slideDuration;
    // The credits wizard while it runs: menu, update-UI and key events go
    // to it first.
    CCreditsWizard* m_creditsWizard = nullptr;
    std::unique_ptr<wxTimer> m_autosaveTimer;
    std::unique_ptr<wxTimer> m_previewStatusTimer;
    // The desktop's opener of the produced file while its verdict is awaited.
    std::unique_ptr<wxTimer> m_openerTimer;
    std::function<std::optional<int>()> m_openerExitCode;
    wxFileName m_openerTarget;
    int m_openerPolls = 0;
    std::unique_ptr<graphics::components::CEventForwarder> m_eventForwarder;
    // Owned by the notebook pages.
    std::vector<CThemeList*> m_themeLists;

private:
    wxDECLARE_EVENT_TABLE();
};

} // namespace halv
