// Drag steps of the graphic editor against a plain full repaint, on two
// cores, in a 1280 x 800 editor with rulers and status line over a page of
// 1920 x 1080 with 50 elements (a background picture, 14 pictures of
// 1200 x 800, 20 three-line texts, 10 shapes, 5 tables), 5 of them
// selected. Each drag (move with Alt, corner resize, rotate with Shift)
// runs its steps through the real path: the handle's or element's
// controller, beginDrag, pointer positions from the replaceable source,
// feedDrag, the step ending when Update() has painted. The peer is the same
// document repainted whole (Refresh(); Update();) as often, also with the
// rulers painted afresh each time instead of kept. Then the
// context menu built for the same selection with 20 screen controls, with the
// installed skin's icons as the program shows them, against one plain
// repaint timed in rounds beside it; again with Shift held (the Arrange
// submenu included). Beside each, in the same rounds, the floor: the same
// menu's shape (walked once in the built menu, untimed) replayed with plain
// GTK calls, icons as pixbufs loaded before timing.
// Needs a display.
//
//   editor_drag_bench [--quick]   (300 steps each; --quick 60)

#include "BenchToolkit.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/GraphicHandles.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace graphics;
using namespace graphics::components;
using Clock = std::chrono::steady_clock;

// The first two cores the process may use (as under taskset -c 0,1).
void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return;
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    sched_setaffinity(0, sizeof two, &two);
}

wxPoint g_pointer;
wxPoint pointer()
{
    return g_pointer;
}

int g_heldKey = 0;
bool heldKey(int code)
{
    return code == g_heldKey;
}

wxBitmap picture(int w, int h, unsigned char seed)
{
    wxImage image(w, h);
    unsigned char* data = image.GetData();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = data + (std::size_t(y) * w + x) * 3;
            p[0] = static_cast<unsigned char>(x + seed);
            p[1] = static_cast<unsigned char>(y * 2 + seed);
            p[2] = static_cast<unsigned char>((x ^ y) + seed);
        }
    }
    return wxBitmap(image);
}

orvo::P<CGraphicDocument> makePage(std::vector<orvo::P<CGraphicElement>>& selected)
{
    orvo::P<CGraphicDocument> page = CGraphicDocument::create();
    page->setContentBox(CDoubleRect(0, 0, 1920, 1080));
    auto add = [&page](const orvo::P<CGraphicElement>& element, const CDoubleRect& r) {
        element->setSize(r.width, r.height);
        element->setCenter(r.x + r.width / 2, r.y + r.height / 2);
        element->setSelectable(true);
        page->addElement(element);
        return element;
    };
    orvo::P<CGraphicElement> background = CGraphicImage::create();
    static_cast<CGraphicImage*>(background.get())->setBitmap(picture(1920, 1080, 0));
    add(background, CDoubleRect(0, 0, 1920, 1080))->addTag("background");
    for (int i = 0; i < 14; ++i) {
        orvo::P<CGraphicElement> image = CGraphicImage::create();
        static_cast<CGraphicImage*>(image.get())
            ->setBitmap(picture(1200, 800, static_cast<unsigned char>(i * 17)));
        add(image, CDoubleRect(40 + (i % 7) * 250, 60 + (i / 7) * 480, 300, 200));
    }
    for (int i = 0; i < 20; ++i) {
        orvo::P<CGraphicElement> text = CGraphicText::create();
        static_cast<CGraphicText*>(text.get())
            ->setText(wxString::Format("Title %d\nsecond line\nthird line", i), true);
        add(text, CDoubleRect(60 + (i % 5) * 360, 320 + (i / 5) * 150, 300, 120));
    }
    for (int i = 0; i < 10; ++i) {
        add(CGraphicRectangle::create(CDoubleRect(0, 0, 10, 10), *wxBLACK_PEN,
                                      wxBrush(wxColour(20 * i, 90, 160))),
            CDoubleRect(100 + i * 170, 940, 120, 80));
    }
    for (int i = 0; i < 5; ++i) {
        orvo::P<CGraphicTable> table = orvo::createObject<CGraphicTable>();
        table->setRowColumnCount(3, 3);
        add(table, CDoubleRect(200 + i * 320, 780, 240, 120));
    }
    for (int i = 0; i < 5; ++i) {
        selected.push_back(page->getElement(1 + i));
    }
    return page;
}

// A built menu's shape: what the plain GTK floor replays.
struct MenuShape {
    enum class Kind { Separator, Normal, Check, Sub };
    struct Entry {
        Kind kind = Kind::Normal;
        std::string label; // GTK mnemonics
        guint key = 0;
        GdkModifierType modifiers = GdkModifierType(0);
        GdkPixbuf* pixbuf = nullptr; // owned
        std::unique_ptr<MenuShape> sub;
    };
    std::vector<Entry> entries;

    MenuShape() = default;
    MenuShape(const MenuShape&) = delete;
    MenuShape& operator=(const MenuShape&) = delete;
    ~MenuShape()
    {
        for (Entry& entry : entries) {
            if (entry.pixbuf) {
                g_object_unref(entry.pixbuf);
            }
        }
    }
};

// "&Send to back" as GTK writes it: "_Send to back".
std::string gtkMnemonics(const wxString& label)
{
    std::string out;
    const std::string text = label.utf8_string();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += "__";
        } else if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// "Ctrl+X" as GTK's accelerator syntax, parsed.
void gtkAccelerator(const wxString& text, guint& key, GdkModifierType& modifiers)
{
    std::string parsed;
    wxString rest = text;
    const struct {
        const char* ours;
        const char* gtk;
    } prefixes[] = {{"Ctrl+", "<Control>"}, {"Shift+", "<Shift>"}, {"Alt+", "<Alt>"}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& prefix : prefixes) {
            if (rest.StartsWith(prefix.ours, &rest)) {
                parsed += prefix.gtk;
                found = true;
            }
        }
    }
    parsed += (rest.length() == 1 ? rest.Lower() : rest).utf8_string();
    gtk_accelerator_parse(parsed.c_str(), &key, &modifiers);
}

std::unique_ptr<MenuShape> shapeOf(wxMenu* menu)
{
    auto shape = std::make_unique<MenuShape>();
    for (wxMenuItem* item : menu->GetMenuItems()) {
        MenuShape::Entry& entry = shape->entries.emplace_back();
        if (item->IsSeparator()) {
            entry.kind = MenuShape::Kind::Separator;
            continue;
        }
        const wxString label = item->GetItemLabel();
        entry.label = gtkMnemonics(label.BeforeFirst('\t'));
        if (label.Find('\t') != wxNOT_FOUND) {
            gtkAccelerator(label.AfterFirst('\t'), entry.key, entry.modifiers);
        }
        const wxBitmap bitmap = item->GetBitmap();
        if (bitmap.IsOk()) {
            entry.pixbuf = static_cast<GdkPixbuf*>(g_object_ref(bitmap.GetPixbuf()));
        }
        if (item->IsSubMenu()) {
            entry.kind = MenuShape::Kind::Sub;
            entry.sub = shapeOf(item->GetSubMenu());
        } else if (item->IsCheckable()) {
            entry.kind = MenuShape::Kind::Check;
        }
    }
    return shape;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
// The shape's items into the menu: the pixbuf as image, the visible
// accelerator, the label set with its mnemonic on the item's own label (a
// quarter cheaper than the _with_mnemonic constructors, which go through
// properties).
void fillGtkMenu(GtkWidget* menu, GtkAccelGroup* accelerators, const MenuShape& shape)
{
    for (const MenuShape::Entry& entry : shape.entries) {
        GtkWidget* item = nullptr;
        switch (entry.kind) {
        case MenuShape::Kind::Separator:
            item = gtk_separator_menu_item_new();
            break;
        case MenuShape::Kind::Check:
            item = gtk_check_menu_item_new_with_label("");
            break;
        case MenuShape::Kind::Normal:
        case MenuShape::Kind::Sub:
            if (entry.pixbuf) {
                item = gtk_image_menu_item_new_with_label("");
                gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item),
                                              gtk_image_new_from_pixbuf(entry.pixbuf));
            } else {
                item = gtk_menu_item_new_with_label("");
            }
            break;
        }
        if (entry.kind != MenuShape::Kind::Separator) {
            gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))),
                                             entry.label.c_str());
        }
        if (entry.key) {
            gtk_widget_add_accelerator(item, "activate", accelerators, entry.key, entry.modifiers,
                                       GTK_ACCEL_VISIBLE);
        }
        if (entry.sub) {
            GtkWidget* sub = gtk_menu_new();
            GtkAccelGroup* subAccelerators = gtk_accel_group_new();
            gtk_menu_set_accel_group(GTK_MENU(sub), subAccelerators);
            fillGtkMenu(sub, subAccelerators, *entry.sub);
            g_object_unref(subAccelerators);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        gtk_widget_show(item);
    }
}
G_GNUC_END_IGNORE_DEPRECATIONS

// A top-level menu as the caller makes it before the build.
struct GtkMenuHolder {
    GtkWidget* menu = nullptr;
    GtkAccelGroup* accelerators = nullptr;
    GtkMenuHolder() : menu(gtk_menu_new()), accelerators(gtk_accel_group_new())
    {
        g_object_ref_sink(menu);
        gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
    }
    GtkMenuHolder(const GtkMenuHolder&) = delete;
    GtkMenuHolder& operator=(const GtkMenuHolder&) = delete;
    ~GtkMenuHolder()
    {
        gtk_widget_destroy(menu);
        g_object_unref(menu);
        g_object_unref(accelerators);
    }
};

double runDrag(CEditor* editor, CGraphicControl* handle, const wxPoint& start, int steps, int key,
               const std::function<wxPoint(double)>& path)
{
    g_heldKey = key;
    g_pointer = editor->ClientToScreen(start);
    orvo::P<CDragInfos> infos = editor->createSelectionDragInfos();
    orvo::P<CDragController> controller =
        handle->createDragController(infos.get(), start.x, start.y, editor->getTransform());
    editor->beginDrag(controller.get(), start.x, start.y);
    editor->getDragTimer()->Stop();
    const auto begin = Clock::now();
    for (int i = 1; i <= steps; ++i) {
        g_pointer = editor->ClientToScreen(path(double(i) / steps));
        editor->feedDrag();
        editor->Update();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / steps;
    editor->endDrag(true);
    g_heldKey = 0;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int steps = quick ? 60 : 300;
    pinToTwoCores();
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    wxInitAllImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "editor_drag_bench", wxPoint(0, 0), wxSize(1300, 860));
    auto* editor = new CEditor(frame, wxID_ANY, wxPoint(0, 0), wxSize(1280, 800));
    frame->Show();
    editor->setShowRulers(true);
    std::vector<orvo::P<CGraphicElement>> selected;
    orvo::P<CGraphicDocument> page = makePage(selected);
    editor->setDocument(page.get());
    for (const auto& element : selected) {
        editor->select(element.get(), false);
    }
    editor->rebuildHandles();
    setMousePositionSource(pointer);
    setKeyStateSource(heldKey);
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
    }
    editor->Refresh();
    editor->Update();

    const auto repaints = [&] {
        const auto begin = Clock::now();
        for (int i = 0; i < steps; ++i) {
            editor->Refresh();
            editor->Update();
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / steps;
    };
    const double redraw = repaints();
    // The same repaint with the rulers painted afresh each time.
    editor->setRulerCacheEnabled(false);
    const double fresh = repaints();
    editor->setRulerCacheEnabled(true);
    std::printf("repaint rulers_kept_ms %.3f rulers_fresh_ms %.3f ratio %.3f\n", redraw, fresh,
                redraw / fresh);

    auto screenOf = [editor](const CDoublePoint& p) {
        const CDoublePoint s = editor->documentToScreen(p);
        return wxPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    };
    const CDoubleRect bounds = editor->getSelectionBounds();
    const wxPoint centre = screenOf(bounds.getCenter());
    const wxPoint corner = screenOf(CDoublePoint(bounds.x + bounds.width, bounds.y + bounds.height));
    const double move =
        runDrag(editor, editor->getMoveResizeHandle(4), centre, steps, WXK_ALT,
                [&](double t) { return centre + wxPoint(int(200 * t), int(80 * std::sin(t * 6))); });
    const double resize = runDrag(editor, editor->getMoveResizeHandle(2), corner, steps, 0,
                                  [&](double t) { return corner + wxPoint(int(120 * t), int(60 * t)); });
    const CDoublePoint rotateAt = editor->getRotateHandle()->getCenter();
    const wxPoint rotateStart = screenOf(rotateAt);
    const double radius = std::hypot(rotateStart.x - centre.x, rotateStart.y - centre.y);
    const double rotate =
        runDrag(editor, editor->getRotateHandle(), rotateStart, steps, WXK_SHIFT, [&](double t) {
            return centre + wxPoint(int(radius * std::cos(t * 3)), int(radius * std::sin(t * 3)));
        });
    const struct {
        const char* name;
        double ms;
    } drags[] = {{"move", move}, {"resize", resize}, {"rotate", rotate}};
    for (const auto& drag : drags) {
        std::printf("drag %s step_ms %.3f redraw_ms %.3f ratio %.3f display_ratio %.3f\n", drag.name, drag.ms,
                    redraw, drag.ms / redraw, drag.ms / 16.7);
    }

    orvo::P<CGraphicControls> controls = CGraphicControls::create();
    for (int i = 0; i < 20; ++i) {
        orvo::P<CGraphicHotspot> spot =
            orvo::createObject<CGraphicHotspot>(CDoubleRect(90.0 * i, 50.0 * (i % 4), 160, 120));
        spot->setName(wxString::Format("Control %d", i + 1));
        spot->addTag(wxString::Format("control-%d", i + 1));
        controls->addControl(spot.get());
    }
    // The program's menus show the skin's icons.
    CSkinManager::getInstance()->setArtFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
    // The build alone, in rounds beside the peer: each round repaints the page
    // as the peer did (without the screen controls, which the editor draws)
    // and then builds menus that were made before and are destroyed after the
    // timed calls (destroying belongs to the right-click handler). Summed
    // over the rounds, a load that changes during the run weighs on both.
    // Before each timed part the X server finishes what it was sent, as it
    // has when a user right-clicks an idle editor: the build's one round trip
    // would otherwise wait for the repaints drawn just before it.
    const int rounds = 10;
    const int menusPerRound = quick ? 5 : 20;
    const int repaintsPerRound = steps / rounds;
    struct Timing {
        double build;
        double redraw;
        double floor;
    };
    const auto buildMenus = [&](int key, std::size_t& items) {
        double buildMs = 0;
        double redrawMs = 0;
        double floorMs = 0;
        editor->setControls(controls.get());
        g_heldKey = key;
        std::unique_ptr<MenuShape> shape;
        {
            wxLogNull quiet;
            wxMenu sample;
            editor->showContextMenu(&sample, 400, 300, true);
            shape = shapeOf(&sample);
        }
        g_heldKey = 0;
        for (int round = 0; round < rounds; ++round) {
            editor->setControls(nullptr);
            gdk_display_sync(gdk_display_get_default());
            const auto painting = Clock::now();
            for (int i = 0; i < repaintsPerRound; ++i) {
                editor->Refresh();
                editor->Update();
            }
            redrawMs += std::chrono::duration<double, std::milli>(Clock::now() - painting).count();
            editor->setControls(controls.get());
            g_heldKey = key;
            std::vector<std::unique_ptr<wxMenu>> built(menusPerRound);
            for (auto& menu : built) {
                menu = std::make_unique<wxMenu>();
            }
            wxLogNull quiet;
            gdk_display_sync(gdk_display_get_default());
            const auto building = Clock::now();
            for (auto& menu : built) {
                editor->showContextMenu(menu.get(), 400, 300, true);
            }
            buildMs += std::chrono::duration<double, std::milli>(Clock::now() - building).count();
            items = built.front()->GetMenuItemCount();
            g_heldKey = 0;
            built.clear();
            std::vector<std::unique_ptr<GtkMenuHolder>> plain(menusPerRound);
            for (auto& holder : plain) {
                holder = std::make_unique<GtkMenuHolder>();
            }
            gdk_display_sync(gdk_display_get_default());
            const auto flooring = Clock::now();
            for (auto& holder : plain) {
                fillGtkMenu(holder->menu, holder->accelerators, *shape);
            }
            floorMs += std::chrono::duration<double, std::milli>(Clock::now() - flooring).count();
        }
        return Timing{buildMs / (rounds * menusPerRound), redrawMs / (rounds * repaintsPerRound),
                      floorMs / (rounds * menusPerRound)};
    };
    std::size_t items = 0;
    const Timing menu = buildMenus(0, items);
    std::printf("menu build_ms %.3f redraw_ms %.3f ratio %.3f (aim 0.05; %zu items)\n", menu.build,
                menu.redraw, menu.build / menu.redraw, items);
    std::printf(
        "menu_gtk_floor build_ms %.3f redraw_ms %.3f ratio %.3f (the same items with plain GTK calls)\n",
        menu.floor, menu.redraw, menu.floor / menu.redraw);
    // With Shift held the Arrange submenu offers every control six times.
    const Timing arrange = buildMenus(WXK_SHIFT, items);
    std::printf("menu_arrange build_ms %.3f redraw_ms %.3f ratio %.3f (%zu items, %zu arrange entries)\n",
                arrange.build, arrange.redraw, arrange.build / arrange.redraw, items,
                editor->getArrangeEntries().size());
    std::printf(
        "menu_arrange_gtk_floor build_ms %.3f redraw_ms %.3f ratio %.3f (the same items with plain GTK "
        "calls)\n",
        arrange.floor, arrange.redraw, arrange.floor / arrange.redraw);
    std::printf("elements %d\n", page->getElementCount());
    setMousePositionSource(nullptr);
    setKeyStateSource(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
    wxEntryCleanup();
    return 0;
}
