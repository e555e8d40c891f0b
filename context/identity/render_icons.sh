#!/usr/bin/env bash
# Renders the program's icons from the Quorvane logo of the page, on an opaque tile of the page's dark
# background (the window emblem must be opaque): the PNGs of the icon set and of the Windows icon
# group, the Windows icon file (PNG entries 32, 16, 24, 48, 64, 256 in that order) and the macOS icon file.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and python3. The outputs are committed; the build does not run this.
set -euo pipefail
cd "$(dirname "$0")"
logo=../../frontend/lib/quov-logo.svg
tile='#1a1920'
out=icons

for size in 16 24 32 48 64 128 256 512; do
  # The logo takes seven eighths of the tile, centred; PNG32 keeps the opaque images 8-bit RGBA.
  logo_size=$(( size * 7 / 8 ))
  rsvg-convert --width "$logo_size" --height "$logo_size" --format png "$logo" |
    convert -size "${size}x${size}" "xc:$tile" png:- -gravity center -composite -strip PNG32:"$out/${size}x${size}.png"
done
cp "$out/256x256.png" "$out/128x128@2x.png"

python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
def png(size):
    with open(f"{out}/{size}x{size}.png", "rb") as f:
        return f.read()

# Windows icon file: a directory of PNG images, one plane, 32 bits a pixel, no palette.
sizes = [32, 16, 24, 48, 64, 256]
images = [png(s) for s in sizes]
ico = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, data in zip(sizes, images):
    side = 0 if size == 256 else size
    ico += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(f"{out}/icon.ico", "wb") as f:
    f.write(ico + b"".join(images))

# macOS icon file: PNG entries by type code.
entries = [(b"icp4", 16), (b"icp5", 32), (b"ic07", 128), (b"ic08", 256), (b"ic09", 512)]
body = b"".join(code + struct.pack(">I", 8 + len(png(s))) + png(s) for code, s in entries)
with open(f"{out}/icon.icns", "wb") as f:
    f.write(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY
rm "$out/512x512.png"
