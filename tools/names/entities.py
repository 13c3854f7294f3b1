#!/usr/bin/env python3
"""Writes the HTML entity names that stand for one character, for the names
file's writer: one line "name<TAB>hexadecimal code point" per name, sorted.

HTML lists most names twice, with and without the closing ';' (the older
ones may be written without it); both are the same name here. Names that
stand for two characters ("&acE;", "&nvlt;") are left out: the palette types
one character.

    entities.py OUTPUT
"""
import html.entities
import sys


def single_character_entities():
    entities = {}
    for written, value in html.entities.html5.items():
        name = written.rstrip(";")
        if len(value) != 1:
            continue
        if entities.get(name, value) != value:
            raise SystemExit(f"entities.py: {name} stands for two characters")
        entities[name] = value
    return entities


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: entities.py OUTPUT")
    entities = single_character_entities()
    if len(entities) < 1000:
        raise SystemExit(f"entities.py: only {len(entities)} entities in html.entities")
    lines = "".join(f"{name}\t{ord(value):04X}\n" for name, value in sorted(entities.items()))
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        out.write(lines)


if __name__ == "__main__":
    main()
