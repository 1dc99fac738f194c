#!/usr/bin/env python3
"""Writes the assets of a shot's effects: the score-number and praise-banner prefabs, the
banner pictures, the five score fonts, the clear, line-flash and light-spot armatures, the
missile, extra-shot and banner particles and the witch's pop prefab. Flat colours and simple
motions; run it again after changing one. Usage: tools/make_effect_assets.py [asset root]"""
import json
import os
import sys

import asset_files

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")


def write(path, data):
    asset_files.write(ROOT, path, data)


def png(path, width, height, rgba):
    write(path, asset_files.png_data(width, height, rgba))


def layout(path, clips, root):
    write(path, json.dumps({"frameRate": 60, "clips": clips, "root": root}, indent=1) + "\n")


# --- score fonts: digits 0 to 9, one page each ------------------------------------------------
FONTS = {"zi": (200, 80, 255), "lan": (60, 140, 255), "lv": (60, 220, 90), "huang": (255, 210, 40),
         "hong": (255, 70, 70)}
for name, colour in FONTS.items():
    png("font/%s.png" % name, 200, 40, colour + (255,))
    lines = ['info face="%s" size=40 bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=1,1' % name,
             "common lineHeight=40 base=32 scaleW=200 scaleH=40 pages=1 packed=0",
             'page id=0 file="%s.png"' % name, "chars count=10"]
    for i in range(10):
        lines.append("char id=%d x=%d y=0 width=20 height=40 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15"
                     % (48 + i, 20 * i))
    write("font/%s.fnt" % name, "\n".join(lines) + "\n")

# --- praise banner pictures -------------------------------------------------------------------
WORDS = ["good", "great", "excellent", "amazing"]
png("ui/wordart.png", 400 * len(WORDS), 120, (255, 230, 120, 255))
frames = "".join(
    "        <key>wordart_%s.png</key>\n        <dict>\n"
    "            <key>frame</key><string>{{%d,0},{400,120}}</string>\n"
    "            <key>offset</key><string>{0,0}</string>\n"
    "            <key>rotated</key><false/>\n"
    "            <key>sourceSize</key><string>{400,120}</string>\n        </dict>\n" % (word, 400 * i)
    for i, word in enumerate(WORDS))
write("ui/wordart.plist",
      '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n    <key>frames</key>\n'
      "    <dict>\n" + frames + "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      "        <key>format</key><integer>2</integer>\n"
      "        <key>textureFileName</key><string>wordart.png</string>\n    </dict>\n</dict>\n</plist>\n")


# --- particles ------------------------------------------------------------------------------
def particles(path, duration, count, life, colour):
    write(path, asset_files.particle_plist(duration, count, life, colour))


particles("fx/fx_missile.plist", -1, 80, 0.5, (1, 0.6, 0.2))   # runs until its mover ends it
particles("fx/fx_add_star.plist", -1, 30, 0.4, (1, 1, 0.5))    # stopped when its light arrives
particles("fx/fx_wordart.plist", 0.3, 40, 0.6, (1, 0.9, 0.4))  # a burst behind the banner

# --- prefabs --------------------------------------------------------------------------------
layout("prefabs/ScoreEffect.csb", [{"name": "show", "start": 0, "end": 45}],
       {"kind": "Node", "name": "ScoreEffect", "children": [
           {"kind": "TextBMFont", "name": "Num", "font": "font/hong.fnt", "text": "0",
            "frames": {"position": [[0, 0, 0], [45, 0, 90]], "opacity": [[0, 255], [30, 255], [45, 0]]}}]})
layout("prefabs/WordArt.csb", [{"name": "idle", "start": 0, "end": 60}],
       {"kind": "Node", "name": "WordArt", "children": [
           {"kind": "Particle", "name": "Particle", "file": "fx/fx_wordart.plist"},
           {"kind": "ImageView", "name": "Word", "image": "wordart_good.png", "pictureType": "frame",
            "frames": {"scale": [[0, 0.3], [10, 1.1], [16, 1]], "opacity": [[0, 255], [48, 255], [60, 0]]}}]})
layout("prefabs/WitchDie.csb", [{"name": "die", "start": 0, "end": 30}],
       {"kind": "Node", "name": "WitchDie", "children": [
           {"kind": "ImageView", "name": "Img1", "image": "BlueDevil.png", "pictureType": "frame",
            "frames": {"position": [[0, 0, 0], [30, -60, 40]], "opacity": [[0, 255], [30, 0]]}},
           {"kind": "ImageView", "name": "Img2", "image": "BlueDevil.png", "pictureType": "frame",
            "frames": {"position": [[0, 0, 0], [30, 60, 40]], "opacity": [[0, 255], [30, 0]]}}]})


# --- armatures --------------------------------------------------------------------------------
armature = asset_files.armature


ARMATURES = [armature("ClearEft", [("die", 14, 1)]), armature("LightDie", [("die", 12, 1)]),
             armature("LightSpot", [("idle", 12, 0), ("die", 8, 1)])]
write("dragon/effect/effect_ske.json",
      json.dumps({"name": "effect", "version": "5.5", "frameRate": 24, "armature": ARMATURES}, indent=1) + "\n")
write("dragon/effect/effect_tex.json", json.dumps(
    {"name": "effect", "imagePath": "effect_tex.png", "width": 256, "height": 64,
     "SubTexture": [{"name": a["name"] + "/body", "x": 64 * i, "y": 0, "width": 64, "height": 64}
                    for i, a in enumerate(ARMATURES)]}, indent=1) + "\n")
png("dragon/effect/effect_tex.png", 256, 64, (255, 255, 255, 255))
