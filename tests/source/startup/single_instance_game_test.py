#!/usr/bin/env python3
"""One game per player, with the real game: a second start brings the first
forward and ends; the socket and the lock go when the game is ended by
SIGTERM; a game killed outright leaves both, and the next start replaces
them; an empty lock (what a full disk leaves) keeps no one out. Nothing is
left in the system's temporary folder.

    single_instance_game_test.py GAME"""

import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

GAME = None
# Waits for another process (the game starting, ending), never for a time
# the game itself keeps.
DEADLINE = 30


def sockets_in(folder):
    return sorted(name for name in os.listdir(folder)
                  if name.startswith("tonrix-") and stat.S_ISSOCK(os.lstat(os.path.join(folder, name)).st_mode))


def accepts(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        try:
            client.connect(path)
            return True
        except OSError:
            return False


def log_of(game):
    """What the game wrote to its standard error, for a failure's message."""
    game.log.seek(0)
    return game.log.read().decode(errors="replace")


class SingleInstanceGame(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory(prefix="single_instance_game_test-")
        root = self.temporary.name
        self.home = os.path.join(root, "home")
        self.runtime = os.path.join(root, "run")
        self.tmp = os.path.join(root, "tmp")
        for folder in (self.home, self.runtime, self.tmp):
            os.makedirs(folder, mode=0o700)
        self.environment = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        self.environment.update(
            HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=self.runtime,
            TMPDIR=self.tmp, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy")
        self.lock = os.path.join(self.home, ".config", "tonrix", "Tonrix.lock")
        self.games = []
        self.socket_names = set()

    def tearDown(self):
        for game in self.games:
            if game.poll() is None:
                game.kill()
                game.wait()
            game.log.close()
        for name in self.socket_names:
            for system_temporary in {"/tmp", tempfile.gettempdir()}:
                self.assertFalse(os.path.lexists(os.path.join(system_temporary, name)),
                                 f"{name} in the system's temporary folder")
        self.temporary.cleanup()

    def start(self):
        log = tempfile.TemporaryFile()
        game = subprocess.Popen([GAME], env=self.environment, stdout=subprocess.DEVNULL, stderr=log)
        game.log = log
        self.games.append(game)
        return game

    def until(self, condition, what):
        deadline = time.monotonic() + DEADLINE
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"still not {what} after {DEADLINE} s")
            time.sleep(0.05)

    def start_and_wait_for_its_socket(self):
        game = self.start()

        def listening():
            if game.poll() is not None:
                game.log.seek(0)
                self.fail("the game ended: " + game.log.read().decode(errors="replace"))
            names = sockets_in(self.runtime)
            return len(names) == 1 and accepts(os.path.join(self.runtime, names[0]))
        self.until(listening, "listening")
        self.socket_names.update(sockets_in(self.runtime))
        return game

    def assert_a_second_start_gives_way(self):
        # A second start that was not answered shows an alert and waits for
        # a click that never comes.
        second = subprocess.run([GAME], env=self.environment, capture_output=True, timeout=DEADLINE)
        self.assertEqual(second.returncode, 0, second.stderr.decode(errors="replace"))

    def test_sigterm_takes_socket_and_lock(self):
        game = self.start_and_wait_for_its_socket()
        self.assertTrue(os.path.isfile(self.lock))
        self.assert_a_second_start_gives_way()
        game.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(timeout=DEADLINE), 0, log_of(game))
        self.assertEqual(sockets_in(self.runtime), [])
        self.assertFalse(os.path.lexists(self.lock))

    def test_a_killed_games_socket_and_lock_are_replaced(self):
        killed = self.start_and_wait_for_its_socket()
        killed.kill()
        killed.wait()
        stale = sockets_in(self.runtime)
        self.assertEqual(len(stale), 1)
        self.assertFalse(accepts(os.path.join(self.runtime, stale[0])))
        self.assertTrue(os.path.isfile(self.lock))

        game = self.start_and_wait_for_its_socket()
        self.assert_a_second_start_gives_way()
        game.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(timeout=DEADLINE), 0, log_of(game))
        self.assertEqual(sockets_in(self.runtime), [])

    def test_an_empty_lock_keeps_no_one_out(self):
        os.makedirs(os.path.dirname(self.lock))
        open(self.lock, "w").close()
        game = self.start_and_wait_for_its_socket()
        with open(self.lock, "rb") as lock:
            self.assertEqual(lock.readline().strip(), str(game.pid).encode())
        game.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(timeout=DEADLINE), 0, log_of(game))


if __name__ == "__main__":
    GAME = sys.argv.pop(1)
    unittest.main()
