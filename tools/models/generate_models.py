#!/usr/bin/env python3
"""Writes the game's 3D models as glTF 2.0 binaries (assets/models/**.glb):

  parts/<type>/<race>_<nn>   every part and pilot template the catalogue names
  creatures/<piece>          the 3D pilot's body shapes and part values (white,
                             painted by the material)
  maps/<map>                 the scenery ring around each arena
  props/<name>               booster box, Quorl, start pad, zone marker, rock
  projectiles/<name>         every projectile template

Models are made of boxes, cylinders, cones and spheres with per-vertex colour,
so no texture is needed. Deterministic: the same script always writes the same
bytes, so the output is committed. Run from anywhere:

    python3 tools/models/generate_models.py

Coordinates: shapes are built in the game's space (+X right, +Y up, +Z
forward, faces wound clockwise seen from outside) and written in glTF's
right-handed space by mirroring X, which the loader undoes. A part model has
its origin where the part mounts (see mech/view/part_models.cpp); a body
stands on the floor at y = 0 and faces +Z.
"""

import glob
import json
import math
import os
import struct

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "models")

RACE_COLOURS = {
    "aquatic": (0.20, 0.55, 0.85), "beast": (0.85, 0.50, 0.20), "plant": (0.35, 0.70, 0.30),
    "bird": (0.90, 0.80, 0.30), "bug": (0.60, 0.75, 0.20), "reptile": (0.25, 0.60, 0.50),
    "dawn": (0.95, 0.60, 0.70), "mech": (0.60, 0.62, 0.68), "dusk": (0.45, 0.30, 0.65),
}
STEEL = (0.32, 0.34, 0.38)
DARK = (0.12, 0.13, 0.15)
GLOW = (0.95, 0.95, 0.80)


def shade(colour, f):
    return tuple(min(1.0, c * f) for c in colour)


class Mesh:
    """Triangles with position, normal and colour, in the game's space."""

    def __init__(self):
        self.positions, self.normals, self.colours, self.indices = [], [], [], []
        self._seen = {}

    def _vertex(self, p, n, c):
        # Corners shared by triangles of one face are stored once.
        key = tuple(round(float(v), 5) for v in (*p, *n, *c))
        if key in self._seen:
            return self._seen[key]
        self.positions.append(key[0:3])
        self.normals.append(key[3:6])
        self.colours.append((key[6], key[7], key[8], 1.0))
        self._seen[key] = len(self.positions) - 1
        return self._seen[key]

    def triangle(self, a, b, c, normal, colour):
        """Adds (a, b, c) wound so that cross(b - a, c - a) points along normal."""
        ab = [b[i] - a[i] for i in range(3)]
        ac = [c[i] - a[i] for i in range(3)]
        cross = (ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0])
        if sum(cross[i] * normal[i] for i in range(3)) < 0:
            b, c = c, b
        self.indices += [self._vertex(a, normal, colour), self._vertex(b, normal, colour),
                         self._vertex(c, normal, colour)]

    def quad(self, a, b, c, d, normal, colour):
        self.triangle(a, b, c, normal, colour)
        self.triangle(a, c, d, normal, colour)

    def box(self, centre, size, colour, yaw=0.0):
        cx, cy, cz = centre
        hx, hy, hz = (s / 2.0 for s in size)
        cs, sn = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

        def p(x, y, z):
            # Yaw about +Y, clockwise seen from above, as the game turns.
            return (cx + x * hx * cs + z * hz * sn, cy + y * hy, cz - x * hx * sn + z * hz * cs)

        def n(x, y, z):
            return (x * cs + z * sn, y, -x * sn + z * cs)

        faces = [((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)], 1.0),
                 ((0, -1, 0), [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)], 0.6),
                 ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)], 0.9),
                 ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)], 0.8),
                 ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)], 0.85),
                 ((-1, 0, 0), [(-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (-1, 1, -1)], 0.85)]
        for normal, corners, f in faces:
            self.quad(*[p(*c) for c in corners], n(*normal), shade(colour, f))

    def cylinder(self, base, radius, height, colour, segments=12, axis="y", top_radius=None):
        """A closed cylinder (or cone with top_radius 0) from base along +axis."""
        top_radius = radius if top_radius is None else top_radius

        def place(u, v, h):
            if axis == "y":
                return (base[0] + u, base[1] + h, base[2] + v)
            if axis == "z":
                return (base[0] + u, base[1] + v, base[2] + h)
            return (base[0] + h, base[1] + u, base[2] + v)

        def direction(u, v, h):
            if axis == "y":
                return (u, h, v)
            if axis == "z":
                return (u, v, h)
            return (h, u, v)

        slope = (radius - top_radius) / height if height else 0.0
        for i in range(segments):
            a0 = 2 * math.pi * i / segments
            a1 = 2 * math.pi * (i + 1) / segments
            am = (a0 + a1) / 2
            b0 = place(radius * math.cos(a0), radius * math.sin(a0), 0)
            b1 = place(radius * math.cos(a1), radius * math.sin(a1), 0)
            t0 = place(top_radius * math.cos(a0), top_radius * math.sin(a0), height)
            t1 = place(top_radius * math.cos(a1), top_radius * math.sin(a1), height)
            length = math.sqrt(1 + slope * slope)
            side = direction(math.cos(am) / length, math.sin(am) / length, slope / length)
            f = 0.75 + 0.25 * math.cos(am - 0.8)
            if top_radius > 0:
                self.quad(b0, b1, t1, t0, side, shade(colour, f))
                self.triangle(place(0, 0, height), t0, t1, direction(0, 0, 1), colour)
            else:
                self.triangle(b0, b1, t0, side, shade(colour, f))
            self.triangle(place(0, 0, 0), b0, b1, direction(0, 0, -1), shade(colour, 0.6))

    def sphere(self, centre, radius, colour, rings=6, segments=10):
        def point(r, s):
            theta = math.pi * r / rings
            phi = 2 * math.pi * s / segments
            d = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            return tuple(centre[i] + radius * d[i] for i in range(3)), d

        for r in range(rings):
            for s in range(segments):
                (a, na), (b, _), (c, _), (d, _) = point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1)
                mid = [(na[i] + point(r + 1, s + 1)[1][i]) / 2 for i in range(3)]
                f = 0.75 + 0.25 * max(0.0, mid[1])
                if r > 0:
                    self.triangle(a, b, c, mid, shade(colour, f))
                if r < rings - 1:
                    self.triangle(a, c, d, mid, shade(colour, f))


def write_glb(path, nodes):
    """nodes: list of (name, Mesh). One glTF node and mesh per entry."""
    binary = bytearray()
    views, accessors, meshes, gltf_nodes = [], [], [], []

    def add_view(data, target):
        while len(binary) % 4:
            binary.append(0)
        views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data), "target": target})
        binary.extend(data)
        return len(views) - 1

    for name, mesh in nodes:
        # Into glTF's space: mirror X, which turns the winding round, so two corners swap back.
        positions = [(-p[0], p[1], p[2]) for p in mesh.positions]
        normals = [(-n[0], n[1], n[2]) for n in mesh.normals]
        indices = []
        for i in range(0, len(mesh.indices), 3):
            indices += [mesh.indices[i], mesh.indices[i + 2], mesh.indices[i + 1]]
        def rounded(values):
            return [round(v, 5) for v in values]
        pos = b"".join(struct.pack("<3f", *rounded(p)) for p in positions)
        nor = b"".join(struct.pack("<3f", *rounded(n)) for n in normals)
        col = b"".join(struct.pack("<4f", *rounded(c)) for c in mesh.colours)
        wide = len(positions) > 65535
        idx = b"".join(struct.pack("<I" if wide else "<H", i) for i in indices)
        lo = [min(p[i] for p in positions) for i in range(3)]
        hi = [max(p[i] for p in positions) for i in range(3)]
        base = len(accessors)
        accessors += [
            {"bufferView": add_view(pos, 34962), "componentType": 5126, "count": len(positions), "type": "VEC3",
             "min": [round(v, 5) for v in lo], "max": [round(v, 5) for v in hi]},
            {"bufferView": add_view(nor, 34962), "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": add_view(col, 34962), "componentType": 5126, "count": len(mesh.colours), "type": "VEC4"},
            {"bufferView": add_view(idx, 34963), "componentType": 5125 if wide else 5123, "count": len(indices),
             "type": "SCALAR"},
        ]
        meshes.append({"name": name, "primitives": [{
            "attributes": {"POSITION": base, "NORMAL": base + 1, "COLOR_0": base + 2},
            "indices": base + 3, "material": 0}]})
        gltf_nodes.append({"name": name, "mesh": len(meshes) - 1})
    while len(binary) % 4:
        binary.append(0)
    document = {
        "asset": {"version": "2.0", "generator": "tools/models/generate_models.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(gltf_nodes)))}],
        "nodes": gltf_nodes,
        "meshes": meshes,
        "materials": [{"name": "VertexColour", "pbrMetallicRoughness": {
            "baseColorFactor": [1.0, 1.0, 1.0, 1.0], "metallicFactor": 0.0, "roughnessFactor": 0.8}}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(binary)}],
    }
    text = json.dumps(document, separators=(",", ":"), sort_keys=True).encode()
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(binary)
    out = struct.pack("<III", 0x46546C67, 2, total)
    out += struct.pack("<II", len(text), 0x4E4F534A) + text
    out += struct.pack("<II", len(binary), 0x004E4942) + bytes(binary)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


# ---------------------------------------------------------------- parts

def race_and_number(template_id):
    stem = template_id.rsplit("/", 1)[1]
    race, number = stem.rsplit("_", 1)
    return race, int(number)


def body(race, n):
    c = RACE_COLOURS[race]
    m = Mesh()
    # Legs, hips, torso, cockpit: taller and broader with the number.
    for side in (-1, 1):
        m.box((0.45 * side, 0.55, 0.0), (0.35, 1.1, 0.45), STEEL)
        m.box((0.45 * side, 0.08, 0.12), (0.45, 0.16, 0.7), DARK)
    m.box((0.0, 1.2, 0.0), (1.1, 0.35, 0.8), shade(c, 0.7))
    width = 1.3 + 0.1 * n
    m.box((0.0, 1.75, 0.0), (width, 0.8 + 0.05 * n, 1.0), c)
    m.box((0.0, 1.85, 0.52), (0.6, 0.35, 0.06), GLOW)
    if n >= 2:
        m.box((0.0, 2.25, -0.2), (0.5, 0.25, 0.5), shade(c, 0.8))
    if n >= 3:
        for side in (-1, 1):
            m.cylinder((0.35 * side, 2.2, -0.45), 0.08, 0.6, STEEL)
    return m


def arm(race, n, side):
    c = RACE_COLOURS[race]
    m = Mesh()
    m.box((0.0, 0.0, 0.0), (0.4, 0.5, 0.6), c)
    # The weapon points forward (+Z); its bore grows with the number.
    m.cylinder((0.0, -0.05, 0.25), 0.12 + 0.03 * n, 0.6 + 0.15 * n, STEEL, axis="z")
    m.cylinder((0.0, -0.05, 0.85 + 0.15 * n), 0.06 + 0.02 * n, 0.05, DARK, axis="z")
    m.box((0.12 * side, 0.3, -0.1), (0.2, 0.12, 0.3), shade(c, 0.7))
    return m


def shoulder(race, n):
    c = RACE_COLOURS[race]
    m = Mesh()
    m.box((0.0, 0.0, 0.0), (0.55, 0.25 + 0.05 * n, 0.7), c)
    for i in range(n):
        m.cylinder((0.0, 0.12, -0.2 + 0.2 * i), 0.07, 0.2 + 0.05 * n, shade(c, 0.7), top_radius=0.0)
    return m


def tail(race, n):
    c = RACE_COLOURS[race]
    m = Mesh()
    for i in range(2 + n):
        r = 0.22 - 0.03 * i
        m.sphere((0.0, -0.1 * i, -0.35 * i), max(r, 0.07), c if i % 2 == 0 else shade(c, 0.75))
    m.cylinder((0.0, -0.1 * (1 + n), -0.35 * (2 + n)), 0.1, 0.35, STEEL, axis="z", top_radius=0.0)
    return m


def pilot(race, n):
    """The 3D pilot placeholder a creature sits in until the creature builder draws one."""
    c = RACE_COLOURS[race]
    m = Mesh()
    m.sphere((0.0, 0.3, 0.0), 0.3, c)
    m.sphere((0.0, 0.7, 0.05), 0.22 + 0.02 * n, shade(c, 1.1))
    for side in (-1, 1):
        m.sphere((0.09 * side, 0.74, 0.24), 0.05, DARK)
        m.cylinder((0.12 * side, 0.85, 0.0), 0.06, 0.22, shade(c, 0.8), top_radius=0.0)
    return m


PART_SHAPES = {
    "body": body,
    "left_arm": lambda race, n: arm(race, n, -1),
    "right_arm": lambda race, n: arm(race, n, 1),
    "shoulder": shoulder,
    "tail": tail,
    "vorpel": pilot,
}


def part_templates():
    ids = set()
    for name in glob.glob(os.path.join(ASSETS, "catalogue", "*.json")):
        with open(name) as f:
            text = json.load(f)

        def walk(value):
            if isinstance(value, dict):
                for key, item in value.items():
                    if key == "Prefab" and isinstance(item, str) and item.startswith("parts/"):
                        ids.add(item)
                    walk(item)
            elif isinstance(value, list):
                for item in value:
                    walk(item)

        walk(text)
    for name in glob.glob(os.path.join(ASSETS, "templates", "parts", "*", "*.json")):
        rel = os.path.relpath(name, os.path.join(ASSETS, "templates"))
        ids.add(rel[:-len(".json")].replace(os.sep, "/"))
    return sorted(ids)


# ---------------------------------------------------------------- creatures, props, projectiles

WHITE = (1.0, 1.0, 1.0)


# The 3D pilot's pieces, shared by every class (the builder paints them with the creature's
# colours): a body per shape, and per part type one model per part value, plus the mystic looks of
# eyes and tails. Every piece has its origin at the creature's feet, so the builder's holders all
# sit at the root and each piece carries its own place on the body.
PART_TYPES = ["eyes", "mouth", "ears", "horn", "back", "tail"]
PART_VALUES = 8
BODY_SHAPES = {
    # name: (torso length, torso height, head radius, leg length)
    "round": (0.55, 0.42, 0.24, 0.16),
    "long": (0.75, 0.34, 0.21, 0.18),
    "stout": (0.50, 0.50, 0.26, 0.12),
    "lean": (0.62, 0.36, 0.20, 0.24),
}
HEAD = (0.0, 0.62, 0.38)  # the head's centre on every body: the face parts are placed around it


def creature_body(length, height, head, leg, mystic=False, summer=False):
    m = Mesh()
    top = leg + height
    m.box((0.0, leg + height / 2, 0.0), (0.42, height, length), WHITE)
    for x in (-0.14, 0.14):
        for z in (-length / 2 + 0.08, length / 2 - 0.08):
            m.box((x, leg / 2, z), (0.1, leg, 0.1), WHITE)
    m.sphere(HEAD, head, WHITE)
    m.box((0.0, (top + HEAD[1]) / 2, 0.2), (0.2, 0.16, 0.16), WHITE)
    if mystic:
        m.sphere((0.0, top + 0.04, 0.0), 0.06, GLOW)
    if summer:
        m.cylinder((0.0, HEAD[1] + head, HEAD[2]), 0.2, 0.03, GLOW)
        m.cylinder((0.0, HEAD[1] + head + 0.03, HEAD[2]), 0.1, 0.1, GLOW)
    return m


def creature_part(kind, value, mystic=False):
    """A part of one value: its size and count grow with the value."""
    m = Mesh()
    grow = 1.0 + 0.08 * value
    hx, hy, hz = HEAD
    if kind == "eyes":
        for side in (-1, 1):
            m.sphere((0.1 * side, hy + 0.04, hz + 0.2), 0.05 * grow, WHITE)
            m.sphere((0.1 * side, hy + 0.04, hz + 0.24), 0.025 * grow, GLOW if mystic else DARK)
    elif kind == "mouth":
        m.box((0.0, hy - 0.1, hz + 0.21), (0.12 * grow, 0.04, 0.05), WHITE)
        if value % 2:
            for side in (-1, 1):
                m.cylinder((0.04 * side, hy - 0.12, hz + 0.22), 0.015, 0.05, GLOW, top_radius=0.0, axis="y")
    elif kind == "ears":
        for side in (-1, 1):
            m.cylinder((0.14 * side, hy + 0.14, hz - 0.04), 0.06, 0.16 * grow, WHITE, top_radius=0.0)
    elif kind == "horn":
        for i in range(1 + value % 3):
            m.cylinder((0.07 * (i - value % 3 / 2), hy + 0.18, hz + 0.06), 0.04, 0.14 * grow, WHITE, top_radius=0.0)
    elif kind == "back":
        for i in range(2 + value % 3):
            m.cylinder((0.0, 0.58, 0.15 - 0.13 * i), 0.05, 0.13 * grow, WHITE, top_radius=0.0)
    elif kind == "tail":
        for i in range(3):
            m.sphere((0.0, 0.45 + 0.06 * i * grow, -0.3 - 0.1 * i), (0.07 - 0.015 * i) * grow, WHITE)
        if mystic:
            m.sphere((0.0, 0.45 + 0.2 * grow, -0.62), 0.05, GLOW)
    return m


def creature_parts():
    out = {}
    for shape, (length, height, head, leg) in BODY_SHAPES.items():
        out["body-" + shape] = creature_body(length, height, head, leg)
        out["body-" + shape + "-mystic"] = creature_body(length, height, head, leg, mystic=True)
    out["body-summer"] = creature_body(*BODY_SHAPES["round"], summer=True)
    for kind in PART_TYPES:
        for value in range(PART_VALUES):
            out["%s-%d" % (kind, value)] = creature_part(kind, value)
    for kind in ("eyes", "tail"):
        out[kind + "-mystic"] = creature_part(kind, 0, mystic=True)
    return out


def props():
    box = Mesh()
    box.box((0.0, 0.45, 0.0), (0.9, 0.9, 0.9), (0.75, 0.55, 0.25))
    for y in (0.1, 0.8):
        box.box((0.0, y, 0.0), (0.95, 0.1, 0.95), STEEL)
    quorl = Mesh()
    quorl.sphere((0.0, 0.5, 0.0), 0.3, (0.3, 0.9, 0.95), rings=5, segments=8)
    quorl.cylinder((0.0, 0.0, 0.0), 0.25, 0.08, DARK)
    pad = Mesh()
    pad.cylinder((0.0, 0.0, 0.0), 1.0, 0.05, (0.2, 0.5, 0.9), segments=16)
    marker = Mesh()
    marker.cylinder((0.0, 0.0, 0.0), 0.15, 3.0, (0.85, 0.15, 0.15))
    rock = Mesh()
    rock.box((0.0, 0.5, 0.0), (1.4, 1.0, 1.1), (0.45, 0.42, 0.38), yaw=20.0)
    rock.box((0.3, 1.1, 0.1), (0.8, 0.6, 0.7), (0.5, 0.47, 0.42), yaw=-15.0)
    return {"booster_box": box, "quorl": quorl, "start_pad": pad, "zone_marker": marker, "rock": rock}


def projectiles():
    out = {}
    for name in sorted(glob.glob(os.path.join(ASSETS, "templates", "projectiles", "*.json"))):
        stem = os.path.basename(name)[:-len(".json")]
        seed = sum(ord(ch) for ch in stem)
        colour = (0.6 + 0.4 * ((seed * 37) % 100) / 100, 0.4 + 0.5 * ((seed * 53) % 100) / 100, 0.3)
        m = Mesh()
        m.sphere((0.0, 0.0, 0.0), 0.15 + 0.05 * (seed % 3), colour, rings=4, segments=8)
        m.cylinder((0.0, 0.0, -0.5), 0.06, 0.5, shade(colour, 0.7), axis="z")
        out[stem] = m
    return out


# ---------------------------------------------------------------- maps

def map_scenery(path):
    """A ring of rocks just outside the arena floor's extent."""
    with open(path) as f:
        data = json.load(f)
    floors = data.get("floor", [])
    xs, zs = [], []
    for box in floors:
        c, s = box["center"], box["size"]
        xs += [c[0] - s[0] / 2, c[0] + s[0] / 2]
        zs += [c[2] - s[2] / 2, c[2] + s[2] / 2]
    m = Mesh()
    if not xs:
        return m
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    rx, rz = (max(xs) - min(xs)) / 2 + 4, (max(zs) - min(zs)) / 2 + 4
    count = 28
    for i in range(count):
        a = 2 * math.pi * i / count
        h = 2.0 + 1.5 * ((i * 7) % 5) / 4
        m.box((cx + rx * math.cos(a), h / 2, cz + rz * math.sin(a)), (3.0, h, 2.5), (0.42, 0.38, 0.34),
              yaw=math.degrees(a) * 1.3)
    return m


def main():
    written = 0
    for template_id in part_templates():
        kind = template_id.split("/")[1]
        race, number = race_and_number(template_id)
        write_glb(os.path.join(OUT, template_id + ".glb"), [(template_id.rsplit("/", 1)[1], PART_SHAPES[kind](race, number))])
        written += 1
    for name, mesh in creature_parts().items():
        write_glb(os.path.join(OUT, "creatures", name + ".glb"), [(name, mesh)])
        written += 1
    for name, mesh in props().items():
        write_glb(os.path.join(OUT, "props", name + ".glb"), [(name, mesh)])
        written += 1
    for name, mesh in projectiles().items():
        write_glb(os.path.join(OUT, "projectiles", name + ".glb"), [(name, mesh)])
        written += 1
    with open(os.path.join(ASSETS, "maps", "maps.json")) as f:
        for file in json.load(f)["maps"]:
            stem = file[:-len(".json")]
            write_glb(os.path.join(OUT, "maps", stem + ".glb"), [(stem + "_scenery", map_scenery(os.path.join(ASSETS, "maps", file)))])
            written += 1
    print("wrote %d models under %s" % (written, os.path.relpath(OUT, ROOT)))


if __name__ == "__main__":
    main()
