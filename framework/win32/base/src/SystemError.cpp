/*
 * Turns a Win32 error code into a framework exception, with the system's own message as text or as
 * part of the caller's template.
 */
#include "orvo/win32/SystemError.h"

#include "orvo/Exceptions.h"
#include "orvo/IURI.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

void throwLastError(std::uint32_t code, const String& textTemplate, const P<IBase>& subject)
{
    if (code == winapi::ERROR_FILE_NOT_FOUND || code == winapi::ERROR_PATH_NOT_FOUND) {
        // A subject that is no IURI ends up as null here, so the error then names no file; the
        // template is not used for these codes.
        throw CFileNotFoundError(subject ? dynamicCast<IURI>(subject.get()) : nullptr);
    }
    String systemText = getSystemErrorText(code);
    String text =
        textTemplate->isNull() ? systemText : textTemplate.replace(String("%ERRORDESC%"), systemText);
    throw CError(text, String(null));
}

String getSystemErrorText(std::uint32_t code)
{
    winapi::LPWSTR buffer = nullptr;
    // ALLOCATE_BUFFER makes the call store the address of its own allocation in buffer, hence the
    // cast and the LocalFree afterwards.
    winapi::DWORD length =
        winapi::FormatMessageW(winapi::FORMAT_MESSAGE_ALLOCATE_BUFFER | winapi::FORMAT_MESSAGE_FROM_SYSTEM,
                               nullptr, code, 0, reinterpret_cast<winapi::LPWSTR>(&buffer), 0, nullptr);
    if (length == 0 || !buffer) {
        if (buffer) {
            winapi::LocalFree(buffer);
        }
        return String();
    }
    // Drops one closing line break, so "Access is denied.\r\n" goes from 19 to 17 characters.
    if (length >= 2 && buffer[length - 2] == u'\r' && buffer[length - 1] == u'\n') {
        length -= 2;
    } else if (buffer[length - 1] == u'\n') {
        length -= 1;
    }
    String text = String::fromUTF16(buffer, static_cast<int>(length));
    winapi::LocalFree(buffer);
    return text;
}

} // namespace orvo::win32
