#!/usr/bin/python3
"""Makes the icon web font, its JSON description and the paint list of every
image of the resource library from the glyphs of Fork Awesome (SIL OFL 1.1).

Usage: makeartwork.py <forkawesome.ttf> <icons.yml> <output folder>

Writes <out>/webfont/vozu-UI-icon-font.ttf (family "vozu-webfont-v17-Patch",
the glyphs re-coded to our own character codes and scaled into a square cell),
<out>/webfont/vozu-UI-icon-font.json and <out>/paint.tsv, the list from which
tools/artwork paints the PNG files. Run by Debian's python3, which has the
fontforge module (package python3-fontforge).
"""

import json
import os
import re
import sys

FAMILY = "vozu-webfont-v17-Patch"
EM = 1000
ASCENT = 800
DESCENT = 200

# Colours of the artwork.
BLACK = "#2a3539"  # brand black
GREEN = "#1bbaa4"  # brand green
BLUE = "#2a7fd4"
DGREEN = "#2e9e4f"
RED = "#d43c2a"
ORANGE = "#e8872b"
YELLOW = "#e3b71b"
GREY = "#7c868c"
BROWN = "#a0703a"
PURPLE = "#7a4fb0"
FOLDER = "#d9a441"
ICE = "#5fb8e0"
DISABLED = "#a8adb0"
WHITE = "#ffffff"

# Toolbar icons: our code and the Fork Awesome glyph. "back" and "action"
# keep the codes the client's documentation names.
TOOLBAR = [
    ("action", 0xC016, "bolt"),
    ("adjustcolwidth", 0xC001, "arrows-h"),
    ("back", 0xC011, "arrow-left"),
    ("button", 0xC002, "hand-pointer-o"),
    ("cancel", 0xC003, "times"),
    ("copy", 0xC004, "files-o"),
    ("cut", 0xC005, "scissors"),
    ("deleteline", 0xC006, "minus-square"),
    ("down", 0xC007, "arrow-down"),
    ("filecopy", 0xC008, "clone"),
    ("fileedit", 0xC009, "pencil-square-o"),
    ("filenew", 0xC00A, "file-o"),
    ("fileview", 0xC00B, "eye"),
    ("filesave", 0xC00C, "floppy-o"),
    ("filesaveok", 0xC00D, "check-square-o"),
    ("forward", 0xC012, "arrow-right"),
    ("goto", 0xC00E, "share"),
    ("info", 0xC00F, "info-circle"),
    ("insertline", 0xC010, "plus-square"),
    ("marketplace", 0xC013, "shopping-basket"),
    ("minimizecolwidth", 0xC014, "compress"),
    ("next", 0xC026, "step-forward"),
    ("ok", 0xC015, "check"),
    ("options", 0xC017, "cog"),
    ("paste", 0xC018, "clipboard"),
    ("print", 0xC019, "print"),
    ("redo", 0xC01A, "repeat"),
    ("refresh", 0xC01B, "refresh"),
    ("resetcolwidth", 0xC01C, "columns"),
    ("resetsearch", 0xC01D, "eraser"),
    ("search", 0xC01E, "search"),
    ("start", 0xC01F, "play"),
    ("startpage", 0xC020, "home"),
    ("stop", 0xC021, "stop"),
    ("undo", 0xC022, "undo"),
    ("up", 0xC023, "arrow-up"),
]
EXTENSION_RIGHT = (0xC024, "chevron-right")
EXTENSION_LEFT = (0xC025, "chevron-left")

# Icons of the web font beside the toolbar: name, code, glyph.
BUTTONS = [
    ("date", 0xE001, "calendar"),
    ("dbobject", 0xE002, "cube"),
    ("dbobjectline", 0xE003, "list-alt"),
    ("documentnew", 0xE004, "file-text-o"),
    ("documentopen", 0xE005, "folder-open-o"),
    ("dynamicselection", 0xE006, "filter"),
    ("filename", 0xE007, "file-o"),
    ("link", 0xE008, "link"),
    ("showsearchkey", 0xE009, "key"),
    ("subscreen", 0xE00A, "window-restore"),
]
COMMANDOVERVIEW = [
    ("zub", 0xE010, "puzzle-piece"),
    ("fulltextsearch", 0xE011, "search-plus"),
    ("infosystem", 0xE012, "bar-chart"),
    ("nodeclosed", 0xE013, "folder"),
    ("nodeopen", 0xE014, "folder-open"),
    ("objectcopy", 0xE015, "files-o"),
    ("objectdelete", 0xE016, "trash-o"),
    ("objectedit", 0xE017, "pencil"),
    ("objectempty", 0xE018, "square-o"),
    ("objectnew", 0xE019, "plus-square-o"),
    ("objectsearch", 0xE01A, "search"),
    ("objectview", 0xE01B, "eye"),
    ("otheraction", 0xE01C, "bolt"),
    ("otherprogram", 0xE01D, "external-link"),
    ("textdelete", 0xE01E, "eraser"),
    ("textedit", 0xE01F, "pencil-square-o"),
    ("textnew", 0xE020, "file-text-o"),
]
OBJECTSEARCH = [
    ("aborted", 0xE030, "ban"),
    ("attention", 0xE031, "exclamation-triangle"),
    ("moreavailable", 0xE032, "ellipsis-h"),
    ("ok", 0xE033, "check"),
    ("searching", 0xE034, "hourglass-half"),
]
# The message symbols keep the codes of their glyphs and carry their colours.
MESSAGES = [
    ("error", 0xF057, "times-circle", RED),
    ("warning", 0xF071, "exclamation-triangle", ORANGE),
    ("information", 0xF05A, "info-circle", BLUE),
    ("question", 0xF059, "question-circle", BLUE),
]
SORT_UP = (0xE040, "caret-up")
SORT_DOWN = (0xE041, "caret-down")

# Badges laid over the lower right corner of icon-set images.
BADGES = {
    "plus": (0xE050, "plus-circle", DGREEN),
    "delete": (0xE051, "times-circle", RED),
    "error": (0xE052, "exclamation-circle", RED),
    "edit": (0xE053, "pencil", ORANGE),
    "copy": (0xE054, "clone", BLUE),
    "star": (0xE055, "star", YELLOW),
    "new": (0xE056, "asterisk", DGREEN),
    "list": (0xE057, "list-ul", BLUE),
    "view": (0xE058, "eye", BLUE),
    "arrow": (0xE059, "arrow-circle-right", BLUE),
}

# The 131 images of each icon set: name -> (glyph, colour, badge or None).
# "_disabled" images are their base image in grey and are derived below.
ICONSET = {
    "abort": ("ban", RED, None),
    "about": ("info-circle", BLUE, None),
    "alarmclock": ("bell", ORANGE, None),
    "arrow_blue_down": ("arrow-down", BLUE, None),
    "arrow_blue_down_plus": ("arrow-down", BLUE, "plus"),
    "arrow_blue_left": ("arrow-left", BLUE, None),
    "arrow_blue_right": ("arrow-right", BLUE, None),
    "arrow_blue_up": ("arrow-up", BLUE, None),
    "at": ("at", BLACK, None),
    "attention": ("exclamation-triangle", ORANGE, None),
    "ball_blue": ("circle", BLUE, None),
    "ball_green": ("circle", DGREEN, None),
    "ball_grey": ("circle", GREY, None),
    "ball_orange": ("circle", ORANGE, None),
    "ball_red": ("circle", RED, None),
    "ball_yellow": ("circle", YELLOW, None),
    "book_yellow": ("book", YELLOW, None),
    "book_yellow_open": ("newspaper-o", YELLOW, None),
    "box": ("archive", BROWN, None),
    "box_delete": ("archive", BROWN, "delete"),
    "box_green": ("archive", DGREEN, None),
    "box_red": ("archive", RED, None),
    "box_white": ("archive", DISABLED, None),
    "bulb_off": ("lightbulb-o", GREY, None),
    "bulb_on": ("lightbulb-o", YELLOW, None),
    "clock": ("clock-o", BLUE, None),
    "combine": ("object-group", PURPLE, None),
    "console": ("terminal", BLACK, None),
    "cube_blue": ("cube", BLUE, None),
    "cube_blue_delete": ("cube", BLUE, "delete"),
    "cube_green": ("cube", DGREEN, None),
    "cube_green_delete": ("cube", DGREEN, "delete"),
    "cube_yellow": ("cube", YELLOW, None),
    "cube_yellow_delete": ("cube", YELLOW, "delete"),
    "cubes_blue": ("cubes", BLUE, None),
    "cubes_green": ("cubes", DGREEN, None),
    "cubes_yellow": ("cubes", YELLOW, None),
    "date": ("calendar", BLUE, None),
    "deadend": ("map-signs", BROWN, None),
    "exchange": ("exchange", BLUE, None),
    "find": ("binoculars", BLACK, None),
    "flag_blue": ("flag", BLUE, None),
    "flag_green": ("flag", DGREEN, None),
    "flag_red": ("flag", RED, None),
    "flag_yellow": ("flag", YELLOW, None),
    "flash": ("bolt", YELLOW, None),
    "folder_closed": ("folder", FOLDER, None),
    "folder_opened": ("folder-open", FOLDER, None),
    "garbage": ("trash", GREY, None),
    "hierarchy": ("sitemap", BLUE, None),
    "hourglass": ("hourglass-half", ORANGE, None),
    "house": ("home", BROWN, None),
    "icecube": ("cube", ICE, None),
    "information": ("info-circle", BLUE, None),
    "infosystem": ("bar-chart", BLUE, None),
    "internet": ("globe", BLUE, None),
    "invisible": ("eye-slash", GREY, None),
    "lock": ("lock", YELLOW, None),
    "lock_open": ("unlock", YELLOW, None),
    "mail": ("envelope", BLUE, None),
    "means_of_production": ("industry", GREY, None),
    "media_pause_green": ("pause", DGREEN, None),
    "media_play_blue": ("play", BLUE, None),
    "media_play_green": ("play", DGREEN, None),
    "media_stop_green": ("stop", DGREEN, None),
    "message": ("comment", BLUE, None),
    "minus": ("minus", RED, None),
    "minus_black": ("minus", BLACK, None),
    "mobile": ("mobile", BLACK, None),
    "ok": ("check", DGREEN, None),
    "operation": ("cogs", GREY, None),
    "package": ("suitcase", BROWN, None),
    "package_delete": ("suitcase", BROWN, "delete"),
    "package_error": ("suitcase", BROWN, "error"),
    "pliers_arrow_out": ("wrench", GREY, "arrow"),
    "pliers_arrow_out_black": ("wrench", BLACK, "arrow"),
    "plus": ("plus", DGREEN, None),
    "plus_black": ("plus", BLACK, None),
    "preferences": ("sliders", BLUE, None),
    "print": ("print", BLACK, None),
    "process": ("cog", BLUE, None),
    "product": ("cube", GREEN, None),
    "products": ("cubes", GREEN, None),
    "recycle": ("recycle", DGREEN, None),
    "replace": ("retweet", BLUE, None),
    "save": ("floppy-o", BLUE, None),
    "screen_add": ("desktop", BLUE, "plus"),
    "screen_copy": ("desktop", BLUE, "copy"),
    "screen_delete": ("desktop", BLUE, "delete"),
    "screen_edit": ("desktop", BLUE, "edit"),
    "screen_empty": ("desktop", GREY, None),
    "screen_extras": ("desktop", BLUE, "star"),
    "screen_new": ("desktop", BLUE, "new"),
    "screen_selection": ("desktop", BLUE, "list"),
    "screen_view": ("desktop", BLUE, "view"),
    "screwdriver": ("wrench", ORANGE, None),
    "screwdriver_black": ("wrench", BLACK, None),
    "search": ("search", BLUE, None),
    "selection": ("list-ul", BLUE, None),
    "shoppingcart": ("shopping-cart", BLACK, None),
    "shoppingcart_arrow_into": ("cart-arrow-down", DGREEN, None),
    "star_red": ("star", RED, None),
    "stop": ("stop-circle", RED, None),
    "stop2": ("hand-paper-o", RED, None),
    "telephone": ("phone", BLACK, None),
    "text": ("file-text-o", BLACK, None),
    "text2": ("file-text", BLUE, None),
    "text_delete": ("file-text-o", BLACK, "delete"),
    "text_edit": ("file-text-o", BLACK, "edit"),
    "text_empty": ("file-o", BLACK, None),
    "text_new": ("file-o", BLACK, "plus"),
    "transfer_minus": ("arrow-circle-left", RED, None),
    "transfer_plus": ("arrow-circle-right", DGREEN, None),
    "user": ("user", BLUE, None),
    "view": ("eye", BLUE, None),
    "visible": ("eye", DGREEN, None),
    "workstation": ("desktop", BLACK, None),
}
DISABLED_NAMES = [
    "about", "date", "folder_opened", "message", "preferences", "replace", "screen_add", "screen_selection",
    "search", "selection", "text_edit", "text_empty", "text_new", "view",
]
# The glyphs of icon-set images that have no code of their own get codes here.
ICONSET_BASE = 0xE100

TOOLBAR_SIZES = (16, 24)
TOOLBAR_STATES = (("normal", BLACK), ("disabled", DISABLED), ("active", GREEN))


def fork_awesome_codes(icons_yml):
    with open(icons_yml, encoding="utf-8") as f:
        text = f.read()
    return {k: int(v, 16) for k, v in re.findall(r"id:\s+(\S+)\s*\n\s+unicode:\s+([0-9a-fA-F]+)", text)}


def centred(cell, size):
    """Top-left corner of a square glyph of font size `size` centred in a cell."""
    w, h = cell
    return ((w - size + 1) // 2, (h - size) // 2)


def single(code, cell, size, mode=None):
    x, y = centred(cell, size)
    g = {"code": "0x%04x" % code, "fontSize": size, "pos": [x, y]}
    if mode:
        g["mode"] = mode
    return g


def variant(cell, glyphs):
    return {"size": list(cell), "glyphs": glyphs}


class Artwork:
    def __init__(self, fa):
        self.fa = fa
        self.glyphs = {}  # our code -> Fork Awesome glyph id
        self.next_code = ICONSET_BASE

    def use(self, code, glyph):
        if glyph not in self.fa:
            sys.exit("makeartwork: Fork Awesome has no glyph '%s'" % glyph)
        if code in self.glyphs and self.glyphs[code] != glyph:
            sys.exit("makeartwork: code 0x%04x given twice" % code)
        self.glyphs[code] = glyph
        return code

    def code_for(self, glyph):
        for code, g in self.glyphs.items():
            if g == glyph:
                return code
        code = self.next_code
        self.next_code += 1
        return self.use(code, glyph)

    def description(self):
        icons = []

        def add(name, variants):
            icons.append({"name": name, "description": variants})

        for name, code, glyph in TOOLBAR:
            self.use(code, glyph)
            if name == "action":
                v16 = single(code, (16, 16), 11, "fillpath")
                v16["pos"] = [3, 3]
                v24 = single(code, (24, 24), 16)
                v24["pos"] = [4, 4]
            else:
                v16 = single(code, (16, 16), 14)
                v24 = single(code, (24, 24), 17)
            add("toolbar:" + name, [variant((16, 16), [v16]), variant((24, 24), [v24])])
        # The extension arrows: a double chevron, each chevron drawn twice a
        # pixel apart so that it stays bold at 11 x 11.
        for name, (code, glyph) in (("extensionRight", EXTENSION_RIGHT), ("extensionLeft", EXTENSION_LEFT)):
            self.use(code, glyph)
            glyphs = []
            for x in (0, 1, 4, 5):
                glyphs.append({"code": "0x%04x" % code, "fontSize": 7, "pos": [x, 2]})
            add("toolbar:" + name, [variant((11, 11), glyphs)])
        for table in (BUTTONS, COMMANDOVERVIEW, OBJECTSEARCH):
            for name, code, glyph in table:
                self.use(code, glyph)
                add(name, [variant((16, 16), [single(code, (16, 16), 14)]),
                           variant((24, 24), [single(code, (24, 24), 20)])])
        for name, code, glyph, colour in MESSAGES:
            self.use(code, glyph)
            big = single(code, (64, 64), 62, "smoothscale")
            big["rect"] = [0, 0, 62, 62]
            small = single(code, (32, 32), 30, "smoothscale")
            for g in (big, small):
                g["color"] = colour
            add(name, [variant((64, 64), [big]), variant((32, 32), [small])])
        for prefix, (code, glyph) in (("sortup", SORT_UP), ("sortdown", SORT_DOWN)):
            self.use(code, glyph)
            for column in range(3):
                # The arrow once, twice or three times side by side.
                layout = [[(16, 0, 0)], [(12, -1, 2), (12, 5, 2)], [(10, -1, 3), (10, 3, 3), (10, 7, 3)]][column]
                glyphs = [{"code": "0x%04x" % code, "fontSize": size, "pos": [x, y]} for size, x, y in layout]
                add("%scolumn%d" % (prefix, column), [variant((16, 16), glyphs)])
        for code, glyph, _ in BADGES.values():
            self.use(code, glyph)
        return {"webfonticons": icons}


def icon_layers(art, glyph, colour, badge, size):
    """Paint layers of one icon-set image: code,colour,fontSize,x,y[,halo]."""
    code = art.code_for(glyph)
    if badge is None:
        s = size - 2
        x, y = centred((size, size), s)
        return ["%d,%s,%d,%d,%d" % (code, colour, s, x, y)]
    bcode, _, bcolour = BADGES[badge]
    s = size - 3
    b = size * 9 // 16
    return ["%d,%s,%d,%d,%d" % (code, colour, s, 0, 0),
            "%d,%s,%d,%d,%d,halo" % (bcode, bcolour, b, size - b, size - b)]


def paint_list(art, description):
    lines = []

    def image(path, w, h, layers):
        lines.append("%s\t%d\t%d\t%s" % (path, w, h, ";".join(layers)))

    def special(path, w, h, kind, *args):
        lines.append("%s\t%d\t%d\t@%s%s" % (path, w, h, kind, "".join("\t" + a for a in args)))

    def greyed(layers):
        out = []
        for layer in layers:
            parts = layer.split(",")
            parts[1] = DISABLED
            out.append(",".join(parts))
        return out

    def plain(layers):
        out = []
        for layer in layers:
            parts = layer.split(",")
            parts[1] = BLACK
            out.append(",".join(parts))
        return out

    names = sorted(list(ICONSET) + [n + "_disabled" for n in DISABLED_NAMES])
    if len(names) != 131:
        sys.exit("makeartwork: the icon sets need 131 images, not %d" % len(names))
    for name in names:
        base = name[: -len("_disabled")] if name.endswith("_disabled") else name
        glyph, colour, badge = ICONSET[base]
        layers = icon_layers(art, glyph, colour, badge, 16)
        disabled = base != name
        image("icons/icons/v2014/16x16/%s.png" % name, 16, 16, greyed(layers) if disabled else layers)
        image("icons/icons/v2014_plain/16x16/%s.png" % name, 16, 16,
              greyed(layers) if disabled else plain(layers))
        # v2015 draws the same shapes a size smaller, with a rounded tile behind.
        special("icons/icons/v2015/16x16/%s.png" % name, 16, 16, "tile",
                DISABLED if disabled else colour, str(art.code_for(glyph)))
    image("icons/icons/v2015/16x16/tooltip/information_16x16.png", 16, 16,
          icon_layers(art, "info-circle", BLUE, None, 16))

    by_name = {e["name"]: e for e in description["webfonticons"]}
    cube = str(art.code_for("cube"))

    def layers_of(name, cell, colour):
        for v in by_name[name]["description"]:
            if tuple(v["size"]) == cell:
                return ["%d,%s,%d,%d,%d" % (int(g["code"], 16), g.get("color", colour), g["fontSize"],
                                            g["pos"][0], g["pos"][1]) for g in v["glyphs"]]
        sys.exit("makeartwork: %s has no %dx%d variant" % (name, cell[0], cell[1]))

    for name, _, _ in BUTTONS:
        for state, colour in (("normal", BLACK), ("disabled", DISABLED)):
            image("icons/icons/v2014/16x16/button/%s_16x16_%s.png" % (name, state), 16, 16,
                  layers_of(name, (16, 16), colour))
    co_colours = {"nodeclosed": FOLDER, "nodeopen": FOLDER, "objectdelete": RED, "objectnew": DGREEN,
                  "textdelete": RED, "textnew": DGREEN, "fulltextsearch": BLUE, "objectsearch": BLUE,
                  "infosystem": BLUE, "zub": PURPLE}
    for name, _, _ in COMMANDOVERVIEW:
        image("icons/icons/v2014/16x16/commandoverview/%s_16x16.png" % name, 16, 16,
              layers_of(name, (16, 16), co_colours.get(name, BLACK)))
    image("icons/icons/v2014/16x16/commandoverview/attention_16x16.png", 16, 16,
          layers_of("attention", (16, 16), ORANGE))
    os_colours = {"aborted": RED, "attention": ORANGE, "moreavailable": BLUE, "ok": DGREEN, "searching": BLACK}
    for name, _, _ in OBJECTSEARCH:
        image("icons/icons/v2014/16x16/objectsearch/%s_16x16.png" % name, 16, 16,
              layers_of(name, (16, 16), os_colours[name]))

    for size in TOOLBAR_SIZES:
        for name, _, _ in TOOLBAR:
            if name == "marketplace":
                continue
            for state, colour in TOOLBAR_STATES:
                image("toolbar/toolbar/v2014/%dx%d/%s_%dx%d_%s.png" % (size, size, name, size, size, state),
                      size, size, layers_of("toolbar:" + name, (size, size), colour))
        for version in ("v2014", "v2015"):
            special("toolbar/toolbar/%s/%dx%d/qtlogo_%dx%d_normal.png" % (version, size, size, size, size),
                    size, size, "logo", cube)
    # Image strips: five 24 x 24 tiles (normal, disabled, active, hot, pressed).
    for name in ("filesave", "insertline"):
        layers = []
        for i, colour in enumerate((BLACK, DISABLED, GREEN, BLUE, "#15806f")):
            for layer in layers_of("toolbar:" + name, (24, 24), colour):
                parts = layer.split(",")
                parts[3] = str(int(parts[3]) + 24 * i)
                layers.append(",".join(parts))
        image("toolbar/toolbar/template/%s.png" % name, 128, 24, layers)

    for index, size in enumerate((20, 14, 12)):
        for prefix, (code, _) in (("sort_up", SORT_UP), ("sort_down", SORT_DOWN)):
            s = size
            x, y = centred((size, size), s)
            image("table/table/v2015/%s_%d.png" % (prefix, index), size, size,
                  ["%d,%s,%d,%d,%d" % (code, GREY, s, x, y)])

    special("corporate/corporate/vozulogo.png", 125, 33, "wordmark", BLACK, cube)
    special("corporate/corporate/vozulogo_small.png", 100, 26, "wordmark", BLACK, cube)
    special("corporate/corporate/vozulogo_white.png", 110, 26, "wordmark", WHITE, cube)
    special("corporate/corporate/guilogin.png", 760, 405, "login", "ltr", cube)
    special("corporate/corporate/guilogin_rtl.png", 760, 405, "login", "rtl", cube)
    special("corporate/corporate/guiabout.png", 200, 340, "about", cube)
    special("images/vozu-loader.gif", 32, 32, "loader")
    for n in (16, 20, 24, 32, 48, 256):
        special("corporate/corporate/icon/vozu-%dx%d-32.png" % (n, n), n, n, "appicon", "32", cube)
        special("corporate/corporate/icon256/vozu-%dx%d-8.png" % (n, n), n, n, "appicon", "8", cube)
    return lines


def build_font(source_ttf, art, out_ttf):
    # fontforge names its program root when it loads and reports every glyph
    # name it finds odd: neither is news to whoever builds, so both go.
    sys.stdout.flush()
    saved = [os.dup(1), os.dup(2)]
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    os.dup2(devnull, 2)
    try:
        import fontforge
        import psMat
        src = fontforge.open(source_ttf)
    finally:
        os.dup2(saved[0], 1)
        os.dup2(saved[1], 2)
        os.close(devnull)
        for fd in saved:
            os.close(fd)
    dst = fontforge.font()
    dst.encoding = "UnicodeFull"
    dst.em = EM
    dst.ascent = ASCENT
    dst.descent = DESCENT
    dst.familyname = FAMILY
    dst.fontname = FAMILY
    dst.fullname = FAMILY
    dst.weight = "Regular"
    dst.copyright = ("Glyphs of Fork Awesome by Dave Gandy and the Fork Awesome contributors, "
                     "SIL Open Font License 1.1; re-coded and renamed for winvyx.")
    # Absolute values, not offsets from the glyphs' bounding box.
    for flag in ("os2_winascent_add", "os2_windescent_add", "os2_typoascent_add", "os2_typodescent_add",
                 "hhea_ascent_add", "hhea_descent_add"):
        setattr(dst, flag, False)
    dst.os2_winascent = ASCENT
    dst.os2_windescent = DESCENT
    dst.os2_typoascent = ASCENT
    dst.os2_typodescent = -DESCENT
    dst.os2_typolinegap = 0
    dst.hhea_ascent = ASCENT
    dst.hhea_descent = -DESCENT
    dst.hhea_linegap = 0
    dst.os2_use_typo_metrics = True
    for code in sorted(art.glyphs):
        source_code = art.fa[art.glyphs[code]]
        src.selection.select(("unicode",), source_code)
        src.copy()
        glyph = dst.createChar(code, "uni%04X" % code)
        dst.selection.select(("unicode",), code)
        dst.paste()
        glyph = dst[code]
        xmin, ymin, xmax, ymax = glyph.boundingBox()
        w, h = (xmax - xmin), (ymax - ymin)
        # Every glyph gets the same largest side, so that small shapes such as
        # the sort carets stay as readable as the others.
        k = 0.86 * EM / max(w, h)
        # Scale, then centre the outline in the square cell around the middle
        # of the em box (baseline at 0, so the middle is (ascent - descent) / 2).
        glyph.transform(psMat.scale(k))
        xmin, ymin, xmax, ymax = glyph.boundingBox()
        dx = (EM - (xmax - xmin)) / 2 - xmin
        dy = (ASCENT - DESCENT) / 2 - (ymin + ymax) / 2
        glyph.transform(psMat.translate(dx, dy))
        glyph.width = EM
        glyph.round()
    dst.generate(out_ttf)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source_ttf, icons_yml, out = sys.argv[1:]
    art = Artwork(fork_awesome_codes(icons_yml))
    description = art.description()
    lines = paint_list(art, description)
    os.makedirs(os.path.join(out, "webfont", "webfont"), exist_ok=True)
    with open(os.path.join(out, "webfont", "webfont", "vozu-UI-icon-font.json"), "w", encoding="utf-8") as f:
        json.dump(description, f, indent=1)
        f.write("\n")
    build_font(source_ttf, art, os.path.join(out, "webfont", "webfont", "vozu-UI-icon-font.ttf"))
    with open(os.path.join(out, "paint.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
