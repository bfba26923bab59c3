#pragma once

// The process-wide message-key localizer. Every text the user sees is looked
// up by a message key with its English default; language packs fill the
// table (wxutil::CLocaleManager). Keys "id:" + English text serve texts that
// are translated by their wording (wx's own labels).

#include "orvo/Localize.h"
#include "orvo/StringLocalizer.h"

#include <wx/string.h>

namespace wxutil {

// The process localizer's class: lookups go through the locale manager.
class CMyStringLocalizer : public orvo::CStringLocalizer {
public:
    ~CMyStringLocalizer() override;
    orvo::String localize(const orvo::String& key, const orvo::String& defaultText) override;
};

// Created on the first call from any thread; from then on the framework's
// orvo::localizeText asks it.
const orvo::P<orvo::IStringLocalizer>& getStringLocalizer();

// orvo::localizeText as a wxString.
wxString localizeToWxString(const orvo::String& key, const orvo::String& defaultText);

} // namespace wxutil

namespace orvo {

// The process localizer's text for the key, or the default.
String localize(const String& key, const String& defaultText);

} // namespace orvo
