#!/usr/bin/env python3
"""The files the game is built and packaged from name no web site or mail
address beyond the standards they cite. A software centre shows and fetches
whatever a home page or screenshot address serves, and a bug report goes to
the maintainer's address, so an address the project does not own sends the
player to a stranger."""

import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Every address a product file may name, each with the reason it is there.
# They are identifiers of formats, not places the project sends anyone.
CITED_STANDARDS = {
    # The document type a property list declares (Info.plist, UserDefaults.plist).
    "http://www.apple.com/DTDs/PropertyList-1.0.dtd",
    # The SVG namespace of the scalable icon.
    "http://www.w3.org/2000/svg",
    # The Format line a machine-readable debian/copyright starts with.
    "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
}
# Debian wants a maintainer's mail address; the project has none, so it names
# one under a domain reserved never to resolve (RFC 2606, RFC 6761).
UNREACHABLE_MAIL_DOMAIN = ".invalid"

ADDRESS = re.compile(
    r"""(?:https?|ftp)://[^\s"'<>()\[\]{}\\]+"""
    r"""|mailto:[^\s"'<>()\\]+"""
    r"""|(?<![\w.])www\.[a-z0-9-]+(?:\.[a-z0-9-]+)+"""
    # A picture for screens of twice the density ("CheckMark@2x.png", as Qt
    # names them) is no mail address.
    r"""|[a-z0-9._%+-]+@(?![1-9]x\.(?:png|jpe?g|gif)\b)[a-z0-9-]+(?:\.[a-z0-9-]+)+""",
    re.IGNORECASE,
)


def addresses_in(text):
    """Every web or mail address in the text, as written."""
    return [match.rstrip(".,;:!?") for match in ADDRESS.findall(text)]


def is_cited(address):
    mail = address[len("mailto:") :] if address.lower().startswith("mailto:") else address
    if "@" in mail and "://" not in mail:
        return mail.lower().endswith(UNREACHABLE_MAIL_DOMAIN)
    return address in CITED_STANDARDS


def product_files():
    """The sources of what is installed or packaged: the resources (desktop
    entry, metainfo, manual pages, debian/), the CMake modules and every
    CMakeLists.txt. Build trees and hidden folders are left out."""
    paths = set()
    for top in ("resources", "cmake"):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            paths.update(os.path.join(folder, name) for name in names)
    for folder, subfolders, names in os.walk(ROOT):
        subfolders[:] = [
            name
            for name in subfolders
            if not name.startswith(".") and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))
        ]
        if "CMakeLists.txt" in names:
            paths.add(os.path.join(folder, "CMakeLists.txt"))
    return sorted(paths)


def read_text(path):
    """The file's text, or None for images and other binary files."""
    with open(path, "rb") as file:
        data = file.read()
    if b"\0" in data:
        return None
    return data.decode("utf-8", errors="replace")


class ProductAddresses(unittest.TestCase):
    def test_product_files_name_only_cited_standards(self):
        scanned = []
        strangers = []
        for path in product_files():
            text = read_text(path)
            if text is None:
                continue
            relative = os.path.relpath(path, ROOT)
            scanned.append(relative)
            for number, line in enumerate(text.splitlines(), 1):
                strangers += [f"{relative}:{number}: {address}" for address in addresses_in(line) if not is_cited(address)]
        # The walk must reach the files that once named a foreign site.
        for expected in (
            "resources/org.tonrix.Tonrix.metainfo.xml",
            "resources/org.tonrix.Tonrix.desktop",
            "resources/debian/copyright",
            "resources/debian/changelog",
            "resources/man/tonrix.6",
            "resources/man/tonrix-inspect.1",
            "cmake/Packaging.cmake",
            "CMakeLists.txt",
            "resources/CMakeLists.txt",
        ):
            self.assertIn(expected, scanned)
        if strangers:
            self.fail("addresses the project does not own:\n" + "\n".join(strangers))

    def test_what_counts_as_an_address(self):
        # (line, the addresses found in it, which of them are refused)
        cases = [
            ('<url type="homepage">https://tonrix.org/</url>', ["https://tonrix.org/"], ["https://tonrix.org/"]),
            ("<image>http://example.com/shot.png</image>", ["http://example.com/shot.png"], ["http://example.com/shot.png"]),
            ("Homepage: https://example.com/a.", ["https://example.com/a"], ["https://example.com/a"]),
            ("set(URL ftp://ftp.example.org/pub)", ["ftp://ftp.example.org/pub"], ["ftp://ftp.example.org/pub"]),
            ("see www.example.com for more", ["www.example.com"], ["www.example.com"]),
            ('<a href="mailto:someone@example.net">', ["mailto:someone@example.net"], ["mailto:someone@example.net"]),
            (
                'CONTACT "The Tonrix developers <developers@tonrix.org>"',
                ["developers@tonrix.org"],
                ["developers@tonrix.org"],
            ),
            (
                "Upstream-Contact: Someone <some.one+bugs@Mail.Example.COM>",
                ["some.one+bugs@Mail.Example.COM"],
                ["some.one+bugs@Mail.Example.COM"],
            ),
            # What the files cite, and near misses of it.
            ('"-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">', None, []),
            ('<svg xmlns="http://www.w3.org/2000/svg" width="128">', None, []),
            ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", None, []),
            (" -- The Tonrix developers <developers@tonrix.invalid>  Fri", ["developers@tonrix.invalid"], []),
            ("mailto:developers@tonrix.invalid", None, []),
            ('xmlns="http://www.w3.org/2000/svg/more"', None, ["http://www.w3.org/2000/svg/more"]),
            ("https://www.debian.org/", None, ["https://www.debian.org/"]),
            ("https://www.w3.org/2000/svg", None, ["https://www.w3.org/2000/svg"]),
            ("a@tonrix.invalid.example.com", None, ["a@tonrix.invalid.example.com"]),
            ("https://tonrix.invalid/", None, ["https://tonrix.invalid/"]),
            # Not addresses at all.
            ("configure_file(in out @ONLY) @PROJECT_VERSION@", [], []),
            ("install(FILES org.tonrix.Tonrix.metainfo.xml DESTINATION share/metainfo)", [], []),
            ("COMMAND $<TARGET_FILE:tonrix> Qt6::lrelease", [], []),
            ("@media (prefers-color-scheme: dark) { color: #fff; }", [], []),
            ("  CheckMark@2x.png", [], []),
            ("mail someone@2x.example.com", ["someone@2x.example.com"], ["someone@2x.example.com"]),
        ]
        for line, found, refused in cases:
            with self.subTest(line=line):
                addresses = addresses_in(line)
                if found is not None:
                    self.assertEqual(addresses, found)
                if refused is not None:
                    self.assertEqual([address for address in addresses if not is_cited(address)], refused)


if __name__ == "__main__":
    unittest.main()
