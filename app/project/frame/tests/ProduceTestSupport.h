// What the produce command's tests share: a log that keeps its lines, the
// main frame made over the output profiles with that log installed, and the
// launchers of the finished dialog's follow-ups recorded.
#pragma once

#include "DialogTestEnvironment.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "wxutil/LogManager.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filename.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace producetest {

class RecordingLog : public orvo::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString&, const wxString& text) override { lines.push_back(text); }
    void logError(const wxString&, const wxString& text) override { lines.push_back("Exception: " + text); }
    void log(const wxString&, const wxString& text) override { lines.push_back(text); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    bool mentions(const wxString& part) const
    {
        for (const wxString& line : lines) {
            if (line.Contains(part)) {
                return true;
            }
        }
        return false;
    }

    std::vector<wxString> lines;
};

// What the launchers were asked.
struct Launches {
    std::vector<wxArrayString> shell;
    // The files given to the desktop's opener, with their folders.
    std::vector<wxArrayString> documents;
    std::vector<wxArrayString> programs;
    std::vector<wxString> browser;
    std::intptr_t shellResult = 42;
    // The opener's start and, when it starts, its exit code after a few
    // polls of the frame's timer.
    std::intptr_t documentResult = 42;
    int openerExitCode = 0;
    int openerPolls = 0;
    wxFileName player;

    void install(halv::CSlideshowHalvernFrame* frame)
    {
        halv::CSlideshowHalvernFrame::ProduceServices services = frame->getProduceServices();
        services.shellExecute = [this](const wxString& verb, const wxString& file, const wxString& folder) {
            wxArrayString call;
            call.Add(verb);
            call.Add(file);
            call.Add(folder);
            shell.push_back(call);
            return shellResult;
        };
        services.openDocument = [this](const wxString& file, const wxString& folder) {
            wxArrayString call;
            call.Add(file);
            call.Add(folder);
            documents.push_back(call);
            halv::CSlideshowHalvernFrame::ProduceServices::OpenedDocument opened;
            opened.result = documentResult;
            if (documentResult > 32) {
                openerPolls = 0;
                opened.exitCode = [this, code = openerExitCode]() -> std::optional<int> {
                    return ++openerPolls < 3 ? std::nullopt : std::optional<int>(code);
                };
            }
            return opened;
        };
        services.runProgram = [this](const wxArrayString& arguments, const wxString&) {
            programs.push_back(arguments);
            return true;
        };
        services.openBrowser = [this](const wxString& address) {
            browser.push_back(address);
            return true;
        };
        services.playerPath = [this] { return player; };
        frame->setProduceServices(services);
    }
};

// The main frame over the loaded output profiles, the recording log in
// place of the program's.
class ProduceFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        if (!app->getMediaFormats()) {
            app->loadOutputProfiles();
        }
        m_log = orvo::createObject<RecordingLog>();
        app->setLogManager(m_log);
        m_frame = projecttest::showMainFrame<halv::CBrindeckFrame>();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        testsupport::letToolkitWork(5);
        halv::getApp()->setLogManager(nullptr);
    }

    orvo::P<RecordingLog> m_log;
    halv::CBrindeckFrame* m_frame = nullptr;
};

} // namespace producetest
