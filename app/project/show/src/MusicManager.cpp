/*
 * Builds music items from files or from given values, keeps them in a list and passes them to a
 * tracklist writer, the log and the duration sum. An item made from a path alone reads its media
 * at once, and addFiles then sorts usable items from failures by their length. Pointers in the
 * list must not be empty, because the sum, the writer pass and the dump dereference each one.
 */
#include "halv/MusicManager.h"

#include "halv/AppHelpers.h"
#include "halv/HalvernApp.h"
#include "halv/TracklistWriter.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "wxutil/StringLocalizer.h"

#include <wx/arrstr.h>
#include <wx/msgdlg.h>

namespace halv {

namespace {

// The media information asks for audio that a licence-free decoder reads.
constexpr std::int32_t kLicenceFreeAudio = 2;

} // namespace

CMusicItem::CMusicItem(const wxFileName& file, vantel::IDecoderProgress* progress)
    : m_title(file.GetName()), m_uriText(filePathToStoredText(file.GetFullPath())), m_file(file)
{
    const orvo::P<CHalvernApp>& app = getApp();
    const orvo::P<CVantelHandlerMovieInfo> info = app->getVantelHandler()->readMediaInfoEx(
        m_uriText.utf8_str(), 64, 64, 0.0, kLicenceFreeAudio, progress);
    // Without media information the length stays 0, so the item still exists with its title and
    // path but isUsable() is false; addFiles relies on this to name the file.
    if (!info)
        return;
    m_duration = info->getAudioDuration();
    if (info->hasPoorAudioDecoder())
        app->setPoorAudioDecoder(true);
}

CMusicItem::CMusicItem(const wxString& title, const wxString& path, double duration)
    : m_title(title), m_file(path), m_duration(duration)
{
    // Set in the body because m_uriText is declared before m_file: in the initialiser list it
    // would be computed from a path not yet constructed.
    m_uriText = filePathToStoredText(m_file.GetFullPath());
}

orvo::P<CMusicItem> createMusicItem(const wxString& path, vantel::IDecoderProgress* progress)
{
    return orvo::createObject<CMusicItem>(wxFileName(path), progress);
}

orvo::P<CMusicItem> createMusicItem(const wxString& title, const wxString& path, std::int32_t seconds)
{
    return orvo::createObject<CMusicItem>(title, path, static_cast<double>(seconds));
}

CMusicManager::CMusicManager() = default;

CMusicManager::~CMusicManager() = default;

orvo::P<CMusicItem> CMusicManager::getItem(std::int32_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

void CMusicManager::addItem(const orvo::P<CMusicItem>& item)
{
    m_items.push_back(item);
}

double CMusicManager::getTotalDuration() const
{
    double total = 0;
    for (const orvo::P<CMusicItem>& item : m_items)
        total += item->getDuration();
    return total;
}

void CMusicManager::writeMusicItems(ITracklistWriter& writer) const
{
    for (const orvo::P<CMusicItem>& item : m_items)
        writer.addMusic(item->getFileName(), item->getDuration());
}

void CMusicManager::dumpItems() const
{
    const orvo::P<CHalvernApp>& app = getApp();
    app->logInfo("MusicManager items:");
    for (const orvo::P<CMusicItem>& item : m_items)
        app->logText(wxString::Format("%s [%2.2f s]", item->getUriText(), item->getDuration()));
}

// Files are read one after another in the order given, and a path listed twice yields two items.
// If reading one throws, the items appended before it stay in the list and no message is produced.
void CMusicManager::addFiles(wxWindow* parent, const wxArrayString& paths, bool showMessage,
                             wxString& errorText)
{
    wxArrayString failures;
    for (const wxString& path : paths) {
        const orvo::P<CMusicItem> item = createMusicItem(path, nullptr);
        if (item->isUsable())
            addItem(item);
        else
            failures.Add(item->getFileName().GetFullName());
    }
    if (failures.empty())
        return;
    const wxString message = musicOpenErrorText(failures);
    if (!showMessage) {
        errorText = message;
        return;
    }
    wxMessageBox(message, wxutil::localizeToWxString(u"halv.openfiles.error.title", u"Error while opening"),
                 wxOK | wxICON_INFORMATION, parent);
}

orvo::P<CMusicManager> createMusicManager()
{
    return orvo::createObject<CMusicManager>();
}

// The localised heading ends with a blank line in its English form, and each name adds its own
// line break, so one failure ends the text with "\n\npicture.png\n".
wxString musicOpenErrorText(const wxArrayString& names)
{
    wxString message = wxutil::localizeToWxString(
        u"halv.openfiles.error.message",
        u"Folowing files couldn't be opened. Either no codec is installed or the file is erroneous.\n\n");
    for (const wxString& name : names)
        message << name << "\n";
    return message;
}

} // namespace halv
