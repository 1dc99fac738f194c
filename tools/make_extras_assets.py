#!/usr/bin/env python3
"""Writes the assets of the characters and effects a level may place: the witch girl's and the
level-goal intro's armatures, the goal intro's layout, the magic jar prefab with its pictures
(one sheet) and its hot and spray particles, and the blur shader. Flat colours and simple
motions; run it again after changing one. Usage: tools/make_extras_assets.py [asset root]"""
import json
import os
import sys

import asset_files
from make_level_ui import ENTER_EXIT, image, layout, node

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")

JAR_COLOURS = {"Red": (220, 70, 70, 255), "Blue": (70, 120, 230, 255), "Violet": (150, 90, 210, 255)}
# Part: (width, height, position in the prefab); the water sits over the back, under the front.
JAR_PARTS = [("Back", 210, 150, (0, 0)), ("Water", 174, 40, (0, 13)), ("Front", 210, 150, (0, 0))]
# The particle colours of each kind's hot and spray files (kind 0 blue, 1 orange, 2 yellow).
PARTICLE_COLOURS = {"blue": (0.4, 0.7, 1), "orange": (1, 0.6, 0.2), "yellow": (1, 0.9, 0.3)}


def write(path, data):
    asset_files.write(ROOT, path, data)


def write_json(path, doc):
    write(path, (json.dumps(doc, indent=1) + "\n").encode())


def png(path, width, height, rgba):
    write(path, asset_files.png_data(width, height, rgba))


def bob(clip, frames, lift, turn=0):
    """The clip's body rises by `lift` pixels and turns by `turn` degrees half way; a looping clip
    comes back to the start on its way into the next loop."""
    half = frames // 2
    clip["bone"] = [{"name": "body",
                     "translateFrame": [{"duration": half, "tweenEasing": 0, "y": 0},
                                        {"duration": frames - half, "tweenEasing": 0, "y": -lift}],
                     "rotateFrame": [{"duration": half, "tweenEasing": 0, "rotate": 0},
                                     {"duration": frames - half, "tweenEasing": 0, "rotate": turn}]}]
    return clip


def skeleton(folder, name, armatures, colour):
    """The skeletal data, its atlas and the atlas picture of one-bone armatures."""
    write_json("dragon/%s/%s_ske.json" % (folder, name),
               {"name": name, "version": "5.5", "frameRate": 24, "armature": armatures})
    write_json("dragon/%s/%s_tex.json" % (folder, name),
               {"name": name, "imagePath": name + "_tex.png", "width": 128 * len(armatures), "height": 128,
                "SubTexture": [{"name": a["name"] + "/body", "x": 128 * i, "y": 0, "width": 128, "height": 128}
                               for i, a in enumerate(armatures)]})
    png("dragon/%s/%s_tex.png" % (folder, name), 128 * len(armatures), 128, colour)


def witch():
    # (clip, frames at 24 per second, plays: 0 endless); the girl picks the play counts herself.
    clips = [("idleA", 36, 0), ("idleB", 48, 0), ("idleC", 30, 0), ("shoot", 12, 1), ("fail", 30, 1),
             ("sucB", 24, 0), ("startA", 24, 0), ("startB", 30, 1)]
    girl = asset_files.armature("Witch", clips)
    motion = {"idleA": (6, 0), "idleB": (4, 4), "idleC": (8, -4), "shoot": (12, -10), "fail": (-20, 8),
              "sucB": (24, 0), "startA": (10, 6), "startB": (16, -6)}
    for clip in girl["animation"]:
        bob(clip, clip["duration"], *motion[clip["name"]])
    skeleton("witch", "witch", [girl], (120, 80, 170, 255))


def game_target():
    # One clip per level kind, played once; about 1.5 s at the intro's time scale of 1.3.
    clips = [(kind + "Show", 48, 1) for kind in ("Star", "Bird", "Sprite", "Animal", "Witch")]
    goal = asset_files.armature("GameTarget", clips)
    for clip in goal["animation"]:
        bob(clip, clip["duration"], 30)
    skeleton("gametarget", "gametarget", [goal], (255, 230, 150, 255))


def game_target_ui():
    write_json("ui/GameTargetUI.csb", layout(ENTER_EXIT, "GameTargetUI", [
        node("Layout", "CenterPanel", (0, 0), size=[810, 1440], touch=False)]))


def jar_sheet():
    frames, x = [], 0
    for colour in JAR_COLOURS:
        for part, w, h, _ in JAR_PARTS:
            frames.append(("%sJar_%s.png" % (colour, part), x, 0, w, h))
            x += w
    write("ui/jar.plist", asset_files.sheet_plist(frames, "jar.png", (x, 150)).encode())
    png("ui/jar.png", x, 150, (255, 255, 255, 255))


def magic_jar():
    # Red until the jar picks its kind's pictures and hot particle.
    children = [image(part, pos, "RedJar_%s.png" % part, size=[w, h]) for part, w, h, pos in JAR_PARTS]
    children.insert(1, {"kind": "Particle", "name": "Hot", "file": "particle/FX_blueHot.plist", "visible": False})
    root = {"kind": "Node", "name": "MagicJar", "children": children,
            "frames": {"scale": [[0, 0.2], [15, 1.1], [20, 1], [80, 1], [95, 0.2]],
                       "opacity": [[0, 0], [15, 255], [80, 255], [95, 0]],
                       "visible": [[0, True], [95, False]]}}
    # The water bobs while the jar idles.
    children[2]["frames"] = {"position": [[20, 0, 13], [50, 0, 17], [80, 0, 13]]}
    write_json("prefabs/MagicJar.csb", {"frameRate": 60, "clips": [
        {"name": "show", "start": 0, "end": 20}, {"name": "idle", "start": 20, "end": 80},
        {"name": "hide", "start": 80, "end": 95}], "root": root})
    for name, colour in PARTICLE_COLOURS.items():
        write("particle/FX_%sHot.plist" % name, asset_files.particle_plist(-1, 40, 0.8, colour))  # while hot
        write("particle/FX_%sSpray.plist" % name, asset_files.particle_plist(0.15, 30, 0.5, colour))  # one splash


BLUR = """// A box blur: the mean of sampleNum x sampleNum texels spread over a square of side twice
// blurRadius (in pixels) around the fragment. A radius of 0 shows the texture as it is.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const float kMaxSamples = 16.0;

vec4 blur(vec2 centre)
{
    if (blurRadius <= 0.0 || sampleNum <= 1.0) return texture2D(u_texture, centre);
    float samples = min(sampleNum, kMaxSamples);
    vec2 texel = 1.0 / resolution;
    float stride = 2.0 * blurRadius / (samples - 1.0);
    vec4 sum = vec4(0.0);
    for (float i = 0.0; i < kMaxSamples; i += 1.0) {
        if (i >= samples) break;
        for (float j = 0.0; j < kMaxSamples; j += 1.0) {
            if (j >= samples) break;
            vec2 offset = vec2(i * stride - blurRadius, j * stride - blurRadius);
            sum += texture2D(u_texture, centre + offset * texel);
        }
    }
    return sum / (samples * samples);
}

void main()
{
    gl_FragColor = blur(v_texCoord) * v_fragmentColor;
}
"""


def main():
    witch()
    game_target()
    game_target_ui()
    jar_sheet()
    magic_jar()
    write("shaders/Blur.fsh", BLUR)


if __name__ == "__main__":
    main()
