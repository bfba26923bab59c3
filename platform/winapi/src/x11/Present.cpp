// Presentation: the damaged rectangles of a top-level window's surface go to
// its X window, through MIT-SHM where the server allows it, else XPutImage
// in strips of at most 4 MiB. Surface pixels are BGRX bytes, which is what a
// 24-bit TrueColor visual with 32-bit pixels takes on a little-endian client.

#include "user32/WindowManager.h"
#include "x11/X11Backend.h"

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace winapi::x11::detail {
namespace {

// Bounds the pixel buffer that present allocates for one XPutImage. A row 1920 pixels wide takes
// 7680 bytes, so a strip holds 4194304 / 7680 = 546 rows.
constexpr std::size_t kStripBytes = 4u << 20;

// The visual takes the surface's bytes as they are.
bool directFormat(Display* display, Visual* visual, int depth)
{
    // These masks keep blue in the lowest byte, so pixel 0x00112233 travels as bytes 33 22 11 00.
    // If one test fails, present converts pixel by pixel and makes no shared image.
    return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF && ImageByteOrder(display) == LSBFirst;
}

// Merges overlapping rectangles: a region's rectangles never overlap, but
// many thin bands of one area are sent as their bounding box when that costs
// little more.
std::vector<RECT> presentRects(const Rgn& damage)
{
    std::vector<RECT> rects = damage.rects();
    if (rects.size() <= 1)
        return rects;
    RECT box = rects.front();
    long long area = 0;
    for (const RECT& r : rects) {
        box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        // Widened before multiplying, so that the sum of large rectangles does not overflow.
        area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    }
    const long long boxArea = static_cast<long long>(box.right - box.left) * (box.bottom - box.top);
    // Twenty bands of 100 x 2 cover 4000 pixels: a box of 100 x 80 has 8000 and replaces them, but
    // one of 100 x 81 has 8100 and the bands stay separate.
    if (rects.size() > 16 && boxArea <= area * 2)
        return {box};
    return rects;
}

} // namespace

// Undoes the shared-memory set-up and resets the record, so that present can make a new image
// later. It also serves a half-made set-up: shmAttached is still false then, so no detach is sent
// to the server.
void Backend::dropShm(TopLevel& top)
{
    if (!top.shmImage)
        return;
    if (top.shmAttached && !lost) {
        XShmDetach(display, &top.shm);
        // The server has handled the detach before the client gives up its own mapping.
        XSync(display, False);
    }
    // shmat reports failure as -1 and an unused record holds null; neither is a mapping to
    // release.
    if (top.shm.shmaddr && top.shm.shmaddr != reinterpret_cast<char*>(-1))
        ::shmdt(top.shm.shmaddr);
    // The image must not keep a pointer to memory that has just been unmapped.
    top.shmImage->data = nullptr;
    XDestroyImage(top.shmImage);
    top.shmImage = nullptr;
    top.shm = XShmSegmentInfo{};
    top.shmAttached = false;
}

void Backend::presentAll()
{
    for (auto& [hwnd, top] : tops) {
        // Checked before takeDamage, so the damage of an unmapped window stays in its surface. The
        // lost flag is read again for each window, as the connection can drop midway.
        if (!top.mapped || lost)
            continue;
        std::shared_ptr<Surface> surface;
        RECT part{};
        if (!winapi::detail::windowSurfacePart(hwnd, surface, part) || !surface)
            continue;
        Rgn damage = surface->takeDamage();
        present(top, damage);
    }
}

void Backend::windowUpdated(HWND window)
{
    if (!usable())
        return;
    TopLevel* top = find(window);
    std::shared_ptr<Surface> surface;
    RECT part{};
    if (!top || !top->mapped || !winapi::detail::windowSurfacePart(window, surface, part) || !surface)
        return;
    present(*top, surface->takeDamage());
    XFlush(display);
}

// Copies surface rectangles to the same coordinates in the X window. The shared image is used only
// while its size equals the surface's; otherwise the strip loop at the end sends everything.
void Backend::present(TopLevel& top, const Rgn& rects)
{
    std::shared_ptr<Surface> surface;
    RECT part{};
    if (!winapi::detail::windowSurfacePart(top.hwnd, surface, part) || !surface)
        return;
    const int width = surface->width();
    const int height = surface->height();
    const std::vector<RECT> list = presentRects(rects);
    if (list.empty())
        return;
    // One context, made on first use, serves all windows: it is created for the root, whose depth
    // ensure gives them.
    if (!gc)
        gc = XCreateGC(display, root, 0, nullptr);
    const bool direct = directFormat(display, visual, depth);

    // MIT-SHM: one segment of the surface's size per window, attached once;
    // a failed attach (a remote server, no rights) turns it off for good.
    if (direct && hasShm && !top.shmImage) {
        top.shmImage = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                       &top.shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (top.shmImage) {
            // The image's own row length counts, since Xlib chooses it.
            const std::size_t bytes = static_cast<std::size_t>(top.shmImage->bytes_per_line) * height;
            top.shm.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            top.shm.shmaddr = top.shm.shmid >= 0 ? static_cast<char*>(::shmat(top.shm.shmid, nullptr, 0))
                                                 : reinterpret_cast<char*>(-1);
            if (top.shm.shmaddr == reinterpret_cast<char*>(-1)) {
                // The segment exists but nothing is attached to it, so it must be removed here or
                // it would outlive the process.
                if (top.shm.shmid >= 0)
                    ::shmctl(top.shm.shmid, IPC_RMID, nullptr);
                top.shm.shmaddr = nullptr;
                dropShm(top);
                hasShm = false;
                logOnce("shm", "no shared memory for the display; pictures go by XPutImage");
            } else {
                top.shm.readOnly = True;
                top.shmImage->data = top.shm.shmaddr;
                // A refused attach comes back later as an X error, not as a return value. XSync
                // brings it in, and a changed error count reveals it.
                const int before = errorCount();
                XShmAttach(display, &top.shm);
                XSync(display, False);
                ::shmctl(top.shm.shmid, IPC_RMID, nullptr); // goes with its last detach
                if (errorCount() != before) {
                    dropShm(top);
                    hasShm = false;
                    logOnce("shm attach", "the X server refused the shared memory; pictures go by XPutImage");
                } else {
                    top.shmAttached = true;
                }
            }
        }
    }
    if (top.shmImage && top.shmAttached && top.shmImage->width == width && top.shmImage->height == height) {
        for (const RECT& r : list) {
            // Image and surface share one layout, so the offsets agree: r.left = 10 starts 40
            // bytes into the row.
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(top.shmImage->data +
                                static_cast<std::ptrdiff_t>(top.shmImage->bytes_per_line) * y +
                                static_cast<std::ptrdiff_t>(r.left) * 4,
                            surface->row(y) + r.left, static_cast<std::size_t>(r.right - r.left) * 4);
            XShmPutImage(display, top.xid, gc, top.shmImage, r.left, r.top, r.left, r.top,
                         static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top),
                         False);
        }
        // The server reads the segment later: it is written again only after this.
        XSync(display, False);
        return;
    }

    for (const RECT& r : list) {
        const int w = r.right - r.left;
        // At least one row, or the loop would not advance when a single row exceeds the limit.
        // With w = 1920, 1080 rows go as strips of 546 and 534.
        const int rowsPerStrip =
            std::max(1, static_cast<int>(kStripBytes / (static_cast<std::size_t>(w) * 4)));
        for (int y0 = r.top; y0 < r.bottom; y0 += rowsPerStrip) {
            const int h = std::min(rowsPerStrip, static_cast<int>(r.bottom - y0));
            std::vector<char> pixels(static_cast<std::size_t>(w) * 4 * h);
            // The image borrows the vector's buffer. Rows lie w * 4 bytes apart even where the
            // visual's pixels are smaller, which leaves room enough for XPutPixel.
            XImage* image =
                XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels.data(),
                             static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
            if (!image)
                return;
            for (int y = 0; y < h; ++y) {
                const std::uint32_t* from = surface->row(y0 + y) + r.left;
                if (direct) {
                    std::memcpy(pixels.data() + static_cast<std::ptrdiff_t>(y) * w * 4, from,
                                static_cast<std::size_t>(w) * 4);
                } else {
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t p = from[x];
                        // Scales an 8-bit value to the mask's width and moves it into place. Mask
                        // 0xF800 ends as 0x1F with shift 11, so 255 gives 31 << 11 = 0xF800 and
                        // 128 gives 15 << 11 = 0x7800.
                        auto channel = [](std::uint32_t v, unsigned long mask) {
                            // A zero mask has no set bit that could end the loop below.
                            if (!mask)
                                return 0ul;
                            int shift = 0;
                            while (!(mask & 1)) {
                                mask >>= 1;
                                ++shift;
                            }
                            return ((v * mask) / 255) << shift;
                        };
                        XPutPixel(image, x, y,
                                  channel((p >> 16) & 0xFF, visual->red_mask) |
                                      channel((p >> 8) & 0xFF, visual->green_mask) |
                                      channel(p & 0xFF, visual->blue_mask));
                    }
                }
            }
            XPutImage(display, top.xid, gc, image, 0, 0, r.left, y0, static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
            // XDestroyImage would otherwise free the vector's memory.
            image->data = nullptr; // ours
            XDestroyImage(image);
        }
    }
}

} // namespace winapi::x11::detail
