#!/usr/bin/env python3
"""Writes the assets of the hub's pop-ups and the store: the daily reward, lucky draw, shop,
package offer and star panel layouts, their day panel, item and package-list prefabs, and their
frames in the common group's sheet "ui/store.plist" (flat placeholder pictures). Run it again
after changing a layout here. Usage: tools/make_store_ui.py [asset root]"""
import math

import asset_files
from make_level_ui import button, image, layout, node, png, text, write, write_json

# Clips of every screen here: the panel pops in and out, and shrinks away while another screen
# stands over it.
CLIPS = [("enter", 0, 20), ("exit", 21, 40), ("hide", 41, 55), ("show", 56, 70)]
PANEL = {"scale": [[0, 0.6], [20, 1], [21, 1], [40, 0.6], [41, 1], [55, 0.6], [56, 0.6], [70, 1]],
         "opacity": [[0, 0], [20, 255], [21, 255], [40, 0], [41, 255], [55, 0], [56, 0], [70, 255]]}

GOLD_PACKS = ["Gold200", "Gold500", "Gold1000", "Gold2000", "Gold4000", "Gold7000"]
PACKAGES = ["SpecialPackage", "ExclusivePackage", "FreelyPackage"]
PACKAGE_SIZES = range(4, 9)  # the item lists the shop can show
STARTER_ITEMS = 4
SPECIAL_ITEMS = 5

STORE_FRAMES = (["dailyUI(0).png", "dailyUI(1).png", "daily_tab.png", "daily_got.png", "daily_link.png",
                 "lucky_wheel.png", "lucky_pointer.png", "shop_card.png", "shop_off.png", "shop_buy.png",
                 "offer_bg.png", "star_bar.png", "star_box.png"]
                + ["shop_gold%d.png" % i for i in range(len(GOLD_PACKS))]
                + ["shop_pack%d.png" % i for i in range(len(PACKAGES) + 1)]
                + ["shop_panel%d.png" % i for i in range(len(PACKAGES) + 1)])


def info_panel(children, size=(700, 1100), at=(55, 170)):
    return node("Layout", "CenterPanel", (0, 0), [
        node("Layout", "InfoPanel", at, children, size=list(size), touch=False, frames=PANEL)],
        size=[810, 1440], touch=False)


def plain_button(name, pos, frame, **extra):
    """A button that only shows: the screen decides what it looks like, never what it does."""
    return button(name, pos, frame, touch=False, **extra)


def item_node(name, pos):
    return node("Node", name, pos, [image("Icon", (0, 0), "Gold.png"), text("Num", (0, -60), "0", 24)])


# --- daily reward ---------------------------------------------------------------------------------

# Where each day's panel stands: two rows of three, the seventh day wide below them.
DAY_AT = [(105 + 220 * (i % 3), 760 - 280 * (i // 3)) for i in range(6)] + [(305, 200)]


def daily_reward_ui():
    days = []
    for i, (x, y) in enumerate(DAY_AT):
        days.append(node("Prefab", "DayPanel_%d" % i, (x, y), file="prefabs/DayPanel.csb"))
        days.append(plain_button("Day_%d" % i, (x + 45, y + 150), "daily_tab.png", children=[
            plain_button("Num", (0, 0), "daily_tab.png", title=str(i + 1))]))
    return layout(CLIPS, "DailyRewardUI", [info_panel([
        text("DailyReward_ML", (350, 1050), "Daily Reward", 40),
        *days,
        button("GetBtn", (220, 70), "btn_green.png", children=[text("Get_ML", (0, 0), "Get", 30)]),
        button("VideoBtn", (480, 70), "btn_green.png", children=[
            node("Prefab", "VideoNode", (-70, 0), file="prefabs/VideoNode.csb"),
            text("Double_ML", (20, 0), "Get x2", 30)]),
        button("ExitBtn", (660, 1050), "btn_close.png")])])


def day_panel():
    # The panel breathes while it waits; its items go in at y 8 around x 45.
    doc = layout([("idle", 0, 60)], "DayPanel", [
        image("Panel", (45, 40), "dailyUI(0).png", size=[200, 240]),
        plain_button("Got", (45, 40), "daily_got.png"),
        plain_button("Link", (-70, 40), "daily_link.png")])
    doc["root"]["frames"] = {"scale": [[0, 1], [30, 1.04], [60, 1]]}
    return doc


def item_node_b():
    return layout([], "ItemNodeB", [image("Icon", (0, 0), "Gold.png"), text("Num", (0, -60), "0", 26)])


# --- lucky draw -----------------------------------------------------------------------------------

def wheel_slot(i):
    # Slot i sits where a turn of 90 - 45 i degrees brings it under the pointer at the top.
    angle = 180 - 45 * i
    x = 200 * math.cos(math.radians(angle))
    y = 200 * math.sin(math.radians(angle))
    return node("Node", "Reward_%d" % i, (round(x, 2), round(y, 2)), [
        image("Icon", (0, 20), "Gold.png"), text("Num", (0, -40), "x0", 24)], rotation=90 - angle)


def lucky_draw_ui():
    wheel = node("Node", "SpinPanel", (350, 600), [image("Wheel", (0, 0), "lucky_wheel.png", size=[560, 560])]
                 + [wheel_slot(i) for i in range(8)])
    return layout(CLIPS, "LuckyDrawUI", [info_panel([
        text("LuckyDraw_ML", (350, 1050), "Lucky Draw", 40),
        wheel,
        image("Pointer", (350, 900), "lucky_pointer.png"),
        text("Timer", (350, 200), "04:00", 34, visible=False),
        button("SpinBtn", (350, 200), "btn_green.png", children=[text("Spin_ML", (0, 0), "Spin", 32)]),
        node("Prefab", "VideoTip", (230, 200), file="prefabs/VideoNode.csb"),
        button("ExitBtn", (660, 1050), "btn_close.png")])])


# --- shop -----------------------------------------------------------------------------------------

def off_node(pos):
    return node("Node", "OffNode", pos, [image("Bg", (0, 0), "shop_off.png"), text("Info", (0, 0), "", 22)])


def buy_image(pos):
    # Made touchable, and named after its product, by the shop's set-up.
    return image("BuyBtn", pos, "shop_buy.png", touch=False, children=[text("Price", (60, 25), "", 26)])


def gold_card(i, key):
    x, y = 130 + 260 * (i % 3), 1020 - 260 * (i // 3)
    return node("Node", key, (x, y), [
        image("Bg", (0, 0), "shop_card.png", size=[240, 240]),
        image("Icon", (0, 30), "shop_gold%d.png" % i),
        text("Gold", (0, -40), "0", 30),
        off_node((80, 100)),
        buy_image((0, -95))])


def package_card(j, key):
    return node("Node", key, (390, 520 - 200 * j), [
        image("Bg", (0, 0), "shop_card.png", size=[760, 190]),
        image("Icon", (-300, -10), "shop_pack%d.png" % (j + 1)),
        # Before the discount label: a search for "Info" in the card finds the picture first.
        image("Info", (20, 0), "shop_panel%d.png" % (j + 1), size=[520, 170]),
        text("Name", (-300, 70), "", 26),
        off_node((-350, 80)),
        buy_image((310, -50))])


def shop_ui():
    cards = [gold_card(i, key) for i, key in enumerate(GOLD_PACKS)]
    cards += [package_card(j, key) for j, key in enumerate(PACKAGES)]
    ui_panel = node("Layout", "UIPanel", (0, 0), [
        node("Node", "GoldPanel", (150, 1360), [image("Icon", (-60, 0), "Gold.png"), text("Num", (40, 0), "0", 32)]),
        text("Shop_ML", (405, 1360), "Shop", 40),
        button("ExitBtn", (740, 1360), "btn_close.png")], size=[810, 1440], touch=False)
    return layout(CLIPS, "ShopUI", [info_panel(cards, size=(780, 1180), at=(15, 80)), ui_panel])


def package_list(n):
    # Rows of four, centred on the list's place.
    items = []
    for k in range(n):
        row, col = k // 4, k % 4
        in_row = min(4, n - 4 * row)
        items.append(item_node("Item_%d" % k, (110 * (col - (in_row - 1) / 2), -110 * row)))
    return layout([], "Package%d" % n, items)


# --- package offers -------------------------------------------------------------------------------

def offer_ui(name, count, timer):
    items = [item_node("Item_%d" % k, (350 + 120 * (k - (count - 1) / 2), 520)) for k in range(count)]
    extra = [text("Timer", (350, 330), "", 34)] if timer else []
    return layout(CLIPS, name, [info_panel([
        image("Bg", (350, 450), "offer_bg.png", size=[700, 900]),
        text("Name", (350, 780), "", 40),
        off_node((600, 780)),
        *items,
        *extra,
        button("BuyBtn", (350, 150), "btn_green.png", children=[text("Price", (0, 0), "", 32)]),
        button("ExitBtn", (660, 860), "btn_close.png")], size=(700, 900), at=(55, 270))])


# --- star panel -----------------------------------------------------------------------------------

def star_ui():
    return layout(CLIPS, "StarUI", [info_panel([
        text("StarReward_ML", (320, 660), "Star Reward", 40),
        node("LoadingBar", "StarBar", (320, 480), size=[480, 40], anchor=[0.5, 0.5], percent=0,
             image="star_bar.png", pictureType="frame"),
        text("PercentText", (320, 420), "0%", 30),
        node("Node", "RewardBox", (320, 270), [image("Box", (0, 0), "star_box.png")]),
        button("GetBtn", (320, 90), "btn_green.png", children=[
            text("Info", (0, 20), "", 24), text("Get_ML", (0, -10), "Get", 30)])],
        size=(640, 700), at=(85, 370))])


def sheet():
    size, cols = 64, 8
    rows = (len(STORE_FRAMES) + cols - 1) // cols
    placed = [(frame, (i % cols) * size, (i // cols) * size, size, size) for i, frame in enumerate(STORE_FRAMES)]
    write("ui/store.plist", asset_files.sheet_plist(placed, "store.png", (cols * size, rows * size)).encode())
    png("ui/store.png", cols * size, rows * size, (250, 210, 160, 255))


def main():
    write_json("ui/DailyRewardUI.csb", daily_reward_ui())
    write_json("prefabs/DayPanel.csb", day_panel())
    write_json("prefabs/ItemNodeB.csb", item_node_b())
    write_json("ui/LuckyDrawUI.csb", lucky_draw_ui())
    write_json("ui/ShopUI.csb", shop_ui())
    for n in PACKAGE_SIZES:
        write_json("prefabs/Package%d.csb" % n, package_list(n))
    write_json("ui/StarterPackUI.csb", offer_ui("StarterPackUI", STARTER_ITEMS, True))
    write_json("ui/SpecialPackUI.csb", offer_ui("SpecialPackUI", SPECIAL_ITEMS, False))
    write_json("ui/StarUI.csb", star_ui())
    sheet()


if __name__ == "__main__":
    main()
