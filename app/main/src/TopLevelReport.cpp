/*
 * Writes facts about the machine to the log, asks the user whether to report the error and, on
 * Yes, builds the problem report from the template and logo in the misc folder. The logging comes
 * before the question, so the lines are there whatever the answer. The reporting application
 * supplies the log, folders and language; runProgram must not clear it before this returns.
 */
#include "halv/TopLevelReport.h"

#include "halv/ProductInfo.h"
#include "halv/ShellServices.h"

#include "common/components/wx/ProblemReport.h"
#include "halv/HalvernApp.h"
#include "halv/TarvelHandler.h"
#include "halv/VantelHandler.h"
#include "wxutil/LanguageInfo.h"
#include "wxutil/LogManager.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/msgdlg.h>

namespace halv {

namespace {

wxString systemLanguage()
{
    const wxutil::CLanguageCode code = wxutil::getSystemLanguageCode();
    const std::u16string& text = code.getText();
    return wxutil::toWxString(orvo::String::fromUTF16(text.c_str(), static_cast<int>(text.size())));
}

} // namespace

void runTopLevelReport(const wxString& errorText)
{
    const orvo::P<CHalvernApp>& reportingApp = getReportingApp();
    // Without an application or its log manager these lines are skipped, but the question is still
    // asked.
    if (CHalvernApp* app = reportingApp && reportingApp->getLogManager() ? reportingApp.get() : nullptr) {
        app->logInfo(
            wxString::Format("Hardware Support enabled = %s", app->getHardwareSupport() ? "true" : "false"));
        // The handlers may be null, and then their lines are left out.
        if (orvo::P<CVantelHandler> vantel = app->getVantelHandler())
            app->logInfo(vantel->getDecodeInfoStoreXmlDebugInfo());
        if (orvo::P<ITarvelHandler> tarvel = app->getTarvelHandler()) {
            app->logInfo(tarvel->getFirstInfoText());
            app->logInfo(tarvel->getSecondInfoText());
        }
        // The process list is a function of the concrete class, not reached through the interface
        // pointer, hence the cast.
        if (auto* log = dynamic_cast<wxutil::CLogManager*>(app->getLogManager().get()))
            log->writeProcessList();
    }

    wxString question;
    // A text left by a window replaces the general wording: "X" gives "X", an empty line and the
    // support question.
    if (errorText.empty()) {
        question =
            wxutil::localizeToWxString(orvo::String("halv.erroroccured"),
                                       orvo::String("An error occured. Do you want to send an error report "
                                                    "to Corvanta?"));
    } else {
        question = errorText + "\n\n" +
                   wxutil::localizeToWxString(orvo::String("halv.contactsupport"),
                                              orvo::String("Do you want to contact the Corvanta support?"));
    }
    const wxString caption =
        wxutil::localizeToWxString(orvo::String("halv.erroroccured.title"), orvo::String("An error occured"));
    wxMessageDialog dialog(nullptr, question, caption, wxYES_NO | wxICON_ERROR);
    // Without an application there are no folders to build the page from, so even Yes ends here.
    if (dialog.ShowModal() != wxID_YES || !reportingApp)
        return;

    CHalvernApp* app = reportingApp.get();
    wxFileName templatePath = app->getMiscFolder();
    templatePath.SetFullName("problemreport.html");
    wxFileName logoPath = app->getMiscFolder();
    logoPath.SetFullName("corvantaLogo.png");
    auto report = orvo::createObject<common::components::wx::CProblemReport>(
        templatePath.GetFullPath(), logoPath.GetFullPath(), kEdition, kVersionText, app->getLanguage(),
        kProductName, kProductNumber, systemLanguage(), app->getTempFolder().GetFullPath());
    orvo::P<wxutil::ILogManager> log = app->getLogManager();
    report->createReport(log.get());
}

} // namespace halv
