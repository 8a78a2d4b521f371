#!/usr/bin/env bash
# Installs the Debian packages that building or testing Quillon needs and
# that are not installed yet; does nothing when everything is there.
#
#   tools/install-deps.sh build   what building both programs and the data needs
#   tools/install-deps.sh test    that, plus what the whole test suite needs
#   tools/install-deps.sh --list  prints every package, for installing by hand
#   tools/install-deps.sh --help  prints this usage
#
# Runs apt-get through sudo unless it runs as root.
set -euo pipefail

build_packages=(
  g++ cmake python3 libgtest-dev   # compiler, build system, unit tests
  g++-multilib                     # the 32-bit program
)
test_packages=(
  gaviotatb libgaviotatb-dev               # an independent check of the bitbases
  xboard polyglot xvfb xauth phalanx       # complete games under real GUIs
  g++-mingw-w64 wine64                     # the Windows build and a session under wine
  dpkg-dev file                            # the Debian package (dpkg-shlibdeps) and its test
  clang lld binutils-aarch64-linux-gnu     # the 64-bit ARM build (Debian's GCC cross
  libstdc++-12-dev-arm64-cross qemu-user   #   compiler excludes g++-multilib) under qemu
)

usage() {
  echo "usage: $0 build|test|--list|--help"
  echo "  build   install what building both programs and the data needs"
  echo "  test    that, plus what the whole test suite needs"
  echo "  --list  print every package, for installing by hand"
}
usage_error() {
  echo "install-deps: $1" >&2
  usage >&2
  exit 2
}

[ $# -ge 1 ] || usage_error "missing argument"
[ $# -eq 1 ] || usage_error "too many arguments"
case "$1" in
  -h|--help) usage; exit 0 ;;
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  --list) echo "${build_packages[@]}" "${test_packages[@]}"; exit 0 ;;
  *) usage_error "unknown argument $1" ;;
esac

missing=()
for package in "${wanted[@]}"; do
  # Installed means dpkg says "install ok installed", not merely known.
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: no apt-get here; please install: ${missing[*]}" >&2
  exit 1
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and no sudo; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
echo "install-deps: done"
