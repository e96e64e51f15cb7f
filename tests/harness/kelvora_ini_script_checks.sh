#!/usr/bin/env bash
# ./kelvora-ini.sh runs the built dist/kelvora-ini.exe under Wine on this machine's way of
# running 32-bit code: a copy of the settings file on the desktop gets its warning with the
# folder as Wine names it, and the exit status is the inspector's; a path that does not
# exist is named before Wine starts.
#
#   kelvora_ini_script_checks.sh SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/expect.sh"
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/Desktop"
cp "$source_dir/camera_plugin/iii_kelvora.ini" "$work/Desktop/iii_kelvora.ini"

status=0
output=$("$source_dir/kelvora-ini.sh" "$work/Desktop/iii_kelvora.ini" 2>&1) || status=$?
expect "desktop copy: the warning, with the folder on drive Z:" "$output" \
    "^warning: there is no iii_kelvora.asi beside this file \(looked in Z:\\\\"
expect "desktop copy: exit status 1" "status $status" "^status 1$"

status=0
output=$("$source_dir/kelvora-ini.sh" "$work/no such file.ini" 2>&1) || status=$?
expect "missing path: named" "$output" "there is no file or folder '.*no such file.ini'"
expect "missing path: exit status 2" "status $status" "^status 2$"

[ "$failures" -eq 0 ]
