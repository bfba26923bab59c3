/*
 * Builds the demo's main window and turns what the user does in it into log lines, table rows and
 * canvas redraws. open() creates the icons, the menu and the controls, lays them out and registers
 * the frame as their listener; after that, control passes through the listener methods and bound
 * callbacks. They share the controls' current values, the painter's opacity and text, and the log,
 * which logEvent() also mirrors in the status field. Drops reach the canvas through a separate
 * listener that reduces the data to a display text. dispose() disconnects callbacks before the
 * base class is torn down.
 */
#include "DemoFrame.h"

#include "DemoLayout.h"
#include "orvo/Exceptions.h"
#include "orvo/ISystem.h"
#include "orvo/IURI.h"
#include "orvo/URI.h"
#include "orvo/ValueList.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/MessageBox.h"
#include "orvo/gui/win32/IWin32CoreWindow.h"
#include "orvo/win32/MultiFormatData.h"
#include "winapi/gdi32.h"
#include "winapi/user32.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace demo {

using namespace orvo;
using namespace orvo::gui;
namespace wa = winapi;

namespace {

// Null text gives an empty string, so callers can compare and join the result without a test of
// their own.
std::string utf8(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    String bytes = text.toUTF8();
    // Going through c_str() ends the result at the first zero byte, so a terminator counted in the
    // data size does not become part of the string.
    return std::string(static_cast<const char*>(bytes->getData()),
                       static_cast<std::size_t>(bytes->getDataSize()))
        .c_str();
}

String textOf(const std::string& text)
{
    return String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

std::string dateText(const DateParts& parts)
{
    // Year, month and day are zero-padded: 2024, 3, 1 gives "2024-03-01", ten characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return text;
}

std::string timeText(const DateParts& parts)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return text;
}

CRect rectOf(const Box& box)
{
    return {box.x, box.y, box.width, box.height};
}

// An image of the size whose pixels the function gives (blue, green, red,
// alpha in one value, alpha highest).
P<CRGBAImage> paintedImage(int size, const std::function<std::uint32_t(int x, int y)>& pixelAt)
{
    auto image = createObject<CRGBAImage>(nullptr, CSize{size, size}, bgraPixelFormat(), 0, true);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* row = image->getRow(y);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t value = pixelAt(x, y);
            // On little-endian Windows the lowest byte of the value lands first, which is the
            // order of the BGRA format: 0xFF309020 is stored as 20 90 30 FF.
            std::memcpy(row + 4 * x, &value, 4);
        }
    }
    // Called once the pixels are final, because the image was filled directly through its row
    // pointers.
    image->updateOpaque();
    return image;
}

// The program's picture: a framed landscape, a sun over a green hill.
P<CRGBAImage> pictureImage(int size)
{
    return paintedImage(size, [size](int x, int y) -> std::uint32_t {
        // The lower limit of 1 keeps a frame on images smaller than 16 pixels; 32 pixels give an
        // edge of 2. The tests run from front to back and the first match decides the pixel.
        const int edge = std::max(1, size / 16);
        if (x < edge || y < edge || x >= size - edge || y >= size - edge) {
            return 0xFF503020;
        }
        const double sunX = size * 0.7;
        const double sunY = size * 0.3;
        if (std::hypot(x - sunX, y - sunY) < size * 0.14) {
            return 0xFF30C0F8;
        }
        // One full sine wave across the width. y grows downwards, so a larger value is a lower
        // hill: at size 32 the line lies at about 23 for x = 8 and about 16.6 for x = 24.
        const double hill = size * 0.62 + std::sin(x * 6.28318 / size) * size * 0.1;
        if (y > hill) {
            return 0xFF30A040;
        }
        return 0xFFE0A060;
    });
}

// The "Play" image: a white triangle in a green disc.
P<CRGBAImage> playImage(int size)
{
    return paintedImage(size, [size](int x, int y) -> std::uint32_t {
        // The centre lies between pixels for an even size, 7.5 for 16, which keeps the disc
        // symmetrical. Pixels outside it are 0 and so fully transparent.
        const double centre = (size - 1) / 2.0;
        if (std::hypot(x - centre, y - centre) > size / 2.0) {
            return 0;
        }
        const double left = size * 0.35;
        // The triangle's half height shrinks by 0.58 per column. At size 16 it starts near 4.6 in
        // column 6 and is about 0.5 in column 13, where just rows 7 and 8 are white; in column 14
        // it is negative and nothing matches.
        const double reach = (x - left) * 0.58;
        if (x >= left && std::abs(y - centre) <= size * 0.3 - reach) {
            return 0xFFFFFFFF;
        }
        return 0xFF309020;
    });
}

// A Windows icon of the image's pixels.
P<win32::CIcon> iconOf(CRGBAImage* image)
{
    const CSize size = image->getSize();
    wa::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(wa::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.width;
    // A negative height makes the bitmap top-down, so its rows run in the same order as the
    // image's and can be copied straight across.
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = wa::BI_RGB;
    void* bits = nullptr;
    wa::HBITMAP colour = wa::CreateDIBSection(nullptr, &info, wa::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour || !bits) {
        throw CError("The demo's icon could not be made.");
    }
    for (int y = 0; y < size.height; ++y) {
        // Rows of 32-bit pixels need no padding, so the target stride is exactly four bytes times
        // the width.
        std::memcpy(static_cast<std::uint8_t*>(bits) + 4 * size.width * y, image->getRow(y),
                    4 * static_cast<std::size_t>(size.width));
    }
    // Rows of a one-bit bitmap are padded to 16 bits: a width of 16 takes 2 bytes and 32 takes 4,
    // so a 32 x 32 mask has 128 bytes. The mask stays zero because the alpha channel of the colour
    // bitmap shapes the icon.
    std::vector<wa::BYTE> zeros(static_cast<std::size_t>((size.width + 15) / 16 * 2 * size.height), 0);
    wa::HBITMAP mask = wa::CreateBitmap(size.width, size.height, 1, 1, zeros.data());
    wa::ICONINFO icon{wa::TRUE, 0, 0, mask, colour};
    wa::HICON handle = wa::CreateIconIndirect(&icon);
    // CreateIconIndirect copies both bitmaps, so they are released here whether or not it
    // succeeded, before the handle is tested.
    wa::DeleteObject(mask);
    wa::DeleteObject(colour);
    if (!handle) {
        throw CError("The demo's icon could not be made.");
    }
    return createObject<win32::CIcon>(handle, true);
}

// Gives null when the core window is not a Win32 one; callers test the handle before sending
// messages to it.
wa::HWND handleOf(IWindow* window)
{
    P<ICoreWindow> core = window->getWin32Window();
    auto* native = dynamicCast<win32::IWin32CoreWindow>(core.get());
    return native ? native->getHandle() : nullptr;
}

// The dragged row: its name as text.
class CRowNameData : public CObject, public virtual IMultiFormatData {
public:
    explicit CRowNameData(const String& name) : m_name(name) {}
    // Not one of the URI content types, so the canvas's drop listener takes the row's name as it
    // stands and does not cut it at a slash.
    String getContentType() override { return "text"; }
    bool hasFormat(const String& format) override { return utf8(format) == kFormatString; }
    P<IConstEnum> getFormats() override
    {
        P<IArray> names = createArray();
        names->add(String(kFormatString).get());
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override
    {
        // A format other than the string format gives null, in agreement with hasFormat().
        return hasFormat(format) ? P<IBase>(m_name.get()) : nullptr;
    }
    P<IBase> getDataTakingName(P<IString> format) override { return getData(String(std::move(format))); }

private:
    String m_name;
};

// Logs the end of a drag of the table.
class CDragLog : public CObject, public virtual IDragDropListener {
public:
    // The frame is held as a bare pointer, so it has to outlive the drag that owns this listener.
    explicit CDragLog(CDemoFrame* frame) : m_frame(frame) {}
    void dragFeedback(IDragDropOperation*) override {}
    void dragFinished(IDragDropOperation* operation) override
    {
        // The effect is logged as its number here, while a drop on the canvas logs it by name.
        m_frame->logEvent("drag finished " + std::to_string(operation->getEffect()));
    }

private:
    CDemoFrame* m_frame;
};

// Expects a single effect. A combination such as copy and move together matches no case and gives
// "none".
const char* effectName(std::int32_t effect)
{
    switch (effect) {
    case kDropEffectCopy:
        return "copy";
    case kDropEffectMove:
        return "move";
    case kDropEffectLink:
        return "link";
    default:
        return "none";
    }
}

// The last path segment of a URI (a path as it stands), percent escapes
// decoded.
String fileNameOf(const String& uriText)
{
    const std::string text = utf8(uriText);
    // The text is split before the escapes are decoded, so an escaped slash (%2F) stays part of
    // the name. Without a slash the whole text is the segment.
    const std::size_t slash = text.find_last_of('/');
    const std::string segment = slash == std::string::npos ? text : text.substr(slash + 1);
    std::string name;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // An escape needs two hex digits after the percent sign; otherwise the sign is kept, so
        // "100%" stays "100%" while "a%20b.jpg" becomes "a b.jpg".
        if (segment[i] == '%' && i + 2 < segment.size() &&
            std::isxdigit(static_cast<unsigned char>(segment[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(segment[i + 2]))) {
            // Decoded values are collected as raw bytes and converted at the end, since one
            // character can span several escapes: %C3%A4 are two bytes of a single UTF-8
            // character.
            name += static_cast<char>(std::stoi(segment.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += segment[i];
        }
    }
    return textOf(name);
}

// The canvas as a drop target: rows of the table and files from other
// programs, copied or moved.
class CCanvasDropListener : public CObject,
                            public virtual IDropTargetListener,
                            public virtual IFileDropListener {
public:
    explicit CCanvasDropListener(CDemoFrame* frame) : m_frame(frame) {}

    std::int32_t getAcceptedEffects(IDragDropTargetEvent* event) override
    {
        // Acceptance uses the same extraction as the drop itself, so data that would give no text
        // is already refused while it is dragged over the canvas.
        return droppedText(event->getData().get())->isNull() ? kDropEffectNone
                                                             : kDropEffectCopy | kDropEffectMove;
    }
    void dragEntered(IDragDropTargetEvent*) override {}
    void dragOver(IDragDropTargetEvent*) override {}
    void dragLeft(IDragDropTargetEvent*) override {}
    void dropped(IDragDropTargetEvent* event) override
    {
        const String text = droppedText(event->getData().get());
        // Tested again at the drop, because the data may give no text or the effect may have ended
        // as none.
        if (text->isNull() || event->getEffect() == kDropEffectNone) {
            return;
        }
        m_frame->showDropped(text);
        m_frame->logEvent(std::string("drop ") + effectName(event->getEffect()) + " " + utf8(text));
    }
    // Files of programs that offer no drag data of their own.
    void filesDropped(IFileDropEvent* event) override
    {
        P<IArray> files = event->getFiles();
        std::string names;
        // The list may be null, hence the test in the loop condition. Entries that are not URIs
        // are skipped, and the names are joined with spaces, such as "a.jpg b.jpg".
        for (std::int32_t i = 0; files && i < files->getCount(); ++i) {
            auto* uri = dynamicCast<IURI>(files->get(i));
            if (uri) {
                names += (names.empty() ? "" : " ") + utf8(fileNameOf(uri->toString()));
            }
        }
        // Without a usable name the canvas keeps the text it has.
        if (!names.empty()) {
            m_frame->showDropped(textOf(names));
            m_frame->logEvent("drop files " + names);
        }
    }

private:
    // The row's name, or the dropped files' names; null for other data.
    static String droppedText(IMultiFormatData* data)
    {
        if (!data) {
            return String(null);
        }
        const std::string type = utf8(data->getContentType());
        P<IBase> text = data->getData(IMultiFormatData::kFormatString);
        // URI data is reduced to file names. The enumerator is preferred because it can carry
        // several files; the plain string serves as a single URI when there is no enumerator.
        if (type == IMultiFormatData::kContentTypeMultipleURIs || type == IMultiFormatData::kContentTypeURI) {
            std::string names;
            P<IBase> list = data->getData(IMultiFormatData::kFormatStringEnum);
            if (auto* uris = dynamicCast<IConstEnum>(list.get())) {
                // The data hands every reader the same enumerator.
                uris->reset();
                while (uris->hasNext()) {
                    PC<IBase> next = uris->next();
                    // The cast drops const just to query the interface; the element is read and
                    // not changed.
                    if (auto* uri = dynamicCast<IString>(const_cast<IBase*>(next.get()))) {
                        names += (names.empty() ? "" : " ") + utf8(fileNameOf(String(uri)));
                    }
                }
            } else if (auto* uri = dynamicCast<IString>(text.get())) {
                names = utf8(fileNameOf(String(uri)));
            }
            // No names means null rather than an empty text, since null is what the callers treat
            // as refused data.
            return names.empty() ? String(null) : textOf(names);
        }
        // Other content types are accepted as long as they offer a string, which covers the rows
        // dragged from the table.
        if (auto* name = dynamicCast<IString>(text.get())) {
            return String(name);
        }
        return String(null);
    }

    CDemoFrame* m_frame;
};

// The "Values" page's background.
class CFacePainter : public CObject, public virtual ICanvasWindowPainter {
public:
    void paint(ICanvasWindow* window, IDraw* draw) override
    {
        const CSize size = window->getSize();
        draw->setColour(0xF0F0F0);
        draw->fillRectangle({0, 0, size.width, size.height});
    }
};

} // namespace

// Creates no controls. Until open() runs, the control members are null, a state that logEvent(),
// windowRectChanged() and dispose() test for.
CDemoFrame::CDemoFrame(IWindowSystem* system, LogSink log)
    : CFrameWindow(nullptr, system), m_system(system), m_log(std::move(log))
{
}

void CDemoFrame::open()
{
    setText("Toolkit demo");
    setFrameStyle(kFramed);
    const CRect work = m_system->getWorkArea();
    // Centres the frame in the work area. The limit of 0 keeps its top left corner inside when the
    // work area is smaller than the frame.
    setBounds({work.x + std::max(0, (work.width - kFrameWidth) / 2),
               work.y + std::max(0, (work.height - kFrameHeight) / 2), kFrameWidth, kFrameHeight});
    // The order matters: index 0 is the 32-pixel icon used for the frame's option, index 1 the
    // 16-pixel one used by setIcons() and by the table rows. Both must exist before buildTable()
    // adds its first rows.
    m_icons.push_back(iconOf(pictureImage(32).get()));
    m_icons.push_back(iconOf(pictureImage(16).get()));
    auto options = createObject<CValueList>(false);
    const std::string big =
        "winHandle:///" + std::to_string(reinterpret_cast<std::uintptr_t>(m_icons[0]->getHandle()));
    options->set("iconURI", createObject<CURI>(textOf(big)).get());
    setOptions(options.get());
    addFrameWindowListener(this);
    link();
    setIcons();
    buildMenu();
    buildTopRow();
    buildTable();
    buildPages();
    // Created last on purpose of order: a set m_status tells windowRectChanged() that the other
    // controls exist and layOut() may run. Events logged before this point reach just the log
    // sink.
    m_status = place(this, createObject<CTextField>(), u"Ready");
    layOut();
    addWindowRectListener(this);
    m_name->setFocus();
}

void CDemoFrame::setIcons()
{
    // The 32-pixel icon went in through the options, the small one is set by message. Windows does
    // not copy it, so m_icons has to hold it while the frame uses it.
    if (wa::HWND frame = handleOf(this)) {
        wa::SendMessageW(frame, wa::WM_SETICON, wa::ICON_SMALL,
                         reinterpret_cast<wa::LPARAM>(m_icons[1]->getHandle()));
    }
}

// Sets the text, if there is one, before the window joins its parent. Null leaves the text
// untouched, while an empty string sets it. Returning the window lets creation and placing stand
// in one expression.
template <class T> P<T> CDemoFrame::place(IWindow* parent, P<T> window, const char16_t* text)
{
    if (text) {
        window->setText(String(text));
    }
    parent->addChild(window.get(), nullptr);
    return window;
}

P<CMenuItem> CDemoFrame::menuItem(const char16_t* text)
{
    P<CMenuItem> item = createObject<CMenuItem>(String(text));
    TMemberCallback<IMenuItem*> callback;
    item->getChosenCallbacks()->push(bindMemberCallback(callback, this, &CDemoFrame::menuChosen, false));
    // Kept so that dispose() can clear the callback, which points back to this frame.
    m_menuItems.push_back(item);
    return item;
}

// menuChosen() tells the items apart by these captions. A caption changed here must be changed
// there too, or the item falls into the last branch and opens the file dialog.
void CDemoFrame::buildMenu()
{
    m_menu = createObject<CWindowMenu>();
    P<CSubMenu> file = createObject<CSubMenu>(String(u"File"));
    file->addElement(menuItem(u"Add picture\u2026").get());
    file->addElement(createObject<CMenuSeparator>().get());
    file->addElement(menuItem(u"Exit").get());
    P<CSubMenu> edit = createObject<CSubMenu>(String(u"Edit"));
    edit->addElement(menuItem(u"Clear table").get());
    P<CSubMenu> help = createObject<CSubMenu>(String(u"Help"));
    help->addElement(menuItem(u"About\u2026").get());
    m_menu->addElement(file.get());
    m_menu->addElement(edit.get());
    m_menu->addElement(help.get());
    setMenu(m_menu.get());
}

void CDemoFrame::buildTopRow()
{
    m_label = place(this, createObject<CTextField>(), u"Name:");
    m_name = place(this, createObject<CEditField>(), u"");
    m_add = place(this, createObject<CButton>(), u"Add");
    m_remove = place(this, createObject<CButton>(), u"Remove");
    m_play = createObject<CImageButton>();
    m_play->setImage(playImage(16).get());
    place(this, m_play, u"Play");
    // The three buttons share one listener; onButtonClicked() tells them apart by pointer, so the
    // members must be set before clicks arrive.
    for (CButton* button : {m_add.get(), m_remove.get(), static_cast<CButton*>(m_play.get())}) {
        button->addButtonListener(this);
    }
}

void CDemoFrame::buildTable()
{
    m_table = createObject<CTableView>();
    m_table->setShowImages(true);
    const char16_t* titles[] = {u"Name", u"Date", u"Rating"};
    // The index passed to a column follows the order of the cells that addRow() hands over: name,
    // date, choice.
    for (int i = 0; i < 3; ++i) {
        P<CTableViewColumn> column = createObject<CTableViewColumn>(String(titles[i]), i);
        column->setWidthMode(1);
        column->setWidthLimits(createObject<CWidthLimits>(60, 160).get());
        m_table->insertColumn(-1, column.get());
    }
    place(this, m_table, nullptr);
    // The sample rows go in before the listeners are added, and addRow() itself logs nothing.
    addRow("Harbour", "2024-02-10", "None");
    addRow("Mountains", "2024-02-18", "Pan and zoom");
    m_table->addRowClickListener(this);
    m_table->addMouseDragListener(this);
}

void CDemoFrame::buildPages()
{
    m_tabs = place(this, createObject<CTabView>(), nullptr);
    m_painter = createObject<CDemoCanvasPainter>();
    // Matches the slider and progress bar, which start at 50 of 100; sliderMoved() keeps the three
    // in step afterwards.
    m_painter->setOpacity(0.5);
    m_canvas = createObject<CCanvasWindow>();
    m_canvas->setDoubleBuffered(true);
    m_canvas->setPainter(m_painter.get());
    m_values = createObject<CCanvasWindow>();
    m_values->setPainter(createObject<CFacePainter>().get());
    m_tabs->addTab(String(u"Canvas"), m_canvas.get());
    m_tabs->addTab(String(u"Values"), m_values.get());
    m_tabs->selectIndex(0);

    // One listener serves the canvas's drag data, the canvas's files and the frame's files, so
    // they end in the same text on the canvas.
    auto drops = createObject<CCanvasDropListener>(this);
    m_canvas->setAcceptFiles(true);
    m_canvas->addOwnedFileDropListener(drops.get());
    m_canvas->setDropTargetListener(drops.get());
    // Files dropped anywhere on the frame show on the canvas too.
    setAcceptFiles(true);
    addOwnedFileDropListener(drops.get());

    m_progress = place(m_values.get(), createObject<CProgressBar>(), nullptr);
    m_progress->setMaximum(100);
    m_progress->setValue(50);
    m_slider = createObject<CSliderBar>();
    m_slider->setMaximum(100);
    m_slider->setStepSize(1);
    m_slider->setTickInterval(10);
    m_slider->setValue(50);
    place(m_values.get(), m_slider, nullptr);
    TMemberCallback<ISliderBar*> moved;
    // Connected after the start value is set, so that setting it is not logged as a move. The
    // pickers, the list and the check controls below are set up in the same order.
    pushListNode(*m_slider->getValueChangeCallbacks(),
                 bindMemberCallback(moved, this, &CDemoFrame::sliderMoved, false));

    DateParts date;
    date.year = 2024;
    date.month = 3;
    date.day = 1;
    m_date = createObject<CDateTimePicker>(true);
    m_date->setFormat(String(u"yyyy-MM-dd"));
    m_date->setDateTime(date);
    m_date->addDateTimeChangeListener(this);
    place(m_values.get(), m_date, nullptr);
    // The time picker gets the same day with the hour set to 12, and onDateTimeChange() later
    // reads just the part that belongs to each picker.
    DateParts time = date;
    time.hour = 12;
    m_time = createObject<CDateTimePicker>(false);
    m_time->setDateTime(time);
    m_time->addDateTimeChangeListener(this);
    place(m_values.get(), m_time, nullptr);

    m_effectLabel = place(m_values.get(), createObject<CTextField>(), u"Effect:");
    m_effect = createObject<CDropList>();
    for (const char16_t* text : {u"None", u"Fade", u"Pan and zoom"}) {
        m_effect->insertItem(-1, createObject<CDropListItem>(String(text)).get());
    }
    m_effect->setSelectedIndex(1);
    place(m_values.get(), m_effect, nullptr);
    m_effect->addSelectionListener(this);

    m_loop = place(m_values.get(), createObject<CCheckBox>(), u"Loop");
    m_fast = createObject<CSelectField>();
    m_fast->setChecked(true);
    place(m_values.get(), m_fast, u"Fast");
    m_slow = place(m_values.get(), createObject<CSelectField>(), u"Slow");
    // The members have different types, so they are cast to their common base to share the loop
    // and the one callback.
    for (CToggleControl* control :
         {static_cast<CToggleControl*>(m_loop.get()), static_cast<CToggleControl*>(m_fast.get()),
          static_cast<CToggleControl*>(m_slow.get())}) {
        TMemberCallback<IWindow*> toggledCallback;
        pushListNode(*control->getChangeCallbacks(),
                     bindMemberCallback(toggledCallback, this, &CDemoFrame::toggled, false));
    }
    m_values->addVisibilityListener(this);
}

// Needs every control to exist. The frame's own controls follow the client size, while those on
// the "Values" page have fixed boxes and do not move when the frame is resized.
void CDemoFrame::layOut()
{
    const CRect client = getClientRect();
    const Layout layout = layoutFor(client.width, client.height);
    m_label->setBounds(rectOf(layout.label));
    m_name->setBounds(rectOf(layout.name));
    m_add->setBounds(rectOf(layout.add));
    m_remove->setBounds(rectOf(layout.remove));
    m_play->setBounds(rectOf(layout.play));
    m_table->setBounds(rectOf(layout.table));
    m_tabs->setBounds(rectOf(layout.tabs));
    m_status->setBounds(rectOf(layout.status));
    m_progress->setBounds(rectOf(kProgress));
    m_slider->setBounds(rectOf(kSlider));
    m_date->setBounds(rectOf(kDatePicker));
    m_time->setBounds(rectOf(kTimePicker));
    m_effectLabel->setBounds(rectOf(kEffectLabel));
    m_effect->setBounds(rectOf(kEffect));
    m_loop->setBounds(rectOf(kLoop));
    m_fast->setBounds(rectOf(kFast));
    m_slow->setBounds(rectOf(kSlow));
}

void CDemoFrame::windowRectChanged(IWindow*)
{
    // A null status field means that open() has not finished building, and layOut() would then
    // reach controls that are not there.
    if (m_status) {
        layOut();
    }
}

void CDemoFrame::dispose()
{
    // When open() never ran there are no controls to disconnect, and just the frame's own
    // listeners are removed.
    if (m_table) {
        m_table->removeRowClickListener(this);
        m_table->removeMouseDragListener(this);
        m_date->removeDateTimeChangeListener(this);
        m_time->removeDateTimeChangeListener(this);
        m_effect->removeSelectionListener(this);
        m_values->removeVisibilityListener(this);
        // The slider, check controls and menu items hold callbacks bound to this frame; clearing
        // them keeps them from calling it after it is disposed.
        m_slider->getValueChangeCallbacks()->clear();
        for (CToggleControl* control :
             {static_cast<CToggleControl*>(m_loop.get()), static_cast<CToggleControl*>(m_fast.get()),
              static_cast<CToggleControl*>(m_slow.get())}) {
            control->getChangeCallbacks()->clear();
        }
        for (auto& item : m_menuItems) {
            item->getChosenCallbacks()->clear();
        }
    }
    removeWindowRectListener(this);
    removeFrameWindowListener(this);
    // Last, so that the controls are still there for the calls above.
    CFrameWindow::dispose();
}

// The sink may be empty and the status field may not exist yet, so both are tested. The log
// receives each line, while the status field shows the latest one.
void CDemoFrame::logEvent(const std::string& line)
{
    if (m_log) {
        m_log(line);
    }
    if (m_status) {
        m_status->setText(textOf(line));
    }
}

void CDemoFrame::showDropped(const String& text)
{
    m_painter->setDroppedText(text);
    // The painter just stores the text; without this redraw the old picture would stay.
    m_canvas->redraw(nullptr, false);
}

bool CDemoFrame::canClose(IFrameWindow*)
{
    return true;
}

void CDemoFrame::onClose(IFrameWindow*)
{
    getSystem()->requestQuit();
}

void CDemoFrame::onButtonClicked(IButton* button)
{
    if (button == m_add.get()) {
        logEvent("button Add");
        String name = m_name->getText();
        // An empty name field still adds a row, under the name "Untitled".
        if (name->isNull() || name->isEmpty()) {
            name = String(u"Untitled");
        }
        const std::int32_t choice = m_effect->getSelectedIndex();
        // A negative index means that nothing is selected, and the effect then reads "None".
        P<IDropListItem> item = choice >= 0 ? m_effect->getListItem(choice) : nullptr;
        const String effect = item ? item->getText() : String(u"None");
        const std::string date = dateText(m_date->getDateTime());
        addRow(name, textOf(date), effect);
        // With the start settings and an empty name this logs "row added Untitled 2024-03-01
        // Fade".
        logEvent("row added " + utf8(name) + " " + date + " " + utf8(effect));
    } else if (button == m_remove.get()) {
        logEvent("button Remove");
        removeSelectedRow();
    } else if (button == m_play.get()) {
        logEvent("button Play");
        // The canvas page is brought to the front before it is redrawn.
        m_tabs->selectIndex(0);
        m_canvas->redraw(nullptr, false);
    }
}

// The cells must stand in column order. The row shows the 16-pixel icon, so open() has to fill
// m_icons first.
void CDemoFrame::addRow(const String& name, const String& date, const String& choice)
{
    P<CTableViewRow> row =
        createObject<CTableViewRow>(std::vector<String>{name, date, choice}, m_icons[1].get());
    m_table->insertRow(-1, row.get());
}

// Searches from the top and gives the first selected row, or -1 when there is none. With several
// rows selected, removal and dragging act on that first one.
std::int32_t CDemoFrame::selectedRow()
{
    for (std::int32_t i = 0; i < m_table->getRowCount(); ++i) {
        if (m_table->getRow(i)->getState(rowstate::kSelected)) {
            return i;
        }
    }
    return -1;
}

void CDemoFrame::removeSelectedRow()
{
    const std::int32_t index = selectedRow();
    if (index < 0) {
        return;
    }
    // The name is read before the removal, because afterwards the index belongs to another row or
    // to none.
    const String name = m_table->getRow(index)->getCellText(0);
    m_table->removeRow(index);
    logEvent("row removed " + utf8(name));
}

void CDemoFrame::rowClicked(ITableView*, ITableViewRow* row)
{
    const String name = row->getCellText(0);
    // Logged ahead of the message box, so the log reads "row opened" and then "message OK".
    logEvent("row opened " + utf8(name));
    showMessage(String(u"Picture"), name);
}

void CDemoFrame::dragStarted(IMouseDragEvent* event)
{
    // The dragged row is the selected one; a drag without a selection is ignored.
    const std::int32_t index = selectedRow();
    if (index < 0) {
        return;
    }
    const String name = m_table->getRow(index)->getCellText(0);
    logEvent("drag started " + utf8(name));
    P<IDragDropOperation> operation;
    try {
        // Copy and move are offered because those are what the canvas accepts. A move leaves the
        // row in the table, since the end of the drag is just logged.
        operation = m_system->createDragDropOperation(createObject<CRowNameData>(name).get(),
                                                      event->getButton(), kDropEffectCopy | kDropEffectMove);
    } catch (const CException&) {
        logEvent("drag unavailable");
        // A system that cannot create the operation ends the drag here with a log line, and the
        // exception does not leave the listener.
        return;
    }
    // Added before the start, so that the end of the drag is reported even if it finishes within
    // start().
    operation->addOwnedListener(createObject<CDragLog>(this).get());
    operation->start();
}

void CDemoFrame::onDateTimeChange(IDateTimePicker* picker, bool isDate, const DateParts& parts)
{
    // Both the sender and the kind of change must fit, so a date reported by the time picker, or
    // the reverse, is not logged.
    if (picker == m_date.get() && isDate) {
        logEvent("date " + dateText(parts));
    } else if (picker == m_time.get() && !isDate) {
        logEvent("time " + timeText(parts));
    }
}

void CDemoFrame::selectionChanged(IDropList* list, std::int32_t index)
{
    // A negative index stands for no selection and is not logged.
    P<IDropListItem> item = index >= 0 ? list->getListItem(index) : nullptr;
    if (item) {
        logEvent("effect " + utf8(item->getText()));
    }
}

void CDemoFrame::visibilityChanged(IWindow* window)
{
    const bool shown = window->isVisible();
    // Remembering the last state filters repeated notifications. Watching the "Values" page is
    // enough to notice a switch between the two tabs, because it is shown or hidden either way.
    if (shown != m_valuesShown) {
        m_valuesShown = shown;
        logEvent("tab " + std::to_string(m_tabs->getSelectedIndex()));
    }
}

void CDemoFrame::sliderMoved(ISliderBar* slider)
{
    // The range is 0 to 100: a value of 25 sets the progress bar to 25 and the opacity to 0.25.
    // Rounding applies to the log line alone.
    const double value = slider->getValue();
    m_progress->setValue(value);
    m_painter->setOpacity(value / 100.0);
    m_canvas->redraw(nullptr, false);
    logEvent("slider " + std::to_string(static_cast<int>(std::lround(value))));
}

void CDemoFrame::toggled(IWindow* control)
{
    auto* toggle = dynamicCast<IToggleControl>(control);
    if (!toggle) {
        return;
    }
    if (control == m_loop.get()) {
        // The check box logs both directions, but the speed fields log just the one that becomes
        // checked, so a change from Fast to Slow gives the single line "speed Slow".
        logEvent(std::string("loop ") + (toggle->isChecked() ? "on" : "off"));
    } else if (toggle->isChecked()) {
        logEvent("speed " + utf8(control->getText()));
    }
}

void CDemoFrame::menuChosen(IMenuItem* item)
{
    // Captions are compared as UTF-8 bytes, so the literal with the ellipsis below must be
    // compiled as UTF-8 to match.
    const std::string text = utf8(item->getText());
    logEvent("menu " + text);
    if (text == "Exit") {
        if (wa::HWND frame = handleOf(this)) {
            // Posting returns at once, so this callback finishes before the frame handles the
            // close message.
            wa::PostMessageW(frame, wa::WM_CLOSE, 0, 0);
        }
    } else if (text == "Clear table") {
        m_table->clearRows();
    } else if (text == "About\u2026") {
        showMessage(
            String(u"About Toolkit demo"),
            String(u"Toolkit demo\nWindows, controls, drawing and drag and drop of the native toolkit."));
    } else {
        // Reached by the "Add picture" item, whose caption has no test of its own.
        addPicture();
    }
}

// Adds a row for the chosen file. Its name alone is used and the file is not opened; the date
// comes from the picker and the effect is "None". Without a dialog factory, on cancel or without a
// file nothing changes.
void CDemoFrame::addPicture()
{
    P<IFileDialogFactory> factory =
        dynamicCast<IFileDialogFactory>(m_system->getCoreWindowFactory(factory::kFileDialog).get());
    if (!factory) {
        return;
    }
    P<IFileDialog> dialog = factory->create(0, 0, nullptr, String(u"jpg"), nullptr);
    dialog->setParentWindow(this);
    if (!dialog->run()) {
        return;
    }
    P<IURI> file = dialog->getFile();
    if (!file) {
        return;
    }
    // The URI's last segment is decoded, so a file "a b.jpg" appears with its space and not as
    // "a%20b.jpg".
    const String name = fileNameOf(file->toString());
    addRow(name, textOf(dateText(m_date->getDateTime())), String(u"None"));
    logEvent("row added " + utf8(name));
}

void CDemoFrame::showMessage(const String& title, const String& text)
{
    if (P<IMessageBoxFactory> boxes = getMessageBoxFactory()) {
        boxes->show(nullptr, this, title, text, 0, 0);
        // Written once show() has returned, without looking at its result. Without a message box
        // factory nothing is shown or logged.
        logEvent("message OK");
    }
}

} // namespace demo
