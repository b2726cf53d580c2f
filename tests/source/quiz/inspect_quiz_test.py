#!/usr/bin/env python3
"""tonrix-inspect quiz on a music folder of 60 songs by 20 artists on 5
albums, two years, no composers: the classic mix asks only titles, every kind
asks titles and artists, one kind asks only that kind, and a kind the folder
cannot give is refused with its reason. The player's preferences (here the
test's own, with short samples) are read and left as they were.

Usage: inspect_quiz_test.py TONRIX_INSPECT WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys

PREFERENCES = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>MusicSampleTime</key><integer>2</integer>
<key>MusicSampleStartTime</key><integer>0</integer>
<key>MusicSampleEndTime</key><integer>0</integer>
</dict></plist>
"""


def make_folder(music):
    for i in range(60):
        artist, album = i % 20, i % 5
        folder = os.path.join(music, f"Album {album}")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"sine=frequency={200 + 10 * i}:duration=4", "-ac", "1", "-ar", "8000",
                        "-metadata", f"title=Song {i}", "-metadata", f"artist=Artist {artist}",
                        "-metadata", f"album=Album {album}",
                        "-metadata", f"date={1995 if i % 2 else 2005}",
                        os.path.join(folder, f"Song {i}.ogg")], check=True)


def main():
    inspect, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    music = os.path.join(work, "Music")
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "tonrix"))
    preferences = os.path.join(config, "tonrix", "Preferences.plist")
    with open(preferences, "w") as f:
        f.write(PREFERENCES)
    make_folder(music)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))

    def quiz(*options):
        out = subprocess.run([inspect, "quiz", music, "--questions", "12", "--seed", "7",
                              *options], env=env, check=True, capture_output=True,
                             text=True).stdout
        return json.loads(out)

    kinds_of = lambda result: {q["kind"] for q in result["questions"]}
    classic = quiz()
    assert classic["kinds"] == "classic" and classic["alert"] is None, classic["alert"]
    assert classic["playlist"]["name"] == "Music", classic["playlist"]
    assert len(classic["questions"]) == 12, len(classic["questions"])
    assert kinds_of(classic) == {"title"}, kinds_of(classic)
    for question in classic["questions"]:
        answers, track = question["answers"], question["track"]
        assert len(answers) == 5 and len(set(answers)) == 5, answers
        assert answers[question["correct"]] == track["name"], question
        assert os.path.isfile(track["path"]), track
        assert 0 <= question["start"] <= 2, question["start"]

    every = quiz("--kinds", "every")
    assert kinds_of(every) == {"title", "artist"}, kinds_of(every)
    for question in every["questions"]:
        key = {"title": "name", "artist": "artist"}[question["kind"]]
        assert question["answers"][question["correct"]] == question["track"][key], question

    artists = quiz("--kinds", "artist")
    assert kinds_of(artists) == {"artist"}, kinds_of(artists)
    assert artists["questions"][0]["text"] == "Name the artist or group that performs this song"

    albums = quiz("--kinds", "album")
    assert albums["questions"] == [], albums
    assert albums["alert"].startswith("Too few different albums"), albums["alert"]

    # The same seed asks the same quiz.
    assert quiz() == classic
    with open(preferences) as f:
        assert f.read() == PREFERENCES, "the player's preferences were changed"
    bad = subprocess.run([inspect, "quiz", music, "--kinds", "lyrics"], env=env,
                         capture_output=True, text=True)
    assert bad.returncode == 2 and "--kinds" in bad.stderr, bad.stderr
    print("ok")


if __name__ == "__main__":
    main()
