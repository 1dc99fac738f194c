#!/usr/bin/env python3
"""Writes the in-level display's layouts and prefabs, the prop offer, supply and item pop-ups,
their sprite sheet (flat placeholder frames) and the star effect's armature. Run it again after
changing a layout here. Usage: tools/make_level_ui.py [asset root]"""
import json
import os
import sys

import asset_files

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
ITEMS = ["Gold", "Heart", "MagicArray", "AddFive", "IceBall", "GuardElf", "SightBall", "RainbowBall",
         "FireBall", "LightningBall", "StarPotion", "BirdPotion", "SpritePotion", "AnimalPotion", "WitchPotion"]
PROPS = ["RainbowBall", "FireBall", "LightningBall"]
KINDS = ["Star", "Bird", "Sprite", "Animal", "Witch"]
POP = {"opacity": [[0, 0], [20, 255], [40, 0]], "scale": [[0, 0.6], [20, 1], [40, 0.6]]}


def write(path, data):
    asset_files.write(ROOT, path, data)


def write_json(path, doc):
    write(path, (json.dumps(doc, indent=1) + "\n").encode())


def png(path, width, height, rgba):
    write(path, asset_files.png_data(width, height, rgba))


def node(kind, name, pos=(0, 0), children=None, **extra):
    n = {"kind": kind, "name": name, "position": list(pos)}
    n.update(extra)
    if children:
        n["children"] = children
    return n


def text(name, pos, value="", size=28, **extra):
    return node("Text", name, pos, text=value, fontSize=size, anchor=[0.5, 0.5], size=[200, 40], **extra)


def button(name, pos, frame="btn_green.png", **extra):
    return node("Button", name, pos, normal=frame, pictureType="frame", anchor=[0.5, 0.5], **extra)


def image(name, pos, frame, **extra):
    return node("ImageView", name, pos, image=frame, pictureType="frame", anchor=[0.5, 0.5], **extra)


def layout(clips, root_name, children):
    return {"frameRate": 60, "clips": [{"name": c, "start": s, "end": e} for c, s, e in clips],
            "root": {"kind": "Layer", "name": root_name, "children": children}}


ENTER_EXIT = [("enter", 0, 20), ("exit", 20, 40)]
SHOW_HIDE = [("hide", 40, 55), ("show", 55, 70)]


def center(children, info_size=(640, 620)):
    return node("Layout", "CenterPanel", (0, 0), [
        node("Layout", "InfoPanel", (85, 410), children, size=list(info_size), frames=POP)],
        size=[810, 1440], touch=False)


def game_ui():
    slots = []
    for i, prop in enumerate(PROPS):
        slots.append(node("Node", prop, (150 + i * 130, 0), [
            node("Layout", "Prop", (0, 0), [
                image("Panel", (0, 0), "uiGame(30).png"),
                image("Icon", (0, 0), prop + "Unlock.png")], size=[110, 110], touch=True, anchor=[0.5, 0.5]),
            text("Num", (36, -36), "0", 24),
            text("UnlockLvl", (0, -60), "Free", 22, visible=False)]))
    set_node = node("Node", "SetNode", (60, -60), [
        node("Layout", "BlackPanel", (-60, -1380), size=[810, 1440], touch=False),
        button("MusicBtn", (0, -120), "btn_music.png"),
        button("SoundBtn", (0, -230), "btn_sound.png"),
        button("HomeBtn", (0, -340), "btn_close.png"),
        button("RetryBtn", (0, -450), "btn_ok.png")], visible=False)
    top = node("Node", "GameTop", (0, 1340), [
        set_node,
        button("SetBtn", (60, 0), "btn_more.png"),
        text("ScoreNum", (300, 30), "000000", 34),
        node("LoadingBar", "ScoreBar", (300, -10), [
            button("Star_0", (-85, 7.4), "Star.png"),
            button("Star_1", (-85, 7.4), "Star.png"),
            button("Star_2", (-85, 7.4), "Star.png")],
            size=[340, 24], anchor=[0.5, 0.5], percent=0),
        node("Node", "Completed", (660, 0), [image("Tick", (0, 0), "btn_ok.png")]),
        image("TargetIcon", (620, 0), "TargetIconStar.png"),
        text("TargetNum", (710, 0), "0/0", 30)])
    balloon = node("Layout", "Balloon", (720, 900), [
        node("Node", "TimerBg", (40, -10), [text("Timer", (0, 0), "04:00", 24)]),
        node("Node", "LightNode", (40, 40))], size=[80, 100], touch=True)
    return layout(ENTER_EXIT + [("init", 70, 90)] + SHOW_HIDE, "GameUI", [
        node("Layout", "CenterPanel", (0, 0), size=[810, 1440], touch=False),
        node("Layout", "UIPanel", (0, 0), [top, node("Node", "CDPanel", (0, 80), slots), balloon],
             size=[810, 1440], touch=False)])


def prop_ui():
    return layout(ENTER_EXIT + SHOW_HIDE, "PropUI", [center([
        node("Node", "FXNode", (320, 440), [image("Icon", (0, 0), "RainbowBall.png")]),
        text("Name", (320, 340), "", 34),
        text("Info", (320, 270), "", 24),
        button("BuyBtn", (330, 160), "btn_green.png", children=[text("Price", (0, 0), "0", 28)]),
        button("VideoBtn", (452, 160), "btn_green.png", visible=False)]),
        button("ExitBtn", (720, 1000), "btn_close.png")])


def supply_ui():
    return layout(ENTER_EXIT + SHOW_HIDE, "SupplyUI", [center([
        text("Info_ML", (320, 380), "Supply", 32),
        button("VideoBtn", (320, 160), "btn_green.png")]),
        button("ExitBtn", (720, 1000), "btn_close.png")])


def get_item_ui():
    return layout(ENTER_EXIT, "GetItemUI", [center([node("Node", "LightNode", (320, 350))])])


def card_ui(name):
    return layout(ENTER_EXIT, name, [center([
        image("Icon", (320, 440), "Gold.png"),
        text("Name", (320, 340), "", 34),
        text("Info", (320, 270), "", 24),
        button("ConfirmBtn", (320, 120), "btn_green.png")])])


def prefab(name, clips, children=None):
    return layout(clips, name, children or [])


def balloon_node():
    # The balloon's picture bobs as it floats. The help elf carries it in a level; the island
    # map's balloon makes the picture its touch target, so the prefab itself takes no touch.
    return prefab("BalloonNode", [("idle", 0, 120)], [
        image("Balloon", (0, 0), "map_balloon.png", touch=False,
              frames={"position": [[0, 0, 0], [60, 0, 12], [120, 0, 0]]})])


def game_set_node():
    # The settings panel grows in and shrinks away; closed, it is hidden, so its buttons take
    # no touches.
    doc = prefab("GameSetNode", [("show", 0, 15), ("hide", 15, 30)])
    doc["root"]["frames"] = {"visible": [[0, True], [30, False]],
                             "scale": [[0, 0.6], [15, 1], [30, 0.6]],
                             "opacity": [[0, 0], [15, 255], [30, 0]]}
    return doc


def sprite_tip():
    # The help elf's speech tip: it pops up, bobs while it waits for a tap, and shrinks away.
    frames = {"scale": [[0, 0], [20, 1], [50, 1.05], [80, 1], [100, 0]],
              "opacity": [[0, 0], [20, 255], [80, 255], [100, 0]]}
    return prefab("SpriteTip", [("enter", 0, 20), ("idle", 20, 80), ("exit", 80, 100)], [
        node("Node", "Bubble", (0, 0), [
            image("Tip", (0, 0), "panel_dialog.png", touch=True, size=[220, 130], children=[
                image("Icon", (70, 65), "Gold.png", touch=False, scale=0.6)])], frames=frames)])


def get_item_row(n):
    items = []
    for i in range(n):
        items.append(node("Node", "Item_%d" % i, ((i - (n - 1) / 2) * 110, 0), [
            image("Icon", (0, 0), "Gold.png"), text("Num", (0, -60), "0", 24)]))
    return prefab("GetItem%d" % n, [], items)


def sheet():
    frames = ["TargetIcon%s.png" % k for k in KINDS] + ["uiGame(30).png", "uiGame(7).png"]
    frames += ["%sUnlock.png" % p for p in PROPS] + ["%s.png" % i for i in ITEMS if i not in ("Gold", "Heart")]
    size, cols = 96, 8
    rows = (len(frames) + cols - 1) // cols
    placed = [(frame, (i % cols) * size, (i // cols) * size, size, size) for i, frame in enumerate(frames)]
    write("ui/ingame.plist", asset_files.sheet_plist(placed, "ingame.png", (cols * size, rows * size)).encode())
    png("ui/ingame.png", cols * size, rows * size, (240, 200, 120, 255))


def get_star():
    ske = {"frameRate": 24, "name": "getstar", "version": "5.5", "armature": [{
        "name": "GetStar", "frameRate": 24,
        "bone": [{"name": "root"}, {"name": "star", "parent": "root"}],
        "slot": [{"name": "star", "parent": "star"}],
        "skin": [{"name": "", "slot": [{"name": "star", "display": [{"name": "getstar/star"}]}]}],
        "animation": [{"name": "enter", "duration": 12, "playTimes": 1},
                      {"name": "exit", "duration": 12, "playTimes": 1}]}]}
    write_json("dragon/getstar/getstar_ske.json", ske)
    write_json("dragon/getstar/getstar_tex.json", {"name": "getstar", "imagePath": "getstar_tex.png", "width": 64,
                                                  "height": 64, "SubTexture": [
                                                      {"name": "getstar/star", "x": 0, "y": 0, "width": 64,
                                                       "height": 64}]})
    png("dragon/getstar/getstar_tex.png", 64, 64, (255, 220, 40, 255))


def main():
    write_json("ui/GameUI.csb", game_ui())
    write_json("ui/PropUI.csb", prop_ui())
    write_json("ui/SupplyUI.csb", supply_ui())
    write_json("ui/GetItemUI.csb", get_item_ui())
    write_json("ui/NewItemUI.csb", card_ui("NewItemUI"))
    write_json("ui/RewardItemUI.csb", card_ui("RewardItemUI"))
    write_json("prefabs/GameSetNode.csb", game_set_node())
    write_json("prefabs/PropNode.csb", prefab("PropNode", [("use", 0, 40)]))
    write_json("prefabs/VideoNode.csb", prefab("VideoNode", [("idle", 0, 60)],
                                               [image("Icon", (0, 0), "btn_video.png", touch=False,
                                                      frames={"scale": [[0, 1], [30, 1.1], [60, 1]]})]))
    write_json("prefabs/BalloonNode.csb", balloon_node())
    write_json("prefabs/LightNode.csb", prefab("LightNode", [("light", 0, 90)]))
    write_json("prefabs/SpriteTip.csb", sprite_tip())
    for n in range(1, 7):
        write_json("prefabs/GetItem%d.csb" % n, get_item_row(n))
    sheet()
    get_star()


if __name__ == "__main__":
    main()
