#!/usr/bin/env python3
"""Writes the farm hub's assets: its layout, the tip, crown and land prefabs, its frames in the
map group's sheet, the package offers' armatures, the crown and star boxes' "idle" and "fly"
clips, and the skeletal files of the title and coin groups (which no armature of the game uses
yet). Flat placeholder pictures; run it again after changing one here.
Usage: tools/make_hub_ui.py [asset root]"""
import json
import os

import asset_files
from make_level_ui import ROOT, button, image, layout, node, png, text, write, write_json

LANDS = 9  # one per flower of the flower room
# Where the lands lie in the centre panel, three rows of three from the top.
LAND_AT = [(150 + 255 * (i % 3), 1050 - 230 * (i // 3)) for i in range(LANDS)]

# The map group's sheet: the land as it was, then the hub's own frames in rows of five below it.
FARM_FRAMES = ["farm_start.png", "farm_lottery.png", "farm_daily.png", "farm_shop.png", "farm_more.png",
               "farm_set.png", "farm_flower.png", "farm_star.png", "farm_crown.png", "farm_bar.png",
               "farm_tip.png", "farm_plant.png"]


def fade(frames):
    """Opacity keyframes: each (kind, first, last) fades "in" from 0 or "out" to 0 between its frames."""
    keys = []
    for kind, a, b in frames:
        keys += [[a, 0 if kind == "in" else 255], [b, 255 if kind == "in" else 0]]
    return {"opacity": keys}


def farm_ui():
    clips = [("enter", 0, 20), ("exit", 21, 40), ("hide", 41, 55), ("show", 56, 70)]
    lands = [node("Prefab", "LandNode_%d" % i, LAND_AT[i], file="prefabs/LandNode.csb") for i in range(LANDS)]
    tip = node("Prefab", "TipNode", (40, 40), file="prefabs/TipNode.csb")
    down = node("Node", "DownNode", (0, 0), [
        button("StartBtn", (405, 150), "farm_start.png", children=[text("Level", (0, 0), "1", 44)]),
        button("LotteryBtn", (120, 130), "farm_lottery.png", children=[tip]),
        button("DailyBtn", (690, 130), "farm_daily.png", children=[dict(tip)]),
        button("ShopBtn", (690, 270), "farm_shop.png"),
        button("MoreBtn", (690, 270), "farm_more.png", visible=False)])
    crown = button("CrownBtn", (110, 90), "farm_crown.png", children=[
        node("Node", "BoxNode", (0, 20)),
        node("LoadingBar", "Bar", (0, -50), size=[160, 24], anchor=[0.5, 0.5], percent=100, image="farm_bar.png",
             pictureType="frame"),
        text("Info", (0, -50), "0/0", 26)])
    ui_panel = node("Layout", "UIPanel", (0, 0), [
        node("Layout", "LUPanel", (0, 1240), [crown, button("StarBtn", (260, 90), "farm_star.png")],
             size=[400, 200], touch=False),
        node("Layout", "RUPanel", (610, 560), [
            button("SetBtn", (100, 780), "farm_set.png"),
            button("FlowerBtn", (100, 660), "farm_flower.png"),
            node("ListView", "MenuListView", (30, 0), size=[140, 560], innerSize=[140, 560], direction="vertical",
                 margin=10)], size=[200, 840], touch=False),
        node("Layout", "CDPanel", (0, 0), [down], size=[810, 340], touch=False)],
        size=[810, 1440], touch=False,
        frames=fade([("in", 0, 20), ("out", 21, 40), ("out", 41, 55), ("in", 56, 70)]))
    return layout(clips, "FarmUI", [
        node("Layout", "CenterPanel", (0, 0), lands, size=[810, 1440], touch=False),
        ui_panel,
        node("Layout", "BlackPanel", (0, 0), size=[810, 1440], touch=False, opacity=0)])


def tip_node():
    return layout([("tip", 0, 60)], "TipNode", [
        image("Dot", (0, 0), "farm_tip.png", frames={"scale": [[0, 1], [30, 1.25], [60, 1]]})])


def obtain_crown():
    # The crown grows in over its light; the light runs until the hub stops it.
    return layout([("complete", 0, 40)], "ObtainCrown", [
        node("Particle", "Light", (0, 0), file="fx/fx_suc_light.plist"),
        image("Crown", (0, 0), "crown.png", frames={"scale": [[0, 0], [24, 1.3], [40, 1]],
                                                    "opacity": [[0, 0], [24, 255]]})])


def land_node():
    # The plant button and its cost show while the land waits to be planted.
    shown = {"visible": [[0, False], [31, True], [59, True], [60, False]]}
    return layout([("idle", 0, 30), ("unlock", 31, 59), ("plant", 60, 90)], "LandNode", [
        image("Land", (0, 0), "farm_land.png", frames={"scale": [[60, 1], [75, 1.08], [90, 1]]}),
        image("Plant", (0, 60), "farm_plant.png", visible=False, frames=shown),
        text("Num", (0, 0), "0", 30, visible=False, frames=shown)])


def farm_sheet():
    placed = [("farm_land.png", 0, 0, 300, 200)]
    placed += [(name, (i % 5) * 96, 200 + (i // 5) * 96, 96, 96) for i, name in enumerate(FARM_FRAMES)]
    write("ui/farm.plist", asset_files.sheet_plist(placed, "farm.png").encode())
    png("ui/farm.png", 512, 512, (200, 120, 60, 255))


def armature(name, clips, size=(96, 96)):
    return {"name": name, "type": "Armature", "frameRate": 24,
            "bone": [{"name": "root"}, {"name": "body", "parent": "root", "transform": {}}],
            "slot": [{"name": "body", "parent": "body"}],
            "skin": [{"name": "", "slot": [{"name": "body", "display": [{"name": name + "/body"}]}]}],
            "animation": [{"name": n, "duration": d, "playTimes": p, "bone": [
                {"name": "body", "scaleFrame": [{"duration": d // 2, "tweenEasing": 0, "x": 1, "y": 1},
                                                {"duration": d - d // 2, "tweenEasing": 0, "x": s, "y": s},
                                                {"duration": 0, "x": 1, "y": 1}]}]} for n, d, p, s in clips]}


def skeletal(base, name, armatures, colour):
    """dragon/<base>/<base>_ske.json, its atlas and its picture: one 96 x 96 body per armature."""
    write_json("dragon/%s/%s_ske.json" % (base, base),
               {"frameRate": 24, "name": name, "version": "5.5", "armature": armatures})
    width = max(96, 96 * len(armatures))
    write_json("dragon/%s/%s_tex.json" % (base, base), {
        "name": name, "imagePath": base + "_tex.png", "width": width, "height": 96,
        "SubTexture": [{"name": a["name"] + "/body", "x": 96 * i, "y": 0, "width": 96, "height": 96}
                       for i, a in enumerate(armatures)]})
    png("dragon/%s/%s_tex.png" % (base, base), width, 96, colour)


def packages():
    clips = [("idle1", 24, 0, 1.05), ("change1", 12, 1, 1.2), ("idle2", 24, 0, 1.05), ("change2", 12, 1, 1.2)]
    skeletal("flower", "flower", [armature("StarterPack", clips), armature("SpecialPack", clips)],
             (255, 140, 200, 255))


def box_clips():
    """The crown and star boxes sway on the hub and fly off to open: their "idle" and "fly" join
    the clips the reward box screen plays, in the level group's data."""
    path = os.path.join(ROOT, "dragon/level/level_ske.json")
    with open(path) as f:
        data = json.load(f)
    extra = {"idle": {"name": "idle", "duration": 24, "playTimes": 0, "bone": [{"name": "box", "scaleFrame": [
                 {"duration": 12, "tweenEasing": 0, "x": 1, "y": 1},
                 {"duration": 12, "tweenEasing": 0, "x": 1.04, "y": 0.96},
                 {"duration": 0, "x": 1, "y": 1}]}]},
             "fly": {"name": "fly", "duration": 10, "playTimes": 1, "bone": [{"name": "box", "rotateFrame": [
                 {"duration": 5, "tweenEasing": 0, "rotate": 0},
                 {"duration": 5, "tweenEasing": 0, "rotate": -12},
                 {"duration": 0, "rotate": 0}]}]}}
    for arm in data["armature"]:
        if arm["name"] not in ("CrownBox", "StarBox"):
            continue
        names = [a["name"] for a in arm["animation"]]
        for clip in ("idle", "fly"):
            if clip not in names:
                arm["animation"].append(extra[clip])
    write_json("dragon/level/level_ske.json", data)


def main():
    write_json("ui/FarmUI.csb", farm_ui())
    write_json("prefabs/TipNode.csb", tip_node())
    write_json("prefabs/ObtainCrown.csb", obtain_crown())
    write_json("prefabs/LandNode.csb", land_node())
    farm_sheet()
    packages()
    box_clips()
    # The title and coin groups name skeletal files of their own; nothing shows an armature of
    # them yet, so they hold none.
    skeletal("title", "title", [], (255, 255, 255, 255))
    skeletal("coin", "coin", [], (255, 210, 40, 255))


if __name__ == "__main__":
    main()
