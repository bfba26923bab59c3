#pragma once

// What the track list box tells the main frame besides the row list box's
// listeners: the context menu's add and edit commands and a click on the
// empty list. Not owned by the list box.

namespace halv {

class CTrackListBox;

class ITracklistBoxMenuListener {
public:
    // Add files at the time.
    virtual void onAdd(double time) = 0;
    // Edit the selected item.
    virtual void onEdit() = 0;

protected:
    ~ITracklistBoxMenuListener() = default;
};

class ITrackListBoxEmptyClickListener {
public:
    virtual void onEmptyClick(CTrackListBox* listBox) = 0;

protected:
    ~ITrackListBoxEmptyClickListener() = default;
};

} // namespace halv
