#!/usr/bin/env python3
"""Writes the Windows test bundle: one zip with every Windows test program of the windows
preset, the program, the sample installers and their list, the Windows build of the reference
server, the development CA and certificate, and the runner (windows-test-runner.exe with
run-tests.cmd beside it).

The test programs name the build's files by their paths under Wine's drive Z: (the host's
root). The bundle's tree/ folder holds those files at the same paths, and the runner maps the
drive to it for the run. tests.txt lists the tests as ctest runs them (program, arguments,
environment, time-out, the servers of their fixtures) and every file the runner checks for.

  windows-bundle.py SOURCE-DIR BUILD-DIR OUTPUT.zip
"""

import json
import os
import secrets
import stat
import subprocess
import sys
import zipfile

TOP = "orlvane-windows-tests"
# what a test program can reach of the build, beside the build folder itself
SOURCE_PARTS = ["tests/data", "src"]
# build outputs no test reads at run time
SKIPPED_DIRS = {"CMakeFiles", "googletest", "Testing", "JuceLibraryCode", "include-roots", "bench", "lib", "vendor-server-test",
                "gallery", "screenshots", "wine-displays", "wine-output", "bench-desktop", "bench-transfer"}
SKIPPED_SUFFIXES = (".a", ".o", ".obj", ".d", ".cmake", ".ninja", ".rc", ".lock", ".display", ".log")
SKIPPED_FILES = {"CMakeCache.txt", "compile_commands.json", "build.ninja", "wine-run.sh", "install_manifest.txt"}
SMALL_DISK_REASON = ("no small file system in the Windows test bundle: a RAM disk of a fixed size needs a driver "
                     "and an administrator\n")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def ctest_tests(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["tests"]


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


class Bundle:
    def __init__(self, source, build):
        self.source, self.build = os.path.realpath(source), os.path.realpath(build)
        self.tests, self.servers, self.excluded = [], {}, []
        self.extra_files = {}  # tree path -> bytes

    def read_tests(self):
        tests = ctest_tests(self.build)
        starts = {}
        for t in tests:
            command = t.get("command", [])
            if t["name"].endswith("_start") and len(command) >= 4 and command[1].endswith(".sh"):
                starts[t["name"][: -len("_start")]] = command
        for t in tests:
            self.read_test(t, starts)

    def server_entry(self, fixture, command):
        script = os.path.basename(command[1])
        # server-ctl.sh start STATE SERVER ARGS..., start-stranger.sh STATE SERVER
        state, extra = (command[3], command[5:]) if script == "server-ctl.sh" else (command[2], command[4:])
        if script == "start-stranger.sh":
            # its own CA, one the prefix does not know: made once here instead of at each start
            certs = state + "-certs"
            subprocess.run(["bash", "-c", STRANGER_CERTS, "--", certs], check=True)
            for name in ("server.pem", "server.key"):
                with open(os.path.join(certs, name), "rb") as f:
                    self.extra_files[certs + "/" + name] = f.read()
            extra = ["--cert", windows_path(certs + "/server.pem"), "--key", windows_path(certs + "/server.key")] + extra
        elif script != "server-ctl.sh":
            return None
        installers = os.path.join(self.build, "tools/sample-installer/installers.json")
        arguments = ["--data", windows_path(state + "/data"), "--demo", "--test-mode", "--port", "0"]
        if "--installers" not in extra and os.path.isfile(installers):
            arguments += ["--installers", windows_path(installers), "--test-products"]
        arguments += extra + ["--ready-file", windows_path(state + "/port")]
        return {"state": windows_path(state), "arguments": arguments}

    def read_test(self, t, starts):
        name, command, props = t["name"], t.get("command", []), properties(t)
        if name.endswith(("_start", "_stop", "_mount", "_unmount")) or name in ("wine_prefix", "wine_prefix_stop", "vendor_server_program", "wine_trust_dev_ca"):
            return  # the runner does what these fixtures do
        expected = "-"
        if len(command) >= 4 and command[0].endswith("expect-exit.sh"):
            expected, command = command[1], command[2:]
        if len(command) < 2 or not command[0].endswith("wine-run.sh"):
            self.excluded.append((name, "not a Windows program (a Linux-side check or driver)"))
            return
        command = [c for c in command[1:] if c != "--private-display"]
        if not command[0].endswith(".exe"):
            self.excluded.append((name, "not a Windows program"))
            return
        fixtures = []
        for fixture in props.get("FIXTURES_REQUIRED", []):
            if fixture in ("wine_prefix", "wine_dev_ca", "small_disk"):
                continue
            if fixture not in starts:
                self.excluded.append((name, "its fixture %s has no Windows form" % fixture))
                return
            if fixture not in self.servers:
                entry = self.server_entry(fixture, starts[fixture])
                if entry is None:
                    self.excluded.append((name, "its fixture %s has no Windows form" % fixture))
                    return
                self.servers[fixture] = entry
            fixtures.append(fixture)
        if "small_disk" in props.get("FIXTURES_REQUIRED", []):
            small_disk = os.path.join(os.path.dirname(command[0]), "small-disk")
            self.extra_files[small_disk + "/skip-reason"] = SMALL_DISK_REASON.encode()
        environment = props.get("ENVIRONMENT", [])
        if any(e.split("=")[0] in ("LANG", "LC_ALL") for e in environment):
            # Wine takes the system's language from the Linux locale it starts with; a Windows
            # program cannot give another one its system language
            self.excluded.append((name, "sets the system language through the Linux locale Wine starts with"))
            return
        if any("\t" in e or "\x1f" in e for e in environment + command):
            raise SystemExit("windows-bundle: a tab in the test %s" % name)
        self.tests.append({
            "name": name,
            "timeout": int(float(props.get("TIMEOUT", 1500))),
            "expected": expected,
            "dir": windows_path(props.get("WORKING_DIRECTORY", os.path.dirname(command[0]))),
            "fixtures": fixtures,
            "environment": environment,
            "program": windows_path(command[0]),
            "arguments": command[1:],
        })

    def tree_files(self):
        """(tree path from /, host path) of every file and link of the tree."""
        roots = [self.build] + [os.path.join(self.source, p) for p in SOURCE_PARTS]
        roots += [os.path.join(self.source, "build/certs"), os.path.join(self.source, "build/keys")]
        for root in roots:
            if not os.path.isdir(root):
                raise SystemExit("windows-bundle: %s is missing (configure and build the windows preset first)" % root)
            for folder, dirs, files in os.walk(root):
                dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("wineprefix")
                                 and not os.path.islink(os.path.join(folder, d)))
                links = [d for d in os.listdir(folder) if os.path.islink(os.path.join(folder, d))]
                if not files and not links:
                    yield folder + "/", None  # a folder the tests expect, empty
                for name in sorted(set(files) | set(links)):
                    path = os.path.join(folder, name)
                    if name in SKIPPED_FILES or name.endswith(SKIPPED_SUFFIXES):
                        continue
                    yield path, path

    def write(self, output, runner):
        bundle_id = secrets.token_hex(16) + "\n"
        listed = []
        tmp = output + ".tmp"
        with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
            def add_bytes(name, data, mode=0o644):
                info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                info.external_attr = (stat.S_IFREG | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data)

            for tree_path, host in self.tree_files():
                name = TOP + "/tree" + tree_path
                if host is None:
                    info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                    info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                    z.writestr(info, b"")
                    continue
                if os.path.islink(host):
                    # the configure step's links (tests of links seen through), kept within the tree
                    relative = os.path.relpath(os.path.realpath(host), os.path.dirname(host))
                    info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                    info.external_attr = (stat.S_IFLNK | 0o777) << 16
                    z.writestr(info, relative)
                    continue
                mode = 0o755 if os.access(host, os.X_OK) else 0o644
                with open(host, "rb") as f:
                    add_bytes(name, f.read(), mode)
                listed.append(tree_path)
            for tree_path, data in sorted(self.extra_files.items()):
                add_bytes(TOP + "/tree" + tree_path, data)
                listed.append(tree_path)
            add_bytes(TOP + "/tree/orlvane-test-bundle.id", bundle_id)
            listed.append("/orlvane-test-bundle.id")
            with open(runner, "rb") as f:
                add_bytes(TOP + "/windows-test-runner.exe", f.read(), 0o755)
            add_bytes(TOP + "/run-tests.cmd", RUN_TESTS_CMD.replace("\n", "\r\n"))
            add_bytes(TOP + "/tests.txt", self.manifest(listed))
        os.replace(tmp, output)

    def manifest(self, listed):
        certs = os.path.join(self.source, "build/certs")
        server = os.path.join(self.build, "tools/vendor-server/vendor-server.exe")
        lines = ["# the Windows test bundle's list, written by scripts/windows-bundle.py", "drive\tZ:",
                 "set\tserver-program\t" + windows_path(server),
                 "set\tca-der\t" + windows_path(certs + "/dev-ca.der"),
                 "set\tserver-pem\t" + windows_path(certs + "/server.pem")]
        for name, why in self.excluded:
            lines.append("# not in the bundle: %s (%s)" % (name, why))
        for path in listed:
            lines.append("file\t" + path.lstrip("/").replace("/", "\\"))
        for fixture, s in sorted(self.servers.items()):
            lines.append("\t".join(["server", fixture, s["state"]] + s["arguments"]))
        for t in self.tests:
            lines.append("\t".join(["test", t["name"], str(t["timeout"]), t["expected"], t["dir"], ",".join(t["fixtures"]),
                                    "\x1f".join(t["environment"]), t["program"]] + t["arguments"]))
        return "\n".join(lines) + "\n"


STRANGER_CERTS = r"""
set -e
certs=$1
[ -f "$certs/server.pem" ] && exit 0
mkdir -p "$certs"; cd "$certs"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -sha256 \
  -subj "/CN=Untrusted test CA" -addext "keyUsage=critical,keyCertSign" >/dev/null 2>&1
openssl req -new -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" >/dev/null 2>&1
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >ext.cnf
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 7 -days 30 -sha256 \
  -extfile ext.cnf -out server.pem >/dev/null 2>&1
"""

RUN_TESTS_CMD = """@echo off
rem Runs every Windows test of this bundle; the report lands in results\\ beside this file.
"%~dp0windows-test-runner.exe" %*
exit /b %errorlevel%
"""


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, build, output = sys.argv[1:]
    runner = os.path.join(build, "tools/windows-test-runner/windows-test-runner.exe")
    for needed in (runner, os.path.join(build, "tools/vendor-server/vendor-server.exe")):
        if not os.path.isfile(needed):
            raise SystemExit("windows-bundle: %s is not built" % needed)
    bundle = Bundle(source, build)
    bundle.read_tests()
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    bundle.write(os.path.abspath(output), runner)
    print("windows-bundle: %s: %d tests, %d servers; not in it: %s" % (output, len(bundle.tests), len(bundle.servers),
                                                                      ", ".join(n for n, _ in bundle.excluded) or "none"))


if __name__ == "__main__":
    main()
