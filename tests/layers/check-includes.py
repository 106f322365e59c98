#!/usr/bin/env python3
"""Checks the layer rules between the source folders: which includes each folder must never have.

Usage: check-includes.py <source root> (the folder that holds src/)
       check-includes.py --self-test  (plants each rule's include in a scratch tree and expects
                                       the check to fail with its file and line)
Prints file:line: rule for every forbidden include and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile

WIN32_HEADERS = (r"windows|win(base|user|reg|nt|ternl|inet|http|crypt|sock2?|ver|error)|shlobj(_core)?|shellapi|"
                 r"shlwapi|objbase|combaseapi|knownfolders|dpapi|bcrypt|sddl|aclapi|accctrl|dwmapi|tlhelp32|psapi|"
                 r"processthreadsapi|userenv|wtsapi32|lmcons|ntstatus|commctrl|commdlg|uxtheme|propkey")

# (name, folder under src/, what it must not include, why, a planted include that breaks the rule)
RULES = [
    ("win32", "", r"<(%s)\.h>" % WIN32_HEADERS, "Win32 headers belong to src/platform/windows", "#include <windows.h>"),
    ("gui-l10n", "l10n", r"[<\"]juce_gui_", "no GUI in the texts", "#include <juce_gui_basics/juce_gui_basics.h>"),
    ("gui-model", "model", r"[<\"]juce_gui_", "no GUI in the model", "#include <juce_gui_extra/juce_gui_extra.h>"),
    ("gui-base", "base", r"[<\"]juce_gui_", "no GUI in the shared records and checks", "#include <juce_gui_basics/juce_gui_basics.h>"),
    ("gui-install", "install", r"[<\"]juce_gui_", "no GUI in the pipeline", "#include <juce_gui_basics/juce_gui_basics.h>"),
    ("gui-platform", "platform", r"[<\"]juce_gui_", "no GUI in the platform layer", "#include <juce_gui_basics/juce_gui_basics.h>"),
    ("platform-up", "platform", r"\"(l10n|base|model|install|kit|ui|app)/", "the platform layer is the bottom one", "#include \"model/Dorva.h\""),
    ("l10n-up", "l10n", r"\"(platform|base|model|install|kit|ui|app)/", "the texts stand alone", "#include \"platform/Registry.h\""),
    ("base-up", "base", r"\"(model|install|kit|ui|app)/", "the ground floor uses only the platform and the texts",
     "#include \"install/JobFile.h\""),
    ("install-model", "install", r"\"model/", "the pipeline never reaches up into the model that composes it",
     "#include \"model/Dorva.h\""),
    ("model-views", "model", r"\"(kit|ui|app)/", "the model knows no views", "#include \"ui/SignInView.h\""),
    ("install-views", "install", r"\"(kit|ui|app)/", "the pipeline knows no views", "#include \"kit/Palette.h\""),
    ("kit-up", "kit", r"\"(base|model|install|platform|ui|app)/", "the kit draws; it knows no model or platform", "#include \"install/ValidationRules.h\""),
    ("ui-system", "ui", r"\"(platform|app)/", "views never touch the system", "#include \"platform/Registry.h\""),
    ("ui-files", "ui", r"\"(model/(Api|Session|Library)|base/(FileReplacement|DataFolders))\.h\"", "views never call the server or the files",
     "#include \"model/Api.h\""),
    # (the pure product queries that the cards show are in base/ProductQueries.h)
    ("ui-jobs", "ui", r"\"install/(InstalledByDorvaFile|InstalledScan|SystemIntegration|JobLauncher|JobFile|InstallerRunner|InstallerTransfer)\.h\"",
     "views never scan, write or run jobs", "#include \"install/SystemIntegration.h\""),
]

# files allowed to break one rule, with the reason
EXCEPTIONS = {
    ("src/platform/windows", "win32"): "the Win32 implementations",
    # the one view-side piece that fetches: it stores pictures in the local data folder
    ("src/ui/ImageCache.cpp", "ui-files"): "the picture cache's own folder",
}

INCLUDE = re.compile(r"^\s*#\s*include\s*([<\"][^>\"]+[>\"])")


def excepted(path, rule):
    return any(rule == name and (path == prefix or path.startswith(prefix + "/"))
               for (prefix, name) in EXCEPTIONS)


def check(root):
    faults = []
    src = os.path.join(root, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            area = relative.split("/")[1] if relative.count("/") > 1 else ""
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    for rule, rule_area, pattern, why, _ in RULES:
                        if rule_area and rule_area != area:
                            continue
                        if re.search(pattern, match.group(1), re.IGNORECASE) and not excepted(relative, rule):
                            faults.append("%s:%d: %s must not be included here: %s" % (relative, number, match.group(1), why))
    return faults


def self_test():
    failures = 0
    for rule, area, _, why, planted in RULES:
        with tempfile.TemporaryDirectory() as scratch:
            folder = os.path.join(scratch, "src", area or "model")
            os.makedirs(folder)
            with open(os.path.join(folder, "Planted.cpp"), "w") as f:
                f.write("// planted\n\n%s\n" % planted)
            faults = check(scratch)
            expected = "src/%s/Planted.cpp:3:" % (area or "model")
            if not any(fault.startswith(expected) for fault in faults):
                print("rule %s missed %s in %s" % (rule, planted, expected))
                failures += 1
            else:
                print("rule %s caught: %s" % (rule, faults[0]))
    # and a clean scratch file passes
    with tempfile.TemporaryDirectory() as scratch:
        os.makedirs(os.path.join(scratch, "src", "ui"))
        with open(os.path.join(scratch, "src", "ui", "Clean.cpp"), "w") as f:
            f.write("#include \"model/Dorva.h\"\n#include \"kit/Palette.h\"\n#include <juce_gui_basics/juce_gui_basics.h>\n")
        if check(scratch):
            print("a view's allowed includes were refused: %s" % check(scratch))
            failures += 1
    return failures


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(1 if self_test() else 0)
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    print("%d forbidden include(s)" % len(faults) if faults else "layer rules hold")
    sys.exit(1 if faults else 0)
