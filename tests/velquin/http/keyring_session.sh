#!/bin/sh
# Runs a program on a private session bus with a keyring unlocked by an empty password, in a
# home folder of its own that is removed afterwards; the program's exit status is kept.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" "$home/.local/share/keyrings"
# The keyring the unlock creates is the one secrets go to.
printf login > "$home/.local/share/keyrings/default"
chmod 700 "$home/run"
status=0
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
  dbus-run-session -- sh -c \
  'echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
   VQ_KEYRING_SESSION=1 "$@"' sh "$@" || status=$?
exit "$status"
