/*
 * Gives out the interface colours, pictures, frame animations and icon of one skin folder. The
 * getBitmap forms and both tint methods go through cachedBitmap, which loads, mirrors and keeps a
 * picture under its key; sizing and tinting then work on copies, so the cached picture stays as
 * loaded. The returned CSkinManagerBitmap tells whether its pointer is the caller's or still the
 * cache's. Animations have a cache of their own by name, while the icon is read anew at each call.
 * The folder has to be set before the first load, since cached entries do not follow a later
 * change.
 */
#include "halv/SkinManager.h"

#include "graphics/ImageTint.h"
#include "graphics/animation/Animation.h"
#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "orvo/Singleton.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

namespace halv {

orvo::P<CSkinManagerBitmap> CSkinManagerBitmap::create(wxBitmap* bitmap, bool owned)
{
    // An owned bitmap must come from new, as the destructor deletes it; an unowned one stays with
    // the manager's cache.
    return orvo::P<CSkinManagerBitmap>(new CSkinManagerBitmap(bitmap, owned), orvo::takeOver);
}

CSkinManagerBitmap::~CSkinManagerBitmap()
{
    if (m_owned) {
        delete m_bitmap;
    }
}

CSkinManager::CSkinManager(const wxFileName& skinFolder) : m_skinFolder(skinFolder)
{
    // Once per process is enough; wx only logs the duplicates.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO) || !wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxInitAllImageHandlers();
    }
    const auto rgb = [](unsigned char r, unsigned char g, unsigned char b) { return wxColour(r, g, b); };
    // The position in this list is the SkinColour index, so no entry may be moved or dropped:
    // getColour checks the index against kColourCount, not against the vector's size.
    m_colours = {
        rgb(155, 155, 155),
        rgb(155, 155, 155),
        rgb(60, 60, 60),
        rgb(190, 190, 190),
        rgb(9, 9, 9),
        rgb(156, 156, 156),
        rgb(114, 190, 84),
        rgb(0, 140, 0),
        rgb(255, 0, 0),
        rgb(155, 155, 155),
        rgb(155, 155, 155),
        rgb(0, 0, 0),
        wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE),
        rgb(204, 204, 204),
        rgb(255, 255, 255),
        rgb(255, 0, 0),
        *wxWHITE,
        rgb(183, 183, 183),
        *wxBLACK,
        *wxWHITE,
        rgb(92, 195, 240),
        rgb(57, 101, 119),
        rgb(255, 216, 0),
        rgb(233, 233, 233),
        rgb(0, 0, 0),
        rgb(237, 237, 237),
        rgb(233, 233, 233),
        rgb(233, 233, 233),
        rgb(233, 233, 233),
        rgb(220, 220, 220),
        rgb(39, 39, 39),
        rgb(140, 140, 140),
    };
    // All colours are opaque, the system's face colour included.
    wxColour& face = m_colours[12];
    face.Set(face.Red(), face.Green(), face.Blue(), wxALPHA_OPAQUE);
}

CSkinManager::~CSkinManager()
{
    // This deletes the cached bitmaps, so no unowned wrapper may be used after it. An animation
    // lives on while someone else holds a reference.
    m_bitmaps.clear();
    m_animations.clear();
    m_animationList.clear();
    m_colours.clear();
}

void CSkinManager::setSkinFolder(const wxFileName& folder)
{
    // Neither cache is emptied and the keys hold no folder, so a name loaded earlier keeps giving
    // the old folder's picture.
    m_skinFolder = folder;
}

static_assert(kSkinUnused31 + 1 == CSkinManager::kColourCount, "a name for every colour");

wxColour CSkinManager::getColour(int index) const
{
    // Tested before the cast below, which would turn -1 into a huge position.
    if (index < 0 || index >= kColourCount) {
        throw CError(CError::kInternalError, wxString::Format("No interface colour %d", index));
    }
    return m_colours[std::size_t(index)];
}

wxFileName CSkinManager::getSkinFileName(const wxString& name) const
{
    // GetPath gives the directory part, so the folder has to be made as a directory
    // (wxFileName::DirName): a plain "/data/skins" would take "skins" for a file name and look in
    // "/data".
    return wxFileName(m_skinFolder.GetPath(), name);
}

wxString CSkinManager::bitmapKey(const wxString& name, bool verticalMirror, bool horizontalMirror)
{
    return wxString::Format("%s,%d,%d", name, verticalMirror ? 1 : 0, horizontalMirror ? 1 : 0);
}

wxBitmap* CSkinManager::cachedBitmap(const wxString& name, bool verticalMirror, bool horizontalMirror)
{
    const wxString key = bitmapKey(name, verticalMirror, horizontalMirror);
    auto found = m_bitmaps.find(key);
    if (found != m_bitmaps.end()) {
        return found->second.get();
    }
    const wxFileName path = getSkinFileName(name);
    // Thrown before the cache is touched, so a file added later is found at the next request.
    if (!path.FileExists()) {
        throw CError(CError::kMissingResource,
                     wxString::Format("Could not load needed resourcefile \"%s\"", name));
    }
    wxImage image;
    {
        // A file that does not decode gives an invalid bitmap, not a message box.
        wxLogNull quiet;
        image.LoadFile(path.GetFullPath(), wxBITMAP_TYPE_ANY);
    }
    if (image.IsOk()) {
        if (verticalMirror) {
            // Mirror(false) swaps top and bottom, Mirror(true) left and right.
            image = image.Mirror(false);
        }
        if (horizontalMirror) {
            image = image.Mirror(true);
        }
        if (name == "monitor.png") {
            rescaleImageToFitHighQuality(image, wxSize(120, 120));
        }
    }
    auto bitmap = image.IsOk() ? std::make_unique<wxBitmap>(image) : std::make_unique<wxBitmap>();
    // Taken before the move: the bitmap stays where it is when its unique_ptr goes into the map,
    // so the pointer holds as long as the entry does.
    wxBitmap* result = bitmap.get();
    m_bitmaps.emplace(key, std::move(bitmap));
    return result;
}

orvo::P<CSkinManagerBitmap> CSkinManager::getBitmap(const wxString& name, bool verticalMirror,
                                                    bool horizontalMirror, const wxSize& size)
{
    wxBitmap* cached = cachedBitmap(name, verticalMirror, horizontalMirror);
    // An invalid bitmap has nothing to scale and is handed out unowned, whatever size was asked.
    if ((size.x > 0 || size.y > 0) && cached->IsOk()) {
        const wxSize target(size.x < 1 ? cached->GetWidth() : size.x,
                            size.y < 1 ? cached->GetHeight() : size.y);
        wxImage image = cached->ConvertToImage();
        // They differ when an extent was filled in: for a 200 x 50 picture (100, -1) becomes 100 x
        // 50 and is scaled to just that, while (100, 100) stays as asked and is fitted, giving 100
        // x 25.
        if (target != size) {
            image.Rescale(target.x, target.y, wxIMAGE_QUALITY_NORMAL);
        } else {
            rescaleImageToFit(image, size);
        }
        return CSkinManagerBitmap::create(new wxBitmap(image), true);
    }
    return CSkinManagerBitmap::create(cached, false);
}

orvo::P<CSkinManagerBitmap> CSkinManager::getBitmap(const wxString& name, const wxSize& size)
{
    return getBitmap(name, false, false, size);
}

orvo::P<CSkinManagerBitmap> CSkinManager::tinted(const wxString& name, const wxColour& colour, bool withAlpha)
{
    // The wrapper dies at the end of this line, yet the pointer stays good: without a size
    // getBitmap gives the cached bitmap, which the wrapper does not own.
    const wxBitmap* skin = getBitmap(name, false, false, wxSize(-1, -1))->getBitmap();
    if (!skin->IsOk()) {
        return CSkinManagerBitmap::create(new wxBitmap(), true);
    }
    const wxImage result = tintImage(skin->ConvertToImage(), colour, withAlpha);
    return CSkinManagerBitmap::create(new wxBitmap(result), true);
}

wxImage CSkinManager::tintImage(const wxImage& source, const wxColour& colour, bool withAlpha)
{
    return graphics::tintImage(source, colour, withAlpha);
}

orvo::P<CSkinManagerBitmap> CSkinManager::getTintedBitmap(const wxString& name, const wxColour& colour)
{
    return tinted(name, colour, false);
}

orvo::P<CSkinManagerBitmap> CSkinManager::getTintedAlphaBitmap(const wxString& name, const wxColour& colour)
{
    return tinted(name, colour, true);
}

orvo::P<graphics::animation::CAnimation> CSkinManager::getAnimation(const wxString& name,
                                                                    std::int32_t frameDelay)
{
    // The delay counts at the first load; a later call with another delay gets the animation as it
    // was made.
    auto found = m_animations.find(name);
    if (found != m_animations.end()) {
        return found->second;
    }
    auto animation = orvo::createObject<graphics::animation::CAnimation>(frameDelay);
    const bool storedSize = name == "fileopenanimation.anm" || name == "fileuploadanimation.anm";
    animation->load(getSkinFileName(name), storedSize ? wxSize(-1, -1) : wxSize(120, 120));
    if (name == "insert_disc.anm") {
        animation->setLoop(true);
    }
    m_animations.emplace(name, animation);
    m_animationList.push_back(animation);
    return animation;
}

std::unique_ptr<wxIcon> CSkinManager::getApplicationIcon() const
{
    const wxFileName path = getSkinFileName("ostrevan.ico");
    if (!path.FileExists()) {
        return nullptr;
    }
    wxLogNull quiet;
    const wxString file = path.GetFullPath();
    // The entry made for 16 x 16, else the first one scaled to it.
    wxImage image;
    const int count = wxImage::GetImageCount(file, wxBITMAP_TYPE_ICO);
    for (int i = 0; i < count; ++i) {
        wxImage entry;
        if (entry.LoadFile(file, wxBITMAP_TYPE_ICO, i) && entry.GetWidth() == 16 && entry.GetHeight() == 16) {
            image = entry;
            break;
        }
    }
    // Without a 16 x 16 entry the first one is taken and scaled; if that does not load either, the
    // caller gets null.
    if (!image.IsOk()) {
        if (!image.LoadFile(file, wxBITMAP_TYPE_ICO, 0)) {
            return nullptr;
        }
        image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    }
    auto icon = std::make_unique<wxIcon>();
    icon->CopyFromBitmap(wxBitmap(image));
    return icon->IsOk() ? std::move(icon) : nullptr;
}

// The manager starts with an empty folder name, so setSkinFolder has to be called before the
// shared manager is asked for a file.
orvo::P<CSkinManager> createSkinManager()
{
    return orvo::createObject<CSkinManager>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(CSkinManager, getSkinManager, &createSkinManager)

} // namespace halv
