#!/usr/bin/env python3
"""Makes an empty file for every track of a library, where the game finds it.

    tools/lay-out-library-files.py LIBRARY

A library's locations name another computer's music folder. The game looks
for a track that is not where its location says below the music folder
beside the library ("iTunes Media" in the library's folder), so this writes
each track's file there: the location's path below the library's own
"Music Folder", as an empty file. A file that exists is left as it is.
Prints how many files it made and how many it found made.
"""

import html
import os
import re
import sys
from urllib.parse import unquote, urlsplit

LOCATION = re.compile(rb"<key>Location</key><string>([^<]*)</string>")
MUSIC_FOLDER = re.compile(rb"<key>Music Folder</key><string>([^<]*)</string>")


def path_of(url_text):
    """The path of a file URL as the library writes it (XML-escaped)."""
    return unquote(urlsplit(html.unescape(url_text.decode("utf-8"))).path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    library = os.path.abspath(sys.argv[1])
    with open(library, "rb") as source:
        text = source.read()
    folder = MUSIC_FOLDER.search(text)
    if not folder:
        sys.exit(f"{library}: no Music Folder")
    music = path_of(folder.group(1)).rstrip("/") + "/"
    target = os.path.join(os.path.dirname(library), "iTunes Media")
    made = found = 0
    for match in LOCATION.finditer(text):
        path = path_of(match.group(1))
        if not path.startswith(music):
            continue
        file = os.path.join(target, path[len(music):])
        if os.path.exists(file):
            found += 1
            continue
        os.makedirs(os.path.dirname(file), exist_ok=True)
        open(file, "wb").close()
        made += 1
    print(f"made {made} files, {found} there already, below {target}")


if __name__ == "__main__":
    main()
