# Sourced by the scripts that cross-compile Windows libraries from Debian's
# source packages into a cached prefix (scripts/win-heif-deps.sh). The caller
# sets `packages` (built in that order) and defines build_<package> for each
# (dots and dashes in the name become underscores), then calls
#
#   lf_win_setup <cache folder name> <files the key hashes...> -- "$@"
#   lf_win_build_all
#
# lf_win_setup reads `[--prefix-only] <x86_64|i686>`, works out the prefix
#   ${LF_CACHE:-$XDG_CACHE_HOME/lumaframer}/<cache folder name>/<arch>-<key>
# (the key changes with the source package versions, the compilers, the
# build tools and the contents of the files given, so a warm machine builds
# nothing), prints it and exits when it is complete (or with --prefix-only),
# and otherwise takes the prefix's lock and prepares a work folder. The
# prefix is printed on the last line of stdout; progress goes to stderr.
#
# scripts/win-deps.sh keeps its own copy of this logic: its cache key hashes
# its own text, so changing it would rebuild every machine's libraries.

lf_win_setup() {
  lf_name=$1; shift
  local hashed=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do hashed+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift

  prefix_only=0
  if [ "${1:-}" = "--prefix-only" ]; then prefix_only=1; shift; fi
  arch=${1:-}
  case "$arch" in
    x86_64) meson_cpu_family=x86_64 ;;
    i686) meson_cpu_family=x86 ;;
    *) echo "usage: $0 [--prefix-only] <x86_64|i686>" >&2; exit 2 ;;
  esac

  triple=$arch-w64-mingw32
  cc=$triple-gcc-posix
  cxx=$triple-g++-posix
  sysroot=/usr/$triple
  toolchain="$root/cmake/toolchain-mingw-$arch.cmake"
  jobs=${LF_JOBS:-$(nproc)}

  local tool
  for tool in "$cc" "$cxx" "$triple-ar" cmake ninja meson nasm pkg-config dpkg-source apt-get flock; do
    command -v "$tool" >/dev/null || die "$tool is missing; run scripts/install-deps.sh"
  done

  lf_read_versions
  local key
  key=$(
    {
      for p in "${packages[@]}"; do echo "$p $(newest "$p")"; done
      "$cc" -v 2>&1
      "$cxx" -v 2>&1
      dpkg-query -W -f '${Package} ${Version}\n' "mingw-w64-${arch/_/-}-dev" \
        mingw-w64-common nasm meson cmake 2>/dev/null || true
      cat "${hashed[@]}" "$toolchain" | sha256sum  # contents only: clones in other folders share the cache
    } | sha256sum | cut -c1-12
  )

  local cache=${LF_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumaframer}
  base="$cache/$lf_name"
  prefix="$base/$arch-$key"
  log_base="$base/$arch-$key"
  done_stamp="$prefix/.lf-complete"

  if [ -f "$done_stamp" ]; then echo "$prefix"; exit 0; fi
  if [ $prefix_only -eq 1 ]; then echo "$prefix"; exit 1; fi

  mkdir -p "$base"
  # One builder per prefix: a second run waits, then finds the work done.
  exec 9>"$log_base.lock"
  flock 9
  if [ -f "$done_stamp" ]; then echo "$prefix"; exit 0; fi

  work=$(mktemp -d "${TMPDIR:-/tmp}/lf-$lf_name.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/dl" "$work/src" "$work/build" "$work/logs" "$prefix/.lf-stamps"
  # apt downloads as its own user when it may write there.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work/dl"; fi

  cat >"$work/toolchain.cmake" <<EOF
include("$toolchain")
list(PREPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF

  cat >"$work/cross.meson" <<EOF
[binaries]
c = '$cc'
cpp = '$cxx'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkg-config = 'false'

[host_machine]
system = 'windows'
cpu_family = '$meson_cpu_family'
cpu = '$arch'
endian = 'little'
EOF

  say "building into $prefix (work folder $work)"
  started=$SECONDS
}

say() { echo "$lf_name($arch): $*" >&2; }
die() { say "error: $*"; exit 1; }

# --- Which source versions: every one apt knows, newest first ---------------------

declare -A versions=()   # package -> versions, newest first, space separated

lf_read_versions() {
  local p v w list out placed
  while read -r p v; do
    list=${versions[$p]:-}
    out=""
    placed=0
    for w in $list; do
      if [ $placed -eq 0 ] && dpkg --compare-versions "$v" gt "$w"; then out+="$v "; placed=1; fi
      out+="$w "
    done
    [ $placed -eq 1 ] || out+="$v "
    versions[$p]=$out
  done < <(apt-cache showsrc --only-source "${packages[@]}" 2>/dev/null |
             awk '/^Package: /{p=$2} /^Version: /{print p, $2}' | sort -u)
  for p in "${packages[@]}"; do
    [ -n "${versions[$p]:-}" ] ||
      die "apt knows no source package $p; run scripts/install-deps.sh (it enables deb-src)"
  done
}

newest() { local v=${versions[$1]}; echo "${v%% *}"; }

# --- Getting the sources ------------------------------------------------------------

declare -A used=()   # package -> the version built, with a note when needed

# Sha256 of a file as listed in a .dsc's Checksums-Sha256 field.
dsc_sha256() {
  awk -v f="$2" '/^Checksums-Sha256:/{s=1; next} /^[^ ]/{s=0} s && $3==f {print $1}' "$1"
}

# Unpacks package $1 into $work/src/$1 with Debian's changes applied. Tries
# every version apt knows, newest first (a mirror may lack the newest
# security update). When no version can be fetched whole but an upstream
# tarball and its .dsc were, the verified upstream tarball is used and the
# fact is recorded.
fetch_source() {
  local p=$1 v dsc orig sha
  for v in ${versions[$p]}; do
    if (cd "$work/dl" && apt-get source -qq --only-source --download-only "$p=$v") >>"$work/logs/$p.log" 2>&1; then
      dsc="$work/dl/${p}_${v#*:}.dsc"
      dpkg-source -x "$dsc" "$work/src/$p" >>"$work/logs/$p.log" 2>&1 ||
        die "dpkg-source could not unpack $dsc (see $work/logs/$p.log)"
      used[$p]=$v
      [ "$v" = "$(newest "$p")" ] || used[$p]+=" (newest $(newest "$p") not downloadable)"
      return 0
    fi
  done
  for v in ${versions[$p]}; do
    dsc="$work/dl/${p}_${v#*:}.dsc"
    [ -f "$dsc" ] || continue
    orig=$(awk '/^Checksums-Sha256:/{s=1; next} /^[^ ]/{s=0} s && $3 ~ /\.orig\.tar\./ {print $3}' "$dsc")
    [ -n "$orig" ] && [ -f "$work/dl/$orig" ] || continue
    sha=$(dsc_sha256 "$dsc" "$orig")
    echo "$sha  $work/dl/$orig" | sha256sum -c --quiet - >>"$work/logs/$p.log" 2>&1 || continue
    mkdir -p "$work/src/$p"
    tar xf "$work/dl/$orig" --strip-components=1 -C "$work/src/$p"
    used[$p]="$v (upstream $orig only: the Debian part was not downloadable)"
    say "warning: $p: Debian changes not downloadable, building the upstream tarball $orig"
    return 0
  done
  tail -20 "$work/logs/$p.log" >&2
  die "could not download the source package $p"
}

# --- Building -----------------------------------------------------------------------

cmake_configure() {
  local p=$1; shift
  cmake -S "$work/src/$p" -B "$work/build/$p" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
}

# Builds every package not built yet, then writes VERSIONS and the stamp that
# makes the prefix count as complete, and prints the prefix.
lf_win_build_all() {
  local p stamp t0 rc
  for p in "${packages[@]}"; do
    stamp="$prefix/.lf-stamps/$p"
    if [ -f "$stamp" ]; then
      used[$p]=$(cat "$stamp")
      say "$p ${used[$p]}: already built"
      continue
    fi
    t0=$SECONDS
    fetch_source "$p"
    say "$p ${used[$p]}: building"
    # Not as a condition: there bash would ignore set -e inside the subshell.
    set +e
    ( set -euo pipefail; "build_${p//[.-]/_}" ) >>"$work/logs/$p.log" 2>&1
    rc=$?
    set -e
    if [ $rc -ne 0 ]; then
      tail -40 "$work/logs/$p.log" >&2
      cp "$work/logs/$p.log" "$log_base.$p.failed.log"
      die "$p failed to build; full log in $log_base.$p.failed.log"
    fi
    echo "${used[$p]}" >"$stamp"
    say "$p: done in $((SECONDS - t0)) s"
  done

  {
    echo "# Source packages built into this prefix for $triple"
    for p in "${packages[@]}"; do echo "$p ${used[$p]}"; done
    echo "compiler: $("$cc" --version | head -1)"
  } >"$prefix/VERSIONS"
  # Written last: a prefix without it is never taken for a finished one.
  cp "$prefix/VERSIONS" "$done_stamp"
  say "done in $((SECONDS - started)) s"
  echo "$prefix"
}
