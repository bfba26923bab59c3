#!/usr/bin/env python3
"""Checks the language packs against the texts the code looks up.

Usage: LanguageKeyCheck.py <source root>

Every text key the sources outside the tests name with its English
default right after it (a lookup call, or a table row {"key", "default"})
must be in the English pack of its module: by the key's prefix ("graphics." graphics, "halv."
Halvern, "common." common, "orvo." orvo), otherwise by the source's top
folder (graphics/ graphics, framework/ orvo, the rest Halvern). Every key
of an English pack must also be in the module's other-language packs.
With --missing the lookups without a key are printed as pack lines
(key, tab, English text) per module instead.
"""

import pathlib
import re
import sys

# A key: a module prefix or a class name, then dotted parts.
LOOKUP = re.compile(
    r'"((?:graphics|halv|common|orvo|tvr|tvrCAction|tovrin|talvoc|C[A-Z][A-Za-z]+)(?:\.[A-Za-z0-9_]+)+)"'
    r'\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)')
KEY = re.compile(r"[A-Za-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)+")
TOPIC = re.compile(r"[a-z]+(?:_[A-Za-z]+)+")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
PREFIXES = {"graphics": "graphics", "halv": "Halvern", "common": "common", "orvo": "orvo"}
FOLDERS = {"graphics": "graphics", "framework": "orvo"}
SOURCE_FOLDERS = ("app", "disc", "framework", "graphics", "media", "platform", "plugins")


def module_of(key, path):
    prefix = key.split(".", 1)[0]
    if prefix in PREFIXES:
        return PREFIXES[prefix]
    return FOLDERS.get(path.parts[0], "Halvern")


def lookups(root):
    found = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or "tests" in path.parts:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in LOOKUP.finditer(text):
                english = "".join(LITERAL.findall(match.group(2))).replace('\\"', '"')
                key = match.group(1)
                # A list of keys, or a key beside a help topic: no default.
                if KEY.fullmatch(english) or TOPIC.fullmatch(english):
                    continue
                found.setdefault(key, (module_of(key, path.relative_to(root)), english, path))
    return found


def pack_keys(path):
    keys = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith(("#", "@")):
            keys.add(line.split("\t", 1)[0])
    return keys


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        print(__doc__)
        return 2
    root = pathlib.Path(args[0])
    lang = root / "data" / "lang"
    found = lookups(root)
    if "--missing" in sys.argv:
        for key, (module, english, _) in sorted(found.items(), key=lambda item: (item[1][0], item[0])):
            if key not in pack_keys(lang / f"{module}-en-us.txt"):
                print(f"{module}\t{key}\t{english}")
        return 0
    problems = []
    for key, (module, _, path) in sorted(found.items()):
        pack = lang / f"{module}-en-us.txt"
        if not pack.exists() or key not in pack_keys(pack):
            problems.append(f"{path.relative_to(root)}: \"{key}\" is not in {pack.name}")
    for english in sorted(lang.glob("*-en-us.txt")):
        module = english.name[: -len("-en-us.txt")]
        keys = pack_keys(english)
        for other in sorted(lang.glob(f"{module}-*.txt")):
            if other == english:
                continue
            for key in sorted(keys - pack_keys(other)):
                problems.append(f"{other.name}: \"{key}\" of {english.name} is missing")
    for problem in problems:
        print(problem)
    print(f"{len(found)} looked-up keys, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
