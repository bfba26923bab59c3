// The infile printer and readers, and the calculator's inputs, under a locale
// whose decimal mark is a comma: numbers must stay in the C form.

#include "InfileTestSupport.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using namespace vantel::infilexml;
using namespace mediatest;
using orvo::P;

// Tries one locale and keeps it only when its decimal mark is a comma. On false, the comma locale
// is not in effect: either setlocale refused the name and changed nothing, or the process was put
// back to "C".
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

// An installed decimal-comma locale, else one compiled into a temporary
// folder when the locale sources are there.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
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
        // The folder is a member because the compiled locale has to outlive the constructor.
        m_folder.emplace();
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + m_folder->file("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        ::setenv("LOCPATH", m_folder->path().c_str(), 1);
        // With LOCPATH set, setlocale searches the temporary folder, so the name that failed in
        // the loop can succeed now.
        m_active = selectDecimalComma("de_DE.UTF-8");
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        // The folder exists only on the compile path, so with an installed locale the
        // environment's LOCPATH is left alone.
        if (m_folder) {
            ::unsetenv("LOCPATH");
        }
    }
    bool active() const { return m_active; }

private:
    std::optional<testsupport::TempDir> m_folder;
    bool m_active = false;
};

TEST(InfileLocale, NumbersIgnoreTheDecimalComma)
{
    // The locale applies to the process until this object is destroyed at the end of the test, so
    // it covers each print and read below.
    DecimalCommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP()
            << "no locale with a decimal comma is installed or can be compiled (locale -a, localedef)";
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%g", 2.5);
    // Proves that printf-style output really uses the comma. Without this stop, the checks below
    // could pass under "C" and show nothing.
    ASSERT_STREQ(formatted, "2,5") << "the locale is not in effect";

    P<CTrack> track = newTrack(3, 0.25, 1234567.25);
    track->setWidth(0.5);
    P<CFilter> filter = newFilter(2.5, "f");
    filter->addFloatParam("rotation", -0.1234567);
    track->setItem(filter.get());
    // Six significant digits are expected: 1234567.25 becomes 1.23457e+06 and -0.1234567 becomes
    // -0.123457, both with a point.
    const std::string text = print(*track, "track");
    EXPECT_EQ(text, "<track duration=\"1.23457e+06\" width=\"0.5\" start=\"0.25\" index=\"3\">\n"
                    "\t<filter duration=\"2.5\" src=\"f\">\n"
                    "\t\t<float name=\"rotation\" value=\"-0.123457\" />\n"
                    "\t</filter>\n"
                    "</track>\n");

    // Starts from zeros, so 0.25 and 0.5 can only come from the text.
    P<CTrack> back = newTrack(0, 0, 0);
    back->read(parseElement(text).element);
    EXPECT_EQ(back->getStart(), 0.25);
    EXPECT_EQ(back->getWidth(), 0.5);
    // A comma ends the number as in the C locale.
    back->read(parseElement("<track start=\"2,75\" />").element);
    // A reader that followed the active locale would give 2.75.
    EXPECT_EQ(back->getStart(), 2);

    P<CInfile> show = makeSlideshowInfile();
    EXPECT_EQ(print(*show, "infile"), readFile(VELMORA_MEDIA_TEST_DATA "/slideshow.infile"));
}

} // namespace
