/*
 * Creates problem reports from small templates in a temporary folder and reads the written pages
 * back. The fixture replaces the process-wide opener, so a page that would be opened is only
 * recorded in m_opened. The tests cover placeholders, escaping, file name and mode, the logo, and
 * failures, which they look up in a log file. The last two tests need no fixture and check the
 * shipped template and the escaping function directly.
 */
#include "common/components/wx/ProblemReport.h"

#include "testsupport/TempDir.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using common::components::wx::CProblemReport;
using testsupport::readFile;

class ProblemReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = CProblemReport::setOpener([this](const wxString& path) { m_opened.push_back(path); });
        std::filesystem::create_directories(m_dir.path() / "misc");
        // Plain text is enough, since the tests only compare the file's bytes and path and never
        // decode it as an image.
        m_logo = m_dir.write("misc/corvantaLogo.png", "not really a picture");
        m_reports = m_dir.path() / "reports";
        std::filesystem::create_directories(m_reports);
    }
    // The test's opener captures this fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override { CProblemReport::setOpener(std::move(m_before)); }

    // The values differ from one another, so two swapped fields would show up in the finished
    // page.
    CProblemReport makeReport(const std::string& templatePath, const std::string& logo)
    {
        return CProblemReport(wxString::FromUTF8(templatePath), wxString::FromUTF8(logo), "Standard",
                              "2.0.1.151 (0366)", "de-de", "Corvanta Velmora", "0366", "en-us",
                              wxString::FromUTF8(m_reports.string()));
    }
    // Lists whatever is in the reports folder, a copied logo included, in no particular order.
    // Tests therefore compare the count, or use an index only when there is a single entry.
    std::vector<std::string> pages() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_reports))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testsupport::TempDir m_dir;
    std::filesystem::path m_reports;
    std::string m_logo;
    std::vector<wxString> m_opened;
    CProblemReport::Opener m_before;
};

TEST_F(ProblemReportTest, FillsEveryPlaceholderWithEscapedValues)
{
    // #LOGO# stands twice to show that repeated placeholders are all filled. #NOSUCH# and the
    // colour #1c2430 look similar but are unknown, and must come through unchanged.
    const std::string templatePath =
        m_dir.write("misc/problemreport.html",
                    "<title>#REPORTTITLE#</title><img src=\"#LOGO#\"><img src=\"#LOGO#\">"
                    "<textarea>#REPORT#</textarea>|#PRODUCT#|#EDITION#|#VERSION#|#LANG#|#SYSLANG#|"
                    "#ENCODING#|#FORMACTION#|#FORMENCTYPE#|#TYPENAME#|#THOUGHTS#|#NOSUCH#|#1c2430;");
    const std::string logPath = m_dir.file("halv.log");
    auto log = orvo::createObject<wxutil::CLogManager>(wxString::FromUTF8(logPath), "2.0.1", "halv.log");
    // The message tries to close the textarea, start a script and smuggle in a placeholder, and it
    // contains both kinds of quotes.
    log->logInfo("File", "</textarea><script>alert('x')</script> & #VERSION# \"quoted\"");

    CProblemReport report = makeReport(templatePath, m_logo);
    report.createReport(log.get());

    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], report.getReportPath());
    const std::vector<std::string> names = pages();
    ASSERT_EQ(names.size(), 1u);
    // The whole name must match: "cmn", eight uppercase hex digits and ".htm".
    EXPECT_TRUE(std::regex_match(names[0], std::regex("cmn[0-9A-F]{8}\\.htm"))) << names[0];
    struct stat info {};
    ASSERT_EQ(::stat((m_reports / names[0]).c_str(), &info), 0);
    // The mask drops the file type bits. Mode 0600 lets only the owner read and write the page,
    // which contains log text.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string page = readFile(m_reports / names[0]);
    EXPECT_NE(page.find("<title>Problem Report: Corvanta Velmora</title>"), std::string::npos) << page;
    const std::string logo = "file://" + m_logo;
    EXPECT_NE(page.find("<img src=\"" + logo + "\"><img src=\"" + logo + "\">"), std::string::npos) << page;
    // The log stays text, and a placeholder inside it is not replaced.
    EXPECT_NE(page.find("&lt;/textarea&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; #VERSION# "
                        "&quot;quoted&quot;"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // The values follow the template's order. #THOUGHTS# is filled with nothing, hence the two
    // bars in a row before #NOSUCH#.
    EXPECT_NE(page.find("|0366|Standard|2.0.1.151 (0366)|de-de|en-us|UTF-8|" +
                        CProblemReport::getFormAction().ToStdString() +
                        "|application/x-www-form-urlencoded|Please enter your name.||#NOSUCH#|#1c2430;"),
              std::string::npos)
        << page;
    // No logo file beside the page: the template names it by address.
    EXPECT_FALSE(std::filesystem::exists(m_reports / "corvantaLogo.png"));
}

TEST_F(ProblemReportTest, ATemplateWithoutLogoPlaceholderGetsTheLogoBesideThePage)
{
    // This template refers to the logo by bare file name, which a browser resolves beside the
    // page, so the file has to be copied there.
    const std::string templatePath = m_dir.write("misc/problemreport.html", "<img src=\"corvantaLogo.png\">");
    CProblemReport report = makeReport(templatePath, m_logo);
    report.createReport(nullptr);
    EXPECT_EQ(readFile(m_reports / "corvantaLogo.png"), "not really a picture");
    // One page and one logo. The second report adds another page while the logo keeps its name, so
    // the count goes from 2 to 3, not 4.
    EXPECT_EQ(pages().size(), 2u);

    // A second report makes a second page.
    report.createReport(nullptr);
    EXPECT_EQ(pages().size(), 3u);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_NE(m_opened[0], m_opened[1]);
}

// A missing input does not stop a report. Without a template the page is empty and the log names
// the failed read; without a logo file the placeholder simply stays in the page.
TEST_F(ProblemReportTest, MissingTemplateAndLogo)
{
    const std::string logPath = m_dir.file("halv.log");
    auto log = orvo::createObject<wxutil::CLogManager>(wxString::FromUTF8(logPath), "2.0.1", "halv.log");
    CProblemReport report = makeReport(m_dir.file("misc/none.html"), m_dir.file("misc/none.png"));
    report.createReport(log.get());
    // An empty page is still made and opened.
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(readFile(report.getReportPath().utf8_string()), "");
    EXPECT_NE(readFile(logPath).find("Exception: read problemreport.html"), std::string::npos);

    const std::string templatePath = m_dir.write("misc/problemreport.html", "<img src=\"#LOGO#\">");
    CProblemReport noLogo = makeReport(templatePath, m_dir.file("misc/none.png"));
    noLogo.createReport(nullptr);
    EXPECT_EQ(readFile(noLogo.getReportPath().utf8_string()), "<img src=\"#LOGO#\">");
}

TEST_F(ProblemReportTest, APageThatCannotBeWrittenIsLoggedAndNotOpened)
{
    const std::string templatePath = m_dir.write("misc/problemreport.html", "#REPORT#");
    const std::string logPath = m_dir.file("halv.log");
    auto log = orvo::createObject<wxutil::CLogManager>(wxString::FromUTF8(logPath), "2.0.1", "halv.log");
    // The reports folder does not exist, so no page can be created there. The report path then
    // stays empty, which tells a caller that nothing was written.
    CProblemReport report(wxString::FromUTF8(templatePath), wxString(), "", "", "", "", "", "",
                          wxString::FromUTF8(m_dir.file("missing-folder")));
    report.createReport(log.get());
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(report.getReportPath().empty());
    EXPECT_NE(readFile(logPath).find(" - ProblemReport Error]"), std::string::npos);
    EXPECT_NE(readFile(logPath).find("Exception: send problem report"), std::string::npos);
}

TEST(ProblemReportPage, TheShippedTemplateKeepsItsPlaceholdersAndChecks)
{
    const std::string page = readFile(VELMORA_DATA_DIR "/misc/problemreport.html");
    // Reads the real template, not a test copy. A placeholder lost while editing it would
    // otherwise go unnoticed, because its value would just be missing from the page.
    for (const char* placeholder :
         {"#NAMEDESC#",    "#EMAILDESC#", "#EMAILIMPORTANT#",    "#THOUGHTSDESC#", "#SYSTEMREPORTDESC#",
          "#REPORTTITLE#", "#TASKDESC#",  "#SUBMITCONTROLTEXT#", "#ERRORTEXT#",    "#SUCCESSTEXT#",
          "#REPORT#",      "#THOUGHTS#",  "#PRODUCT#",           "#EDITION#",      "#VERSION#",
          "#LANG#",        "#SYSLANG#",   "#ENCODING#",          "#FORMACTION#",   "#FORMENCTYPE#",
          "#TYPENAME#",    "#TYPEEMAIL#", "#INVALIDEMAIL#",      "#TYPEMESSAGE#",  "#LOGO#"})
        EXPECT_NE(page.find(placeholder), std::string::npos) << placeholder;
    // The report has to sit inside this read-only textarea, where the escaped log is displayed as
    // text.
    EXPECT_NE(page.find("<textarea id=\"report\" name=\"report\" readonly>#REPORT#</textarea>"),
              std::string::npos);
    // Texts reach the script through attributes, where the escaping holds.
    EXPECT_NE(page.find("data-typename=\"#TYPENAME#\""), std::string::npos);
    EXPECT_NE(page.find("data-invalidemail=\"#INVALIDEMAIL#\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(VELMORA_DATA_DIR "/misc/corvantaLogo.png"));
}

// An ampersand produced by the escaping must not be escaped again: "<" becomes "&lt;" and not
// "&amp;lt;". The final non-ASCII letter passes through unchanged.
TEST(ProblemReportPage, EscapesTheFiveCharacters)
{
    EXPECT_EQ(common::components::wx::escapeHtml("a&b<c>d\"e'f\u00e4"),
              wxString("a&amp;b&lt;c&gt;d&quot;e&#39;f\u00e4"));
}

} // namespace
