#pragma once

// The toolkit demo's frame: a window menu, a top row of a name field and
// buttons, a table of pictures, a tab view with a canvas and a page of value
// controls, and a status line. With a log, every user event writes one line
// to standard output.

#include "DemoCanvasPainter.h"
#include "orvo/gui/CCanvasWindow.h"
#include "orvo/gui/CControls.h"
#include "orvo/gui/CDropList.h"
#include "orvo/gui/CFrameWindow.h"
#include "orvo/gui/CMenus.h"
#include "orvo/gui/CTabView.h"
#include "orvo/gui/CTableView.h"
#include "orvo/gui/CValueControls.h"
#include "orvo/gui/DragDrop.h"
#include "orvo/gui/win32/CIcon.h"

#include <functional>
#include <string>
#include <vector>

namespace demo {

class CDemoFrame : public orvo::gui::CFrameWindow,
                   public virtual orvo::gui::IFrameWindowListener,
                   public virtual orvo::gui::IButtonListener,
                   public virtual orvo::gui::ITableViewRowClickListener,
                   public virtual orvo::gui::IMouseDragListener,
                   public virtual orvo::gui::IDateTimePickerDateTimeChangeListener,
                   public virtual orvo::gui::IDropListSelectionListener,
                   public virtual orvo::gui::IWindowVisibilityListener,
                   public virtual orvo::gui::IWindowRectListener {
public:
    using LogSink = std::function<void(const std::string& line)>;

    // log may be empty: nothing is written.
    CDemoFrame(orvo::gui::IWindowSystem* system, LogSink log);

    // Builds the windows and shows the frame centred on the screen.
    void open();
    // Takes the children and listeners out again; after the frame closed.
    void dispose() override;

    // The line logged and shown in the status field.
    void logEvent(const std::string& line);
    // The canvas shows the text (a dropped row or file names).
    void showDropped(const orvo::String& text);

    // IFrameWindowListener
    bool canClose(orvo::gui::IFrameWindow* frame) override;
    void onClose(orvo::gui::IFrameWindow* frame) override;
    // IButtonListener
    void onButtonClicked(orvo::gui::IButton* button) override;
    // ITableViewRowClickListener (double clicks)
    void rowClicked(orvo::gui::ITableView* table, orvo::gui::ITableViewRow* row) override;
    // IMouseDragListener (of the table)
    void dragStarted(orvo::gui::IMouseDragEvent* event) override;
    void dragMoved(orvo::gui::IMouseDragEvent*) override {}
    void dragEnded(orvo::gui::IMouseDragEvent*, bool) override {}
    // IDateTimePickerDateTimeChangeListener
    void onDateTimeChange(orvo::gui::IDateTimePicker* picker, bool isDate,
                          const orvo::DateParts& parts) override;
    // IDropListSelectionListener
    void selectionChanged(orvo::gui::IDropList* list, std::int32_t index) override;
    // IWindowVisibilityListener (of the pages)
    void visibilityChanged(orvo::gui::IWindow* window) override;
    // IWindowRectListener (of the frame)
    void windowRectChanged(orvo::gui::IWindow* window) override;

private:
    void buildMenu();
    void buildTopRow();
    void buildTable();
    void buildPages();
    void layOut();
    void setIcons();
    void addRow(const orvo::String& name, const orvo::String& date, const orvo::String& choice);
    void removeSelectedRow();
    std::int32_t selectedRow();
    void menuChosen(orvo::gui::IMenuItem* item);
    void sliderMoved(orvo::gui::ISliderBar* slider);
    void toggled(orvo::gui::IWindow* control);
    void addPicture();
    void showMessage(const orvo::String& title, const orvo::String& text);
    orvo::P<orvo::gui::CMenuItem> menuItem(const char16_t* text);
    template <class T> orvo::P<T> place(orvo::gui::IWindow* parent, orvo::P<T> window, const char16_t* text);

    orvo::P<orvo::gui::IWindowSystem> m_system;
    LogSink m_log;
    std::vector<orvo::P<orvo::gui::win32::CIcon>> m_icons;
    orvo::P<orvo::gui::CWindowMenu> m_menu;
    std::vector<orvo::P<orvo::gui::CMenuItem>> m_menuItems;
    orvo::P<orvo::gui::CTextField> m_label;
    orvo::P<orvo::gui::CEditField> m_name;
    orvo::P<orvo::gui::CButton> m_add;
    orvo::P<orvo::gui::CButton> m_remove;
    orvo::P<orvo::gui::CImageButton> m_play;
    orvo::P<orvo::gui::CTableView> m_table;
    orvo::P<orvo::gui::CTabView> m_tabs;
    orvo::P<orvo::gui::CCanvasWindow> m_canvas;
    orvo::P<CDemoCanvasPainter> m_painter;
    orvo::P<orvo::gui::CCanvasWindow> m_values;
    orvo::P<orvo::gui::CProgressBar> m_progress;
    orvo::P<orvo::gui::CSliderBar> m_slider;
    orvo::P<orvo::gui::CDateTimePicker> m_date;
    orvo::P<orvo::gui::CDateTimePicker> m_time;
    orvo::P<orvo::gui::CTextField> m_effectLabel;
    orvo::P<orvo::gui::CDropList> m_effect;
    orvo::P<orvo::gui::CCheckBox> m_loop;
    orvo::P<orvo::gui::CSelectField> m_fast;
    orvo::P<orvo::gui::CSelectField> m_slow;
    orvo::P<orvo::gui::CTextField> m_status;
    bool m_valuesShown = false;
};

} // namespace demo
