// The TWAIN source manager stand-in over SANE: "DSM_Entry" with the triplets
// the program uses. Its own windows (the source selection and each source's
// modeless window) are GTK windows on the program's GUI thread; the scan
// itself reads on a worker thread. The chosen source is kept in
// $XDG_CONFIG_HOME/velmora/twain_source.

#include "SaneScan.h"
#include "twain/HostMemory.h"
#include "twain/Twain.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>

using namespace twain;

namespace {

// Gives the path of the stored choice, or an empty string when neither variable yields a folder. A
// relative XDG_CONFIG_HOME is ignored in favour of HOME.
std::string configFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (xdg && *xdg == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME")) {
        folder = std::string(home) + "/.config";
    } else {
        return std::string();
    }
    return folder + "/velmora/twain_source";
}

// Returns the first line of the file. A missing file, an empty path or a line of 1024 characters
// or more gives an empty string, which callers take as no choice.
std::string readStoredSource()
{
    const std::string path = configFile();
    std::ifstream in(path);
    std::string name;
    if (in && std::getline(in, name) && name.size() < 1024) {
        return name;
    }
    return std::string();
}

// Failures are silent: the selection still holds for this call, it is just not remembered.
void storeSource(const std::string& name)
{
    const std::string path = configFile();
    if (path.empty()) {
        return;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    // mkdir makes one level at a time, so the parent comes first. For
    // /home/u/.config/velmora/twain_source that is /home/u/.config, then the velmora folder. An
    // existing folder only makes the call fail, which is ignored.
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    const std::string temporary = path + ".tmp";
    {
        // Its own scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << name << "\n";
        if (!out) {
            return;
        }
    }
    // The rename replaces the old file in one step, so a reader finds either the old choice or the
    // new one.
    std::rename(temporary.c_str(), path.c_str());
}

// Keeps at most 33 characters, so the field always ends with a zero byte.
void copyName(char (&target)[34], const std::string& text)
{
    std::memset(target, 0, sizeof target);
    std::strncpy(target, text.c_str(), sizeof target - 1);
}

// Holds the state behind the entry point: the open sessions, the known device names, at most one
// open source, and one scanned image. Calls and GTK callbacks run on the GUI thread; the worker
// only runs the scan, stores its result and sets two flags. The program learns of a finished scan
// or a close request by passing its events to processEvent. The usual path is open the manager,
// open a source, enable it, wait for MSG_XFERREADY, transfer, disable, close.
class Manager {
public:
    ~Manager() { closeSource(); }
    TW_UINT16 entry(TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

private:
    // Sets the condition that the next DAT_STATUS query returns. The code is separate because a
    // cancel or a check-status also ends here.
    TW_UINT16 fail(TW_UINT16 condition, TW_UINT16 code = TWRC_FAILURE)
    {
        m_condition = condition;
        return code;
    }
    TW_UINT16 ok()
    {
        m_condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    // Lists the devices and numbers them (Id = position + 1); the list read.
    std::vector<twainsane::Device> refreshDevices();
    bool fillIdentity(const std::string& name, TW_IDENTITY* identity);
    TW_UINT16 getDefault(TW_IDENTITY* identity);
    TW_UINT16 userSelect(TW_IDENTITY* identity);
    TW_UINT16 openSource(TW_IDENTITY* identity);
    void closeSource();
    TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 enable(TW_USERINTERFACE* ui);
    void disable();
    TW_UINT16 processEvent(TW_EVENT* event);
    TW_UINT16 imageInfo(TW_IMAGEINFO* info);
    TW_UINT16 nativeTransfer(void** handle);

    void showSourceWindow();
    void startScan();
    void joinWorker();
    static void onScan(GtkButton*, gpointer self);
    static void onCancel(GtkButton*, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);

    // Counts MSG_OPENDSM calls not yet matched by MSG_CLOSEDSM; SANE is initialised while it is
    // above 0.
    int m_sessions = 0;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    // Maps an identity's Id to the full SANE name, which may be longer than the identity's
    // ProductName can hold.
    std::map<TW_UINT32, std::string> m_names;
    // Not set back when the names are cleared, so an Id from an earlier session is not given to
    // another device.
    TW_UINT32 m_nextId = 1;
    twainsane::OpenDevice m_device;
    std::string m_deviceName;
    bool m_enabled = false;
    // Null while no source window exists. The widgets below belong to this window and may be used
    // only while it is set.
    GtkWidget* m_window = nullptr;
    GtkWidget* m_mode = nullptr;
    GtkWidget* m_resolution = nullptr;
    GtkWidget* m_scanButton = nullptr;
    GtkWidget* m_status = nullptr;
    std::thread m_worker;
    // True from the start of a scan until the worker has stored its result; it keeps a second
    // click from starting another.
    std::atomic<bool> m_scanning{false};
    // Raised by the worker and taken by processEvent, so each finished scan is handled once.
    std::atomic<bool> m_scanDone{false};
    // A plain bool will do, as the worker does not touch it.
    bool m_closeRequested = false;
    // Written by the worker. Joining the thread comes before reading it.
    twainsane::ScanResult m_result;
    // True between reporting MSG_XFERREADY and the transfer or its dismissal; image calls are
    // refused otherwise.
    bool m_haveImage = false;
};

// Adds newly seen names under the next free Id and leaves known ones alone, so an Id the program
// already holds keeps its meaning when devices come or go. A device that has vanished keeps its
// entry too.
std::vector<twainsane::Device> Manager::refreshDevices()
{
    std::vector<twainsane::Device> devices = twainsane::listDevices();
    for (const twainsane::Device& device : devices) {
        bool known = false;
        for (const auto& [id, name] : m_names) {
            known = known || name == device.name;
        }
        if (!known) {
            m_names[m_nextId++] = device.name;
        }
    }
    return devices;
}

// Fills the identity only for a name that refreshDevices has recorded; for others it returns false
// and writes nothing.
bool Manager::fillIdentity(const std::string& name, TW_IDENTITY* identity)
{
    for (const auto& [id, known] : m_names) {
        if (known == name) {
            *identity = TW_IDENTITY{};
            identity->Id = id;
            identity->Version.MajorNum = 1;
            identity->ProtocolMajor = 1;
            identity->ProtocolMinor = 8;
            identity->SupportedGroups = DG_CONTROL | DG_IMAGE;
            copyName(identity->Manufacturer, "SANE");
            copyName(identity->ProductFamily, "SANE");
            copyName(identity->ProductName, name);
            return true;
        }
    }
    return false;
}

// Prefers the stored choice if that device is still listed, else takes the first one. An empty
// stored name matches nothing, as unnamed devices are not listed.
TW_UINT16 Manager::getDefault(TW_IDENTITY* identity)
{
    const std::vector<twainsane::Device> devices = refreshDevices();
    if (devices.empty()) {
        return fail(TWCC_NODS);
    }
    std::string name = devices.front().name;
    const std::string stored = readStoredSource();
    for (const twainsane::Device& device : devices) {
        if (device.name == stored) {
            name = stored;
        }
    }
    return fillIdentity(name, identity) ? ok() : fail(TWCC_NODS);
}

// Runs a modal dialog and returns only after the user has answered. OK stores the choice for later
// defaults; cancelling or closing the dialog gives TWRC_CANCEL and leaves the identity as it was.
TW_UINT16 Manager::userSelect(TW_IDENTITY* identity)
{
    const std::vector<twainsane::Device> devices = refreshDevices();
    if (devices.empty()) {
        return fail(TWCC_NODS);
    }
    // GTK widgets cannot be made without a display, so this is tested before the first one.
    if (!gdk_display_get_default()) {
        return fail(TWCC_OPERATIONERROR);
    }
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Select Source", nullptr, GTK_DIALOG_MODAL, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_OK, nullptr);
    gtk_widget_set_name(dialog, "SourceSelection");
    gtk_window_set_default_size(GTK_WINDOW(dialog), 320, 220);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    GtkWidget* list = gtk_list_box_new();
    gtk_widget_set_name(list, "SourceList");
    const std::string current =
        identity && identity->ProductName[0] ? identity->ProductName : readStoredSource();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::string text = devices[i].name + "  (" + devices[i].label + ")";
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_widget_set_halign(label, GTK_ALIGN_START);
        gtk_widget_set_margin_start(label, 6);
        gtk_widget_set_margin_top(label, 4);
        gtk_widget_set_margin_bottom(label, 4);
        gtk_list_box_insert(GTK_LIST_BOX(list), label, -1);
        // Preselects the source named by the caller or, failing that, the stored one; with
        // neither, the first row.
        if (devices[i].name == current || (i == 0 && current.empty())) {
            gtk_list_box_select_row(GTK_LIST_BOX(list),
                                    gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), int(i)));
        }
    }
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    GtkWidget* caption = gtk_label_new("Sources:");
    gtk_widget_set_halign(caption, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(area), caption, FALSE, FALSE, 6);
    gtk_box_pack_start(GTK_BOX(area), list, TRUE, TRUE, 0);
    gtk_widget_show_all(dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The row belongs to the dialog, so its index is read before the dialog is destroyed. Rows
    // were appended in list order, so the index also fits `devices`.
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
    const int chosen = row ? gtk_list_box_row_get_index(row) : -1;
    gtk_widget_destroy(dialog);
    if (response != GTK_RESPONSE_OK || chosen < 0 || chosen >= int(devices.size())) {
        return fail(TWCC_SUCCESS, TWRC_CANCEL);
    }
    storeSource(devices[chosen].name);
    return fillIdentity(devices[chosen].name, identity) ? ok() : fail(TWCC_NODS);
}

// Identifies the source by Id first, then by ProductName, and falls back to the default when the
// caller gives neither. Only one source can be open at a time.
TW_UINT16 Manager::openSource(TW_IDENTITY* identity)
{
    if (m_device.isOpen()) {
        return fail(TWCC_SEQERROR);
    }
    std::string name;
    auto it = m_names.find(identity->Id);
    if (it != m_names.end()) {
        name = it->second;
    } else if (identity->ProductName[0]) {
        // The length is bounded because the caller's field may be filled to its end without a zero
        // byte.
        name.assign(identity->ProductName, strnlen(identity->ProductName, sizeof identity->ProductName));
    } else {
        TW_UINT16 code = getDefault(identity);
        if (code != TWRC_SUCCESS) {
            return code;
        }
        // getDefault has just written the Id of a recorded device, so this lookup finds its full
        // name.
        name = m_names[identity->Id];
    }
    if (!m_device.open(name)) {
        return fail(TWCC_NODS);
    }
    m_deviceName = name;
    // Completes the caller's identity. For a name given by the caller that was never listed, the
    // identity stays as passed in.
    fillIdentity(name, identity);
    return ok();
}

// Disables first: the worker uses the device handle and has to be joined before the handle is
// closed. Does no harm when nothing is open.
void Manager::closeSource()
{
    disable();
    m_device.close();
    m_deviceName.clear();
    m_haveImage = false;
}

// Only the transfer count is supported, and its value is fixed at 1.
TW_UINT16 Manager::capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    const HostMemory memory = HostMemory::find();
    if (cap->Cap != CAP_XFERCOUNT) {
        return fail(TWCC_BADCAP);
    }
    if (msg == MSG_SET) {
        // The size is checked before the block is read, so a container shorter than 6 bytes is
        // refused.
        if (cap->ConType != TWON_ONEVALUE || !cap->hContainer || !memory.ok() ||
            memory.size(cap->hContainer) < sizeof(TW_ONEVALUE)) {
            return fail(TWCC_BADVALUE);
        }
        const auto* one = static_cast<const TW_ONEVALUE*>(memory.lock(cap->hContainer));
        // The count is a signed 16-bit value in the low half of Item: 0xffff reads as -1 and is
        // answered with TWRC_CHECKSTATUS.
        const TW_INT16 value = static_cast<TW_INT16>(one->Item & 0xffff);
        memory.unlock(cap->hContainer);
        // One image per scan: 1 is taken, anything else settles on 1.
        return value == 1 ? ok() : fail(TWCC_BADVALUE, TWRC_CHECKSTATUS);
    }
    if (msg == MSG_GET) {
        if (!memory.ok()) {
            return fail(TWCC_LOWMEMORY);
        }
        cap->ConType = TWON_ONEVALUE;
        // Allocated through the program's own functions, so that the program can lock and free it;
        // from here on the block is the caller's.
        cap->hContainer = memory.alloc(kGhnd, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(memory.lock(cap->hContainer));
        one->ItemType = TWTY_INT16;
        one->Item = 1;
        memory.unlock(cap->hContainer);
        return ok();
    }
    return fail(TWCC_BADPROTOCOL);
}

// Clears what an earlier scan left, then either shows the window and waits for the user or starts
// scanning at once. It returns without waiting for the scan.
TW_UINT16 Manager::enable(TW_USERINTERFACE* ui)
{
    if (m_enabled) {
        return fail(TWCC_SEQERROR);
    }
    m_enabled = true;
    m_closeRequested = false;
    m_scanDone = false;
    m_haveImage = false;
    // Tells the caller that the source window is modeless, whatever it asked for.
    ui->ModalUI = 0;
    if (ui->ShowUI) {
        if (!gdk_display_get_default()) {
            // Taken back, because a source left enabled without a window would refuse the next
            // attempt.
            m_enabled = false;
            return fail(TWCC_OPERATIONERROR);
        }
        showSourceWindow();
    } else {
        // Without the window the scan uses the mode and resolution last set on the device object,
        // which begin as colour and 100 dpi.
        startScan();
    }
    return ok();
}

// Stops a scan, waits for the worker and removes the window. Returns at once when the source is
// not enabled, so closeSource can call it freely.
void Manager::disable()
{
    if (!m_enabled) {
        return;
    }
    // Comes before the join, which would otherwise hold the GUI thread until the whole page was
    // read.
    m_device.cancel();
    joinWorker();
    if (m_window) {
        gtk_widget_destroy(m_window);
        m_window = nullptr;
    }
    m_enabled = false;
}

// Builds the window and connects its signals with this object as user data; disable() destroys it
// before the object can go away.
void Manager::showSourceWindow()
{
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "SourceWindow");
    // A group of its own: the caller's modal dialog grabs input only within
    // its group, so the source window stays usable beside it.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(m_window));
    // Drops only the local reference; the window added to the group keeps it alive.
    g_object_unref(group);
    gtk_window_set_title(GTK_WINDOW(m_window), m_deviceName.c_str());
    gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);

    m_mode = gtk_combo_box_text_new();
    gtk_widget_set_name(m_mode, "ModeCombo");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(m_mode), "colour", "Colour");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(m_mode), "grey", "Grey");
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(m_mode), "lineart", "Line art");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(m_mode), "colour");
    m_resolution = gtk_spin_button_new_with_range(25, 1200, 25);
    gtk_widget_set_name(m_resolution, "ResolutionSpin");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(m_resolution), 100);
    m_status = gtk_label_new("");
    gtk_widget_set_name(m_status, "StatusLabel");

    GtkWidget* modeLabel = gtk_label_new("Mode:");
    GtkWidget* resolutionLabel = gtk_label_new("Resolution (dpi):");
    gtk_widget_set_halign(modeLabel, GTK_ALIGN_END);
    gtk_widget_set_halign(resolutionLabel, GTK_ALIGN_END);
    gtk_grid_attach(GTK_GRID(grid), modeLabel, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), m_mode, 1, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), resolutionLabel, 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), m_resolution, 1, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), m_status, 0, 2, 2, 1);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    m_scanButton = gtk_button_new_with_label("Scan");
    gtk_widget_set_name(m_scanButton, "ScanButton");
    GtkWidget* cancel = gtk_button_new_with_label("Cancel");
    gtk_widget_set_name(cancel, "CancelButton");
    gtk_container_add(GTK_CONTAINER(buttons), m_scanButton);
    gtk_container_add(GTK_CONTAINER(buttons), cancel);
    gtk_grid_attach(GTK_GRID(grid), buttons, 0, 3, 2, 1);
    gtk_container_add(GTK_CONTAINER(m_window), grid);

    g_signal_connect(m_scanButton, "clicked", G_CALLBACK(onScan), this);
    g_signal_connect(cancel, "clicked", G_CALLBACK(onCancel), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(onDelete), this);
    gtk_widget_show_all(m_window);
}

// Hands the chosen settings to the device before the worker starts, as scan() reads them on that
// thread.
void Manager::onScan(GtkButton*, gpointer self)
{
    auto* m = static_cast<Manager*>(self);
    if (m->m_scanning) {
        return;
    }
    const gchar* mode = gtk_combo_box_get_active_id(GTK_COMBO_BOX(m->m_mode));
    // No active entry counts as colour; an id other than "colour" or "grey" means line art.
    m->m_device.setMode(!mode || std::strcmp(mode, "colour") == 0 ? twainsane::Mode::Colour
                        : std::strcmp(mode, "grey") == 0          ? twainsane::Mode::Grey
                                                                  : twainsane::Mode::LineArt);
    m->m_device.setResolution(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(m->m_resolution)));
    gtk_widget_set_sensitive(m->m_scanButton, FALSE);
    gtk_label_set_text(GTK_LABEL(m->m_status), "Scanning...");
    m->startScan();
}

// Stops the scan and leaves a note for processEvent, which passes the close request on to the
// program. The window stays until the program disables the source.
void Manager::onCancel(GtkButton*, gpointer self)
{
    auto* m = static_cast<Manager*>(self);
    m->m_device.cancel();
    m->m_closeRequested = true;
}

gboolean Manager::onDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    onCancel(nullptr, self);
    // TRUE stops GTK's default handler from destroying the window, which would leave m_window
    // pointing at a dead widget.
    return TRUE; // the window goes with MSG_DISABLEDS
}

void Manager::startScan()
{
    // A finished thread stays joinable until joined, and assigning to a joinable std::thread ends
    // the process.
    joinWorker();
    m_scanDone = false;
    // Set before the thread exists, so the worker's own `false` cannot be overwritten by it.
    m_scanning = true;
    m_worker = std::thread([this] {
        m_result = m_device.scan();
        m_scanning = false;
        // Raised last: whoever sees it can rely on m_result being complete.
        m_scanDone = true;
    });
}

// Blocks until the worker has ended. With no worker it only resets the flag.
void Manager::joinWorker()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_scanning = false;
}

// The program passes in its events, and each call reports at most one piece of news through
// TWMessage. The event itself is not examined. The return codes here leave the stored condition
// unchanged.
TW_UINT16 Manager::processEvent(TW_EVENT* event)
{
    if (!m_enabled) {
        return TWRC_NOTDSEVENT;
    }
    // A close request goes ahead of a finished scan, whose flag stays set for a later call.
    if (m_closeRequested) {
        m_closeRequested = false;
        event->TWMessage = MSG_CLOSEDSREQ;
        return TWRC_DSEVENT;
    }
    // Reads and clears the flag in one step, then joins before m_result is read.
    if (m_scanDone.exchange(false)) {
        joinWorker();
        if (m_result.ok) {
            m_haveImage = true;
            event->TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        // A failed or cancelled scan is shown only in the window, which lets the user try again;
        // the program gets no message. Without a window there is nothing to update.
        if (m_window) {
            gtk_label_set_text(GTK_LABEL(m_status), m_result.cancelled ? "" : m_result.error.c_str());
            gtk_widget_set_sensitive(m_scanButton, TRUE);
        }
    }
    return TWRC_NOTDSEVENT;
}

// Describes the waiting image without consuming it, so it can be asked repeatedly until the
// transfer.
TW_UINT16 Manager::imageInfo(TW_IMAGEINFO* info)
{
    if (!m_haveImage) {
        return fail(TWCC_SEQERROR);
    }
    *info = TW_IMAGEINFO{};
    // Only the whole part is filled: 300 dpi is Whole 300 with Frac 0.
    info->XResolution.Whole = info->YResolution.Whole = static_cast<TW_INT16>(m_result.dpi);
    info->ImageWidth = m_result.width;
    info->ImageLength = m_result.height;
    const bool colour = m_result.pixelType == TWPT_RGB;
    info->SamplesPerPixel = colour ? 3 : 1;
    for (int i = 0; i < info->SamplesPerPixel; ++i) {
        // Colour has three samples of 8 bits in a 24-bit pixel. Grey and line art have one sample
        // as wide as the pixel, 8 or 1.
        info->BitsPerSample[i] = static_cast<TW_INT16>(colour ? 8 : m_result.bitsPerPixel);
    }
    info->BitsPerPixel = static_cast<TW_INT16>(m_result.bitsPerPixel);
    info->PixelType = static_cast<TW_INT16>(m_result.pixelType);
    return ok();
}

// Copies the bitmap into a block of the program's memory and passes that block to the caller, who
// must free it. An image can be fetched once; a second request is out of sequence.
TW_UINT16 Manager::nativeTransfer(void** handle)
{
    *handle = nullptr;
    if (!m_haveImage) {
        return fail(TWCC_SEQERROR);
    }
    const HostMemory memory = HostMemory::find();
    void* block = memory.ok() ? memory.alloc(kGhnd, m_result.dib.size()) : nullptr;
    if (!block) {
        // The image is kept here, so the caller may ask again once memory is free.
        return fail(TWCC_LOWMEMORY);
    }
    std::memcpy(memory.lock(block), m_result.dib.data(), m_result.dib.size());
    memory.unlock(block);
    *handle = block;
    m_haveImage = false;
    // Releases the bitmap at once, as the program now has its own copy.
    m_result = twainsane::ScanResult{};
    // Set directly, because ok() would return TWRC_SUCCESS instead of TWRC_XFERDONE.
    m_condition = TWCC_SUCCESS;
    return TWRC_XFERDONE;
}

// Checks in order of what must already exist: status needs nothing, the manager's own messages
// need no session, identities need a session, and the rest needs an open source. Changing the
// order would let calls reach SANE before it is initialised.
TW_UINT16 Manager::entry(TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
        if (!data) {
            return TWRC_FAILURE;
        }
        // Reading the condition does not reset it; a repeated query gives the same answer.
        static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
        return TWRC_SUCCESS;
    }
    if (dg == DG_CONTROL && dat == DAT_PARENT) {
        // Each caller's session opens and closes the manager; SANE runs
        // while one is open.
        if (msg == MSG_OPENDSM) {
            if (m_sessions == 0) {
                SANE_Int version = 0;
                if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
                    return fail(TWCC_BUMMER);
                }
            }
            // Counted only after SANE has started, so a failed start leaves no session open.
            ++m_sessions;
            return ok();
        }
        if (msg == MSG_CLOSEDSM) {
            if (m_sessions == 0) {
                return fail(TWCC_SEQERROR);
            }
            // Only the last session to close shuts things down. The source is closed before
            // sane_exit, since its handle is not valid afterwards.
            if (--m_sessions == 0) {
                closeSource();
                sane_exit();
                m_names.clear();
            }
            return ok();
        }
        return fail(TWCC_BADPROTOCOL);
    }
    // Covers everything below, since listing and opening devices need SANE to be initialised.
    if (m_sessions == 0) {
        return fail(TWCC_SEQERROR);
    }
    if (dg == DG_CONTROL && dat == DAT_IDENTITY) {
        auto* identity = static_cast<TW_IDENTITY*>(data);
        if (!identity) {
            return fail(TWCC_BADVALUE);
        }
        switch (msg) {
        case MSG_GETDEFAULT:
            return getDefault(identity);
        case MSG_USERSELECT:
            return userSelect(identity);
        case MSG_OPENDS:
            return openSource(identity);
        case MSG_CLOSEDS:
            if (!m_device.isOpen()) {
                return fail(TWCC_SEQERROR);
            }
            closeSource();
            return ok();
        default:
            return fail(TWCC_BADPROTOCOL);
        }
    }
    // Everything else goes to the open source.
    if (!destination || !m_device.isOpen() || !data) {
        // Without a destination the condition is TWCC_BADDEST. A destination with no open source,
        // or with null data, gives TWCC_SEQERROR.
        return fail(destination ? TWCC_SEQERROR : TWCC_BADDEST);
    }
    if (dg == DG_CONTROL && dat == DAT_CAPABILITY) {
        return capability(msg, static_cast<TW_CAPABILITY*>(data));
    }
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE) {
        if (msg == MSG_ENABLEDS) {
            return enable(static_cast<TW_USERINTERFACE*>(data));
        }
        if (msg == MSG_DISABLEDS) {
            if (!m_enabled) {
                return fail(TWCC_SEQERROR);
            }
            disable();
            return ok();
        }
        return fail(TWCC_BADPROTOCOL);
    }
    if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        return processEvent(static_cast<TW_EVENT*>(data));
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGEINFO && msg == MSG_GET) {
        return imageInfo(static_cast<TW_IMAGEINFO*>(data));
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
        return nativeTransfer(static_cast<void**>(data));
    }
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && (msg == MSG_ENDXFER || msg == MSG_RESET)) {
        // One image per scan.
        static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
        // Also discards an image that was announced but not fetched.
        m_haveImage = false;
        return ok();
    }
    return fail(TWCC_BADPROTOCOL);
}

// Built on the first call and destroyed at process exit or when the library is unloaded, where the
// destructor closes a source still open.
Manager& manager()
{
    static Manager m;
    return m;
}

} // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin,
                                                                      TW_IDENTITY* destination, TW_UINT32 dg,
                                                                      TW_UINT16 dat, TW_UINT16 msg,
                                                                      TW_MEMREF data)
{
    // A call has to name its caller. This failure happens before the manager is reached, so the
    // stored condition stays that of an earlier call.
    if (!origin) {
        return TWRC_FAILURE;
    }
    return manager().entry(destination, dg, dat, msg, data);
}
