#!/usr/bin/env python3
"""tonrix-inspect track and play refuse what is no regular file, as the game
does, instead of waiting for ever on a FIFO.

Usage: inspect_media_files_test.py TONRIX_INSPECT WORK_DIR
"""
import os
import subprocess
import sys


def main():
    tool, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    fifo = os.path.join(work, "pipe.m4a")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    failures = []
    cases = [(["track", fifo], "not a regular file"), (["play", fifo], "not a regular file"),
             (["track", work], "not a regular file"),
             (["track", os.path.join(work, "none.m4a")], "no such file")]
    for arguments, reason in cases:
        try:
            run = subprocess.run([tool, *arguments], capture_output=True, timeout=20)
        except subprocess.TimeoutExpired:
            failures.append(f"{arguments}: still waiting after 20 s")
            continue
        said = (run.stdout + run.stderr).decode("utf-8", "replace")
        if run.returncode != 1 or reason not in said:
            failures.append(f"{arguments}: exit {run.returncode}, said {said!r}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
