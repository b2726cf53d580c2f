#!/usr/bin/env python3
"""Decides how scripts/play.sh starts the game: on the player's own library, or
on the demo library when the player has none yet.

    launch-plan.py --print     prints the decision as key=value lines, changes nothing
    launch-plan.py --prepare   for the demo: makes the demo library (first time only)
                               and its preferences, then prints the configuration
                               folder to start the game with; prints nothing otherwise

The player has music of their own when the game's stored preferences name a
library file or folder that exists, when a file stands at one of the two usual
places, or when their music folder holds audio files: the game then starts as
it is and offers that folder itself. The demo keeps its own configuration
folder, so the player's preferences and library are never touched.

Environment (defaults in brackets): TONRIX_INSPECT [none: the preferences file is
read directly, as play.sh builds the game alone], TONRIX_DEMO_OPTIONS [none],
extra options for make-demo-library.py.
"""

import json
import os
import plistlib
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARY_NAME = "iTunes Music Library.xml"
USUAL_PLACES = ["~/Music/iTunes/" + LIBRARY_NAME, "~/Documents/iTunes/" + LIBRARY_NAME]
LIBRARY_KEY = "iTunesMusicLibraryPath"


def config_home():
    config = os.environ.get("XDG_CONFIG_HOME") or ""
    if not os.path.isabs(config):           # relative values are to be ignored
        config = os.path.join(os.path.expanduser("~"), ".config")
    return config


def stored_preferences():
    """The player's stored preferences, or None. Any failure to read them
    counts as none."""
    inspect = os.environ.get("TONRIX_INSPECT")
    try:
        if inspect:
            result = subprocess.run([inspect, "prefs"], capture_output=True, text=True, timeout=30,
                                    stdin=subprocess.DEVNULL)
            return json.loads(result.stdout) if result.returncode == 0 else None
        with open(os.path.join(config_home(), "tonrix", "Preferences.plist"), "rb") as file:
            return plistlib.load(file)
    except Exception:   # missing, unreadable, not JSON or not a property list
        return None


def stored_library_path():
    """The library path in the player's preferences, or None."""
    preferences = stored_preferences()
    if not isinstance(preferences, dict):
        return None
    path = preferences.get(LIBRARY_KEY)
    return path if isinstance(path, str) and path else None


AUDIO_EXTENSIONS = {".mp3", ".m4a", ".m4b", ".mp4", ".aac", ".flac", ".ogg", ".oga", ".opus",
                    ".wav", ".aif", ".aiff", ".aifc"}


def music_folder():
    """The player's music folder as the game finds it: the XDG music folder,
    else ~/Music; None when it is missing or is the home folder itself."""
    home = os.path.expanduser("~")
    candidates = []
    try:
        with open(os.path.join(config_home(), "user-dirs.dirs"), encoding="utf-8") as file:
            for line in file:
                match = re.match(r'\s*XDG_MUSIC_DIR="(.*)"\s*$', line)
                if match:
                    candidates.append(match.group(1).replace("$HOME", home))
    except OSError:
        pass
    candidates.append(os.path.join(home, "Music"))
    for folder in candidates:
        if os.path.isabs(folder) and os.path.isdir(folder) and os.path.realpath(folder) != os.path.realpath(home):
            return folder
    return None


def holds_audio(folder, limit=20000):
    """Whether an audio file lies in the folder's tree (hidden folders skipped),
    looking at no more than `limit` names."""
    seen = 0
    for parent, folders, files in os.walk(folder):
        folders[:] = [name for name in folders if not name.startswith(".")]
        for name in files:
            if os.path.splitext(name)[1].lower() in AUDIO_EXTENSIONS:
                return True
        seen += len(files) + len(folders)
        if seen > limit:
            return False
    return False


def players_library():
    """The library file or folder the game itself would find, or None."""
    stored = stored_library_path()
    # The game expands a leading tilde and accepts any file or folder there.
    candidates = ([stored] if stored else []) + USUAL_PLACES
    for candidate in candidates:
        path = os.path.expanduser(candidate)
        if os.path.isabs(path) and os.path.exists(path):
            return path
    return None


def demo_folder():
    data_home = os.environ.get("XDG_DATA_HOME") or ""
    if not os.path.isabs(data_home):        # relative values are to be ignored
        data_home = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data_home, "tonrix", "demo")


def plan():
    own = players_library()
    if own:
        return {"mode": "own", "library": own}
    music = music_folder()
    if music and holds_audio(music):
        # The game's welcome page offers this folder; no demo in its way.
        return {"mode": "own", "music-folder": music}
    folder = demo_folder()
    library = os.path.join(folder, LIBRARY_NAME)
    return {
        "mode": "demo",
        "library": library,
        "config": os.path.join(folder, "config"),
        "make-library": "no" if os.path.isfile(library) else "yes",
    }


def write_demo_preferences(config, library):
    """Points the demo's preferences at the demo library, keeping whatever
    else the game stored there (the demo's own hall of fame, for one)."""
    folder = os.path.join(config, "tonrix")
    path = os.path.join(folder, "Preferences.plist")
    os.makedirs(folder, exist_ok=True)
    preferences = {}
    try:
        with open(path, "rb") as file:
            loaded = plistlib.load(file)
        if isinstance(loaded, dict):
            preferences = loaded
    except Exception:   # missing, unreadable or not a property list: start afresh
        preferences = {}
    if preferences.get(LIBRARY_KEY) == library:
        return
    preferences[LIBRARY_KEY] = library
    temporary = path + ".part"
    with open(temporary, "wb") as file:
        plistlib.dump(preferences, file, fmt=plistlib.FMT_XML)
    os.replace(temporary, path)


def prepare():
    decision = plan()
    if decision["mode"] != "demo":
        return
    if decision["make-library"] == "yes":
        print("No iTunes library found: making the demo library (first run only)...", file=sys.stderr)
        command = [sys.executable, os.path.join(ROOT, "scripts", "make-demo-library.py"),
                   os.path.dirname(decision["library"])]
        command += shlex.split(os.environ.get("TONRIX_DEMO_OPTIONS", ""))
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    write_demo_preferences(decision["config"], decision["library"])
    print(decision["config"])


def main():
    if sys.argv[1:] == ["--print"]:
        for key, value in plan().items():
            print(f"{key}={value}")
    elif sys.argv[1:] == ["--prepare"]:
        prepare()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
