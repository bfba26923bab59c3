/*
 * Turns a list of pipe access entries into an SDDL text and from that into a Windows security
 * descriptor. Each entry becomes one parenthesised ACE after the "D:" prefix, in list order, and
 * the descriptor builder feeds that text to the Windows converter.
 */
#include "orvo/win32/PipeSecurity.h"

#include <string>

namespace orvo::win32 {

const PipeAccessEntry kPipeAccessList[2] = {{1, true, 8}, {0, true, 8}};

namespace {

const char* trusteeText(std::int32_t trustee)
{
    switch (trustee) {
    case 0:
        return "BA";
    case 1:
        return "AU";
    case 2:
        return "AN";
    case 3:
        return "BG";
    default:
        return "";
    }
}

std::string rightsText(std::int32_t rights)
{
    // Bit 8 stands for full access and hides the lower bits: 15 gives "GA", while 3 gives "GRGW".
    if (rights & 8) {
        return "GA";
    }
    std::string text;
    if (rights & 1) {
        text += "GR";
    }
    if (rights & 2) {
        text += "GW";
    }
    if (rights & 4) {
        text += "GX";
    }
    return text;
}

} // namespace

String buildPipeSecurityText(const PipeAccessEntry* entries, std::int32_t count)
{
    std::string text = "D:";
    for (std::int32_t n = 0; n < count; ++n) {
        const PipeAccessEntry& entry = entries[n];
        text += "(";
        text += entry.allow ? "A;" : "D;";
        text += "OICI;";
        text += rightsText(entry.rights);
        text += ";";
        // Leaves the two object GUID fields empty, so {1, true, 8} becomes "(A;OICI;GA;;;AU)".
        text += ";;";
        text += trusteeText(entry.trustee);
        text += ")";
    }
    return String::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Returns null when the conversion fails; otherwise the caller owns the descriptor and releases it
// with LocalFree.
winapi::PSECURITY_DESCRIPTOR buildPipeSecurityDescriptor(const PipeAccessEntry* entries, std::int32_t count)
{
    String text = buildPipeSecurityText(entries, count).toUTF16();
    winapi::PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!winapi::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            static_cast<winapi::LPCWSTR>(text->getData()), winapi::SDDL_REVISION_1, &descriptor, nullptr)) {
        return nullptr;
    }
    return descriptor;
}

} // namespace orvo::win32
