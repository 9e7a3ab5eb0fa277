#!/usr/bin/env python3
"""Checks the casing of the project's own function names.

  Qt-free code (src/core, src/platform): every function and member function is UpperCamel
  (`Load`, `Title`, `ChooseItem`), accessors included.
  Qt code (src/ui): lowerCamel as Qt does (`updateWidgets`, `choose`); UpperCamel only for an
  override of a core interface and for the operations listed in SYSTEM_OPERATIONS, which keep the
  names the rest of the system knows them by.

Usage: scripts/check-names.py [root]   (prints each offending line; status 1 when there is one)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

# Names a range-for or a standard algorithm requires, and names Qt's meta-object system declares.
LOWER_ALLOWED = {"begin", "end", "metaObject", "qt_metacast", "qt_metacall", "tr", "main"}
SYSTEM_OPERATIONS = {
    "AbortDiagnosis", "AddButton", "AddRow", "CaptureScreen", "Clear", "ClearButtons", "DoModal",
    "EnableCommand", "FirstRowOfPage", "GetButton", "GetCellText", "GetCurrentScreenId", "HitTest",
    "IsCurrentRequest", "IsFirstPage", "IsLastPage", "IsSelected", "LoadRequest",
    "OfferClientUpdate", "OnActivateScreen", "OnEnter", "OnReadVer", "OnViewerEvent", "OpenManual", "PageDown",
    "PageUp", "PlaceButton", "ReleaseChannel", "RowCount", "Select", "SelectAll", "SelectedCount",
    "SelectedRow", "SendAnswer", "SetAlignment", "SetBottomButton", "SetButtonBitmaps",
    "SetButtonCount", "SetButtonLabel", "SetCellText", "SetCellTextNarrow", "SetColumnWidth",
    "SetColumns", "SetGuideText", "SetHeaderText", "SetLongTextMode", "SetMaxSelection",
    "SetMessage", "SetMultipleSelection", "ShowButton", "ShowRow", "SwitchScreen",
    "UpdatePagingButtons"
}

SPECIFIERS = r"(?:(?:virtual|static|inline|constexpr|explicit|friend|\[\[nodiscard\]\])\s+)*"
NOT_NAMES = {"return", "if", "while", "for", "switch", "sizeof", "decltype", "alignof", "alignas",
             "static_assert", "catch", "new", "delete", "throw", "case", "defined", "co_return"}
# A declaration or definition: a type, then the function's (possibly qualified) name and "(".
DECL = re.compile(r"^(?P<indent> *)" + SPECIFIERS +
                  r"(?:const\s+)?(?P<type>[A-Za-z_][\w:<>,\s\*&]*?[\s\*&])(?P<scope>(?:\w+::)*)(?P<name>~?[A-Za-z_]\w*)\s*\(")


def declarations(path, max_indent):
    in_comment = False
    lines = path.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if in_comment:
            in_comment = "*/" not in stripped
            continue
        if stripped.startswith("/*"):
            in_comment = "*/" not in stripped
            continue
        if stripped.startswith(("//", "#", "return ", "using ", "typedef ", "Q_")) or "=" in line.split("(")[0]:
            continue
        m = DECL.match(line)
        if not m or len(m.group("indent")) > max_indent:
            continue
        type_words = m.group("type").split()
        if not type_words or type_words[-1] in NOT_NAMES or type_words[0] in NOT_NAMES:
            continue
        name = m.group("name")
        if name in NOT_NAMES or name.startswith(("operator", "~")):
            continue
        # The whole declaration, which may go on over the next lines.
        whole = line
        for more in lines[number:number + 4]:
            if re.search(r"[;{]", whole):
                break
            whole += " " + more.strip()
        yield number, whole, name


def main():
    faults = []
    for folder in ("src/core", "src/platform"):
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            # Headers: namespace and class level; sources: definitions at file level.
            for number, line, name in declarations(path, 2 if path.suffix == ".h" else 0):
                if name[0].islower() and name not in LOWER_ALLOWED:
                    faults.append(f"{path.relative_to(ROOT)}:{number}: {name} is not UpperCamel: {line.strip()}")
    for path in sorted((ROOT / "src/ui").rglob("*.h")):
        for number, line, name in declarations(path, 2):
            if name[0].isupper() and "override" not in line and name not in SYSTEM_OPERATIONS:
                # A class name followed by "(" is a constructor.
                if re.search(r"\b(class|struct)\s+" + re.escape(name) + r"\b", path.read_text(encoding="utf-8")):
                    continue
                faults.append(f"{path.relative_to(ROOT)}:{number}: {name} is not lowerCamel: {line.strip()}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
