/*
 * Puts the process into a locale that writes decimals with a comma while the object lives.
 * Installed locales are tried first; failing those, German is compiled with localedef into a
 * temporary folder that LOCPATH makes setlocale search. m_active is set only when one of them took
 * effect, and the destructor selects "C" whatever was set before.
 */
#include "testsupport/DecimalCommaLocale.h"

#include "testsupport/TempDir.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

namespace {

// The name alone proves nothing, so the decimal point is checked; a locale without the comma is
// undone by going back to "C".
bool selectDecimalComma(const char* name)
{
    if (!std::setlocale(LC_ALL, name)) {
        return false;
    }
    if (std::localeconv()->decimal_point[0] == ',') {
        return true;
    }
    std::setlocale(LC_ALL, "C");
    return false;
}

// de_DE compiled once a run into a folder that lives until the exit; null
// when the sources or localedef are missing or the compile fails.
const testsupport::TempDir* compiledLocales()
{
    // The lambda runs once, and a null result is kept as well, so a failed compile is not tried
    // again.
    static const std::unique_ptr<testsupport::TempDir> folder =
        []() -> std::unique_ptr<testsupport::TempDir> {
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE") ||
            !std::filesystem::exists("/usr/bin/localedef")) {
            return nullptr;
        }
        auto made = std::make_unique<testsupport::TempDir>();
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + made->file("de_DE.UTF-8") + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? std::move(made) : nullptr;
    }();
    return folder.get();
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale()
{
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
        if (selectDecimalComma(name)) {
            m_active = true;
            return;
        }
    }
    const testsupport::TempDir* folder = compiledLocales();
    if (!folder) {
        return;
    }
    ::setenv("LOCPATH", folder->path().c_str(), 1);
    // Noted so that the destructor removes LOCPATH only when this object set it.
    m_usesLocalePath = true;
    m_active = selectDecimalComma("de_DE.UTF-8");
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, "C");
    if (m_usesLocalePath) {
        ::unsetenv("LOCPATH");
    }
}

} // namespace testsupport
