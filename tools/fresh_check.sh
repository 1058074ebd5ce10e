#!/usr/bin/env bash
# ./corvel fresh-check [--dir DIR] [--jobs N] [--keep]
#
# Proves that ./corvel sets itself up on a fresh minimal Debian 12: makes a minimal root with
# debootstrap (from the mirror of this machine's own apt configuration), clones this tree's
# current commit into it, and plays a new user's first steps there twice:
#   as root:          ./corvel test, then ./corvel play without a display;
#   as a normal user: ./corvel test, which must print the advice; the printed install command run
#                     as root (as the user would after typing root's password), then the command
#                     the advice says to run again, then ./corvel play without a display.
# Each stage prints PASS or FAIL and the log it wrote. Needs root (debootstrap, chroot, mounts)
# and the network to the Debian mirror. Everything lives under DIR (default build/fresh); the
# roots are removed after a run that passed and kept after one that failed (or with --keep).
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$repo/build/fresh"
jobs=4
keep=0
suite=bookworm
user=player

usage() {
  echo "usage: ./corvel fresh-check [--dir DIR] [--jobs N] [--keep]" >&2
  echo "  --dir DIR  where the roots and logs go (default build/fresh)" >&2
  echo "  --jobs N   compile and test jobs inside the roots (default 4)" >&2
  echo "  --keep     keep the roots after a run that passed" >&2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --dir) [ $# -ge 2 ] || { usage; exit 2; }; dir="$2"; shift 2 ;;
    --jobs) [ $# -ge 2 ] || { usage; exit 2; }; jobs="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "fresh-check: unknown option $1" >&2; usage; exit 2 ;;
  esac
done
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "fresh-check: --jobs takes a whole number above 0, not $jobs" >&2
  exit 2
fi

say() { echo "fresh-check: $*"; }
fail_setup() { say "$*"; exit 1; }

[ "$(id -u)" -eq 0 ] || fail_setup "needs root (debootstrap, chroot and mounts); run it as root"
command -v debootstrap >/dev/null || fail_setup "needs debootstrap (apt-get install debootstrap)"
command -v git >/dev/null || fail_setup "needs git to clone the tree"

mkdir -p "$dir" || fail_setup "cannot make $dir"
dir="$(cd "$dir" && pwd)"
logs="$dir/logs"
as_root="$dir/as-root"
as_user="$dir/as-user"

# The Debian archive of this machine's apt configuration: the first URI of a deb822 stanza of
# the main archive in debian.sources, or of a deb line in sources.list (security and updates
# suites are not the archive debootstrap starts from).
apt_mirror() {
  local sources=/etc/apt/sources.list.d/debian.sources list=/etc/apt/sources.list
  if [ -f "$sources" ]; then
    awk '
      function flush() { if (uri != "" && deb && main_suite && found == "") found = uri }
      /^[[:space:]]*$/ { flush(); uri = ""; deb = 0; main_suite = 0; next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i !~ /-(security|updates|backports)$/) main_suite = 1 }
      END { flush(); if (found != "") print found }
    ' "$sources"
  elif [ -f "$list" ]; then
    awk '$1 == "deb" {
      i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if ($(i + 1) !~ /-(security|updates|backports)$/) { print $i; exit }
    }' "$list"
  fi
}

# The mount points below a root, deepest first.
mounts_under() {
  awk -v r="$1" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Ends the processes a stage left running inside a root (a test's server, say): by their ids,
# those whose root folder is that root.
end_processes_in() {
  local r="$1" p pids=()
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$r" ] && pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] && return 0
  kill "${pids[@]}" 2>/dev/null
  sleep 1
  kill -9 "${pids[@]}" 2>/dev/null
  return 0
}

unmount_root() {
  local r="$1" m
  [ -d "$r" ] || return 0
  end_processes_in "$r"
  while read -r m; do
    [ -n "$m" ] && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done < <(mounts_under "$r")
}

# Removes a root, never while anything is still mounted below it (the host's /dev would go with
# it), and never across into another file system.
remove_root() {
  local r="$1"
  [ -e "$r" ] || return 0
  unmount_root "$r"
  if [ -n "$(mounts_under "$r")" ]; then
    say "$r still has mounts below it; left in place"
    return 1
  fi
  rm -rf --one-file-system "$r"
}

cleanup() {
  unmount_root "$as_root"
  unmount_root "$as_user"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_root() {
  local r="$1"
  mount -t proc proc "$r/proc" &&
    mount --bind /dev "$r/dev" &&
    mount --bind /dev/pts "$r/dev/pts" &&
    mount -t tmpfs -o mode=1777 shm "$r/dev/shm"
}

failed=0
started=$SECONDS
# stage NAME LOG COMMAND...: runs COMMAND with its output in LOG and prints the verdict.
stage() {
  local name="$1" log="$2"; shift 2
  local t0=$SECONDS
  printf 'fresh-check: %-44s ' "$name ..."
  if "$@" >"$log" 2>&1; then
    echo "PASS ($((SECONDS - t0)) s)"
    return 0
  fi
  echo "FAIL ($((SECONDS - t0)) s; log: $log)"
  failed=1
  return 1
}

finish() {
  local total=$((SECONDS - started))
  if [ $failed -eq 0 ]; then
    say "all stages passed in $((total / 60)) min $((total % 60)) s; logs in $logs"
    if [ $keep -eq 0 ]; then
      remove_root "$as_root"
      remove_root "$as_user"
    else
      say "roots kept: $as_root $as_user"
    fi
    exit 0
  fi
  say "FAILED after $((total / 60)) min $((total % 60)) s; logs in $logs; roots kept: $as_root $as_user"
  exit 1
}

# in_root ROOT USER COMMAND: runs the shell COMMAND inside ROOT as USER with a clean login-like
# environment: no display, no compiler cache, the job counts of this check.
in_root() {
  local r="$1" who="$2" command="$3" home=/root ids
  [ "$who" = root ] || home="/home/$who"
  ids="$(chroot "$r" id -u "$who"):$(chroot "$r" id -g "$who")" || return 1
  timeout --kill-after=30 5400 chroot --userspec="$ids" "$r" \
    env -i HOME="$home" USER="$who" LOGNAME="$who" SHELL=/bin/bash LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CMAKE_BUILD_PARALLEL_LEVEL="$jobs" \
    /bin/bash -c "$command" </dev/null
}

mirror="$(apt_mirror)"
[ -n "$mirror" ] || fail_setup "no Debian mirror found in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list"
commit="$(git -C "$repo" rev-parse HEAD)" || fail_setup "$repo is not a git tree"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "note: the tree has uncommitted changes; the check clones the commit $commit only"

say "commit $commit, Debian $suite from $mirror, $jobs jobs"
say "roots and logs in $dir"
for r in "$as_root" "$as_user"; do
  remove_root "$r" || fail_setup "cannot remove the old root $r"
done
rm -rf "$logs"
mkdir -p "$logs"

# 1. The minimal system, once, copied for the second user before anything is installed.
make_base() {
  debootstrap --variant=minbase "$suite" "$as_root" "$mirror" &&
    cp -a "$as_root" "$as_user"
}
stage "debootstrap a minimal Debian 12" "$logs/debootstrap.log" make_base || finish

# The apt configuration of a fresh install: this machine's own sources (the archive and its
# security and updates suites), where debootstrap wrote the archive alone.
prepare_root() {
  local r="$1" home="$2" who="$3"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    rm -f "$r/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/debian.sources "$r/etc/apt/sources.list.d/debian.sources"
  else
    cp /etc/apt/sources.list "$r/etc/apt/sources.list"
  fi
  cp -L /etc/resolv.conf "$r/etc/resolv.conf"
  if [ "$who" != root ]; then
    chroot "$r" useradd --create-home --shell /bin/bash "$who" || return 1
  fi
  git clone --quiet --no-hardlinks "$repo" "$r$home/corvel" &&
    git -C "$r$home/corvel" checkout --quiet --detach "$commit" &&
    chroot "$r" chown -R "$who:$who" "$home/corvel" &&
    mount_root "$r"
}
stage "clone the tree into both roots" "$logs/prepare.log" \
  eval 'prepare_root "$as_root" /root root && prepare_root "$as_user" "/home/$user" "$user"' || finish

# play without a display: one line saying so, exit 1, and nothing built (test built the game).
play_without_display() {
  local r="$1" who="$2" home="$3" log="$4" code=0
  in_root "$r" "$who" "cd $home/corvel && ./corvel play" >"$log" 2>&1 || code=$?
  cat "$log"
  echo "exit $code"
  [ $code -eq 1 ] || { echo "fresh-check: expected exit 1"; return 1; }
  grep -q "^corvelbus play: there is no display" "$log" ||
    { echo "fresh-check: the game did not say there is no display"; return 1; }
  grep -q "^ninja: no work to do" "$log" ||
    { echo "fresh-check: play built something after test had built the game"; return 1; }
}

# 2. Root: the packages installed by ./corvel itself, the whole suite, then play.
stage "root: ./corvel test -j$jobs" "$logs/root-test.log" \
  in_root "$as_root" root "cd /root/corvel && ./corvel test -j$jobs" || finish
stage "root: ./corvel play without a display" "$logs/root-play.log" \
  play_without_display "$as_root" root /root "$logs/root-play.out" || finish

# 3. A normal user: the advice, followed to the letter.
advice="$logs/user-advice.out"
user_first_run() {
  local code=0
  in_root "$as_user" "$user" "cd ~/corvel && ./corvel test -j$jobs" >"$advice" 2>&1 || code=$?
  cat "$advice"
  echo "exit $code"
  [ $code -ne 0 ] || { echo "fresh-check: ran without the packages"; return 1; }
  # No sudo in a minimal system: su first, with apt-get update and -y.
  grep -q '^  sudo ' "$advice" && { echo "fresh-check: offered sudo where there is none"; return 1; }
  grep -qE "^  su -c 'apt-get update && apt-get install -y [a-z0-9.+ -]+'\$" "$advice" ||
    { echo "fresh-check: no su -c line with apt-get update and -y"; return 1; }
  [ "$(tail -n 1 "$advice")" = "  ./corvel test -j$jobs" ] ||
    { echo "fresh-check: the advice does not end with the command to run again"; return 1; }
}
stage "user: ./corvel test prints the advice" "$logs/user-advice.log" user_first_run || finish

# The printed su line, typed by the user at a prompt (run by root, it asks for no password).
user_install() {
  local line
  line="$(grep -m 1 "^  su -c '" "$advice" | sed 's/^  //')"
  echo "\$ $line"
  in_root "$as_user" root "$line"
}
stage "user: the advice's su -c install command" "$logs/user-install.log" user_install || finish

user_again() {
  local line
  line="$(tail -n 1 "$advice" | sed 's/^  //')"
  echo "\$ $line"
  in_root "$as_user" "$user" "cd ~/corvel && $line"
}
stage "user: the advice's command again" "$logs/user-test.log" user_again || finish
stage "user: ./corvel play without a display" "$logs/user-play.log" \
  play_without_display "$as_user" "$user" "/home/$user" "$logs/user-play.out" || finish

finish
