#!/usr/bin/env bash
# The build's version (cmake/version.cmake) in each kind of source tree: plain at a release tag, without git and
# inside some other work tree; 1.0.0+git<commit time>.<hash> between releases, ordered by commit time for dpkg
# and PEP 440 alike (apt upgrades a rebuilt package, a wheel sorts the same way) and written as PEP 440 writes
# it; a source archive's own version from its PKG-INFO. Each case is a scratch repository with fixed dates.
#
# usage: version_test.sh SOURCE_DIR
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

base=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$base" ] || { echo "no project(velmora VERSION ...) in $source/CMakeLists.txt" >&2; exit 1; }

tree() { # a source tree with what the version needs
  mkdir -p "$1/cmake"
  cp "$source/CMakeLists.txt" "$1/"
  cp "$source/cmake/version.cmake" "$1/cmake/"
}
version_of() { cmake -DSOURCE_DIR="$1" -P "$source/cmake/version.cmake"; }
commit() { # commit DIR DATE: a commit at that time (UTC), printing its hash
  GIT_COMMITTER_DATE="$2" GIT_AUTHOR_DATE="$2" git -C "$1" commit -q --allow-empty -m "at $2"
  git -C "$1" rev-parse HEAD
}
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
# PEP 440's reading and ordering, where Debian's python3-packaging is there.
pep440() { /usr/bin/python3 -c 'import sys, packaging.version' 2>/dev/null || return 2; /usr/bin/python3 -c '
import sys
from packaging.version import Version
a, b = Version(sys.argv[1]), Version(sys.argv[2])
sys.exit(0 if str(a) == sys.argv[1] and str(b) == sys.argv[2] and a < b else 1)' "$@"; }

repo=$work/repo
tree "$repo"
git -C "$repo" init -q -b main
git -C "$repo" add -A
first=$(GIT_COMMITTER_DATE=2026-12-18T09:00:00+01:00 GIT_AUTHOR_DATE=2026-12-18T09:00:00+01:00 \
  git -C "$repo" commit -q -m first && git -C "$repo" rev-parse HEAD)

# Between releases, before any tag: the commit's time in UTC and its hash.
v1=$(version_of "$repo")
expected="$base+git20261218080000.${first:0:7}"
[ "$v1" = "$expected" ] && ok "a commit without a tag: $v1" || fail "a commit without a tag: $v1, not $expected"

# At the release tag: the plain version; one commit later, the commit's version again.
git -C "$repo" tag "v$base"
v=$(version_of "$repo")
[ "$v" = "$base" ] && ok "at tag v$base: $v" || fail "at tag v$base: $v"
git -C "$repo" tag -d "v$base" >/dev/null
git -C "$repo" tag "$base"
v=$(version_of "$repo")
[ "$v" = "$base" ] && ok "at tag $base: $v" || fail "at tag $base: $v"
git -C "$repo" tag v0.9.0
v=$(version_of "$repo")
[ "$v" = "$base" ] && ok "another tag beside the release's changes nothing" || fail "with tag v0.9.0 too: $v"

# A later commit of the same day (one second later) is a newer version for dpkg and PEP 440, and so is the
# first commit after the release.
second=$(commit "$repo" 2026-12-18T08:00:01Z)
v2=$(version_of "$repo")
expected="$base+git20261218080001.${second:0:7}"
[ "$v2" = "$expected" ] && ok "a commit after the release: $v2" || fail "a commit after the release: $v2, not $expected"
for pair in "$base $v1" "$base $v2" "$v1 $v2"; do
  read -r older newer <<<"$pair"
  if dpkg --compare-versions "$newer" gt "$older"; then ok "dpkg: $newer > $older"; else fail "dpkg: $newer not > $older"; fi
  status=0
  pep440 "$older" "$newer" || status=$?
  case $status in
    0) ok "PEP 440: $newer > $older, both as written" ;;
    2) echo "skip: PEP 440 ordering (no python3-packaging)" ;;
    *) fail "PEP 440: $older < $newer does not hold, or a version is not as PEP 440 writes it" ;;
  esac
done

# A hash whose first seven characters are digits after a 0 would lose that 0 in PEP 440's form: it is taken
# longer until a letter shows. Commits at successive times until one has such a hash.
tree_id=$(git -C "$repo" rev-parse 'HEAD^{tree}')
found=""
for i in $(seq 1 20000); do
  c=$(GIT_COMMITTER_DATE="@$((1797580800 + i)) +0000" GIT_AUTHOR_DATE="@1797580800 +0000" \
    git -C "$repo" commit-tree "$tree_id" -p HEAD -m "try $i")
  if [[ $c =~ ^0[0-9]{6} ]]; then found=$c; break; fi
done
if [ -n "$found" ]; then
  git -C "$repo" update-ref refs/heads/main "$found"
  v=$(version_of "$repo")
  hash=${v##*.}
  if [[ $hash =~ [a-f] ]] && [[ $found == "$hash"* ]] && [[ ${hash%?} =~ ^0[0-9]+$ ]]; then
    ok "an all-digit hash with a leading 0 is taken to its first letter: $v"
  else
    fail "all-digit hash $found: $v"
  fi
  status=0
  pep440 "$base" "$v" || status=$?
  [ "$status" -ne 1 ] || fail "PEP 440 does not write $v as it is"
else
  fail "no commit with an all-digit hash after a 0 in 20000 tries"
fi

# Without git, inside another work tree, and a source archive with its PKG-INFO.
plain=$work/plain
tree "$plain"
v=$(version_of "$plain")
[ "$v" = "$base" ] && ok "without git: $v" || fail "without git: $v"
inner=$repo/sub/velmora
tree "$inner"
v=$(version_of "$inner")
[ "$v" = "$base" ] && ok "inside another project's work tree: $v" || fail "inside another work tree: $v"
for case in "velmora|$base+git20261218080000.abc1234|$base+git20261218080000.abc1234" \
  "velmora|$base|$base" "other|$base+git20261218080000.abc1234|$base" "velmora|9.9.9|$base" \
  "velmora|$base+git2026.ABC extra|$base"; do
  IFS='|' read -r name given expected <<<"$case"
  printf 'Metadata-Version: 2.1\nName: %s\nVersion: %s\n' "$name" "$given" >"$plain/PKG-INFO"
  v=$(version_of "$plain")
  [ "$v" = "$expected" ] && ok "source archive of $name $given: $v" || fail "source archive of $name $given: $v, not $expected"
done

[ "$failures" -eq 0 ]
