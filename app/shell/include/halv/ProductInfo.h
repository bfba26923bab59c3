#pragma once

// The product's fixed texts and the build's version, in one place.

namespace halv {

inline constexpr const char* kProductName = "Corvanta Velmora";
inline constexpr const char* kVendorName = "Corvanta";
// The application key under HKEY_CURRENT_USER.
inline constexpr const char* kRegistryKeyPath = "Software\\Corvanta\\Corvanta Velmora";
// Four numbers and the product number in parentheses.
inline constexpr const char* kVersionText = "2.0.1.151 (0366)";
inline constexpr const char* kProductVersion = "2.0.1";
inline constexpr const char* kProductNumber = "0366";
// The edition shown on problem reports.
inline constexpr const char* kEdition = "Standard";

} // namespace halv
