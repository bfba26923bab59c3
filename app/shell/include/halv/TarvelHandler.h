#pragma once

// The optional disc-drive component: drive names, media states, write
// speeds and two diagnostic texts. The program holds only its null
// implementation, which lists no drives and answers every query with
// nothing.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace halv {

class ITarvelHandler : public virtual orvo::IBase {
public:
    virtual void getDriveNames(wxArrayString& names) = 0;
    virtual void setDrive(std::int32_t driveIndex) = 0;
    virtual void clearDrive() = 0;
    virtual wxString getFirstInfoText() = 0;
    virtual wxString getSecondInfoText() = 0;
    virtual std::int32_t getDvdMediumState(std::int32_t driveIndex) = 0;
    virtual std::int32_t getBluRayMediumState(std::int32_t driveIndex) = 0;
    virtual void getWriteSpeeds(std::vector<double>& speeds, std::int32_t driveIndex) = 0;
};

class CTarvelDummyHandler : public orvo::CObject, public virtual ITarvelHandler {
public:
    // Empties the list.
    void getDriveNames(wxArrayString& names) override { names.Clear(); }
    void setDrive(std::int32_t) override {}
    void clearDrive() override {}
    wxString getFirstInfoText() override { return wxString(); }
    wxString getSecondInfoText() override { return wxString(); }
    std::int32_t getDvdMediumState(std::int32_t) override { return 0; }
    std::int32_t getBluRayMediumState(std::int32_t) override { return 0; }
    // Empties the list.
    void getWriteSpeeds(std::vector<double>& speeds, std::int32_t) override { speeds.clear(); }
};

orvo::P<CTarvelDummyHandler> createTarvelDummyHandler();
// A new null handler.
orvo::P<ITarvelHandler> getTarvelDummyHandler();

} // namespace halv
