#!/usr/bin/env bash
# Starts the game under Xvfb on a session bus of its own with Qt's AT-SPI
# bridge on, and reads its window as a screen reader does
# (tests/accessibility/atspi_tree.py; python3-pyatspi, at-spi2-core, dbus).
#   scripts/check-accessibility.sh [GAME] [--dump]    (default build/default/bin/tonrix)
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build/default/bin/tonrix}")"
dump="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Music/iTunes"
python3 tools/generate-library.py 40 "$work/home/Music/iTunes/iTunes Music Library.xml" --seed 3
cat >"$work/inner.sh" <<INNER
#!/usr/bin/env bash
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=\$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$game" >"$work/game.log" 2>&1 &
game=\$!
/usr/bin/python3 "$PWD/tests/accessibility/atspi_tree.py" $dump
status=\$?
[ -z "\${SCREENSHOT:-}" ] || import -window root "\$SCREENSHOT"
kill -TERM \$game \$bus 2>/dev/null
wait \$game 2>/dev/null
exit \$status
INNER
chmod +x "$work/inner.sh"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- "$work/inner.sh"
