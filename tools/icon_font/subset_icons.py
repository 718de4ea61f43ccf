#!/usr/bin/python3
"""Cuts the Material Symbols font down to the icons the interface uses.

Usage: subset_icons.py FULL_FONT ICON_TABLE_CPP OUTPUT_TTF

The full font (tools/icon_font/material-symbols-outlined.woff2, from the npm package
material-symbols) holds some 3,300 icons, and FreeType unpacks a WOFF2 font into the heap: it
took about 30 MB of every start. The build keeps only the icons named in the icon table
(app/ui/theme/icons.cpp), by the ligatures that draw them, at the font's default style (FILL 0,
weight 400, grade 0, optical size 24), as a plain TrueType file of a few dozen kilobytes.
Needs python3-fonttools and python3-brotli (scripts/install-deps installs them).
"""

import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789_"


def ligatures(font):
    """Every ligature of the font: the tuple of component glyphs -> the icon glyph."""
    found = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if table.LookupType == 7:  # extension
                table = table.ExtSubTable
            if getattr(table, "LookupType", None) != 4:
                continue
            for first, entries in table.ligatures.items():
                for entry in entries:
                    found[(first, *entry.Component)] = entry.LigGlyph
    return found


def main(full, table, output):
    names = sorted(set(re.findall(r'IconEntry \{ Icons::[A-Za-z0-9_]+, "[^"]*", "([a-z0-9_]+)"', open(table).read())))
    if not names:
        # A table this script cannot read would cut every icon out of the font.
        sys.exit("no icons found in " + table)
    # Lazily: the cut then decodes the variations of the kept glyphs only, not of all 3,300.
    font = TTFont(full, lazy=True)
    cmap = font.getBestCmap()
    known = ligatures(font)
    glyphs, missing = [], []
    for name in names:
        components = tuple(cmap.get(ord(c)) for c in name)
        glyph = known.get(components)
        (glyphs.append(glyph) if glyph else missing.append(name))
    if missing:
        sys.exit(f"subset_icons: no icon in the font for: {', '.join(missing)}")
    options = subset.Options()
    # Only the ligatures of the icons kept, not every icon their letters could spell.
    options.layout_closure = False
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=glyphs, text=LETTERS)
    subsetter.subset(font)
    # In place: a copy of the font would cost as much as the rest of the cut.
    default = {axis.axisTag: axis.defaultValue for axis in font["fvar"].axes}
    font = instancer.instantiateVariableFont(font, default, inplace=True)
    font.flavor = None
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
