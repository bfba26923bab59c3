/*
 * Puts the whole process under a locale whose decimal mark is a comma while the object lives, and
 * back under "C" when it ends. Installed locales are tried first, then a German one compiled into
 * a temporary folder that LOCPATH points to. m_active turns true only after localeconv has
 * confirmed the comma.
 */
#include "DecimalCommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mediatest {

namespace {

bool selectDecimalComma(const char* name)
{
    if (!std::setlocale(LC_ALL, name)) {
        return false;
    }
    if (std::localeconv()->decimal_point[0] == ',') {
        return true;
    }
    // setlocale has already switched the process, so a locale without the comma is undone here.
    std::setlocale(LC_ALL, "C");
    return false;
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
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE") ||
        !std::filesystem::exists("/usr/bin/localedef")) {
        return;
    }
    m_folder.emplace();
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + m_folder->file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return;
    }
    ::setenv("LOCPATH", m_folder->path().c_str(), 1);
    m_active = selectDecimalComma("de_DE.UTF-8");
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, "C");
    if (m_folder) {
        ::unsetenv("LOCPATH");
    }
}

} // namespace mediatest
