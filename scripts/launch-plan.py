#!/usr/bin/env python3
"""Decides how scripts/play.sh starts the game: on the player's own library, or
on the demo library when the player has none yet.

    launch-plan.py --print     prints the decision as key=value lines, changes nothing
    launch-plan.py --prepare   for the demo: makes the demo library (first time only)
                               and its preferences, then prints the configuration
                               folder to start the game with; prints nothing otherwise

The player has a library when the game's stored preferences (read through
`tonrix-inspect prefs`) name one that exists, or when a file stands at one of
the two usual places. The demo keeps its own configuration folder, so the
player's preferences and library are never touched.

Environment (defaults in brackets): TONRIX_INSPECT [build/default/bin/tonrix-inspect],
TONRIX_DEMO_OPTIONS [none], extra options for make-demo-library.py.
"""

import json
import os
import plistlib
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBRARY_NAME = "iTunes Music Library.xml"
USUAL_PLACES = ["~/Music/iTunes/" + LIBRARY_NAME, "~/Documents/iTunes/" + LIBRARY_NAME]
LIBRARY_KEY = "iTunesMusicLibraryPath"


def stored_library_path():
    """The library path in the player's preferences, or None. Any failure of
    the inspection tool counts as no stored library."""
    inspect = os.environ.get("TONRIX_INSPECT") or os.path.join(ROOT, "build", "default", "bin", "tonrix-inspect")
    try:
        result = subprocess.run([inspect, "prefs"], capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
        preferences = json.loads(result.stdout) if result.returncode == 0 else None
    except (OSError, subprocess.SubprocessError, ValueError):
        return None
    if not isinstance(preferences, dict):
        return None
    path = preferences.get(LIBRARY_KEY)
    return path if isinstance(path, str) and path else None


def players_library():
    """The library the game itself would find, or None."""
    stored = stored_library_path()
    # The game expands a leading tilde and accepts anything that exists there.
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
