#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
#   scripts/deps.sh build   what building and installing the plug-in needs
#   scripts/deps.sh package that plus what making the Debian package needs: CPack tells
#                           binaries by file's answer (dpkg-shlibdeps comes with
#                           build-essential's dpkg-dev, dpkg-deb with dpkg itself)
#   scripts/deps.sh test    that plus what the tests need, lintian for the package check
#   scripts/deps.sh check   that plus clang for the sanitizer and fuzzing builds, and
#                           llvm-symbolizer, without which reports have no function
#                           names and the leak suppressions match nothing
# As root it uses apt-get directly; otherwise sudo when it can run without a
# password; else it stops and names the missing packages.
set -euo pipefail

build_packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source lv2-dev dpf-source libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)
package_packages=(
    file
)
test_packages=(
    xvfb xauth fonts-dejavu-core libxtst-dev
    lilv-utils sordi
    jackd2 i3-wm
    lintian
)
check_packages=(
    clang libclang-rt-14-dev
    llvm-14
)

case "${1:-build}" in
    build) wanted=("${build_packages[@]}") ;;
    package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    check) wanted=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${check_packages[@]}") ;;
    *) echo "usage: $0 [build|package|test|check]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$pkg")
done

((${#missing[@]} == 0)) && exit 0

if ((EUID == 0)); then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A machine whose package lists were never fetched knows no packages yet.
if ! compgen -G "/var/lib/apt/lists/*_Packages" >/dev/null; then
    "${as_root[@]}" apt-get update
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
