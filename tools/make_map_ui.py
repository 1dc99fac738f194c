#!/usr/bin/env python3
"""Writes the island map's assets: its layout, the seven island prefabs with their five level
buttons each, the level button, the pooled level button of its own, the head icon, the set panel,
the "coming soon" sign, the end cloud picture and the map's frames in a sheet of the map group.
The balloon's picture is in prefabs/BalloonNode.csb, which tools/make_level_ui.py writes.
Flat placeholder pictures; run it again after changing one here.
Usage: tools/make_map_ui.py [asset root]"""
import asset_files
from make_hub_ui import fade
from make_level_ui import KINDS, button, image, layout, node, png, text, write, write_json

# The island heights by key (index mod 7), bottom to top; one cycle of seven is 5150.
HEIGHTS = [700, 650, 750, 800, 850, 750, 650]
WIDTH = 1080  # the map's content width; islands stand in its middle
SLOTS = 5

# The level buttons climb each island from bottom to top, swinging from side to side; odd keys
# swing the other way.
SWING = [-250, 30, 260, 50, -210]


def slot_at(key, slot):
    h = HEIGHTS[key]
    x = SWING[slot] if key % 2 == 0 else -SWING[slot]
    y = round(h * (0.12 + 0.19 * slot))
    return x, y


# Frames of the map group's sheet "ui/map.plist".
MAP_FRAMES = (["uiLevel(%d).png" % i for i in range(5)] + ["uiMap(7).png", "uiMap(8).png"] +
              ["LevelIcon%s.png" % k for k in KINDS] +
              ["lockedBtn.png", "StarBg.png", "Box_Claimed.png", "Box_Locked.png"] +
              ["map_island_%d.png" % k for k in range(len(HEIGHTS))] +
              ["map_set.png", "map_shop.png", "map_music.png", "map_sound.png", "map_flower.png", "map_lottery.png",
               "map_online.png", "map_selected.png", "map_head.png", "map_balloon.png", "map_star_box.png",
               "map_crown_box.png", "map_bar.png", "map_sign.png"])


def level_node():
    # The island's button: its picture takes the touch and carries the kind icon and the crown;
    # the number and the three stars stand around it. "unlock" pops the button.
    level = image("Level", (5, 0), "uiLevel(3).png", touch=True, unifySize=True, size=[100, 100], children=[
        image("Icon", (51, 78), "LevelIconStar.png", touch=False, unifySize=True, size=[44, 44]),
        node("Node", "Crown", (50, 112), [image("CrownPic", (0, 0), "crown.png", touch=False, scale=0.5)],
             visible=False)])
    stars = [image("Star_%d" % k, (-40 + 40 * k, 70 + (15 if k == 1 else 0)), "uiMap(8).png", touch=False,
                   unifySize=True, size=[36, 36]) for k in range(3)]
    doc = layout([("unlock", 0, 30)], "LevelNode", [level, text("Num", (0, -68), "1", 30)] + stars)
    doc["root"]["kind"] = "Node"
    doc["root"]["frames"] = {"scale": [[0, 0.9], [12, 1.15], [30, 0.9]]}
    return doc


def level_button():
    # The pooled level button: everything inside its picture; "reward" sways a reward box.
    stars = [image("Star%d" % k, (20 + 30 * k, 110), "uiCom(4).png", touch=False) for k in range(3)]
    level = image("Level", (0, 0), "StarBg.png", touch=True, unifySize=True, size=[110, 110], children=[
        text("Num", (55, 55), "1", 30),
        image("Icon_USE", (55, 20), "LevelIconStar.png", touch=False, unifySize=True, size=[40, 40])] + stars)
    doc = layout([("reward", 0, 60)], "LevelButton", [level])
    doc["root"]["kind"] = "Node"
    doc["root"]["frames"] = {"rotation": [[0, 0], [15, -6], [45, 6], [60, 0]]}
    return doc


def island(key):
    h = HEIGHTS[key]
    buttons = [node("Prefab", "LevelNode_%d" % s, slot_at(key, s), file="prefabs/LevelNode.csb")
               for s in range(SLOTS)]
    ground = image("Ground", (0, h / 2), "map_island_%d.png" % key, touch=False, unifySize=True,
                   size=[940, h - 40])
    doc = layout([], "IsLand_%d" % key, [ground] + buttons)
    doc["root"]["kind"] = "Node"
    doc["root"]["size"] = [WIDTH, h]
    return doc


def head_icon():
    # It stands at its level; "shake" rocks the picture, not the node the map places.
    return {"frameRate": 60, "clips": [{"name": "shake", "start": 0, "end": 60}],
            "root": {"kind": "Node", "name": "HeadIcon", "children": [
                image("Head", (0, 40), "map_head.png", touch=False,
                      frames={"rotation": [[0, 0], [15, -10], [45, 10], [60, 0]]})]}}


def map_ui_down():
    # The set panel: hidden below the screen until "show" raises it; "hide" lowers it and hides it.
    tip = node("Prefab", "TipNode", (40, 40), file="prefabs/TipNode.csb")
    selected = image("Selected", (0, 0), "map_selected.png", touch=False)
    doc = {"frameRate": 60, "clips": [{"name": "show", "start": 0, "end": 15}, {"name": "hide", "start": 15, "end": 30}],
           "root": {"kind": "Node", "name": "MapUIDown", "children": [
               button("MusicBtn", (200, 120), "map_music.png", children=[selected]),
               button("SoundBtn", (340, 120), "map_sound.png", children=[dict(selected)]),
               button("FlowerBtn", (480, 120), "map_flower.png", children=[tip]),
               button("LotteryBtn", (620, 120), "map_lottery.png", children=[dict(tip)]),
               button("OnlineBtn", (760, 120), "map_online.png",
                      children=[dict(tip), text("Timer", (0, -60), "00:00", 24)])],
               "frames": {"position": [[0, 0, -300], [15, 0, 0], [30, 0, -300]],
                          "visible": [[0, True], [29, True], [30, False]]}}}
    return doc


def come_soon():
    return {"frameRate": 60, "clips": [], "root": {"kind": "Node", "name": "ComeSoon", "children": [
        image("Sign", (0, 0), "map_sign.png", touch=False), text("Text_ML", (0, -70), "Come Soon", 32)]}}


def box_button(name, pos, frame):
    return button(name, pos, frame, children=[
        node("Node", "BoxNode", (0, 20)),
        node("LoadingBar", "Bar", (0, -50), size=[160, 24], anchor=[0.5, 0.5], percent=100, image="map_bar.png",
             pictureType="frame"),
        text("Info", (0, -50), "0/0", 26)])


def map_ui():
    clips = [("enter", 0, 20), ("exit", 21, 40), ("hide", 41, 55), ("show", 56, 70)]
    scroll = node("ScrollView", "MapScrollView", (0, 0), [
        node("Prefab", "HeadIconNode", (540, 300), file="prefabs/HeadIcon.csb")],
        size=[WIDTH, 1440], innerSize=[WIDTH, 50850], direction="vertical", clip=True, touch=True)
    ui_panel = node("Layout", "UIPanel", (0, 0), [
        scroll,
        node("Layout", "LUPanel", (0, 1240), [box_button("StarBtn", (110, 90), "map_star_box.png"),
                                              box_button("CrownBtn", (300, 90), "map_crown_box.png")],
             size=[500, 200], touch=False),
        node("Layout", "RUPanel", (880, 460), [
            button("ShopBtn", (100, 800), "map_shop.png"),
            node("ListView", "MenuListView", (30, 0), size=[140, 700], innerSize=[140, 700], direction="vertical",
                 margin=10)], size=[200, 900], touch=False),
        node("Layout", "CDPanel", (0, 0), [
            node("Prefab", "DownNode", (0, -300), file="prefabs/MapUIDown.csb", visible=False),
            button("SetBtn", (80, 120), "map_set.png")], size=[WIDTH, 300], touch=False)],
        size=[WIDTH, 1440], touch=False,
        frames=fade([("in", 0, 20), ("out", 21, 40), ("out", 41, 55), ("in", 56, 70)]))
    return layout(clips, "MapUI", [
        node("Layout", "CenterPanel", (0, 0), size=[WIDTH, 1440], touch=False),
        ui_panel,
        node("Layout", "BlackPanel", (0, 0), size=[WIDTH, 1440], touch=False, opacity=0)])


def map_sheet():
    size, cols = 96, 8
    rows = (len(MAP_FRAMES) + cols - 1) // cols
    placed = [(frame, (i % cols) * size, (i // cols) * size, size, size) for i, frame in enumerate(MAP_FRAMES)]
    write("ui/map.plist", asset_files.sheet_plist(placed, "map.png", (cols * size, rows * size)).encode())
    png("ui/map.png", cols * size, rows * size, (120, 190, 240, 255))


def main():
    write_json("ui/MapUI.csb", map_ui())
    for key in range(len(HEIGHTS)):
        write_json("prefabs/IsLand_%d.csb" % key, island(key))
    write_json("prefabs/LevelNode.csb", level_node())
    write_json("prefabs/LevelButton.csb", level_button())
    write_json("prefabs/HeadIcon.csb", head_icon())
    write_json("prefabs/MapUIDown.csb", map_ui_down())
    write_json("prefabs/ComeSoon.csb", come_soon())
    png("res/maps/MapCloud.png", 256, 128, (255, 255, 255, 230))
    map_sheet()


if __name__ == "__main__":
    main()
