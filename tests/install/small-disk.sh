#!/usr/bin/env bash
# A small file system of a fixed size for the tests of a full disk, which a Windows test under
# Wine reaches through drive Z:.
#   small-disk.sh mount FOLDER SIZE   mounts a tmpfs of SIZE (e.g. 2m) at FOLDER/disk; when this
#                                     user may not mount one (only root may), FOLDER/skip-reason
#                                     says so instead, and the tests skip
#   small-disk.sh unmount FOLDER
# Either way it ends with 0: a machine without the means is a skip, not a failure.
set -u

[ $# -ge 2 ] || { echo "usage: $0 mount FOLDER SIZE | unmount FOLDER" >&2; exit 2; }
folder=$2
disk=$folder/disk

case "$1" in
  mount)
    size=${3:?size}
    mountpoint -q "$disk" 2>/dev/null && umount "$disk"
    rm -rf "$folder"
    mkdir -p "$disk"
    if [ "$(id -u)" != 0 ]; then
      echo "a file system of a fixed size needs a mount, which only root may make (this is user $(id -un))" >"$folder/skip-reason"
    elif ! error=$(mount -t tmpfs -o "size=$size,mode=0777" orlvane-small-disk "$disk" 2>&1); then
      echo "mounting a tmpfs failed: $error" >"$folder/skip-reason"
    else
      echo "small-disk: $size at $disk"
    fi
    exit 0
    ;;
  unmount)
    if mountpoint -q "$disk" 2>/dev/null; then
      umount "$disk" || umount -l "$disk"
    fi
    rm -rf "$folder"
    exit 0
    ;;
  *)
    echo "usage: $0 mount FOLDER SIZE | unmount FOLDER" >&2
    exit 2
    ;;
esac
