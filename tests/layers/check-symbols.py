#!/usr/bin/env python3
"""Checks the layer rules where includes cannot: what each library really calls.

An include rule holds one header deep; a view that includes an allowed header could still reach
a function it must not call, through that header's own includes or a declaration of its own.
This check reads the undefined symbols of each of the program's libraries, finds which library
of the program defines each one, and refuses every call that the allow-list below does not name.

Usage: check-symbols.py --nm NM --libs DIR
           DIR holds the libraries (lib<name>.a) of the program, as the build writes them
       check-symbols.py --nm NM --libs DIR --planted OBJECT --as LIBRARY
           checks one more object as if it were a member of LIBRARY
       check-symbols.py --nm NM --libs DIR --self-test BUILD
           compiles planted views with a view's own command from BUILD/compile_commands.json
           and expects each one refused: by the compiler or by this check
Prints library/member: symbol (from library/member) for every refused call and exits 1 when
there is any.
"""
import argparse
import os
import re
import subprocess
import sys

ANY = None

# library -> {library it may call: None for anything in it, else patterns of the demangled
# symbols it may call there}. Libraries missing from a library's entry may not be called at all;
# JUCE and the system are always allowed.
ALLOWED = {
    "platform": {},
    "l10n": {},
    "kit_data": {},
    "kit": {"l10n": ANY, "kit_data": ANY},
    "base": {"platform": ANY, "l10n": ANY},
    "pipeline": {"base": ANY, "platform": ANY, "l10n": ANY},
    "core": {"pipeline": ANY, "base": ANY, "platform": ANY, "l10n": ANY},
    # views: the model's public operations and the pure queries; never the server client, the
    # runner, the registry or the state files
    "ui": {
        "kit": ANY,
        "kit_data": ANY,
        "l10n": ANY,
        "core": [r"dorva::Dorva::", r"(typeinfo|vtable) for dorva::Dorva\b", r"dorva::findProduct\("],
        "base": [r"dorva::(hasUpdate|vst3Path|standalonePath|normalisedFilePath|liesInsideRoots)\(",
                 r"dorva::(effectiveOrlvaneFolder|effectiveVst3Folder|isStandardVst3|defaultOrlvaneFolder|"
                 r"defaultVst3Folder|chooserStartFolder|isAbsoluteWindowsPath)\(",
                 r"dorva::(allowedProgramRoots|isSafeUrl|isVendorUrl|hostOfUrl|isValidProductCode|"
                 r"isValidVersion|compareVersions|isNewerVersion|equalsAsciiIgnoreCase)\("],
    },
    "app": {"ui": ANY, "core": ANY, "pipeline": ANY, "base": ANY, "platform": ANY, "kit": ANY, "kit_data": ANY,
            "l10n": ANY},
}

# (library, member, library it calls, pattern): single calls allowed beyond the list, with why
EXCEPTIONS = [
    # the one view-side piece that stores: product pictures in the local data folder
    ("ui", "ImageCache.cpp", "base", r"dorva::(localDataFolder|fileIn)\("),
]

LINE = re.compile(r"^(?P<archive>.*?):(?P<member>[^:]+\.o(bj)?):\s*[0-9a-fA-F]*\s+(?P<type>[A-Za-z])\s+(?P<symbol>.+)$")
PLAIN = re.compile(r"^(?P<member>.*?):\s*[0-9a-fA-F]*\s+(?P<type>[A-Za-z])\s+(?P<symbol>.+)$")


def symbols(nm, path, defined):
    """(member, type, symbol) of an archive or object, demangled."""
    option = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run([nm, "-C", "-A", option, path], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        match = LINE.match(line) or PLAIN.match(line)
        if match:
            rows.append((os.path.basename(match.group("member")), match.group("type"), match.group("symbol").strip()))
    return rows


def libraries(folder):
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            if name.startswith("lib") and name.endswith(".a"):
                found[name[3:-2]] = os.path.join(root, name)
    return found


def member_name(member):
    return re.sub(r"\.(o|obj)$", "", member)


def allowed(user, member, provider, symbol):
    rules = ALLOWED.get(user, {})
    if provider in rules:
        patterns = rules[provider]
        if patterns is ANY or any(re.search(p, symbol) for p in patterns):
            return True
    return any(user == u and member_name(member) == m and provider == p and re.search(pattern, symbol)
               for (u, m, p, pattern) in EXCEPTIONS)


def check(nm, folder, planted=None, planted_as=None):
    libs = {name: path for name, path in libraries(folder).items() if name in ALLOWED}
    missing = sorted(set(ALLOWED) - set(libs))
    if missing:
        return ["no library %s in %s" % (", ".join(missing), folder)]

    # strong definitions only: an inline function or template is defined (weakly) in every
    # object that uses it
    providers = {}
    for name, path in libs.items():
        for member, kind, symbol in symbols(nm, path, True):
            if kind in "TDBR":
                providers.setdefault(symbol, (name, member_name(member)))

    users = [(name, path) for name, path in libs.items()]
    if planted:
        users.append((planted_as, planted))

    faults = []
    for name, path in users:
        for member, _, symbol in symbols(nm, path, False):
            if symbol not in providers:
                continue
            provider, provider_member = providers[symbol]
            if provider == name or allowed(name, member, provider, symbol):
                continue
            faults.append("%s/%s: %s (from %s/%s)" % (name, member_name(member), symbol, provider, provider_member))
    return sorted(set(faults))


# (what it tries, the view's source, how it must end: "compiler" or the symbol it must be named for)
PLANTS = [
    ("the runner through the model's header alone", """#include "model/Dorva.h"
void planted() { dorva::runJob ({}, {}, {}); }
""", "compiler:runJob"),
    ("the runner, declared by the view itself", """#include "model/Dorva.h"
namespace dorva { JobResult runJob (const std::vector<JobItem>&, const JobProgress&, const juce::String&); }
void planted() { dorva::runJob ({}, {}, {}); }
""", "dorva::runJob("),
    ("the registry, declared by the view itself", """#include "base/ProductQueries.h"
namespace dorva::platform { enum class RegistryHive { currentUser, localMachine };
bool deleteRegistryValue (RegistryHive, const juce::String&, const juce::String&); }
void planted() { dorva::platform::deleteRegistryValue (dorva::platform::RegistryHive::currentUser, "Software", "Run"); }
""", "dorva::platform::deleteRegistryValue("),
    ("the state files through an allowed header", """#include "model/Dorva.h"
#include "base/Settings.h"
namespace dorva { bool saveSettings (const Settings&); }
void planted() { dorva::saveSettings ({}); }
""", "dorva::saveSettings("),
    ("an allowed call", """#include "model/Dorva.h"
void planted (dorva::Dorva& model) { model.install ("ember-drive"); }
""", None),
]


def view_command(build):
    import json
    import shlex
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        if re.search(r"/src/ui/[A-Za-z]+\.cpp$", entry["file"]):
            words = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], words, entry["file"]
    raise SystemExit("no view in %s/compile_commands.json" % build)


def self_test(nm, folder, build):
    import tempfile
    directory, words, source = view_command(build)
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for number, (what, text, expected) in enumerate(PLANTS):
            planted = os.path.join(scratch, "Planted%d.cpp" % number)
            target = os.path.join(scratch, "Planted%d.o" % number)
            with open(planted, "w") as f:
                f.write(text)
            command = []
            skip = False
            for word in words:
                if skip:
                    skip = False
                    continue
                if word == "-o":
                    command += ["-o", target]
                    skip = True
                elif word == source or word.endswith("/" + os.path.basename(source)) and word.endswith(".cpp"):
                    command.append(planted)
                else:
                    command.append(word)
            run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
            compiled = run.returncode == 0
            if expected and expected.startswith("compiler:"):
                # refused for the name it tried, not for some other fault of the plant
                ok = not compiled and expected.split(":", 1)[1] in run.stderr
                seen = "refused by the compiler" if ok else ("compiled" if compiled else run.stderr[-300:])
            elif not compiled:
                ok, seen = False, "did not compile"
            else:
                faults = check(nm, folder, target, "ui")
                named = [fault for fault in faults if fault.startswith("ui/Planted%d:" % number)]
                if expected is None:
                    ok, seen = not named, (named[0] if named else "allowed")
                else:
                    ok = any(expected in fault for fault in named)
                    seen = named[0] if named else "not refused"
            print("%s %s: %s" % ("ok  " if ok else "FAIL", what, seen))
            failures += 0 if ok else 1
    return failures


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--libs", required=True)
    parser.add_argument("--planted")
    parser.add_argument("--as", dest="planted_as")
    parser.add_argument("--self-test", dest="self_test")
    arguments = parser.parse_args()
    if arguments.self_test:
        sys.exit(1 if self_test(arguments.nm, arguments.libs, arguments.self_test) else 0)
    faults = check(arguments.nm, arguments.libs, arguments.planted, arguments.planted_as)
    for fault in faults:
        print(fault)
    print("%d call(s) across the layers that the rules refuse" % len(faults) if faults else "symbol rules hold")
    sys.exit(1 if faults else 0)
