#!/usr/bin/env bash
# tools/web_deps.sh DIR: fetches and builds the libraries of the browser build into DIR
# (build/web-deps): SDL2 with its Emscripten backend (static), SQLite's amalgamation (made with
# tclsh from its source tree) and Dear ImGui's sources. The sources come from Debian's own source
# packages, through an apt configuration of our own under DIR whose deb-src entries are made from
# the machine's configured Debian sources, so nothing of the machine's apt setup changes. Each step
# leaves a stamp; a second run only checks the stamps.
set -euo pipefail

dir="$1"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
say() { echo "corvel web: $*" >&2; }

# --- the source packages -------------------------------------------------------------------------
apt_dir="$dir/apt"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
)

# The deb-src entries: every enabled Debian source of the machine, as a source entry.
make_source_entries() {
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -i debian |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$apt_dir/sources.list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qi debian "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
}

# source_tree PACKAGE: the unpacked source of PACKAGE under $dir/src (fetched once).
source_tree() {
  local pkg="$1" found
  found="$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*" 2>/dev/null | head -1)"
  if [ -z "$found" ]; then
    if [ ! -f "$apt_dir/updated" ]; then
      say "reading Debian's source lists (apt-get update, our own configuration under $apt_dir)"
      make_source_entries
      apt-get "${apt_opts[@]}" update -q >&2
      touch "$apt_dir/updated"
    fi
    say "fetching the source package $pkg (apt-get source)"
    mkdir -p "$dir/src"
    (cd "$dir/src" && apt-get "${apt_opts[@]}" source -q "$pkg" >&2)
    found="$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*" | head -1)"
    [ -n "$found" ] || { say "the source package $pkg did not unpack"; exit 1; }
  fi
  echo "$found"
}

# --- SDL2 for Emscripten -------------------------------------------------------------------------
sdl_src="$(source_tree libsdl2)"
if [ ! -f "$dir/stamps/sdl2" ]; then
  say "building SDL2 for Emscripten from $(basename "$sdl_src") (emcmake cmake, static)"
  rm -rf "$dir/sdl2-build"
  emcmake cmake -S "$sdl_src" -B "$dir/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$dir/prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF >/dev/null
  cmake --build "$dir/sdl2-build" >&2
  cmake --install "$dir/sdl2-build" >/dev/null
  mkdir -p "$dir/stamps" && touch "$dir/stamps/sdl2"
fi

# --- SQLite's amalgamation -----------------------------------------------------------------------
sqlite_src="$(source_tree sqlite3)"
if [ ! -f "$dir/stamps/sqlite3" ]; then
  say "making SQLite's amalgamation from $(basename "$sqlite_src") (configure, tclsh)"
  rm -rf "$dir/sqlite3-build"
  mkdir -p "$dir/sqlite3-build"
  (cd "$dir/sqlite3-build" && "$sqlite_src/configure" --disable-tcl >/dev/null &&
    make sqlite3.c >/dev/null)
  mkdir -p "$dir/sqlite3"
  cp "$dir/sqlite3-build/sqlite3.c" "$dir/sqlite3-build/sqlite3.h" "$dir/sqlite3/"
  mkdir -p "$dir/stamps" && touch "$dir/stamps/sqlite3"
fi

# --- Dear ImGui's sources ------------------------------------------------------------------------
imgui_src="$(source_tree imgui)"
if [ ! -f "$dir/stamps/imgui" ]; then
  say "taking Dear ImGui's sources from $(basename "$imgui_src")"
  rm -rf "$dir/imgui"
  mkdir -p "$dir/imgui/backends"
  cp "$imgui_src"/*.cpp "$imgui_src"/*.h "$dir/imgui/"
  cp "$imgui_src"/backends/imgui_impl_sdl*.{cpp,h} "$imgui_src"/backends/imgui_impl_opengl3*.{cpp,h} \
    "$dir/imgui/backends/"
  mkdir -p "$dir/stamps" && touch "$dir/stamps/imgui"
fi

# --- the header-only libraries -------------------------------------------------------------------
# Debian's headers of GLM, nlohmann-json, CLI11 and stb, each folder linked on its own, so em++
# sees them without seeing the machine's C library headers beside them.
mkdir -p "$dir/include"
for lib in glm nlohmann CLI stb; do
  [ -e "$dir/include/$lib" ] || ln -s "/usr/include/$lib" "$dir/include/$lib"
done
say "the libraries are ready in $dir"
