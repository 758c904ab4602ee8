#!/usr/bin/env python3
# Authoring script for the Vexo art: writes one SVG per image (per frame) and the manifest.
import math, os, random, sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
os.makedirs(OUT, exist_ok=True)

MANIFEST = []  # (name, number, w, h, xo, yo, frames)

# Shared palette. Tinted art sticks to the neutral ramp; outlines are the only darks.
WHITE = "#ffffff"
N0 = "#fbfcfd"
N1 = "#f1f3f6"
N2 = "#e2e6eb"
N3 = "#cdd3da"
N4 = "#aeb6c0"
N5 = "#8c96a2"
EDGE = "#6f7a87"
INK = "#2b323c"
SLATE = "#56616e"


def f(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"{d}{body}\n</svg>\n")


def write(name, number, w, h, xo, yo, frames):
    """frames: list of SVG texts (one per frame) or a single text."""
    if isinstance(frames, str):
        frames = [frames]
    if len(frames) == 1:
        open(os.path.join(OUT, name + ".svg"), "w").write(frames[0])
    else:
        for i, t in enumerate(frames):
            open(os.path.join(OUT, f"{name}_{i}.svg"), "w").write(t)
    MANIFEST.append((name, number, w, h, xo, yo, len(frames)))


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1, extra=""):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, *rest in stops for a in [rest[0] if rest else None])
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{extra}>{s}</linearGradient>'


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, extra=""):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, *rest in stops for a in [rest[0] if rest else None])
    fxy = (f' fx="{fx}"' if fx is not None else "") + (f' fy="{fy}"' if fy is not None else "")
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{fxy}{extra}>{s}</radialGradient>'


def wrap_copies(w, h, fn):
    """Draw fn(dx, dy) at the 9 wrap offsets so a tile repeats without seams."""
    return "".join(fn(dx, dy) for dx in (-w, 0, w) for dy in (-h, 0, h))


# ---------------------------------------------------------------- backgrounds

def bg_grid():
    body = f'<rect width="64" height="64" fill="#f5f7fa"/>'
    for i in range(4):
        c = "#c9d2dd" if i == 0 else "#e1e6ed"
        body += f'<rect x="{i*16}" y="0" width="1" height="64" fill="{c}"/>'
        body += f'<rect x="0" y="{i*16}" width="64" height="1" fill="{c}"/>'
    body += '<rect x="0" y="0" width="1" height="64" fill="#c9d2dd"/>'
    return svg(64, 64, body)


def blobs(w, h, base, spots, seed):
    """Soft colour fields: radial blobs wrapped across the edges."""
    defs = ""
    body = f'<rect width="{w}" height="{h}" fill="{base}"/>'
    for i, (x, y, r, c, a) in enumerate(spots):
        gid = f"b{seed}_{i}"
        defs += rad(gid, [(0, c, a), (0.55, c, a * 0.55), (1, c, 0)], extra=' gradientUnits="objectBoundingBox"')
        body += wrap_copies(w, h, lambda dx, dy: f'<circle cx="{f(x+dx)}" cy="{f(y+dy)}" r="{r}" fill="url(#{gid})"/>'
                            if -r < x + dx < w + r and -r < y + dy < h + r else "")
    return defs, body


def bg_perlmutt():
    spots = [(20, 24, 46, "#ffd9ec", 0.85), (92, 18, 40, "#d8f3ff", 0.9), (64, 70, 44, "#e4dcff", 0.85),
             (12, 104, 38, "#dcfff0", 0.85), (108, 96, 42, "#fff0d6", 0.8), (52, 122, 30, "#d6e8ff", 0.7)]
    defs, body = blobs(128, 128, "#f1f0f6", spots, 1)
    # fine nacre ripples
    defs += lin("sheen", [(0, WHITE, 0), (0.5, WHITE, 0.55), (1, WHITE, 0)], 0, 0, 32, 32,
                ' gradientUnits="userSpaceOnUse" spreadMethod="reflect"')
    body += '<rect width="128" height="128" fill="url(#sheen)" opacity="0.6"/>'
    return svg(128, 128, body, defs)


def bg_crate():
    rnd = random.Random(34)
    defs = lin("plank", [(0, "#d9a86a"), (0.5, "#cf9a5b"), (1, "#bd8547")])
    body = ""
    for row in range(4):
        y = row * 32
        body += f'<rect x="0" y="{y}" width="128" height="32" fill="url(#plank)"/>'
        # grain: gentle waves whose period divides the tile width
        for k in range(5):
            gy = y + 5 + k * 5.5 + rnd.uniform(-1, 1)
            amp = rnd.uniform(0.6, 1.6)
            ph = rnd.uniform(0, 6.28)
            pts = " ".join(f"{f(x)},{f(gy + amp*math.sin(ph + x*2*math.pi/64))}" for x in range(0, 129, 4))
            col = "#a86f36" if k % 2 else "#e6b97e"
            body += f'<polyline points="{pts}" fill="none" stroke="{col}" stroke-width="0.8" opacity="0.55"/>'
        # a knot per plank
        kx, ky = rnd.uniform(14, 114), y + rnd.uniform(11, 21)
        body += f'<ellipse cx="{f(kx)}" cy="{f(ky)}" rx="4" ry="2" fill="#9c6530" opacity="0.55"/>'
        body += f'<ellipse cx="{f(kx)}" cy="{f(ky)}" rx="6.5" ry="3.4" fill="none" stroke="#a86f36" stroke-width="0.8" opacity="0.5"/>'
        # seams: light top edge, dark gap at the bottom
        body += f'<rect x="0" y="{y}" width="128" height="1" fill="#efc996"/>'
        body += f'<rect x="0" y="{y+30}" width="128" height="1" fill="#9a6331"/>'
        body += f'<rect x="0" y="{y+31}" width="128" height="1" fill="#6e4219"/>'
        # butt joint, staggered
        jx = 32 + (row % 2) * 64
        body += f'<rect x="{jx}" y="{y}" width="1" height="31" fill="#7a4a1f"/>'
        body += f'<rect x="{jx+1}" y="{y}" width="1" height="31" fill="#e8bf89"/>'
        for nx in (jx - 5, jx + 6):
            body += f'<circle cx="{nx+0.5}" cy="{y+8.5}" r="1.6" fill="#5d3a1a"/><circle cx="{nx+0.1}" cy="{y+8.1}" r="0.6" fill="#c9a57a"/>'
            body += f'<circle cx="{nx+0.5}" cy="{y+22.5}" r="1.6" fill="#5d3a1a"/><circle cx="{nx+0.1}" cy="{y+22.1}" r="0.6" fill="#c9a57a"/>'
    return svg(128, 128, body, defs)


def bg_white():
    return svg(64, 64, '<rect width="64" height="64" fill="#ffffff"/>')


def bg_morvik_blocks():
    defs = lin("blk", [(0, "#eef1f8"), (1, "#dde2ee")])
    body = '<rect width="64" height="64" fill="#c9d0de"/>'
    for x in (0, 32):
        for y in (0, 32):
            body += (f'<rect x="{x+1}" y="{y+1}" width="30" height="30" rx="3" fill="url(#blk)"/>'
                     f'<path d="M{x+2} {y+29}V{y+4}a2 2 0 0 1 2-2H{x+29}" fill="none" stroke="#ffffff" stroke-width="1" opacity="0.9"/>'
                     f'<path d="M{x+4} {y+30.5}H{x+28}a2.5 2.5 0 0 0 2.5-2.5V{y+4}" fill="none" stroke="#b7bfcf" stroke-width="1"/>')
    return svg(64, 64, body, defs)


def bg_seide():
    defs = (lin("silk", [(0, "#f3e3e6"), (0.35, "#fbf2f3"), (0.5, "#ffffff"), (0.65, "#f6e8ea"), (1, "#ead3d8")],
                0, 0, 32, 32, ' gradientUnits="userSpaceOnUse" spreadMethod="reflect"')
            + lin("silk2", [(0, "#ffffff", 0), (0.5, "#ffffff", 0.35), (1, "#ffffff", 0)],
                  0, 128, 16, 112, ' gradientUnits="userSpaceOnUse" spreadMethod="reflect"'))
    body = '<rect width="128" height="128" fill="url(#silk)"/>'
    # faint weave
    for i in range(0, 128, 2):
        body += f'<rect x="0" y="{i}" width="128" height="1" fill="#d9bcc3" opacity="0.12"/>'
    return svg(128, 128, body, defs)


def bg_dots():  # sprite109: calm mint with a soft dot lattice
    body = '<rect width="64" height="64" fill="#e6f4ef"/>'
    for (x, y) in [(0, 0), (64, 0), (0, 64), (64, 64), (32, 32), (32, 0), (0, 32), (64, 32), (32, 64), (16, 16), (48, 16), (16, 48), (48, 48)]:
        big = (x % 32 == 0 and y % 32 == 0)
        r = 2.5 if big else 1.5
        body += f'<circle cx="{x}" cy="{y}" r="{r}" fill="#c4e3d8"/>'
    return svg(64, 64, body)


def bg_blurn(warm):
    if warm:
        spots = [(40, 50, 120, "#ffb38a", 0.9), (180, 40, 110, "#ffd98a", 0.85), (120, 150, 120, "#ff9fb0", 0.85),
                 (30, 200, 100, "#ffe3b0", 0.85), (210, 200, 110, "#ffc0a0", 0.8)]
        base = "#ffe9dc"
    else:
        spots = [(50, 40, 120, "#8fd8e8", 0.85), (190, 60, 110, "#a9b8ff", 0.85), (120, 160, 120, "#b8a6f0", 0.8),
                 (20, 210, 100, "#9ee6cf", 0.85), (220, 210, 110, "#8ec2f5", 0.8)]
        base = "#e0ecf7"
    defs, body = blobs(256, 256, base, spots, 2 if warm else 3)
    return svg(256, 256, body, defs)


def bg_textur_test():
    body = '<rect width="64" height="64" fill="#dadde1"/>'
    for x in range(8):
        for y in range(8):
            if (x + y) % 2 == 0:
                body += f'<rect x="{x*8}" y="{y*8}" width="8" height="8" fill="#e9ebee"/>'
    body += '<rect x="0" y="0" width="64" height="1" fill="#c3c8ce"/><rect x="0" y="0" width="1" height="64" fill="#c3c8ce"/>'
    body += '<rect x="31" y="28" width="2" height="8" fill="#c3c8ce"/><rect x="28" y="31" width="8" height="2" fill="#c3c8ce"/>'
    return svg(64, 64, body)


def bg_button_slider():
    defs = lin("knob", [(0, "#fafbfc"), (1, "#dfe3e8")]) + lin("groove", [(0, "#c2c9d1"), (1, "#e6e9ed")])
    body = '<rect width="64" height="64" fill="#e9ecf0"/>'
    body += '<rect x="0" y="28" width="64" height="8" fill="url(#groove)"/><rect x="0" y="28" width="64" height="1" fill="#aeb6c0"/><rect x="0" y="35" width="64" height="1" fill="#f7f8fa"/>'
    body += ('<rect x="20.5" y="14.5" width="23" height="35" rx="5" fill="url(#knob)" stroke="#9aa4af"/>'
             '<path d="M22 44V20a4 4 0 0 1 4-4h12" fill="none" stroke="#ffffff"/>')
    for gx in (27, 31, 35):
        body += f'<rect x="{gx}" y="24" width="2" height="16" rx="1" fill="#c3cad2"/><rect x="{gx}" y="24" width="1" height="16" fill="#9aa4af" opacity="0.6"/>'
    return svg(64, 64, body, defs)


def brushed(w, h, base, light, dark, seed, strength=0.35):
    rnd = random.Random(seed)
    body = f'<rect width="{w}" height="{h}" fill="{base}"/>'
    for y in range(h):
        c = light if rnd.random() < 0.5 else dark
        body += f'<rect x="0" y="{y}" width="{w}" height="1" fill="{c}" opacity="{f(rnd.uniform(0.05, strength))}"/>'
    return body


def bg_silverblue():
    defs = lin("sb", [(0, "#ffffff", 0), (0.5, "#ffffff", 0.4), (1, "#ffffff", 0)], 0, 0, 64, 0,
               ' gradientUnits="userSpaceOnUse" spreadMethod="reflect"')
    body = brushed(128, 128, "#b9c9da", "#e7eef6", "#93a8bf", 116, 0.4)
    body += '<rect width="128" height="128" fill="url(#sb)"/>'
    return svg(128, 128, body, defs)


def bg_tv():
    defs = ('<filter id="n" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">'
            '<feTurbulence type="fractalNoise" baseFrequency="0.5" numOctaves="2" seed="7" stitchTiles="stitch"/>'
            '<feColorMatrix values="0 0 0 0 0.8  0 0 0 0 1  0 0 0 0 0.9  0 0 0 0.45 0"/></filter>'
            + lin("roll", [(0, "#9fe0c0", 0), (0.5, "#9fe0c0", 0.12), (1, "#9fe0c0", 0)], 0, 0, 0, 1))
    body = '<rect width="128" height="128" fill="#26352f"/>'
    body += '<rect width="128" height="128" filter="url(#n)" opacity="0.5"/>'
    body += '<rect x="0" y="40" width="128" height="36" fill="url(#roll)"/>'
    for y in range(0, 128, 2):
        body += f'<rect x="0" y="{y+1}" width="128" height="1" fill="#0b1210" opacity="0.45"/>'
    return svg(128, 128, body, defs)


def bg_black_floor():
    defs = lin("bf", [(0, "#3a4049"), (1, "#2a2f36")], 0, 0, 1, 1)
    body = '<rect width="64" height="64" fill="#16191d"/>'
    for x in (0, 32):
        for y in (0, 32):
            body += (f'<rect x="{x+1}" y="{y+1}" width="30" height="30" rx="1.5" fill="url(#bf)"/>'
                     f'<rect x="{x+1}" y="{y+1}" width="30" height="1" fill="#4d545e"/>'
                     f'<rect x="{x+1}" y="{y+1}" width="1" height="30" fill="#454c55"/>')
    body += '<path d="M6 10l8 4M40 44l6 6M50 12l4-2" stroke="#444b55" stroke-width="0.8" fill="none" opacity="0.7"/>'
    return svg(64, 64, body, defs)


def metal_plate(rivets):
    defs = lin("mp", [(0, "#d9dee4"), (1, "#c1c8d0")])
    body = '<rect width="64" height="64" fill="url(#mp)"/>'
    rnd = random.Random(122)
    for y in range(64):
        body += f'<rect x="0" y="{y}" width="64" height="1" fill="{"#eef1f4" if rnd.random()<0.5 else "#a9b2bc"}" opacity="{f(rnd.uniform(0.05,0.3))}"/>'
    # panel seam on the tile edge
    body += '<rect x="0" y="0" width="64" height="1" fill="#f4f6f8"/><rect x="0" y="63" width="64" height="1" fill="#8e98a3"/>'
    body += '<rect x="0" y="0" width="1" height="64" fill="#f4f6f8"/><rect x="63" y="0" width="1" height="64" fill="#8e98a3"/>'
    if rivets:
        defs += rad("rv", [(0, "#ffffff"), (0.6, "#d5dbe1"), (1, "#8d97a2")], 0.35, 0.35, 0.65)
        for x, y in ((6, 6), (58, 6), (6, 58), (58, 58), (32, 6), (32, 58), (6, 32), (58, 32)):
            body += (f'<circle cx="{x+0.7}" cy="{y+0.9}" r="3" fill="#7e8893" opacity="0.55"/>'
                     f'<circle cx="{x}" cy="{y}" r="2.6" fill="url(#rv)"/>')
    return svg(64, 64, body, defs)


def bg_gras():
    rnd = random.Random(124)
    body = '<rect width="64" height="64" fill="#6fb64a"/>'
    cols = ["#5aa23a", "#7fc556", "#4d9132", "#8fd064", "#66ad43"]
    blades = []
    for _ in range(150):
        x, y = rnd.uniform(0, 64), rnd.uniform(0, 64)
        hgt = rnd.uniform(5, 10)
        lean = rnd.uniform(-3, 3)
        c = rnd.choice(cols)
        blades.append((x, y, hgt, lean, c))
    blades.sort(key=lambda b: b[1])
    for (x, y, hgt, lean, c) in blades:
        body += wrap_copies(64, 64, lambda dx, dy: (
            f'<path d="M{f(x+dx-1)} {f(y+dy)}Q{f(x+dx+lean*0.3)} {f(y+dy-hgt*0.6)} {f(x+dx+lean)} {f(y+dy-hgt)}Q{f(x+dx+lean*0.2+0.4)} {f(y+dy-hgt*0.5)} {f(x+dx+1)} {f(y+dy)}Z" fill="{c}"/>'
            if -12 < x + dx < 76 and -2 < y + dy < 76 else ""))
    return svg(64, 64, body)


def bg_back():  # warm sand with a soft diamond lattice
    body = '<rect width="64" height="64" fill="#f6efe3"/>'
    body += '<path d="M0 32L32 0L64 32L32 64Z" fill="none" stroke="#eadfcb" stroke-width="1.5"/>'
    body += '<path d="M0 0L0 0M32 0" stroke="none"/>'
    for (x, y) in ((0, 0), (64, 0), (0, 64), (64, 64), (32, 32)):
        body += f'<circle cx="{x}" cy="{y}" r="2" fill="#e6d9c2"/>'
    return svg(64, 64, body)


def bg_zop_back_1():  # pale blue with soft rounded tiles
    defs = lin("zb", [(0, "#e7f1fb"), (1, "#d7e6f5")])
    body = '<rect width="64" height="64" fill="#cbdcee"/>'
    body += '<rect x="2" y="2" width="60" height="60" rx="10" fill="url(#zb)"/>'
    body += '<path d="M3 52V12a9 9 0 0 1 9-9H52" fill="none" stroke="#f4f9fe" stroke-width="1"/>'
    body += '<circle cx="32" cy="32" r="10" fill="none" stroke="#d0e0f0" stroke-width="1.5"/>'
    return svg(64, 64, body, defs)


def bg_zop_block():
    defs = lin("zk", [(0, "#eceef1"), (1, "#d5d9de")])
    body = '<rect width="64" height="64" fill="#b5bcc5"/>'
    body += '<rect x="1" y="1" width="62" height="62" rx="2" fill="url(#zk)"/>'
    body += '<path d="M1.5 60V3.5a2 2 0 0 1 2-2H60" fill="none" stroke="#f8f9fa"/>'
    body += '<path d="M3.5 62.5H60.5a2 2 0 0 0 2-2V4" fill="none" stroke="#a4acb6"/>'
    body += '<rect x="10" y="10" width="44" height="44" rx="2" fill="none" stroke="#dfe2e6" stroke-width="1"/>'
    return svg(64, 64, body, defs)


def bg_zop_brick():
    defs = lin("zr", [(0, "#e9ebee"), (1, "#d3d7dc")])
    body = '<rect width="64" height="64" fill="#a9b0b9"/>'
    for row in range(4):
        y = row * 16
        off = 0 if row % 2 == 0 else -16
        for k in range(4):
            x = off + k * 32
            for xx in (x, x + 64) if x < 0 else (x,):
                body += (f'<rect x="{xx+1}" y="{y+1}" width="30" height="14" rx="1.5" fill="url(#zr)"/>'
                         f'<rect x="{xx+2}" y="{y+1}" width="28" height="1" fill="#f6f7f8"/>'
                         f'<rect x="{xx+2}" y="{y+14}" width="28" height="1" fill="#bcc2ca"/>')
    return svg(64, 64, body, defs)


def bg_skyclouds():
    rnd = random.Random(129)
    defs = lin("cl", [(0, "#ffffff"), (0.7, "#f3f8fd"), (1, "#d6e6f4")])
    body = '<rect width="256" height="256" fill="#8ec9ef"/>'
    clouds = [(40, 50, 1.0), (170, 30, 0.8), (110, 130, 1.2), (230, 170, 0.9), (30, 210, 0.85)]
    for (cx, cy, s) in clouds:
        parts = [(-22, 4, 14), (-8, -6, 17), (10, -3, 15), (24, 5, 11), (0, 8, 14), (-16, 9, 11), (16, 9, 11)]
        def cloud(dx, dy, cx=cx, cy=cy, s=s, parts=parts):
            x0, y0 = cx + dx, cy + dy
            if not (-60 < x0 < 316 and -40 < y0 < 296):
                return ""
            g = f'<g transform="translate({f(x0)} {f(y0)}) scale({s})">'
            g += "".join(f'<circle cx="{px}" cy="{py+3}" r="{r}" fill="#6fb1df" opacity="0.25"/>' for px, py, r in parts)
            g += '<g fill="url(#cl)">' + "".join(f'<circle cx="{px}" cy="{py}" r="{r}"/>' for px, py, r in parts) + "</g>"
            g += '<ellipse cx="-8" cy="-12" rx="9" ry="4" fill="#ffffff" opacity="0.8"/>'
            return g + "</g>"
        body += wrap_copies(256, 256, cloud)
    return svg(256, 256, body, defs)


def bg_dirt():
    rnd = random.Random(130)
    body = '<rect width="64" height="64" fill="#8a5d3b"/>'
    cols = ["#7a4f30", "#9c6c47", "#6e4529", "#a97a52"]
    for _ in range(40):
        x, y, r = rnd.uniform(0, 64), rnd.uniform(0, 64), rnd.uniform(2, 6)
        c = rnd.choice(cols)
        body += wrap_copies(64, 64, lambda dx, dy, x=x, y=y, r=r, c=c: f'<ellipse cx="{f(x+dx)}" cy="{f(y+dy)}" rx="{f(r)}" ry="{f(r*0.7)}" fill="{c}" opacity="0.7"/>'
                            if -8 < x + dx < 72 and -8 < y + dy < 72 else "")
    for _ in range(14):
        x, y, r = rnd.uniform(0, 64), rnd.uniform(0, 64), rnd.uniform(1.2, 2.4)
        body += wrap_copies(64, 64, lambda dx, dy, x=x, y=y, r=r: (
            f'<ellipse cx="{f(x+dx)}" cy="{f(y+dy+0.6)}" rx="{f(r)}" ry="{f(r*0.8)}" fill="#4f311b" opacity="0.6"/>'
            f'<ellipse cx="{f(x+dx)}" cy="{f(y+dy)}" rx="{f(r)}" ry="{f(r*0.8)}" fill="#b99a7e"/>'
            f'<ellipse cx="{f(x+dx-r*0.3)}" cy="{f(y+dy-r*0.3)}" rx="{f(r*0.4)}" ry="{f(r*0.3)}" fill="#ddc7b0"/>')
            if -4 < x + dx < 68 and -4 < y + dy < 68 else "")
    return svg(64, 64, body)


def bg_skyred():
    rnd = random.Random(131)
    # mirrored so the tile repeats vertically without a seam
    defs = lin("sr", [(0, "#b8324a"), (0.3, "#e8573f"), (0.5, "#f9935a"), (0.7, "#e8573f"), (1, "#b8324a")])
    body = '<rect width="256" height="256" fill="url(#sr)"/>'
    for _ in range(12):
        y = rnd.uniform(10, 246)
        x = rnd.uniform(0, 256)
        wdt = rnd.uniform(60, 140)
        hgt = rnd.uniform(3, 7)
        c = rnd.choice(["#ffc08a", "#ff9e7a", "#9e2a4a"])
        a = rnd.uniform(0.25, 0.5)
        body += wrap_copies(256, 256, lambda dx, dy, x=x, y=y, wdt=wdt, hgt=hgt, c=c, a=a: (
            f'<rect x="{f(x+dx)}" y="{f(y+dy)}" width="{f(wdt)}" height="{f(hgt)}" rx="{f(hgt/2)}" fill="{c}" opacity="{f(a)}"/>')
            if -wdt < x + dx < 256 and -10 < y + dy < 266 else "")
    return svg(256, 256, body, defs)


def bg_back1():  # soft lavender-grey with a gentle woven check
    body = '<rect width="64" height="64" fill="#eceaf3"/>'
    body += '<rect x="0" y="0" width="32" height="64" fill="#e6e3ef" opacity="0.6"/>'
    body += '<rect x="0" y="0" width="64" height="32" fill="#e6e3ef" opacity="0.6"/>'
    body += '<rect x="0" y="0" width="64" height="1" fill="#f8f7fb"/><rect x="0" y="0" width="1" height="64" fill="#f8f7fb"/>'
    return svg(64, 64, body)


# ---------------------------------------------------------------- bodies

def bevel_rect(w, h, inset, r, face_top=N0, face_bot=N2, gid="bv"):
    """Light bevelled block: outer rim shaded from the top-left, inner face with a soft gradient."""
    defs = (lin(gid + "o", [(0, WHITE), (0.4, N2), (1, N5)], 0, 0.2, 0.35, 1)
            + lin(gid + "f", [(0, face_top), (1, face_bot)]))
    body = (f'<rect x="0.5" y="0.5" width="{w-1}" height="{h-1}" rx="{r}" fill="url(#{gid}o)" stroke="{EDGE}"/>'
            f'<rect x="{inset}" y="{inset}" width="{w-2*inset}" height="{h-2*inset}" rx="{max(r-inset+1,1)}" fill="url(#{gid}f)"/>'
            f'<rect x="{inset}" y="{inset}" width="{w-2*inset}" height="{h-2*inset}" rx="{max(r-inset+1,1)}" fill="none" stroke="{N4}" stroke-width="0.6" opacity="0.7"/>')
    return defs, body


def brick():
    defs, body = bevel_rect(64, 32, 3, 4.5)
    defs += lin("gl", [(0, WHITE, 0.9), (1, WHITE, 0)])
    body += '<rect x="4" y="4" width="56" height="10" rx="2" fill="url(#gl)"/>'
    body += f'<path d="M1.5 27V5a3.5 3.5 0 0 1 3.5-3.5H59" fill="none" stroke="{WHITE}"/>'
    return svg(64, 32, body, defs)


def ice_brick():
    def octo(x0, y0, x1, y1, c):
        return f"M{x0+c} {y0}H{x1-c}L{x1} {y0+c}V{y1-c}L{x1-c} {y1}H{x0+c}L{x0} {y1-c}V{y0+c}Z"
    defs = (lin("io", [(0, WHITE), (0.55, "#e4f1fb"), (1, "#b9d3e8")], 0, 0, 1, 1)
            + lin("if", [(0, "#fbfdff"), (1, "#deecf7")]))
    body = f'<path d="{octo(0.5,0.5,63.5,31.5,7)}" fill="url(#io)" stroke="#6f8aa3"/>'
    body += f'<path d="{octo(4,4,60,28,5)}" fill="url(#if)"/>'
    body += f'<path d="{octo(4,4,60,28,5)}" fill="none" stroke="#b5cde2" stroke-width="0.7"/>'
    # facets and glints
    body += '<path d="M4 9L9 4M60 23L55 28" stroke="#ffffff" stroke-width="1"/>'
    body += '<path d="M14 26L26 6M20 26L30 9" stroke="#ffffff" stroke-width="2" opacity="0.85" stroke-linecap="round"/>'
    body += '<path d="M40 24L48 10" stroke="#ffffff" stroke-width="1.4" opacity="0.7" stroke-linecap="round"/>'
    body += '<path d="M44 26L52 13" stroke="#c7dcee" stroke-width="1" opacity="0.9" stroke-linecap="round"/>'
    body += f'<path d="M1.5 24V8L8 1.5H56" fill="none" stroke="#ffffff"/>'
    return svg(64, 32, body, defs)


def rivet(x, y, r=2.4, gid="rv"):
    return (f'<circle cx="{x+0.6}" cy="{y+0.8}" r="{r+0.3}" fill="{EDGE}" opacity="0.55"/>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="url(#{gid})"/>')


def metal_brick():
    defs, body = bevel_rect(64, 32, 2, 2.5, "#eef1f4", "#d3d8de", "mb")
    defs += rad("rv", [(0, WHITE), (0.55, N2), (1, N5)], 0.35, 0.3, 0.7)
    rnd = random.Random(5)
    for y in range(3, 29):
        body += f'<rect x="3" y="{y}" width="58" height="1" fill="{WHITE if rnd.random()<0.5 else N4}" opacity="{f(rnd.uniform(0.05,0.22))}"/>'
    body += f'<path d="M1.5 28V3a1.5 1.5 0 0 1 1.5-1.5H61" fill="none" stroke="{WHITE}"/>'
    for x, y in ((7, 7), (57, 7), (7, 25), (57, 25)):
        body += rivet(x, y)
    body += f'<rect x="14" y="15" width="36" height="2" rx="1" fill="{N4}" opacity="0.6"/><rect x="14" y="17" width="36" height="1" fill="{WHITE}" opacity="0.8"/>'
    return svg(64, 32, body, defs)


def metal_ring():
    defs = (lin("mr", [(0, WHITE), (0.45, N2), (1, N5)], 0, 0, 1, 1)
            + lin("mri", [(0, N5), (1, WHITE)], 0, 0, 1, 1))
    ring = "M16 1.5a14.5 14.5 0 1 0 0.01 0ZM16 8.5a7.5 7.5 0 1 1-0.01 0Z"
    body = (f'<path d="{ring}" fill="url(#mr)" fill-rule="evenodd" stroke="{EDGE}"/>'
            '<circle cx="16" cy="16" r="11" fill="none" stroke="url(#mri)" stroke-width="1.2" opacity="0.8"/>'
            f'<path d="M5.5 12A11 11 0 0 1 12 5.2" fill="none" stroke="{WHITE}" stroke-width="2" stroke-linecap="round"/>')
    return svg(32, 32, body, defs)


def ball(size, gid, rim=2.5):
    c = size / 2
    defs = (lin(gid + "o", [(0, WHITE), (0.5, N2), (1, N5)], 0, 0, 1, 1)
            + rad(gid + "f", [(0, WHITE), (0.7, N1), (1, N3)], 0.38, 0.34, 0.7))
    body = (f'<circle cx="{c}" cy="{c}" r="{c-0.5}" fill="url(#{gid}o)" stroke="{EDGE}"/>'
            f'<circle cx="{c}" cy="{c}" r="{c-0.5-rim}" fill="url(#{gid}f)"/>')
    return defs, body


def rolling_brick():
    defs, body = ball(32, "rb", 3)
    # brick seams wrapped round the ball so it reads as rolling
    body += ('<path d="M4 13.5Q16 10 28 13.5M4 19.5Q16 23 28 19.5" fill="none" stroke="#b9c1cb" stroke-width="1"/>'
             '<path d="M12 4.5V12M20 12.5V20.5M12 21V27.5" stroke="#b9c1cb" stroke-width="1"/>')
    body += '<ellipse cx="11" cy="9" rx="4.5" ry="2.6" fill="#ffffff" opacity="0.9" transform="rotate(-30 11 9)"/>'
    return svg(32, 32, body, defs)


def bubble():
    defs = rad("bu", [(0, WHITE, 0.0), (0.72, "#e6f6ff", 0.12), (0.9, "#f5e6ff", 0.45), (1, WHITE, 0.75)])
    defs += lin("bur", [(0, "#bfe9ff"), (0.5, "#ffffff"), (1, "#ffc9ec")], 0, 0, 1, 1)
    body = ('<circle cx="16" cy="16" r="15" fill="none" stroke="#7d97ad" stroke-width="1" opacity="0.45"/>'
            '<circle cx="16" cy="16" r="14.5" fill="url(#bu)"/>'
            '<circle cx="16" cy="16" r="14.5" fill="none" stroke="url(#bur)" stroke-width="1.2" opacity="0.9"/>'
            '<path d="M7 12.5A10 10 0 0 1 13 6.5" fill="none" stroke="#ffffff" stroke-width="2.6" stroke-linecap="round"/>'
            '<circle cx="8.2" cy="17.5" r="1.1" fill="#ffffff" opacity="0.9"/>'
            '<path d="M21 26A10 10 0 0 0 26.5 20.5" fill="none" stroke="#ffffff" stroke-width="1.2" stroke-linecap="round" opacity="0.7"/>')
    return svg(32, 32, body, defs)


def grab_action():
    defs, body = ball(32, "ga", 2.5)
    defs += rad("gd", [(0, "#8c96a2"), (1, "#4e5864")], 0.4, 0.35, 0.7)
    body += '<ellipse cx="11" cy="9" rx="4.5" ry="2.6" fill="#ffffff" opacity="0.9" transform="rotate(-30 11 9)"/>'
    body += f'<circle cx="16.4" cy="16.6" r="4" fill="{EDGE}" opacity="0.45"/>'
    body += '<circle cx="16" cy="16" r="3.6" fill="url(#gd)"/><circle cx="14.9" cy="14.9" r="1.1" fill="#ffffff" opacity="0.85"/>'
    return svg(32, 32, body, defs)


def solid_square():
    defs, body = bevel_rect(64, 64, 5, 6)
    defs += lin("sq", [(0, N2), (1, WHITE)], 0, 0, 1, 1)
    body += f'<path d="M1.5 58V7a5.5 5.5 0 0 1 5.5-5.5H57" fill="none" stroke="{WHITE}"/>'
    body += f'<rect x="14.5" y="14.5" width="35" height="35" rx="3" fill="url(#sq)" stroke="{N3}"/>'
    body += f'<path d="M15.5 47V18a2.5 2.5 0 0 1 2.5-2.5H46" fill="none" stroke="{N4}" opacity="0.6"/>'
    return svg(64, 64, body, defs)


def solid_round():
    defs, body = ball(64, "sr", 5)
    defs += lin("srr", [(0, N2), (1, WHITE)], 0, 0, 1, 1)
    body += f'<circle cx="32" cy="32" r="17.5" fill="url(#srr)" stroke="{N3}"/>'
    body += f'<path d="M16 24A17 17 0 0 1 25 15" fill="none" stroke="{WHITE}" stroke-width="2.5" stroke-linecap="round" opacity="0.9" transform="translate(-6 -6)"/>'
    return svg(64, 64, body, defs)


def tile():
    defs, body = bevel_rect(32, 32, 2, 2)
    body += f'<path d="M1.5 29V3a1.5 1.5 0 0 1 1.5-1.5H29" fill="none" stroke="{WHITE}"/>'
    body += f'<rect x="9" y="9" width="14" height="14" rx="1" fill="none" stroke="{N3}" stroke-width="1"/>'
    return svg(32, 32, body, defs)


HEART = "M16 28.5C14 26.6 2.5 19 2.5 10.6 2.5 6.4 5.7 3.5 9.4 3.5c2.8 0 5 1.6 6.6 4 1.6-2.4 3.8-4 6.6-4 3.7 0 6.9 2.9 6.9 7.1C29.5 19 18 26.6 16 28.5Z"


def herz():
    defs = lin("hz", [(0, "#ff8c9e"), (0.55, "#ef4a63"), (1, "#c5243f")], 0, 0, 0.6, 1)
    body = (f'<path d="{HEART}" fill="url(#hz)" stroke="#8f1a31" stroke-linejoin="round"/>'
            '<path d="M6 10.5C6 8 7.6 6.5 9.6 6.5" fill="none" stroke="#ffffff" stroke-width="2.2" stroke-linecap="round" opacity="0.85"/>'
            '<circle cx="6.6" cy="13.6" r="1" fill="#ffffff" opacity="0.7"/>')
    return svg(32, 32, body, defs)


def spike_tri(bx0, by0, bx1, by1, tx, ty):
    """A spike with a lit and a shaded half so it reads as a cone."""
    mx, my = (bx0 + bx1) / 2, (by0 + by1) / 2
    return (f'<path d="M{f(bx0)} {f(by0)}L{f(tx)} {f(ty)}L{f(mx)} {f(my)}Z" fill="#e3e8ee"/>'
            f'<path d="M{f(mx)} {f(my)}L{f(tx)} {f(ty)}L{f(bx1)} {f(by1)}Z" fill="#9ba6b2"/>'
            f'<path d="M{f(bx0)} {f(by0)}L{f(tx)} {f(ty)}L{f(bx1)} {f(by1)}" fill="none" stroke="#58636f" stroke-width="0.8" stroke-linejoin="round"/>')


def o_spikes():
    defs = lin("fr", [(0, "#d7dde4"), (1, "#8e99a5")], 0, 0, 1, 1)
    body = ""
    a, b = 13, 51  # inner band from a to b
    n = 5
    step = (b - a) / n
    for i in range(n):
        s0, s1 = a + i * step + 0.6, a + (i + 1) * step - 0.6
        m = (s0 + s1) / 2
        body += spike_tri(s0, a, s1, a, m, 1.5)          # top
        body += spike_tri(s1, b, s0, b, m, 62.5)         # bottom
        body += spike_tri(a, s1, a, s0, 1.5, m)          # left
        body += spike_tri(b, s0, b, s1, 62.5, m)         # right
    for (cx, cy, tx, ty) in ((a, a, 4, 4), (b, a, 60, 4), (a, b, 4, 60), (b, b, 60, 60)):
        dx, dy = (1 if cx == a else -1), (1 if cy == a else -1)
        body += spike_tri(cx + 3 * dx, cy, cx, cy + 3 * dy, tx, ty) if dx == dy else spike_tri(cx, cy + 3 * dy, cx + 3 * dx, cy, tx, ty)
    body += (f'<rect x="{a-1.5}" y="{a-1.5}" width="{b-a+3}" height="{b-a+3}" rx="3" fill="none" stroke="#58636f" stroke-width="6"/>'
             f'<rect x="{a-1.5}" y="{a-1.5}" width="{b-a+3}" height="{b-a+3}" rx="3" fill="none" stroke="url(#fr)" stroke-width="4"/>'
             f'<path d="M{a-2} {b-2}V{a}a2 2 0 0 1 2-2H{b-2}" fill="none" stroke="#f4f6f8" stroke-width="1"/>')
    for (x, y) in ((a - 1.5, a - 1.5), (b + 1.5, a - 1.5), (a - 1.5, b + 1.5), (b + 1.5, b + 1.5)):
        body += f'<circle cx="{x}" cy="{y}" r="1.3" fill="#f4f6f8"/><circle cx="{x+0.3}" cy="{y+0.3}" r="0.7" fill="#6b7683"/>'
    return svg(64, 64, body, defs)


def noclick():
    defs = ('<clipPath id="nc"><rect x="3" y="3" width="58" height="58" rx="6"/></clipPath>'
            + lin("ncg", [(0, WHITE, 0.22), (1, WHITE, 0.12)]))
    body = '<rect x="1" y="1" width="62" height="62" rx="8" fill="url(#ncg)"/>'
    hatch = "".join(f'<path d="M{x} 64L{x+64} 0" stroke="#ffffff" stroke-width="3.2"/>' for x in range(-64, 65, 9))
    body += f'<g clip-path="url(#nc)" opacity="0.55">{hatch}</g>'
    body += '<rect x="2" y="2" width="60" height="60" rx="7" fill="none" stroke="#ffffff" stroke-width="4" opacity="0.35"/>'
    body += '<rect x="1.5" y="1.5" width="61" height="61" rx="7.5" fill="none" stroke="#ffffff" stroke-width="1.6" opacity="0.95"/>'
    return svg(64, 64, body, defs)


def needle():
    defs = (lin("nd", [(0, "#8a949f"), (0.35, "#f4f6f8"), (0.6, "#c6ccd3"), (1, "#6d7783")], 0, 0, 1, 0)
            + rad("nh", [(0, WHITE), (0.6, N1), (1, N4)], 0.36, 0.32, 0.7))
    body = ('<path d="M6.4 12H9.6V50L8 63.2L6.4 50Z" fill="url(#nd)" stroke="#4f5a66" stroke-width="0.7" stroke-linejoin="round"/>'
            '<path d="M7.6 14V50" stroke="#ffffff" stroke-width="0.6" opacity="0.8"/>'
            f'<circle cx="8" cy="7.5" r="6.5" fill="url(#nh)" stroke="{EDGE}"/>'
            '<ellipse cx="6" cy="5.2" rx="2.3" ry="1.4" fill="#ffffff" transform="rotate(-30 6 5.2)"/>')
    # Drawn upright, then laid down with the tip to the right: at rotation 0 the needle points
    # along direction 0, so turned to its direction of motion it lies along its path.
    return svg(64, 16, f'<g transform="matrix(0 -1 1 0 0 16)">{body}</g>', defs)


def screw_head(size, slot_cross, gid):
    c = size / 2
    defs = (lin(gid + "o", [(0, WHITE), (0.5, N2), (1, N5)], 0, 0, 1, 1)
            + rad(gid + "f", [(0, WHITE), (0.75, N1), (1, N3)], 0.38, 0.34, 0.7))
    r = c - 0.5
    body = (f'<circle cx="{c}" cy="{c}" r="{r}" fill="url(#{gid}o)" stroke="{EDGE}"/>'
            f'<circle cx="{c}" cy="{c}" r="{r - size/12}" fill="url(#{gid}f)"/>')
    L = r * 0.55
    wdt = max(size / 10, 1.6)
    if slot_cross:
        body += (f'<g transform="rotate(20 {c} {c})">'
                 f'<rect x="{f(c-L)}" y="{f(c-wdt/2)}" width="{f(2*L)}" height="{f(wdt)}" rx="{f(wdt/3)}" fill="{SLATE}"/>'
                 f'<rect x="{f(c-wdt/2)}" y="{f(c-L)}" width="{f(wdt)}" height="{f(2*L)}" rx="{f(wdt/3)}" fill="{SLATE}"/>'
                 f'<rect x="{f(c-L)}" y="{f(c+wdt/2-0.6)}" width="{f(2*L)}" height="0.6" fill="{WHITE}" opacity="0.8"/>'
                 "</g>")
    else:
        body += (f'<g transform="rotate(-35 {c} {c})">'
                 f'<rect x="{f(c-L)}" y="{f(c-wdt/2)}" width="{f(2*L)}" height="{f(wdt)}" rx="{f(wdt/3)}" fill="{SLATE}"/>'
                 "</g>")
    return defs, body


def screw_tool():
    defs, body = screw_head(32, True, "st")
    body += '<ellipse cx="10" cy="8.5" rx="3.5" ry="1.8" fill="#ffffff" opacity="0.9" transform="rotate(-35 10 8.5)"/>'
    return svg(32, 32, body, defs)


def screw_fix():
    defs, body = screw_head(16, False, "sf")
    return svg(16, 16, body, defs)


def gear_path(cx, cy, teeth, ro, ri, frac=0.5):
    pts = []
    for i in range(teeth):
        a0 = 2 * math.pi * i / teeth
        da = 2 * math.pi / teeth
        # root, rising flank, tip, falling flank
        for (a, r) in ((a0, ri), (a0 + da * 0.12, ro), (a0 + da * (0.12 + frac * 0.72), ro), (a0 + da * 0.84 * 1.0, ri)):
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + "L".join(f"{f(x)} {f(y)}" for x, y in pts) + "Z"


def gears():
    defs = (lin("gr", [(0, WHITE), (0.5, N2), (1, N4)], 0, 0, 1, 1)
            + lin("grf", [(0, N0), (1, N2)], 0, 0, 1, 1)
            + lin("grh", [(0, N4), (1, WHITE)], 0, 0, 1, 1))
    body = f'<path d="{gear_path(32, 32, 12, 31, 25.5, 0.6)}" fill="url(#gr)" stroke="{EDGE}" stroke-linejoin="round"/>'
    body += f'<circle cx="32" cy="32" r="21" fill="url(#grf)" stroke="{N4}" stroke-width="0.8"/>'
    # lightening holes
    for k in range(5):
        a = 2 * math.pi * k / 5 - math.pi / 2
        x, y = 32 + 13 * math.cos(a), 32 + 13 * math.sin(a)
        body += f'<circle cx="{f(x)}" cy="{f(y)}" r="4.2" fill="url(#grh)" stroke="{EDGE}" stroke-width="0.8"/>'
    body += f'<circle cx="32" cy="32" r="7" fill="url(#gr)" stroke="{EDGE}"/>'
    body += f'<circle cx="32" cy="32" r="3" fill="{SLATE}"/><circle cx="31.2" cy="31.2" r="1" fill="{WHITE}" opacity="0.7"/>'
    return svg(64, 64, body, defs)


def gravity():
    defs, body = ball(48, "gv", 3.5)
    defs += lin("ar", [(0, "#7b8795"), (1, "#47525f")])
    arrow = "M20 9H28V26H35L24 39L13 26H20Z"
    body += f'<path d="{arrow}" fill="{WHITE}" opacity="0.9" transform="translate(0.8 1)"/>'
    body += f'<path d="{arrow}" fill="url(#ar)" stroke="#3a434e" stroke-width="0.8" stroke-linejoin="round"/>'
    body += '<path d="M21 10.5V27" stroke="#ffffff" stroke-width="1" opacity="0.35"/>'
    body += '<ellipse cx="15" cy="12" rx="5" ry="2.6" fill="#ffffff" opacity="0.85" transform="rotate(-40 15 12)"/>'
    return svg(48, 48, body, defs)


def padlock(w, h, gid, sx, sy, s):
    """Padlock at offset (sx, sy), scale s, designed on a 24-unit box."""
    defs = (lin(gid + "b", [(0, WHITE), (0.5, N1), (1, N4)], 0, 0, 0.6, 1)
            + lin(gid + "s", [(0, N1), (1, N5)], 0, 0, 1, 0))
    g = (f'<g transform="translate({sx} {sy}) scale({s})">'
         f'<path d="M7 11V7.5a5 5 0 0 1 10 0V11" fill="none" stroke="{EDGE}" stroke-width="4.4"/>'
         f'<path d="M7 11V7.5a5 5 0 0 1 10 0V11" fill="none" stroke="url(#{gid}s)" stroke-width="2.6"/>'
         f'<rect x="3.5" y="10.5" width="17" height="12" rx="2.5" fill="url(#{gid}b)" stroke="{EDGE}"/>'
         f'<path d="M5 19.5V13a1.5 1.5 0 0 1 1.5-1.5H18" fill="none" stroke="{WHITE}" stroke-width="0.9"/>'
         f'<circle cx="12" cy="15.2" r="2" fill="{SLATE}"/><path d="M11.1 15.5H12.9L13.4 19.6H10.6Z" fill="{SLATE}"/>'
         "</g>")
    return defs, g


def o_lock():
    defs, g = padlock(32, 32, "lk", 1.5, 0.5, 1.2)
    return svg(32, 32, g, defs)


def o_lock_key():
    defs = lin("ky", [(0, WHITE), (0.5, N1), (1, N4)], 0, 0, 1, 1)
    key = ("M4 11.5a7.5 7.5 0 0 1 14.2-3.4H29.5V12.5H27V15.5H24V12.5H22V15.5H19.4"
           "a7.5 7.5 0 0 1-15.4-4Z")
    body = (f'<g transform="translate(0 4) rotate(0)">'
            f'<path d="{key}" fill="url(#ky)" stroke="{EDGE}" stroke-linejoin="round"/>'
            f'<circle cx="10.5" cy="11.5" r="2.8" fill="none" stroke="{EDGE}"/>'
            f'<path d="M6 9a5 5 0 0 1 4-3.2" fill="none" stroke="{WHITE}" stroke-width="1.4" stroke-linecap="round"/>'
            f'<path d="M19 9.5H29" stroke="{WHITE}" stroke-width="0.9"/>'
            "</g>")
    return svg(32, 32, body, defs)


def vexo_spikes():
    defs = lin("vb", [(0, "#dfe4ea"), (1, "#8a95a1")])
    body = ""
    n = 8
    for i in range(n):
        x0, x1 = i * 8 + 0.5, i * 8 + 7.5
        body += spike_tri(x0, 11, x1, 11, (x0 + x1) / 2, 1)
    body += f'<rect x="0.5" y="10.5" width="63" height="5" rx="1.5" fill="url(#vb)" stroke="#58636f"/>'
    body += '<rect x="2" y="11.5" width="60" height="1" fill="#f6f8fa"/>'
    return svg(64, 16, body, defs)


def create_brick():
    defs = (lin("cbo", [(0, WHITE), (0.5, N2), (1, N4)], 0, 0, 1, 1)
            + lin("cbi", [(0, N5), (0.35, N3), (1, N2)]))
    # a hopper narrowing into a chute, with a brick waiting inside
    body = (f'<path d="M2.5 4.5a2 2 0 0 1 2-2h55a2 2 0 0 1 2 2V22L47 36V61.5H17V36L2.5 22Z" fill="url(#cbo)" stroke="{EDGE}" stroke-linejoin="round"/>'
            f'<path d="M9 8.5H55V19.5L41 32V61.5H23V32L9 19.5Z" fill="url(#cbi)" stroke="{N5}" stroke-linejoin="round"/>'
            f'<path d="M3.5 21V4.5a1 1 0 0 1 1-1H59.5" fill="none" stroke="{WHITE}"/>')
    # the waiting brick
    body += (f'<rect x="24.5" y="40.5" width="15" height="8" rx="1.5" fill="{N0}" stroke="{EDGE}" stroke-width="0.8"/>'
             f'<rect x="24.5" y="50.5" width="15" height="8" rx="1.5" fill="{N1}" stroke="{EDGE}" stroke-width="0.8"/>'
             f'<rect x="26" y="41.5" width="12" height="2" fill="{WHITE}"/>')
    # down arrow on the hopper face
    body += f'<path d="M28 12H36V18H40.5L32 26.5L23.5 18H28Z" fill="{SLATE}" opacity="0.85"/>'
    body += f'<rect x="17" y="59" width="30" height="2.5" fill="{N5}"/>'
    return svg(64, 64, body, defs)


def stick(gid, rod):
    """A rod across a 64x12 image with a round pin at each end, where the stick joins."""
    defs = (lin(gid + "r", rod)
            + rad(gid + "p", [(0, WHITE), (0.6, N1), (1, N4)], 0.36, 0.32, 0.7))
    body = (f'<rect x="4" y="3.5" width="56" height="5" rx="2.5" fill="url(#{gid}r)" stroke="{EDGE}" stroke-width="0.8"/>'
            '<path d="M7 4.8H57" stroke="#ffffff" stroke-width="0.8" opacity="0.7"/>')
    for cx in (6, 58):
        body += (f'<circle cx="{cx}" cy="6" r="5.3" fill="url(#{gid}p)" stroke="{EDGE}"/>'
                 f'<circle cx="{cx}" cy="6" r="1.6" fill="{SLATE}"/>')
    return svg(64, 12, body, defs)


def link_joint():
    return stick("lj", [(0, N1), (0.5, N3), (1, N5)])


def mover_connector():
    # a warmer rod than the link stick: it ties bodies to a mover, it does not join them
    return stick("mc", [(0, "#f6e7c8"), (0.5, "#e0bf7e"), (1, "#a8834a")])


def mover():
    defs, body = ball(48, "mv", 3)
    # a loop with an arrowhead: bodies travel round the path
    body += ('<path d="M24 11.5a12.5 12.5 0 1 1-11.6 7.8" fill="none" stroke="#56616e" stroke-width="3.2" stroke-linecap="round"/>'
             '<path d="M7.6 17.4L12.9 24.6L17.3 16.6Z" fill="#56616e" stroke="#56616e" stroke-width="1" stroke-linejoin="round"/>'
             '<circle cx="24" cy="24" r="3.2" fill="#56616e"/>'
             '<circle cx="36.5" cy="24" r="2.6" fill="#ffffff" stroke="#56616e" stroke-width="1.2"/>')
    body += '<ellipse cx="15" cy="12" rx="5" ry="2.6" fill="#ffffff" opacity="0.85" transform="rotate(-40 15 12)"/>'
    return svg(48, 48, body, defs)


# ---------------------------------------------------------------- markers and pointer

def pointer():
    arrow = "M3 3L3 24.5L8.6 19.4L12.6 28.4L16.9 26.5L12.9 17.7L20.4 17.3Z"
    defs = lin("pt", [(0, WHITE), (1, "#e5e9ee")])
    body = (f'<path d="{arrow}" fill="#000000" opacity="0.22" transform="translate(1.6 1.8)"/>'
            f'<path d="{arrow}" fill="url(#pt)" stroke="{INK}" stroke-width="1.5" stroke-linejoin="round"/>'
            f'<path d="M4.9 7.4V19.6" stroke="#ffffff" stroke-width="1" stroke-linecap="round"/>')
    return svg(32, 32, body, defs)


def locked():
    defs = (lin("lcb", [("0", "#ffe08a"), ("1", "#e0a526")]) + lin("lcs", [(0, "#e8edf2"), (1, "#8d97a2")], 0, 0, 1, 0))
    body = (f'<path d="M7 11V7.5a5 5 0 0 1 10 0V11" fill="none" stroke="{INK}" stroke-width="4.4"/>'
            '<path d="M7 11V7.5a5 5 0 0 1 10 0V11" fill="none" stroke="url(#lcs)" stroke-width="2.6"/>'
            f'<rect x="3.5" y="10.5" width="17" height="12" rx="2.5" fill="url(#lcb)" stroke="{INK}"/>'
            '<path d="M5 19.5V13a1.5 1.5 0 0 1 1.5-1.5H18" fill="none" stroke="#fff4cf" stroke-width="0.9"/>'
            '<circle cx="12" cy="15.2" r="2" fill="#5a3d0a"/><path d="M11.1 15.5H12.9L13.4 19.6H10.6Z" fill="#5a3d0a"/>')
    return svg(24, 24, body, defs)


def cannonball():
    defs = rad("cb", [(0, "#6c7685"), (0.6, "#2f3640"), (1, "#15191e")], 0.36, 0.32, 0.75)
    body = ('<circle cx="6" cy="6" r="5.5" fill="url(#cb)" stroke="#0d1014" stroke-width="0.8"/>'
            '<circle cx="4.3" cy="4.2" r="1.4" fill="#ffffff" opacity="0.6"/>')
    return svg(12, 12, body, defs)


def cue_frames():
    def star(cx, cy, ro, ri, n=5):
        pts = []
        for i in range(2 * n):
            r = ro if i % 2 == 0 else ri
            a = -math.pi / 2 + math.pi * i / n
            pts.append(f"{f(cx + r*math.cos(a))} {f(cy + r*math.sin(a))}")
        return "M" + "L".join(pts) + "Z"
    shapes = [
        '<circle cx="8" cy="8" r="5"/>',
        '<path d="M8 2.3L13.8 12.8H2.2Z"/>',
        '<rect x="3.2" y="3.2" width="9.6" height="9.6" rx="1"/>',
        '<path d="M8 1.8L14.2 8L8 14.2L1.8 8Z"/>',
        f'<path d="{star(8, 8.5, 6.6, 2.8)}"/>',
        '<path d="M5.8 2.5H10.2V5.8H13.5V10.2H10.2V13.5H5.8V10.2H2.5V5.8H5.8Z"/>',
        '<path d="M8 2.2a5.8 5.8 0 1 0 0.01 0ZM8 5.3a2.7 2.7 0 1 1-0.01 0Z" fill-rule="evenodd"/>',
    ]
    frames = []
    for s in shapes:
        body = (f'<g fill="{INK}" stroke="{INK}" stroke-width="2.6" stroke-linejoin="round" opacity="0.85">{s}</g>'
                f'<g fill="#ffffff" stroke="none">{s}</g>')
        frames.append(svg(16, 16, body))
    return frames


# ---------------------------------------------------------------- play UI

def round_button(size, gid, icon):
    c = size / 2
    defs = (lin(gid + "o", [(0, WHITE), (0.55, N2), (1, N4)], 0, 0, 1, 1)
            + lin(gid + "f", [(0, WHITE), (1, N2)])
            + lin(gid + "g", [(0, WHITE, 0.95), (1, WHITE, 0)]))
    r = c - 1
    rim = max(size / 16, 2.5)
    body = (f'<circle cx="{c+0.6}" cy="{c+1}" r="{r}" fill="#000000" opacity="0.18"/>'
            f'<circle cx="{c}" cy="{c}" r="{r-0.5}" fill="url(#{gid}o)" stroke="{EDGE}"/>'
            f'<circle cx="{c}" cy="{c}" r="{r-0.5-rim}" fill="url(#{gid}f)"/>'
            f'<ellipse cx="{c}" cy="{f(c - r*0.45)}" rx="{f(r*0.62)}" ry="{f(r*0.36)}" fill="url(#{gid}g)"/>')
    return defs, body + icon


def icon_style(d, extra=""):
    # icon drawn with an embossed light edge below it
    return (f'<path d="{d}" fill="#ffffff" opacity="0.9" transform="translate(0 1)" {extra}/>'
            f'<path d="{d}" fill="{SLATE}" {extra}/>')


def stroke_icon(d, w):
    return (f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round" opacity="0.9" transform="translate(0 1)"/>'
            f'<path d="{d}" fill="none" stroke="{SLATE}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>')


def solved_test():
    defs = rad("so", [(0, WHITE, 0.0), (0.6, WHITE, 0.25), (0.78, WHITE, 0.9), (0.9, WHITE, 0.35), (1, WHITE, 0)])
    pts = []
    for i in range(16):
        r = 30 if i % 2 == 0 else 20
        a = -math.pi / 2 + math.pi * i / 8
        pts.append(f"{f(32 + r*math.cos(a))} {f(32 + r*math.sin(a))}")
    body = (f'<path d="M{"L".join(pts)}Z" fill="#ffffff" opacity="0.55" stroke="{N3}" stroke-width="1" stroke-linejoin="round"/>'
            '<circle cx="32" cy="32" r="24" fill="url(#so)"/>'
            f'<circle cx="32" cy="32" r="16.5" fill="none" stroke="#ffffff" stroke-width="3"/>'
            f'<circle cx="32" cy="32" r="16.5" fill="none" stroke="{N3}" stroke-width="1" stroke-dasharray="3 3"/>')
    return svg(64, 64, body, defs)


def next_level():
    defs, body = round_button(96, "nl", "")
    defs += lin("nlr", [(0, "#ffffff"), (1, N1)])
    body += f'<circle cx="48" cy="48" r="30" fill="none" stroke="{N3}" stroke-width="1"/>'
    body += icon_style("M30 38H45V27L67 48L45 69V58H30Z", 'stroke-linejoin="round"')
    body += '<path d="M31 39H46V30" fill="none" stroke="#ffffff" stroke-width="1" opacity="0.4"/>'
    return svg(96, 96, body, defs)


def restart_level():
    arc = "M33.5 18.5A10.5 10.5 0 1 1 24 13.5"
    head = "M22 8.5L29.5 13.5L22 18.5Z"
    defs, body = round_button(48, "rl", stroke_icon(arc, 4) + icon_style(head, 'stroke-linejoin="round"'))
    return svg(48, 48, body, defs)


def home():
    house = "M24 11.5L36.5 22.5H33V35H27V28H21V35H15V22.5H11.5Z"
    defs, body = round_button(48, "hm", icon_style(house))
    return svg(48, 48, body, defs)


def level_choose():
    icon = ""
    for gx in (0, 1, 2):
        for gy in (0, 1, 2):
            x, y = 14 + gx * 7, 14 + gy * 7
            icon += f'<rect x="{x}" y="{y+1}" width="5.5" height="5.5" rx="1.2" fill="#ffffff" opacity="0.9"/><rect x="{x}" y="{y}" width="5.5" height="5.5" rx="1.2" fill="{SLATE}"/>'
    defs, body = round_button(48, "lc", icon)
    return svg(48, 48, body, defs)


def menu_main():
    # Mid-tone, so the white caption reads on it and the orange hover tint still shows; drawn at
    # half height by the pause menu, so twice as tall as it appears.
    defs = (lin("mmo", [(0, "#c3ccd8"), (0.5, "#8b98ab"), (1, "#5d6b80")])
            + lin("mmf", [(0, "#a7b3c4"), (1, "#6f7d92")])
            + lin("mmg", [(0, WHITE, 0.75), (1, WHITE, 0)]))
    body = ('<rect x="3" y="7" width="275" height="103" rx="51.5" fill="#000000" opacity="0.18"/>'
            f'<rect x="1" y="1" width="276" height="106" rx="53" fill="url(#mmo)" stroke="{INK}" stroke-width="2"/>'
            '<rect x="8" y="8" width="262" height="92" rx="46" fill="url(#mmf)"/>'
            '<rect x="8" y="8" width="262" height="92" rx="46" fill="none" stroke="#d5dce6" stroke-width="1.5" opacity="0.7"/>'
            '<rect x="28" y="12" width="222" height="36" rx="18" fill="url(#mmg)"/>')
    return svg(280, 112, body, defs)


def room_step(forward):
    d = "M19 13L31 24L19 35" if forward else "M29 13L17 24L29 35"
    defs, body = round_button(48, "nr" if forward else "pr", stroke_icon(d, 5))
    return svg(48, 48, body, defs)


def restart_game():
    # double circular arrow: start over from the beginning
    arc1 = "M14.5 22A9.7 9.7 0 0 1 31 16.5"
    arc2 = "M33.5 26A9.7 9.7 0 0 1 17 31.5"
    h1 = "M27.5 11.5L35.5 14.5L31 21.5Z"
    h2 = "M20.5 36.5L12.5 33.5L17 26.5Z"
    defs, body = round_button(48, "rg", stroke_icon(arc1, 3.6) + stroke_icon(arc2, 3.6)
                              + icon_style(h1, 'stroke-linejoin="round"') + icon_style(h2, 'stroke-linejoin="round"'))
    return svg(48, 48, body, defs)


def call_menu():
    icon = "".join(stroke_icon(f"M15 {y}H33", 4) for y in (16, 24, 32))
    defs, body = round_button(48, "cm", icon)
    return svg(48, 48, body, defs)


# ---------------------------------------------------------------- title and effects

def title_bubble():
    defs = (rad("tb", [(0, WHITE, 0.05), (0.65, "#eef8ff", 0.25), (0.88, "#f0e4ff", 0.6), (1, WHITE, 0.9)])
            + lin("tbr", [(0, "#bfeaff"), (0.5, "#ffffff"), (1, "#ffc6ea")], 0, 0, 1, 1)
            + lin("tbg", [(0, WHITE, 0.95), (1, WHITE, 0)]))
    body = ('<circle cx="32" cy="32" r="30.8" fill="none" stroke="#7d97ad" stroke-width="1" opacity="0.4"/>'
            '<circle cx="32" cy="32" r="30" fill="url(#tb)"/>'
            '<circle cx="32" cy="32" r="30" fill="none" stroke="url(#tbr)" stroke-width="1.6"/>'
            '<ellipse cx="25" cy="16" rx="14" ry="8" fill="url(#tbg)" transform="rotate(-25 25 16)"/>'
            '<path d="M42 54A22 22 0 0 0 54 42" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" opacity="0.7"/>'
            '<circle cx="14" cy="36" r="1.8" fill="#ffffff" opacity="0.9"/>')
    return svg(64, 64, body, defs)


def morvik_fx():
    defs = rad("fx", [(0, WHITE, 1), (0.25, WHITE, 0.85), (0.6, WHITE, 0.3), (1, WHITE, 0)])
    return svg(64, 64, '<circle cx="32" cy="32" r="32" fill="url(#fx)"/>', defs)


def transition_white():
    return svg(64, 64, '<rect width="64" height="64" fill="#ffffff"/>')


def button_inv():
    defs = (lin("bio", [(0, "#5ad1ff"), (1, "#1f7fbf")])
            + lin("bif", [(0, "#2d9fe0"), (1, "#1768a6")]))
    body = ('<rect x="0.5" y="0.5" width="63" height="31" rx="5" fill="url(#bio)" stroke="#0c3a5c"/>'
            '<rect x="3" y="3" width="58" height="26" rx="3.5" fill="url(#bif)"/>'
            '<rect x="4" y="4" width="56" height="9" rx="3" fill="#ffffff" opacity="0.25"/>'
            '<path d="M1.5 26V5.5a4 4 0 0 1 4-4H58" fill="none" stroke="#a6e6ff" opacity="0.8"/>')
    return svg(64, 32, body, defs)


ALIEN = [
    ["  X      X  ",
     "   X    X   ",
     "  XXXXXXXX  ",
     " XX XXXX XX ",
     "XXXXXXXXXXXX",
     "X XXXXXXXX X",
     "X X      X X",
     "   XX  XX   "],
    ["  X      X  ",
     "X  X    X  X",
     "X XXXXXXXX X",
     "XXX XXXX XXX",
     "XXXXXXXXXXXX",
     " XXXXXXXXXX ",
     "  X      X  ",
     " X        X "],
]


def alien_frames():
    frames = []
    for pose in ALIEN:
        px = 2  # 12x8 cells of 2px, centred in 32x24 with room for the outline
        ox, oy = 4, 4
        cells = "".join(f'<rect x="{ox+x*px}" y="{oy+y*px}" width="{px}" height="{px}"/>'
                        for y, row in enumerate(pose) for x, ch in enumerate(row) if ch == "X")
        shade = "".join(f'<rect x="{ox+x*px}" y="{oy+y*px+1}" width="{px}" height="1"/>'
                        for y, row in enumerate(pose) for x, ch in enumerate(row)
                        if ch == "X" and (y + 1 >= len(pose) or pose[y + 1][x] != "X"))
        body = (f'<g fill="#ffffff">{cells}</g>'
                f'<g fill="#d2d8df">{shade}</g>')
        frames.append(svg(32, 24, body))
    return frames


def air_emitter():
    # a vent grille blowing down (rotation 0 points down), drawn faint by the game
    defs = (lin("ae", [(0, WHITE), (0.5, N2), (1, N4)], 0, 0, 1, 1)
            + lin("aes", [(0, N3), (1, N5)]))
    body = f'<rect x="2.5" y="2.5" width="59" height="59" rx="8" fill="url(#ae)" stroke="{EDGE}"/>'
    body += f'<path d="M4 52V10.5a6.5 6.5 0 0 1 6.5-6.5H54" fill="none" stroke="{WHITE}" stroke-width="1.2"/>'
    for i in range(5):
        y = 12 + i * 7
        body += f'<rect x="10.5" y="{y}" width="43" height="3.5" rx="1.75" fill="url(#aes)" stroke="{EDGE}" stroke-width="0.6"/>'
    for cx in (20, 32, 44):
        body += (f'<path d="M{cx} 47V54M{cx-3.5} 51L{cx} 55.5L{cx+3.5} 51" fill="none" stroke="{SLATE}" '
                 'stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(64, 64, body, defs)


def air_particle():
    defs = rad("ap", [(0, WHITE, 0.95), (0.55, "#eaf6ff", 0.55), (1, "#d8ecfb", 0)])
    body = '<circle cx="8" cy="8" r="7.5" fill="url(#ap)"/><circle cx="6.5" cy="6.5" r="1.6" fill="#ffffff" opacity="0.9"/>'
    return svg(16, 16, body, defs)


def teleporter():
    # a neutral portal ring, tinted by the game; swirl arms show its turning
    defs = (lin("tpo", [(0, WHITE), (0.5, N2), (1, N5)], 0, 0, 1, 1)
            + rad("tpi", [(0, WHITE), (0.6, N1), (1, N4)], 0.5, 0.5, 0.55))
    body = (f'<circle cx="32" cy="32" r="30.5" fill="url(#tpo)" stroke="{EDGE}"/>'
            f'<circle cx="32" cy="32" r="24" fill="url(#tpi)" stroke="{N4}"/>')
    for k in range(4):
        body += (f'<path d="M32 32C32 22 40 15 50 17" fill="none" stroke="{N5}" stroke-width="3" '
                 f'stroke-linecap="round" opacity="0.75" transform="rotate({k*90} 32 32)"/>')
    body += f'<circle cx="32" cy="32" r="5" fill="{WHITE}" stroke="{N4}"/>'
    body += f'<path d="M8 24A25 25 0 0 1 22 7" fill="none" stroke="{WHITE}" stroke-width="2.4" stroke-linecap="round"/>'
    return svg(64, 64, body, defs)


def blackhole():
    defs = (rad("bhd", [(0, "#000000"), (0.45, "#0b0716"), (0.7, "#2a1a4a"), (0.86, "#6b4fa0", 0.7), (1, "#b9a7e6", 0)])
            + lin("bha", [(0, "#ffd6a0"), (0.5, "#e58bd8"), (1, "#7d6bff")], 0, 0, 1, 1))
    body = '<circle cx="48" cy="48" r="47" fill="url(#bhd)"/>'
    for k in range(3):  # spiral arms winding in
        body += (f'<path d="M48 14A34 34 0 0 1 82 48A26 26 0 0 1 56 74A18 18 0 0 1 38 56" fill="none" '
                 f'stroke="url(#bha)" stroke-width="2" stroke-linecap="round" opacity="0.5" transform="rotate({k*120} 48 48)"/>')
    body += '<ellipse cx="48" cy="48" rx="30" ry="9" fill="none" stroke="url(#bha)" stroke-width="2" opacity="0.7" transform="rotate(-20 48 48)"/>'
    body += '<circle cx="48" cy="48" r="11" fill="#000000"/>'
    return svg(96, 96, body, defs)


def ice_container():
    # see-through ice, so the token drawn behind it shows
    defs = (lin("ic", [(0, "#ffffff", 0.75), (0.5, "#dff3ff", 0.35), (1, "#a9d6f2", 0.55)], 0, 0, 1, 1)
            + lin("ice", [(0, "#ffffff"), (1, "#7fb4d6")], 0, 0, 1, 1))
    body = (f'<rect x="1.5" y="1.5" width="45" height="45" rx="7" fill="url(#ic)" stroke="url(#ice)" stroke-width="2"/>'
            '<path d="M4.5 34V10a5.5 5.5 0 0 1 5.5-5.5H36" fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round" opacity="0.9"/>'
            '<path d="M30 40L38 31M35 41L40 36" stroke="#ffffff" stroke-width="1.3" stroke-linecap="round" opacity="0.8"/>'
            '<path d="M9 30L15 22L13 17" fill="none" stroke="#9fcde8" stroke-width="0.9" opacity="0.8"/>')
    return svg(48, 48, body, defs)


def contained_token():
    defs = (lin("tk", [(0, "#fff3b0"), (0.5, "#f5c542"), (1, "#c98a12")], 0, 0, 1, 1)
            + lin("tki", [(0, "#d99a1c"), (1, "#ffe58a")], 0, 0, 1, 1))
    body = (f'<circle cx="16" cy="16" r="14.5" fill="url(#tk)" stroke="#8a5a08"/>'
            '<circle cx="16" cy="16" r="10" fill="none" stroke="url(#tki)" stroke-width="1.6"/>'
            '<path d="M16 9.5L18 14L22.5 14.3L19 17.3L20.1 21.8L16 19.3L11.9 21.8L13 17.3L9.5 14.3L14 14Z" fill="#fff8d6" stroke="#a8700c" stroke-width="0.7" stroke-linejoin="round"/>'
            '<path d="M6 12A10.5 10.5 0 0 1 11.5 5.8" fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linecap="round" opacity="0.85"/>')
    return svg(32, 32, body, defs)


# ---------------------------------------------------------------- widgets

def pill(w, h, gid, face=(WHITE, N2), rim=(WHITE, N2, N5)):
    """A bevelled pill: shaded rim, soft face, a glint along the top."""
    r = h / 2
    defs = (lin(gid + "o", [(0, rim[0]), (0.45, rim[1]), (1, rim[2])], 0, 0, 0.3, 1)
            + lin(gid + "f", [(0, face[0]), (1, face[1])])
            + lin(gid + "g", [(0, WHITE, 0.9), (1, WHITE, 0)]))
    body = (f'<rect x="2" y="3.5" width="{w-3}" height="{h-4}" rx="{r-2}" fill="#000000" opacity="0.18"/>'
            f'<rect x="1" y="1" width="{w-3}" height="{h-4}" rx="{r-2}" fill="url(#{gid}o)" stroke="{EDGE}"/>'
            f'<rect x="5" y="5" width="{w-11}" height="{h-12}" rx="{r-6}" fill="url(#{gid}f)"/>'
            f'<rect x="{f(r)}" y="6" width="{f(w-2*r-2)}" height="{f((h-12)*0.42)}" rx="{f((h-12)*0.21)}" fill="url(#{gid}g)"/>')
    return defs, body


def o_button():
    defs, body = pill(128, 48, "ob")
    return svg(128, 48, body, defs)


def text_sprite_frame():
    # Stands in for the text until its image is made (and is hidden meanwhile).
    body = (f'<rect x="1" y="1" width="126" height="30" rx="6" fill="#ffffff" opacity="0.35" stroke="{N5}" stroke-dasharray="4 3"/>'
            f'<path d="M22 22L28 9H31L37 22M25 17H34M44 13Q52 10 52 16V22M52 18Q44 16 44 20Q44 23 49 22" fill="none" stroke="{SLATE}" stroke-width="2" stroke-linecap="round"/>')
    return svg(128, 32, body)


def slider_track():
    defs = (lin("stg", [(0, N5), (0.5, N3), (1, WHITE)])
            + lin("stf", [(0, "#ffffff", 0.0), (1, "#ffffff", 0.9)], 0, 0, 1, 0))
    body = (f'<rect x="1" y="4" width="254" height="16" rx="8" fill="url(#stg)" stroke="{EDGE}"/>'
            f'<rect x="5" y="8" width="246" height="8" rx="4" fill="{INK}" opacity="0.55"/>'
            '<rect x="5" y="8" width="246" height="8" rx="4" fill="url(#stf)" opacity="0.5"/>')
    for i in range(9):
        x = 12 + i * 29
        body += f'<rect x="{x}" y="17.5" width="1.2" height="{4 if i % 4 == 0 else 2.5}" fill="{N5}"/>'
    return svg(256, 24, body, defs)


def slider_ring():
    defs = (lin("srg", [(0, N5), (0.5, N3), (1, WHITE)], 0, 0, 1, 1)
            + lin("sri", [(0, WHITE), (1, N5)], 0, 0, 1, 1))
    ring = "M64 3a61 61 0 1 0 0.01 0ZM64 15a49 49 0 1 1-0.01 0Z"
    body = (f'<path d="{ring}" fill="url(#srg)" fill-rule="evenodd" stroke="{EDGE}"/>'
            f'<circle cx="64" cy="64" r="55" fill="none" stroke="{INK}" stroke-width="6" opacity="0.5"/>'
            '<circle cx="64" cy="64" r="48.5" fill="none" stroke="url(#sri)" stroke-width="1" opacity="0.8"/>')
    for ang in range(0, 360, 30):
        a = math.radians(ang)
        x1, y1 = 64 + 44 * math.cos(a), 64 - 44 * math.sin(a)
        x2, y2 = 64 + (38 if ang % 90 == 0 else 41) * math.cos(a), 64 - (38 if ang % 90 == 0 else 41) * math.sin(a)
        body += f'<path d="M{f(x1)} {f(y1)}L{f(x2)} {f(y2)}" stroke="{N5}" stroke-width="1.4" stroke-linecap="round"/>'
    return svg(128, 128, body, defs)


def slider_knob():
    defs, body = ball(32, "sk", 3)
    body += (f'<circle cx="16" cy="16" r="6" fill="none" stroke="{N4}" stroke-width="1.2"/>'
             '<ellipse cx="12" cy="9.5" rx="5" ry="2.8" fill="#ffffff" opacity="0.9" transform="rotate(-25 12 9.5)"/>')
    return svg(32, 32, body, defs)


def level_choose_editor():
    # a cloud: the levels of the online store
    cloud = "M15 31.5Q10 31.5 10 27Q10 22.6 14.6 22.4Q15.4 16.5 21.5 16.5Q26.2 16.5 28 20.6Q29.4 19.6 31.2 19.8Q35.5 20.2 35.6 24.6Q38.5 25.4 38.5 28.2Q38.5 31.5 34.5 31.5Z"
    defs, body = round_button(48, "le", icon_style(cloud, 'stroke-linejoin="round"'))
    body += stroke_icon("M24 24V30M21 27.5L24 30.5L27 27.5", 1.6).replace(SLATE, WHITE, 1)
    return svg(48, 48, body, defs)


def level_tile():
    defs = (lin("lto", [(0, WHITE), (0.4, "#dfe7f1"), (1, "#7f8fa3")], 0, 0.1, 0.3, 1)
            + lin("ltf", [(0, "#6f86a6"), (1, "#3f5573")])
            + lin("ltg", [(0, WHITE, 0.55), (1, WHITE, 0)]))
    body = ('<rect x="2.5" y="4" width="156" height="91" rx="14" fill="#000000" opacity="0.22"/>'
            f'<rect x="1" y="1" width="156" height="91" rx="14" fill="url(#lto)" stroke="{INK}" stroke-width="1.2"/>'
            '<rect x="6" y="6" width="146" height="81" rx="10" fill="url(#ltf)"/>'
            '<rect x="6" y="6" width="146" height="81" rx="10" fill="none" stroke="#9fb2cc" stroke-width="1" opacity="0.8"/>'
            '<rect x="10" y="8" width="138" height="26" rx="9" fill="url(#ltg)"/>')
    return svg(160, 96, body, defs)


def solved_mark():
    defs = (rad("smf", [(0, "#b9f2b4"), (0.6, "#3fb54a"), (1, "#1f7a2c")], 0.4, 0.35, 0.7)
            + lin("smg", [(0, WHITE, 0.85), (1, WHITE, 0)]))
    body = ('<circle cx="16.6" cy="17.2" r="14.5" fill="#000000" opacity="0.25"/>'
            f'<circle cx="16" cy="16" r="14.5" fill="url(#smf)" stroke="{INK}" stroke-width="1.2"/>'
            '<ellipse cx="16" cy="9" rx="9" ry="4.5" fill="url(#smg)"/>'
            '<path d="M9 16.5L14 21.5L23.5 10.5" fill="none" stroke="#0d3d16" stroke-width="5" stroke-linecap="round" stroke-linejoin="round" opacity="0.35" transform="translate(0 1)"/>'
            '<path d="M9 16.5L14 21.5L23.5 10.5" fill="none" stroke="#ffffff" stroke-width="3.6" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(32, 32, body, defs)


def levels_button():
    defs, body = pill(200, 56, "lb", face=("#7d93b3", "#455b7a"), rim=(WHITE, "#c9d3e0", "#5d6b80"))
    return svg(200, 56, body, defs)


# ---------------------------------------------------------------- touch controls

def touch_base(size, gid):
    """A translucent bevelled disc the touch controls sit on, readable over any background."""
    c = size / 2
    defs = (lin(gid + "o", [(0, WHITE, 0.9), (0.55, N2, 0.85), (1, N4, 0.9)], 0, 0, 1, 1)
            + rad(gid + "w", [(0, N3, 0.55), (0.8, N1, 0.6), (1, N0, 0.75)]))
    body = (f'<circle cx="{c+0.8}" cy="{c+1.2}" r="{c-2}" fill="#000000" opacity="0.16"/>'
            f'<circle cx="{c}" cy="{c}" r="{c-2.5}" fill="url(#{gid}o)" stroke="{EDGE}" stroke-width="1.2"/>'
            f'<circle cx="{c}" cy="{c}" r="{c-9}" fill="url(#{gid}w)" stroke="{N4}" stroke-width="1"/>')
    return defs, body


def touch_pad():
    defs, body = touch_base(128, "tp")
    defs += lin("tpk", [(0, WHITE), (1, N2)]) + lin("tpg", [(0, WHITE, 0.9), (1, WHITE, 0)])
    # a raised cross whose arms end in arrows; the dead centre is a shallow dimple
    cross = "M52 22Q52 18 56 18H72Q76 18 76 22V52H106Q110 52 110 56V72Q110 76 106 76H76V106Q76 110 72 110H56Q52 110 52 106V76H22Q18 76 18 72V56Q18 52 22 52H52Z"
    body += (f'<path d="{cross}" fill="#000000" opacity="0.18" transform="translate(1 1.5)"/>'
             f'<path d="{cross}" fill="url(#tpk)" stroke="{EDGE}" stroke-width="1.2" stroke-linejoin="round"/>'
             '<path d="M54 21H74V50" fill="none" stroke="url(#tpg)" stroke-width="1.4" opacity="0.7"/>'
             f'<circle cx="64" cy="64" r="9" fill="{N2}" stroke="{N4}" stroke-width="1"/>'
             f'<circle cx="64" cy="64" r="5" fill="{N3}" opacity="0.6"/>')
    for ang in (0, 90, 180, 270):
        body += f'<g transform="rotate({ang} 64 64)">' + icon_style("M64 24L72 34H56Z", 'stroke-linejoin="round"') + "</g>"
    return svg(128, 128, body, defs)


def touch_analog():
    defs, body = touch_base(128, "ta")
    defs += (rad("tak", [(0, WHITE), (0.6, N1), (1, N3)], 0.4, 0.35, 0.65)
             + lin("tag", [(0, WHITE, 0.95), (1, WHITE, 0)]))
    # rings mark the reach of the pad; the knob rests in the middle
    for r in (44, 30):
        body += f'<circle cx="64" cy="64" r="{r}" fill="none" stroke="{N4}" stroke-width="1" stroke-dasharray="3 4" opacity="0.8"/>'
    body += f'<path d="M64 24V104M24 64H104" stroke="{N4}" stroke-width="1" opacity="0.6"/>'
    body += ('<circle cx="65" cy="66.5" r="19" fill="#000000" opacity="0.2"/>'
             f'<circle cx="64" cy="64" r="18" fill="url(#tak)" stroke="{EDGE}" stroke-width="1.2"/>'
             f'<circle cx="64" cy="64" r="11" fill="none" stroke="{N3}" stroke-width="1.4"/>'
             '<ellipse cx="64" cy="55" rx="11" ry="6" fill="url(#tag)"/>')
    return svg(128, 128, body, defs)


def touch_ab():
    defs = (lin("abp", [(0, WHITE, 0.9), (0.55, N2, 0.85), (1, N4, 0.9)], 0, 0, 0, 1)
            + rad("aba", [(0, "#ffd2cf"), (0.65, "#ee6a5f"), (1, "#b93a31")], 0.4, 0.35, 0.7)
            + rad("abb", [(0, "#d3e6ff"), (0.65, "#5c93e6"), (1, "#2d5fae")], 0.4, 0.35, 0.7)
            + lin("abg", [(0, WHITE, 0.9), (1, WHITE, 0)]))
    body = ('<rect x="3.8" y="5.2" width="154" height="72" rx="36" fill="#000000" opacity="0.16"/>'
            f'<rect x="3" y="4" width="154" height="72" rx="36" fill="url(#abp)" stroke="{EDGE}" stroke-width="1.2"/>'
            f'<path d="M80 12V68" stroke="{N4}" stroke-width="1" stroke-dasharray="3 4"/>')
    # A on the left half, B on the right; a letter shape and a colour each, so neither relies on hue
    letters = {"a": "M-7 9L-1.5 -9H1.5L7 9H3.6L2.4 5H-2.4L-3.6 9ZM-1.5 2H1.5L0 -3.2Z",
               "b": "M-6 -9H1.5Q6.5 -9 6.5 -4.6Q6.5 -1.6 4 -0.6Q7.5 0.4 7.5 4Q7.5 9 2 9H-6ZM-2.6 -6V-1.8H1Q3.2 -1.8 3.2 -3.9Q3.2 -6 1 -6ZM-2.6 1V6H1.6Q4.2 6 4.2 3.5Q4.2 1 1.6 1Z"}
    for key, cx in (("a", 42), ("b", 118)):
        body += (f'<circle cx="{cx+1}" cy="42.5" r="25" fill="#000000" opacity="0.2"/>'
                 f'<circle cx="{cx}" cy="40" r="25" fill="url(#ab{key})" stroke="{INK}" stroke-width="1" stroke-opacity="0.55"/>'
                 f'<ellipse cx="{cx}" cy="29" rx="15" ry="8" fill="url(#abg)"/>'
                 f'<path d="{letters[key]}" fill="#000000" opacity="0.25" transform="translate({cx} 41.5) scale(1.3)" fill-rule="evenodd"/>'
                 f'<path d="{letters[key]}" fill="#ffffff" transform="translate({cx} 40) scale(1.3)" fill-rule="evenodd"/>')
    return svg(160, 80, body, defs)


# ---------------------------------------------------------------- editor placeholders

def svg_parts(text):
    """The (width, height, content) of an SVG text made by svg()."""
    head_end = text.index(">") + 1
    head = text[:head_end]
    w = int(head.split('width="')[1].split('"')[0])
    h = int(head.split('height="')[1].split('"')[0])
    return w, h, text[head_end:text.rindex("</svg>")]


def dashed(shape, w, h, inset=1.25):
    """The editor's outline: a light band under dark dashes, so it shows on any background and
    keeps its dashes under the placeholder's tint."""
    if shape == "circle":
        c, r = w / 2, min(w, h) / 2 - inset
        outline = f'cx="{f(c)}" cy="{f(h/2)}" r="{f(r)}"'
        tag = "circle"
    else:
        outline = f'x="{inset}" y="{inset}" width="{f(w-2*inset)}" height="{f(h-2*inset)}" rx="{f(min(3, w/6, h/6))}"'
        tag = "rect"
    dash = "3 2" if min(w, h) <= 16 else "4 3"
    return (f'<{tag} {outline} fill="none" stroke="{WHITE}" stroke-width="2.2" opacity="0.85"/>'
            f'<{tag} {outline} fill="none" stroke="{INK}" stroke-width="1.2" stroke-dasharray="{dash}"/>')


def bolts(points, r=3.4):
    """Screw heads: a solid stays where it is put, so its placeholder shows it bolted down, which
    tells it from a brick of the same colour and size."""
    out = ""
    for x, y in points:
        out += (f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r + 0.9)}" fill="{WHITE}" opacity="0.8"/>'
                f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}" fill="{N3}" stroke="{INK}" stroke-width="1.1"/>'
                f'<path d="M{f(x - r * 0.6)} {f(y + r * 0.6)}L{f(x + r * 0.6)} {f(y - r * 0.6)}" '
                f'stroke="{INK}" stroke-width="1.2" stroke-linecap="round"/>')
    return out


def placeholder_of(body_svg, shape="rect", mark=""):
    """A body's look as the editor shows it: the body a little faded, inside a dashed outline,
    with the kind's mark on top."""
    w, h, content = svg_parts(body_svg)
    return svg(w, h, f'<g opacity="0.72">{content}</g>' + dashed(shape, w, h) + mark)


# The solids' bolts: in the square's frame band, on the disc's rim.
PLACEHOLDER_MARKS = {
    "WRAP_Vexo_Solid_square": bolts([(9.5, 9.5), (54.5, 9.5), (9.5, 54.5), (54.5, 54.5)]),
    "WRAP_Vexo_Solid_round": bolts([(32 + d * 17, 32 + e * 17) for d, e in ((-1, -1), (1, -1), (-1, 1), (1, 1))]),
}


def hint_placeholder(text):
    w, h = 48, 24
    defs = lin("hp", [(0, WHITE), (1, N2)])
    body = (f'<rect x="1.5" y="1.5" width="45" height="18" rx="5" fill="url(#hp)" stroke="{EDGE}"/>'
            f'<path d="M10 19.5L8 23L15 19.5" fill="url(#hp)" stroke="{EDGE}" stroke-linejoin="round"/>'
            f'<path d="M10 19L15 19" stroke="url(#hp)" stroke-width="1.5"/>')
    if text:  # a text: lines of writing
        body += "".join(f'<rect x="8" y="{y}" width="{wd}" height="1.6" rx="0.8" fill="{N5}"/>' for y, wd in ((6, 32), (10, 26), (14, 30)))
    else:  # a hint: an "i" in a circle
        body += (f'<circle cx="24" cy="10.5" r="6" fill="none" stroke="{N5}" stroke-width="1.4"/>'
                 f'<circle cx="24" cy="7.6" r="1" fill="{N5}"/><rect x="23.2" y="9.6" width="1.6" height="4.6" rx="0.8" fill="{N5}"/>')
    return svg(w, h, body + dashed("rect", w, h, 0.75), defs)


def label_area():
    # The live label draws only its caption; its image gives it an area to point at.
    return svg(64, 32, '<rect width="64" height="32" fill="#ffffff" opacity="0"/>')


def background_placeholder():
    defs = (lin("bgs", [(0, "#dfeefc"), (1, N0)]) + lin("bgm", [(0, N3), (1, N5)]))
    body = (f'<rect x="3" y="5" width="42" height="38" rx="3" fill="url(#bgs)" stroke="{EDGE}"/>'
            f'<circle cx="34" cy="15" r="4.5" fill="{WHITE}" stroke="{N4}"/>'
            f'<path d="M3.5 37L15 22L24 32L30 26L44.5 40V40.5A2.5 2.5 0 0 1 42 43H6A2.5 2.5 0 0 1 3.5 40.5Z" fill="url(#bgm)" stroke="{EDGE}" stroke-width="0.8"/>'
            f'<path d="M15 22L18.5 26.5L15 25.5L12 27Z" fill="{WHITE}" opacity="0.85"/>')
    return svg(48, 48, body + dashed("rect", 48, 48), defs)


def link_frames():
    """Frame 0: a closed chain link (both ends set); frame 1: an open one."""
    out = []
    for broken in (False, True):
        body = (f'<rect x="1.5" y="4.5" width="8" height="7" rx="3.5" fill="none" stroke="{EDGE}" stroke-width="2.2"/>'
                f'<rect x="6.5" y="4.5" width="8" height="7" rx="3.5" fill="none" stroke="{EDGE}" stroke-width="2.2"'
                + (' transform="translate(2.5 0) rotate(30 10.5 8)"' if broken else '') + '/>'
                f'<rect x="1.5" y="4.5" width="8" height="7" rx="3.5" fill="none" stroke="{WHITE}" stroke-width="0.8"/>')
        out.append(svg(16, 16, body))
    return out


def edit_permission():
    defs = lin("pe", [(0, WHITE), (1, N3)], 0, 0, 1, 1)
    body = (f'<path d="M8 24L10 18L21 7L25 11L14 22Z" fill="url(#pe)" stroke="{EDGE}" stroke-linejoin="round"/>'
            f'<path d="M8 24L10 18L14 22Z" fill="{N5}"/><path d="M19 9L23 13" stroke="{EDGE}"/>')
    return svg(32, 32, body + dashed("circle", 32, 32), defs)


def hand_made_lines(path, generated):
    """The manifest's lines for images drawn by hand rather than here, each run of them with the
    comments before it, so that writing the manifest again keeps them."""
    if not os.path.exists(path):
        return []
    keep, comments = [], []
    for line in open(path):
        text = line.strip()
        if not text:
            continue
        if text.startswith("#"):
            comments.append(line)
        elif text.split()[0] in generated:
            comments = []
        else:
            keep += comments + [line]
            comments = []
    return keep

# ---------------------------------------------------------------- mini-games

def alien_shot():
    # a zigzag bolt on the neutral ramp, so the hue tint carries its colour
    defs = lin("ash", [(0, WHITE), (0.5, N1), (1, N3)], 0, 0, 1, 0)
    bolt = "M4.5 0.8L7.2 4.2L4.6 8L7.2 11.8L4 15.4L0.8 11.8L3.4 8L0.8 4.2Z"
    body = (f'<path d="{bolt}" fill="url(#ash)" stroke="{EDGE}" stroke-width="0.7" stroke-linejoin="round"/>'
            '<path d="M4.4 2.2L5.9 4.2L3.6 8L5.9 11.8L4.2 13.8" fill="none" stroke="#ffffff" stroke-width="0.9" opacity="0.9"/>')
    return svg(8, 16, body, defs)


def alien_icon(px, ox, oy):
    pose = ALIEN[0]
    return "".join(f'<rect x="{ox+x*px}" y="{oy+y*px}" width="{px}" height="{px}"/>'
                   for y, row in enumerate(pose) for x, ch in enumerate(row) if ch == "X")


def level_choose_invaders():
    cells = alien_icon(2, 12, 17)
    icon = f'<g fill="#ffffff" opacity="0.9" transform="translate(0 1)">{cells}</g><g fill="{SLATE}">{cells}</g>'
    defs, body = round_button(48, "lsi", icon)
    return svg(48, 48, body, defs)


def chomper_path(cx, cy, r, gape):
    a = math.radians(gape)
    x1, y1 = cx + r * math.cos(a), cy - r * math.sin(a)
    x2, y2 = cx + r * math.cos(a), cy + r * math.sin(a)
    return f"M{f(cx)} {f(cy)}L{f(x1)} {f(y1)}A{r} {r} 0 1 0 {f(x2)} {f(y2)}Z"


def level_choose_chase():
    icon = icon_style(chomper_path(20, 24, 9, 34), 'stroke-linejoin="round"')
    for dx in (31, 37):
        icon += f'<circle cx="{dx}" cy="25" r="1.9" fill="#ffffff" opacity="0.9"/><circle cx="{dx}" cy="24" r="1.9" fill="{SLATE}"/>'
    defs, body = round_button(48, "lpc", icon)
    return svg(48, 48, body, defs)


def chase_ball():
    # the grab ball with a mouth and an eye: it rolls, so the face turns with it
    defs, body = ball(32, "pc", 2.5)
    body += f'<path d="M16 16L30.5 10.5A15.5 15.5 0 0 1 30.5 21.5Z" fill="{N4}" stroke="{EDGE}" stroke-linejoin="round"/>'
    body += f'<path d="M16.6 16.4L29.5 20.8" stroke="{N5}" stroke-width="0.8"/>'
    body += '<ellipse cx="11" cy="9" rx="4.5" ry="2.6" fill="#ffffff" opacity="0.9" transform="rotate(-30 11 9)"/>'
    body += f'<circle cx="17" cy="8.6" r="2.4" fill="{INK}"/><circle cx="16.3" cy="7.9" r="0.8" fill="#ffffff"/>'
    return svg(32, 32, body, defs)


def yam():
    # a plump golden sweet potato with a leaf: not tinted, it keeps its own colour
    defs = (rad("ymf", [(0, "#ffe2a8"), (0.55, "#f5a34a"), (1, "#c4682a")], 0.38, 0.32, 0.75)
            + lin("yml", [(0, "#9ee07a"), (1, "#3f9a3a")]))
    body = ('<ellipse cx="8.4" cy="9.6" rx="6.6" ry="5.2" fill="#000000" opacity="0.18"/>'
            '<ellipse cx="8" cy="9" rx="6.5" ry="5.2" fill="url(#ymf)" stroke="#8a4a1e" stroke-width="0.7" transform="rotate(-18 8 9)"/>'
            '<path d="M4.6 8.6Q6.4 6.4 9 6.3" fill="none" stroke="#fff3d6" stroke-width="1.2" stroke-linecap="round" opacity="0.9"/>'
            '<path d="M6.5 11.5l1 0.3M9.8 10.6l0.9 0.4" stroke="#a85a24" stroke-width="0.7" stroke-linecap="round"/>'
            '<path d="M10.8 4.4Q12.6 1.2 15.2 1.6Q14.2 4.6 10.8 4.4Z" fill="url(#yml)" stroke="#2f6b2c" stroke-width="0.6" stroke-linejoin="round"/>'
            '<path d="M11.4 4Q12.8 2.6 14.4 2.2" fill="none" stroke="#c9f0b0" stroke-width="0.5"/>')
    return svg(24, 24, f'<g transform="scale(1.5)">{body}</g>', defs)


def ghost():
    # a sheet ghost with a wavy hem; the game fades it in and out. A warm red body inside a dark
    # outline reads on the dark maze floor and on the pale robot background alike.
    defs = (lin("gho", [(0, "#ff8a96"), (0.55, "#ec4058"), (1, "#b41d3c")], 0, 0, 0.4, 1)
            + lin("ghs", [(0, WHITE, 0.8), (1, WHITE, 0)]))
    shape = ("M3.5 28.5V14A12.5 12.5 0 0 1 28.5 14V28.5Q26 31 23.5 28.5Q21 31 18.5 28.5Q16 31 13.5 28.5"
             "Q11 31 8.5 28.5Q6 31 3.5 28.5Z")
    body = (f'<path d="{shape}" fill="#000000" opacity="0.25" transform="translate(0.8 1.2)"/>'
            f'<path d="{shape}" fill="url(#gho)" stroke="#3a0d1c" stroke-width="1.5" stroke-linejoin="round"/>'
            '<ellipse cx="12" cy="7.5" rx="6" ry="3" fill="url(#ghs)" transform="rotate(-20 12 7.5)"/>'
            '<ellipse cx="11.5" cy="14.5" rx="3.6" ry="4.2" fill="#ffffff" stroke="#3a0d1c" stroke-width="0.8"/>'
            '<ellipse cx="20.5" cy="14.5" rx="3.6" ry="4.2" fill="#ffffff" stroke="#3a0d1c" stroke-width="0.8"/>'
            f'<ellipse cx="12.6" cy="15.3" rx="1.9" ry="2.3" fill="{INK}"/><ellipse cx="21.6" cy="15.3" rx="1.9" ry="2.3" fill="{INK}"/>'
            '<path d="M11.5 23Q13.5 21.5 15 23Q16.5 24.5 18 23Q19.5 21.5 21 23" fill="none" stroke="#3a0d1c" stroke-width="1.1" stroke-linecap="round"/>')
    return svg(32, 32, body, defs)


def main():
    # background catalogue: numbers fixed by the level format
    write("spr_grid_4x4", 107, 64, 64, 0, 0, bg_grid())
    write("spr_perlmutt_back", 104, 128, 128, 0, 0, bg_perlmutt())
    write("spr_back_BrettvonKiste", 34, 128, 128, 0, 0, bg_crate())
    write("spr_white_64", 28, 64, 64, 0, 0, bg_white())
    write("spr_morvik_blocks_back", 8, 64, 64, 0, 0, bg_morvik_blocks())
    write("spr_seide_back", 105, 128, 128, 0, 0, bg_seide())
    write("sprite109", 39, 64, 64, 0, 0, bg_dots())
    write("spr_Blurn11", 76, 256, 256, 0, 0, bg_blurn(True))
    write("spr_Blurn111", 77, 256, 256, 0, 0, bg_blurn(False))
    write("spr_textur_test", 87, 64, 64, 0, 0, bg_textur_test())
    write("spr_button_slider", 90, 64, 64, 0, 0, bg_button_slider())
    write("spr_silverblue", 116, 128, 128, 0, 0, bg_silverblue())
    write("spr_tv_alt", 140, 128, 128, 0, 0, bg_tv())
    write("spr_black_floor", 118, 64, 64, 0, 0, bg_black_floor())
    write("spr_metalback", 122, 64, 64, 0, 0, metal_plate(False))
    write("spr_metalback_plus", 123, 64, 64, 0, 0, metal_plate(True))
    write("spr_gras", 124, 64, 64, 0, 0, bg_gras())
    write("spr_back", 126, 64, 64, 0, 0, bg_back())
    write("spr_zop_back_1", 138, 64, 64, 0, 0, bg_zop_back_1())
    write("spr_zop_block_lightgrey", 127, 64, 64, 0, 0, bg_zop_block())
    write("spr_zop_brick_lightgrey", 128, 64, 64, 0, 0, bg_zop_brick())
    write("sprite_skyclouds", 129, 256, 256, 0, 0, bg_skyclouds())
    write("sprite_tiledirt", 130, 64, 64, 0, 0, bg_dirt())
    write("sprite_skyred", 131, 256, 256, 0, 0, bg_skyred())
    write("spr_back1", 133, 64, 64, 0, 0, bg_back1())

    n = iter(range(200, 1000))
    # bodies
    write("spr_Vexo_Brick", next(n), 64, 32, 32, 16, brick())
    write("spr_Vexo_IceBrick", next(n), 64, 32, 32, 16, ice_brick())
    write("spr_Vexo_MetalBrick", next(n), 64, 32, 32, 16, metal_brick())
    write("spr_Vexo_MetalRing", next(n), 32, 32, 16, 16, metal_ring())
    write("spr_Vexo_rollingBrick", next(n), 32, 32, 16, 16, rolling_brick())
    write("spr_Vexo_Bubble", next(n), 32, 32, 16, 16, bubble())
    write("spr_Vexo_GrabAction", next(n), 32, 32, 16, 16, grab_action())
    write("spr_Vexo_Solid_square", next(n), 64, 64, 32, 32, solid_square())
    write("spr_Vexo_Solid_round", next(n), 64, 64, 32, 32, solid_round())
    write("spr_vexo_tiles_emptyparent", next(n), 32, 32, 16, 16, tile())
    write("spr_o_herz", next(n), 32, 32, 16, 16, herz())
    write("spr_o_spikes", next(n), 64, 64, 32, 32, o_spikes())
    write("spr_Vexo_Area_noclick_possable", next(n), 64, 64, 32, 32, noclick())
    write("spr_Vexo_Needle", next(n), 64, 16, 32, 8, needle())
    write("spr_Vexo_screw_tool", next(n), 32, 32, 16, 16, screw_tool())
    write("spr_Vexo_screw_fix", next(n), 16, 16, 8, 8, screw_fix())
    write("spr_Vexo_gears", next(n), 64, 64, 32, 32, gears())
    write("spr_Vexo_Gravity", next(n), 48, 48, 24, 24, gravity())
    write("spr_o_lock", next(n), 32, 32, 16, 16, o_lock())
    write("spr_o_lock_key", next(n), 32, 32, 16, 16, o_lock_key())
    write("spr_Vexo_spikes", next(n), 64, 16, 32, 8, vexo_spikes())
    write("spr_Vexo_create_brick", next(n), 64, 64, 32, 32, create_brick())
    # markers and pointer
    write("spr_TW_mouseinput_pixel", next(n), 32, 32, 3, 3, pointer())
    write("spr_locked", next(n), 24, 24, 12, 12, locked())
    write("spr_boss_cannonball", next(n), 12, 12, 6, 6, cannonball())
    write("spr_colour_cue", next(n), 16, 16, 8, 8, cue_frames())
    # play UI
    write("spr_Vexo_Solved_Test", next(n), 64, 64, 32, 32, solved_test())
    write("spr_button_nextlevel", next(n), 96, 96, 48, 48, next_level())
    write("spr_button_Level_Restart", next(n), 48, 48, 24, 24, restart_level())
    write("spr_o_button_Home", next(n), 48, 48, 24, 24, home())
    write("spr_o_button_LevelChoose", next(n), 48, 48, 24, 24, level_choose())
    write("spr_MENU_mainbutton", next(n), 280, 112, 140, 56, menu_main())
    write("spr_B_next_room", next(n), 48, 48, 24, 24, room_step(True))
    write("spr_B_previous_room", next(n), 48, 48, 24, 24, room_step(False))
    write("spr_o_restart_game", next(n), 48, 48, 24, 24, restart_game())
    # title and effects
    write("spr_o_Title_bubble", next(n), 64, 64, 32, 32, title_bubble())
    write("spr_morvik_fx", next(n), 64, 64, 32, 32, morvik_fx())
    write("spr_o_transition_into_image", next(n), 64, 64, 32, 32, transition_white())
    write("spr_button_inv", next(n), 64, 32, 32, 16, button_inv())
    write("spr_SpaceInvaders_alien1", next(n), 32, 24, 16, 12, alien_frames())
    write("spr_MENU_call_menu", next(n), 48, 48, 24, 24, call_menu())
    # field objects
    write("spr_Vexo_Emitter_Air", 260, 64, 64, 32, 32, air_emitter())
    write("spr_Vexo_AirParticle", 261, 16, 16, 8, 8, air_particle())
    write("spr_o_TP", 262, 64, 64, 32, 32, teleporter())
    write("spr_Vexo_Blackhole", 263, 96, 96, 48, 48, blackhole())
    write("spr_M3_ice_container", 264, 48, 48, 24, 24, ice_container())
    write("spr_M3_contained_token", 265, 32, 32, 16, 16, contained_token())
    # sticks and the path mover
    write("spr_Vexo_link_joint", 280, 64, 12, 32, 6, link_joint())
    write("spr_o_mover_o", 281, 48, 48, 24, 24, mover())
    write("spr_o_mover_connector", 282, 64, 12, 32, 6, mover_connector())
    # touch controls
    write("spr_o_touch_controller", 290, 128, 128, 64, 64, touch_pad())
    write("spr_o_touch_controller_pad", 291, 128, 128, 64, 64, touch_analog())
    write("spr_o_touch_buttons_AB", 292, 160, 80, 80, 40, touch_ab())
    # mini-games
    write("spr_SI_alienshot", 320, 8, 16, 4, 8, alien_shot())
    write("spr_o_button_LevelChoose_SpaceInvader", 321, 48, 48, 24, 24, level_choose_invaders())
    write("spr_Pac_PacMan_GrabAction", 322, 32, 32, 16, 16, chase_ball())
    write("spr_pac_yam", 323, 24, 24, 12, 12, yam())
    write("spr_Pac_Ghost", 324, 32, 32, 16, 16, ghost())
    write("spr_o_button_LevelChoose_Pacman", 325, 48, 48, 24, 24, level_choose_chase())

    # widgets
    write("spr_o_button", 340, 128, 48, 64, 24, o_button())
    write("spr_TEXT_sprite_from_text", 341, 128, 32, 64, 16, text_sprite_frame())
    write("spr_TM_slider", 342, 256, 24, 128, 12, slider_track())
    write("spr_TM_slider_circular", 343, 128, 128, 64, 64, slider_ring())
    write("spr_TM_slider_grab", 344, 32, 32, 16, 16, slider_knob())
    write("spr_o_button_LevelChoose_Editor", 345, 48, 48, 24, 24, level_choose_editor())
    write("spr_o_level_tile", 346, 160, 96, 80, 48, level_tile())
    write("spr_o_level_solved_mark", 347, 32, 32, 16, 16, solved_mark())
    write("spr_o_button_levels", 348, 200, 56, 100, 28, levels_button())

    # editor placeholders: each body's look, faded, in a dashed outline; their tools
    n = iter(range(400, 500))
    for name, fn, shape in (("WRAP_Vexo_Brick", brick, "rect"),
                            ("WRAP_Vexo_Solid_square", solid_square, "rect"),
                            ("WRAP_Vexo_Solid_round", solid_round, "circle"),
                            ("WRAP_Vexo_MetalBrick", metal_brick, "rect"),
                            ("WRAP_Vexo_IceBrick", ice_brick, "rect"),
                            ("WRAP_Vexo_create_brick", create_brick, "rect"),
                            ("WRAP_Vexo_Needle", needle, "rect"),
                            ("WRAP_Vexo_screw_tool", screw_tool, "circle"),
                            ("WRAP_Vexo_MetalRing", metal_ring, "circle"),
                            ("WRAP_Vexo_screw_fix", screw_fix, "circle"),
                            ("WRAP_Vexo_gears", gears, "circle"),
                            ("WRAP_Vexo_GrabAction", grab_action, "circle"),
                            ("WRAP_Vexo_rollingBrick", rolling_brick, "circle"),
                            ("WRAP_Vexo_Bubble", bubble, "circle"),
                            ("WRAP_Vexo_Gravity", gravity, "circle"),
                            ("WRAP_o_lock", o_lock, "rect"),
                            ("WRAP_o_spikes", o_spikes, "rect"),
                            ("WRAP_Vexo_Area_noclick_possable", noclick, "rect"),
                            ("WRAP_Vexo_spikes", vexo_spikes, "rect"),
                            ("WRAP_o_lock_key", o_lock_key, "rect"),
                            ("WRAP_o_herz", herz, "circle")):
        art = placeholder_of(fn(), shape, PLACEHOLDER_MARKS.get(name, ""))
        w, h, _ = svg_parts(art)  # the body's own size, so a scale means the same on both
        write("spr_" + name, next(n), w, h, w // 2, h // 2, art)
    write("spr_WRAP_Vexo_Hint", next(n), 48, 24, 24, 12, hint_placeholder(False))
    write("spr_WRAP_Vexo_Text", next(n), 48, 24, 24, 12, hint_placeholder(True))
    write("spr_Vexo_Hint", next(n), 64, 32, 32, 16, label_area())
    write("spr_WRAP_Background", next(n), 48, 48, 24, 24, background_placeholder())
    write("spr_WRAP_link", next(n), 16, 16, 8, 8, link_frames())
    write("spr_WRAP_user_is_allowed_2_edit", next(n), 32, 32, 16, 16, edit_permission())
    # The tools' icons are drawn by hand (spr_WRAP_platzhalter_tool_*.svg), at four times their
    # manifest size, as raster_scale.txt has them rasterised.

    manifest = os.path.join(OUT, "manifest.txt")
    by_hand = hand_made_lines(manifest, {row[0] for row in MANIFEST})
    with open(manifest, "w") as m:
        m.write("# name number width height xorigin yorigin frames\n")
        m.write("# Room backgrounds (numbers fixed by the level format's background names)\n")
        for i, row in enumerate(MANIFEST):
            if i == 25:
                m.write("# Bodies, markers, play UI, title and effects\n")
            if row[0] == "spr_WRAP_Vexo_Brick":
                m.write("# Editor placeholders and their tools\n")
            m.write(" ".join(str(v) for v in row) + "\n")
        m.writelines(by_hand)


main()
