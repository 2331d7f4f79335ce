#!/usr/bin/env bash
# Fetches Debian source packages through a private apt configuration: its own source
# list (the machine's own `deb` entries turned into `deb-src` ones, read at run time),
# its own state and cache folders. The machine's apt configuration and state are only
# read, never changed.
#
#   sources.sh DIR update            make DIR's private source list and read its indexes
#   sources.sh DIR version PACKAGE   the source version apt would fetch
#   sources.sh DIR fetch PACKAGE OUT fetch and unpack PACKAGE's source into OUT
set -euo pipefail

dir=$1 cmd=$2
mkdir -p "$dir/etc/sources.list.d" "$dir/etc/preferences.d" "$dir/state/lists/partial" "$dir/cache/archives/partial"

apt_private() {
  local tool=$1
  shift
  "$tool" -q \
    -o Dir::Etc::sourcelist="$dir/etc/sources.list" \
    -o Dir::Etc::sourceparts="$dir/etc/sources.list.d" \
    -o Dir::Etc::preferencesparts="$dir/etc/preferences.d" \
    -o Dir::State="$dir/state" \
    -o Dir::State::status=/var/lib/dpkg/status \
    -o Dir::Cache="$dir/cache" \
    -o Debug::NoLocking=true \
    "$@"
}

# The machine's `deb` entries, one-line and deb822 forms, as `deb-src` entries.
write_source_list() {
  local out=$dir/etc/sources.list.d/debian-src.sources
  : >"$dir/etc/sources.list"
  : >"$out.tmp"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI SUITE COMPONENTS...  ->  deb-src [options] URI SUITE COMPONENTS...
    sed -n -E 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f" >>"$dir/etc/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by blank lines; a stanza whose Types has "deb" gets "deb-src".
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         { keep = 0; out = ""
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             line = lines[i]
             if (line ~ /^#/) continue
             if (line ~ /^Types:/) {
               if (line ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
               line = "Types: deb-src"
             }
             if (line ~ /^Enabled:[[:space:]]*no/) keep = 0
             out = out line "\n"
           }
           if (keep) printf "%s\n", out }' "$f" >>"$out.tmp"
  done
  mv "$out.tmp" "$out"
  if ! grep -q . "$dir/etc/sources.list" && ! grep -q . "$out"; then
    echo "sources: the machine's apt sources name no deb entry to take deb-src entries from" >&2
    exit 1
  fi
}

case $cmd in
update)
  write_source_list
  apt_private apt-get update >"$dir/update.log" 2>&1 || { cat "$dir/update.log" >&2; exit 1; }
  ;;
version)
  # The candidate source version (the highest one the private indexes know).
  apt_private apt-cache showsrc --only-source "$3" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -1
  ;;
fetch)
  pkg=$3 out=$4
  work=$(mktemp -d "$dir/fetch.XXXXXX")
  if ! (cd "$work" && apt_private apt-get source --only-source "$pkg" >fetch.log 2>&1); then
    # Some packages' Debian part (an old-style .diff.gz) is not served while the upstream
    # tarball is: then the upstream source is used as it stands, once its checksum
    # matches the one in the package's description (.dsc).
    orig=$(find "$work" -maxdepth 1 -name '*.orig.tar.*' | head -1)
    dsc=$(find "$work" -maxdepth 1 -name '*.dsc' | head -1)
    if [ -z "$orig" ] || [ -z "$dsc" ]; then
      cat "$work/fetch.log" >&2
      rm -rf "$work"
      exit 1
    fi
    want=$(awk -v f="$(basename "$orig")" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == f { print $1 }' "$dsc")
    have=$(sha256sum "$orig" | cut -d' ' -f1)
    if [ -z "$want" ] || [ "$want" != "$have" ]; then
      echo "sources: $pkg: the upstream tarball does not match its description" >&2
      rm -rf "$work"
      exit 1
    fi
    echo "sources: $pkg: Debian's part is not served; using the upstream tarball $(basename "$orig")" >&2
    mkdir "$work/unpacked"
    tar -xf "$orig" -C "$work/unpacked"
    work_src=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$work_src" "$work/$(basename "$work_src")"
    rmdir "$work/unpacked" 2>/dev/null || rm -rf "$work/unpacked"
  fi
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  [ -n "$src" ] || { echo "sources: $pkg unpacked into no folder" >&2; exit 1; }
  rm -rf "$out"
  mkdir -p "$(dirname "$out")"
  mv "$src" "$out"
  rm -rf "$work"
  ;;
*)
  echo "sources: unknown command $cmd" >&2
  exit 2
  ;;
esac
