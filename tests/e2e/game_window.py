"""One running copy of the game on its own X display, seen and driven as its player would.

Positions are given in the game's client coordinates (the area below the menu bar,
where the board's origin is (70, 10)); where that area lies on the screen is read
from a screenshot, not assumed.
"""

import os
import shutil
import subprocess

from reversi_model import BLACK, EMPTY, WHITE
from x11_session import Failure, stop_process, wait_for

ASSETS = ["myoruto", "bl1.bmp", "wh2.bmp", "O.wav", "myoruto.png"]
BOARD_LEFT, BOARD_TOP = 70, 10
BOARD_GREEN = (0, 128, 0)
MENU_TITLES = ["ファイル", "接続", "投了", "メッセージ", "棋譜再生", "バ－ジョン情報"]
APP_TITLE = "ミョルト"

# Controls as (left, top, width, height) in client pixels.
TEXT1 = (120, 416, 89, 25)
TEXT2 = (8, 376, 393, 25)
COMBO1 = (8, 416, 97, 20)
PASS_BUTTON = (424, 88, 65, 25)
SEND_BUTTON = (408, 376, 57, 25)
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
        self.menu_bar_y = None
        self.menu_x = None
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
        """Finds the main window, then the client area and the menu titles on the screen."""
        ok, windows = wait_for(self.x.visible_windows, lambda ws: len(ws) == 1)
        if not ok:
            raise Failure(f"{self.role}: expected one game window, found {windows}")
        self.window = windows[0]
        ok, found = wait_for(self._find_board_origin, lambda o: o is not None)
        if not ok:
            raise Failure(f"{self.role}: no board was drawn in the window")
        self.offset = found
        self._find_menu_titles()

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

    def _find_menu_titles(self):
        geometry = self.x.window_geometry(self.window)
        if geometry is None:
            raise Failure(f"{self.role}: the game window has gone")
        wx, wy, ww, _ = geometry
        shot = self.x.screenshot()
        bar_top, bar_bottom = wy, self.offset[1]
        background = shot.pixel(wx + ww - 3, (bar_top + bar_bottom) // 2)

        def ink(x):
            for y in range(bar_top + 3, bar_bottom - 3):
                if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), background)) > 90:
                    return True
            return False

        spans = []
        for x in range(wx, wx + ww):
            if ink(x):
                if spans and x - spans[-1][1] <= 10:
                    spans[-1][1] = x
                else:
                    spans.append([x, x])
        if len(spans) != len(MENU_TITLES):
            raise Failure(f"{self.role}: expected {len(MENU_TITLES)} menu titles, "
                          f"found ink at {spans}")
        self.menu_x = [(a + b) // 2 for a, b in spans]
        self.menu_bar_y = (bar_top + bar_bottom) // 2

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

    def click(self, rect):
        self.x.click(*self.screen(*centre(rect)))

    def clear_and_type(self, text):
        """Empties the message line by its double click, then types into it."""
        self.x.double_click(*self.screen(*centre(TEXT2)))
        self.x.click(*self.screen(*centre(TEXT2)))
        self.x.type_text(text)

    def choose(self, title, *keys):
        """Opens a menu of the menu bar with a click and picks an item with the keys."""
        self.x.click(self.menu_x[MENU_TITLES.index(title)], self.menu_bar_y)
        if not wait_for(self.menu_popups, bool, 5)[0]:
            raise Failure(f"{self.role}: the menu {title} did not open")
        self.x.key(*keys)
        if not wait_for(self.menu_popups, lambda popups: not popups, 5)[0]:
            raise Failure(f"{self.role}: the menu {title} did not close after {keys}")

    def close_message_box(self):
        boxes = self.message_boxes()
        self.x.focus(boxes[0])
        self.x.key("Return")
        return wait_for(self.message_boxes, lambda ws: not ws, 5)[0]
