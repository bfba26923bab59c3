/*
 * Scans a folder of transitions and a folder of filters and puts each accepted item either into a
 * place chosen by its special use or into one common list. setFolders() has to run before
 * loadPlugins(), which reads the transitions first, so filters follow them in the list. The load
 * succeeds when the required places hold usable items and the list is not empty. Index and name
 * lookups then work on that list, with the random animation answered separately.
 */
#include "halv/PluginManager.h"

#include "halv/EditingToolIds.h"
#include "halv/Error.h"
#include "halv/PluginItem.h"

#include <wx/arrstr.h>
#include <wx/dir.h>

namespace halv {

namespace {

// Every file below the folder (any depth, hidden included) matching the
// pattern, sorted by path so the order does not depend on the file system.
wxArrayString listDescriptions(const wxFileName& folder, const wxString& pattern,
                               const wxString& unreadableText, const wxString& unopenableText)
{
    const wxString path = folder.GetFullPath();
    if (!folder.IsDirReadable()) {
        throw CError(CError::kFileNotReadable, unreadableText + "\"" + path + "\"");
    }
    wxDir dir(path);
    if (!dir.IsOpened()) {
        throw CError(CError::kFileNotReadable, unopenableText + "\"" + path + "\"");
    }
    wxArrayString files;
    wxDir::GetAllFiles(path, &files, pattern, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // The order decides the list indices and also which item wins when two claim the same special
    // place: the later path.
    files.Sort();
    return files;
}

template <class Item> orvo::P<CPluginItem> readItem(const wxString& file)
{
    const orvo::P<CPluginItem> item = orvo::createObject<Item>();
    try {
        return item->readDescription(file) ? item : nullptr;
    } catch (const IError&) {
        // An unacceptable description is skipped as null, but one with a bad parameter ends the
        // whole load.
        throw CPluginLoadFailure();
    }
}

bool present(const orvo::P<CPluginItem>& item)
{
    return item && item->isUsable();
}

} // namespace

CPluginManager::CPluginManager() = default;

CPluginManager::~CPluginManager() = default;

void CPluginManager::setFolders(const wxFileName& animationsFolder, const wxFileName& filterFolder)
{
    m_animationsFolder = animationsFolder;
    m_filterFolder = filterFolder;
}

bool CPluginManager::loadPlugins()
{
    // Both loaders append, so the list has to be emptied before they run.
    m_list.clear();
    loadAnimations();
    loadFilters();
    // Filter 105 is optional and therefore not asked for here.
    const bool complete = present(m_random) && present(m_picture) && present(m_alternativePicture) &&
                          present(m_fade) && present(m_document) && present(m_documentOverlay) &&
                          present(m_filter103);
    return complete && !m_list.empty();
}

void CPluginManager::loadAnimations()
{
    const wxArrayString files =
        listDescriptions(m_animationsFolder, toolids::kTransitionPattern,
                         "transition directory not readable: ", "could not open transitions directory ");
    for (const wxString& file : files) {
        const orvo::P<CPluginItem> item = readItem<CAnimationItem>(file);
        if (!item) {
            continue;
        }
        switch (item->getSpecialUse()) {
        case 1:
            m_random = item;
            break;
        case 2:
            m_picture = item;
            break;
        case 3:
            m_alternativePicture = item;
            break;
        // Numbers without a place of their own, 0 included, make an ordinary list entry.
        default:
            m_list.push_back(item);
        }
    }
}

void CPluginManager::loadFilters()
{
    const wxArrayString files =
        listDescriptions(m_filterFolder, toolids::kFilterPattern, "plugin directory not readable ",
                         "plugin directory not readable ");
    for (const wxString& file : files) {
        const orvo::P<CPluginItem> item = readItem<CFilterItem>(file);
        if (!item) {
            continue;
        }
        switch (item->getSpecialUse()) {
        case 100:
            m_fade = item;
            break;
        case 101:
            m_document = item;
            break;
        case 102:
            m_documentOverlay = item;
            break;
        case 103:
            m_filter103 = item;
            break;
        case 105:
            m_filter105 = item;
            break;
        // A filter with special use 104, for example, ends up here, behind the transitions.
        default:
            m_list.push_back(item);
        }
    }
}

wxString CPluginManager::getAnimationName(int index) const
{
    // The bounds are checked on the signed index before the cast, so -1 gives an empty name and
    // not a huge index.
    return index >= 0 && index < getAnimationCount() ? m_list[std::size_t(index)]->getName() : wxString();
}

int CPluginManager::findAnimationByName(const wxString& name) const
{
    // The random animation is not in the list, so it gets -2, distinct from -1 for an unknown
    // name. The place is null until a load has filled it.
    if (m_random && m_random->getName().IsSameAs(name, false)) {
        return -2;
    }
    // With equal names the lowest index wins; case is ignored.
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i]->getName().IsSameAs(name, false)) {
            return int(i);
        }
    }
    return -1;
}

} // namespace halv
