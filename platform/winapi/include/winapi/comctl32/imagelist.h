#pragma once
// Image lists: images of one size, each a copy of what was added, drawn
// with their transparency.

#include "winapi/comctl32/common.h"
#include "winapi/user32/icons.h"

namespace winapi {

struct ImageListRecord;
using HIMAGELIST = ImageListRecord*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_FOCUS = 0x0002;
constexpr UINT ILD_SELECTED = 0x0004; // blended half with COLOR_HIGHLIGHT

// NULL for sizes of 0 or above 256, or a negative count.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// index -1 appends; else replaces that image. The index, -1 on failure. The
// icon is copied: the caller keeps it.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// A strip of images cx wide (its width / cx of them), the mask's set bits
// transparent; the index of the first, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// index -1 removes all.
BOOL ImageList_Remove(HIMAGELIST list, int index);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

} // namespace winapi
