#!/usr/bin/env python3
"""Makes the demo music library: original synthesised tunes and a library file.

    scripts/make-demo-library.py OUTPUT_FOLDER [--tracks N] [--seconds S] [--jobs J]

Writes OUTPUT_FOLDER/"iTunes Media"/Music/<artist>/<album>/<nn title>.<ext>
(MP3, AAC in .m4a and FLAC) and OUTPUT_FOLDER/"iTunes Music Library.xml", an
XML property list laid out as iTunes writes it. The library file is written
last and in one step, so its presence means the whole library is there.

Every tune comes from a small melody, chord and rhythm synthesiser seeded by
the tune's number: the same command always gives the same music and the same
library. Only the Python standard library and the ffmpeg command-line tool
are used.
"""

import argparse
import datetime
import hashlib
import itertools
import math
import multiprocessing
import operator
import os
import plistlib
import random
import shutil
import subprocess
import sys
import urllib.parse
from array import array

SAMPLE_RATE = 22050          # rendering rate; ffmpeg writes the files at 44.1 kHz
OUTPUT_RATE = 44100
TABLE_SIZE = 4096            # one cycle of a timbre's wave table
TABLE_MASK = TABLE_SIZE - 1
TAIL_SECONDS = 1.5           # room for the last notes to ring out

# ---------------------------------------------------------------------------
# The invented catalogue. Twelve albums by twelve artists, two tunes each.

ALBUMS = [
    # album, artist, year, genre
    ("Lanterns Over Kessler Bay", "Marigold Static", 1968, "Folk"),
    ("The Tide Clock", "Orrin & the Low Tides", 1974, "Rock"),
    ("Paper Comets", "Quill Harbour", 1979, "Pop"),
    ("Nine Small Engines", "The Brass Cartographers", 1983, "Jazz"),
    ("Café Meridian", "Tamsin Okoro", 1988, "Soul"),
    ("Glass Orchard", "Lumen Drift", 1992, "Electronic"),
    ("Northbound Hymnal", "Juniper Vale Ensemble", 1996, "Classical"),
    ("Copper & Rain", "Halvard Skye", 2001, "Singer/Songwriter"),
    ("Saltwater Arithmetic", "Nadia Quell Trio", 2005, "Jazz"),
    ("Field Recordings from Nowhere", "The Fennwick Brothers", 2010, "Country"),
    ("Søndervig Lights", "Ottoline Marsh", 2015, "Ambient"),
    ("Velvet Switchboard", "Cinder & Sable", 2021, "Electronic"),
]

TITLES = [
    "Harbour Lights at Four", "The Kite Mechanic", "Marmalade Sky", "Tin Soldier Waltz",
    "Lighthouse Telegram", "Quiet Carousel", "Borrowed Thunder", "Seven Paper Boats",
    "Ride the Orange Line", "Clockwork Sparrow", "A Map of Small Rooms", "Cobblestone Fever",
    "Midnight at the Aquarium", "Weather Vane Blues", "Dandelion Express", "Rooftop Semaphore",
    "Song for a Slow Bicycle", "Copper Moon Reel", "The Lantern Keeper", "Static on Channel Nine",
    "Honeycomb Overture", "Winter Ferris Wheel", "Afterglow Avenue", "Último Tranvía",
]

COMPOSERS = [
    "E. Ravensworth", "Milo Tennant", "Aurelie Fasquelle", "J. P. Oyelaran", "Greta Lindqvist",
    "Desmond Achterberg", "Priya Castellane", "Tobias Wrenfield", "Ingrid Solveig Haug",
    "Rafael Moncrieff", "Hana Kurosawa-Bell", "Callum Drury", "Beatriz Olmedo", "Anselm Vukovic",
]

# ---------------------------------------------------------------------------
# Music theory

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
    "harmonic minor": [0, 2, 3, 5, 7, 8, 11],
    "lydian": [0, 2, 4, 6, 7, 9, 11],
}

PROGRESSIONS = [  # scale degrees, counted from 0
    [0, 4, 5, 3], [0, 5, 3, 4], [0, 3, 4, 0], [5, 3, 0, 4], [0, 0, 3, 4],
    [1, 4, 0, 0], [0, 3, 5, 4], [0, 6, 3, 4], [3, 4, 0, 5], [0, 2, 3, 4],
]

RHYTHMS = {  # one bar of melody, in beats
    4: [[1, 1, 1, 1], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 2], [2, 1, 1], [1, 0.5, 0.5, 1, 1],
        [0.75, 0.25, 0.5, 0.5, 2], [0.5] * 8, [3, 1], [1, 1, 2]],
    3: [[1, 1, 1], [2, 1], [1.5, 0.5, 1], [0.5, 0.5, 1, 1], [3], [1, 0.5, 0.5, 1]],
}

# Timbres: harmonic amplitudes of a wave table, and the shape of a note.
TIMBRES = {
    "flute": dict(partials=[1, 0.12, 0.04], attack=0.06, decay=None),
    "organ": dict(partials=[1, 0.6, 0.35, 0.2, 0, 0.1], attack=0.01, decay=None),
    "clarinet": dict(partials=[1, 0, 0.45, 0, 0.25, 0, 0.12, 0, 0.06], attack=0.03, decay=None),
    "brass": dict(partials=[1, 0.7, 0.5, 0.35, 0.25, 0.17, 0.1, 0.06], attack=0.05, decay=None),
    "strings": dict(partials=[1 / k for k in range(1, 11)], attack=0.12, decay=None),
    "pluck": dict(partials=[1 / k for k in range(1, 13)], attack=0.004, decay=0.35),
    "marimba": dict(partials=[1, 0, 0, 0.35, 0, 0, 0, 0, 0, 0.1], attack=0.002, decay=0.22),
    "piano": dict(partials=[1, 0.45, 0.3, 0.15, 0.1, 0.05], attack=0.003, decay=0.8),
    "chip": dict(partials=[1 / k if k % 2 else 0 for k in range(1, 16)], attack=0.002, decay=None),
    "bell": dict(partials=[1, 0, 0.5, 0, 0, 0.25, 0, 0, 0, 0, 0.15], attack=0.002, decay=1.2),
    "pad": dict(partials=[1, 0.3, 0.12, 0.05], attack=0.4, decay=None),
}

MELODY_TIMBRES = ["flute", "organ", "clarinet", "brass", "pluck", "marimba", "piano", "chip", "bell", "strings"]
CHORD_STYLES = ["pad", "strings", "organ", "piano-arpeggio", "pluck-arpeggio", "marimba-arpeggio"]
BASS_TIMBRES = ["pluck", "organ", "chip", "piano", "clarinet"]


def wave_table(partials):
    table = [0.0] * TABLE_SIZE
    for harmonic, amplitude in enumerate(partials, start=1):
        if amplitude:
            step = 2 * math.pi * harmonic / TABLE_SIZE
            table = list(map(operator.add, table, [amplitude * math.sin(step * i) for i in range(TABLE_SIZE)]))
    peak = max(map(abs, table)) or 1.0
    return [x / peak for x in table]


class Voice:
    """One instrument: renders notes from its wave table and envelope."""

    def __init__(self, timbre):
        spec = TIMBRES[timbre]
        self.table = wave_table(spec["partials"])
        self.attack = spec["attack"]
        self.decay = spec["decay"]
        self.cache = {}

    def render(self, midi, seconds, amplitude):
        # A tune repeats its phrases, bass line and chords: most notes are
        # rendered once and reused.
        n = max(1, int(seconds * SAMPLE_RATE))
        key = (midi, n, amplitude)
        if key not in self.cache:
            self.cache[key] = self.render_new(midi, n, amplitude)
        return self.cache[key]

    def render_new(self, midi, n, amplitude):
        increment = 440.0 * 2 ** ((midi - 69) / 12) * TABLE_SIZE / SAMPLE_RATE
        table = self.table
        wave = [table[int(i * increment) & TABLE_MASK] for i in range(n)]
        return list(map(operator.mul, wave, self.envelope(n, amplitude)))

    def envelope(self, n, amplitude):
        attack = min(n, max(1, int(self.attack * SAMPLE_RATE)))
        release = min(n - attack, int(0.03 * SAMPLE_RATE))
        rise = [amplitude * i / attack for i in range(attack)]
        body_length = n - attack - release
        if self.decay:
            ratio = math.exp(-1.0 / (self.decay * SAMPLE_RATE))
            body = list(itertools.accumulate(itertools.repeat(ratio, body_length), operator.mul, initial=amplitude))[:body_length]
            level = body[-1] if body else amplitude
        else:
            body = [amplitude] * body_length
            level = amplitude
        fall = [level * (release - i) / release for i in range(release)]
        return rise + body + fall


class Mix:
    def __init__(self, seconds):
        self.samples = [0.0] * int(seconds * SAMPLE_RATE)

    def add(self, start_seconds, sound):
        start = int(start_seconds * SAMPLE_RATE)
        end = min(len(self.samples), start + len(sound))
        if end > start:
            self.samples[start:end] = list(map(operator.add, self.samples[start:end], sound[:end - start]))

    def pcm16(self):
        peak = max(map(abs, self.samples)) or 1.0
        scale = 29000.0 / peak
        return array("h", map(int, map(operator.mul, self.samples, itertools.repeat(scale)))).tobytes()


def drum_sounds(rng):
    kick_n = int(0.18 * SAMPLE_RATE)
    phase, kick = 0.0, []
    for i in range(kick_n):
        frequency = 50 + 90 * math.exp(-i / (0.03 * SAMPLE_RATE))
        phase += 2 * math.pi * frequency / SAMPLE_RATE
        kick.append(math.sin(phase) * math.exp(-i / (0.06 * SAMPLE_RATE)))
    snare = [(rng.random() * 2 - 1) * math.exp(-i / (0.05 * SAMPLE_RATE)) * 0.6 for i in range(int(0.2 * SAMPLE_RATE))]
    hat = [(rng.random() * 2 - 1) * math.exp(-i / (0.012 * SAMPLE_RATE)) * 0.25 for i in range(int(0.06 * SAMPLE_RATE))]
    return kick, snare, hat


def tune_shape(number, seconds_wanted=None):
    """Key, scale, metre, tempo and length of tune `number`, and the random
    source that goes on to compose it."""
    rng = random.Random(f"tonrix demo tune {number}")
    shape = {
        "root": 52 + rng.randrange(12),                 # E3 to D#4: a different key for most tunes
        "scale": SCALES[rng.choice(sorted(SCALES))],
        "beats_per_bar": rng.choice([4, 4, 4, 3]),
        "tempo": rng.randrange(72, 168, 4),
    }
    if seconds_wanted is None:
        seconds_wanted = rng.uniform(50, 88)
    shape["bar"] = shape["beats_per_bar"] * 60.0 / shape["tempo"]
    shape["bars"] = max(2, int((seconds_wanted - TAIL_SECONDS) / shape["bar"]))
    shape["seconds"] = shape["bars"] * shape["bar"] + TAIL_SECONDS
    return rng, shape


def compose_and_render(number, seconds_wanted):
    """The PCM of tune `number` (16-bit mono at SAMPLE_RATE)."""
    rng, shape = tune_shape(number, seconds_wanted)
    root, scale, beats_per_bar = shape["root"], shape["scale"], shape["beats_per_bar"]
    beat = 60.0 / shape["tempo"]
    bar, bars, total = shape["bar"], shape["bars"], shape["seconds"]

    melody = Voice(MELODY_TIMBRES[number % len(MELODY_TIMBRES)])
    chord_style = CHORD_STYLES[(number * 7 + 3) % len(CHORD_STYLES)]
    chords = Voice(chord_style.split("-")[0])
    arpeggio = chord_style.endswith("arpeggio")
    bass = Voice(BASS_TIMBRES[(number * 5 + 1) % len(BASS_TIMBRES)])
    with_drums = rng.random() < 0.7
    kick, snare, hat = drum_sounds(rng)

    progression = rng.choice(PROGRESSIONS)
    alternative = rng.choice(PROGRESSIONS)

    def pitch(degree, octave=0):
        octave += degree // len(scale)
        return root + scale[degree % len(scale)] + 12 * octave

    def motif(chord_degree):
        """Two bars of melody: (beat offset, length in beats, scale degree)."""
        notes, position = [], 0.0
        degree = chord_degree + rng.choice([0, 2, 4])
        for _ in range(2):
            for length in rng.choice(RHYTHMS[beats_per_bar]):
                notes.append((position, length, degree))
                position += length
                degree = max(-2, min(11, degree + rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3])))
        return notes

    # A-A-B-A form: the A phrase comes back, which makes the tune its own.
    phrase_a = [motif(progression[0]), motif(progression[2])]
    phrase_b = [motif(alternative[0]), motif(alternative[2])]
    intro_bars = 4 if bars >= 12 else 0
    form = ["A", "A", "B", "A"]

    mix = Mix(total)
    for bar_index in range(bars):
        start = bar_index * bar
        if bar_index == bars - 1:
            section = "end"
        elif bar_index < intro_bars:
            section = "intro"
        else:
            section = form[((bar_index - intro_bars) // 4) % len(form)]
        in_b = section == "B"
        chord = (alternative if in_b else progression)[bar_index % 4]
        triad = [pitch(chord + step) for step in (0, 2, 4)]

        if arpeggio:
            pattern = [0, 1, 2, 1, 0, 2, 1, 2][: beats_per_bar * 2]
            for step, index in enumerate(pattern):
                mix.add(start + step * beat / 2, chords.render(triad[index], beat * 0.9, 0.16))
        else:
            for note in triad:
                mix.add(start, chords.render(note, bar * 0.98, 0.1))

        for beat_index in range(beats_per_bar):
            note = pitch(chord, -1) if beat_index % 2 == 0 else pitch(chord + 4, -1)
            mix.add(start + beat_index * beat, bass.render(note, beat * 0.85, 0.32))
            if with_drums and section not in ("intro", "end"):
                if beat_index % 2 == 0:
                    mix.add(start + beat_index * beat, kick)
                else:
                    mix.add(start + beat_index * beat, snare)
                mix.add(start + beat_index * beat + beat / 2, hat)

        if section in ("A", "B"):
            phrase = phrase_b if in_b else phrase_a
            two_bars = phrase[(bar_index // 2) % 2]
            half = bar_index % 2
            for offset, length, degree in two_bars:
                if half * beats_per_bar <= offset < (half + 1) * beats_per_bar:
                    mix.add(start + (offset - half * beats_per_bar) * beat,
                            melody.render(pitch(degree, 1), length * beat * 0.92, 0.4))
        elif section == "end":
            mix.add(start, melody.render(pitch(0, 1), bar, 0.4))
    return mix.pcm16()


# ---------------------------------------------------------------------------
# Encoding

FORMATS = [
    # extension, ffmpeg options, Kind, bit rate for the library
    ("mp3", ["-c:a", "libmp3lame", "-b:a", "160k"], "MPEG audio file", 160),
    ("m4a", ["-c:a", "aac", "-b:a", "160k"], "AAC audio file", 160),
    ("flac", ["-c:a", "flac"], "FLAC audio file", None),
    ("mp3", ["-c:a", "libmp3lame", "-q:a", "3"], "MPEG audio file", None),   # VBR
]


def safe_file_name(text):
    return "".join("_" if c in '/\\:*?"<>|' else c for c in text)


def track_plan(index, count):
    album_count = min(count, len(ALBUMS))
    album, artist, year, genre = ALBUMS[index % album_count]
    extension, options, kind, bit_rate = FORMATS[index % len(FORMATS)]
    return {
        "index": index,
        "title": TITLES[index],
        "album": album,
        "artist": artist,
        "year": year,
        "genre": genre,
        "composer": COMPOSERS[(index * 5) % len(COMPOSERS)],
        "track_number": index // album_count + 1,
        "extension": extension,
        "options": options,
        "kind": kind,
        "bit_rate": bit_rate,
    }


def make_track(job):
    plan, output, seconds = job
    folder = os.path.join(output, "iTunes Media", "Music", safe_file_name(plan["artist"]), safe_file_name(plan["album"]))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{plan['track_number']:02d} {safe_file_name(plan['title'])}.{plan['extension']}")
    pcm = compose_and_render(plan["index"], seconds)
    command = [
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "s16le", "-ar", str(SAMPLE_RATE), "-ac", "1", "-i", "pipe:0",
        "-ar", str(OUTPUT_RATE), *plan["options"],
        "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
        "-metadata", f"title={plan['title']}", "-metadata", f"artist={plan['artist']}",
        "-metadata", f"album={plan['album']}", "-metadata", f"composer={plan['composer']}",
        "-metadata", f"date={plan['year']}", "-metadata", f"genre={plan['genre']}",
        "-metadata", f"track={plan['track_number']}",
        path,
    ]
    subprocess.run(command, input=pcm, check=True)
    frames = len(pcm) // 2
    return {"path": path, "milliseconds": frames * 1000 // SAMPLE_RATE, "size": os.path.getsize(path)}


# ---------------------------------------------------------------------------
# The library file

def file_url(path, folder=False):
    quoted = urllib.parse.quote(os.path.abspath(path), safe="/")
    return "file://localhost" + quoted + ("/" if folder and not quoted.endswith("/") else "")


def persistent_id(text):
    return hashlib.sha1(text.encode()).hexdigest()[:16].upper()


def smart_playlist_data(year_limit):
    """Binary rule blobs like those iTunes keeps for a smart playlist ("Year is
    before <limit>"). Readers of the library only carry them along."""
    info = bytes([1, 1, 0, 3]) + (2).to_bytes(4, "big") + (25).to_bytes(4, "big") + bytes(88)
    rule = b"SLst" + bytes([0, 1, 0, 1]) + (1).to_bytes(4, "big") + bytes(124)
    rule += (7).to_bytes(4, "big") + (16).to_bytes(4, "big") + bytes(44)
    rule += year_limit.to_bytes(8, "big") + bytes(16) + year_limit.to_bytes(8, "big") + bytes(20)
    return info, rule


def library(plans, results, output):
    base_date = datetime.datetime(2024, 3, 1, 12, 0, 0)
    tracks, ids = {}, []
    for plan, result in zip(plans, results):
        track_id = 1001 + 2 * plan["index"]
        ids.append(track_id)
        entry = {
            "Track ID": track_id,
            "Size": result["size"],
            "Total Time": result["milliseconds"],
            "Track Number": plan["track_number"],
            "Year": plan["year"],
            "Date Modified": base_date + datetime.timedelta(hours=plan["index"]),
            "Date Added": base_date + datetime.timedelta(days=1, minutes=plan["index"]),
        }
        if plan["bit_rate"]:
            entry["Bit Rate"] = plan["bit_rate"]
        entry.update({
            "Sample Rate": OUTPUT_RATE,
            "Persistent ID": persistent_id(f"track {plan['index']}"),
            "Track Type": "File",
            "File Folder Count": 5,
            "Library Folder Count": 1,
            "Name": plan["title"],
            "Artist": plan["artist"],
            "Composer": plan["composer"],
            "Album": plan["album"],
            "Genre": plan["genre"],
            "Kind": plan["kind"],
            "Location": file_url(result["path"]),
        })
        tracks[str(track_id)] = entry

    def items(track_ids):
        return [{"Track ID": track_id} for track_id in track_ids]

    def playlist(name, number, track_ids, **extra):
        entry = {"Name": name, "Playlist ID": 2000 + number,
                 "Playlist Persistent ID": persistent_id(f"playlist {name}")}
        entry.update(extra)
        entry["All Items"] = True
        entry["Playlist Items"] = items(track_ids)
        return entry

    year_limit = 2000
    smart_info, smart_criteria = smart_playlist_data(year_limit)
    before_limit = [i for plan, i in zip(plans, ids) if plan["year"] < year_limit]
    demo_mix = ids[::2] + ids[1::2]
    master = {"Master": True, "Playlist ID": 2000, "Playlist Persistent ID": persistent_id("library"),
              "All Items": True, "Visible": False, "Name": "Library", "Playlist Items": items(ids)}
    playlists = [
        master,
        playlist("Demo Mix", 1, demo_mix[:max(10, len(ids) * 2 // 3)]),
        playlist("Five Favourites", 2, [ids[i] for i in (3, 0, 7, 5, 9)]),
        playlist("Twentieth Century", 3, before_limit, **{"Smart Info": smart_info, "Smart Criteria": smart_criteria}),
    ]
    return {
        "Major Version": 1,
        "Minor Version": 1,
        "Application Version": "12.6.0.100",
        "Date": base_date + datetime.timedelta(days=2),
        "Features": 5,
        "Show Content Ratings": True,
        "Music Folder": file_url(os.path.join(output, "iTunes Media"), folder=True),
        "Library Persistent ID": persistent_id("tonrix demo library"),
        "Tracks": tracks,
        "Playlists": playlists,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output", help="folder to write the library into (made if missing)")
    parser.add_argument("--tracks", type=int, default=24, help=f"number of tunes, 10 to {len(TITLES)} (default 24)")
    parser.add_argument("--seconds", type=float, help="length of every tune (default: 45 to 90 s each)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="tunes made at once")
    arguments = parser.parse_args()
    if not 10 <= arguments.tracks <= len(TITLES):
        parser.error(f"--tracks must be between 10 and {len(TITLES)}")
    if arguments.seconds is not None and arguments.seconds < 2:
        parser.error("--seconds must be at least 2")
    if shutil.which("ffmpeg") is None:
        sys.exit("make-demo-library: ffmpeg is not installed")

    output = os.path.abspath(arguments.output)
    os.makedirs(output, exist_ok=True)
    plans = [track_plan(index, arguments.tracks) for index in range(arguments.tracks)]
    jobs = [(plan, output, arguments.seconds) for plan in plans]
    with multiprocessing.Pool(max(1, min(arguments.jobs, len(jobs)))) as pool:
        results = pool.map(make_track, jobs, chunksize=1)

    library_path = os.path.join(output, "iTunes Music Library.xml")
    temporary = library_path + ".part"
    with open(temporary, "wb") as file:
        plistlib.dump(library(plans, results, output), file, fmt=plistlib.FMT_XML, sort_keys=False)
    os.replace(temporary, library_path)
    print(library_path)


if __name__ == "__main__":
    main()
