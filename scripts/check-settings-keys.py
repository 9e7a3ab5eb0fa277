#!/usr/bin/env python3
"""Finds settings keys and raw settings-store calls outside the settings catalogue.

  Every setting is defined once in src/core/settings/settings_catalogue.h (section, key, type,
  default) and read and written through its typed accessors (docs/architecture.md, "Where a new
  setting goes"). In the code under src/ and tools/ (comments left out) this fails on:
  - a string literal that is a section of the settings file: "COMMON" or "COMMON\\..." and every
    section or table path the catalogue defines ("VEHICLE", "MULTILANGUAGE\\REGION", ...);
  - a call of the store's key-and-attribute functions (ReadSettingString, WriteSettingInt, ...)
    or of a store object's ReadString/ReadInt/WriteString/WriteInt/WriteStrings/ReadChildren.
  The catalogue and the store themselves (src/core/settings/settings_catalogue.*,
  settings_store.*) are where these belong. A message text that names a setting for the user
  ("... in \"COMMON\\VCI\" / \"DEVICE\" ...") is not a key and is not reported.

Usage: scripts/check-settings-keys.py [root]   (prints each offending line; status 1 when there is one)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
CATALOGUE = ROOT / "src/core/settings/settings_catalogue.h"
ALLOWED = {"settings_catalogue.h", "settings_catalogue.cpp", "settings_store.h", "settings_store.cpp"}
SUFFIXES = {".cpp", ".cc", ".h", ".hpp"}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
SECTION = re.compile(r"^COMMON(?:\\\\[A-Z0-9_]+)*$")
FREE_CALL = re.compile(r"\b(?:Read|Write)Setting(?:String|Int|Children)\s*\(")
STORE_CALL = re.compile(
    r"\b\w*(?:store|settings|Settings\(\))\w*\s*(?:\.|->)\s*(?:ReadString|ReadInt|WriteStrings?|WriteInt|ReadChildren)\s*\(",
    re.IGNORECASE)


def strip_comments(line):
    """The line without a // comment (a // inside a string literal is kept)."""
    out, i, quote = [], 0, False
    while i < len(line):
        c = line[i]
        if quote:
            out.append(c)
            if c == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif c == '"':
                quote = False
        elif c == '"':
            quote = True
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def catalogue_paths():
    """Section and table paths of the catalogue: its literals made of upper-case path parts."""
    text = "\n".join(strip_comments(line) for line in CATALOGUE.read_text(encoding="utf-8").splitlines())
    paths = set()
    definition = re.compile(r"constexpr[^;={]*?\bk\w*(?:Section|Sections|NameKey|IdKey)\s*[={]([^;]*);")
    for match in definition.finditer(text):
        for literal in LITERAL.findall(match.group(1)):
            if re.fullmatch(r"[A-Z0-9_]+(?:\\\\[A-Z0-9_]+)*", literal):
                paths.add(literal)
    return paths


def main():
    if not CATALOGUE.is_file():
        print(f"{CATALOGUE.relative_to(ROOT)} is missing")
        return 1
    paths = catalogue_paths()
    if not any(SECTION.match(p) for p in paths):
        print(f"no section found in {CATALOGUE.relative_to(ROOT)}: the check would see nothing")
        return 1
    found = 0
    for top in ("src", "tools"):
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file() or path.name in ALLOWED:
                continue
            in_block = False
            for number, raw in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                line = raw
                if in_block:
                    if "*/" not in line:
                        continue
                    line = line.split("*/", 1)[1]
                    in_block = False
                while "/*" in line and '"' not in line.split("/*", 1)[0]:
                    head, rest = line.split("/*", 1)
                    if "*/" in rest:
                        line = head + rest.split("*/", 1)[1]
                    else:
                        line, in_block = head, True
                line = strip_comments(line)
                problems = [f'settings section "{lit}"' for lit in LITERAL.findall(line)
                            if SECTION.match(lit) or lit in paths]
                if FREE_CALL.search(line) or STORE_CALL.search(line):
                    problems.append("a settings-store call by key and attribute")
                for problem in problems:
                    found += 1
                    print(f"{path.relative_to(ROOT)}:{number}: {problem} outside the settings catalogue "
                          f"(src/core/settings/settings_catalogue.h): {raw.strip()}")
    if found:
        print(f"{found} use(s) of settings keys outside the catalogue; define the setting there and use its accessors")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
