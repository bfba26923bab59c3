#pragma once

// Another program's drag source for the drop tests: a GTK top-level window
// whose label drags one URI ("text/uri-list", copy only), and a drag of it
// by XTest. GTK must be initialised (gtk_init_check) on the calling thread.

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

// Runs GTK's loop and the caller's until the condition holds; false when it
// gave up.
using SpinLoops = std::function<bool(const std::function<bool()>& done)>;

class GtkDragSource {
public:
    // The window's top-left corner on the screen.
    GtkDragSource(std::string uri, int x, int y);
    ~GtkDragSource();
    GtkDragSource(const GtkDragSource&) = delete;
    GtkDragSource& operator=(const GtkDragSource&) = delete;

    // Shows the window; false when it did not become viewable.
    bool show(const SpinLoops& spin);
    // A press on the label, moves until GTK's drag begins, moves over
    // (x, y) until the drop side accepts, the release there; then spins
    // until `delivered` and until the drag has ended. False when the drag
    // did not begin or `delivered` never held.
    bool dragTo(int x, int y, const SpinLoops& spin, const std::function<bool()>& delivered);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace testsupport
