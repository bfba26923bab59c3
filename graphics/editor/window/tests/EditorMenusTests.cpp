// The editor's menus, tools, accelerators, update rules and context menu
// for option words and states as case tables; the clipboard, delete and
// background commands and the small commands of the command table in a
// real window with the X11 clipboard.

#include "graphics/Clipboard.h"
#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/AcquireImageDialogFactory.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/Operation.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace graphics;
using namespace graphics::components;

// Stands in for the user's side of dialogs: commands under test ask this object instead of opening
// windows, and it answers from a queue and records what it was asked. Constructing it installs it
// and destroying it sets the runner to null rather than back to an earlier one, so two of these
// must not overlap in one scope.
class FileRunner : public IDialogRunner {
public:
    FileRunner() { setDialogRunner(this); }
    ~FileRunner() override { setDialogRunner(nullptr); }
    // Counts the request and answers as if the user had pressed Cancel, so a command that opens a
    // dialog returns at once. Tests compare modalRuns to prove that the command got as far as its
    // dialog.
    int runModal(wxTopLevelWindow*) override
    {
        ++modalRuns;
        return wxID_CANCEL;
    }
    // Hands out the queued paths in order, one per call, and keeps the title, wildcard and style
    // of the latest request for later checks. With an empty queue the answer is an engaged
    // optional holding an empty string, not an empty optional.
    std::optional<wxString> chooseFile(wxWindow*, const wxString& title, const wxString& wildcard,
                                       const wxString&, long style) override
    {
        lastTitle = title;
        lastWildcard = wildcard;
        lastStyle = style;
        wxString answer = files.empty() ? wxString() : files.front();
        if (!files.empty()) {
            files.pop_front();
        }
        return answer;
    }
    std::optional<wxString> getTextFromUser(wxWindow*, const wxString&, const wxString&,
                                            const wxString&) override
    {
        return wxString();
    }
    // Logs the box as "caption: message", for example "Information: The image could not be
    // loaded.", and answers OK so that the caller carries on.
    std::optional<int> showMessage(wxWindow*, const wxString& message, const wxString& caption, long) override
    {
        messages.push_back(caption + ": " + message);
        return wxOK;
    }
    std::deque<wxString> files;
    std::vector<wxString> messages;
    wxString lastTitle, lastWildcard;
    long lastStyle = 0;
    int modalRuns = 0;
};

// Refuses each operation put to it, because onBeforeOperation returns false; the remaining
// callbacks do nothing. Tests install it by plain pointer and set the listener back to null before
// the object goes out of scope, which later edits must preserve.
struct Vetoing : IEditorListener {
    void appendInsertMenuItems(wxMenu*) override {}
    void appendContextMenuItems(wxMenu*) override {}
    void onElementAdded(CGraphicElement*) override {}
    bool onBeforeOperation(COperation*, bool, bool) override { return false; }
    void onAfterOperation(COperation*, bool, bool) override {}
    orvo::P<COperation> createEditOperation(CGraphicElement*, bool&) override { return nullptr; }
    void onSelectionChanged() override {}
    void onDragStarted() override {}
    void onFolderChosen(int, const wxFileName&) override {}
};

// Supplies predictable text ids: with a count of 3 they are id0, id1 and id2, shown in menus as
// "Name id0" and so on. The index is not checked against the count, so the caller has to stay
// below getTextIdCount.
struct Resolver : orvo::CObject, ITextIdResolver {
    explicit Resolver(int n) : count(n) {}
    wxString resolveText(const wxString& id) override { return "text of " + id; }
    std::int32_t getTextIdCount() override { return count; }
    wxString getTextId(std::int32_t i) override { return wxString::Format("id%d", i); }
    wxString getDisplayName(const wxString& id) override { return "Name " + id; }
    int count;
};

// A shown frame with an editor filling it and an empty 800 by 600 page, built afresh by each test
// that needs one. The frame owns the editor, while the document is held here by reference, so it
// outlives the window's destruction in the destructor body.
struct MenusWindow {
    MenusWindow()
    {
        CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        // The element dialogs the commands open take their layouts from here.
        static const bool resources = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(VELMORA_DATA_DIR "/skins/default/halv.xrc");
        }();
        EXPECT_TRUE(resources);
        frame = new wxFrame(nullptr, wxID_ANY, "menus", wxDefaultPosition, wxSize(640, 480));
        editor = new CEditor(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // Pending show and size events run here, so the editor is laid out before it receives a
        // document. Checks that convert between screen and document points depend on a settled
        // window.
        testsupport::letToolkitWork(5);
        document = CGraphicDocument::create();
        document->setContentBox(CDoubleRect(0, 0, 800, 600));
        editor->setDocument(document.get());
    }
    ~MenusWindow()
    {
        // Destroy on a top-level window only marks it for deletion, and the toolkit deletes it
        // later when idle. The event handling after it gives that deletion a chance to happen
        // before the next test opens its own window.
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
    // Takes the centre, not the corner: box(100, 100) covers x 80 to 120 and y 90 to 110. The
    // element goes straight into the document without an editor command, so it leaves no undo step
    // and tests can count history entries from zero.
    orvo::P<CGraphicElement> box(double cx, double cy, double w = 40, double h = 20)
    {
        orvo::P<CGraphicElement> element = CGraphicRectangle::create(
            CDoubleRect(cx - w / 2, cy - h / 2, w, h), wxPen(*wxRED), wxBrush(*wxRED));
        element->setSelectable(true);
        document->addElement(element);
        return element;
    }
    // Width and height set the pixels of the bitmap only; the element itself is 40 by 10 around
    // (30, 15), covering x 10 to 50 and y 10 to 20. The background test relies on this difference,
    // since its result follows the pixel proportions and not the element's size.
    orvo::P<CGraphicElement> image(int w, int h)
    {
        orvo::P<CGraphicElement> element = CGraphicImage::create();
        wxImage picture(w, h);
        picture.SetRGB(wxRect(0, 0, w, h), 10, 200, 30);
        orvo::checkedCast<CGraphicImage>(element.get())->setBitmap(wxBitmap(picture));
        element->setSize(40, 10);
        element->setCenter(30, 15);
        element->setSelectable(true);
        document->addElement(element);
        return element;
    }
    // Sends the id as a menu choice and handles it synchronously, so its effects can be checked on
    // the next line. Whether a handler took the event is not reported; tests that care call
    // ProcessEvent themselves.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    // Asks the update handlers as the toolkit would before drawing a menu. GetSetEnabled tells
    // whether a handler made a decision at all, which keeps "no rule for this id" apart from
    // "switched off".
    bool enabled(int id)
    {
        wxUpdateUIEvent event(id);
        editor->GetEventHandler()->ProcessEvent(event);
        // No rule: always enabled.
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    wxFrame* frame;
    CEditor* editor;
    orvo::P<CGraphicDocument> document;
};

// The menu as ids and labels: "-" for a separator, "[label]" for a submenu.
std::vector<std::string> entries(wxMenu& menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back("-");
        } else if (item->IsSubMenu()) {
            // The submenu's own id is left out, so expected lists name it by label alone. Its rows
            // are not descended into; tests call entries again on GetSubMenu for those.
            out.push_back("[" + item->GetItemLabel().ToStdString() + "]");
        } else {
            // GetItemLabel keeps the mnemonic ampersand and the key after the tab, so a changed
            // shortcut fails the comparison just as a changed caption does: "5201 Undo\tCtrl+Z".
            out.push_back(std::to_string(item->GetId()) + " " + item->GetItemLabel().ToStdString());
        }
    }
    return out;
}

// Tests call this first because the clipboard is shared by the whole desktop session, and
// leftovers would switch Paste on. If the clipboard cannot be opened, it is left as it was.
void clearClipboard()
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}

void putOnClipboard(wxDataObject* data)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    // SetData takes ownership of the object, so callers pass a fresh one from new and must not
    // delete or reuse it.
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
}

} // namespace

TEST(EditorMenus, FilledByTheOptionWord)
{
    const struct {
        std::uint32_t word;
        std::vector<std::string> edit;
    } cases[] = {
        {0, {"5201 Undo\tCtrl+Z", "5202 Redo\tCtrl+Y", "-", "5200 Select all\tCtrl+A"}},
        {0x2000,
         {"5201 Undo\tCtrl+Z", "5202 Redo\tCtrl+Y", "-", "5212 Paste\tCtrl+V", "-",
          "5200 Select all\tCtrl+A"}},
        {0x1ffffff,
         {"5201 Undo\tCtrl+Z", "5202 Redo\tCtrl+Y", "-", "5210 Cut\tCtrl+X", "5211 Copy\tCtrl+C",
          "5212 Paste\tCtrl+V", "5214 Duplicate\tCtrl+D", "-", "5209 Delete\tDelete", "-",
          "5200 Select all\tCtrl+A"}},
    };
    MenusWindow w;
    for (const auto& c : cases) {
        // All flags are cleared first, because setViewFlags adds to what is there and the window
        // starts with flags of its own. Without this, the word 0 would not show the bare menus.
        w.editor->clearViewFlags(0xffffffff);
        w.editor->setViewFlags(c.word);
        wxMenu edit, insert, element;
        // Undo, Redo and Select all appear even for the word 0, while the other rows depend on
        // bits. The word 0x2000 brings in Paste alone, with a separator of its own, and 0x1ffffff
        // brings in the complete set.
        w.editor->appendEditMenu(&edit);
        w.editor->appendInsertMenu(&insert);
        w.editor->appendElementMenu(&element);
        EXPECT_EQ(entries(edit), c.edit) << std::hex << c.word;
        if (c.word == 0) {
            EXPECT_EQ(insert.GetMenuItemCount(), 0u);
            EXPECT_EQ(element.GetMenuItemCount(), 0u);
        }
    }
    // After init: no animation, acquire, play or stop.
    wxMenu insert, element;
    // The last word of the table, 0x1ffffff, is still in force here. The bits that the next block
    // sets all lie above it, which is why the rows they bring are absent from these lists.
    w.editor->appendInsertMenu(&insert);
    w.editor->appendElementMenu(&element);
    EXPECT_EQ(entries(insert), (std::vector<std::string>{"5217 Text\tCtrl+T", "5218 Circular Text",
                                                         "5229 Image", "5230 Shape", "5220 Table"}));
    EXPECT_EQ(entries(element),
              (std::vector<std::string>{"5203 Edit", "-", "5204 Clear", "-", "5215 Send to front\tCtrl+F",
                                        "5216 Send to back\tCtrl+B", "-", "5221 Rotate Left\tCtrl+L",
                                        "5228 Rotate Right\tCtrl+R", "5222 Flip vertical\tCtrl+Q",
                                        "5223 Flip horizontal\tCtrl+W", "-", "5207 &Load Background",
                                        "5208 &Clear Background"}));
    EXPECT_TRUE(insert.FindItem(CEditor::kIdAddText)->GetBitmap().IsOk());

    // The panel's word, with the resolver's texts and the acquire submenu.
    w.editor->clearViewFlags(0x18002);
    w.editor->setViewFlags(0x20000000 | 0x8000000 | 0x10000000);
    orvo::P<Resolver> resolver = orvo::createObject<Resolver>(3);
    // The resolver has to be installed while the menus are built, since that is when its ids and
    // names are read. Afterwards the items keep their own labels, so it can be removed before the
    // comparisons.
    setTextIdResolver(resolver.get());
    wxMenu panelInsert, panelElement, view;
    w.editor->appendInsertMenu(&panelInsert);
    w.editor->appendElementMenu(&panelElement);
    w.editor->appendViewMenu(&view);
    setTextIdResolver(nullptr);
    EXPECT_EQ(
        entries(panelInsert),
        (std::vector<std::string>{"5217 Text\tCtrl+T", "5218 Circular Text", "5229 Image", "5230 Shape",
                                  "5220 Table", "5231 Animation", "[Acquire]", "-", "[Automatic Text]"}));
    wxMenuItem* acquire = panelInsert.FindItemByPosition(6);
    EXPECT_TRUE(acquire->GetBitmap().IsOk());
    EXPECT_EQ(entries(*acquire->GetSubMenu()), std::vector<std::string>{"5544 Acquire Image"})
        << "no background";
    // Automatic text rows are numbered from 5241 by the resolver's index, so id2 becomes 5243. A
    // command id therefore carries all that is needed to find the text again.
    EXPECT_EQ(entries(*panelInsert.FindItemByPosition(8)->GetSubMenu()),
              (std::vector<std::string>{"5241 Name id0", "5242 Name id1", "5243 Name id2"}));
    // Play comes third, directly after Edit and its separator, so index 2 is enough to show that
    // it has been added.
    EXPECT_EQ(entries(panelElement)[2], "5238 Play");
    EXPECT_EQ(entries(view).back(), "5233 Zoom selection\tF5");
    // The label for use outside menus comes without the key: the menu row above ends in a tab and
    // F5, and this text does not.
    EXPECT_EQ(w.editor->getCommandLabel(CEditor::kIdZoomSelection, ""), "Zoom selection");
}

TEST(EditorMenus, ToolBarAndAccelerators)
{
    MenusWindow w;
    // Adds the acquire button, expected as the last tool 5544 behind a separator.
    w.editor->setViewFlags(CEditor::kOptionAcquire);
    auto* bar = new wxToolBar(w.frame, wxID_ANY);
    w.editor->appendToolBar(bar);
    std::vector<int> ids;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
        // Separators are written as 0, so the expected list fixes the grouping as well as the
        // order of the buttons.
        ids.push_back(tool->IsSeparator() ? 0 : tool->GetId());
    }
    EXPECT_EQ(ids, (std::vector<int>{5201, 5202, 0, 5210, 5211, 5212, 5214, 0,    5209, 0,    6101, 6099,
                                     6100, 5233, 0, 5215, 5216, 0,    5221, 5228, 5222, 5223, 0,    5544}));
    bar->Destroy();

    std::vector<wxAcceleratorEntry> list;
    w.editor->appendAccelerators(list);
    std::string keys;
    for (const wxAcceleratorEntry& entry : list) {
        // Writes an entry as flags:key>command. Flag 2 is Ctrl and 0 is no modifier, so
        // "2:90>5201" is Ctrl+Z for Undo. Joining them in one string makes the order of the list
        // part of the check.
        keys += std::to_string(entry.GetFlags()) + ":" + std::to_string(entry.GetKeyCode()) + ">" +
                std::to_string(entry.GetCommand()) + " ";
    }
    EXPECT_EQ(
        keys,
        "0:" + std::to_string(WXK_F8) + ">6101 2:85>6099 2:74>6100 0:" + std::to_string(WXK_F5) +
            ">5233 0:" + std::to_string(WXK_DELETE) +
            ">5209 2:90>5201 2:89>5202 2:88>5210 2:67>5211 2:86>5212 2:68>5214 2:65>5200 "
            "2:69>5203 2:70>5215 2:66>5216 2:76>5221 2:82>5228 2:81>5222 2:87>5223 2:84>5217 2:73>5229 ");
    EXPECT_LE(list.size(), CView::kMaxAccelerators);
}

TEST(EditorMenus, UpdateRulesAndUndoLabels)
{
    MenusWindow w;
    // Paste depends on the clipboard as well as on the document, so it must start empty for the
    // 5212 column to be 0 in every row. The checks after the table cover the enabled side.
    clearClipboard();
    struct State {
        const char* name;
        bool document, locked;
        int selected; // -1 every element
        // Columns run parallel to ids: expected[i] belongs to ids[i]. In the row "two", for
        // instance, the third value is 0 because Edit (5203) wants a single element, and the
        // fourth is 1 because Send to front (5215) still applies.
        int expected[12];
    };
    // Ids: R1 5217, R2 5209, R3 5203, R4 5215, R5 5200, R6 5212, R7 5208,
    // R8 5221, R9 5222, 5224 (always), 5238 R10, 5239 R11.
    const int ids[12] = {5217, 5209, 5203, 5215, 5200, 5212, 5208, 5221, 5222, 5224, 5238, 5239};
    const State states[] = {
        {"no document", false, false, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"nothing selected", true, false, 0, {1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0}},
        {"one", true, false, 1, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0}},
        {"two", true, false, 2, {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0}},
        {"all", true, false, -1, {1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0}},
        {"locked", true, true, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const State& s : states) {
        // The old document is detached before its last reference is replaced a few lines on, so
        // the editor does not hold a document that is going away. A new one per row also keeps
        // selection and tags from leaking between cases.
        w.editor->setDocument(nullptr);
        orvo::P<CGraphicDocument> document = CGraphicDocument::create();
        document->setContentBox(CDoubleRect(0, 0, 800, 600));
        // box adds to w.document, so the member has to be switched before the elements are made.
        w.document = document;
        orvo::P<CGraphicElement> a = w.box(100, 100);
        orvo::P<CGraphicElement> b = w.box(200, 200);
        orvo::P<CGraphicElement> c = w.box(300, 300);
        // A tagged background is what lets Clear Background (5208) be on in the unlocked rows that
        // have a document.
        c->addTag("background");
        // The second box forbids rotation. Once it is selected with the first, Rotate Left (5221)
        // is expected off while Flip vertical (5222) stays on.
        b->setFlags(b->getFlags() | CEditor::kFlagNoRotate);
        w.editor->setDocument(s.document ? document.get() : nullptr);
        if (s.document) {
            if (s.selected == -1) {
                w.editor->selectAll();
            }
            // The conditions build on each other and select adds to the selection: 1 gives the
            // first box, 2 gives both. The value -1 passes neither test and leaves selectAll's
            // result alone.
            if (s.selected >= 1) {
                w.editor->select(a.get());
            }
            if (s.selected >= 2) {
                w.editor->select(b.get());
            }
        }
        // Locking comes after selecting, so the "locked" row has the same selection as "one" and
        // differs from it by the lock alone. The unlock after the loop over ids keeps the next
        // row, and the checks below, unaffected.
        w.editor->setLocked(s.locked);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(w.enabled(ids[i]), bool(s.expected[i])) << s.name << " " << ids[i];
        }
        w.editor->setLocked(false);
    }
    // The clipboard enables Paste: text, bitmap.
    putOnClipboard(new wxTextDataObject("words"));
    EXPECT_TRUE(w.enabled(CEditor::kIdPaste));
    putOnClipboard(new wxBitmapDataObject(wxBitmap(8, 8)));
    EXPECT_TRUE(w.enabled(CEditor::kIdPaste));
    clearClipboard();

    // Undo and Redo name their operation.
    wxUpdateUIEvent undo(CEditor::kIdUndo), redo(CEditor::kIdRedo);
    w.editor->GetEventHandler()->ProcessEvent(undo);
    EXPECT_EQ(undo.GetText(), "Undo\tCtrl+Z");
    EXPECT_FALSE(undo.GetEnabled());
    ASSERT_TRUE(w.editor->addText(-1, -1, true, "t"));
    wxUpdateUIEvent undo2(CEditor::kIdUndo);
    w.editor->GetEventHandler()->ProcessEvent(undo2);
    EXPECT_EQ(undo2.GetText(), "Undo: Add Text\tCtrl+Z");
    EXPECT_TRUE(undo2.GetEnabled());
    // Undoing moves the name across: Undo falls back to its plain label and Redo takes over "Add
    // Text", with both keeping their keys.
    w.command(CEditor::kIdUndo);
    wxUpdateUIEvent undo3(CEditor::kIdUndo);
    w.editor->GetEventHandler()->ProcessEvent(undo3);
    w.editor->GetEventHandler()->ProcessEvent(redo);
    EXPECT_EQ(undo3.GetText(), "Undo\tCtrl+Z");
    EXPECT_EQ(redo.GetText(), "Redo: Add Text\tCtrl+Y");
}

TEST(EditorContextMenu, EntriesForSelectionAndState)
{
    MenusWindow w;
    clearClipboard();
    {
        wxMenu menu;
        // With no element in the document the call returns null, yet the menu is still filled.
        // Cut, Copy, Paste and Duplicate are present but greyed, whereas Delete is expected to
        // stay enabled.
        EXPECT_FALSE(w.editor->showContextMenu(&menu, 10, 10, true));
        EXPECT_EQ(entries(menu),
                  (std::vector<std::string>{"[&Insert]", "-", "5207 &Load Background", "-",
                                            "5210 Cut\tCtrl+X", "5211 Copy\tCtrl+C", "5212 Paste\tCtrl+V",
                                            "5214 Duplicate\tCtrl+D", "5209 &Delete\tDelete"}));
        // This Insert submenu is not the same as the menu bar's: the labels carry no keys, and
        // Table comes before Image and Shape.
        EXPECT_EQ(entries(*menu.FindItemByPosition(0)->GetSubMenu()),
                  (std::vector<std::string>{"5217 Text", "5218 Circular Text", "5220 Table", "5229 Image",
                                            "5230 Shape"}));
        for (int id : {5210, 5211, 5212, 5214}) {
            EXPECT_FALSE(menu.FindItem(id)->IsEnabled()) << id;
        }
        EXPECT_TRUE(menu.FindItem(5209)->IsEnabled());
        // The context point is stored in document coordinates, so the expected value is the click
        // sent through screenToDocument and not the raw (10, 10).
        EXPECT_EQ(w.editor->getContextPoint(), w.editor->screenToDocument(CDoublePoint(10, 10)));
    }
    orvo::P<CGraphicElement> picture = w.image(400, 100);
    orvo::P<CGraphicElement> other = w.box(300, 300);
    w.editor->select(picture.get());
    {
        wxMenu menu;
        EXPECT_EQ(w.editor->showContextMenu(&menu, 20, 20, true), picture);
        // For a selected picture that is not the background, the background row offers to use it
        // and the Load entry disappears. Tagging the same picture below reverses this and adds
        // Clear.
        EXPECT_TRUE(menu.FindItem(CEditor::kIdUseAsBackground));
        EXPECT_FALSE(menu.FindItem(CEditor::kIdLoadBackground));
        EXPECT_TRUE(menu.FindItem(CEditor::kIdFitPlaceholder));
        EXPECT_TRUE(menu.FindItem(CEditor::kIdToBack));
        EXPECT_FALSE(menu.FindItem(CEditor::kIdTextId)) << "extended mode is off";
    }
    picture->addTag("background");
    w.editor->setViewFlags(CEditor::kOptionExtended);
    {
        wxMenu menu;
        w.editor->showContextMenu(&menu, 20, 20, true);
        EXPECT_FALSE(menu.FindItem(CEditor::kIdUseAsBackground));
        EXPECT_TRUE(menu.FindItem(CEditor::kIdLoadBackground));
        EXPECT_TRUE(menu.FindItem(CEditor::kIdClearBackground));
        for (int id : {5227, 5225, 5226, 5219}) {
            EXPECT_TRUE(menu.FindItem(id)) << id;
        }
    }
    w.editor->clearViewFlags(CEditor::kOptionExtended);
    // Two elements: the group rows with their keys as they stand.
    picture->setGroups({3});
    other->setGroups({3, 7});
    w.editor->select(other.get());
    {
        wxMenu menu;
        w.editor->showContextMenu(&menu, 20, 20, true);
        EXPECT_TRUE(menu.FindItem(CEditor::kIdUngroup));
        EXPECT_FALSE(menu.FindItem(CEditor::kIdGroup)) << "every pair shares group 3";
    }
    // With no groups left on the picture nothing is shared, so the two rows change places even
    // though the other element is still in 3 and 7.
    picture->setGroups({});
    {
        wxMenu menu;
        w.editor->showContextMenu(&menu, 20, 20, true);
        EXPECT_FALSE(menu.FindItem(CEditor::kIdUngroup));
        EXPECT_TRUE(menu.FindItem(CEditor::kIdGroup));
    }
    // Locked: nothing, but the context point still moves.
    w.editor->setLocked(true);
    {
        wxMenu menu;
        w.editor->showContextMenu(&menu, 50, 60, true);
        EXPECT_EQ(menu.GetMenuItemCount(), 0u);
        EXPECT_EQ(w.editor->getContextPoint(), w.editor->screenToDocument(CDoublePoint(50, 60)));
    }
    w.editor->setLocked(false);
}

TEST(EditorContextMenu, ArrangeSubmenuWithShiftAndTheAssignToggle)
{
    MenusWindow w;
    orvo::P<CGraphicElement> a = w.box(100, 100);
    w.box(200, 200);
    w.editor->select(a.get());
    orvo::P<CGraphicControls> controls = CGraphicControls::create();
    // The hotspots live in document coordinates while the menu is given a window point. Converting
    // the click first lets "near" be placed to contain it, with its corner 5 units up and left,
    // while "far" starts at (600, 400).
    const CDoublePoint click = w.editor->screenToDocument(CDoublePoint(30, 30));
    orvo::P<CGraphicHotspot> far = orvo::createObject<CGraphicHotspot>(CDoubleRect(600, 400, 100, 100));
    far->setName("far");
    far->addTag("far-tag");
    orvo::P<CGraphicHotspot> near =
        orvo::createObject<CGraphicHotspot>(CDoubleRect(click.x - 5, click.y - 5, 500, 300));
    near->setName("near");
    // The far control is added first on purpose: the arrange menu lists the one under the click
    // first, while the assign ids follow the order of this list. The two numberings therefore
    // disagree, and the checks below can tell them apart.
    controls->addControl(far.get());
    controls->addControl(near.get());
    w.editor->setControls(controls.get());
    {
        wxMenu menu;
        w.editor->showContextMenu(&menu, 30, 30, true);
        EXPECT_FALSE(menu.FindItem(w.editor->kIdArrangeFirst)) << "Shift is up";
    }
    // Pretends that Shift is held, as the Arrange submenu depends on it. The source is reset right
    // after the menu is built and before the next ASSERT, which could leave the test early and
    // keep Shift pressed for later ones.
    setKeyStateSource([](int key) { return key == WXK_SHIFT; });
    wxMenu menu;
    w.editor->showContextMenu(&menu, 30, 30, true);
    setKeyStateSource(nullptr);
    ASSERT_EQ(w.editor->getArrangeEntries().size(), 12u);
    wxMenuItem* arrange = nullptr;
    // Searched by label, because its position shifts with the other rows that the selection and
    // state bring in.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu() && item->GetItemLabel() == "&Arrange") {
            arrange = item;
        }
    }
    ASSERT_TRUE(arrange);
    wxMenu* centre = arrange->GetSubMenu()->FindItemByPosition(0)->GetSubMenu();
    EXPECT_EQ(entries(*centre), (std::vector<std::string>{"5443 near", "-", "5444 far"}));
    // 5443 + n centres the selection on control n's box.
    w.command(5444);
    EXPECT_EQ(a->getCenter(), CDoublePoint(650, 450));
    EXPECT_EQ(w.editor->getHistory()->getCount(), 1);

    // The assign ids toggle the control's first tag on the selection.
    w.command(CEditor::kIdAssignFirst);
    EXPECT_TRUE(a->hasTag("far-tag"));
    w.command(CEditor::kIdAssignFirst);
    EXPECT_FALSE(a->hasTag("far-tag"));
    w.command(CEditor::kIdAssignFirst + 1);
    EXPECT_EQ(a->getTags().size(), 0u) << "a control without tags changes nothing";

    // More than 101 arrange targets: the ids stop at 5543.
    for (int i = 0; i < 20; ++i) {
        orvo::P<CGraphicHotspot> spot = orvo::createObject<CGraphicHotspot>(CDoubleRect(0, 0, 10, 10));
        spot->setName(wxString::Format("spot %d", i));
        controls->addControl(spot.get());
    }
    setKeyStateSource([](int key) { return key == WXK_SHIFT; });
    wxMenu crowded;
    {
        // Silences log output while the oversized menu is built, so that no message box or log
        // text disturbs the run.
        wxLogNull quiet;
        w.editor->showContextMenu(&crowded, 30, 30, true);
    }
    setKeyStateSource(nullptr);
    EXPECT_EQ(w.editor->getArrangeEntries().size(), 101u);
}

TEST(EditorClipboardCommands, CopyPasteDuplicateAndDelete)
{
    MenusWindow w;
    // A second editor on the same system clipboard shows that a copy travels between windows
    // through the clipboard and does not rely on the state of the editor that made it.
    MenusWindow second;
    clearClipboard();
    orvo::P<CGraphicElement> a = w.box(100, 100);
    w.editor->select(a.get());
    w.command(CEditor::kIdCopy);
    EXPECT_TRUE(CClipboard::getInstance()->hasGraphicDocument());
    // Inside the page the copy keeps its place in the other editor.
    second.command(CEditor::kIdPaste);
    ASSERT_EQ(second.document->getElementCount(), 1);
    EXPECT_EQ(second.document->getElement(0)->getCenter(), CDoublePoint(100, 100));
    EXPECT_EQ(second.editor->getSelectionCount(), 1);
    EXPECT_EQ(second.editor->getUndoOperation()->getName(), "Paste from clipboard");

    // Duplicates step along the diagonal.
    w.command(CEditor::kIdDuplicate);
    w.editor->clearSelection();
    // The original is selected again so that both duplicates come from the same element. A result
    // of (120, 120) then shows that the offset grows by 10 per duplicate, and is not an effect of
    // copying the first copy.
    w.editor->select(a.get());
    w.command(CEditor::kIdDuplicate);
    ASSERT_EQ(w.document->getElementCount(), 3);
    EXPECT_EQ(w.document->getElement(1)->getCenter(), CDoublePoint(110, 110));
    EXPECT_EQ(w.document->getElement(2)->getCenter(), CDoublePoint(120, 120));
    EXPECT_NE(w.document->getElement(1).get(), a.get());

    // Cut fills the clipboard even when the deletion is vetoed.
    clearClipboard();
    Vetoing veto;
    w.editor->setEditorListener(&veto);
    w.editor->clearSelection();
    // The original must be the selection for two commands in a row. The vetoed cut copies it but
    // leaves it in place and selected, so the Delete that follows, with the listener gone, has
    // something to remove.
    w.editor->select(a.get());
    w.command(CEditor::kIdCut);
    EXPECT_TRUE(CClipboard::getInstance()->hasGraphicDocument());
    EXPECT_EQ(w.document->getElementCount(), 3);
    w.editor->setEditorListener(nullptr);
    w.command(CEditor::kIdDelete);
    EXPECT_EQ(w.document->getElementCount(), 2);
    EXPECT_EQ(w.editor->getSelectionCount(), 0);
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(w.document->getElementCount(), 3);

    // A bitmap and a text paste as two elements on the same free point.
    clearClipboard();
    {
        // The composite offers both formats in a single clipboard transfer and owns the two
        // objects added to it. Two separate SetData calls would leave only the later one.
        auto* both = new wxDataObjectComposite;
        both->Add(new wxBitmapDataObject(wxBitmap(wxImage(40, 20))));
        both->Add(new wxTextDataObject("pasted words"));
        putOnClipboard(both);
    }
    second.command(CEditor::kIdPaste);
    ASSERT_EQ(second.document->getElementCount(), 3);
    EXPECT_EQ(second.document->getElement(1)->getType(), kTypeImage);
    EXPECT_EQ(second.document->getElement(2)->getType(), kTypeText);
    // Both elements are expected at the same centre although their sizes differ, so the paste
    // position applies to centres and not to corners.
    EXPECT_EQ(second.document->getElement(1)->getCenter(), CDoublePoint(35, 35));
    EXPECT_EQ(second.document->getElement(2)->getCenter(), CDoublePoint(35, 35));
    EXPECT_EQ(second.document->getElement(2)->getSize(), CDoubleSize(240, 180));
    EXPECT_EQ(second.editor->getSelectionCount(), 2);

    // A damaged document under our format pastes nothing.
    clearClipboard();
    {
        // The five bytes are announced under the editor's own format id, so the paste really tries
        // to read a document and has to cope with the failure instead of ignoring an unknown
        // format.
        auto* junk = new wxCustomDataObject(wxDataFormat(CDataObjectGraphicDocument::kFormatId));
        junk->SetData(5, "abcde");
        putOnClipboard(junk);
    }
    {
        wxLogNull quiet;
        second.command(CEditor::kIdPaste);
        // Accepts either return value as long as the element count stays at 3; it fails only if
        // the call reports success and the count has changed too.
        EXPECT_FALSE(second.editor->pasteAndResize() && second.document->getElementCount() != 3);
    }
    EXPECT_EQ(second.document->getElementCount(), 3);
    clearClipboard();
}

TEST(EditorClipboardCommands, PasteAndResizeClearAndUngroup)
{
    MenusWindow w;
    MenusWindow source;
    source.document->setContentBox(CDoubleRect(0, 0, 400, 100));
    // The box fills its 400 by 100 page exactly, which makes the expected result simple: on the
    // 800 by 600 page it must again fill everything. That is a factor of 2 across and 6 down, so
    // the proportions are not kept.
    orvo::P<CGraphicElement> wide = source.box(200, 50, 400, 100);
    source.editor->select(wide.get());
    source.editor->copySelection();
    EXPECT_TRUE(w.editor->pasteAndResize());
    ASSERT_EQ(w.document->getElementCount(), 1);
    EXPECT_EQ(w.document->getElement(0)->getBoundingRect(), CDoubleRect(0, 0, 800, 600));
    clearClipboard();
    EXPECT_FALSE(w.editor->pasteAndResize());

    orvo::P<CGraphicElement> a = w.box(100, 100);
    orvo::P<CGraphicElement> b = w.box(200, 200);
    // Shared and private groups are mixed: 3 and 7 belong to both elements, 9 to one. Ungroup is
    // expected to drop all the shared ones at once and leave 9 alone, and a single undo brings
    // them back.
    a->setGroups({3, 7});
    b->setGroups({3, 7, 9});
    w.editor->clearSelection();
    w.editor->select(a.get());
    w.editor->select(b.get());
    w.command(CEditor::kIdUngroup);
    EXPECT_EQ(a->getGroups(), std::vector<std::int32_t>{});
    EXPECT_EQ(b->getGroups(), std::vector<std::int32_t>{9});
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(a->getGroups(), (std::vector<std::int32_t>{3, 7}));
}

TEST(EditorBackgroundCommands, UseLoadAndClear)
{
    MenusWindow w;
    FileRunner runner;
    testsupport::TempDir dir;
    // The page holds three elements: this one, which must survive, the old background and the
    // picture. Using the picture as background removes the latter two and adds a new element,
    // which leaves two.
    orvo::P<CGraphicElement> title = w.box(400, 300);
    orvo::P<CGraphicElement> old = w.box(100, 100);
    old->addTag("background");
    orvo::P<CGraphicElement> picture = w.image(400, 100);
    w.editor->select(picture.get());
    w.command(CEditor::kIdUseAsBackground);
    ASSERT_EQ(w.document->getElementCount(), 2);
    orvo::P<CGraphicElement> made = w.document->getElement(0);
    // The 400 by 100 bitmap is scaled until it covers the 800 by 600 page. Height decides: 600 /
    // 100 = 6 gives a width of 2400, and centring it puts the left edge at (800 - 2400) / 2 =
    // -800.
    EXPECT_EQ(made->getBoundingRect(), CDoubleRect(-800, 0, 2400, 600));
    EXPECT_TRUE(made->hasTag("background"));
    EXPECT_EQ(made->getName(), "<Background>");
    EXPECT_EQ(w.document->indexOf(picture.get()), -1);
    EXPECT_EQ(w.document->indexOf(old.get()), -1);
    EXPECT_EQ(w.editor->getUndoOperation()->getName(), "Change Background");
    // Removing two elements and adding one is a single step in the history, so one undo returns to
    // three elements. The redo puts the new background back for the checks that follow.
    w.command(CEditor::kIdUndo);
    EXPECT_EQ(w.document->getElementCount(), 3);
    w.command(CEditor::kIdRedo);

    // The background itself used again is not doubled.
    w.editor->clearSelection();
    w.editor->select(made.get());
    w.editor->changeBackground(made.get());
    EXPECT_EQ(w.document->getElementCount(), 2);

    // From a file; a file that is no picture says so; a large one shrinks.
    wxImage big(4000, 1000);
    const std::string path = dir.file("big.png");
    ASSERT_TRUE(big.SaveFile(path, wxBITMAP_TYPE_PNG));
    // The order of the queue matters: the first call takes the unreadable file and must return
    // null after one message, and the second takes the real picture.
    runner.files = {dir.write("broken.png", "no picture"), wxString::FromUTF8(path)};
    EXPECT_FALSE(w.editor->chooseBackgroundImage(nullptr));
    ASSERT_EQ(runner.messages.size(), 1u);
    EXPECT_EQ(runner.messages[0], "Information: The image could not be loaded.");
    orvo::P<CGraphicElement> loaded = w.editor->chooseBackgroundImage(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(runner.lastTitle, "Open Background Image");
    EXPECT_EQ(runner.lastStyle, 257);
    EXPECT_EQ(runner.lastWildcard,
              "All valid formats (*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif|"
              "All files (*.*)|*.*");
    // The 4000 pixel wide file arrives 3000 wide, so the reduction applies to the stored bitmap
    // and not merely to the size of the element on the page.
    EXPECT_EQ(orvo::checkedCast<CGraphicImage>(loaded.get())->getBitmap()->GetWidth(), 3000);
    EXPECT_EQ(w.editor->getLastFileName(1).GetPath(), wxString::FromUTF8(dir.path().string()));
    EXPECT_EQ(w.document->getElement(0), loaded);
    // Still two, because the loaded picture took the place of the previous background at index 0
    // instead of joining it.
    EXPECT_EQ(w.document->getElementCount(), 2);

    // Vetoed: nothing comes back.
    Vetoing veto;
    w.editor->setEditorListener(&veto);
    const wxBitmap small(16, 16);
    // The file queue is empty by now, so the bitmap is handed in directly. Without it a null
    // result might come from the empty file name and would say nothing about the veto.
    EXPECT_FALSE(w.editor->chooseBackgroundImage(&small));
    w.editor->setEditorListener(nullptr);

    w.command(CEditor::kIdClearBackground);
    EXPECT_EQ(w.document->getElementCount(), 1);
    EXPECT_FALSE(w.document->hasElementWithTag("background"));
}

TEST(EditorCommandTable, QuarterTurnsButtonsAndKeys)
{
    MenusWindow w;
    const struct {
        double start;
        bool left;
        double end;
    } turns[] = {{30, true, 270}, {30, false, 90}, {0, true, 270}, {180, false, 270}};
    for (const auto& t : turns) {
        orvo::P<CGraphicElement> e = w.box(300, 300);
        e->setRotation(t.start);
        w.editor->clearSelection();
        w.editor->select(e.get());
        w.command(t.left ? CEditor::kIdRotateLeft : CEditor::kIdRotateRight);
        // Adding 360 before the remainder maps -90 to 270, so the check holds whether the element
        // stores its angle as negative or not.
        EXPECT_NEAR(std::fmod(e->getRotation() + 360, 360), t.end, 1e-9) << t.start << " " << t.left;
    }
    // Differing rotations turn by exactly 90.
    orvo::P<CGraphicElement> a = w.box(100, 100);
    orvo::P<CGraphicElement> b = w.box(200, 100);
    a->setRotation(10);
    b->setRotation(20);
    w.editor->clearSelection();
    w.editor->select(a.get());
    w.editor->select(b.get());
    w.command(CEditor::kIdRotateRight);
    EXPECT_NEAR(a->getRotation(), 100, 1e-9);
    EXPECT_NEAR(b->getRotation(), 110, 1e-9);

    // 5217 as button and as menu: both open the text editor.
    FileRunner cancel;
    for (wxEventType type : {wxEVT_BUTTON, wxEVT_MENU}) {
        wxCommandEvent insert(type, CEditor::kIdAddText);
        EXPECT_TRUE(w.editor->GetEventHandler()->ProcessEvent(insert));
    }
    // One run per event type; ProcessEvent returning true would not by itself show that both ways
    // reached the dialog.
    EXPECT_EQ(cancel.modalRuns, 2);
    // Key up and char end in the editor.
    for (wxEventType type : {wxEVT_KEY_UP, wxEVT_CHAR}) {
        wxKeyEvent key(type);
        key.m_keyCode = 'x';
        EXPECT_TRUE(w.editor->GetEventHandler()->ProcessEvent(key));
    }
}

TEST(EditorCommandTable, EveryIdReachesItsHandler)
{
    MenusWindow w;
    // Every id is handled (not skipped); every dialog is cancelled.
    FileRunner cancel;
    std::vector<int> menuIds;
    // Two ids in this stretch are left out: the drag timer's and 5237. The rest are sent as menu
    // commands one after another in the same window, so elements inserted early are present for
    // later ids.
    for (int id = 5199; id <= 5240; ++id) {
        if (id != CEditor::kIdDragTimer && id != 5237) {
            menuIds.push_back(id);
        }
    }
    // The long ranges are tried at both ends only: 5241 to 5341, 5342 to 5442 and 5443 to 5543,
    // 101 ids each. No resolver or control list is installed in this loop, so the handlers also
    // have to take an index with nothing behind it.
    for (int id : {5241, 5341, 5342, 5442, 5443, 5543, 5544, 5545}) {
        menuIds.push_back(id);
    }
    for (int id : menuIds) {
        // An insert selects its element; the picture commands want none.
        w.editor->clearSelection();
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(w.editor);
        // True means that a handler ran and did not skip the event, which is weaker than having
        // changed something: many of these commands have nothing selected to work on.
        EXPECT_TRUE(w.editor->GetEventHandler()->ProcessEvent(event)) << id;
    }
    for (int id : {5217, 5230, 5231, 5232, 5220, 5229}) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        EXPECT_TRUE(w.editor->GetEventHandler()->ProcessEvent(event)) << id;
    }
    // Ids past the ranges reach nothing.
    wxCommandEvent beyond(wxEVT_MENU, 5546);
    EXPECT_FALSE(w.editor->GetEventHandler()->ProcessEvent(beyond));

    // Automatic texts: the resolver's id at the context point; more than
    // 101 offer 101.
    orvo::P<Resolver> resolver = orvo::createObject<Resolver>(120);
    setTextIdResolver(resolver.get());
    // The commands above have inserted elements, so the new one is located relative to the count
    // taken here and not at a fixed index.
    const int count = w.document->getElementCount();
    w.command(CEditor::kIdAutoTextFirst + 2);
    wxMenu insert;
    w.editor->appendInsertMenu(&insert);
    // Removed before the first ASSERT, so an early return cannot leave a resolver installed for
    // the tests that follow.
    setTextIdResolver(nullptr);
    ASSERT_EQ(w.document->getElementCount(), count + 1);
    EXPECT_EQ(w.document->getElement(count)->getContentId(), "id2");
    EXPECT_EQ(insert.FindItemByPosition(insert.GetMenuItemCount() - 1)->GetSubMenu()->GetMenuItemCount(),
              101u);
}

// A dialog that hands over the clipboard's picture, as the real one's
// clipboard source and Ready would.
class ClipboardAcquirer : public wxDialog, public IAcquireImageDialog {
public:
    explicit ClipboardAcquirer(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Acquire Image") {}
    // The bitmap is kept in a member so that the returned pointer stays valid after the call, for
    // as long as the dialog lives and until the next call replaces it. With no picture on the
    // clipboard the result is null.
    const wxBitmap* getResultBitmap() override
    {
        m_result = graphics::CClipboard::getInstance()->getBitmap();
        return m_result.IsOk() ? &m_result : nullptr;
    }
    wxWindow* getWindow() override { return this; }

private:
    wxBitmap m_result;
};

TEST(EditorCommandTable, AcquiredPictures)
{
    MenusWindow w;
    // Installing a factory returns the one before it. It is kept and put back at the end, which
    // also drops the lambda below before the counter that it captures by reference goes out of
    // scope.
    const AcquireImageDialogFactory previous = setAcquireImageDialogFactory(nullptr);
    EXPECT_FALSE(w.editor->acquireImage(true)) << "no dialog installed";
    int made = 0;
    setAcquireImageDialogFactory([&made](CEditor* editor) -> IAcquireImageDialog* {
        ++made;
        return new ClipboardAcquirer(editor);
    });
    clearClipboard();
    EXPECT_FALSE(w.editor->acquireImage(true)) << "nothing on the clipboard";
    putOnClipboard(new wxBitmapDataObject(wxBitmap(wxImage(40, 20))));
    orvo::P<CGraphicElement> image = w.editor->acquireImage(true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasTag("acquired"));
    EXPECT_EQ(w.document->indexOf(image.get()), 0);
    // The flag decides the role: true adds an ordinary element with the tag "acquired", false
    // makes a background that carries that tag and two more.
    orvo::P<CGraphicElement> background = w.editor->acquireImage(false);
    ASSERT_TRUE(background);
    EXPECT_TRUE(background->hasTag("acquired") && background->hasTag("acquired-background") &&
                background->hasTag("background"));
    Vetoing veto;
    w.editor->setEditorListener(&veto);
    EXPECT_FALSE(w.editor->acquireImage(true));
    EXPECT_FALSE(w.editor->acquireImage(false));
    w.editor->setEditorListener(nullptr);
    EXPECT_EQ(w.document->getElementCount(), 2);
    // Five dialogs: one for the empty clipboard, two that succeeded and two that were vetoed. The
    // very first call is not counted, as no factory was installed then, and the vetoed ones show
    // that the dialog is made before the listener is asked.
    EXPECT_EQ(made, 5);
    clearClipboard();
    setAcquireImageDialogFactory(previous);
}
