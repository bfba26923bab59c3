// The toolkit demo driven as a user would: the program runs on the test's
// display with --log, the driver moves the pointer and types through XTest
// only, and judges by the program's log lines and the pixels on the screen.

#include "DemoLayout.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/XTestInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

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

// The frame's non-client metrics of the window-system stand-in: a sizing
// frame, the caption and a one-line menu bar above the client area.
constexpr int kSizeFrame = 4;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;
// The tab control's page inset and its row of tabs.
constexpr int kTabInset = 4;

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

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
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& passes)
    {
        std::unique_lock lock(m_mutex);
        const auto deadline = Clock::now() + kPatience;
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
    // A line that starts with the text.
    std::optional<std::string> waitForPrefix(const std::string& prefix)
    {
        return waitFor([&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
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
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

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

TEST_F(DemoDriver, TheFrameAsStarted)
{
    EXPECT_EQ(frameWidth, demo::kFrameWidth);
    EXPECT_EQ(frameHeight, demo::kFrameHeight);
    EXPECT_FALSE(testsupport::grabXWindow(frame, "toolkit_demo.png").empty());
}

} // namespace
