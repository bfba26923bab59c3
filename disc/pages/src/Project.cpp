/*
 * Looks up a disc project's pages and movies and works out its TV system and video size. A TV
 * system set on the project wins; if it is automatic, the country code of the user's Windows
 * locale decides, and of the disc types only DVD takes its size from the result. Movie references
 * are resolved by handing each page the project's movie list, so that list has to be filled first.
 */
#include "tovrin/data/Project.h"

#include "winapi/kernel32.h"

#include <cstring>

namespace tovrin::data {

namespace {

std::int32_t localeTVSystem()
{
    // With LOCALE_RETURN_NUMBER the value arrives as a binary DWORD, which fills exactly two
    // WCHARs. Any other count means failure and yields PAL.
    winapi::WCHAR buffer[2] = {};
    const int units = winapi::GetLocaleInfoW(
        winapi::LOCALE_USER_DEFAULT, winapi::LOCALE_ICOUNTRY | winapi::LOCALE_RETURN_NUMBER, buffer, 2);
    if (units != 2) {
        return kTVPal;
    }
    winapi::DWORD code = 0;
    std::memcpy(&code, buffer, sizeof code);
    return tvSystemOfCountry(std::int32_t(code));
}

} // namespace

std::int32_t tvSystemOfCountry(std::int32_t code)
{
    switch (code) {
    case 1:
    case 2:
    case 51:
    case 52:
    case 55:
    case 56:
    case 57:
    case 58:
    case 63:
    case 81:
    case 82:
    case 263:
    case 591:
    case 593:
    case 886:
        return kTVNtsc;
    default:
        // Codes outside the list and the range count as PAL: 503 gives NTSC, 49 gives PAL.
        return code >= 501 && code <= 507 ? kTVNtsc : kTVPal;
    }
}

double getMenuPageDuration()
{
    return 10.0;
}

CProject::CProject() : m_volume(orvo::createObject<CVolume>()) {}

CProject::~CProject() = default;

orvo::P<CPage> CProject::findPageByName(const wxString& name) const
{
    for (const orvo::P<CPage>& page : m_pages) {
        // The comparison ignores case, and the first match wins.
        if (page->getName().IsSameAs(name, false)) {
            return page;
        }
    }
    return nullptr;
}

orvo::P<CMovie> CProject::findMovieById(std::int32_t id) const
{
    for (const orvo::P<CMovie>& movie : m_movies) {
        if (movie->id == id) {
            return movie;
        }
    }
    return nullptr;
}

std::int32_t CProject::getTVSystem() const
{
    return m_tvSystem != kTVAutomatic ? m_tvSystem : localeTVSystem();
}

graphics::CDoubleSize CProject::getVideoSize() const
{
    switch (m_discType) {
    case kDiscDvd:
        break;
    case kDiscBluRay720:
        return graphics::CDoubleSize(1280, 720);
    case kDiscBluRay1080:
        return graphics::CDoubleSize(1920, 1080);
    default:
        return graphics::CDoubleSize(0, 0);
    }
    // Only DVD gets here. A screen type or TV system that matches none of the cases ends at the
    // final 1280 by 720.
    if (m_screenType == kScreen169) {
        const std::int32_t tv = getTVSystem();
        if (tv == kTVPal) {
            return graphics::CDoubleSize(1050, 576);
        }
        if (tv == kTVNtsc) {
            return graphics::CDoubleSize(876, 480);
        }
    }
    if (m_screenType == kScreen169 || m_screenType == kScreen43) {
        const std::int32_t tv = getTVSystem();
        if (tv == kTVPal) {
            return graphics::CDoubleSize(720, 576);
        }
        if (tv == kTVNtsc) {
            return graphics::CDoubleSize(720, 528);
        }
    }
    return graphics::CDoubleSize(1280, 720);
}

void CProject::resolveMovieReferences()
{
    for (const orvo::P<CPage>& page : m_pages) {
        page->resolveMovies(m_movies);
    }
}

} // namespace tovrin::data
