#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pastrel need.
# Runs apt-get through sudo for a user who is not root; installs only what is missing.
set -euo pipefail

# What building and running the Linux program needs, with the private X server, tray host
# and window manager that scripts/start.sh uses on a machine without a display.
run_packages=(
    cmake ninja-build g++ pkg-config libsqlite3-dev sqlite3
    qt6-base-dev qt6-multimedia-dev libxtst-dev libx11-dev libxi-dev libx11-xcb-dev
    libxkbcommon-x11-dev libxfixes-dev fonts-liberation
    libwayland-dev wayland-protocols libxkbcommon-dev qt6-wayland
    xvfb xauth xdotool trayer openbox x11-utils imagemagick
)
# What the tests add: test and benchmark libraries, sanitizers and fuzzers, a sound server,
# a session bus with the accessibility bus, GTK 3 windows that receive pastes and expansions,
# the Windows cross compilers and Wine, the packaging tools (with the AppStream validator),
# FUSE for a share that stops answering, and a headless Wayland session (sway with Xwayland,
# a native terminal, the command-line clipboard and typing tools).
test_packages=(
    googletest libbenchmark-dev pulseaudio xclip xterm
    dbus at-spi2-core python3-gi gir1.2-gtk-3.0
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    clang libclang-rt-14-dev
    wine wine32:i386 wine64
    nsis zip lintian dpkg-dev appstream
    fuse3 python3-fusepy
    sway foot wl-clipboard wtype xwayland
)

# install-deps.sh run: the program only; install-deps.sh (or "all"): everything.
packages=("${run_packages[@]}")
need_i386=0
if [ "${1:-all}" != run ]; then
    packages+=("${test_packages[@]}")
    need_i386=1
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if [ $need_i386 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    "${sudo_cmd[@]}" apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
