#!/usr/bin/env python3
"""tonrix-inspect library on a music folder: it scans the folder into the
same per-user library file the game keeps, says what the scan did, and lists
the tracks with the files they resolve to.

Usage: inspect_folder_test.py TONRIX_INSPECT WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys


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
    assert set(scan) == {"files", "audio", "read", "skipped", "rescan", "added", "updated",
                         "removed", "seconds"}, scan
    assert (scan["files"], scan["audio"], scan["read"], scan["skipped"]) == (13, 12, 12, 1), scan
    assert not scan["rescan"], scan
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
    print("ok")


if __name__ == "__main__":
    main()
