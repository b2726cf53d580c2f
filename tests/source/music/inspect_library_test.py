#!/usr/bin/env python3
"""tonrix-inspect library against the same rules computed with plistlib.

Usage: inspect_library_test.py TONRIX_INSPECT GENERATOR ITUNES_DIR WORK_DIR

On libraries made by GENERATOR, the project's tools/generate-library.py (a few
sizes and seeds), and on the real libraries of ITUNES_DIR (skipped, and said so,
when absent), every playlist
the tool lists must match one computed here: name, id, master, number of
tracks, answer values per key counted by what reads alike, validity and the chooser's title.
On one generated library moved into WORK_DIR with some of its music copied
beside it, "playable" must count exactly the copied tracks.
"""
import json
import os
import plistlib
import shutil
import subprocess
import sys
import unicodedata
import urllib.parse

KEYS = ["Name", "Album", "Artist", "Composer", "Year"]


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


VERSION_WORDS = {"remaster", "remastered", "live", "edit", "version", "mix", "remix", "remixed",
                 "bonus", "demo", "mono", "stereo", "acoustic", "unplugged", "instrumental",
                 "single", "ep", "deluxe", "edition", "feat", "ft", "featuring"}
DIACRITICS = [(0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF),
              (0xFE20, 0xFE2F)]


def names_version(note):
    words = "".join(c if c.isalnum() else " " for c in note).split()
    return any(word in VERSION_WORDS for word in words)


def without_note(text):
    """`text` less one trailing version note, or None."""
    def before(end):
        rest = text[:end].strip()
        return rest or None
    close = text[-1]
    if close in ")]":
        opening = "(" if close == ")" else "["
        depth = 0
        for i in range(len(text) - 1, -1, -1):
            if text[i] == close:
                depth += 1
            elif text[i] == opening:
                depth -= 1
                if depth == 0:
                    if i > 0 and names_version(text[i + 1:-1]):
                        return before(i)
                    break
    for i in range(len(text) - 2, 0, -1):
        if unicodedata.category(text[i]) == "Pd" and text[i - 1].isspace() and text[i + 1].isspace():
            if names_version(text[i + 1:]):
                return before(i)
            break
    for word in (" feat.", " feat ", " ft.", " featuring "):
        at = text.find(word)
        if at > 0:
            return before(at)
    return None


def answer_key(text):
    """Which answers read alike, worked out apart from the tool."""
    kept = []
    base = ""
    for c in unicodedata.normalize("NFKD", text):
        code = ord(c)
        if (unicodedata.category(c) == "Cf" or code == 0x034F or 0xFE00 <= code <= 0xFE0F
                or 0xE0100 <= code <= 0xE01EF):
            continue
        if any(low <= code <= high for low, high in DIACRITICS):
            if unicodedata.name(base, "").startswith(("LATIN", "GREEK")):
                continue
        else:
            base = c
        kept.append(c)
    letters = unicodedata.normalize("NFKC", "".join(kept).casefold())
    rest = letters.strip()
    while rest:
        shorter = without_note(rest)
        if shorter is None:
            break
        rest = shorter
    words = "".join(" " if c.isspace() or unicodedata.category(c)[0] == "P"
                    or unicodedata.category(c) == "Cc" else c
                    for c in rest).split()
    return " ".join(words) or " ".join(letters.split())


def playlist_id(value):
    """The identifier taken as an integer, a real truncated."""
    if is_int(value):
        return value
    if isinstance(value, float) and abs(value) < 2.0 ** 63:
        return int(value)
    return None


def year_key(value):
    if is_int(value):
        return value
    if isinstance(value, str):
        try:
            return int(value.strip())
        except ValueError:
            return None
    return None


def expected_playlists(library):
    tracks = library.get("Tracks", {})
    if not isinstance(tracks, dict):
        tracks = {}
    result = []
    for entry in library.get("Playlists", []):
        if not isinstance(entry, dict) or not isinstance(entry.get("Playlist Items"), list):
            continue
        members = []
        for item in entry["Playlist Items"]:
            track_id = item.get("Track ID") if isinstance(item, dict) else None
            if is_int(track_id) and isinstance(tracks.get(str(track_id)), dict):
                members.append(tracks[str(track_id)])
        answers = {}
        for key in KEYS:
            values = set()
            for track in members:
                value = track.get(key)
                if key == "Year" and year_key(value) is not None:
                    values.add(year_key(value))
                elif key != "Year" and isinstance(value, str):
                    values.add(answer_key(value))
            answers[key] = len(values)
        name = entry.get("Name") if isinstance(entry.get("Name"), str) else None
        count = len(members)
        shown = name or ""
        title = (f"{shown} (empty)" if count == 0 else
                 f"{shown} (1 song)" if count == 1 else f"{shown} ({count} songs)")
        result.append({
            "name": name,
            "id": playlist_id(entry.get("Playlist ID")),
            "master": entry.get("Master") is True,
            "tracks": count,
            "answers": answers,
            "valid": count >= 10 and any(answers[k] >= 10 for k in KEYS),
            "title": title,
        }, )
    return result


def inspect(tool, path, *options):
    run = subprocess.run([tool, "library", path, *options], capture_output=True)
    if run.returncode != 0:
        raise AssertionError(f"{path}: exit {run.returncode}: {run.stderr.decode()}")
    return json.loads(run.stdout.decode("utf-8"))["playlists"]


def compare(tool, path, failures):
    with open(path, "rb") as f:
        library = plistlib.load(f)
    got = inspect(tool, path, "--no-files")
    want = expected_playlists(library)
    if any("playable" in p for p in got):
        failures.append(f"{path}: --no-files still reports playable")
    if got != want:
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                failures.append(f"{path}: playlist {i}: got {g}, want {w}")
                break
        else:
            failures.append(f"{path}: {len(got)} playlists, want {len(want)}")
    return library


def check_playable(tool, generator, work, failures):
    """A generated library moved into `work`, every third track's file copied
    below work/iTunes Media as a player copies the music folder (names
    decomposed for every sixth, as a Mac copy writes them)."""
    folder = os.path.join(work, "moved")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    path = os.path.join(folder, "iTunes Music Library.xml")
    subprocess.run([sys.executable, generator, "60", path, "--seed", "7"], check=True)
    with open(path, "rb") as f:
        library = plistlib.load(f)
    music_folder = urllib.parse.unquote(urllib.parse.urlparse(library["Music Folder"]).path)
    copied = set()
    for n, (key, track) in enumerate(sorted(library["Tracks"].items(), key=lambda kv: int(kv[0]))):
        location = track.get("Location", "")
        if n % 3 or not location.startswith("file:"):
            continue
        local = urllib.parse.unquote(urllib.parse.urlparse(location).path)
        relative = local[len(music_folder):] if local.startswith(music_folder) else None
        if relative is None:
            continue
        if n % 6 == 0:
            relative = unicodedata.normalize("NFD", relative)
        target = os.path.join(folder, "iTunes Media", relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as out:
            out.write(b"ID3")
        if long_enough(track):
            copied.add(int(key))
    if not copied:
        failures.append("no track of the generated library could be laid out")
        return
    got = inspect(tool, path)
    want = []
    for entry in library["Playlists"]:
        items = entry.get("Playlist Items")
        if isinstance(items, list):
            want.append(sum(1 for item in items if item.get("Track ID") in copied))
    playable = [p.get("playable") for p in got]
    if playable != want:
        failures.append(f"playable {playable}, want {want}")


# The game's shipped sample settings: 20 s of answer time, 20 s kept clear at
# the start and 10 s at the end.
MINIMUM_SECONDS = 20 + 20 + 10


def long_enough(track):
    total = track.get("Total Time")
    return is_int(total) and int(total / 1000) >= MINIMUM_SECONDS


def check_too_short(tool, work, failures):
    """Tracks whose "Total Time" is 0, negative, no number, absent or under
    the sample settings are refused as the game refuses them, and said to be
    too short, though their files are there."""
    folder = os.path.join(work, "short")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    times = [0, -5000, "180000", 2.5e5, None, 49999, 50000, 180000]
    tracks = {}
    for n, total in enumerate(times, start=1):
        music = os.path.join(folder, f"{n}.m4a")
        with open(music, "wb") as out:
            out.write(b"ftyp")
        track = {"Track ID": n, "Name": f"Song {n}",
                 "Location": "file://" + urllib.parse.quote(music)}
        if total is not None:
            track["Total Time"] = total
        tracks[str(n)] = track
    library = {"Tracks": tracks, "Playlists": [{
        "Name": "Short", "Playlist ID": 1,
        "Playlist Items": [{"Track ID": n} for n in range(1, len(times) + 1)]}]}
    path = os.path.join(folder, "iTunes Music Library.xml")
    with open(path, "wb") as f:
        plistlib.dump(library, f)
    got = inspect(tool, path)[0]
    want = sum(1 for track in tracks.values() if long_enough(track))
    if got.get("playable") != want or got.get("refused", {}).get("too short") != len(times) - want:
        failures.append(f"too short: got {got}, want {want} playable")


def check_failures(tool, work, failures):
    """Files that hold no library: exit status 1 and the alert's title with
    where the reader stopped."""
    cases = [
        ("broken.xml", b"<plist><dict><key>Tracks</key><integer>x</integer></dict></plist>",
         "iTunes music library not found: line 1, column "),
        ("array.xml", b"<plist><array/></plist>", "iTunes music library not found: "),
        ("missing.xml", None, "iTunes music library not found: "),
    ]
    for name, content, prefix in cases:
        path = os.path.join(work, name)
        if content is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "wb") as f:
                f.write(content)
        run = subprocess.run([tool, "library", path], capture_output=True)
        error = run.stderr.decode("utf-8")
        if run.returncode != 1 or not error.startswith(prefix) or run.stdout:
            failures.append(f"{name}: exit {run.returncode}, stderr {error!r}")


def main():
    tool, generator, fixtures, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    failures = []
    checks = []  # one entry per check: did it pass

    def run(check, *args):
        before = len(failures)
        check(*args)
        checks.append(len(failures) == before)

    for count, seed, extra in [(0, 1, []), (12, 2, []), (250, 3, ["--ampersands"]),
                               (1500, 4, ["--playlists", "60"]),
                               # Past the size from which the load numbers and folds on threads.
                               (25000, 5, ["--playlists", "40"])]:
        path = os.path.join(work, f"gen-{count}-{seed}.xml")
        subprocess.run([sys.executable, generator, str(count), path, "--seed", str(seed), *extra],
                       check=True)
        run(compare, tool, path, failures)
    if os.path.isdir(fixtures):
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".xml"):
                run(compare, tool, os.path.join(fixtures, name), failures)
    else:
        print(f"skipped the real libraries: no folder {fixtures}")
    run(check_playable, tool, generator, work, failures)
    run(check_too_short, tool, work, failures)
    run(check_failures, tool, work, failures)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checks.count(True)} passed, {checks.count(False)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
