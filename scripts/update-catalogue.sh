#!/usr/bin/env bash
# Brings po/en.po up to date with the texts in the code: new texts arrive untranslated, changed
# ones marked fuzzy, gone ones commented out. Translate those, then build: the tests check that
# every text has its English.
set -euo pipefail
cd "$(dirname "$0")/.."
template=$(mktemp --suffix=.pot)
trap 'rm -f "$template"' EXIT
find src -name '*.cpp' -o -name '*.h' | sort |
  xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=N_ --no-location \
    --sort-output --package-name=Sonoquill -f - -o "$template"
msgmerge --quiet --update --backup=none --no-location --sort-output po/en.po "$template"
msgfmt --check --statistics -o /dev/null po/en.po
