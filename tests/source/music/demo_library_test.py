#!/usr/bin/env python3
"""The demo library: a small one is generated and read back as the game would."""

import hashlib
import importlib.util
import os
import plistlib
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
GENERATOR = os.path.join(ROOT, "scripts", "make-demo-library.py")
LIBRARY_NAME = "iTunes Music Library.xml"
KINDS = ["Name", "Album", "Artist", "Composer", "Year"]


def generate(folder, *options):
    subprocess.run([sys.executable, GENERATOR, folder, *options], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, LIBRARY_NAME), "rb") as file:
        return plistlib.load(file)


def path_of(location):
    url = urllib.parse.urlparse(location)
    assert url.scheme == "file" and url.netloc in ("", "localhost"), location
    return urllib.parse.unquote(url.path)


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                          "stream=codec_name:format=duration", "-of", "default=noprint_wrappers=1", path],
                         capture_output=True, text=True, check=True).stdout
    fields = dict(line.split("=", 1) for line in out.split())
    return fields["codec_name"], float(fields["duration"]) * 1000


def answer_lists(library, playlist):
    tracks = [library["Tracks"][str(item["Track ID"])] for item in playlist["Playlist Items"]]
    return {kind: {str(track[kind]) for track in tracks if kind in track} for kind in KINDS}


def valid(library, playlist):
    return len(playlist["Playlist Items"]) >= 10 and any(
        len(values) >= 10 for values in answer_lists(library, playlist).values())


class SmallDemoLibrary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory()
        cls.folder = os.path.join(cls.temporary.name, "demo with spaces")
        cls.library = generate(cls.folder, "--tracks", "12", "--seconds", "4")

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def test_tracks_carry_the_library_keys(self):
        library = self.library
        self.assertEqual(library["Major Version"], 1)
        self.assertEqual(path_of(library["Music Folder"]), os.path.join(self.folder, "iTunes Media") + "/")
        self.assertEqual(len(library["Tracks"]), 12)
        for key, track in library["Tracks"].items():
            self.assertEqual(key, str(track["Track ID"]))
            for name, kind in [("Name", str), ("Artist", str), ("Album", str), ("Composer", str),
                               ("Year", int), ("Total Time", int), ("Location", str)]:
                self.assertIsInstance(track.get(name), kind, f"{key} {name}")
            self.assertNotIn(" ", track["Location"], "percent-encoded")
            self.assertTrue(os.path.isfile(path_of(track["Location"])), track["Location"])

    def test_at_least_ten_distinct_values_of_each_kind(self):
        master = next(p for p in self.library["Playlists"] if p.get("Master"))
        for kind, values in answer_lists(self.library, master).items():
            self.assertGreaterEqual(len(values), 10, kind)

    def test_playlists(self):
        playlists = {p["Name"]: p for p in self.library["Playlists"]}
        masters = [p for p in self.library["Playlists"] if p.get("Master")]
        self.assertEqual([p["Name"] for p in masters], ["Library"])
        self.assertEqual(sorted(str(item["Track ID"]) for item in masters[0]["Playlist Items"]),
                         sorted(self.library["Tracks"]))
        for playlist in self.library["Playlists"]:
            self.assertIsInstance(playlist["Playlist ID"], int)
            for item in playlist["Playlist Items"]:
                self.assertIn(str(item["Track ID"]), self.library["Tracks"], playlist["Name"])
        self.assertEqual(len({p["Playlist ID"] for p in self.library["Playlists"]}), len(self.library["Playlists"]))

        self.assertTrue(valid(self.library, playlists["Demo Mix"]))
        five = [p for p in self.library["Playlists"] if len(p["Playlist Items"]) == 5]
        self.assertEqual(len(five), 1)
        self.assertFalse(valid(self.library, five[0]))
        smart = [p for p in self.library["Playlists"] if isinstance(p.get("Smart Criteria"), bytes)]
        self.assertEqual(len(smart), 1)
        self.assertIsInstance(smart[0].get("Smart Info"), bytes)

    def test_files_are_mp3_aac_and_flac_as_long_as_total_time(self):
        # MP3 carries the encoder's padding, which ffprobe counts.
        tolerance = {"mp3": 80, "aac": 5, "flac": 2}
        codecs = set()
        for track in self.library["Tracks"].values():
            codec, milliseconds = probe(path_of(track["Location"]))
            codecs.add(codec)
            self.assertLessEqual(abs(milliseconds - track["Total Time"]), tolerance[codec], track["Name"])
            self.assertGreater(track["Total Time"], 3000)
        self.assertEqual(codecs, {"mp3", "aac", "flac"})

    def test_same_command_gives_the_same_library(self):
        def digest(track):
            with open(path_of(track["Location"]), "rb") as file:
                return hashlib.sha256(file.read()).hexdigest()

        with tempfile.TemporaryDirectory() as other:
            again = generate(other, "--tracks", "12", "--seconds", "4")
            for key, track in self.library["Tracks"].items():
                self.assertEqual(digest(track), digest(again["Tracks"][key]), track["Name"])
        for key, track in self.library["Tracks"].items():
            copy = again["Tracks"][key]
            self.assertEqual({k: v for k, v in track.items() if k != "Location"},
                             {k: v for k, v in copy.items() if k != "Location"})
        self.assertEqual(self.library["Playlists"], again["Playlists"])


class FullLengthTunes(unittest.TestCase):
    def test_every_tune_lasts_45_to_90_seconds_in_its_own_key_and_tempo(self):
        spec = importlib.util.spec_from_file_location("make_demo_library", GENERATOR)
        generator = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(generator)
        shapes = [generator.tune_shape(number)[1] for number in range(24)]
        for number, shape in enumerate(shapes):
            self.assertGreaterEqual(shape["seconds"], 45, number)
            self.assertLessEqual(shape["seconds"], 90, number)
        self.assertGreaterEqual(len({shape["root"] for shape in shapes}), 8)
        self.assertGreaterEqual(len({shape["tempo"] for shape in shapes}), 12)

    def test_refuses_too_few_tracks(self):
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run([sys.executable, GENERATOR, folder, "--tracks", "9"], capture_output=True)
            self.assertNotEqual(result.returncode, 0)
            self.assertFalse(os.path.exists(os.path.join(folder, LIBRARY_NAME)))


if __name__ == "__main__":
    unittest.main()
