#pragma once
// COMCTL32 common controls: image lists, "SysListView32" with its
// "SysHeader32", "msctls_progress32", "msctls_trackbar32",
// "SysDateTimePick32" with its month calendar, "SysTabControl32",
// "tooltips_class32" and property-sheet pages. The classes are built in:
// InitCommonControlsEx is not needed (it answers TRUE). Notifications go to
// the parent as WM_NOTIFY with an NMHDR (hwndFrom, idFrom, code) at the
// start of their record.

#include "winapi/comctl32/common.h"
#include "winapi/comctl32/datetime.h"
#include "winapi/comctl32/header.h"
#include "winapi/comctl32/imagelist.h"
#include "winapi/comctl32/listview.h"
#include "winapi/comctl32/progress.h"
#include "winapi/comctl32/propsheet.h"
#include "winapi/comctl32/tabcontrol.h"
#include "winapi/comctl32/tooltips.h"
#include "winapi/comctl32/trackbar.h"
