#!/usr/bin/env python3
"""The include check against a small tree with one planted wrong include of each kind: a checker
that stops seeing one of them fails here, not silently in the real tree."""
import importlib.util
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).parent
module_spec = importlib.util.spec_from_file_location("include_order", HERE / "include_order.py")
include_order = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(include_order)

# Each planted file and the words of the one fault it must draw.
PLANTED = {
    "editor/upward.cpp": "commands/ comes after editor/ in the layer order",
    "editor/angled.cpp": "app/ comes after editor/ in the layer order",
    "synth/peer.cpp": "render/ and synth/ are peers",
    "render/with_control.cpp": "an algorithm includes no form, control or state",
    "commands/widget.cpp": "a front-end header below desktop/",
    "state/elsewhere.cpp": "a header outside the layer folders",
    "misc/stray.cpp": "lies in no layer folder",
    "commands/first": "include one another in a circle",
}


class PlantedIncludes(unittest.TestCase):
    def test_each_planted_include_is_named_once_and_nothing_else(self):
        faults = include_order.check(HERE / "fixture" / "src")
        for planted, words in PLANTED.items():
            with self.subTest(planted=planted):
                hits = [f for f in faults if f.startswith(planted) and words in f]
                self.assertEqual(len(hits), 1, f"{planted}: expected '{words}' once in {faults}")
        self.assertEqual(len(faults), len(PLANTED), "\n".join(faults))

    def test_the_real_tree_keeps_the_order(self):
        faults = include_order.check(HERE.parents[1] / "src")
        self.assertEqual(faults, [])


if __name__ == "__main__":
    sys.exit(unittest.main())
