#!/usr/bin/env bash
# Tests lf_deb_src_list (scripts/apt-sources.sh) on apt source files written
# here: each case is a set of files and the deb-src list expected from them.
# Prints one line per case; exits non-zero when any case failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/apt-sources.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# check NAME EXPECTED_STATUS EXPECTED_OUTPUT FILE...
check() {
  local name=$1 want_rc=$2 want=$3 got rc=0
  shift 3
  got=$(lf_deb_src_list "$@") || rc=$?
  if [ "$rc" -eq "$want_rc" ] && [ "$got" = "$want" ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name (status $rc, expected $want_rc)"
    diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
    failed=1
  fi
}

# One-line lists: options, comments, a suite that has its deb-src already,
# an entry repeated in a second file, other architectures' lines.
cat >"$dir/a.list" <<'L'
# the main archive
deb [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://mirror-1.invalid/debian bookworm main contrib
deb http://mirror-1.invalid/debian bookworm-updates main contrib   # updates
deb-src http://mirror-1.invalid/debian bookworm-updates main contrib
#deb http://disabled.invalid/debian bookworm main
deb [ trusted=yes ] file:/srv/apt/local ./
L
cat >"$dir/b.list" <<'L'
deb [arch=amd64 signed-by=/usr/share/keyrings/one.gpg] http://mirror-1.invalid/debian bookworm main contrib
L
check "one-line lists" 0 "Types: deb-src
URIs: http://mirror-1.invalid/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/one.gpg

Types: deb-src
URIs: file:/srv/apt/local
Suites: ./" "$dir/a.list" "$dir/b.list" "$dir/missing.list"

# deb822: several URIs and suites, field names in any case, continued lines,
# a key written inline (copied as it stands), a stanza with its sources on,
# a disabled stanza.
cat >"$dir/c.sources" <<'S'
Types: deb
URIs: http://mirror-1.invalid/debian
 http://mirror-2.invalid/debian
Suites: bookworm
  bookworm-updates
Components: main
# a comment inside a stanza
signed-by: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://mirror-3.invalid/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://mirror-4.invalid/debian
Suites: bookworm
Components: main
Enabled: no
S
cat >"$dir/d.sources" <<'S'
Types: deb
URIs: http://mirror-5.invalid/extra
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBF0AAAE=
 -----END PGP PUBLIC KEY BLOCK-----
S
check "deb822 stanzas" 0 "Types: deb-src
URIs: http://mirror-1.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror-2.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

$(sed 's/^Types: deb$/Types: deb-src/' "$dir/d.sources")" "$dir/c.sources" "$dir/d.sources"

# Both formats together; every entry already has its sources.
cat >"$dir/e.list" <<'L'
deb-src http://mirror-1.invalid/debian bookworm main contrib
deb-src http://mirror-1.invalid/debian bookworm-updates main
deb-src [ trusted=yes ] file:/srv/apt/local ./
L
check "everything has its sources" 0 "" "$dir/a.list" "$dir/e.list"

# Nothing to go by: no file, only comments, only disabled stanzas.
printf '# nothing\n\n' >"$dir/empty.list"
check "no deb entry" 2 "" "$dir/empty.list" "$dir/missing.sources"
check "no file" 2 "" "$dir/missing.list"
sed -n '/^Types: deb$/,/^Enabled: no$/p' "$dir/c.sources" | tail -5 >"$dir/off.sources"
check "only a disabled stanza" 2 "" "$dir/off.sources"

exit $failed
