#!/usr/bin/env bash
# Builds the Debian package and tries it as installed: unpacked into a throw-away root (dpkg -x),
# its files, its menu entry, its dependencies, and its program, which an ordinary user with a home
# of her own starts: it makes her database in her data folder and shows its login window.
# It starts an X server of its own, without access control, which that user may reach.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh)
root=$(mktemp -d /tmp/qirvo-package.XXXXXX)
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  [ -n "${xserver:-}" ] && kill "$xserver" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
chmod 755 "$root"
dpkg -x "$deb" "$root"
fail() { echo "check-package: $*" >&2; exit 1; }

for file in usr/bin/qirvo usr/bin/qirvo-makedb usr/lib/qirvo/Qirvo usr/lib/qirvo/frf/Bill.frf \
            usr/lib/qirvo/template/Qirvo.mdb usr/share/applications/qirvo.desktop \
            usr/share/icons/hicolor/256x256/apps/qirvo.png usr/share/icons/hicolor/48x48/apps/qirvo.png \
            usr/share/doc/qirvo/copyright usr/share/doc/qirvo/使用说明.md usr/share/doc/qirvo/CHANGELOG.md; do
  [ -e "$root/$file" ] || fail "the package lacks $file"
done
[ ! -e "$root/usr/lib/qirvo/Qirvo.mdb" ] || fail "the package holds a live database"
desktop-file-validate "$root/usr/share/applications/qirvo.desktop"
grep -q '^Name\[zh_CN\]=计件工资管理$' "$root/usr/share/applications/qirvo.desktop" || fail "no Chinese menu name"
grep -q '^Categories=Office;' "$root/usr/share/applications/qirvo.desktop" || fail "not in the office section"
file -L "$root/usr/lib/qirvo/Qirvo" | grep -q ', stripped' || fail "the program is not stripped"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6sql6-sqlite libqt6sql6-psql libsqlite3-0 libxlsxwriter; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
QT_QPA_PLATFORM=offscreen "$root/usr/bin/qirvo" --version | grep -q "1\.[0-9]" || fail "--version printed no version"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
xserver=$!
for _ in $(seq 50); do [ -s "$root/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$root/display")"

# An ordinary user: root's tests run the program as nobody, with a home of her own.
home="$root/home/clerk"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$home"
  as_user=(runuser -u nobody --)
fi
"${as_user[@]}" env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XAUTHORITY HOME="$home" DISPLAY="$DISPLAY" \
  "$root/usr/bin/qirvo" >"$root/program.log" 2>&1 &
program=$!
# The first start names the database it made; then the login window is shown.
notice=$(timeout 30 xdotool search --sync --onlyvisible --name '^提示$' | head -1) || fail "no first-start message"
xdotool windowfocus --sync "$notice" key Return
timeout 30 xdotool search --sync --onlyvisible --name '^登录$' >/dev/null || fail "no login window"
[ -f "$home/.local/share/Qirvo/Qirvo.mdb" ] || fail "no database in the user's data folder"
echo "check-package: $(basename "$deb") installs, starts and shows its login window"
