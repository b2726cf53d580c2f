#!/usr/bin/env python3
"""Writes a large, realistic iTunes music library file, the same for the same options.

    tools/generate-library.py TRACKS [OUT] [--playlists P] [--seed S]
                              [--amp numeric|named] [--ampersands]

TRACKS        number of tracks (0 and up; a million takes about a minute)
OUT           the file to write (default: standard output)
--playlists P user playlists beside the ones every library has (the master
              "Library", "Music", the distinguished and smart playlists);
              default 12. Every eighth is a folder whose children follow it.
--seed S      seed of the random choices (default 1): the same TRACKS,
              playlists and seed give the same bytes
--amp         how '&' is written in text: "numeric" (&#38;, as iTunes writes
              it; default) or "named" (&amp;)
--ampersands  puts '&', '<' and '>' into most names, for readers' escape paths

The file is an XML property list laid out the way iTunes writes it: tab
indentation, one key and value per line, tracks keyed by their Track ID, the
master playlist first. Names mix English words with accented, Cyrillic, Greek
and East Asian ones; locations are file URLs below the library's music folder.
Only the Python standard library is used, and text is written as it is made.
"""

import argparse
import base64
import os
import random
import sys
import time
from urllib.parse import quote

HFS_EPOCH = 2082844800  # seconds from 1904-01-01 to 1970-01-01
NOW = 1700000000  # a fixed "today", so that the output never depends on the clock
MUSIC_FOLDER = "file:///Users/Ren%C3%A9e%20Lindqvist/Music/iTunes/iTunes%20Media/"

COMMON = """
after again air alone angel apple autumn baby back bad beautiful bell better
bird black blue body bones boy bridge bright broken brother burning call
candle car carry change cherry child circle city close cloud cold colour
come crazy crown crystal dance dark daughter day dead deep desert devil
diamond dream drive early earth echo electric empty end engine evening eyes
face fall far fast feel fever fire first flower fly forever forest free
friend garden ghost girl glass go gold good goodbye green guitar half hand
happy heart heaven high highway hold home honey hope horse hot hour house
hungry ice island journey jungle kids king kiss lady last late letter lie
light lion little lonely long lost love lucky machine magic man memory
midnight mirror money moon morning mother mountain music night north ocean
old only open orange paper paradise party people piano picture pretty
queen radio rain red river road rock rose run sad salt sea secret shadow
shine silver simple sister sky sleep slow small smoke snow song soul south
spring star station stone storm street strange sugar summer sun sunday
sweet talk tears telephone tender thunder tiger time tonight train tree
true twilight valley velvet voice waiting walk war water wave west white
wild wind window winter wolf woman wonder world yellow young
""".split()

FOREIGN = """
Ærø Åsa Bjørn Brûlée Café Coração Crème Déjà Dvořák Façade Fiancée Göteborg
Jalapeño Łódź Mañana Müller Naïve Niño Noël Öresund Piñata Résumé São
Straße Über Zoë Zürich Ночь Весна Звезда Город Любовь Море Ήλιος Θάλασσα
Αγάπη 東京 夜空 花火 さくら 青い 雨 星 光 ゆめ 서울 사랑 하늘 北京 月亮 春天
""".split()

GIVEN = """
Ada Agnes Alice Amara Anton Arvid Astrid Ben Bruno Carla Cecil Clara Dario
Edith Elif Elsa Emil Enzo Eva Felix Freya Greta Hana Hugo Ida Ines Ivo
Jonas Juno Kai Karin Lena Leon Linus Lotte Luca Maja Malik Mara Mateo Mila
Nico Nina Nora Oskar Otto Paula Pia Rafael Rosa Ruth Sami Sofia Tariq Tess
Theo Ulla Vera Viktor Yara Yusuf Zofia
""".split()

FAMILY = """
Abara Almqvist Arendt Baptiste Barros Bellini Berger Brandt Castell Dahl
Delgado Duval Eklund Falk Ferreira Fischer Galván Haas Holm Ibarra Jansen
Kaur Keller Kovač Lambert Lind Lorenz Marek Moreau Nakashima Navarro Novak
Okafor Olsen Ortega Park Petrović Quist Reyes Rinaldi Sato Schäfer Silva
Sørensen Strand Takeda Varga Vogel Weiss Wójcik Yilmaz Zeller
""".split()

# (value, weight)
GENRES = [("Rock", 18), ("Pop", 14), ("Alternative", 9), ("Electronic", 7),
          ("Hip-Hop/Rap", 6), ("Jazz", 6), ("Classical", 6), ("R&B/Soul", 5),
          ("Country", 4), ("Soundtrack", 4), ("Blues", 3), ("Metal", 3),
          ("Folk", 3), ("Singer/Songwriter", 3), ("Reggae", 2), ("Dance", 2),
          ("World", 2), ("Latin", 2), ("Punk", 2), ("Ambient", 1),
          ("Children's Music", 1), ("Holiday", 1), ("Spoken Word", 1)]
# (kind, extension, weight)
KINDS = [("MPEG audio file", ".mp3", 58), ("AAC audio file", ".m4a", 22),
         ("Purchased AAC audio file", ".m4a", 12), ("Apple Lossless audio file", ".m4a", 6),
         ("WAV audio file", ".wav", 2)]
EDITIONS = [" (Deluxe Edition)", " [Remastered]", " (Live)", " - EP", " - Single",
            " (Original Motion Picture Soundtrack)"]
FORBIDDEN_IN_FILE_NAMES = str.maketrans({c: "_" for c in '/\\:*?"<>|'})
URL_KEEPS = "/!$&'()*+,;=@"  # besides letters, digits and -._~ iTunes leaves these as they are


def weighted(rng, table):
    x = rng.random() * sum(row[-1] for row in table)
    for row in table:
        x -= row[-1]
        if x < 0:
            return row
    return table[-1]


def iso(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


class Library:
    def __init__(self, tracks, playlists, seed, amp, ampersands):
        self.count = tracks
        self.user_playlists = playlists
        self.rng = random.Random(seed)
        self.amp = "&#38;" if amp == "numeric" else "&amp;"
        self.ampersands = ampersands

    # ------------------------------------------------------------ names
    def text(self, s):
        if "&" in s or "<" in s or ">" in s:
            s = s.replace("&", self.amp).replace("<", "&#60;").replace(">", "&#62;")
        return s

    def persistent_id(self):
        return "%016X" % self.rng.getrandbits(64)

    def words(self, low, high, foreign=0.05):
        r = self.rng
        chosen = []
        for _ in range(r.randint(low, high)):
            word = r.choice(FOREIGN) if r.random() < foreign else r.choice(COMMON)
            chosen.append(word.capitalize() if word.isascii() else word)
        return " ".join(chosen)

    def person(self):
        return "%s %s" % (self.rng.choice(GIVEN), self.rng.choice(FAMILY))

    def marked(self, name):
        """In --ampersands mode most names carry one of the characters XML escapes."""
        if not self.ampersands or self.rng.random() < 0.2:
            return name
        return name + self.rng.choice([" & Friends", " <Live>", " & the >", " R&B", " & ",
                                       " <3", " AT&T", " && ||"])

    def artist(self):
        r = self.rng
        x = r.random()
        if x < 0.35:
            name = self.person()
        elif x < 0.52:
            name = "The " + self.words(1, 2, 0) + "s"
        elif x < 0.60:
            name = "%s & The %ss" % (self.person(), self.words(1, 1, 0))
        elif x < 0.70:
            name = self.words(1, 2, 0.7)
        elif x < 0.74:
            name = "%s & %s" % (r.choice(FAMILY), r.choice(FAMILY))
        else:
            name = self.words(1, 3)
        return self.marked(name)

    def title(self):
        r = self.rng
        x = r.random()
        if x < 0.08:
            name = "The " + self.words(1, 3)
        elif x < 0.12:
            name = self.words(1, 3) + " (Live)"
        elif x < 0.15:
            name = self.words(1, 2) + " (feat. %s)" % self.person()
        elif x < 0.17:
            name = self.words(1, 2) + " & " + self.words(1, 2)
        elif x < 0.19:
            name = self.words(1, 3) + " - Remastered %d" % r.randint(1995, 2022)
        else:
            name = self.words(1, 5)
        return self.marked(name)

    @staticmethod
    def sort_form(name):
        for article in ("The ", "A ", "An "):
            if name.startswith(article):
                return name[len(article):]
        return None

    # ------------------------------------------------------------ tracks
    def catalogue(self):
        """The tracks as plain records, album by album of artist after artist."""
        r = self.rng
        tracks = []
        track_id = 1001 + 2 * r.randint(0, 400)
        while len(tracks) < self.count:
            artist = self.artist()
            home_genre = weighted(r, GENRES)[0]
            for _ in range(min(12, 1 + int(r.expovariate(1 / 2.5)))):
                if len(tracks) >= self.count:
                    break
                compilation = r.random() < 0.05
                album = self.marked(self.words(1, 4)) if r.random() < 0.95 else None
                if album and r.random() < 0.1:
                    album += r.choice(EDITIONS)
                year = r.randint(1955, 2023) if r.random() < 0.88 else None
                kind, extension, _ = weighted(r, KINDS)
                bit_rate = {"Apple Lossless audio file": r.randint(700, 1100),
                            "WAV audio file": 1411, "Purchased AAC audio file": 256
                            }.get(kind, r.choice([128, 160, 192, 256, 256, 320]))
                sample_rate = 44100 if r.random() < 0.92 else 48000
                discs = 1 if r.random() < 0.9 else 2
                per_disc = (max(1, min(30, int(r.gauss(12, 3.5)))) if r.random() > 0.12
                            else r.randint(1, 4))
                numbered_discs = r.random() < 0.85
                composer = self.person() if r.random() < 0.4 else None
                genre = home_genre if r.random() < 0.9 else weighted(r, GENRES)[0]
                added = r.randint(1200000000, NOW - 86400)
                album_artist = ("Various Artists" if compilation
                                else artist if r.random() < 0.75 else None)
                artwork = r.random() < 0.75
                for disc in range(1, discs + 1):
                    for number in range(1, per_disc + 1):
                        if len(tracks) >= self.count:
                            break
                        length = max(20000, int(r.gauss(230000, 70000)))
                        t = {
                            "id": track_id,
                            "time": length,
                            "size": length * bit_rate // 8 + r.randint(2000, 90000)
                            + (r.randint(30000, 400000) if artwork else 0),
                            "disc": (disc, discs) if numbered_discs else None,
                            "number": (number, per_disc),
                            "year": year,
                            "added": added + number * r.randint(5, 60),
                            "bit_rate": bit_rate,
                            "sample_rate": sample_rate,
                            "compilation": compilation,
                            "artwork": artwork,
                            "kind": kind,
                            "extension": extension,
                        }
                        track_id += 2 if r.random() < 0.97 else 2 * r.randint(2, 40)
                        t["modified"] = t["added"] + (r.randint(0, 30000000) if r.random() < 0.3
                                                      else r.randint(10, 90))
                        if r.random() < 0.6:
                            t["plays"] = 1 + int(r.expovariate(1 / 8.0))
                            t["played"] = r.randint(t["added"], NOW)
                        if r.random() < 0.15:
                            t["skips"] = r.randint(1, 5)
                            t["skipped"] = r.randint(t["added"], NOW)
                        if r.random() < 0.2:
                            t["rating"] = r.choice([20, 40, 60, 80, 100])
                        t["loved"] = r.random() < 0.03
                        t["pid"] = self.persistent_id()
                        t["name"] = self.title()
                        t["artist"] = (self.artist() if compilation
                                       else artist if r.random() < 0.98 else None)
                        t["album_artist"] = album_artist
                        t["composer"] = composer if composer and r.random() < 0.85 else None
                        t["album"] = album
                        t["genre"] = genre if r.random() < 0.97 else None
                        t["normalization"] = r.randint(300, 9000) if r.random() < 0.5 else None
                        tracks.append(t)
        return tracks

    def location(self, t):
        folder = ("Compilations" if t["compilation"]
                  else t["album_artist"] or t["artist"] or "Unknown Artist")
        disc, discs = t["disc"] or (1, 1)
        number = ("%d-%02d " % (disc, t["number"][0]) if discs > 1
                  else "%02d " % t["number"][0])
        parts = (folder[:40], (t["album"] or "Unknown Album")[:40], (number + t["name"])[:60])
        path = "/".join(p.translate(FORBIDDEN_IN_FILE_NAMES) for p in parts) + t["extension"]
        return MUSIC_FOLDER + "Music/" + quote(path, safe=URL_KEEPS)

    def track_lines(self, t, out):
        put = out.append
        text = self.text
        put("\t\t<key>%d</key>\n\t\t<dict>\n" % t["id"])
        put("\t\t\t<key>Track ID</key><integer>%d</integer>\n" % t["id"])
        put("\t\t\t<key>Size</key><integer>%d</integer>\n" % t["size"])
        put("\t\t\t<key>Total Time</key><integer>%d</integer>\n" % t["time"])
        if t["disc"]:
            put("\t\t\t<key>Disc Number</key><integer>%d</integer>\n"
                "\t\t\t<key>Disc Count</key><integer>%d</integer>\n" % t["disc"])
        put("\t\t\t<key>Track Number</key><integer>%d</integer>\n"
            "\t\t\t<key>Track Count</key><integer>%d</integer>\n" % t["number"])
        if t["year"]:
            put("\t\t\t<key>Year</key><integer>%d</integer>\n" % t["year"])
        put("\t\t\t<key>Date Modified</key><date>%s</date>\n" % iso(t["modified"]))
        put("\t\t\t<key>Date Added</key><date>%s</date>\n" % iso(t["added"]))
        put("\t\t\t<key>Bit Rate</key><integer>%d</integer>\n" % t["bit_rate"])
        put("\t\t\t<key>Sample Rate</key><integer>%d</integer>\n" % t["sample_rate"])
        if "plays" in t:
            put("\t\t\t<key>Play Count</key><integer>%d</integer>\n" % t["plays"])
            put("\t\t\t<key>Play Date</key><integer>%d</integer>\n" % (t["played"] + HFS_EPOCH))
            put("\t\t\t<key>Play Date UTC</key><date>%s</date>\n" % iso(t["played"]))
        if "skips" in t:
            put("\t\t\t<key>Skip Count</key><integer>%d</integer>\n" % t["skips"])
            put("\t\t\t<key>Skip Date</key><date>%s</date>\n" % iso(t["skipped"]))
        if "rating" in t:
            put("\t\t\t<key>Rating</key><integer>%d</integer>\n" % t["rating"])
        if t["loved"]:
            put("\t\t\t<key>Loved</key><true/>\n")
        if t["compilation"]:
            put("\t\t\t<key>Compilation</key><true/>\n")
        if t["normalization"]:
            put("\t\t\t<key>Normalization</key><integer>%d</integer>\n" % t["normalization"])
        if t["artwork"]:
            put("\t\t\t<key>Artwork Count</key><integer>1</integer>\n")
        put("\t\t\t<key>Persistent ID</key><string>%s</string>\n" % t["pid"])
        put("\t\t\t<key>Track Type</key><string>File</string>\n")
        put("\t\t\t<key>File Folder Count</key><integer>5</integer>\n")
        put("\t\t\t<key>Library Folder Count</key><integer>1</integer>\n")
        put("\t\t\t<key>Name</key><string>%s</string>\n" % text(t["name"]))
        for key, field in (("Artist", "artist"), ("Album Artist", "album_artist"),
                           ("Composer", "composer"), ("Album", "album"), ("Genre", "genre")):
            if t[field]:
                put("\t\t\t<key>%s</key><string>%s</string>\n" % (key, text(t[field])))
        put("\t\t\t<key>Kind</key><string>%s</string>\n" % t["kind"])
        for key, field in (("Sort Album", "album"), ("Sort Artist", "artist"),
                           ("Sort Name", "name")):
            sort = self.sort_form(t[field]) if t[field] else None
            if sort:
                put("\t\t\t<key>%s</key><string>%s</string>\n" % (key, text(sort)))
        put("\t\t\t<key>Location</key><string>%s</string>\n" % text(self.location(t)))
        put("\t\t</dict>\n")

    # ------------------------------------------------------------ playlists
    @staticmethod
    def data_lines(raw):
        encoded = base64.b64encode(raw).decode("ascii")
        rows = "\n".join("\t\t\t" + encoded[i:i + 60] for i in range(0, len(encoded), 60))
        return "\t\t\t<data>\n%s\n\t\t\t</data>\n" % rows

    def smart_rules(self):
        r = self.rng
        info = bytes([1, 1, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0x19]) + bytes(50)
        rules = r.randint(1, 4)
        criteria = b"SLst\x00\x01\x00\x01" + rules.to_bytes(4, "big") + bytes(4)
        for _ in range(rules):
            criteria += bytes([0, 0, 0, r.randint(1, 0x3F)]) + bytes(8)
            criteria += bytes(r.getrandbits(8) for _ in range(r.choice([56, 68, 120])))
        return info, criteria

    def playlist_lines(self, p, out):
        put = out.append
        put("\t\t<dict>\n")
        put("\t\t\t<key>Name</key><string>%s</string>\n" % self.text(p["name"]))
        put("\t\t\t<key>Description</key><string></string>\n")
        if p.get("master"):
            put("\t\t\t<key>Master</key><true/>\n")
        put("\t\t\t<key>Playlist ID</key><integer>%d</integer>\n" % p["id"])
        put("\t\t\t<key>Playlist Persistent ID</key><string>%s</string>\n" % p["pid"])
        if p.get("parent"):
            put("\t\t\t<key>Parent Persistent ID</key><string>%s</string>\n" % p["parent"])
        if p.get("master"):
            put("\t\t\t<key>Visible</key><false/>\n")
        if p.get("kind"):
            put("\t\t\t<key>Distinguished Kind</key><integer>%d</integer>\n" % p["kind"])
            if p.get("flag"):
                put("\t\t\t<key>%s</key><true/>\n" % p["flag"])
        put("\t\t\t<key>All Items</key><true/>\n")
        if p.get("folder"):
            put("\t\t\t<key>Folder</key><true/>\n")
        if p.get("smart"):
            info, criteria = p["smart"]
            put("\t\t\t<key>Smart Info</key>\n" + self.data_lines(info))
            put("\t\t\t<key>Smart Criteria</key>\n" + self.data_lines(criteria))
        if p["items"]:
            put("\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n")
            put("".join("\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>%d</integer>\n"
                        "\t\t\t\t</dict>\n" % i for i in p["items"]))
            put("\t\t\t</array>\n")
        put("\t\t</dict>\n")

    def playlists(self, tracks):
        """Yields the playlists one at a time, so that thousands need no more memory than one."""
        r = self.rng
        ids = [t["id"] for t in tracks]
        next_id = (tracks[-1]["id"] if tracks else 0) + 1000

        def playlist(name, items, **extra):
            nonlocal next_id
            made = dict(name=name, items=items, id=next_id, pid=self.persistent_id(), **extra)
            next_id += 2 + 2 * r.randint(0, 30)
            return made

        def some(count):
            count = min(count, len(ids))
            return [ids[i] for i in sorted(r.sample(range(len(ids)), count))]

        def size():
            # Mostly tens to hundreds of tracks; a few too small to play, a few empty.
            x = r.random()
            if x < 0.04:
                return 0
            if x < 0.12:
                return r.randint(1, 9)
            return min(5000, int(r.lognormvariate(4.2, 1.0)) + 10)

        yield playlist("Library", ids, master=True)
        yield playlist("Downloaded", [], kind=65)
        yield playlist("Music", ids, kind=4, flag="Music")
        yield playlist("Movies", [], kind=2, flag="Movies")
        yield playlist("TV Shows", [], kind=3, flag="TV Shows")
        yield playlist("Podcasts", [], kind=10, flag="Podcasts")
        yield playlist("Audiobooks", [], kind=5, flag="Audiobooks")
        yield playlist("Purchased", [t["id"] for t in tracks if t["kind"].startswith("Purchased")],
                       kind=19, flag="Purchased Music")
        yield playlist("90\u2019s Music",
                       [t["id"] for t in tracks if t["year"] and 1990 <= t["year"] < 2000],
                       smart=self.smart_rules())
        yield playlist("Classical Music", [t["id"] for t in tracks if t["genre"] == "Classical"],
                       smart=self.smart_rules())
        yield playlist("My Top Rated", [t["id"] for t in tracks if t.get("rating", 0) >= 80],
                       smart=self.smart_rules())
        newest = sorted(tracks, key=lambda t: -t["added"])[:2000]
        yield playlist("Recently Added", sorted(t["id"] for t in newest), smart=self.smart_rules())
        played = sorted((t for t in tracks if "played" in t), key=lambda t: -t["played"])
        yield playlist("Recently Played", [t["id"] for t in played[:25]], smart=self.smart_rules())
        most = sorted((t for t in tracks if "plays" in t), key=lambda t: -t["plays"])
        yield playlist("Top 25 Most Played", [t["id"] for t in most[:25]], smart=self.smart_rules())
        yield playlist("Voice Memos", [])

        made = 0
        while made < self.user_playlists:
            name = self.marked(self.words(1, 3, 0.1))
            if made % 8 == 7 and made + 1 < self.user_playlists:
                # A folder holds the union of its children, which follow it.
                children = [(self.marked(self.words(1, 2, 0.1)), some(size()))
                            for _ in range(min(r.randint(2, 5), self.user_playlists - made - 1))]
                union = sorted({i for _, items in children for i in items})
                folder = playlist(name, union, folder=True)
                yield folder
                for child, items in children:
                    yield playlist(child, items, parent=folder["pid"])
                made += 1 + len(children)
            else:
                yield playlist(name, some(size()))
                made += 1

    # ------------------------------------------------------------ the file
    def write(self, out):
        tracks = self.catalogue()
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
                  '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
                  '<plist version="1.0">\n<dict>\n'
                  "\t<key>Major Version</key><integer>1</integer>\n"
                  "\t<key>Minor Version</key><integer>1</integer>\n"
                  "\t<key>Date</key><date>%s</date>\n"
                  "\t<key>Application Version</key><string>12.12.10.1</string>\n"
                  "\t<key>Features</key><integer>5</integer>\n"
                  "\t<key>Show Content Ratings</key><true/>\n"
                  "\t<key>Music Folder</key><string>%s</string>\n"
                  "\t<key>Library Persistent ID</key><string>%s</string>\n"
                  "\t<key>Tracks</key>\n\t<dict>\n" % (iso(NOW), MUSIC_FOLDER, self.persistent_id()))
        lines = []
        for n, t in enumerate(tracks, 1):
            self.track_lines(t, lines)
            if n % 2000 == 0:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))
        out.write("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n")
        for p in self.playlists(tracks):
            lines = []
            self.playlist_lines(p, lines)
            out.write("".join(lines))
        out.write("\t</array>\n</dict>\n</plist>\n")


def main():
    parser = argparse.ArgumentParser(description="Writes a large, deterministic iTunes library.")
    parser.add_argument("tracks", type=int)
    parser.add_argument("out", nargs="?")
    parser.add_argument("--playlists", type=int, default=12)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--amp", choices=["numeric", "named"], default="numeric")
    parser.add_argument("--ampersands", action="store_true")
    options = parser.parse_args()
    if options.tracks < 0 or options.playlists < 0:
        parser.error("track and playlist counts cannot be negative")
    library = Library(options.tracks, options.playlists, options.seed, options.amp,
                      options.ampersands)
    if options.out:
        # Written beside and renamed when whole, so that a file that exists is complete.
        partial = options.out + ".partial"
        with open(partial, "w", encoding="utf-8", newline="\n", buffering=1 << 20) as out:
            library.write(out)
        os.replace(partial, options.out)
    else:
        sys.stdout.reconfigure(encoding="utf-8", newline="\n")
        library.write(sys.stdout)


if __name__ == "__main__":
    main()
