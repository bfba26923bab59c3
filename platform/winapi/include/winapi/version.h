#pragma once
// Windows stand-in: VERSION, the version-information functions. Programs on
// this platform are ELF files, which carry no version resource: a file that
// exists has no version block. VerQueryValueW reads the root ("\") of a
// version block laid out as on Windows, wherever the caller got it from.

#include "winapi/base.h"

namespace winapi {

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS; // major << 16 | minor
    DWORD dwFileVersionLS; // build << 16 | revision
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// 0 in every case, *handle set to 0: ERROR_RESOURCE_TYPE_NOT_FOUND for a file
// that exists (it has no version resource), ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND for a missing one, ERROR_INVALID_PARAMETER for a null
// or empty path.
DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
// FALSE with the error of GetFileVersionInfoSizeW; ERROR_INVALID_PARAMETER
// for a null buffer or a size of 0. The buffer is left as it is.
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
// Sub-block "\": *buffer points at the block's VS_FIXEDFILEINFO and *length is
// its size. A block that is not a VS_VERSIONINFO with a fixed part, and every
// other sub-block, give FALSE (ERROR_RESOURCE_TYPE_NOT_FOUND) with *buffer
// null and *length 0.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

} // namespace winapi
