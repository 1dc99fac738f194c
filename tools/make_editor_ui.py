#!/usr/bin/env python3
"""Writes the level editor's layouts: the start screen (ui/EditorStartUI.csb), the editor screen
(ui/EditorLevelUI.csb) and its level info panel (prefabs/EidtorLevelPanel.csb). They show no
pictures: the editor may be the first screen, before any sprite sheet is loaded. Run it again
after changing a layout here. Usage: tools/make_editor_ui.py [asset root]"""
import json
import os
import sys

import asset_files
from make_level_ui import ENTER_EXIT, SHOW_HIDE, layout, node, text

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")

# The 51 bubble kinds in the order of their numbers: the palette's widget names.
KINDS = ["Blue", "Green", "Red", "Yellow", "Violet", "Pink", "Gray", "Orange", "Ice", "Rainbow", "Fire",
         "Magic", "Witch", "Sprite", "Light", "Animal", "BlackHole", "Stone", "Cloud", "Make", "Bomb", "Bird",
         "Bat", "Add", "Viruses", "Wheel", "Discolor", "Thorn", "Wood1", "Copy", "Star", "Empty", "Crystal",
         "Top", "Wood2", "Wood3", "Missile", "Chomper", "KittenRed", "KittenYellow", "KittenBlue", "GrandpaCat",
         "GrandmaCat", "Cobweb", "Firefly", "Shell", "Arrow", "HalfBlue", "HalfRed", "HalfYellow", "Cookie"]
MODES = ["ModeStar", "ModeBird", "ModeSprite", "ModeAnimal", "ModeWitch"]
# The level info panel's fields, in three columns: holder name, label, maximum length.
FIELDS = [("Level", "Level", 6), ("ShootAmount", "Shots", 9), ("TargetAmount", "Goal", 9),
          ("BubbleType", "Colours", 9), ("RandomBubbleType", "Colour rule", 9), ("MaxStarScore", "Full score", 9),
          ("OneStarScore", "One star", 9), ("TwoStarScore", "Two stars", 9), ("ThreeStarScore", "Three stars", 9)]
# The panel grows in and shrinks away; hidden, it takes no touches.
PANEL_FRAMES = {"visible": [[0, True], [15, True], [16, False], [20, True]],
                "scale": [[0, 1], [15, 0.6], [20, 0.6], [35, 1]],
                "opacity": [[0, 255], [15, 0], [20, 0], [35, 255]]}
PANEL_CLIPS = [("hide", 0, 16), ("show", 20, 35)]


def write_json(path, doc):
    asset_files.write(ROOT, path, (json.dumps(doc, indent=1) + "\n").encode())


def plain_button(name, pos, title, size=(120, 60)):
    return node("Button", name, pos, title=title, fontSize=24, size=list(size), anchor=[0.5, 0.5])


def label(name, pos, value, width):
    return node("Text", name, pos, text=value, fontSize=22, anchor=[0.5, 0.5], size=[width, 40])


def field(name, title, pos, length):
    """A holder named for the field, with its label and the text field "Text" in it."""
    return node("Node", name, pos, [
        label("Label", (-70, 0), title, 130),
        node("TextField", "Text", (70, 0), text="", placeholder="0", fontSize=24, size=[130, 44],
             anchor=[0.5, 0.5], maxLength=length)])


def level_panel():
    fields = []
    for i, (name, title, length) in enumerate(FIELDS):
        fields.append(field(name, title, (140 + (i % 3) * 270, 350 - (i // 3) * 70), length))
    modes = [plain_button(m, (100 + i * 150, 90), m[4:], (130, 56)) for i, m in enumerate(MODES)]
    children = fields + [
        label("GuideLabel", (600, 160), "Guide", 100),
        node("CheckBox", "Guide", (700, 160), size=[50, 50], anchor=[0.5, 0.5]),
        node("ImageView", "ModeSelect", (100, 90), size=[140, 64], anchor=[0.5, 0.5], touch=False)] + modes
    doc = layout(PANEL_CLIPS, "LevelInfoPanel", [])
    # The root is a panel that keeps touches inside it from reaching the grid below.
    doc["root"] = {"kind": "Layout", "name": "LevelInfoPanel", "size": [810, 400], "touch": True,
                   "frames": PANEL_FRAMES, "children": children}
    return doc


def palette():
    entries = []
    for kind, name in enumerate(KINDS):
        column, row = kind % 11, kind // 11
        entries.append(node("ImageView", name, (45 + column * 72, 360 - row * 72), size=[64, 64],
                            anchor=[0.5, 0.5], touch=True))
    entries.append(node("ImageView", "BubbleSelect", (45, 360), size=[70, 70], anchor=[0.5, 0.5], touch=False))
    return node("Layout", "BubblePanel", (0, 0), entries, size=[810, 400], touch=True)


def editor_level_ui():
    top = [plain_button("BackBtn", (80, 1390), "Back"), plain_button("SaveBtn", (220, 1390), "Save"),
           plain_button("LevelPanel", (360, 1390), "Panel"), plain_button("Delete", (500, 1390), "Delete")]
    return layout(ENTER_EXIT + SHOW_HIDE, "EditorLevelUI", [
        node("Layout", "UIPanel", (0, 0), [
            palette(),
            node("Prefab", "LevelInfoPanel", (0, 410), file="prefabs/EidtorLevelPanel.csb")] + top,
            size=[810, 1440], touch=False)])


def editor_start_ui():
    return layout(ENTER_EXIT + SHOW_HIDE, "EditorStartUI", [
        node("Layout", "UIPanel", (0, 0), [
            text("Title", (405, 1000), "Level editor", 40),
            field("Level", "Level", (405, 800), 6),
            plain_button("EditorBtn", (405, 650), "Edit", (200, 70))], size=[810, 1440], touch=False)])


def main():
    write_json("ui/EditorStartUI.csb", editor_start_ui())
    write_json("ui/EditorLevelUI.csb", editor_level_ui())
    write_json("prefabs/EidtorLevelPanel.csb", level_panel())


if __name__ == "__main__":
    main()
