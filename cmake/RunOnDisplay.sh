#!/bin/sh
# Runs a GUI test on the display CTest allotted to it:
#
#   RunOnDisplay.sh PROGRAM [ARGUMENT...]
#
# Each display is a resource "displays" with one slot. scripts/test names its
# Xvfb servers by display number (id 131 is DISPLAY=:131); the build's own
# resource spec, used when ctest is given none, has the one id "default",
# which is $DISPLAY as it stands.
allotted=${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}
if [ -n "$allotted" ]; then
    id=${allotted#id:}
    id=${id%%,*}
    if [ "$id" != default ]; then
        DISPLAY=":$id"
        export DISPLAY
    fi
fi
exec "$@"
