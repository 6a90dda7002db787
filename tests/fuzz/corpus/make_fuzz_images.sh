#!/usr/bin/env bash
# Writes the seed corpora of fuzz_fat, fuzz_iso, fuzz_vfat and fuzz_isolong:
# tiny images made by mkfs.fat, mtools and genisoimage (a FAT12 volume, the
# same behind an MBR, an ISO 9660 volume with a subdirectory; for the long
# names a FAT12 volume with VFAT names, CD-ROMs with Rock Ridge (a name long
# enough for a continuation area) and with Joliet alone). Run from anywhere;
# --long-only writes the long-name seeds alone.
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
[ "${1:-}" = --long-only ] || cp fat12.img "$here/fuzz_fat/fat12.img"
{ head -c 446 /dev/zero
  printf '\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x50\x00\x00\x00'
  head -c 48 /dev/zero
  printf '\x55\xaa'
  cat fat12.img; } >mbr.img
[ "${1:-}" = --long-only ] || cp mbr.img "$here/fuzz_fat/mbr.img"
mkdir -p tree/SUB
cp a.txt tree/A.TXT
cp b.dat tree/SUB/B.DAT
genisoimage -quiet -no-pad -V SEED -o cd.iso tree
[ "${1:-}" = --long-only ] || cp cd.iso "$here/fuzz_iso/cd.iso"
mkdir -p "$here/fuzz_vfat" "$here/fuzz_isolong"
mkfs.fat --invariant -n SEED -r 16 -C vfat.img 40 >/dev/null
mcopy -i vfat.img a.txt "::/A long name.txt"
mmd -i vfat.img "::/Sub Directory"
mcopy -i vfat.img b.dat "::/Sub Directory/Kühl.dat"
mcopy -i vfat.img a.txt ::/lower.txt
cp vfat.img "$here/fuzz_vfat/vfat.img"
mkdir -p long/"Sub Directory"
cp a.txt long/"A long name.txt"
cp b.dat long/"Sub Directory/$(printf 'n%.0s' $(seq 180)).dat"
genisoimage -quiet -no-pad -R -V SEED -o rr.iso long
rm long/"Sub Directory"/*.dat
cp a.txt long/"Sub Directory/Café.txt"
genisoimage -quiet -no-pad -J -V SEED -o joliet.iso long
# From sector 16 on: the target puts the empty system area back.
for f in rr.iso joliet.iso; do tail -c +32769 "$f" >"$here/fuzz_isolong/$f"; done
