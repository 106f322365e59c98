# Shared by run.sh and test.sh (set up the machine, then configure a preset once and build it)
# and by the scripts that cross-build the Windows libraries from Debian's source packages.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

setup_machine() {
  if [ "$(id -u)" -eq 0 ]; then
    bash scripts/setup.sh
  else
    sudo bash scripts/setup.sh
  fi
}

# build_preset <preset> [targets...]
build_preset() {
  local preset=$1; shift
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  if [ $# -gt 0 ]; then
    cmake --build "build/$preset" --parallel "$(nproc)" --target "$@"
  else
    cmake --build "build/$preset" --parallel "$(nproc)"
  fi
}

# The folder where the cross-built libraries are kept, shared by every build on this machine.
deps_cache() {
  echo "${ORLVANE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orlvane-deps}"
}

# fetch_debian_sources <package>...: the source of each package unpacked into the current
# folder, in the newest version that the archive still serves
fetch_debian_sources() {
  local pkg v
  for pkg in "$@"; do
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -rV); do
      if apt-get source -qq "$pkg=$v" >/dev/null 2>&1; then continue 2; fi
    done
    echo "$(basename "$0" .sh): cannot fetch the source of $pkg" >&2
    return 1
  done
}
