// The toolkit demo driven as a user would: the program runs on the test's
// display with --log, the driver moves the pointer and types through XTest
// only, and judges by the program's log lines and the pixels on the screen.

#include "DemoLayout.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempDir.h"
#include "testsupport/XTestInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a loaded machine of two cores runs the program and the server.
constexpr auto kPatience = std::chrono::seconds(20);
// Longer than the stand-in's double-click time (500 ms).
constexpr auto kDoubleClickGap = std::chrono::milliseconds(700);

// The frame's non-client metrics of the window-system stand-in: a sizing
// frame, the caption and a one-line menu bar above the client area.
constexpr int kSizeFrame = 4;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;
// The tab control: its page inset and its row of tabs, the tabs' centres.
constexpr int kTabInset = 4;
constexpr int kTabRow = 21;
constexpr int kCanvasTabX = 28;
constexpr int kValuesTabX = 80;
// The table: the first row's centre below the table's top, the row height.
constexpr int kFirstRowCentre = 29;
constexpr int kRowHeight = 17;
// The slider's ends of travel from its edge, and its channel's centre.
constexpr int kSliderMargin = 8;
constexpr int kSliderCentre = 13;
// The menu bar's items' centres from the client's left edge.
constexpr int kFileMenuX = 17;
constexpr int kHelpMenuX = 92;
// A message box's buttons: their centre above its bottom edge.
constexpr int kBoxButtonRise = 26;

using demo::Rgb;
const Rgb kHighlight{0, 120, 215};

bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

std::string describe(const Rgb& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// The program with its log read on a thread of its own.
class DemoProgram {
public:
    DemoProgram() : m_child(VELMORA_TOOLKIT_DEMO, {"--log"}, options())
    {
        m_reader = std::thread([this] {
            for (;;) {
                std::string line = m_child.readLine();
                std::lock_guard lock(m_mutex);
                if (line.empty()) {
                    m_ended = true;
                    m_changed.notify_all();
                    return;
                }
                m_lines.push_back(line);
                m_changed.notify_all();
            }
        });
    }
    ~DemoProgram()
    {
        if (!hasEnded() && m_child.pid() > 0) {
            ::kill(m_child.pid(), SIGKILL);
        }
        m_reader.join();
    }

    // The first line from the cursor on that passes, or nothing by the
    // deadline; the cursor moves past it.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& passes,
                                       Clock::duration patience = kPatience)
    {
        std::unique_lock lock(m_mutex);
        const auto deadline = Clock::now() + patience;
        for (;;) {
            for (; m_cursor < m_lines.size(); ++m_cursor) {
                if (passes(m_lines[m_cursor])) {
                    return m_lines[m_cursor++];
                }
            }
            if (m_ended || m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
                return std::nullopt;
            }
        }
    }
    bool waitForLine(const std::string& text)
    {
        return waitFor([&](const std::string& line) { return line == text; }).has_value();
    }
    // Whether the output ended within the time.
    bool waitForEnd(std::chrono::seconds within)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, within, [this] { return m_ended; });
    }
    int exitStatus() { return m_child.wait(); }

private:
    static testsupport::ChildOptions options()
    {
        testsupport::ChildOptions o;
        o.pipeOutput = true;
        return o;
    }
    bool hasEnded()
    {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

    testsupport::ChildProcess m_child;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::size_t m_cursor = 0;
    bool m_ended = false;
};

class DemoDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::xtestAvailable());
        // The program's windows come and go while the driver walks them: a
        // request about one that is gone fails harmlessly instead of ending
        // the driver (which would leave the program running).
        XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        program = std::make_unique<DemoProgram>();
        ASSERT_TRUE(poll([&] { return (frame = findViewable("Toolkit demo")) != 0; })) << "no frame shown";
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, frame, &attributes);
        frameWidth = attributes.width;
        frameHeight = attributes.height;
        Window child = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &frameX, &frameY, &child);
        clientX = frameX + kSizeFrame;
        clientY = frameY + kSizeFrame + kCaption + kMenuBar;
        layout =
            demo::layoutFor(frameWidth - 2 * kSizeFrame, frameHeight - 2 * kSizeFrame - kCaption - kMenuBar);
        // Painted: the status field's text is there once the frame is drawn.
        // Shown once the menu bar's face reaches the screen.
        ASSERT_TRUE(poll([&] {
            return near(pixelAt(clientX + 400, clientY - kMenuBar / 2), {240, 240, 240}, 8);
        })) << "the frame was not drawn";
    }
    void TearDown() override
    {
        program.reset();
        if (display) {
            XCloseDisplay(display);
        }
    }

    // Polls the condition until it holds or the patience is spent.
    bool poll(const std::function<bool()>& holds)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            XSync(display, False);
            if (holds()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The viewable top-level X window with the name, or 0.
    Window findViewable(const std::string& name)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            return 0;
        }
        for (unsigned int i = count; i-- > 0 && !found;) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long rest = 0;
            unsigned char* title = nullptr;
            XWindowAttributes attributes{};
            if (XGetWindowProperty(display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType, &type,
                                   &format, &items, &rest, &title) == Success &&
                title) {
                if (std::string(reinterpret_cast<char*>(title), items) == name &&
                    XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(title);
            }
        }
        if (children) {
            XFree(children);
        }
        return found;
    }

    Rgb pixelAt(int x, int y)
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) {
            return {-1, -1, -1};
        }
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF)};
    }

    // Screen points of client boxes.
    int screenX(const demo::Box& box, int dx) const { return clientX + box.x + dx; }
    int screenY(const demo::Box& box, int dy) const { return clientY + box.y + dy; }
    void clickInto(const demo::Box& box)
    {
        testsupport::clickAt(screenX(box, box.width / 2), screenY(box, box.height / 2));
    }

    // The window's pixels once two looks in a row find them unchanged, saved
    // under the name.
    void screenshot(Window window, const std::string& name)
    {
        std::vector<unsigned long> last;
        EXPECT_TRUE(poll([&] {
            std::vector<unsigned long> now = pixelsOf(window);
            const bool same = !now.empty() && now == last;
            last = std::move(now);
            return same;
        })) << name
            << " kept changing";
        EXPECT_FALSE(testsupport::grabXWindow(window, name).empty()) << name;
    }
    std::vector<unsigned long> pixelsOf(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
            return {};
        }
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) {
            return {};
        }
        std::vector<unsigned long> pixels;
        pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                pixels.push_back(XGetPixel(image, x, y));
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    // The page of the tab view, in client coordinates.
    demo::Box page() const
    {
        return {layout.tabs.x + kTabInset, layout.tabs.y + kTabRow + kTabInset,
                layout.tabs.width - 2 * kTabInset, layout.tabs.height - kTabRow - 2 * kTabInset};
    }
    demo::Box onPage(const demo::Box& box) const
    {
        const demo::Box p = page();
        return {p.x + box.x, p.y + box.y, box.width, box.height};
    }
    int rowCentreY(int row) const { return clientY + layout.table.y + kFirstRowCentre + row * kRowHeight; }
    void chooseTab(int x, int index)
    {
        testsupport::clickAt(clientX + layout.tabs.x + x, clientY + layout.tabs.y + kTabRow / 2 + 1);
        ASSERT_TRUE(program->waitForLine("tab " + std::to_string(index)));
    }
    // Highlighted pixels on the screen row from x over the width.
    int highlightedAlong(int x, int y, int width)
    {
        int count = 0;
        for (int i = 0; i < width; ++i) {
            count += near(pixelAt(x + i, y), kHighlight, 2) ? 1 : 0;
        }
        return count;
    }
    // The topmost viewable top-level window other than the frame.
    Window findPopup()
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            return 0;
        }
        for (unsigned int i = count; i-- > 0 && !found;) {
            XWindowAttributes attributes{};
            if (children[i] != frame && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        if (children) {
            XFree(children);
        }
        return found;
    }
    // The window's place on the screen.
    demo::Box placeOf(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        demo::Box placed{0, 0, attributes.width, attributes.height};
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &placed.x, &placed.y,
                              &child);
        return placed;
    }
    // Opens the menu of the bar at x and clicks its item at the height from
    // the popup's top.
    void chooseFromMenu(int barX, int itemY)
    {
        testsupport::clickAt(clientX + barX, clientY - kMenuBar / 2);
        Window popup = 0;
        ASSERT_TRUE(poll([&] { return (popup = findPopup()) != 0; })) << "no menu opened";
        const demo::Box placed = placeOf(popup);
        testsupport::clickAt(placed.x + 30, placed.y + itemY);
    }

    Display* display = nullptr;
    std::unique_ptr<DemoProgram> program;
    Window frame = 0;
    int frameX = 0;
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int clientX = 0;
    int clientY = 0;
    demo::Layout layout;
};

TEST_F(DemoDriver, AUserGoesThroughTheDemo)
{
    EXPECT_EQ(frameWidth, demo::kFrameWidth);
    EXPECT_EQ(frameHeight, demo::kFrameHeight);
    screenshot(frame, "toolkit_demo.png");

    // A row added and selected.
    clickInto(layout.name);
    testsupport::typeAscii("Sunset");
    clickInto(layout.add);
    ASSERT_TRUE(program->waitForLine("button Add"));
    ASSERT_TRUE(program->waitForLine("row added Sunset 2024-03-01 Fade"));
    testsupport::clickAt(screenX(layout.table, 60), rowCentreY(2));
    EXPECT_TRUE(poll([&] { return highlightedAlong(screenX(layout.table, 20), rowCentreY(2), 80) > 20; }))
        << "the new row is not shown selected";

    // The values: the slider from 50 to 75 fills the progress bar to 75 %.
    chooseTab(kValuesTabX, 1);
    const demo::Box slider = onPage(demo::kSlider);
    const int travel = slider.width - 2 * kSliderMargin;
    testsupport::dragFromTo(screenX(slider, kSliderMargin + travel / 2), screenY(slider, kSliderCentre),
                            screenX(slider, kSliderMargin + travel * 75 / 100),
                            screenY(slider, kSliderCentre), 5);
    ASSERT_TRUE(program->waitForLine("slider 75")) << "the slider did not reach 75";
    const demo::Box progress = onPage(demo::kProgress);
    const int inner = progress.width - 2;
    const int filled = inner * 75 / 100;
    int shown = 0;
    EXPECT_TRUE(poll([&] {
        shown = highlightedAlong(screenX(progress, 1), screenY(progress, progress.height / 2), inner);
        return std::abs(shown - filled) <= 1;
    })) << shown
        << " of " << inner << " pixels filled";

    // Up in the date picker's day field: the next day.
    const demo::Box date = onPage(demo::kDatePicker);
    testsupport::clickAt(screenX(date, 9), screenY(date, date.height / 2));
    testsupport::pressKeysym(XK_Right);
    testsupport::pressKeysym(XK_Right);
    testsupport::pressKeysym(XK_Up);
    EXPECT_TRUE(program->waitForLine("date 2024-03-02"));
    screenshot(frame, "toolkit_demo_values.png");

    // The canvas: the gradient at opacity 0.75 over the checkerboard.
    chooseTab(kCanvasTabX, 0);
    const demo::Box canvas = page();
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{56, 40}, std::pair{200, 72}}) {
        const Rgb source =
            demo::gradientAt(x * demo::kGradientSize / canvas.width, y * demo::kGradientSize / canvas.height);
        const Rgb under = demo::checkerAt(x, y);
        const Rgb expected{(source.red * 3 + under.red + 2) / 4, (source.green * 3 + under.green + 2) / 4,
                           (source.blue * 3 + under.blue + 2) / 4};
        Rgb seen;
        EXPECT_TRUE(poll([&] {
            seen = pixelAt(screenX(canvas, x), screenY(canvas, y));
            return near(seen, expected, 2);
        })) << "at ("
            << x << ", " << y << "): " << describe(seen) << " for " << describe(expected);
    }
    screenshot(frame, "toolkit_demo_canvas.png");

    // A double click on the row: a box with its name, closed by "OK".
    testsupport::doubleClickAt(screenX(layout.table, 60), rowCentreY(2));
    ASSERT_TRUE(program->waitForLine("row opened Sunset"));
    Window box = 0;
    ASSERT_TRUE(poll([&] { return (box = findViewable("Picture")) != 0; })) << "no message box";
    const demo::Box placed = placeOf(box);
    testsupport::clickAt(placed.x + placed.width / 2, placed.y + placed.height - kBoxButtonRise);
    EXPECT_TRUE(program->waitForLine("message OK"));

    // "Help", "About…": the box, closed with Return.
    chooseFromMenu(kHelpMenuX, 12);
    ASSERT_TRUE(program->waitForLine("menu About\u2026"));
    ASSERT_TRUE(poll([&] { return (box = findViewable("About Toolkit demo")) != 0; })) << "no about box";
    screenshot(DefaultRootWindow(display), "toolkit_demo_about.png");
    testsupport::pressKeysym(XK_Return);
    EXPECT_TRUE(program->waitForLine("message OK"));

    // "File", "Exit": the program ends with status 0.
    chooseFromMenu(kFileMenuX, 40);
    EXPECT_TRUE(program->waitForLine("menu Exit"));
    ASSERT_TRUE(program->waitForEnd(std::chrono::seconds(5)));
    EXPECT_EQ(program->exitStatus(), 0);
}

// Drags of a table row onto the canvas, inside the program.
TEST_F(DemoDriver, ARowDraggedOntoTheCanvas)
{
    clickInto(layout.name);
    testsupport::typeAscii("Sunset");
    clickInto(layout.add);
    ASSERT_TRUE(program->waitForLine("row added Sunset 2024-03-01 Fade"));
    const int rowX = screenX(layout.table, 50);
    const int rowY = rowCentreY(2);
    const demo::Box canvas = page();
    const int dropX = screenX(canvas, canvas.width / 3);
    const int dropY = screenY(canvas, canvas.height / 3);
    // The table sees a move of its own first (moves the program has not
    // taken yet are merged into one), then the pointer goes to the canvas.
    bool dragged = false;
    auto dragRow = [&](const std::function<void()>& beforeRelease) {
        // A press on the row within the double-click time of the last one
        // would open the row instead: the time is the program's, not a wait
        // for it.
        if (dragged) {
            std::this_thread::sleep_for(kDoubleClickGap);
        }
        dragged = true;
        testsupport::pointerTo(rowX, rowY);
        testsupport::buttonDown(1);
        const auto deadline = Clock::now() + kPatience;
        for (int i = 0; Clock::now() < deadline; ++i) {
            testsupport::pointerTo(rowX + 6 + i % 2, rowY);
            if (program->waitFor([](const std::string& line) { return line.rfind("drag started", 0) == 0; },
                                 std::chrono::milliseconds(100))) {
                break;
            }
        }
        for (int i = 1; i <= 8; ++i) {
            testsupport::pointerTo(rowX + (dropX - rowX) * i / 8, rowY + (dropY - rowY) * i / 8);
        }
        beforeRelease();
        testsupport::buttonUp(1);
    };

    // With Ctrl held: a copy. (The press selects the row; a click before it
    // would make a double click.)
    dragRow([] { testsupport::keysymDown(XK_Control_L); });
    testsupport::keysymUp(XK_Control_L);
    const std::optional<std::string> first = program->waitFor([](const std::string& line) {
        return line == "drag unavailable" || line.rfind("drop ", 0) == 0 ||
               line.rfind("drag finished", 0) == 0;
    });
    ASSERT_TRUE(first.has_value()) << "the drag neither started nor was refused";
    if (*first == "drag unavailable") {
        GTEST_SKIP() << "the window system offers no drag-and-drop operation";
    }
    EXPECT_EQ(*first, "drop copy Sunset");
    EXPECT_TRUE(program->waitForLine("drag finished 1"));

    // Without keys: a move; the name is on the canvas.
    dragRow([] {});
    EXPECT_TRUE(program->waitForLine("drop move Sunset"));
    EXPECT_TRUE(program->waitForLine("drag finished 2"));
    screenshot(frame, "toolkit_demo_canvas.png");

    // Escape ends a drag without a drop.
    dragRow([] { testsupport::pressKeysym(XK_Escape); });
    EXPECT_TRUE(program->waitForLine("drag finished 0"));
}

// A window of another program (GTK, here in the driver) that offers a file
// to drag.
struct FileSource {
    std::string uri;
    GdkDragContext* drag = nullptr;
    bool ended = false;
};

void offerFile(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer user)
{
    auto* source = static_cast<FileSource*>(user);
    gchar* uris[] = {source->uri.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

TEST_F(DemoDriver, AFileDraggedFromAnotherProgram)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    testsupport::TempDir folder;
    const std::string path = folder.write("Lighthouse.jpg", "not really a picture");
    FileSource source;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    ASSERT_NE(uri, nullptr);
    source.uri = uri;
    g_free(uri);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Velmora files");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 60);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("Lighthouse.jpg"));
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(box);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(offerFile), &source);
    g_signal_connect(box, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer user) {
                         static_cast<FileSource*>(user)->drag = context;
                     }),
                     &source);
    g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer user) {
                         static_cast<FileSource*>(user)->drag = nullptr;
                         static_cast<FileSource*>(user)->ended = true;
                     }),
                     &source);
    gtk_widget_show_all(window);
    // GTK runs on this thread: its loop turns while the driver waits.
    auto turning = [&](const std::function<bool()>& holds) {
        return poll([&] {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return holds();
        });
    };
    Window gtkWindow = 0;
    ASSERT_TRUE(turning([&] { return (gtkWindow = findViewable("Velmora files")) != 0; }));
    const demo::Box from = placeOf(gtkWindow);

    const demo::Box canvas = page();
    const int dropX = screenX(canvas, canvas.width / 3);
    const int dropY = screenY(canvas, canvas.height / 3);
    const int startX = from.x + from.width / 2;
    const int startY = from.y + from.height / 2;
    testsupport::pointerTo(startX, startY);
    testsupport::buttonDown(1);
    int step = 0;
    EXPECT_TRUE(turning([&] {
        testsupport::pointerTo(startX + 4 + 2 * (++step % 8), startY);
        return source.drag != nullptr;
    })) << "GTK did not begin the drag";
    for (int i = 1; i <= 8; ++i) {
        testsupport::pointerTo(startX + (dropX - startX) * i / 8, startY + (dropY - startY) * i / 8);
        turning([] { return true; });
    }
    // Over the canvas until the program accepts the file.
    step = 0;
    EXPECT_TRUE(turning([&] {
        testsupport::pointerTo(dropX + 3 * (++step % 2), dropY);
        return source.drag && gdk_drag_context_get_selected_action(source.drag) != 0;
    })) << "the program did not accept the file";
    testsupport::buttonUp(1);
    std::optional<std::string> dropped;
    EXPECT_TRUE(turning([&] {
        if (!dropped) {
            dropped = program->waitFor(
                [](const std::string& line) {
                    return line.rfind("drop ", 0) == 0 && line.find("Lighthouse.jpg") != std::string::npos;
                },
                std::chrono::milliseconds(10));
        }
        return dropped.has_value() && source.ended;
    })) << "no drop of the file (the drag "
        << (source.ended ? "ended" : "goes on") << ")";
    screenshot(frame, "toolkit_demo_file_drop.png");
    gtk_widget_destroy(window);
    turning([] { return true; });
}

} // namespace
