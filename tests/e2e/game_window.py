# SPDX-License-Identifier: GPL-3.0-or-later
"""One running copy of the game on its own X display, seen and driven as its player would.

Positions are given in the game's client coordinates (the area below the menu bar,
where the board's origin is (70, 10)); where that area lies on the screen is read
from a screenshot, by the board's colours, not assumed. Nothing is found by the look
of rendered text, which changes with the machine's fonts and theme: controls are
where the window's layout table puts them, and menus are reached by keyboard.
"""

import os
import shutil
import subprocess

from reversi_model import BLACK, EMPTY, WHITE
from x11_session import Failure, stop_process, wait_for

ASSETS = ["myoruto", "bl1.bmp", "wh2.bmp", "O.wav", "myoruto.png"]
BOARD_LEFT, BOARD_TOP = 70, 10
BOARD_GREEN = (0, 128, 0)
# The menu bar from left to right; the last title is a plain item that opens no menu.
# The game's menus are disabled until a game is on, and a disabled title is passed
# over by the keyboard.
MENU_TITLES = ["ファイル", "接続", "投了", "メッセージ", "棋譜再生", "表示", "ヘルプ", "バ－ジョン情報"]
GAME_MENUS = ["投了", "メッセージ"]
START_MENUS = [t for t in MENU_TITLES[:-1] if t not in GAME_MENUS]
APP_TITLE = "ミョルト"



def twips(left, top, width, height):
    """A control's place in the window's layout table (twips, 15 to the pixel) as
    (left, top, width, height) in client pixels: the same for every font and theme."""
    return tuple(v // 15 for v in (left, top, width, height))


TEXT1 = twips(1800, 6240, 1335, 375)
TEXT2 = twips(120, 5640, 5895, 375)
COMBO1 = twips(120, 6240, 1455, 300)
PASS_BUTTON = twips(6360, 1320, 975, 375)
SEND_BUTTON = twips(6120, 5640, 855, 375)
COMBO_ARROW_WIDTH = 22


def stone_size(bmp_path):
    with open(bmp_path, "rb") as f:
        header = f.read(26)
    if header[:2] != b"BM":
        raise Failure(f"{bmp_path} is not a bitmap")
    width = int.from_bytes(header[18:22], "little", signed=True)
    height = abs(int.from_bytes(header[22:26], "little", signed=True))
    return width, height


def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


class GameWindow:
    def __init__(self, role, xdisplay, bin_dir, program_dir):
        self.role = role
        self.x = xdisplay
        self.bin_dir = bin_dir
        self.dir = program_dir
        self.proc = None
        self.log = None
        self.window = None
        self.offset = None
        self.menu_left = None  # title -> left edge of its open menu on the screen
        self.cursor = None  # the board's cell cursor, once a key has shown it
        self.koma_w, self.koma_h = stone_size(os.path.join(bin_dir, "bl1.bmp"))
        self.cell_w, self.cell_h = self.koma_w + 3, self.koma_h + 3
        self.tray_x = round(self.koma_w / 2 + 8 * self.cell_w + BOARD_LEFT)  # halves to even

    # Start and stop.

    def start(self):
        os.makedirs(self.dir)
        for name in ASSETS:
            shutil.copy2(os.path.join(self.bin_dir, name), self.dir)
        with open(os.path.join(self.dir, "Shogi.txt"), "wb") as f:
            f.write(b"127.0.0.1\r\n")
        env = self.x.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        self.log = open(os.path.join(self.dir, "game.log"), "wb")
        self.proc = subprocess.Popen([os.path.join(self.dir, "myoruto")], cwd=self.dir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT)

    def stop(self):
        if self.proc is not None:
            stop_process(self.proc)
        if self.log is not None:
            self.log.close()
            self.log = None

    def log_text(self):
        try:
            with open(os.path.join(self.dir, "game.log"), "rb") as f:
                return f.read().decode("utf-8", errors="replace")
        except OSError:
            return ""

    def locate(self):
        """Finds the main window, then the client area by the board, then walks the menu bar."""
        ok, windows = wait_for(self.x.visible_windows, lambda ws: len(ws) == 1)
        if not ok:
            raise Failure(f"{self.role}: expected one game window, found {windows}")
        self.window = windows[0]
        ok, found = wait_for(self._find_board_origin, lambda o: o is not None)
        if not ok:
            raise Failure(f"{self.role}: no board was drawn in the window")
        self.offset = found
        self._learn_menu_bar()

    def _find_board_origin(self):
        geometry = self.x.window_geometry(self.window)
        if geometry is None:
            return None
        wx, wy, ww, wh = geometry
        shot = self.x.screenshot()
        for y in range(max(wy, 0), min(wy + wh, shot.height)):
            for x in range(max(wx, 0), min(wx + ww, shot.width)):
                if shot.pixel(x, y) == BOARD_GREEN:
                    # The first green pixel is the inside of the top-left cell,
                    # just within the board's black outline.
                    ox, oy = x - (BOARD_LEFT + 1), y - (BOARD_TOP + 1)
                    if shot.pixel(ox + BOARD_LEFT, oy + BOARD_TOP + 20) != (0, 0, 0):
                        return None
                    return ox, oy
        return None

    def _learn_menu_bar(self):
        """Walks the menu bar by keyboard; at start only the menus that need no game open."""
        steps = self._walk_menu_bar()
        self._close_menus()
        expected = len(MENU_TITLES) - len(GAME_MENUS)
        if len(steps) != expected or steps[1] is not None or None in steps[2:] \
                or "?" in steps:
            raise Failure(f"{self.role}: at start the menus {START_MENUS} should open and "
                          f"{MENU_TITLES[-1]} be a plain item; walking the bar leftwards "
                          f"showed the menus' left edges {steps}")
        self.menu_left = dict(zip(START_MENUS, [steps[0]] + steps[:1:-1]))
        if sorted(self.menu_left.values()) != [self.menu_left[t] for t in START_MENUS]:
            raise Failure(f"{self.role}: the menus open out of order: {self.menu_left}")

    # Looking.

    def screen(self, cx, cy):
        return self.offset[0] + cx, self.offset[1] + cy

    def title(self):
        return self.x.window_name(self.window)

    def cell_centre(self, col, row):
        return (BOARD_LEFT + col * self.cell_w + self.cell_w // 2,
                BOARD_TOP + row * self.cell_h + self.cell_h // 2)

    def _stone_at(self, shot, cx, cy):
        # The stone's highlight sits up and left of its centre; look down and right.
        votes = []
        for d in (self.koma_w // 10, self.koma_w // 7, self.koma_w // 5):
            r, g, b = shot.pixel(*self.screen(cx + d, cy + d))
            if (r, g, b) == BOARD_GREEN:
                votes.append(EMPTY)
            elif r == g == b or max(r, g, b) - min(r, g, b) < 16:
                level = (r + g + b) / 3
                votes.append(BLACK if level < 100 else WHITE if level > 130 else "?")
            else:
                votes.append("?")
        return votes[0] if votes.count(votes[0]) == len(votes) else "?"

    def board(self):
        """The 64 cells as this player's screen shows them, board[row][col]."""
        shot = self.x.screenshot()
        return [[self._stone_at(shot, *self.cell_centre(c, r)) for c in range(8)]
                for r in range(8)]

    def tray_stone(self):
        shot = self.x.screenshot()
        return self._stone_at(shot, self.tray_x + self.koma_w // 2, BOARD_TOP + self.koma_h // 2)

    def read_box(self, rect, right_margin=3):
        """The text of a text box, selected by dragging across it and read from PRIMARY."""
        left, top, width, height = rect
        y = top + height // 2
        start, end = left + 3, left + width - right_margin
        points = [self.screen(start + (end - start) * i // 4, y) for i in range(5)]
        return self.x.selected_text_after(lambda: self.x.drag(points))

    def text1(self):
        return self.read_box(TEXT1)

    def text2(self):
        return self.read_box(TEXT2)

    def combo_text(self):
        return self.read_box(COMBO1, right_margin=COMBO_ARROW_WIDTH + 2)

    def menu_popups(self):
        """Windows hanging from the bottom edge of the menu bar (not a tool tip or a box)."""
        popups = []
        for w in self.x.visible_windows():
            if w != self.window:
                geometry = self.x.window_geometry(w)
                if geometry is not None and abs(geometry[1] - self.offset[1]) <= 2:
                    popups.append(w)
        return popups

    def message_boxes(self):
        return [w for w in self.x.visible_windows()
                if w != self.window and self.x.window_name(w) == APP_TITLE]

    # Doing.

    def drop_stone(self, col, row):
        """Drags a stone from the tray onto a cell: along the top, then straight down,
        so that the pointer never passes over a control."""
        sx, sy = self.tray_x + self.koma_w // 2, BOARD_TOP + self.koma_h // 2
        tx, ty = self.cell_centre(col, row)
        path = [(sx + (tx - sx) * i // 5, sy) for i in range(6)]
        path += [(tx, sy + (ty - sy) * i // 4) for i in range(1, 5)]
        self.x.drag([self.screen(px, py) for px, py in path])

    def click_cell(self, col, row):
        """Drops a stone by a click on the cell, without the tray."""
        self.x.click(*self.screen(*self.cell_centre(col, row)))

    def key_stone(self, col, row):
        """Drops a stone with the keyboard: a click left of the board gives the board the
        keys, the first arrow shows the cell cursor where it stands (3, 3), the arrows
        bring it to the cell, and Return drops there."""
        self.x.click(*self.screen(BOARD_LEFT // 2, BOARD_TOP + 100))
        keys = []
        if self.cursor is None:
            keys.append("Up")
            self.cursor = (3, 3)
        cx, cy = self.cursor
        keys += ["Right" if col > cx else "Left"] * abs(col - cx)
        keys += ["Down" if row > cy else "Up"] * abs(row - cy)
        self.x.key(*keys, "Return")
        self.cursor = (col, row)

    def click(self, rect):
        self.x.click(*self.screen(*centre(rect)))

    def clear_and_type(self, text):
        """Empties the message line by its double click, then types into it."""
        self.x.double_click(*self.screen(*centre(TEXT2)))
        self.x.click(*self.screen(*centre(TEXT2)))
        self.x.type_text(text)

    def _menu_shown(self):
        """The left edge of the one open menu, None when none is open, "?" for more."""
        popups = self.menu_popups()
        if len(popups) > 1:
            return "?"
        if not popups:
            return None
        geometry = self.x.window_geometry(popups[0])
        return "?" if geometry is None else geometry[0]

    def _step(self, key, before, timeout=1.5):
        """Presses a key that moves along the menu bar; returns what opened then.

        A menu that opens counts at once; that none opened is known only when none
        has shown for a while, since the old menu closes a moment before the next shows.
        """
        self.x.key(key)
        ok, shown = wait_for(self._menu_shown, lambda s: s not in (before, None, "?"), timeout, 0.05)
        return shown if ok else self._menu_shown()

    def _pointer_aside(self):
        """Puts the pointer in the window's bottom-right corner, where no control and no
        menu lies: a menu that opens under the pointer would follow it. It stays in the
        window, which has the keyboard only while the pointer is in it (no window manager)."""
        geometry = self.x.window_geometry(self.window)
        if geometry is None:
            raise Failure(f"{self.role}: the game window has gone")
        wx, wy, ww, wh = geometry
        self.x.move_pointer(wx + ww - 3, wy + wh - 3)

    def _walk_menu_bar(self):
        """Opens the first menu by keyboard (Alt, then Down) and steps left round the bar
        back to it: the left edge of each menu that opens, None for a title that opens
        none. Disabled titles are passed over. The first menu is left open.

        Leftwards, because Right on a menu whose first item holds a submenu opens that."""
        self._pointer_aside()
        # The keyboard given to the window and the answer awaited: with no window
        # manager the keyboard follows the pointer, and keys sent before the X server
        # has moved it would reach the desktop instead. The game sees its focus
        # arrive before the keys, which come after it on the same connection.
        self.x.focus(self.window)
        self.x.key("Alt_L")
        first = self._step("Down", None, timeout=5)
        if first in (None, "?"):
            raise Failure(f"{self.role}: Alt and Down opened no menu of the menu bar")
        steps = [first]
        for _ in range(len(MENU_TITLES)):
            shown = self._step("Left", steps[-1])
            if shown == first:
                return steps
            steps.append(shown)
        raise Failure(f"{self.role}: walking the menu bar did not come round to its first "
                      f"menu: {steps}")

    def _close_menus(self):
        self.x.key("Escape", "Escape")
        if not wait_for(self.menu_popups, lambda popups: not popups, 5)[0]:
            raise Failure(f"{self.role}: the menu did not close on Escape")

    def _open_titles(self, steps):
        """Names the menus of a leftward walk from the first: those open at start keep
        their places, and the game's menus open together between 接続 and 棋譜再生."""
        games = len(GAME_MENUS)
        start = [self.menu_left[t] for t in START_MENUS]
        # left to right, the plain item last
        seen = [steps[0]] + steps[:0:-1][:-1] + [steps[1]] if len(steps) > 1 else steps
        if seen[:-1] == start and seen[-1] is None:
            return START_MENUS + [MENU_TITLES[-1]], seen
        if len(seen) == len(MENU_TITLES) and seen[-1] is None and seen[:2] == start[:2] \
                and seen[2 + games:-1] == start[2:] \
                and start[1] < seen[2] < seen[3] < start[2]:
            self.menu_left.update(zip(GAME_MENUS, seen[2:2 + games]))
            return list(MENU_TITLES), seen
        # One game menu open and the other off (投了 once the game is over): told
        # apart by where each opened when both were; unnamed if both never were.
        if len(seen) == len(MENU_TITLES) - 1 and seen[-1] is None and seen[:2] == start[:2] \
                and seen[3:-1] == start[2:] and start[1] < seen[2] < start[2]:
            known = [t for t in GAME_MENUS if self.menu_left.get(t) == seen[2]]
            name = known[0] if known else "|".join(GAME_MENUS)
            return START_MENUS[:2] + [name] + START_MENUS[2:] + [MENU_TITLES[-1]], seen
        raise Failure(f"{self.role}: the menu bar showed menus at {seen} from left to right; "
                      f"at start its menus {START_MENUS} were at {start}")

    def choose(self, title, *keys):
        """Opens a menu of the menu bar by keyboard and picks an item with the keys."""
        titles, seen = self._open_titles(self._walk_menu_bar())
        if title not in titles:
            self._close_menus()
            raise Failure(f"{self.role}: the menu {title} does not open now; open are {titles}")
        # The shorter way from the first menu; Right never has to pass メッセージ then.
        target = titles.index(title)
        right = target <= len(titles) - target
        path = seen[1:target + 1] if right else seen[target:][::-1]
        for expected in path:
            shown = self._step("Right" if right else "Left", self._menu_shown())
            if shown != expected:
                raise Failure(f"{self.role}: stepping to the menu {title} showed {shown}, "
                              f"expected {expected} (menus at {seen})")
        self.x.key(*keys)
        if not wait_for(self.menu_popups, lambda popups: not popups, 5)[0]:
            raise Failure(f"{self.role}: the menu {title} did not close after {keys}")

    def close_message_box(self, key="Return"):
        """Answers the one box open with a key; true once it has closed."""
        boxes = self.message_boxes()
        self.x.focus(boxes[0])
        self.x.key(key)
        return wait_for(self.message_boxes, lambda ws: not ws, 5)[0]
