# Shared by the build scripts: where the tree is and how to configure with ccache.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Parallel build and test jobs: JOBS=2 scripts/test keeps a shared machine usable.
jobs="${JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quorvel-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Each CI run builds in a fresh clone whose folder may differ; with debug info ccache would hash
# that folder into every key and never hit.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR-1}"
# Lets ccache keep sources compiled with the shared precompiled headers.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Every build, shipped, measured and tested alike, compiles with clang 16.
compiler=clang++-16
configure() {  # configure <build dir> <cmake args...>
  # Only when the folder has no build yet, the arguments changed or CMake ran since by another
  # hand: the build itself re-runs CMake when a CMakeLists.txt changes.
  local dir="$1"; shift
  local args="-DCMAKE_CXX_COMPILER=$compiler $*"
  if [ -f "$dir/build.ninja" ] && [ "$dir/configure-args.txt" -nt "$dir/CMakeCache.txt" ] \
      && [ "$(cat "$dir/configure-args.txt")" = "$args" ]; then
    return 0
  fi
  # A folder configured with another compiler starts over: CMake keeps a cache's compiler.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=.*$compiler" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER="$compiler" "$@"
  printf '%s' "$args" > "$dir/configure-args.txt"
}
