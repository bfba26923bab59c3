/*
 * Checks the log writer through the bytes it leaves in a file. The fixture pins the log clock
 * before each test and puts the earlier one back afterwards, so time stamps can be compared
 * literally. Most tests create a log, delete the file its construction wrote and compare what
 * later entries put there. The others look at the system report itself, at two threads sharing one
 * log and at a symbolic link in the log's place.
 */
#include "testsupport/TempDir.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace wxutil;

wxString pinnedClock()
{
    return "12:34:56";
}

// Reads in binary mode so that line ends are compared as written. A file that cannot be opened
// gives an empty string, so a missing log shows up as a text mismatch.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock must be pinned before a log is created, because construction already writes
        // stamped entries.
        m_previous = setLogClock(&pinnedClock);
        m_path = m_dir.file("halv.log");
    }
    void TearDown() override { setLogClock(m_previous); }

    // A log whose system report is already written and removed again, so the
    // file holds only what the test writes.
    orvo::P<CLogManager> freshLog()
    {
        auto log = orvo::createObject<CLogManager>(wxString::FromUTF8(m_path), "1.2.3", "halv.log");
        // This works only because the log creates its file again on the next entry, which
        // DeletedLogIsRecreatedByTheNextEntry checks.
        std::filesystem::remove(m_path);
        return log;
    }

    testsupport::TempDir m_dir;
    std::string m_path;
    LogClock m_previous = nullptr;
};

TEST_F(LogManagerTest, SystemReportComesFirst)
{
    auto log = orvo::createObject<CLogManager>(wxString::FromUTF8(m_path), "1.2.3", "halv.log");
    const std::string text = readFile(m_path);
    // rfind with position 0 can match only at the start, so the result 0 means "begins with". The
    // two spaces before "info" surround an empty category.
    EXPECT_EQ(text.rfind("[12:34:56 -  info]\n1.2.3 halv.log\n\nOS: \"", 0), 0u) << text;
    for (const char* line :
         {"  Version: ", "Available physical memory:  ", "  MB\nTotal physical memory:      ",
          " MB\nAvailable virtual memory:   ", "Total virtual memory:       ",
          " MB\n\nOSFolder:                   /", "\nTempFolder:                 /",
          "\nProcessorcount:             ", "\n[12:34:56 -  info]\nDisplayinformation\nNumber of displays: ",
          "Monitor 0\nx="})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(log->getLogFilePath(), wxString::FromUTF8(m_path));
    // The mode must be exactly 0600: no access for group or others.
    EXPECT_EQ(std::filesystem::status(m_path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogManagerTest, EntriesByteForByte)
{
    auto log = freshLog();
    log->logInfo("Start", "ok");
    log->logInfo("", "empty category");
    log->logError("Render", "T");
    // The plain form writes neither header nor category, only the text and a line end.
    log->log("ignored", wxString::FromUTF8("Gr\u00fc\u00dfe \u20ac"));
    EXPECT_EQ(readFile(m_path), "[12:34:56 - Start info]\nok\n"
                                "[12:34:56 -  info]\nempty category\n"
                                "[12:34:56 - Render Error]\nException: T\n"
                                "Gr\u00fc\u00dfe \u20ac\n");
}

TEST_F(LogManagerTest, FileEntriesJoinDoubleLineEndsInOnePass)
{
    const std::string copied = m_dir.write("report.txt", "a\n\n\nb\n\n\n\nc");
    auto log = freshLog();
    log->logFile("Crash", wxFileName(wxString::FromUTF8(copied)));
    // Each pair of line ends becomes one, without looking at the result again: three give two (one
    // pair and one left over), and four also give two. Repeating the pass would leave one. The
    // name appears without its folder.
    EXPECT_EQ(readFile(m_path), "[12:34:56 - Crash file]\nreport.txt\na\n\nb\n\nc\n");
}

TEST_F(LogManagerTest, DeletedLogIsRecreatedByTheNextEntry)
{
    auto log = freshLog();
    log->log("", "before");
    std::filesystem::remove(m_path);
    log->log("", "after");
    EXPECT_EQ(readFile(m_path), "after\n");
}

TEST_F(LogManagerTest, ThreadsWriteWholeEntries)
{
    auto log = freshLog();
    // The long filler makes an entry that is cut or mixed with another one easy to detect below.
    const std::string filler(200, 'x');
    auto writer = [&](const char* name) {
        for (int i = 0; i < 1000; ++i)
            log->logInfo(name, wxString::Format("%s %d %s", name, i, filler));
    };
    std::thread first(writer, "one");
    std::thread second(writer, "two");
    first.join();
    second.join();

    std::istringstream lines(readFile(m_path));
    std::string header, text;
    int entries = 0;
    while (std::getline(lines, header)) {
        ASSERT_TRUE(std::getline(lines, text));
        ASSERT_TRUE(header == "[12:34:56 - one info]" || header == "[12:34:56 - two info]") << header;
        // The name starts at index 12 of the header, after "[12:34:56 - ", so header and text must
        // come from the same thread.
        ASSERT_EQ(text.rfind(header.substr(12, 3) + " ", 0), 0u) << text;
        ASSERT_EQ(text.substr(text.size() - filler.size()), filler);
        ++entries;
    }
    EXPECT_EQ(entries, 2000);
}

TEST_F(LogManagerTest, PlantedLinkIsNotFollowed)
{
    const std::string victim = m_dir.write("victim.txt", "precious\n");
    auto log = freshLog();
    std::filesystem::create_symlink(victim, m_path);
    log->logInfo("Start", "must not land in the victim");
    EXPECT_EQ(readFile(victim), "precious\n");
    // The link is still in place, so the entry was neither written through it nor put in its
    // stead.
    EXPECT_TRUE(std::filesystem::is_symlink(m_path));
}

TEST_F(LogManagerTest, ProcessList)
{
    auto log = freshLog();
    log->writeProcessList();
    const std::string text = readFile(m_path);
    EXPECT_EQ(text.rfind("[12:34:56 -  info]\nProcesslist\nProcessId: ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(" Parent: "), std::string::npos);
    EXPECT_NE(text.find(" Exename: "), std::string::npos);
}

} // namespace
