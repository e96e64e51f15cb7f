#!/usr/bin/env bash
# The same sources give the same bytes: ./build.sh runs twice, one build after the other, in
# two copies of the sources whose paths differ in length, and every file of the two dist/
# folders (the plug-ins, the inspector, the texts and the zip) must be identical, byte for
# byte. Neither copy's path may appear in a built file. A copy holds the files git knows
# and the new ones it does not ignore (without git: everything but build/, dist/ and out/).
#
#   same_bytes.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

copy_sources() {
    mkdir -p "$1"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # A file deleted but not yet committed is still listed: skipped.
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$1"
    else
        tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./out \
            --exclude=./.git -cf - . | tar -xf - -C "$1"
    fi
}

# Builds the copy in $1, logging to $2; prints how long it took.
build_copy() {
    local started=$SECONDS
    if ! (cd "$1" && ./build.sh) >"$2" 2>&1 </dev/null; then
        echo "./build.sh failed in $1:"
        tail -n 30 "$2"
        exit 1
    fi
    echo "built in $1: $((SECONDS - started)) s"
}

rm -rf "$work"
first=$work/a/kelvora
second=$work/the-second-build-in-a-longer-folder/kelvora
copy_sources "$first"
copy_sources "$second"
build_copy "$first" "$work/first-build.log"
build_copy "$second" "$work/second-build.log"

files=$(cd "$first/dist" && ls)
if [ "$files" != "$(cd "$second/dist" && ls)" ]; then
    fail "the two builds wrote different files into dist/:" $files "and" $(ls "$second/dist")
fi
for name in $files; do
    if [ ! -f "$second/dist/$name" ]; then
        continue
    elif ! cmp -s "$first/dist/$name" "$second/dist/$name"; then
        fail "$name differs between the two builds: $(cmp -l "$first/dist/$name" \
            "$second/dist/$name" 2>/dev/null | wc -l) bytes, the first at offset" \
            "$(cmp "$first/dist/$name" "$second/dist/$name" | sed -n 's/.* byte \([0-9]*\).*/\1/p')"
    elif grep -q -a -F -e "$work" -e "$source_dir" "$first/dist/$name"; then
        fail "$name holds a build folder's path"
    else
        echo "ok   $name: the same $(stat -c %s "$first/dist/$name") bytes in both builds"
    fi
done

if [ $failures -eq 0 ]; then
    rm -rf "$work"
    exit 0
fi
echo "the two builds are kept in $work"
exit 1
