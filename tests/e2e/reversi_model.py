# SPDX-License-Identifier: GPL-3.0-or-later
"""The board as the test expects to see it, and the Reversi rule that picks legal drops.

The model is held from the server's side of the table. The client's screen shows
the same position turned through 180 degrees: model cell (x, y) is the client's
cell (7 - x, 7 - y).
"""

EMPTY, BLACK, WHITE = ".", "B", "W"
DIRECTIONS = [(dx, dy) for dy in (-1, 0, 1) for dx in (-1, 0, 1) if (dx, dy) != (0, 0)]


def initial_board():
    board = [[EMPTY] * 8 for _ in range(8)]  # board[y][x]
    board[3][3] = board[4][4] = BLACK
    board[3][4] = board[4][3] = WHITE
    return board


def opponent(stone):
    return WHITE if stone == BLACK else BLACK


def flips(board, x, y, stone):
    """The cells a drop of `stone` on (x, y) turns over; empty when it is no move."""
    if board[y][x] != EMPTY:
        return []
    turned = []
    for dx, dy in DIRECTIONS:
        run = []
        cx, cy = x + dx, y + dy
        while 0 <= cx < 8 and 0 <= cy < 8 and board[cy][cx] == opponent(stone):
            run.append((cx, cy))
            cx, cy = cx + dx, cy + dy
        if run and 0 <= cx < 8 and 0 <= cy < 8 and board[cy][cx] == stone:
            turned.extend(run)
    return turned


def legal_moves(board, stone):
    return [(x, y) for y in range(8) for x in range(8) if flips(board, x, y, stone)]


def play(board, x, y, stone):
    turned = flips(board, x, y, stone)
    assert turned, f"({x},{y}) is no move for {stone}"
    board[y][x] = stone
    for cx, cy in turned:
        board[cy][cx] = stone


def turned_round(board):
    return [[board[7 - y][7 - x] for x in range(8)] for y in range(8)]


def picture(board):
    return "\n".join("  " + " ".join(row) for row in board)
