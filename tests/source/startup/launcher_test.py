#!/usr/bin/env python3
"""scripts/play.sh: the player's own library when there is one, else the demo,
never touching the player's preferences. Runs with HOME in a temporary folder
and a stand-in for `tonrix-inspect prefs` and for the game."""

import json
import os
import plistlib
import shutil
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PLAY = os.path.join(ROOT, "scripts", "play.sh")
LIBRARY_NAME = "iTunes Music Library.xml"


def write_script(path, body):
    with open(path, "w") as file:
        file.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class Launcher(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.temporary.name, "home")
        os.makedirs(self.home)
        self.inspect = os.path.join(self.temporary.name, "inspect")
        self.set_stored_preferences("{}")
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        self.environment.update(HOME=self.home, TONRIX_INSPECT=self.inspect)

    def tearDown(self):
        self.temporary.cleanup()

    def set_stored_preferences(self, output, status=0):
        write_script(self.inspect, f"[ \"$1\" = prefs ] || exit 9\ncat <<'END'\n{output}\nEND\nexit {status}\n")

    def place(self, relative):
        path = os.path.join(self.home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
        return path

    def plan(self):
        result = subprocess.run([PLAY, "--print-plan"], env=self.environment, capture_output=True, text=True, check=True)
        return dict(line.split("=", 1) for line in result.stdout.splitlines())

    def test_decision(self):
        demo = os.path.join(self.home, ".local", "share", "tonrix", "demo")
        demo_plan = {"mode": "demo", "library": os.path.join(demo, LIBRARY_NAME),
                     "config": os.path.join(demo, "config"), "make-library": "yes"}
        music = "Music/iTunes/" + LIBRARY_NAME
        documents = "Documents/iTunes/" + LIBRARY_NAME
        stored = "Elsewhere/Library.xml"

        cases = [
            # what is there, what tonrix-inspect prefs answers (output, status), the plan
            ("nothing at all", [], ("{}", 0), demo_plan),
            ("Music path", [music], ("{}", 0), {"mode": "own", "library": os.path.join(self.home, music)}),
            ("Documents path", [documents], ("{}", 0), {"mode": "own", "library": os.path.join(self.home, documents)}),
            ("stored path wins", [stored, music],
             (json.dumps({"iTunesMusicLibraryPath": os.path.join(self.home, stored)}), 0),
             {"mode": "own", "library": os.path.join(self.home, stored)}),
            ("stored path with a tilde", [stored], (json.dumps({"iTunesMusicLibraryPath": "~/" + stored}), 0),
             {"mode": "own", "library": os.path.join(self.home, stored)}),
            ("stored path names no file", [], (json.dumps({"iTunesMusicLibraryPath": "/nowhere/x.xml"}), 0), demo_plan),
            ("stored path names no file, Music path holds one", [music],
             (json.dumps({"iTunesMusicLibraryPath": "/nowhere/x.xml"}), 0),
             {"mode": "own", "library": os.path.join(self.home, music)}),
            ("inspect fails", [stored], (json.dumps({"iTunesMusicLibraryPath": os.path.join(self.home, stored)}), 2),
             demo_plan),
            ("inspect prints no JSON", [], ("not json", 0), demo_plan),
            ("path is not a string", [], ('{"iTunesMusicLibraryPath": 7}', 0), demo_plan),
            ("JSON is not an object", [], ('["/"]', 0), demo_plan),
        ]
        for what, files, (output, status), expected in cases:
            with self.subTest(what):
                for relative in files:
                    self.place(relative)
                self.set_stored_preferences(output, status)
                self.assertEqual(self.plan(), expected)
                for relative in files:
                    os.remove(os.path.join(self.home, relative))

        # A music folder with songs in it: the game starts as it is and offers
        # the folder on its welcome page; one without songs still gets the demo.
        self.place("Music/notes.txt")
        self.assertEqual(self.plan(), demo_plan, "a music folder without songs")
        song = self.place("Music/Band/Album/01 Song.FLAC")
        self.assertEqual(self.plan(), {"mode": "own", "music-folder": os.path.join(self.home, "Music")})
        os.remove(song)
        self.place(".config/user-dirs.dirs")
        with open(os.path.join(self.home, ".config/user-dirs.dirs"), "w") as file:
            file.write('XDG_MUSIC_DIR="$HOME/Musik"\n')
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
        self.set_stored_preferences(json.dumps({"iTunesMusicLibraryPath": folder}))
        self.assertEqual(self.plan(), {"mode": "own", "library": folder})
        os.rmdir(folder)

        # Without the inspection tool (play.sh builds the game alone) the
        # preferences file itself is read.
        del self.environment["TONRIX_INSPECT"]
        self.assertEqual(self.plan(), demo_plan, "no inspection tool, no preferences")
        stored_file = self.place(stored)
        with open(self.place(".config/tonrix/Preferences.plist"), "wb") as file:
            plistlib.dump({"iTunesMusicLibraryPath": stored_file}, file)
        self.assertEqual(self.plan(), {"mode": "own", "library": stored_file})
        with open(os.path.join(self.home, ".config/tonrix/Preferences.plist"), "w") as file:
            file.write("damaged")
        self.assertEqual(self.plan(), demo_plan, "damaged preferences")
        os.remove(os.path.join(self.home, ".config/tonrix/Preferences.plist"))
        os.remove(stored_file)
        self.environment["TONRIX_INSPECT"] = self.inspect

        os.remove(self.inspect)
        self.assertEqual(self.plan(), demo_plan, "no inspection tool")

        data_home = os.path.join(self.temporary.name, "data")
        self.environment["XDG_DATA_HOME"] = data_home
        self.assertEqual(self.plan()["library"], os.path.join(data_home, "tonrix", "demo", LIBRARY_NAME))

    def test_demo_run_leaves_the_players_preferences_alone(self):
        players_preferences = self.place(".config/tonrix/Preferences.plist")
        with open(players_preferences, "wb") as file:
            plistlib.dump({"iTunesMusicLibraryPath": "/gone/away.xml", "numberOfQuestions": 5}, file)
        with open(players_preferences, "rb") as file:
            before = file.read()
        self.set_stored_preferences(json.dumps({"iTunesMusicLibraryPath": "/gone/away.xml"}))

        game = os.path.join(self.temporary.name, "game")
        report = os.path.join(self.temporary.name, "report")
        write_script(game, f'printf "%s\\n" "$XDG_CONFIG_HOME" "$@" > "{report}"\n')
        self.environment.update(TONRIX_SKIP_BUILD="1", TONRIX_GAME=game,
                                TONRIX_DEMO_OPTIONS="--tracks 10 --seconds 2",
                                XDG_CONFIG_HOME=os.path.join(self.home, ".config"))

        def run():
            subprocess.run([PLAY, "first argument", "--second"], env=self.environment, check=True,
                           capture_output=True)
            with open(report) as file:
                return file.read().splitlines()

        demo = os.path.join(self.home, ".local", "share", "tonrix", "demo")
        library = os.path.join(demo, LIBRARY_NAME)
        demo_preferences = os.path.join(demo, "config", "tonrix", "Preferences.plist")
        self.assertEqual(run(), [os.path.join(demo, "config"), "first argument", "--second"])
        with open(demo_preferences, "rb") as file:
            self.assertEqual(plistlib.load(file), {"iTunesMusicLibraryPath": library})
        with open(library, "rb") as file:
            self.assertEqual(len(plistlib.load(file)["Tracks"]), 10)

        # The second run reuses the library and keeps what the game stored.
        made = os.stat(library).st_mtime_ns
        with open(demo_preferences, "wb") as file:
            plistlib.dump({"iTunesMusicLibraryPath": library, "HallOfFame": {"x": 1}}, file)
        self.assertEqual(self.plan()["make-library"], "no")
        self.assertEqual(run()[0], os.path.join(demo, "config"))
        self.assertEqual(os.stat(library).st_mtime_ns, made)
        with open(demo_preferences, "rb") as file:
            self.assertEqual(plistlib.load(file)["HallOfFame"], {"x": 1})

        with open(players_preferences, "rb") as file:
            self.assertEqual(file.read(), before)

        # Once the player has a library of their own, the game starts normally.
        self.place("Music/iTunes/" + LIBRARY_NAME)
        self.assertEqual(run(), [os.path.join(self.home, ".config"), "first argument", "--second"])


if __name__ == "__main__":
    unittest.main()
