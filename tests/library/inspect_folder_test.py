#!/usr/bin/env python3
"""tonrix-inspect library on a music folder: it scans the folder into the
same per-user library file the game keeps, says what the scan did and why
it skipped each file it did not take, and lists the tracks with the files
they resolve to.

Usage: inspect_folder_test.py TONRIX_INSPECT WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys

REASONS = ["hidden", "not audio", "empty", "broken link", "enclosing folder", "system folder",
           "vanished", "not a file", "unreadable", "unsupported", "no audio", "skipped before"]


def skipped(**counts):
    """The "skipped" object with the counts given ("not_audio" for "not audio")."""
    given = {name.replace("_", " "): n for name, n in counts.items()}
    assert set(given) <= set(REASONS), given
    return {reason: given.get(reason, 0) for reason in REASONS}


def tone(path, seconds=1):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"sine=frequency=440:duration={seconds}", path], check=True)


def deep_file(top, contents):
    """A file whose path is longer than the system opens (PATH_MAX): the walk
    finds it from its open folder, and no reader can open it by its path.
    Made from open folders for the same reason; answers the path."""
    folder = os.open(top, os.O_RDONLY)
    path = top
    while len(path) < 3800:
        name = "d" * 200
        os.mkdir(name, dir_fd=folder)
        inner = os.open(name, os.O_RDONLY, dir_fd=folder)
        os.close(folder)
        folder, path = inner, path + "/" + name
    name = "t" * 240 + ".ogg"
    with open(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder), "wb") as out:
        out.write(contents)
    os.close(folder)
    return path + "/" + name


def check_reasons(inspect, work, env, song):
    """One small file for each reason the scan can tell, but a file that
    vanishes or turns into a FIFO mid-scan, which no test can time (the tag
    reader's own tests have them), and a format that TagLib cannot read
    when the media backend is missing too. Links out of the folder: to the
    root and to /proc/self, left out; to a folder elsewhere, followed."""
    music = os.path.join(work, "Reasons")
    os.makedirs(music)
    shutil.copy(song, os.path.join(music, "Good.ogg"))
    shutil.copy(song, os.path.join(music, "._Good.ogg"))
    with open(os.path.join(music, "cover.jpg"), "wb") as out:
        out.write(b"\xff\xd8 no song")
    open(os.path.join(music, "Empty.mp3"), "wb").close()
    os.symlink(os.path.join(music, "Nowhere.mp3"), os.path.join(music, "Gone.mp3"))
    with open(song, "rb") as source:
        deep = deep_file(music, source.read())
    elsewhere = os.path.join(work, "Elsewhere")
    os.makedirs(elsewhere)
    tone(os.path.join(elsewhere, "Raw.aac"))
    os.symlink(elsewhere, os.path.join(music, "Elsewhere"))
    os.symlink("/", os.path.join(music, "Root"))
    os.symlink("/proc/self", os.path.join(music, "Process"))
    with open(os.path.join(music, "Broken.mp3"), "wb") as out:
        out.write(b"x" * 4000)
    with open(os.path.join(music, "Huge.m3u"), "wb") as out:
        out.write(b"Good.ogg\n" + b"#" * (17 * 1024 * 1024) + b"\n")
    expected = {"._Good.ogg": "hidden", "cover.jpg": "not audio", "Empty.mp3": "empty",
                "Gone.mp3": "broken link", deep[len(music) + 1:]: "unreadable",
                "Broken.mp3": "no audio", "Root": "enclosing folder", "Process": "system folder"}

    def run():
        out = subprocess.run([inspect, "library", music, "--no-files", "--tracks"], env=env,
                             check=True, capture_output=True, text=True).stdout
        return json.loads(out)

    first = run()
    assert first["scan"]["skipped"] == skipped(hidden=1, not_audio=1, empty=1, broken_link=1,
                                               unreadable=1, no_audio=1, enclosing_folder=1,
                                               system_folder=1), first
    # Good.ogg, the raw AAC stream TagLib cannot read, read through the
    # media backend.
    assert (first["scan"]["files"], first["scan"]["audio"]) == (9, 2), first["scan"]
    assert first["scan"]["playlist files cut"] == 1, first["scan"]
    said = {f["path"][len(music) + 1:]: f["reason"] for f in first["skippedFiles"]}
    assert said == expected, said
    # Files no scan could read are not read again while unchanged; the
    # library keeps no reason for them.
    again = run()
    assert again["scan"]["read"] == 0, again["scan"]
    assert again["scan"]["skipped"] == skipped(hidden=1, not_audio=1, empty=1, broken_link=1,
                                               enclosing_folder=1, system_folder=1,
                                               skipped_before=2), again["scan"]


def main():
    inspect, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    music = os.path.join(work, "Music")
    os.makedirs(os.path.join(music, "Band"))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"))
    for i in range(12):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"sine=frequency={300 + 20 * i}:duration=1",
                        "-metadata", f"title=Tune {i}", "-metadata", f"artist=Player {i}",
                        "-metadata", f"album=Record {i}", "-metadata", "date=1999",
                        os.path.join(music, "Band", f"Tune {i}.ogg")], check=True)
    with open(os.path.join(music, "notes.txt"), "w") as notes:
        notes.write("not a song")

    def run():
        out = subprocess.run([inspect, "library", music, "--tracks"], env=env, check=True,
                             capture_output=True, text=True).stdout
        return json.loads(out)

    first = run()
    scan = first["scan"]
    assert set(scan) == {"files", "audio", "read", "skipped", "playlist files cut", "rescan",
                         "added", "updated", "removed", "seconds"}, scan
    assert not scan["rescan"], scan
    assert (scan["files"], scan["audio"], scan["read"]) == (13, 12, 12), scan
    assert scan["skipped"] == skipped(not_audio=1), scan
    names = {p["name"]: p for p in first["playlists"]}
    assert names["Music"]["master"] and names["Music"]["tracks"] == 12, names
    # Every file is found; at a second each, all are too short for a sample.
    assert names["Music"]["refused"] == {"too short": 12, "missing": 0, "no file": 0}, names["Music"]
    assert names["Band"]["tracks"] == 12 and names["1990s"]["tracks"] == 12, sorted(names)
    tracks = sorted(first["tracks"], key=lambda t: t["name"])
    assert len(tracks) == 12
    assert tracks[0]["name"] == "Tune 0" and tracks[0]["artist"] == "Player 0", tracks[0]
    assert tracks[0]["year"] == 1999 and tracks[0]["composer"] is None, tracks[0]
    assert tracks[0]["path"] == os.path.join(music, "Band", "Tune 0.ogg"), tracks[0]
    assert tracks[0]["location"].startswith("file://") and "%20" in tracks[0]["location"]
    libraries = os.listdir(os.path.join(work, "data", "tonrix", "Music Folders"))
    assert len(libraries) == 1 and libraries[0].startswith("Music-"), libraries

    again = run()
    assert again["scan"]["read"] == 0, again["scan"]
    assert again["scan"]["rescan"], again["scan"]
    assert (again["scan"]["added"], again["scan"]["updated"], again["scan"]["removed"]) == (0, 0, 0)
    assert [p["id"] for p in again["playlists"]] == [p["id"] for p in first["playlists"]]
    os.remove(os.path.join(music, "Band", "Tune 3.ogg"))
    gone = run()["scan"]
    assert gone["audio"] == 11 and (gone["added"], gone["removed"]) == (0, 1), gone
    check_reasons(inspect, work, env, os.path.join(music, "Band", "Tune 0.ogg"))
    print("ok")


if __name__ == "__main__":
    main()
