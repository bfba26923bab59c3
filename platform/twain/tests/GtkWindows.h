#pragma once

// Finding the source manager's GTK windows and their widgets by name, and
// grabbing them, for the tests that drive them (header only).

#include <gtk/gtk.h>

#include <cstring>
#include <string>

namespace twaintest {

inline GtkWidget* findNamed(GtkWidget* widget, const char* name)
{
    if (std::strcmp(gtk_widget_get_name(widget), name) == 0) {
        return widget;
    }
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c && !found; c = c->next) {
            found = findNamed(GTK_WIDGET(c->data), name);
        }
        g_list_free(children);
    }
    return found;
}

// The named widget in a shown top-level window, or null.
inline GtkWidget* findShown(const char* name)
{
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            found = findNamed(GTK_WIDGET(w->data), name);
        }
    }
    g_list_free(windows);
    return found;
}

// The widget's top-level window as a PNG at `path`; false when it cannot be
// grabbed or written.
inline bool saveWindowShot(GtkWidget* widget, const std::string& path)
{
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    if (!window) {
        return false;
    }
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    if (!shot) {
        return false;
    }
    const bool saved = gdk_pixbuf_savev(shot, path.c_str(), "png", nullptr, nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

} // namespace twaintest
