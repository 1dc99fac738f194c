#!/usr/bin/env python3
"""Writes the assets of the screens beside the levels that the game itself never opens: the online
gifts, the task board, the magic school with its slot and brewed-prop prefabs, and the potion info
pop-up; their sprite sheet (flat placeholder frames) in the "game" group; and their texts in every
language table. Run it again after changing one here. Usage: tools/make_side_ui.py [asset root]"""
import collections
import json
import os

import asset_files
from make_level_ui import ENTER_EXIT, ROOT, SHOW_HIDE, button, center, image, layout, node, png, text, write, \
    write_json

POTIONS = ["StarPotion", "BirdPotion", "SpritePotion", "AnimalPotion", "WitchPotion"]
POTION_IDS = {name: 10 + i for i, name in enumerate(POTIONS)}
TASK_TYPES = ["break_bubble", "collect_star", "pass_level", "free_bird", "help_animal", "save_elf", "defeat_devil",
              "unlock_level", "use_prop", "make_prop"]
GIFT_MINUTES = [10, 20, 40, 60]
TASK_ROWS = 3  # the task table's tasks have three goals

# The sheet: wide button frames in a row, then square frames in rows of eight.
BUTTON_FRAMES = ["magicUI(7).png", "magicUI(8).png", "magicUI(11).png", "commonBtn(1).png", "commonBtn(4).png"]
ICON_FRAMES = ["magicUI(1).png", "online_lock.png"] + ["%s.png" % t for t in TASK_TYPES] + \
              ["%sEmpty.png" % p for p in POTIONS]
BUTTON_SIZE = (220, 90)
ICON_SIZE = 96
COLUMNS = 8

TEXTS = {
    "en": collections.OrderedDict([
        ("Get", "Get"), ("Continue", "Continue"), ("End", "Ends in %s"), ("Make", "Brew"), ("Speed", "Speed up"),
        ("break_bubble", "Pop bubbles"), ("collect_star", "Collect stars"), ("pass_level", "Pass levels"),
        ("free_bird", "Free kittens"), ("help_animal", "Free grandpa and grandma cat"), ("save_elf", "Save the elf"),
        ("defeat_devil", "Defeat the devil"), ("unlock_level", "Unlock new levels"), ("use_prop", "Use props"),
        ("make_prop", "Brew props")]),
    "de": collections.OrderedDict([
        ("Get", "Holen"), ("Continue", "Weiter"), ("End", "Endet in %s"), ("Make", "Brauen"),
        ("Speed", "Beschleunigen"), ("break_bubble", "Lass Blasen platzen"), ("collect_star", "Sammle Sterne"),
        ("pass_level", "Schaffe Level"), ("free_bird", "Befreie Kätzchen"),
        ("help_animal", "Befreie Opa und Oma Katze"), ("save_elf", "Rette die Elfe"),
        ("defeat_devil", "Besiege den Teufel"), ("unlock_level", "Schalte neue Level frei"),
        ("use_prop", "Setze Extras ein"), ("make_prop", "Braue Extras")]),
}


def gift_row(i, minutes):
    return node("Node", "Online_%d" % i, (80 + 160 * i, 330), [
        image("Icon", (0, 40), "Gold.png"),
        text("Num", (0, -20), "0", 26),
        text("Time", (0, -60), "%dMin" % minutes, 24),
        image("Lock", (0, 40), "online_lock.png"),
        image("Get", (0, 40), "btn_ok.png", visible=False)])


def online_ui():
    return layout(ENTER_EXIT + SHOW_HIDE, "OnlineUI", [center(
        [text("Timer", (320, 540), "00:00:00", 34)] + [gift_row(i, m) for i, m in enumerate(GIFT_MINUTES)] + [
            button("GetBtn", (330, 150), children=[text("Get_ML", (0, 0), "Get", 28)], visible=False),
            button("VideoBtn", (465, 150), visible=False, children=[
                image("Icon", (-60, 0), "btn_video.png"), text("Get_ML", (20, 0), "Get", 28)])]),
        button("ExitBtn", (720, 1000), "btn_close.png")])


def task_row(i):
    return node("Node", "TaskInfo_%d" % i, (320, 430 - 110 * i), [
        image("TaskIcon", (-250, 0), "break_bubble.png", unifySize=True, size=[80, 80]),
        node("LoadingBar", "Bar", (-40, 0), size=[260, 24], anchor=[0.5, 0.5], percent=0),
        text("TaskNum", (-40, 0), "0/0", 24),
        image("RewardIcon", (150, 10), "Gold.png"),
        text("RewardNum", (150, -40), "0", 22),
        button("Complete", (255, 0), "btn_ok.png", touch=False, bright=False)])


def task_ui():
    width, height = BUTTON_SIZE
    opera = image("OperaBtn", (320, 160), "commonBtn(4).png", touch=True,
                  children=[text("Text", (width / 2, height / 2), "Continue", 28)])
    return layout(ENTER_EXIT + SHOW_HIDE, "TaskUI", [center(
        [text("TaskInfo", (320, 560), "", 30), text("TaskTimer", (320, 510), "", 24)] +
        [task_row(i) for i in range(TASK_ROWS)] + [opera]),
        button("ExitBtn", (720, 1000), "btn_close.png")])


def magic_ui():
    # Each slot's container sits left of the screen: its panel, placed at (550, 0) inside it, is then
    # in the middle, and moved to (1700, 0) it is out of sight.
    slots = [node("Node", "MakePanel_%d" % s, (-140, 1060 - 230 * s)) for s in range(4)]
    potions = [image("Potion_%s" % p, (165 + 120 * i, 120), p + ".png", touch=True, tag=POTION_IDS[p])
               for i, p in enumerate(POTIONS)]
    return layout(ENTER_EXIT + SHOW_HIDE, "MagicUI", [
        node("Layout", "CenterPanel", (0, 0), size=[810, 1440], touch=False),
        node("Layout", "UIPanel", (0, 0), slots + [
            node("Node", "PotionPanel", (0, 0), potions),
            node("Node", "DownPanel", (405, 600), [image("Locked", (0, 0), "magicUI(1).png", visible=False)])],
            size=[810, 1440], touch=False),
        button("ExitBtn", (730, 1360), "btn_close.png")])


def ingredient(j, potion):
    return node("Node", "PotionInfo_%d" % j, (-90 + 140 * j, 0), [
        image("Icon", (0, 20), potion + ".png", touch=True, unifySize=True, size=[90, 90]),
        text("NeedInfo", (0, -50), "0/0", 24)])


def magic_make():
    width, height = BUTTON_SIZE
    return layout([], "MagicMake", [
        node("Prefab", "MakeNode", (-260, 0), file="prefabs/MakePropNode.csb"),
        ingredient(0, POTIONS[0]), ingredient(1, POTIONS[1]),
        button("MakeBtn", (200, 0), "magicUI(8).png", children=[
            text("Info", (width / 2, height / 2), "Make", 28),
            text("Timer", (width / 2, height + 20), "00:00", 24, visible=False),
            node("Prefab", "VideoTip", (0, height), file="prefabs/VideoNode.csb", visible=False)])])


def make_prop_node():
    # "idle" bobs the brewed prop while it waits to be collected; "reset" grows a new one in.
    doc = layout([("idle", 0, 60), ("reset", 61, 80)], "MakePropNode", [
        image("Icon", (0, 0), "MagicArray.png", unifySize=True, size=[110, 110])])
    doc["root"]["frames"] = {"scale": [[0, 1], [30, 1.08], [60, 1], [61, 0.3], [80, 1]]}
    return doc


def potion_info_ui():
    return layout(ENTER_EXIT, "PotionInfoUI", [center([
        image("Icon", (320, 440), "StarPotion.png", unifySize=True, size=[120, 120]),
        text("Name", (320, 340), "", 34),
        text("Info", (320, 270), "", 24),
        button("GoBtn", (320, 120))]),
        button("ExitBtn", (720, 1000), "btn_close.png")])


def sheet():
    width, height = BUTTON_SIZE
    frames = [(name, i * width, 0, width, height) for i, name in enumerate(BUTTON_FRAMES)]
    for i, name in enumerate(ICON_FRAMES):
        frames.append((name, (i % COLUMNS) * ICON_SIZE, height + (i // COLUMNS) * ICON_SIZE, ICON_SIZE, ICON_SIZE))
    size = (max(len(BUTTON_FRAMES) * width, COLUMNS * ICON_SIZE),
            height + (len(ICON_FRAMES) + COLUMNS - 1) // COLUMNS * ICON_SIZE)
    write("ui/side.plist", asset_files.sheet_plist(frames, "side.png", size).encode())
    png("ui/side.png", size[0], size[1], (170, 120, 230, 255))


def read_json(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=collections.OrderedDict)


def write_table(path, doc, indent):
    write(path, (json.dumps(doc, indent=indent, ensure_ascii=False) + "\n").encode("utf-8"))


def add_texts():
    """Each language table gets the texts it lacks right after its first text, so that other tables'
    additions at the end merge; texts already there keep their place and their wording."""
    for lang, texts in TEXTS.items():
        path = "data/%s/ui.json" % lang
        table = read_json(path)
        missing = [(k, v) for k, v in texts.items() if k not in table]
        if not missing:
            continue
        items = list(table.items())
        write_table(path, collections.OrderedDict(items[:1] + missing + items[1:]), 2)


def add_sheet_to_group():
    """The sheet and its texture join the "game" group, after the group's first entry."""
    path = "data/ui_texture.json"
    table = read_json(path)
    for kind, entry in (("texture", "ui/side.png"), ("plist", "ui/side.plist")):
        group = table[kind]["game"]
        if entry not in group:
            group.insert(1, entry)
    write_table(path, table, 2)


def main():
    write_json("ui/OnlineUI.csb", online_ui())
    write_json("ui/TaskUI.csb", task_ui())
    write_json("ui/MagicUI.csb", magic_ui())
    write_json("prefabs/MagicMake.csb", magic_make())
    write_json("prefabs/MakePropNode.csb", make_prop_node())
    write_json("ui/PotionInfoUI.csb", potion_info_ui())
    sheet()
    add_sheet_to_group()
    add_texts()


if __name__ == "__main__":
    main()
