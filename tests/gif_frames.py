"""Decodes an animated GIF with Pillow, for the clip tests.

    gif_frames.py CLIP.gif OUTDIR [N ...]

Prints "frames COUNT", "size WIDTHxHEIGHT" and "delays D0 D1 ..." (in
centiseconds) and writes the pictures of frames N ... as Pillow shows them
(each drawn over the ones before) to OUTDIR/frame_N.ppm, 8-bit RGB.
"""

import sys

from PIL import Image


def main():
    path, out = sys.argv[1], sys.argv[2]
    wanted = {int(n) for n in sys.argv[3:]}
    with Image.open(path) as clip:
        if clip.format != "GIF":
            sys.exit(f"{path}: not a GIF ({clip.format})")
        delays = []
        for n in range(clip.n_frames):
            clip.seek(n)
            # Pillow gives the delay in milliseconds; the file holds centiseconds.
            delays.append(round(clip.info.get("duration", 0) / 10))
            if n in wanted:
                clip.convert("RGB").save(f"{out}/frame_{n}.ppm")
        print(f"frames {clip.n_frames}")
        print(f"size {clip.size[0]}x{clip.size[1]}")
        print("delays " + " ".join(str(d) for d in delays))


if __name__ == "__main__":
    main()
