#!/usr/bin/env bash
# The desktop integration after "cmake --install" of the desktop component
# into a temporary prefix: the entry validates and opens projects with
# "-open", and the MIME database made from the installed package names a
# project file's type by its extension and, without one, by its root element.
#
#   DesktopIntegrationCheck.sh <build dir> <desktop-file-validate> <update-mime-database> <xdg-mime>
set -euo pipefail
build=$1 validate=$2 update=$3 xdgmime=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component desktop >/dev/null
entry=$prefix/share/applications/velmora.desktop
"$validate" "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=velmora -open %f' "$entry" || fail "Exec line"
grep -qx 'MimeType=application/x-brindeck-project;' "$entry" || fail "MimeType line"
for size in 16 32 48 128; do
    [[ -s $prefix/share/icons/hicolor/${size}x${size}/apps/velmora.png ]] || fail "icon $size"
done

# Only the prefix's database: no user or system MIME data is looked at.
mkdir "$prefix/files" "$prefix/home"
export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$prefix/home/.local/share HOME=$prefix/home
export XDG_CURRENT_DESKTOP=GNOME
"$update" "$prefix/share/mime"
printf '<?xml version="1.0"?>\n<halvern slideshow="true" version="2">\n</halvern>\n' >"$prefix/files/show.bdkprj"
cp "$prefix/files/show.bdkprj" "$prefix/files/show-without-extension"
printf '<?xml version="1.0"?>\n<other/>\n' >"$prefix/files/other.xml"

for file in show.bdkprj show-without-extension; do
    type=$("$xdgmime" query filetype "$prefix/files/$file")
    [[ $type == application/x-brindeck-project ]] || fail "$file is '$type'"
done
type=$("$xdgmime" query filetype "$prefix/files/other.xml")
[[ $type != application/x-brindeck-project ]] || fail "other.xml is a project"
echo "desktop integration: ok"
