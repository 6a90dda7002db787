#!/usr/bin/env bash
# Writes the seed corpora of fuzz_fat and fuzz_iso: tiny images made by
# mkfs.fat, mtools and genisoimage (a FAT12 volume, the same behind an MBR,
# an ISO 9660 volume with a subdirectory). Run from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC MTOOLS_SKIP_CHECK=1
cd "$work"
printf 'hello, disk\n' >a.txt
head -c 3000 /dev/zero | tr '\0' 'x' >b.dat
mkfs.fat --invariant -n SEED -r 16 -C fat12.img 40 >/dev/null
mcopy -i fat12.img a.txt ::/A.TXT
mmd -i fat12.img ::/SUB
mcopy -i fat12.img b.dat ::/SUB/B.DAT
cp fat12.img "$here/fuzz_fat/fat12.img"
{ head -c 446 /dev/zero
  printf '\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x50\x00\x00\x00'
  head -c 48 /dev/zero
  printf '\x55\xaa'
  cat fat12.img; } >mbr.img
cp mbr.img "$here/fuzz_fat/mbr.img"
mkdir -p tree/SUB
cp a.txt tree/A.TXT
cp b.dat tree/SUB/B.DAT
genisoimage -quiet -no-pad -V SEED -o cd.iso tree
cp cd.iso "$here/fuzz_iso/cd.iso"
