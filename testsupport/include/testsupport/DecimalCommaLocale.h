#pragma once

// Switches the whole C locale to one whose decimal mark is a comma, for the
// tests that numbers stay in the C form: an installed locale, else de_DE
// compiled with localedef once a run into a temporary folder. Restores "C"
// when it ends.

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool active() const { return m_active; }

private:
    bool m_usesLocalePath = false;
    bool m_active = false;
};

inline constexpr const char* kNoDecimalCommaLocale =
    "no locale with a decimal comma is installed or can be compiled (locale -a, localedef)";

} // namespace testsupport
