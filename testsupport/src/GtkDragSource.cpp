/*
 * Shows a GTK window that offers one URI as text/uri-list and drags it to a screen position with
 * pointer events sent through XTest. Signal handlers note the press and the running drag in State;
 * dragTo sends one step at a time and has the caller's `spin` wait until State shows that GTK has
 * caught up. show must succeed before dragTo, which needs the box's window.
 */
#include "testsupport/GtkDragSource.h"

#include "testsupport/XTestInput.h"

#include <gtk/gtk.h>

namespace testsupport {

// The handlers hold raw pointers to this object and to the buffer of `uri`, so it stays at one
// heap address and `uri` must not change once they are connected.
struct GtkDragSource::State {
    std::string uri;
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
    bool pressed = false;
    GdkDragContext* drag = nullptr;
};

namespace {

void dataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri)
{
    gchar* uris[] = {static_cast<gchar*>(uri), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

} // namespace

GtkDragSource::GtkDragSource(std::string uri, int x, int y) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.uri = std::move(uri);
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(s.window), x, y);
    gtk_window_set_default_size(GTK_WINDOW(s.window), 200, 200);
    // A label has no input window of its own; the event box around it receives the button events.
    s.box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(s.box), gtk_label_new("a file"));
    gtk_container_add(GTK_CONTAINER(s.window), s.box);
    GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(s.box, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
    g_signal_connect(s.box, "drag-data-get", G_CALLBACK(dataGet), s.uri.data());
    g_signal_connect(s.box, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer state) {
                         static_cast<State*>(state)->pressed = true;
                         // FALSE lets the press go on to GTK's other handlers, which start the
                         // drag.
                         return FALSE;
                     }),
                     &s);
    g_signal_connect(s.box, "drag-begin",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer state) {
                         static_cast<State*>(state)->drag = context;
                     }),
                     &s);
    g_signal_connect(s.box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer state) {
                         static_cast<State*>(state)->drag = nullptr;
                     }),
                     &s);
}

GtkDragSource::~GtkDragSource()
{
    gtk_widget_destroy(m_state->window);
    // Handles what the destruction queued while State still exists.
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

bool GtkDragSource::show(const SpinLoops& spin)
{
    gtk_widget_show_all(m_state->window);
    return spin([this] {
        GdkWindow* g = gtk_widget_get_window(m_state->box);
        return g && gdk_window_is_viewable(g);
    });
}

bool GtkDragSource::dragTo(int x, int y, const SpinLoops& spin, const std::function<bool()>& delivered)
{
    State& s = *m_state;
    int fromX = 0;
    int fromY = 0;
    gdk_window_get_origin(gtk_widget_get_window(s.box), &fromX, &fromY);
    // Presses 50 pixels inside the box, away from its edges.
    fromX += 50;
    fromY += 50;
    s.pressed = false;
    pointerTo(fromX, fromY);
    buttonDown(1);
    spin([&] { return s.pressed; });
    // GTK starts a drag only after the pointer has moved past a threshold with the button down, so
    // it moves left 10 pixels at a time, at most 60, until drag-begin is seen.
    for (int step = 1; step <= 6 && !s.drag; ++step) {
        pointerTo(fromX - 10 * step, fromY);
        spin([&] { return s.drag != nullptr; });
    }
    if (!s.drag) {
        buttonUp(1);
        return false;
    }
    // Moves to x, x + 5 and x + 10, so the target gets several motions to answer; a non-zero
    // action means that it accepts the drop. The release follows even without one.
    for (int step = 0; step < 3; ++step) {
        pointerTo(x + step * 5, y);
        spin([&] { return s.drag && gdk_drag_context_get_selected_action(s.drag) != 0; });
    }
    buttonUp(1);
    const bool met = spin(delivered);
    // Waits for drag-end too, whatever `delivered` said, so that this drag is over before the
    // next.
    spin([&] { return s.drag == nullptr; });
    return met;
}

} // namespace testsupport
