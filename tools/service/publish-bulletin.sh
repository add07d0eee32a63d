#!/bin/sh
# Rebuilds the bulletin of callers by location and publishes it whole, for the
# systemd units of /usr/share/doc/quorvex/examples/ (or by hand, with the
# variables of /etc/default/quorvex in the environment):
#
#   publish-bulletin                         rebuild now
#   publish-bulletin --when-changed=SECONDS  rebuild when the user file has
#       changed since the last bulletin made this way, at most once every
#       SECONDS: a start sooner than that waits until then
#
# quorvex writes NAME.NEW beside the bulletin NAME.EXT. Only a whole bulletin
# (24 lines, its title among them) from a run that ended with exit code 0
# replaces the bulletin, by a rename, so that a caller gets the old one or the
# new one whole. quorvex ends with exit code 0 also when it wrote nothing
# ("Could not open CONFIG File"), so the new file itself tells. Every failure
# leaves the bulletin as it was and ends with a code other than 0 (quorvex's
# own when it failed), which fails the unit.
#
# The environment: QUORVEX_BBS_DIR, the BBS directory (which holds
# CONFIG.SL2) on this machine, where quorvex runs, as a node does, so that a
# relative DataPath is taken from there; QUORVEX_BULLETIN, the bulletin's
# path on this machine; QUORVEX_DRIVE_X and whatever else quorvex reads, for
# quorvex, which is found on PATH. With --when-changed also
# QUORVEX_USER_FILE, the user file's path on this machine, and
# STATE_DIRECTORY (the unit's StateDirectory=), which keeps the time of the
# last rebuild and what the user file was then.
set -u
export LC_ALL=C
program=publish-bulletin

fail() {
  echo "$program: $*" >&2
  exit 1
}

usage() {
  echo "usage: $program [--when-changed=SECONDS]" >&2
  exit 2
}

hold_off=''
case $# in
  0) ;;
  1)
    case $1 in
      --when-changed=*[!0-9]* | --when-changed=) usage ;;
      --when-changed=*) hold_off=${1#*=} ;;
      *) usage ;;
    esac
    ;;
  *) usage ;;
esac

bbs=${QUORVEX_BBS_DIR:-}
[ -n "$bbs" ] || fail "QUORVEX_BBS_DIR is not set: the BBS directory (see /etc/default/quorvex)"
cd -- "$bbs" || fail "$bbs: cannot go there"
bulletin=${QUORVEX_BULLETIN:-}
case $bulletin in
  '') fail "QUORVEX_BULLETIN is not set: the bulletin's path (see /etc/default/quorvex)" ;;
  /*) ;;
  *) fail "$bulletin: the bulletin's path must start at /" ;;
esac
directory=${bulletin%/*}
name=${bulletin##*/}
[ -d "$directory/" ] || fail "$directory: no such directory"
new=$directory/${name%.*}.NEW
# quorvex takes its command line as DOS keeps it: cut at the first space and
# after 125 bytes, and so it would write to another file than this one.
case $bulletin in
  *[[:space:]]* | *'\'* | *'*'* | *'?'* | *'['*)
    fail "$bulletin: quorvex takes no path with spaces, backslashes or wildcards" ;;
esac
[ "${#new}" -le 125 ] || fail "$new: longer than the 125 bytes of a DOS command line"
case $name in
  '' | *.[Nn][Ee][Ww]) fail "$bulletin: not a name for a bulletin, which is written as NAME.NEW first" ;;
esac

# The rebuild itself, one at a time on this directory.
publish() {
  flock 9 || fail "$directory: cannot lock it"
  # Every run starts from no new file, so that none a failed run left behind
  # is ever published; quorvex would write into one of any case spelling.
  find "$directory" -maxdepth 1 -iname "${new##*/}" -exec rm -f -- {} + ||
    fail "$directory: cannot remove an old ${new##*/}"
  quorvex "$new"
  status=$?
  if [ "$status" -ne 0 ]; then
    rm -f -- "$new"
    echo "$program: quorvex ended with exit code $status; $bulletin is kept" >&2
    exit "$status"
  fi
  [ -f "$new" ] || fail "quorvex wrote no bulletin; $bulletin is kept"
  if [ "$(wc -l <"$new")" -ne 24 ] || ! grep -q 'CALLERS LISTED BY LOCATION' "$new"; then
    rm -f -- "$new"
    fail "$new is no whole bulletin; $bulletin is kept"
  fi
  # On the disk before its name, so that a crash leaves one or the other.
  sync -- "$new" && mv -f -- "$new" "$bulletin" && sync -- "$directory" ||
    fail "$new: cannot be moved over $bulletin"
}

# The user file as it is: device, inode, size and times.
user_file_state() {
  stat -L -c '%d %i %s %y %z' -- "$users" || fail "$users: cannot be looked at"
}

when_changed() {
  users=${QUORVEX_USER_FILE:-}
  state=${STATE_DIRECTORY:-}
  [ -n "$users" ] || fail "QUORVEX_USER_FILE is not set: the user file's path (see /etc/default/quorvex)"
  [ -n "$state" ] || fail "STATE_DIRECTORY is not set: the unit's StateDirectory="
  last_run=$state/last-run
  published=$state/published
  # Taken before the run, so that a change while quorvex reads is seen at the next start.
  seen=$(user_file_state) || exit
  if [ -f "$published" ] && [ "$(cat -- "$published")" = "$seen" ]; then
    exit 0
  fi
  if [ -e "$last_run" ]; then
    last=$(stat -c %Y -- "$last_run") || fail "$last_run: cannot be read"
    wait=$((last + hold_off - $(date +%s)))
    # A clock set back never makes a wait longer than one hold-off.
    [ "$wait" -le "$hold_off" ] || wait=$hold_off
    if [ "$wait" -gt 0 ]; then
      echo "$program: the last rebuild was less than $hold_off s ago; the next in $wait s" >&2
      sleep "$wait"
      seen=$(user_file_state) || exit
    fi
  fi
  touch -- "$last_run" || fail "$last_run: cannot be written"
  publish 9<"$directory" || exit
  printf '%s\n' "$seen" >"$published" || fail "$published: cannot be written"
}

if [ -z "$hold_off" ]; then
  publish 9<"$directory" || exit
else
  when_changed
fi
