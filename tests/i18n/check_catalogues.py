#!/usr/bin/env python3
"""Fails when a French catalogue is behind its sources or holds a translation that would misprint.

Usage: check_catalogues.py LUPDATE SOURCE_ROOT NAME=DIR[,DIR...] ...

Each catalogue translations/NAME_fr.ts is brought up to its folders' sources in a scratch copy (the repository's
file is not touched), then every message must be finished (a tr() text added without its French is
"unfinished"), non-empty, and keep the source's %1..%n placeholders: a translation that drops one prints a
message without its file name or number.
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

PLACEHOLDER = re.compile(r"%L?(\d+)")


def placeholders(text):
    return sorted(set(PLACEHOLDER.findall(text or "")))


def problems_of(ts_path):
    problems = []
    root = ElementTree.parse(ts_path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            where = f'{name}: "{source}"'
            kind = translation.get("type") if translation is not None else "missing"
            if kind in ("unfinished", "missing"):
                problems.append(f"{where} has no finished French translation")
                continue
            if kind in ("vanished", "obsolete"):
                continue
            forms = [f.text or "" for f in translation.iter("numerusform")] or [translation.text or ""]
            for form in forms:
                if not form.strip():
                    problems.append(f"{where} has an empty translation")
                elif placeholders(form) != placeholders(source) and message.get("numerus") != "yes":
                    problems.append(f'{where} is translated "{form}", whose placeholders differ')
    return problems


def main():
    lupdate, root = sys.argv[1], Path(sys.argv[2])
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as scratch:
        for argument in sys.argv[3:]:
            name, folders = argument.split("=", 1)
            original = root / "translations" / f"{name}_fr.ts"
            copy = Path(scratch) / original.name
            shutil.copyfile(original, copy)
            subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", *folders.split(","),
                            "-ts", str(copy)], cwd=root, check=True)
            found = problems_of(copy)
            checked += sum(1 for _ in ElementTree.parse(copy).getroot().iter("message"))
            failures += [f"{original.name}: {p}" for p in found]
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} problem(s); run: cmake --build build --target gpl-translations-update, "
              "then translate the entries in translations/*.ts")
        return 1
    print(f"{checked} messages checked, all translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
