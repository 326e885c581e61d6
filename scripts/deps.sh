#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
#   scripts/deps.sh build   what building and installing the plug-in needs
#   scripts/deps.sh package that plus what making the Debian package needs: CPack tells
#                           binaries by file's answer (dpkg-shlibdeps comes with
#                           build-essential's dpkg-dev, dpkg-deb with dpkg itself)
#   scripts/deps.sh test    that plus what the tests need, lintian for the package check
#                           and PipeWire's daemon, tools and JACK library for the
#                           PipeWire tests
#   scripts/deps.sh check   that plus clang for the sanitizer and fuzzing builds, and
#                           llvm-symbolizer, without which reports have no function
#                           names and the leak suppressions match nothing
#   scripts/deps.sh GROUP cross
#                           GROUP's packages plus what the cross build for 64-bit ARM
#                           needs on an x86-64 machine (scripts/package.sh --arch arm64,
#                           scripts/test.sh arm64): Debian's cross compiler, qemu's user
#                           mode emulator, and the arm64 libraries the plug-in and its
#                           tests link, installed beside the machine's own (multiarch:
#                           the arm64 architecture is added to dpkg first). Only
#                           libraries and -dev packages that Debian marks co-installable
#                           (Multi-Arch: same) are named; before installing, apt-get -s
#                           must show that nothing would be removed, else it stops.
# As root it uses apt-get directly; otherwise sudo when it can run without a
# password; else it stops and names the missing packages.
set -euo pipefail

build_packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source lv2-dev dpf-source libjack-jackd2-dev libsndfile1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)
package_packages=(
    file
)
test_packages=(
    xvfb xauth fonts-dejavu-core libxtst-dev
    lilv-utils sordi liblilv-dev
    jackd2 i3-wm
    pipewire-bin pipewire-jack
    lintian
)
check_packages=(
    clang libclang-rt-14-dev
    llvm-14
)

# The cross build for arm64: the build machine's tools...
cross_packages=(
    crossbuild-essential-arm64 qemu-user-static
    liblilv-dev
)
# ...and the target's libraries, each Multi-Arch: same (co-installable with the
# machine's own): what the plug-in links (PNG, JPEG, zlib, ALSA, FreeType, whose
# pkg-config files JUCE's modules ask for), the LV2 headers' pkg-config file, and
# GoogleTest and lilv for the tests and the renderer. Their runtime libraries (and
# libc6:arm64, whose dynamic loader qemu starts the test programs with) come with them,
# but for the C++ runtime, which the cross compiler's own copy does not provide to
# programs run under qemu. The standalone program links arm64's libjack and libsndfile
# without their -dev packages, which need pkg-config:arm64, and that would replace the
# machine's own pkg-config; their headers are the same for every architecture.
arm64_packages=(
    libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64 libasound2-dev:arm64 libfreetype-dev:arm64
    lv2-dev:arm64 libgtest-dev:arm64 liblilv-dev:arm64
    libstdc++6:arm64
    libjack-jackd2-0:arm64 libsndfile1:arm64
)

group=${1:-build}
cross=false
if [[ ${2:-} == cross ]]; then
    cross=true
elif [[ -n ${2:-} ]]; then
    echo "usage: $0 [build|package|test|check] [cross]" >&2
    exit 2
fi
case "$group" in
    build) wanted=("${build_packages[@]}") ;;
    package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    check) wanted=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${check_packages[@]}") ;;
    *) echo "usage: $0 [build|package|test|check] [cross]" >&2; exit 2 ;;
esac
if [[ $cross == true ]]; then
    if [[ $(dpkg --print-architecture) != amd64 ]]; then
        echo "The arm64 cross build runs on x86-64 (amd64) machines; this one is $(dpkg --print-architecture)" >&2
        exit 1
    fi
    wanted+=("${cross_packages[@]}" "${arm64_packages[@]}")
fi

# Installed: a name with an architecture (NAME:arm64) in that one; a plain name in the
# machine's own or as an all-architecture package (with arm64 added, dpkg knows a
# co-installable package by its plain name in both).
native=$(dpkg --print-architecture)
installed() {
    if [[ $1 == *:* ]]; then
        [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]
    else
        dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null |
            grep -Eq "^($native|all) install ok installed$"
    fi
}
missing=()
for pkg in "${wanted[@]}"; do
    installed "$pkg" || missing+=("$pkg")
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
update=false
# A machine whose package lists were never fetched knows no packages yet.
compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null || update=true
# The arm64 libraries: dpkg takes packages of that architecture once it is added, and
# apt knows them after fetching that architecture's lists.
if [[ $cross == true ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${as_root[@]}" dpkg --add-architecture arm64
    update=true
fi
if [[ $cross == true ]] && ! compgen -G "/var/lib/apt/lists/*_binary-arm64_Packages*" >/dev/null; then
    update=true
fi
if [[ $update == true ]]; then
    "${as_root[@]}" apt-get update
fi
# Never at the price of another package: a multiarch install that would remove any
# (a library whose arm64 and amd64 versions cannot be had alike) stops here.
if [[ $cross == true ]]; then
    simulation=$(LC_ALL=C apt-get -s install --no-install-recommends "${missing[@]}")
    if grep -q '^Remv ' <<<"$simulation"; then
        echo "Installing ${missing[*]} would remove packages:" >&2
        grep '^Remv ' <<<"$simulation" >&2
        exit 1
    fi
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
