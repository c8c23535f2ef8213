#!/usr/bin/env bash
# scripts/check-format.sh on small trees made here, with a stand-in
# clang-format (a file holding "unformatted" is not laid out): inside and
# outside git, and on a tree with nothing to check, which must not pass.
# Usage: check-format-test.sh SCRIPTS-FOLDER
source "$(dirname "$0")/standins.sh"
export GIT_CEILING_DIRECTORIES="$work"  # no repository above the trees
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

# new_tree [PARENT]: an empty project folder holding only
# scripts/check-format.sh, in $work or in PARENT.
new_tree() {
    tree="$(mktemp -d "${1:-$work}/tree XXXXXX")"
    mkdir -p "$tree/scripts"
    cp "$scripts/check-format.sh" "$tree/scripts/"
}
put() {  # put PATH TEXT: a file of the tree
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "$2" >"$tree/$1"
}
run_check() {  # leaves $code, $out (stdout and stderr) and $checked (the files clang-format was asked about)
    new_path
    local asked="$work/asked"
    : >"$asked"
    standin clang-format '
for f; do :; done
echo "$f" >>"'"$asked"'"
case "$(<"$f")" in *unformatted*) exit 1 ;; esac'
    set +e
    out="$(cd "$work" && PATH="$run_path" "$bash_program" "$tree/scripts/check-format.sh" 2>&1)"
    code=$?
    set -e
    checked="$(sort "$asked" | sed "s|^$tree/||")"
}

# Nothing to check, outside git or in a repository that tracks no C++ file.
new_tree
run_check
if [ "$code" -eq 0 ]; then fail "an empty folder outside git passes: $out"; fi
new_tree
put notes.txt "no sources"
git -C "$tree" init -q && git -C "$tree" add notes.txt
run_check
if [ "$code" -eq 0 ]; then fail "a repository without C++ files passes: $out"; fi

# Outside git: the files on disk, less build and hidden folders.
new_tree
put main.cpp "int main() {}"
put "sub dir/b.h" "unformatted"
put build/gen.cpp "unformatted"
put build-asan/gen.h "unformatted"
put .hidden/x.cpp "unformatted"
run_check
expect_eq "outside git: exit" 1 "$code"
expect_eq "outside git: files checked" "main.cpp
sub dir/b.h" "$checked"
expect_contains "outside git: names the file" "not formatted: sub dir/b.h" "$out"
put "sub dir/b.h" "#pragma once"
run_check
expect_eq "outside git, laid out: exit" 0 "$code"
expect_contains "outside git, laid out: count" "2 files formatted" "$out"

# In git: the tracked files only.
new_tree
put a.cpp "int a;"
put untracked.cpp "unformatted"
git -C "$tree" init -q && git -C "$tree" add a.cpp
run_check
expect_eq "in git: exit" 0 "$code"
expect_eq "in git: files checked" "a.cpp" "$checked"

# A project that is not a repository but lies inside one (unpacked in a
# checkout, say): the enclosing repository does not track its files, so they
# are found on disk.
outer="$(mktemp -d "$work/outer XXXXXX")"
printf 'int outer;\n' >"$outer/outer.cpp"
git -C "$outer" init -q && git -C "$outer" add outer.cpp
new_tree "$outer"
put main.cpp "int main() {}"
put b.h "unformatted"
run_check
expect_eq "inside another repository: exit" 1 "$code"
expect_eq "inside another repository: files checked" "b.h
main.cpp" "$checked"
expect_contains "inside another repository: names the file" "not formatted: b.h" "$out"

finish
