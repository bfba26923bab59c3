/*
 * Validates a security descriptor string and packs it unchanged into one allocated block. The
 * public call copies the text, runs isDescriptor over it and, if it passes, writes a header
 * followed by the text. isDescriptor consumes a view from the front: takeSid and takeAcl strip
 * what they recognise, while the smaller predicates judge isolated fields. The text is not
 * translated into binary security structures, and validation finishes before allocation, so a
 * rejected string leaves nothing to free.
 */
#include "winapi/advapi32.h"
#include "winapi/kernel32/memory.h"

#include <cstring>
#include <string>
#include <string_view>

namespace winapi {
namespace {

using Text = std::u16string_view;

// The descriptor block: this header, then the SDDL text with its terminator.
struct DescriptorHeader {
    DWORD magic;
    DWORD textLength; // characters without the terminator
};
constexpr DWORD DescriptorMagic = 0x4C444453; // "SDDL"

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// An empty view passes, so callers check the length themselves where at least one digit is
// required.
bool allOf(Text t, bool (*pred)(char16_t))
{
    for (char16_t c : t)
        if (!pred(c))
            return false;
    return true;
}

// Splits `t` into two-letter codes, each of which must be in `codes`.
bool codeList(Text t, std::initializer_list<const char*> codes)
{
    // An empty view has no codes to check and passes, which is how blank ACE flags and blank
    // rights are accepted.
    if (t.size() % 2)
        return false;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        bool known = false;
        for (const char* code : codes)
            known = known ||
                    (t[i] == static_cast<char16_t>(code[0]) && t[i + 1] == static_cast<char16_t>(code[1]));
        if (!known)
            return false;
    }
    return true;
}

// A well-known account alias ("AU", "BA", ...) or "S-1-<authority>(-<sub>)*".
bool isSid(Text t)
{
    if (t.size() == 2)
        return codeList(t, {"AN", "AO", "AU", "BA", "BG", "BO", "BU", "CA", "CG", "CO", "DA", "DG", "DU",
                            "EA", "ED", "IU", "LA", "LG", "LS", "NO", "NS", "NU", "PO", "PU", "RC", "RD",
                            "RE", "RU", "SA", "SO", "SU", "SY", "WD", "WR", "OW", "LW", "ME", "HI", "SI"});
    if (t.size() < 5 || t.substr(0, 4) != u"S-1-")
        return false;
    Text rest = t.substr(4);
    // For "S-1-5-32-544" the loop sees 5, 32 and 544, so this ends at 3. The authority is counted
    // too, leaving room for 15 sub-authorities.
    std::size_t parts = 0;
    while (!rest.empty()) {
        std::size_t dash = rest.find(u'-');
        Text number = rest.substr(0, dash);
        if (number.empty() || number.size() > 10 || !allOf(number, isDigit))
            return false;
        ++parts;
        if (dash == Text::npos)
            break;
        rest = rest.substr(dash + 1);
        if (rest.empty())
            return false;
    }
    return parts >= 1 && parts <= 16;
}

// Tries a hexadecimal mask of up to eight digits, then a decimal number of up to ten, then a run
// of codes such as "GRGW". A bare "0x" fails all three.
bool isRights(Text t)
{
    if (t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X'))
        return t.size() <= 10 && allOf(t.substr(2), isHex);
    if (!t.empty() && allOf(t, isDigit))
        return t.size() <= 10;
    return codeList(t, {"GA", "GR", "GW", "GX", "RC", "SD", "WD", "WO", "RP", "WP", "CC", "DC", "LC", "SW",
                        "LO", "DT", "CR", "FA", "FR", "FW", "FX", "KA", "KR", "KW", "KX", "NR", "NW", "NX"});
}

// An empty field passes because both GUID fields of an ACE are optional; otherwise the form is
// 8-4-4-4-12 hex digits without braces.
bool isGuid(Text t)
{
    if (t.empty())
        return true;
    if (t.size() != 36)
        return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? t[i] != u'-' : !isHex(t[i]))
            return false;
    }
    return true;
}

// "type;flags;rights;object guid;inherited object guid;account"
bool isAce(Text ace)
{
    Text fields[6];
    for (int i = 0; i < 6; ++i) {
        std::size_t semicolon = ace.find(u';');
        // The first five fields must end at a semicolon and the sixth must not, so a missing and
        // an extra field both fail. "A;;GA;;;WD" yields A, blank, GA, blank, blank, WD.
        if ((i < 5) == (semicolon == Text::npos))
            return false;
        fields[i] = ace.substr(0, semicolon);
        ace = semicolon == Text::npos ? Text() : ace.substr(semicolon + 1);
    }
    static const Text types[] = {u"A", u"D", u"OA", u"OD", u"AU", u"AL", u"OU", u"OL", u"ML"};
    bool knownType = false;
    for (Text type : types)
        knownType = knownType || fields[0] == type;
    return knownType && codeList(fields[1], {"CI", "OI", "NP", "IO", "ID", "SA", "FA"}) &&
           isRights(fields[2]) && isGuid(fields[3]) && isGuid(fields[4]) && isSid(fields[5]);
}

// Reads a SID at the front of `t`: "S-1-..." up to the first character that is
// neither a digit nor '-', else a two-letter alias.
bool takeSid(Text& t)
{
    std::size_t n = 0;
    if (t.substr(0, 2) == u"S-") {
        // The n == 0 test lets the leading S through. In "S-1-5-18G:BA" the scan stops at G with n
        // at 8, leaving "G:BA" for the next component.
        while (n < t.size() && (isDigit(t[n]) || t[n] == u'-' || n == 0))
            ++n;
    } else {
        n = 2;
    }
    if (n > t.size() || !isSid(t.substr(0, n)))
        return false;
    t.remove_prefix(n);
    return true;
}

// Access list flags, then ACE strings in parentheses.
bool takeAcl(Text& t)
{
    // Flags may repeat and come in any order; "PAI" takes two rounds.
    for (;;) {
        if (t.substr(0, 17) == u"NO_ACCESS_CONTROL")
            t.remove_prefix(17);
        else if (t.substr(0, 2) == u"AI" || t.substr(0, 2) == u"AR")
            t.remove_prefix(2);
        else if (!t.empty() && t[0] == u'P')
            t.remove_prefix(1);
        else
            break;
    }
    while (!t.empty() && t[0] == u'(') {
        std::size_t close = t.find(u')');
        if (close == Text::npos || !isAce(t.substr(1, close - 1)))
            return false;
        t.remove_prefix(close + 1);
    }
    return true;
}

// "O:owner", "G:group", "D:dacl", "S:sacl": each optional, in this order.
bool isDescriptor(Text t)
{
    if (t.empty())
        return false;
    auto component = [&t](const char16_t* tag) {
        if (t.size() < 2 || t[0] != tag[0] || t[1] != u':')
            return false;
        t.remove_prefix(2);
        return true;
    };
    if (component(u"O:") && !takeSid(t))
        return false;
    if (component(u"G:") && !takeSid(t))
        return false;
    if (component(u"D:") && !takeAcl(t))
        return false;
    if (component(u"S:") && !takeAcl(t))
        return false;
    // Leftover text means an unknown or misplaced part: "G:BAO:SY" ends with "O:SY" unread,
    // because the owner was looked for before the group.
    return t.empty();
}

} // namespace

// Returns a LocalAlloc block that the caller owns and releases with LocalFree. Once the arguments
// pass, *result stays null until the block is filled; the optional *size is written only on
// success.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* result, ULONG* size)
{
    if (!text || !result || revision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *result = nullptr;
    const std::u16string sddl(text);
    if (!isDescriptor(sddl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // For "D:P" this is 8 bytes of header plus 4 characters of 2 bytes, 16 in all.
    const SIZE_T bytes = sizeof(DescriptorHeader) + (sddl.size() + 1) * sizeof(char16_t);
    HLOCAL block = LocalAlloc(LMEM_FIXED, bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* header = static_cast<DescriptorHeader*>(block);
    header->magic = DescriptorMagic;
    header->textLength = static_cast<DWORD>(sddl.size());
    std::memcpy(header + 1, sddl.c_str(), (sddl.size() + 1) * sizeof(char16_t));
    *result = block;
    if (size)
        *size = static_cast<ULONG>(bytes);
    return TRUE;
}

} // namespace winapi
