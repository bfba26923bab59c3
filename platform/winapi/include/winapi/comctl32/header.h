#pragma once
// "SysHeader32": the column header of a report list view (its child).
// Items are columns with a width, text and format; a divider dragged with
// the mouse resizes its column (HDN_BEGINTRACKW, a non-zero answer refuses;
// HDN_TRACKW per move; HDN_ENDTRACKW and HDN_ITEMCHANGEDW at the release), a
// double click on a divider sends HDN_DIVIDERDBLCLICKW, a click on an item
// HDN_ITEMCLICKW. Notifications go to the parent as WM_NOTIFY with NMHEADERW.

#include "winapi/comctl32/common.h"

namespace winapi {

constexpr const char16_t* WC_HEADERW = u"SysHeader32";

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10; // the index, -1 on failure
constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;
constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;

struct HDITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};

struct NMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton; // 0: left
    HDITEMW* pitem;
};

constexpr UINT HDN_FIRST = 0U - 300U;
constexpr UINT HDN_ITEMCHANGEDW = HDN_FIRST - 21;
constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;
constexpr UINT HDN_DIVIDERDBLCLICKW = HDN_FIRST - 25;
constexpr UINT HDN_BEGINTRACKW = HDN_FIRST - 26;
constexpr UINT HDN_ENDTRACKW = HDN_FIRST - 27;
constexpr UINT HDN_TRACKW = HDN_FIRST - 28;

} // namespace winapi
