#!/usr/bin/env bash
# Tests scripts/source-archive.sh without the network: the source packages
# come from a cache filled here. A build naming no HEIF prefix fails and
# writes nothing; complete cached packages go into the archive with our tree
# and a SOURCE.txt naming them, and the paragraph for licences.txt names the
# archive; a cached file that no longer matches its .dsc is not used.
# Prints one line per case; exits non-zero when any case failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
export LF_CACHE=$dir/cache

# A build whose HEIF prefix records versions that no mirror has.
mkdir -p "$dir/build" "$dir/prefix"
echo "LF_WIN_HEIF_PREFIX:PATH=$dir/prefix" >"$dir/build/CMakeCache.txt"
printf '# built\nlibde265 0.0.1-lf1\ndav1d 9\nlibheif 0.0.2-lf1 (a note)\n' >"$dir/prefix/VERSIONS"

# cached PACKAGE VERSION: a source package in the cache, complete.
cached() {
  local kept=$LF_CACHE/sources/$1_$2
  mkdir -p "$kept"
  echo "upstream of $1" >"$kept/$1_${2%-*}.orig.tar.gz"
  printf 'Format: 3.0 (quilt)\nSource: %s\nChecksums-Sha256:\n %s %s %s_%s.orig.tar.gz\n' \
    "$1" "$(sha256sum <"$kept/$1_${2%-*}.orig.tar.gz" | cut -d' ' -f1)" 16 "$1" "${2%-*}" >"$kept/$1_$2.dsc"
}

# check NAME EXPECTED_STATUS EXPECTED_TEXT BUILD: the text in the output or
# in the archive's listing and SOURCE.txt.
check() {
  local name=$1 want_rc=$2 want=$3 out rc=0 seen
  out=$("$root/scripts/source-archive.sh" "$dir/out/src.tar.xz" 1.2.3 "$4" 2>&1) || rc=$?
  seen=$out
  if [ -f "$dir/out/src.tar.xz" ]; then
    seen+=$(tar -tJf "$dir/out/src.tar.xz"; tar -xJOf "$dir/out/src.tar.xz" lumaframer-1.2.3/SOURCE.txt)
  fi
  if [ "$rc" -eq "$want_rc" ] && grep -qF -- "$want" <<<"$seen" && { [ "$rc" -eq 0 ] || [ ! -e "$dir/out/src.tar.xz" ]; }; then
    echo "ok: $name"
  else
    echo "FAILED: $name (status $rc, expected $want_rc; wanted '$want')"
    sed 's/^/    /' <<<"$seen" | head -20
    failed=1
  fi
  rm -rf "$dir/out"
}

mkdir -p "$dir/bare"
check "a build without a HEIF prefix" 1 "names no HEIF prefix" "$dir/bare"

cached libde265 0.0.1-lf1
cached libheif 0.0.2-lf1
check "the libraries' packages go in" 0 "lumaframer-1.2.3/third-party/libheif_0.0.2.orig.tar.gz" "$dir/build"
check "with our own tree" 0 "lumaframer-1.2.3/scripts/licences.py" "$dir/build"
check "SOURCE.txt names them" 0 "  libheif 0.0.2-lf1" "$dir/build"
check "licences.txt's paragraph names the archive" 0 "  src.tar.xz" "$dir/build"

echo "changed" >>"$LF_CACHE/sources/libheif_0.0.2-lf1/libheif_0.0.2.orig.tar.gz"
check "a cached file changed since" 1 "could not download the source package libheif 0.0.2-lf1" "$dir/build"
exit $failed
