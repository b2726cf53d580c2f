#!/usr/bin/env python3
"""`tonrix-inspect plist` against Python's plistlib.

Both must read every valid fixture, every generated library and every real
iTunes/Music library to the same tree: same types, same keys in the same
order, the same values (reals bit for bit). The odd and broken fixtures show
where the two differ on purpose; each difference is listed below with why,
and an unlisted one fails the test.

usage: differential.py INSPECT FIXTURES GENERATOR ITUNES_DIR WORK_DIR
"""
import base64
import datetime
import json
import math
import os
import plistlib
import re
import subprocess
import sys

# Fixtures that we read and plistlib refuses or reads otherwise. (The odd
# folder also holds infinity.plist, on which both agree: reals inf and nan,
# which we print as Infinity and NaN, as JavaScript and Python read them.)
ODD = {
    "control-characters.plist": "raw and referenced control characters: XML 1.0 forbids them, "
                                "but libraries hold them in track names, so we keep them",
    "date-forms.plist": "offsets, fractions and date-only forms of ISO 8601; plistlib takes "
                        "only ...Z with whole seconds and fails on year-month",
    "entity-declared.plist": "a DOCTYPE declaring an entity: we pass the DOCTYPE over unread, "
                             "plistlib refuses any entity declaration",
    "unpadded-data.plist": "base64 without its '=' padding: we accept it, binascii wants the padding",
}

# Broken fixtures that plistlib accepts all the same, and why we do not.
PLISTLIB_ACCEPTS = {
    "integer-range.plist": "Python integers have no range; ours are 64-bit",
    "integer-underscore.plist": "Python's int() takes '1_000'; no property-list writer does",
    "real-range.plist": "float('1e999') is inf; we call an out-of-range real an error",
    "text-between.plist": "plistlib drops stray text between elements",
    "root-not-plist.plist": "plistlib takes a root without <plist>",
    "two-values.plist": "plistlib keeps the last of two root values",
    "unknown-entity.plist": "with an external DTD named, expat skips an undefined entity; we refuse it",
    "true-with-text.plist": "plistlib ignores text inside <true>",
    "nested-plist.plist": "plistlib ignores a <plist> element anywhere",
}

ERROR_LINE = re.compile(r"^line \d+, column \d+: .+\n$")


def canon_plistlib(value):
    if isinstance(value, dict):
        return ("dict", [(key, canon_plistlib(item)) for key, item in value.items()])
    if isinstance(value, list):
        return ("array", [canon_plistlib(item) for item in value])
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, int):
        return ("int", value)
    if isinstance(value, float):
        return ("real", real_key(value))
    if isinstance(value, str):
        return ("string", value)
    if isinstance(value, bytes):
        return ("data", base64.b64encode(value).decode())
    if isinstance(value, datetime.datetime):
        # plistlib answers naive datetimes that stand for UTC.
        assert value.tzinfo is None
        return ("date", "%04d-%02d-%02dT%02d:%02d:%02dZ" % (
            value.year, value.month, value.day, value.hour, value.minute, value.second))
    raise TypeError(type(value))


def real_key(value):
    # Bit-exact, and NaN equal to NaN.
    return "nan" if math.isnan(value) else value.hex()


class Tagged:
    def __init__(self, pairs):
        self.pairs = pairs


def canon_ours(value):
    if isinstance(value, Tagged):
        pairs = value.pairs
        # {"date": "..."} and {"data": "..."} are how dates and data are written;
        # no fixture has a dictionary of that one key.
        if len(pairs) == 1 and pairs[0][0] in ("date", "data") and isinstance(pairs[0][1], str):
            return pairs[0]
        return ("dict", [(key, canon_ours(item)) for key, item in pairs])
    if isinstance(value, list):
        return ("array", [canon_ours(item) for item in value])
    if isinstance(value, tuple):
        return value
    if isinstance(value, bool):
        return ("bool", value)
    if isinstance(value, str):
        return ("string", value)
    raise TypeError(type(value))


def parse_real(text):
    value = float(text)
    assert float(repr(value)) == value
    return ("real", real_key(value))


def read_ours(inspect, path):
    run = subprocess.run([inspect, "plist", path], capture_output=True)
    if run.returncode != 0:
        return None, run
    tree = json.loads(run.stdout.decode("utf-8"),
                      object_pairs_hook=Tagged,
                      parse_int=lambda text: ("int", int(text)),
                      parse_float=parse_real,
                      parse_constant=lambda text: ("real", real_key(float(text))))
    return canon_ours(tree), run


def read_plistlib(path):
    try:
        with open(path, "rb") as file:
            return canon_plistlib(plistlib.load(file, fmt=plistlib.FMT_XML)), None
    except Exception as error:  # noqa: BLE001 - any refusal counts as one
        return None, error


def first_difference(a, b, where="root"):
    if a[0] != b[0]:
        return "%s: %s here, %s in plistlib" % (where, a[0], b[0])
    if a[0] == "dict":
        if [k for k, _ in a[1]] != [k for k, _ in b[1]]:
            return "%s: keys differ" % where
        for (key, x), (_, y) in zip(a[1], b[1]):
            found = first_difference(x, y, "%s[%r]" % (where, key))
            if found:
                return found
        return None
    if a[0] == "array":
        if len(a[1]) != len(b[1]):
            return "%s: %d items here, %d in plistlib" % (where, len(a[1]), len(b[1]))
        for i, (x, y) in enumerate(zip(a[1], b[1])):
            found = first_difference(x, y, "%s[%d]" % (where, i))
            if found:
                return found
        return None
    return None if a == b else "%s: %r here, %r in plistlib" % (where, a[1], b[1])


def main():
    inspect, fixtures, generator, itunes, work = sys.argv[1:6]
    os.makedirs(work, exist_ok=True)
    failures = []
    passed = 0

    def agree(path):
        nonlocal passed
        ours, run = read_ours(inspect, path)
        theirs, error = read_plistlib(path)
        if ours is None:
            failures.append("%s: we refused it: %s" % (path, run.stderr.decode(errors="replace").strip()))
        elif theirs is None:
            failures.append("%s: plistlib refused it: %s" % (path, error))
        else:
            difference = first_difference(ours, theirs)
            if difference:
                failures.append("%s: %s" % (path, difference))
            else:
                passed += 1

    for name in sorted(os.listdir(os.path.join(fixtures, "valid"))):
        if name.endswith(".plist"):
            agree(os.path.join(fixtures, "valid", name))

    for count, seed, amp in ((200, 1, "numeric"), (200, 2, "named"), (1000, 7, "numeric"), (1000, 8, "named")):
        path = os.path.join(work, "generated-%d-%d-%s.xml" % (count, seed, amp))
        # The odd seeds put '&', '<' and '>' into most names.
        heavy = ["--ampersands"] if seed % 2 else []
        subprocess.run([sys.executable, generator, str(count), path, "--seed", str(seed), "--amp", amp, *heavy],
                       check=True)
        agree(path)

    if os.path.isdir(itunes):
        libraries = sorted(name for name in os.listdir(itunes) if name.endswith(".xml"))
        for name in libraries:
            agree(os.path.join(itunes, name))
        print("compared %d real libraries from %s" % (len(libraries), itunes))
    else:
        print("skipped the real libraries: %s does not exist" % itunes)

    odd_seen = set()
    for name in sorted(os.listdir(os.path.join(fixtures, "odd"))):
        if not name.endswith(".plist"):
            continue
        path = os.path.join(fixtures, "odd", name)
        ours, run = read_ours(inspect, path)
        theirs, _ = read_plistlib(path)
        if ours is None:
            failures.append("%s: we refused it" % path)
        elif theirs is None or first_difference(ours, theirs):
            odd_seen.add(name)
        else:
            passed += 1
    if odd_seen != set(ODD):
        failures.append("odd fixtures where plistlib differs: %s, listed: %s" % (sorted(odd_seen), sorted(ODD)))
    else:
        passed += len(odd_seen)

    lenient_seen = set()
    for name in sorted(os.listdir(os.path.join(fixtures, "broken"))):
        if not name.endswith(".plist"):
            continue
        path = os.path.join(fixtures, "broken", name)
        ours, run = read_ours(inspect, path)
        if ours is not None or run.returncode != 1 or not ERROR_LINE.match(run.stderr.decode(errors="replace")):
            failures.append("%s: expected exit 1 and one 'line L, column C: ...' line, got %d %r"
                            % (path, run.returncode, run.stderr))
            continue
        theirs, _ = read_plistlib(path)
        if theirs is not None:
            lenient_seen.add(name)
        passed += 1
    if lenient_seen != set(PLISTLIB_ACCEPTS):
        failures.append("broken fixtures plistlib accepts: %s, listed: %s"
                        % (sorted(lenient_seen), sorted(PLISTLIB_ACCEPTS)))

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
