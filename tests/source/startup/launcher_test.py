#!/usr/bin/env python3
"""scripts/play.sh: the player's own library when there is one, else the demo,
never touching the player's preferences. Runs with HOME in a temporary folder,
the tonrix-inspect given as the argument (its launch plan decides) and a
stand-in for the game.

    launcher_test.py TONRIX_INSPECT
"""

import os
import plistlib
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PLAY = os.path.join(ROOT, "scripts", "play.sh")
INSPECT = None  # set from the command line
LIBRARY_NAME = "iTunes Music Library.xml"
DEMO_SONGS = 24


class PathIn:
    """Equal to any path of a file in `folder` whose name ends with `suffix`:
    the library file the game names after the folder it scanned."""

    def __init__(self, folder, suffix):
        self.folder, self.suffix = folder, suffix

    def __eq__(self, other):
        return isinstance(other, str) and os.path.dirname(other) == self.folder and other.endswith(self.suffix)

    def __repr__(self):
        return f"<a path in {self.folder} ending with {self.suffix}>"


def write_script(path, body):
    with open(path, "w") as file:
        file.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class Launcher(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.temporary.name, "home")
        os.makedirs(self.home)
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        self.environment.update(HOME=self.home, TONRIX_INSPECT=INSPECT)

    def tearDown(self):
        self.temporary.cleanup()

    def preferences_path(self):
        return os.path.join(self.home, ".config", "tonrix", "Preferences.plist")

    def set_stored_preferences(self, preferences):
        """The player's stored preferences: a dictionary, any other value as the
        property list's root, bytes as the file's contents, or None for no file."""
        path = self.preferences_path()
        if preferences is None:
            if os.path.exists(path):
                os.remove(path)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            if isinstance(preferences, bytes):
                file.write(preferences)
            else:
                plistlib.dump(preferences, file)

    def place(self, relative, contents=b"not empty"):
        path = os.path.join(self.home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(contents)
        return path

    def plan(self):
        result = subprocess.run([PLAY, "--print-plan"], env=self.environment, capture_output=True, text=True, check=True)
        return dict(line.split("=", 1) for line in result.stdout.splitlines())

    def demo_plan(self, data_home=None):
        tonrix = os.path.join(data_home or os.path.join(self.home, ".local", "share"), "tonrix")
        return {"mode": "demo", "music-folder": os.path.join(tonrix, "Demo Music"),
                "library": PathIn(os.path.join(tonrix, "Music Folders"), ".xml"),
                "config": os.path.join(tonrix, "demo", "config"), "make-library": "yes"}

    def test_decision(self):
        demo_plan = self.demo_plan()
        music = "Music/iTunes/" + LIBRARY_NAME
        documents = "Documents/iTunes/" + LIBRARY_NAME
        stored = "Elsewhere/Library.xml"

        cases = [
            # what is there, the player's stored preferences, the plan
            ("nothing at all", [], None, demo_plan),
            ("no stored library", [], {}, demo_plan),
            ("Music path", [music], {}, {"mode": "own", "library": os.path.join(self.home, music)}),
            ("Documents path", [documents], {}, {"mode": "own", "library": os.path.join(self.home, documents)}),
            ("stored path wins", [stored, music], {"iTunesMusicLibraryPath": os.path.join(self.home, stored)},
             {"mode": "own", "library": os.path.join(self.home, stored)}),
            ("stored path with a tilde", [stored], {"iTunesMusicLibraryPath": "~/" + stored},
             {"mode": "own", "library": os.path.join(self.home, stored)}),
            ("stored path names no file", [], {"iTunesMusicLibraryPath": "/nowhere/x.xml"}, demo_plan),
            ("stored path names no file, Music path holds one", [music],
             {"iTunesMusicLibraryPath": "/nowhere/x.xml"}, {"mode": "own", "library": os.path.join(self.home, music)}),
            ("damaged preferences", [stored], b"damaged " + os.path.join(self.home, stored).encode(), demo_plan),
            ("path is not a string", [], {"iTunesMusicLibraryPath": 7}, demo_plan),
            ("preferences are no dictionary", [stored], [os.path.join(self.home, stored)], demo_plan),
        ]
        for what, files, preferences, expected in cases:
            with self.subTest(what):
                for relative in files:
                    self.place(relative)
                self.set_stored_preferences(preferences)
                self.assertEqual(self.plan(), expected)
                for relative in files:
                    os.remove(os.path.join(self.home, relative))
        self.set_stored_preferences(None)

        # A music folder with songs in it: the game starts as it is and offers
        # the folder on its welcome page; one without songs still gets the demo.
        self.place("Music/notes.txt")
        self.assertEqual(self.plan(), demo_plan, "a music folder without songs")
        empty = self.place("Music/Band/Album/00 Empty.mp3", b"")
        self.assertEqual(self.plan(), demo_plan, "an empty file is no song")
        os.remove(empty)
        song = self.place("Music/Band/Album/01 Song.FLAC")
        self.assertEqual(self.plan(), {"mode": "own", "music-folder": os.path.join(self.home, "Music")})
        os.remove(song)
        self.place(".config/user-dirs.dirs", b'XDG_MUSIC_DIR="$HOME/Musik"\n')
        self.place("Musik/.hidden/song.mp3")
        self.assertEqual(self.plan(), demo_plan, "songs only in a hidden folder")
        self.place("Musik/song.opus")
        self.assertEqual(self.plan(), {"mode": "own", "music-folder": os.path.join(self.home, "Musik")})
        shutil.rmtree(os.path.join(self.home, "Musik"))
        shutil.rmtree(os.path.join(self.home, "Music"))
        os.remove(os.path.join(self.home, ".config/user-dirs.dirs"))

        # A stored music folder is the player's library as a file is.
        folder = os.path.join(self.home, "Songs")
        os.makedirs(folder)
        self.set_stored_preferences({"iTunesMusicLibraryPath": folder})
        self.assertEqual(self.plan(), {"mode": "own", "library": folder})
        os.rmdir(folder)
        self.set_stored_preferences(None)

        data_home = os.path.join(self.temporary.name, "data")
        self.environment["XDG_DATA_HOME"] = data_home
        self.assertEqual(self.plan(), self.demo_plan(data_home))

        # Without tonrix-inspect there is no plan, and play.sh says why.
        self.environment["TONRIX_INSPECT"] = os.path.join(self.temporary.name, "missing")
        result = subprocess.run([PLAY, "--print-plan"], env=self.environment, capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "")
        self.assertIn("is not built yet", result.stderr)

    def test_demo_run_leaves_the_players_preferences_alone(self):
        self.set_stored_preferences({"iTunesMusicLibraryPath": "/gone/away.xml", "numberOfQuestions": 5})
        with open(self.preferences_path(), "rb") as file:
            before = file.read()

        game = os.path.join(self.temporary.name, "game")
        report = os.path.join(self.temporary.name, "report")
        write_script(game, f'printf "%s\\n" "$XDG_CONFIG_HOME" "$@" > "{report}"\n')
        self.environment.update(TONRIX_SKIP_BUILD="1", TONRIX_GAME=game,
                                XDG_CONFIG_HOME=os.path.join(self.home, ".config"))

        def run():
            subprocess.run([PLAY, "first argument", "--second"], env=self.environment, check=True,
                           capture_output=True)
            with open(report) as file:
                return file.read().splitlines()

        plan = self.plan()
        self.assertEqual(plan, self.demo_plan())
        config, music, library = plan["config"], plan["music-folder"], plan["library"]
        demo_preferences = os.path.join(config, "tonrix", "Preferences.plist")
        self.assertEqual(run(), [config, "first argument", "--second"])
        # The demo's preferences name the demo music as the game's own choice
        # of it does: the game scans it into the same library at its start.
        with open(demo_preferences, "rb") as file:
            self.assertEqual(plistlib.load(file), {"iTunesMusicLibraryPath": music})
        with open(library, "rb") as file:
            tracks = plistlib.load(file)["Tracks"].values()
        self.assertEqual(len(tracks), DEMO_SONGS)
        for track in tracks:
            self.assertTrue(track["Location"].startswith("file://"), track["Location"])

        # The second run reuses the library and keeps what the game stored.
        made = os.stat(library).st_mtime_ns
        with open(demo_preferences, "wb") as file:
            plistlib.dump({"iTunesMusicLibraryPath": music, "HallOfFame": {"x": 1}}, file)
        self.assertEqual(self.plan()["make-library"], "no")
        self.assertEqual(run()[0], config)
        self.assertEqual(os.stat(library).st_mtime_ns, made)
        with open(demo_preferences, "rb") as file:
            self.assertEqual(plistlib.load(file)["HallOfFame"], {"x": 1})

        with open(self.preferences_path(), "rb") as file:
            self.assertEqual(file.read(), before)

        # Once the player has a library of their own, the game starts normally.
        self.place("Music/iTunes/" + LIBRARY_NAME)
        self.assertEqual(run(), [os.path.join(self.home, ".config"), "first argument", "--second"])


if __name__ == "__main__":
    INSPECT = sys.argv.pop(1)
    unittest.main()
