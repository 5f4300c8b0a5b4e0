// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the main window draws outside its controls: the background, the
// board with its grid, the stones and the tray square. All drawing goes into
// memory surfaces; the window is only ever updated by copying the whole back
// surface onto it (of which only the parts these drawings changed need to
// travel). The size of the black stone's image sets every measure.
//
// The measures are those of the game's coordinates; the surfaces hold device
// pixels. On a screen with more than one device pixel to a pixel the board is
// laid out anew in whole device pixels (DeviceGeometry): the same pitch for
// every cell, lines of one width, stones from a picture painted for that
// size. At ratio 1 the two layouts are one.

#include <QImage>
#include <QString>
#include <array>
#include <bitset>
#include <optional>
#include <string>

#include "board/board.h"
#include "platform/surface.h"

namespace mainwindow {

// The stone on each cell, row by row; nullopt where the cell is empty.
using BoardCells = std::array<std::optional<board::Colour>, 64>;

BoardCells CellsOf(const board::Board& board);

// A stone's place in the sprite strip: black's first, then white's.
size_t SpriteOf(board::Colour colour);

// A stone drawn turning over in place of a cell's own: the stone of `colour`
// narrowed about its centre to `share` of its width (0 < share < 1).
struct TurningStone {
  board::Colour colour = board::Colour::Black;
  double share = 1.0;
  bool operator==(const TurningStone& o) const { return colour == o.colour && share == o.share; }
  bool operator!=(const TurningStone& o) const { return !(*this == o); }
};
using TurningStones = std::array<std::optional<TurningStone>, 64>;

enum SurfaceIndex { BlendSurface = 0, LoadSurface = 1, SpriteStrip = 2, BackSurface = 3, SaveSurface = 4 };

constexpr int kBoardLeft = 70;
constexpr int kBoardTop = 10;
constexpr platform::COLORREF kBoardGreen = platform::RGB(0, 128, 0);
constexpr platform::COLORREF kStoneKey = platform::RGB(255, 0, 0);
constexpr platform::COLORREF kTrayOutline = 4;
// Pale on the board's green, and apart from the stones, the red of the last
// move and the cursor's amber.
constexpr platform::COLORREF kHintDot = platform::RGB(190, 235, 190);
// Shows on the black stone, the white one and the board alike.
constexpr platform::COLORREF kLastMoveMark = platform::RGB(230, 30, 30);
constexpr platform::COLORREF kCellCursor = platform::RGB(255, 200, 0);
// The engine's best move: a ring of sky blue, round the hint's dot where
// both are shown, and unlike the red, the amber and the stones.
constexpr platform::COLORREF kBestMoveMark = platform::RGB(80, 200, 255);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

struct StoneMetrics {
  int KomaW = 0, KomaH = 0;
  int CellW = 3, CellH = 3;
  int BanW = 24, BanH = 24;
  std::array<int, 17> SpriteX{};
  int TrayX = 94;

  static StoneMetrics ForStone(int width, int height);
};

// The board's measures in device pixels at a device pixel ratio. The pitch
// is the logical one scaled and rounded once, so that every cell has it; a
// line is the logical width scaled and rounded, at least one pixel. The
// board may so come out up to four device pixels narrower or wider than the
// logical one scaled (at 1.5, 8 x 64 for 8 x 64.5); the pointer is judged by
// the logical cells, which at the far edge differ from the drawn ones by
// less than two logical pixels.
struct DeviceGeometry {
  double Ratio = 1.0;
  int Left = 70, Top = 10;      // the board's top-left corner
  int CellW = 3, CellH = 3;     // the pitch of the grid
  int KomaW = 0, KomaH = 0;     // a stone
  int BanW = 24, BanH = 24;
  int Line = 1;                 // grid lines, the tray's outline
  int Outline = 2;              // the board's outline
  int TrayX = 94;
  std::array<int, 17> SpriteX{};

  static DeviceGeometry For(const StoneMetrics& m, double ratio);
  // The top-left corner of the stone of cell (column, row).
  int StoneX(int column) const { return Left + column * CellW + Line; }
  int StoneY(int row) const { return Top + row * CellH + Line; }
};

// The stone picture of a piece for a stone of the given size in device
// pixels: of "name.bmp" and the pictures painted larger ("name@1.5x.bmp",
// "name@2x.bmp", "name@3x.bmp"), the smallest readable one that is at least
// the size (the largest if none is), brought to the size. A null image where
// no picture of the piece is readable.
QImage LoadStonePicture(const std::string& name, int width, int height);

class BoardRenderer {
 public:
  // Reads the stone metrics from the image file; a missing or unreadable
  // file gives stones of size 0.
  void LoadMetrics(const QString& stoneFile);
  // The device pixel ratio of the window drawn for: sets every surface's
  // ratio and the device layout. Stones already loaded at another ratio are
  // loaded again at the next board drawing.
  void SetRatio(double ratio);
  double Ratio() const { return ratio_; }
  DeviceGeometry Device() const { return DeviceGeometry::For(Metrics, ratio_); }

  // Makes the sprite strip and the save image and loads the stone images
  // into the strip, once for the whole run.
  void LoadSprites();
  // The empty board: its square, outline and grid lines.
  void MakeBan(platform::Surface& target);
  // The board with the stone of each cell that has one. Drawn again onto the same target,
  // only the cells whose stone changed or that carry a mark are drawn, each
  // exactly as the whole board would draw it there; anything else that draws
  // over the board must say so with ForgetBoard.
  void DrawBoard(platform::Surface& target, const BoardCells& cells);
  void ForgetBoard();
  // The stones the next DrawBoard draws turning, over the cells' own; it
  // draws again the cells whose turning changed. None at first.
  void SetTurning(const TurningStones& turning) { turning_ = turning; }
  void DrawKoma(platform::Surface& target, const platform::Surface& source, board::Colour colour,
                int element);
  void DrawRect(platform::Surface& target, int left, int top, int width, int height,
                platform::COLORREF fill, int penWidth);
  // The tray square with the stone of the player's colour.
  void DrawTrayKoma(board::Colour mine);
  // `rect` is of the game's coordinates.
  void ClearClient(platform::Surface& target, const QRect& rect, int extraHeight);

  // Marks within one cell's square (column, row), never on the grid lines:
  // the next DrawBoard takes them all away.
  void DrawHintDot(platform::Surface& target, board::CellPoint cell);
  void DrawLastMoveMark(platform::Surface& target, board::CellPoint cell);
  void DrawCellCursor(platform::Surface& target, board::CellPoint cell);
  void DrawBestMoveMark(platform::Surface& target, board::CellPoint cell);
  // "黒 NN" and "白 NN" right of the board, above the clocks and in their
  // font; nullopt puts the background back where they stand.
  void DrawCounts(platform::Surface& target, std::optional<board::StoneCounts> counts);
  // The squares' names left of the rows and below the columns, as a game of
  // `orientation` names them; nullopt puts the background back. Drawn only
  // when that differs from what the target carries: true then.
  bool DrawSquareNames(platform::Surface& target, std::optional<int> orientation);
  std::optional<int> SquareNamesDrawn() const { return namesDrawn_; }

  void ReleaseSurfaces();

  std::array<platform::Surface, 5> Surfaces;
  StoneMetrics Metrics;
  bool SpritesLoaded = false;

 private:
  void DrawBanSquare(platform::Surface& target, const QRect& clip);
  void DrawGridLines(platform::Surface& target, const QRect& clip);
  QRect CellSquare(int element) const;
  // The stone of cell `element` as DrawBoard draws it: turning, or its own.
  void DrawCellStone(platform::Surface& target, std::optional<board::Colour> colour, int element);
  void NoteMark(const platform::Surface& target, board::CellPoint cell);
  void FillRing(platform::Surface& target, board::CellPoint cell, double outer, double inner,
                platform::COLORREF colour);

  double ratio_ = 1.0;
  // What DrawBoard left on drawnOn_, and the cells marked since.
  std::optional<BoardCells> drawn_;
  const platform::Surface* drawnOn_ = nullptr;
  std::bitset<64> marked_;
  // The turning stones wanted, and those DrawBoard left on drawnOn_.
  TurningStones turning_{};
  TurningStones turningDrawn_{};
  // The names DrawSquareNames left on namesOn_.
  std::optional<int> namesDrawn_;
  const platform::Surface* namesOn_ = nullptr;
};

// The names along the edges of the board as shown: rows[y] beside row y
// from the top, columns[x] under column x from the left. The standard names
// may run either way across the board as shown: letters down the side and
// digits along the foot where the game's view is turned a quarter.
struct EdgeNames {
  std::array<QChar, 8> rows{};
  std::array<QChar, 8> columns{};
};
EdgeNames EdgeNamesOf(int orientation);

}  // namespace mainwindow
