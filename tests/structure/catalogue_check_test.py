#!/usr/bin/env python3
"""The catalogue check against a small tree with one planted fault of each kind, then against the
real tree: a checker that stops seeing one of them fails here, not silently in the real tree."""
import importlib.util
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).parent
module_spec = importlib.util.spec_from_file_location("catalogue_check", HERE / "catalogue_check.py")
catalogue_check = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(catalogue_check)

# The words of the one fault each planted text must draw.
PLANTED = [
    "むき出し\" is not in the catalogue",
    "no entry for '訳なし'",
    "the English of 'ぼやけた訳' is marked fuzzy",
    "'古い' is no longer in the code",
]


class Catalogue(unittest.TestCase):
    def test_each_planted_fault_is_named_once_and_nothing_else(self):
        faults = catalogue_check.check(HERE / "catalogue_fixture")
        for planted in PLANTED:
            self.assertEqual(sum(planted in fault for fault in faults), 1, (planted, faults))
        self.assertEqual(len(faults), len(PLANTED), faults)

    def test_the_program_has_every_text_in_english(self):
        self.assertEqual(catalogue_check.check(HERE.parents[1]), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
