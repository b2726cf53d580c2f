#!/usr/bin/env bash
# Installs the Debian package and starts the installed game under Xvfb: its
# window must appear with its title, class and icon, the resources and translations
# found from the install prefix, and the game must end on SIGTERM.
#   scripts/check-install.sh [DEB]            unpacks into a temporary root (no root needed)
#   scripts/check-install.sh --system [DEB]   installs it for real with apt-get (root),
#                                             checks /usr/games/tonrix, then removes it
# DEB defaults to the newest build/default/tonrix_*.deb. SCREENSHOT=FILE.png
# keeps a picture of the screen (needs ImageMagick's import).
set -euo pipefail
cd "$(dirname "$0")/.."
system=""
if [ "${1:-}" = "--system" ]; then
  system=1
  shift
fi
deb="$(realpath "${1:-$(ls -t build/default/tonrix_*.deb | head -1)}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ -n "$system" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >/dev/null
  trap '$sudo dpkg -r tonrix >/dev/null; rm -rf "$work"' EXIT
  root=""
else
  dpkg-deb -x "$deb" "$work/root"
  root="$work/root"
  # The package's dependencies, as apt would resolve them on this machine.
  apt-get -s -o DPkg::Lock::Timeout=600 install "$deb" >/dev/null
fi
game="$root/usr/games/tonrix"
[ -x "$game" ] || { echo "no $game in the package" >&2; exit 1; }

mkdir -p "$work/home"
cat >"$work/run.sh" <<'INNER'
#!/usr/bin/env bash
# Inside Xvfb: start the game in German, wait for its window, report on it, end it.
set -u
LANGUAGE=de LANG=de_DE.UTF-8 "$1" >"$2/game.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  window="$(xwininfo -root -tree 2>/dev/null | awk '/"Tonrix": \("tonrix"/ { print $1; exit }')"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window titled Tonrix"; kill -KILL $pid; exit 1; }
sleep 1
xprop -id "$window" -len 8 _NET_WM_ICON WM_CLASS | grep -v '^\s'
[ -z "${SCREENSHOT:-}" ] || import -window root "$SCREENSHOT"
kill -TERM $pid
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "the game did not end on SIGTERM"; kill -KILL $pid; exit 1; fi
wait $pid
echo "exit status after SIGTERM: $?"
INNER
chmod +x "$work/run.sh"
report="$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' "$work/run.sh" "$game" "$work")" || {
  echo "$report"; cat "$work/game.log"; exit 1; }
echo "$report"
grep -q '_NET_WM_ICON(CARDINAL)' <<<"$report" || { echo "the window has no icon" >&2; exit 1; }
if grep -qi 'not found\|cannot\|could not' "$work/game.log"; then
  cat "$work/game.log"
  echo "the installed game could not find something" >&2
  exit 1
fi
echo "installed game from $deb: started, window and icon seen, ended on SIGTERM"
