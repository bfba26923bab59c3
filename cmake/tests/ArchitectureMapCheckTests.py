#!/usr/bin/env python3
"""The rules of ArchitectureMapCheck.py over small maps and a fixed set of
library targets; no build needed."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import ArchitectureMapCheck as check  # noqa: E402

LIBRARIES = {"lib_a": "src/a", "lib_b": "src/b", "lib_root": "."}

HEADER = ["| folder | library | what it is | may use |", "|---|---|---|---|"]
ROWS = [
    "| `src/a` | `lib_a` | the first library | nothing |",
    "| `src/b` | `lib_b` | the second, with `a|b` in code | `lib_a` |",
    "| `.` | `lib_root` | a tree-wide target | nothing |",
]


def problems(lines, libraries=LIBRARIES):
    return check.check(lines, libraries)[0]


class MapRules(unittest.TestCase):
    def test_a_complete_map_passes(self):
        self.assertEqual(problems(["# Map", ""] + HEADER + ROWS), [])

    def test_rows_spread_over_several_tables(self):
        lines = HEADER + ROWS[:1] + ["", "text between", ""] + HEADER + ROWS[1:]
        self.assertEqual(problems(lines), [])

    def test_faults(self):
        long_text = "x" * 150
        cases = [
            ("removed row", HEADER + ROWS[1:], "lib_a (src/a) has no row"),
            ("fake row", HEADER + ROWS + ["| `src/c` | `lib_fake` | made up | nothing |"],
             "lib_fake is no library target"),
            ("wrong folder", HEADER + ["| `src/x` | `lib_a` | moved | nothing |"] + ROWS[1:],
             "lib_a is in src/a, the row says `src/x`"),
            ("long description", HEADER + [f"| `src/a` | `lib_a` | {long_text} | {'y' * 51} |"] + ROWS[1:],
             "201 characters of description"),
            ("two libraries in a row", HEADER + ["| `src/a` | `lib_a`, `lib_b` | both | nothing |"] + ROWS[1:],
             "names 2 libraries"),
            ("row twice", HEADER + ROWS + ROWS[:1], "lib_a has a row already"),
            ("long file", HEADER + ROWS + [""] * 296, "301 lines, at most 300"),
        ]
        for name, lines, expected in cases:
            with self.subTest(name):
                found = problems(lines)
                self.assertTrue(any(expected in p for p in found), f"{expected!r} not in {found}")

    def test_a_description_of_200_characters_passes(self):
        row = f"| `src/a` | `lib_a` | {'x' * 150} | {'y' * 50} |"
        self.assertEqual(problems(HEADER + [row] + ROWS[1:]), [])

    def test_other_tables_are_not_read(self):
        other = ["| library | area |", "|---|---|", "| `lib_fake` | somewhere |"]
        self.assertEqual(problems(other + [""] + HEADER + ROWS), [])


if __name__ == "__main__":
    unittest.main()
