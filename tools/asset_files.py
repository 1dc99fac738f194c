"""What the asset scripts share: writing a file under the asset root and flat-colour PNGs."""
import os
import struct
import zlib


def write(root, path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(full, mode) as f:
        f.write(data)


def png_data(width, height, rgba):
    """A width x height RGBA picture of one colour."""
    raw = b"".join(b"\x00" + bytes(rgba) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    return data + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def particle_plist(duration, count, life, colour):
    """A particle file's text: emits for `duration` seconds (-1 endless) up to `count` particles
    of `life` seconds (a quarter of that either way), of one colour that fades out."""
    r, g, b = colour
    keys = [("duration", "real", duration), ("maxParticles", "integer", count), ("particleLifespan", "real", life),
            ("particleLifespanVariance", "real", life / 4), ("textureFileName", "string", "spark.png"),
            ("startColorRed", "real", r), ("startColorGreen", "real", g), ("startColorBlue", "real", b),
            ("startColorAlpha", "real", 1), ("finishColorRed", "real", r), ("finishColorGreen", "real", g),
            ("finishColorBlue", "real", b), ("finishColorAlpha", "real", 0)]
    body = "".join("    <key>%s</key><%s>%s</%s>\n" % (k, t, v, t) for k, t, v in keys)
    return '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n' + body + "</dict>\n</plist>\n"


def armature(name, clips):
    """A one-bone, one-slot armature of the skeletal format with its clips: (name, frames,
    plays) each, plays 0 for endless."""
    return {"name": name, "type": "Armature", "frameRate": 24,
            "bone": [{"name": "root"}, {"name": "body", "parent": "root", "transform": {}}],
            "slot": [{"name": "body", "parent": "body"}],
            "skin": [{"name": "", "slot": [{"name": "body", "display": [{"name": name + "/body", "type": "image"}]}]}],
            "animation": [{"name": n, "duration": d, "playTimes": p, "frame": [{"duration": d}]} for n, d, p in clips]}


def sheet_plist(frames, texture, size):
    """A sprite-frame sheet's text: frames as (name, x, y, width, height) on the texture file
    beside the sheet, whose pixel size is `size` (width, height)."""
    entries = []
    for name, x, y, w, h in frames:
        entries.append("""        <key>%s</key>
        <dict>
            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{%d,%d}</string>
        </dict>""" % (name, x, y, w, h, w, h))
    return """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
%s
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>%s</string>
        <key>size</key><string>{%d,%d}</string>
    </dict>
</dict>
</plist>
""" % ("\n".join(entries), texture, size[0], size[1])
