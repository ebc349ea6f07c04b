#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing Vellicor needs; does nothing when all is there.
set -euo pipefail
packages=(cmake g++ make qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev samba-common-bin nlohmann-json3-dev
          xvfb xauth imagemagick xdotool libgl1-mesa-dev
          pkexec polkitd samba smbclient libdtl-dev
          clang libfuzzer-14-dev libclang-rt-14-dev
          desktop-file-utils appstream scdoc lintian man-db groff-base dpkg-dev fakeroot file
          libxml2-utils dbus-daemon
          time acl lld
          ansible-core openssh-server openssh-client)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
