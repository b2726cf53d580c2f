#!/usr/bin/env python3
"""The demo library, made by `tonrix-inspect demo FOLDER` as the game's "Play
the Demo Library" makes it, and read back as the game would.

    demo_library_test.py TONRIX_INSPECT
"""

import hashlib
import os
import plistlib
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import wave

INSPECT = None  # set from the command line
KINDS = ["Name", "Album", "Artist", "Composer", "Year"]
SONGS = 24
# A sample starts past 20 s and lasts 20.
SHORTEST_MILLISECONDS = 40000


def make_demo(folder, data_home):
    """The library file `tonrix-inspect demo` printed, and the library in it."""
    environment = dict(os.environ, XDG_DATA_HOME=data_home)
    result = subprocess.run([INSPECT, "demo", folder], env=environment, capture_output=True, text=True, check=True)
    path = result.stdout.strip()
    with open(path, "rb") as file:
        return path, plistlib.load(file)


def path_of(location):
    url = urllib.parse.urlparse(location)
    assert url.scheme == "file" and url.netloc in ("", "localhost"), location
    return urllib.parse.unquote(url.path)


def digest(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def master_of(library):
    return next(p for p in library["Playlists"] if p.get("Master"))


class DemoLibrary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        cls.data_home = os.path.join(cls.temporary.name, "data")
        cls.folder = os.path.join(cls.temporary.name, "demo with spaces")
        cls.library_file, cls.library = make_demo(cls.folder, cls.data_home)

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def test_the_library_file_is_the_games_own_for_the_folder(self):
        self.assertEqual(os.path.dirname(self.library_file), os.path.join(self.data_home, "tonrix", "Music Folders"))
        self.assertEqual(path_of(self.library["Music Folder"]), self.folder + "/")

    def test_tracks_carry_the_library_keys(self):
        self.assertEqual(self.library["Major Version"], 1)
        self.assertEqual(len(self.library["Tracks"]), SONGS)
        for key, track in self.library["Tracks"].items():
            self.assertEqual(key, str(track["Track ID"]))
            for name, kind in [("Name", str), ("Artist", str), ("Album", str), ("Composer", str),
                               ("Genre", str), ("Year", int), ("Total Time", int), ("Location", str)]:
                self.assertIsInstance(track.get(name), kind, f"{key} {name}")
            self.assertNotIn(" ", track["Location"], "percent-encoded")
            self.assertTrue(path_of(track["Location"]).startswith(self.folder + "/"), track["Location"])

    def test_at_least_ten_distinct_values_of_each_kind(self):
        master = master_of(self.library)
        tracks = [self.library["Tracks"][str(item["Track ID"])] for item in master["Playlist Items"]]
        self.assertEqual(len(tracks), SONGS)
        for kind in KINDS:
            self.assertGreaterEqual(len({str(track[kind]) for track in tracks}), 10, kind)

    def test_playlists_name_only_tracks_of_the_library(self):
        self.assertEqual(len([p for p in self.library["Playlists"] if p.get("Master")]), 1)
        for playlist in self.library["Playlists"]:
            self.assertIsInstance(playlist["Playlist ID"], int)
            for item in playlist["Playlist Items"]:
                self.assertIn(str(item["Track ID"]), self.library["Tracks"], playlist["Name"])
        self.assertEqual(len({p["Playlist ID"] for p in self.library["Playlists"]}), len(self.library["Playlists"]))

    def test_songs_are_distinct_tunes_as_long_as_their_total_time(self):
        digests = set()
        for track in self.library["Tracks"].values():
            path = path_of(track["Location"])
            with wave.open(path) as song:
                milliseconds = song.getnframes() * 1000 // song.getframerate()
            self.assertLessEqual(abs(milliseconds - track["Total Time"]), 1, track["Name"])
            self.assertGreater(track["Total Time"], SHORTEST_MILLISECONDS, track["Name"])
            digests.add(digest(path))
        self.assertEqual(len(digests), SONGS, "every song a tune of its own")

    def test_same_command_gives_the_same_music_and_library(self):
        def facts(library):
            tracks = {}
            for track in library["Tracks"].values():
                path = path_of(track["Location"])
                # Where the song lies, below its folder: the same in both.
                relative = os.path.relpath(path, path_of(library["Music Folder"]))
                kept = {k: v for k, v in track.items() if k not in ("Location", "Date Modified", "Date Added", "Persistent ID")}
                tracks[relative] = (kept, digest(path))
            playlists = [(p["Name"], [library["Tracks"][str(i["Track ID"])]["Name"] for i in p["Playlist Items"]])
                         for p in library["Playlists"]]
            return tracks, playlists

        with tempfile.TemporaryDirectory() as other:
            _, again = make_demo(os.path.join(other, "demo"), os.path.join(other, "data"))
            self.assertEqual(facts(again), facts(self.library))

    def test_a_second_run_keeps_the_songs_and_the_library(self):
        songs = {path_of(t["Location"]): os.stat(path_of(t["Location"])).st_mtime_ns
                 for t in self.library["Tracks"].values()}
        written = os.stat(self.library_file).st_mtime_ns
        library_file, library = make_demo(self.folder, self.data_home)
        self.assertEqual(library_file, self.library_file)
        self.assertEqual(os.stat(library_file).st_mtime_ns, written)
        self.assertEqual(library, self.library)
        for path, modified in songs.items():
            self.assertEqual(os.stat(path).st_mtime_ns, modified, path)

    def test_refuses_other_arguments(self):
        for arguments in (["a", "b"], ["--tracks"]):
            with self.subTest(arguments):
                result = subprocess.run([INSPECT, "demo", *arguments], capture_output=True, text=True,
                                        env=dict(os.environ, XDG_DATA_HOME=self.data_home))
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage: tonrix-inspect demo [FOLDER]", result.stderr)


if __name__ == "__main__":
    INSPECT = sys.argv.pop(1)
    unittest.main()
