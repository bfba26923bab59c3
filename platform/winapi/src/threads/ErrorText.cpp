/*
 * Turns Windows system error codes into English text from a fixed table. FormatMessageW checks the
 * flags, asks findText for the text, appends a line break and delivers the result in one of two
 * ways: in a block it allocates, or in the caller's own buffer. Success returns the length in
 * characters without the terminator. Each failure returns 0 and sets a last error that tells a bad
 * request, an unknown code, a failed allocation and a short buffer apart.
 */
#include "winapi/kernel32.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace winapi {
namespace {

struct ErrorText {
    DWORD code;
    const char16_t* text;
};

// Sorted by code.
constexpr ErrorText kErrorTexts[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {18, u"There are no more files."},
    {19, u"The media is write protected."},
    {21, u"The device is not ready."},
    {24, u"The program issued a command but the command length is incorrect."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of the file."},
    {38, u"Reached the end of the file."},
    {39, u"The disk is full."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {109, u"The pipe has been ended."},
    {112, u"There is not enough space on the disk."},
    {120, u"This function is not supported on this system."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {145, u"The directory is not empty."},
    {158, u"The segment is already unlocked."},
    {161, u"The specified path is invalid."},
    {183, u"Cannot create a file when that file already exists."},
    {206, u"The filename or extension is too long."},
    {231, u"All pipe instances are busy."},
    {232, u"The pipe is being closed."},
    {233, u"No process is on the other end of the pipe."},
    {234, u"More data is available."},
    {258, u"The wait operation timed out."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {288, u"Attempt to release mutex not owned by caller."},
    {535, u"There is a process on other end of the pipe."},
    {536, u"Waiting for a process to open the other end of the pipe."},
    {995, u"The I/O operation has been aborted because of either a thread exit or an application request."},
    {996, u"Overlapped I/O event is not in a signaled state."},
    {997, u"Overlapped I/O operation is in progress."},
    {998, u"Invalid access to memory location."},
    {1004, u"Invalid flags."},
    {1010, u"The configuration registry key is invalid."},
    {1011, u"The configuration registry key could not be opened."},
    {1012, u"The configuration registry key could not be read."},
    {1013, u"The configuration registry key could not be written."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1400, u"Invalid window handle."},
    {1460, u"This operation returned because the timeout period expired."},
    {4336, u"The message provided exceeds the maximum size allowed for this platform."},
};

const char16_t* findText(DWORD code)
{
    // The search finds the first row whose code is not below the wanted one, so it works only
    // while the table stays in ascending order. For code 7 it stops at the row for 8, and the
    // equality test below turns that gap into null.
    auto it = std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), code,
                               [](const ErrorText& e, DWORD c) { return e.code < c; });
    return it != std::end(kErrorTexts) && it->code == code ? it->text : nullptr;
}

} // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, va_list* arguments)
{
    (void)source;
    (void)languageId;
    (void)arguments; // the texts have no inserts
    // Only the system table is served, so a request that also names a string or a module as its
    // source is refused. The buffer is needed in both modes, since the allocating mode stores its
    // result pointer there.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* text = findText(messageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::u16string message(text);
    message += u"\r\n";
    // Counts the line break but not the terminator. The text for code 5 has 17 characters, so the
    // length is 19 and a buffer needs 20.
    const DWORD length = static_cast<DWORD>(message.size());

    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Here size is a minimum for the block, not a limit: with length 19, size 0 gives 20 units
        // and size 64 gives 64.
        const SIZE_T units = std::max<SIZE_T>(length + 1, size);
        auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, units * sizeof(WCHAR)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // In this mode buffer is really the address of the caller's pointer, hence the cast below.
        // The block passes to the caller, who releases it with LocalFree.
        std::memcpy(block, message.c_str(), (length + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return length;
    }
    // A text that does not fit is not cut short; the buffer is left untouched.
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, message.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}

} // namespace winapi
