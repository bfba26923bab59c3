/*
 * A movie clip on the track list, with two readers for the same file and a text describing it.
 * Construction opens the check reader, reads the media information and builds a long and a short
 * info text, the long one becoming the caption. Destruction takes the readers out of the video
 * manager and the item out of the resolver before the references go. Changes to start time or cuts
 * drop the composed image.
 */
#include "halv/TrackListBoxVideoClipItem.h"

#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/JUXVideo.h"
#include "halv/JUXVideoManager.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "wxutil/StringLocalizer.h"

namespace halv {

namespace {

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

} // namespace

// Fills the placeholders of a translated pattern, which may use them in whatever order its
// language needs. The pattern "%WIDTH%x%HEIGHT%" with 1920 and 1080 becomes "1920x1080". An empty
// aspect is shown as the localized word for unknown.
wxString CTrackListBoxVideoClipItem::formatInfoText(const wxString& pattern, const wxString& fileName,
                                                    int width, int height, const wxString& aspect)
{
    wxString text = pattern;
    text.Replace("%FILENAME%", fileName);
    text.Replace("%WIDTH%", wxString::Format("%d", width));
    text.Replace("%HEIGHT%", wxString::Format("%d", height));
    text.Replace("%ASPECT%",
                 aspect.empty() ? localized("halv.CTrackListBoxVideoClipItem.unknown", "unknown") : aspect);
    return text;
}

CTrackListBoxVideoClipItem::CTrackListBoxVideoClipItem(ITrackListBoxItemOwner* listBox,
                                                       IDynamicRowListBoxRow* row, const wxFileName& file,
                                                       double start, double end)
    : CTrackListBoxVideoItem(listBox, row, file, start, end)
{
    m_checkReader = orvo::createObject<CJUXVideo>(file, 1);
    m_renderReader = orvo::createObject<CJUXVideo>(file, 0);
    // The render reader is created here but not opened.
    m_checkReader->open();

    const orvo::P<CVantelHandler> handler = getApp()->getVantelHandler();
    const wxString stored = filePathToStoredText(file.GetFullPath());
    // Without a handler the information is null as well, so both cases end in the same error
    // below.
    const orvo::P<CVantelHandlerMovieInfo> info =
        handler ? handler->readMediaInfoEx(stored.utf8_str().data(), 64, 64, 0.0, 0, nullptr) : nullptr;
    // Throwing from the constructor means that no item exists for a file whose media information
    // cannot be read; whoever creates items has to catch CError.
    if (!info) {
        throw CError(CError::kFileNotReadable,
                     "The media information of \"" + file.GetFullName() + "\" cannot be read");
    }
    m_sourceDuration = info->getVideoDuration();
    const wxSize size = info->getSize();
    wxString aspect = info->getAspectRatio();
    // Replaced here already, because the log line below uses the aspect without going through
    // formatInfoText.
    if (aspect.empty()) {
        aspect = localized("halv.CTrackListBoxVideoClipItem.unknown", "unknown");
    }
    const wxString name = file.GetFullName();
    m_infoText =
        formatInfoText(localized("halv.CTrackListBoxVideoClipItem.infotext",
                                 "Filename: %FILENAME%\nVideosize: %WIDTH%x%HEIGHT%\nAspectratio: %ASPECT%"),
                       name, size.GetWidth(), size.GetHeight(), aspect);
    m_shortInfoText = formatInfoText(
        localized("halv.CTrackListBoxVideoClipItem.infotextshort", "%FILENAME%\n%WIDTH%x%HEIGHT%\n%ASPECT%"),
        name, size.GetWidth(), size.GetHeight(), aspect);
    getApp()->logInfo(wxString::Format("Videofile opened: %s\nDecoders used (Video/Audio): %s/%s\nInfos "
                                       "(Width/Height/Aspect): %d/%d/%s",
                                       name, info->getVideoDecoderName(), info->getAudioDecoderName(),
                                       size.GetWidth(), size.GetHeight(), aspect));
    setCaption(m_infoText);
}

CTrackListBoxVideoClipItem::~CTrackListBoxVideoClipItem()
{
    // The manager is given the raw pointers, so this has to happen while both references are still
    // held. It is skipped when the application has no manager.
    if (const orvo::P<CJUXVideoManager> manager = getApp()->getJUXVideoManager()) {
        manager->remove(m_checkReader.get());
        manager->remove(m_renderReader.get());
    }
    if (getResolver()) {
        getResolver()->removeItem(this);
    }
    m_cuts.clear();
    m_checkReader = nullptr;
    m_renderReader = nullptr;
}

bool CTrackListBoxVideoClipItem::hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context)
{
    if (!isEnabled()) {
        return false;
    }
    const double v0 = context.visibleStart;
    const double v1 = context.visibleEnd;
    const double start = getStart();
    const double end = getEnd();
    // Three ways to meet the view: the start lies in it, the end lies in it, or the item covers it
    // whole. For a view of 10-20 these are items such as 12-30, 5-12 and 0-30.
    const bool meets = (v0 <= start && start <= v1) || (v0 <= end && end <= v1) || (start <= v0 && end >= v1);
    if (!meets) {
        return false;
    }
    const graphics::CDoubleRect r = pixelRect(context);
    const int left = int(r.x);
    const int top = int(r.y);
    const int right = left + int(r.width);
    const int bottom = top + int(r.height);
    // The border pixels do not count as a hit.
    return left < x && x < right && top < y && y < bottom;
}

void CTrackListBoxVideoClipItem::clearThumbnails()
{
    CTrackListBoxVideoItem::clearThumbnails();
    // Dropping the thumbnails alone is not enough: frames derived from them have to be marked for
    // renewal too.
    markFramesDirty();
}

// Moves the position inside the source, not the item on the track, so the composed image no longer
// fits.
void CTrackListBoxVideoClipItem::setStartTime(double time)
{
    m_startTime = time;
    invalidateCache();
}

// Replaces the whole list with a copy of the caller's.
void CTrackListBoxVideoClipItem::setCuts(const std::vector<Cut>& cuts)
{
    m_cuts = cuts;
    invalidateCache();
}

} // namespace halv
