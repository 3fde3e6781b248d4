#!/usr/bin/env python3
"""Checks that the catalogue is the one place of the program's words.

- Every Japanese string literal under src/ is a catalogue text: written inside Tr( ) or N_( ).
  The command line (src/cli/) speaks English and only quotes the buttons' names; a font's name is
  no text.
- Every text the code marks has a translation in po/en.po that is neither empty nor fuzzy, and
  en.po holds no text the code no longer has.

    catalogue_check.py [ROOT]      exits 1 and names every fault
"""
import pathlib
import re
import subprocess
import sys
import tempfile

JAPANESE = re.compile(r"[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
GROUP = re.compile(LITERAL + r"(?:\s*" + LITERAL + r")*")
NOT_TEXTS = {"ＭＳ Ｐゴシック"}  # the font the windows were laid out with
SKIPPED_FOLDERS = ("cli",)


def sources(src):
    return sorted(p for p in src.rglob("*") if p.suffix in (".cpp", ".h"))


def unmarked_literals(src):
    """(file, line, literal) for each Japanese literal outside Tr( ) and N_( )."""
    found = []
    for path in sources(src):
        if path.relative_to(src).parts[0] in SKIPPED_FOLDERS:
            continue
        text = path.read_text(encoding="utf-8")
        pos = 0
        while pos < len(text):
            if text.startswith("//", pos):
                end = text.find("\n", pos)
                pos = len(text) if end < 0 else end
                continue
            if text.startswith("/*", pos):
                pos = text.find("*/", pos) + 2
                continue
            if text[pos] == "'":
                match = re.compile(r"'(?:[^'\\]|\\.)*'").match(text, pos)
                pos = match.end() if match else pos + 1
                continue
            if text[pos] == '"':
                match = GROUP.match(text, pos)
                if match is None:
                    pos += 1
                    continue
                literal = match.group(0)
                before = text[:pos].rstrip()
                if (JAPANESE.search(literal) and not before.endswith(("Tr(", "N_("))
                        and not before.endswith("#include")
                        and "".join(re.findall(LITERAL, literal)).replace('"', "") not in NOT_TEXTS):
                    found.append((path, text.count("\n", 0, pos) + 1, literal))
                pos = match.end()
                continue
            pos += 1
    return found


ESCAPES = {"n": "\n", "r": "\r", "t": "\t"}


def unquote(lines):
    raw = "".join(re.findall(r'"(.*)"', lines))
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), raw)


def entries(po_text):
    """msgid -> (msgstr, fuzzy) for each live entry of a .po or .pot text."""
    result = {}
    for block in re.split(r"\n\s*\n", po_text):
        if block.lstrip().startswith("#~"):
            continue
        match = re.search(r'msgid ((?:".*"\n?)+)msgstr ((?:".*"\n?)+)', block)
        if not match:
            continue
        source = unquote(match.group(1))
        if source:
            result[source] = (unquote(match.group(2)), re.search(r"^#,.*fuzzy", block, re.M)
                              is not None)
    return result


def marked_texts(src):
    with tempfile.TemporaryDirectory() as folder:
        template = pathlib.Path(folder) / "texts.pot"
        subprocess.run(["xgettext", "--from-code=UTF-8", "--language=C++", "--keyword=Tr",
                        "--keyword=N_", "--no-location", "-o", str(template)] +
                       [str(p) for p in sources(src)], check=True, stderr=subprocess.DEVNULL)
        return set(entries(template.read_text(encoding="utf-8"))) if template.exists() else set()


def check(root):
    root = pathlib.Path(root)
    faults = [f"{path}:{line}: {literal} is not in the catalogue: mark it with Tr( ) or N_( )"
              for path, line, literal in unmarked_literals(root / "src")]
    english = entries((root / "po" / "en.po").read_text(encoding="utf-8"))
    marked = marked_texts(root / "src")
    for text in sorted(marked):
        if text not in english:
            faults.append(f"po/en.po: no entry for {text!r} (run scripts/update-catalogue.sh)")
        elif not english[text][0]:
            faults.append(f"po/en.po: {text!r} has no English")
        elif english[text][1]:
            faults.append(f"po/en.po: the English of {text!r} is marked fuzzy")
    for text in sorted(set(english) - marked):
        faults.append(f"po/en.po: {text!r} is no longer in the code")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
