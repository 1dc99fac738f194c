#!/usr/bin/env python3
"""Writes the flowers' assets: the hub flower's gauge and produce prefabs, the flower room with its
nine pots, the speed-up and lack-of-stars dialogs, the speed-up's effect, their frames in the map
group's flower sheet, the grow and speed particles, and the flower armatures of every flower of
data/flowerRoom.json (the hub's "flower_%d" and "flower_%d_%d", the room's "Flower_%d_%d") in the
map group's skeletal file dragon/garden. Flat placeholder pictures; run it again after changing
the flower table or a layout here. Usage: tools/make_flower_ui.py [asset root]"""
import json
import os

import asset_files
from make_hub_ui import armature, skeletal
from make_level_ui import ENTER_EXIT, POP, ROOT, button, image, layout, node, png, text, write, write_json

FLOORS = 3
POTS_PER_FLOOR = 3
# The room's shelves from the top, and the pots along each.
FLOOR_Y = [1040, 720, 400]
POT_X = [180, 405, 630]

# The map group's flower sheet: the pot as it was, then the flowers' own frames.
FLOWER_FRAMES = [("flower_pot.png", 0, 0, 160, 160), ("uiFarm(1).png", 160, 0, 100, 100),
                 ("uiFarm(2).png", 260, 0, 100, 100), ("flower_produce.png", 360, 0, 96, 96),
                 ("flower_timer.png", 0, 160, 160, 44), ("flower_shelf.png", 0, 210, 512, 40)]


def flowers():
    with open(os.path.join(ROOT, "data/flowerRoom.json")) as f:
        return json.load(f)["flowers"]


def grow_node():
    # The gauge's back; the hub adds the round progress over it and writes the percent.
    return layout([], "GrowNode", [
        image("Back", (0, 0), "uiFarm(1).png"),
        text("Percent", (0, -70), "0%", 26)])


def produce_node():
    return layout([], "ProduceNode", [
        image("Produce", (0, 0), "flower_produce.png", touch=True),
        image("TimerBack", (0, -64), "flower_timer.png"),
        text("Timer", (0, -64), "", 24)])


def speed_effect():
    # "-20" rises out of the pot and fades.
    return layout([("show", 0, 60)], "SpeedEffect", [
        text("Num", (0, 0), "-0", 40, frames={"position": [[0, 0, 0], [60, 0, 80]],
                                             "opacity": [[0, 0], [10, 255], [45, 255], [60, 0]]})])


def pot(i):
    unlock = button("UnlockBtn", (0, -100), "btn_green.png", visible=False, children=[
        image("StarIcon", (-30, 0), "Star.png", scale=0.5), text("Num", (20, 0), "0", 28)])
    return node("Node", "Pot_%d" % i, (POT_X[i], 0), [
        image("Pot", (0, 0), "flower_pot.png"),
        text("Percent", (0, -100), "0%", 28, visible=False),
        text("Timer", (0, -100), "", 24, visible=False),
        button("SpeedBtn", (0, -160), "btn_green.png", visible=False, children=[text("Speed", (0, 0), "Speed", 26)]),
        unlock,
        button("GrowBtn", (0, -100), "btn_green.png", visible=False, children=[text("Grow", (0, 0), "Grow", 26)])])


def flower_room_ui():
    floors = [node("Node", "Floor_%d" % f, (0, FLOOR_Y[f]), [image("Shelf", (405, -80), "flower_shelf.png")] +
                   [pot(p) for p in range(POTS_PER_FLOOR)]) for f in range(FLOORS)]
    top = node("Layout", "TopPanel", (0, 1300), [
        text("RoomTitle_ML", (405, 100), "FlowerRoom", 40),
        node("Node", "StarPanel", (180, 0), [image("Icon", (-50, 0), "Star.png"), text("Num", (30, 0), "0", 32)]),
        node("Node", "GoldPanel", (520, 0), [image("Icon", (-50, 0), "Gold.png"), text("Num", (30, 0), "0", 32)]),
        button("AddGoldBtn", (640, 0), "btn_add.png")], size=[810, 140], touch=False)
    fade = {"opacity": [[0, 0], [20, 255], [21, 255], [40, 0]]}
    return layout(ENTER_EXIT, "FlowerRoomUI", [
        node("Layout", "CenterPanel", (0, 0), size=[810, 1440], touch=False),
        node("Layout", "UIPanel", (0, 0), [
            top,
            node("Layout", "FlowerShelfPanel", (0, 0), floors, size=[810, 1200], touch=False),
            button("MapBtn", (90, 110), "btn_close.png")], size=[810, 1440], touch=False, frames=fade)])


def flower_speed_ui():
    return layout(ENTER_EXIT, "FlowerSpeedUI", [
        node("Layout", "CenterPanel", (0, 0), [
            node("Layout", "InfoPanel", (85, 410), [
                image("Panel", (320, 310), "panel_dialog.png"),
                text("SpeedTip_ML", (320, 430), "SpeedTip", 28),
                button("SpeedBtn", (190, 160), "btn_green.png", children=[
                    image("Gold", (-40, 0), "Gold.png", scale=0.5), text("Price", (20, 0), "100", 30)]),
                button("VideoBtn", (450, 160), "btn_green.png", children=[text("Video", (0, 0), "Video", 28)]),
                button("ExitBtn", (600, 560), "btn_close.png")], size=[640, 620], frames=POP)],
            size=[810, 1440], touch=False)])


def lack_star_ui():
    return layout(ENTER_EXIT, "LackStarUI", [
        node("Layout", "CenterPanel", (0, 0), [
            node("Layout", "InfoPanel", (85, 410), [
                image("Panel", (320, 310), "panel_dialog.png"),
                image("Star", (320, 440), "Star.png"),
                text("LackStarTip_ML", (320, 330), "LackStarTip", 30),
                button("OkBtn", (320, 160), "btn_green.png", children=[text("Ok", (0, 0), "OK", 30)]),
                button("ExitBtn", (600, 560), "btn_close.png")], size=[640, 620], frames=POP)],
            size=[810, 1440], touch=False)])


def flower_sheet():
    write("ui/flower.plist", asset_files.sheet_plist(FLOWER_FRAMES, "flower.png").encode())
    png("ui/flower.png", 512, 256, (120, 200, 90, 255))


def particles():
    write("fx/fx_flower_grow.plist", asset_files.particle_plist(-1, 60, 0.8, (1.0, 0.9, 0.4)))
    write("fx/fx_flower_speed.plist", asset_files.particle_plist(0.5, 40, 0.6, (0.5, 0.9, 1.0)))


def hub_armature_names(table):
    """The hub shows levels 1 and 2 of every flower alike, then one armature per flower and level."""
    names = ["flower_0", "flower_1"]
    for i, entry in enumerate(table):
        names += ["flower_%d_%d" % (i, lvl - 1) for lvl in range(3, entry["max_lvl"] + 1)]
    return names


def room_armature_names(table):
    """The room shows each flower below its top level, by its own level."""
    return ["Flower_%d_%d" % (i, lvl) for i, entry in enumerate(table) for lvl in range(1, entry["max_lvl"])]


def flower_armatures():
    table = flowers()
    hub = [armature(name, [("idle_1", 24, 1, 1.04), ("idle_2", 36, 1, 0.97)]) for name in hub_armature_names(table)]
    room = [armature(name, [("idle_0", 24, 1, 1.03), ("idle_1", 30, 1, 0.97), ("idle_2", 36, 1, 1.05)])
            for name in room_armature_names(table)]
    skeletal("garden", "garden", hub + room, (110, 190, 80, 255))


def main():
    write_json("prefabs/GrowNode.csb", grow_node())
    write_json("prefabs/ProduceNode.csb", produce_node())
    write_json("prefabs/SpeedEffect.csb", speed_effect())
    write_json("ui/FlowerRoomUI.csb", flower_room_ui())
    write_json("ui/FlowerSpeedUI.csb", flower_speed_ui())
    write_json("ui/LackStarUI.csb", lack_star_ui())
    flower_sheet()
    particles()
    flower_armatures()


if __name__ == "__main__":
    main()
