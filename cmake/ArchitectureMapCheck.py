#!/usr/bin/env python3
"""Checks the library tables of docs/ARCHITECTURE.md against the build:

- every library target (static, shared, module, object and interface) has
  exactly one row, and every row names one library that exists;
- a row's folder is the target's CMake folder ("." for the top one);
- the description cells of a row (what it is, what it may use) hold at most
  200 characters together;
- the file has at most 300 lines.

A library table is a Markdown table whose header begins with the cells
"folder" and "library"; its cells hold names in backticks.

The library targets come from the file API's code model (the loader of
LayeringCheck.py) and, since the code model leaves INTERFACE libraries out,
from the list the configure writes (cmake/ArchitectureMap.cmake).

Usage: ArchitectureMapCheck.py <source dir> <build dir> [<cmake>] [--map FILE]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import LayeringCheck  # noqa: E402

MAP = os.path.join("docs", "ARCHITECTURE.md")
INTERFACE_LIST = os.path.join("architecture", "interface-libraries.tsv")
MAX_LINES = 300
MAX_DESCRIPTION = 200


def library_targets(source_root, build_dir, cmake):
    """name -> folder relative to the source root, for every library target."""
    model_root, _, targets = LayeringCheck.load_code_model(build_dir, cmake)
    if os.path.realpath(model_root) != source_root:
        sys.exit(f"architecture_map: {build_dir} is a build of {model_root}, not of {source_root}")
    libraries = {}
    for target in targets.values():
        if target.is_library:
            libraries[target.name] = os.path.relpath(target.folder, model_root)
    path = os.path.join(build_dir, INTERFACE_LIST)
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip():
                    name, folder = line.rstrip("\n").split("\t")
                    libraries[name] = os.path.normpath(folder)
    except OSError as error:
        sys.exit(f"architecture_map: cannot read {path} ({error.strerror}): configure the build again")
    return libraries


def cells(line):
    """The cells of a table line, or None for a line outside a table."""
    text = line.strip()
    if not text.startswith("|"):
        return None
    text = text[1:-1] if text.endswith("|") and len(text) > 1 else text[1:]
    parts, cell, code = [], "", False
    for char in text:
        if char == "`":
            code = not code
        if char == "|" and not code:
            parts.append(cell.strip())
            cell = ""
        else:
            cell += char
    parts.append(cell.strip())
    return parts


def names(cell):
    """The names in backticks of a cell."""
    return cell.split("`")[1::2]


def rows(lines):
    """(line number, folder cell, library cell, description cells) of every
    row of the library tables."""
    result = []
    in_table = False
    for number, line in enumerate(lines, 1):
        row = cells(line)
        if row is None:
            in_table = False
            continue
        if not in_table:
            in_table = len(row) >= 3 and [c.lower() for c in row[:2]] == ["folder", "library"]
            continue
        if all(set(c) <= set("-: ") for c in row):
            continue  # the separator line
        result.append((number, row[0], row[1], row[2:]))
    return result


def check(lines, libraries):
    problems = []
    if len(lines) > MAX_LINES:
        problems.append(f"{len(lines)} lines, at most {MAX_LINES}")
    seen = {}
    table = rows(lines)
    for number, folder_cell, library_cell, description in table:
        listed = names(library_cell)
        if len(listed) != 1:
            problems.append(f"line {number}: the library cell names {len(listed)} libraries, one a row")
            continue
        library = listed[0]
        if library in seen:
            problems.append(f"line {number}: {library} has a row already (line {seen[library]})")
            continue
        seen[library] = number
        if library not in libraries:
            problems.append(f"line {number}: {library} is no library target of the build")
            continue
        folders = names(folder_cell) or [folder_cell]
        folder = os.path.normpath(folders[0].rstrip("/")) if len(folders) == 1 else None
        if folder != libraries[library]:
            problems.append(f"line {number}: {library} is in {libraries[library]}, the row says {folder_cell}")
        length = sum(len(c) for c in description)
        if length > MAX_DESCRIPTION:
            problems.append(f"line {number}: {library}: {length} characters of description, at most "
                            f"{MAX_DESCRIPTION}")
    for library in sorted(set(libraries) - set(seen)):
        problems.append(f"{library} ({libraries[library]}) has no row")
    return problems, len(table)


def main():
    args = sys.argv[1:]
    map_path = None
    if "--map" in args:
        at = args.index("--map")
        if at + 1 >= len(args):
            sys.exit("architecture_map: --map needs a file")
        map_path = args[at + 1]
        del args[at:at + 2]
    if len(args) not in (2, 3):
        sys.exit("usage: ArchitectureMapCheck.py <source dir> <build dir> [<cmake>] [--map FILE]")
    source_root, build_dir = os.path.realpath(args[0]), args[1]
    libraries = library_targets(source_root, build_dir, args[2] if len(args) == 3 else None)
    map_path = map_path or os.path.join(source_root, MAP)
    with open(map_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    problems, count = check(lines, libraries)
    shown = os.path.relpath(map_path, source_root) if map_path.startswith(source_root) else map_path
    for problem in problems:
        print(f"{shown}: {problem}")
    summary = f"{count} rows, {len(libraries)} library targets, {len(lines)} lines"
    if problems:
        print(f"architecture_map: {len(problems)} problems ({summary})")
        return 1
    print(f"architecture_map: the map names every library ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
