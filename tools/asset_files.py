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


def sheet_plist(texture, frames, size=None):
    """A sprite-frame sheet: frames is a list of (name, x, y, width, height) inside the texture;
    size, when given, is the texture's (width, height)."""
    entries = []
    for name, x, y, width, height in frames:
        entries.append("""        <key>%s</key>
        <dict>
            <key>frame</key><string>{{%d,%d},{%d,%d}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{%d,%d}</string>
        </dict>""" % (name, x, y, width, height, width, height))
    size_line = "\n        <key>size</key><string>{%d,%d}</string>" % size if size else ""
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
        <key>textureFileName</key><string>%s</string>%s
    </dict>
</dict>
</plist>
""" % ("\n".join(entries), texture, size_line)
