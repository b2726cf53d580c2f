#!/usr/bin/env python3
"""tonrix-inspect on the libraries of other music programs: `library` imports
Rhythmbox's rhythmdb.xml and Strawberry's database into the library file the
game keeps for them and says what the import did ("import"), a second run
finds them unchanged, a damaged file says where it broke; `quiz` plays a
quiz on the Rhythmbox library through the game's own set-up. The programs'
files are left as they were.

Usage: inspect_player_library_test.py TONRIX_INSPECT WORK_DIR
"""
import hashlib
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import urllib.parse

REASONS = ["hidden", "unavailable", "not a file", "part of a file", "duplicate", "unreadable"]


def skipped(**counts):
    given = {name.replace("_", " "): n for name, n in counts.items()}
    assert set(given) <= set(REASONS), given
    return {reason: given.get(reason, 0) for reason in REASONS}


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def make_songs(music):
    """Twelve tones of a minute, each its own title, artist and album."""
    os.makedirs(music)
    paths = []
    for i in range(1, 13):
        path = os.path.join(music, f"Song {i}.ogg")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"sine=frequency={300 + 20 * i}:duration=60", "-ac", "1", "-ar", "8000",
                        path], check=True)
        paths.append(path)
    return paths


def uri(path):
    return "file://" + urllib.parse.quote(path)


def rhythmbox(folder, paths):
    os.makedirs(folder)
    entries = []
    for i, path in enumerate(paths, 1):
        entries.append(f"""  <entry type="song">
    <title>Song {i}</title><artist>Artist {i}</artist><album>Album {i}</album>
    <genre>Rock</genre><duration>60</duration><location>{uri(path)}</location>
    <date>{726000 + 400 * i}</date><play-count>{i}</play-count><rating>{i % 6}</rating>
  </entry>""")
    entries.append("""  <entry type="song"><title>Hidden</title>
    <location>file:///nowhere/hidden.ogg</location><hidden>1</hidden></entry>""")
    entries.append("""  <entry type="song"><title>Stream</title>
    <location>http://radio.example/stream</location></entry>""")
    db = os.path.join(folder, "rhythmdb.xml")
    with open(db, "w") as f:
        f.write('<?xml version="1.0" standalone="yes"?>\n<rhythmdb version="2.0">\n' +
                "\n".join(entries) + "\n</rhythmdb>\n")
    mix = "".join(f"<location>{uri(p)}</location>" for p in paths[:10])
    with open(os.path.join(folder, "playlists.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<rhythmdb-playlists>\n'
                f'<playlist name="Mix" type="static">{mix}</playlist>\n'
                '<playlist name="Good Ones" type="automatic" sort-key="Rating" '
                'sort-direction="1"><conjunction><equals prop="type">song</equals><subquery>'
                '<conjunction><greater prop="rating">3</greater></conjunction></subquery>'
                '</conjunction></playlist>\n</rhythmdb-playlists>\n')
    return db


def strawberry(folder, paths):
    os.makedirs(folder)
    db = os.path.join(folder, "strawberry.db")
    with sqlite3.connect(db) as c:
        c.execute("CREATE TABLE songs (title TEXT, album TEXT, artist TEXT, year INTEGER NOT NULL "
                  "DEFAULT -1, length INTEGER NOT NULL DEFAULT 0, url TEXT NOT NULL, playcount "
                  "INTEGER NOT NULL DEFAULT 0, rating INTEGER DEFAULT -1, unavailable INTEGER "
                  "DEFAULT 0)")
        for i, path in enumerate(paths, 1):
            c.execute("INSERT INTO songs (title, album, artist, year, length, url, playcount, "
                      "rating, unavailable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                      (f"Song {i}", f"Album {i}", f"Artist {i}", 1990 + i, 60_000_000_000,
                       uri(path), i, 0.8 if i > 2 else -1))
        c.execute("INSERT INTO songs (title, url, unavailable) VALUES ('Gone', "
                  "'file:///nowhere/gone.ogg', 1)")
        c.execute("CREATE TABLE playlists (name TEXT NOT NULL, ui_order INTEGER NOT NULL DEFAULT 0)")
        c.execute("CREATE TABLE playlist_items (playlist INTEGER NOT NULL, type INTEGER NOT NULL "
                  "DEFAULT 0, collection_id INTEGER, url TEXT)")
        c.execute("INSERT INTO playlists (name) VALUES ('Evening')")
        for song in (3, 1, 2):
            c.execute("INSERT INTO playlist_items VALUES (1, 2, ?, '')", (song,))
    return db


def main():
    inspect, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    data = os.path.join(home, ".local", "share")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=data)
    paths = make_songs(os.path.join(work, "Music"))
    db = rhythmbox(os.path.join(data, "rhythmbox"), paths)
    sdb = strawberry(os.path.join(data, "strawberry", "strawberry"), paths)
    before = {p: digest(p) for p in (db, sdb)}

    def library(path, *options):
        out = subprocess.run([inspect, "library", path, *options], env=env, check=True,
                             capture_output=True, text=True).stdout
        return json.loads(out)

    first = library(db, "--no-files")
    imported = first["import"]
    assert imported["program"] == "Rhythmbox" and imported["written"], imported
    # Mix, Good Ones and the made Most Played; not the library's own.
    assert (imported["tracks"], imported["playlists"]) == (12, 3), imported
    assert imported["skipped"] == skipped(hidden=1, not_a_file=1), imported["skipped"]
    assert imported["problems"] == [] and imported["seconds"] >= 0, imported
    titles = {p["name"]: p["title"] for p in first["playlists"]}
    assert titles == {"Music": "Music (12 songs)", "Mix": "Mix (10 songs)",
                      "Good Ones": "Good Ones (6 songs)",
                      "Most Played": "Most Played (12 songs)"}, titles

    again = library(db, "--no-files")["import"]
    assert not again["written"] and again["tracks"] == 12, again
    assert again["skipped"] == imported["skipped"], again

    # With the files looked at: every song resolves to its own file.
    with_files = library(db, "--tracks")
    assert all(t["path"] in paths for t in with_files["tracks"]), with_files["tracks"]
    assert with_files["playlists"][0]["playable"] == 12, with_files["playlists"][0]

    straw = library(sdb, "--no-files")["import"]
    assert straw["program"] == "Strawberry" and straw["tracks"] == 12, straw
    assert straw["skipped"] == skipped(unavailable=1) and straw["problems"] == [], straw
    counts = {p["name"]: p["tracks"] for p in library(sdb, "--no-files")["playlists"]}
    assert counts == {"Music": 12, "Evening": 3, "Top Rated": 10, "Most Played": 12}, counts

    # A file cut short gives what stands before the cut, and says where.
    damaged_folder = os.path.join(work, "damaged")
    os.makedirs(damaged_folder)
    damaged = os.path.join(damaged_folder, "rhythmdb.xml")
    with open(db) as f:
        text = f.read()
    with open(damaged, "w") as f:
        f.write(text[:text.index("Song 7</title>")])
    cut = library(damaged, "--no-files")["import"]
    assert cut["tracks"] == 6 and cut["skipped"]["unreadable"] == 1, cut
    assert len(cut["problems"]) == 1 and cut["problems"][0].startswith("rhythmdb.xml, line "), cut

    # The game's own quiz on the Rhythmbox library.
    out = subprocess.run([inspect, "quiz", db, "--questions", "5", "--seed", "3"], env=env,
                         check=True, capture_output=True, text=True).stdout
    quiz = json.loads(out)
    assert quiz["alert"] is None and len(quiz["questions"]) == 5, quiz
    for question in quiz["questions"]:
        key = {"title": "name", "album": "album", "artist": "artist", "year": "year"}[
            question["kind"]]
        assert question["answers"][question["correct"]] == str(question["track"][key]), question
        assert question["track"]["path"] in paths, question["track"]

    assert {p: digest(p) for p in before} == before, "the programs' files were changed"
    print("ok")


if __name__ == "__main__":
    main()
