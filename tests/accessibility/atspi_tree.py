#!/usr/bin/python3
"""Reads the game's window through AT-SPI, as a screen reader does, and checks
what the player hears: the countdown bar's name and value, the statistics'
labels and the hall of fame's rows.

usage: atspi_tree.py [--dump]     (run on the session bus the game is on)
Exit status 0 when every check holds; the failures are printed.
"""
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and app.name.lower() == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    app = find_app("tonrix")
    if app is None:
        print("FAIL no application named tonrix on the accessibility bus")
        return 1
    nodes = list(walk(app))
    # The hall of fame's rows are filled when it is shown: the settings
    # page's button, pressed as assistive technologies press it.
    # (after the welcome page, once the button shows).
    deadline = time.time() + 20
    pressed = False
    while not pressed and time.time() < deadline:
        for node, _ in nodes:
            if (node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "Hall of Fame"
                    and node.getState().contains(pyatspi.STATE_SHOWING)):
                node.queryAction().doAction(0)
                pressed = True
                break
        time.sleep(0.5)
        nodes = list(walk(app))
    if "--dump" in sys.argv:
        for node, depth in nodes:
            print("  " * depth + "%s %r" % (node.getRoleName(), node.name))
    failures = []

    bars = [n for n, _ in nodes if n.getRole() == pyatspi.ROLE_PROGRESS_BAR]
    if not any(b.name == "Time for the answer" for b in bars):
        failures.append("no progress bar named 'Time for the answer': %r" % [b.name for b in bars])
    else:
        bar = next(b for b in bars if b.name == "Time for the answer")
        value = bar.queryValue()
        if value.maximumValue <= value.minimumValue:
            failures.append("countdown bar: no range (%s..%s)" % (value.minimumValue, value.maximumValue))

    by_name = {}
    for node, _ in nodes:
        by_name.setdefault(node.name, []).append(node)
    for label in ("Remaining:", "Correct:", "Incorrect:", "Unanswered:", "Score:"):
        labels = by_name.get(label, [])
        targets = []
        for node in labels:
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                    targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
        if not targets:
            failures.append("statistics label %r labels nothing" % label)

    rows = [n.name for n, _ in nodes if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name
            and n.name[:1].isdigit() and ", " in n.name]
    if not rows:
        failures.append("the hall of fame has no rows that read 'place name, score'")

    for failure in failures:
        print("FAIL", failure)
    print("%d checks failed; %d progress bars, %d hall-of-fame rows read" % (len(failures), len(bars), len(rows)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
