#pragma once
// Everything the main window draws outside its controls: the background, the
// board with its grid, the stones and the tray square. All drawing goes into
// memory surfaces; the window is only ever updated by copying the whole back
// surface onto it. The size of the black stone's image sets every measure.

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "board/legal_moves.h"
#include "board/move_rule.h"
#include "platform/surface.h"

namespace mainwindow {

enum SurfaceIndex { BlendSurface = 0, LoadSurface = 1, SpriteStrip = 2, BackSurface = 3, SaveSurface = 4 };

constexpr int kBoardLeft = 70;
constexpr int kBoardTop = 10;
constexpr platform::COLORREF kBoardGreen = platform::RGB(0, 128, 0);
constexpr platform::COLORREF kStoneKey = platform::RGB(255, 0, 0);
constexpr platform::COLORREF kTrayOutline = 4;
constexpr platform::COLORREF kHintDot = platform::RGB(0, 80, 0);
// Shows on the black stone, the white one and the board alike.
constexpr platform::COLORREF kLastMoveMark = platform::RGB(230, 30, 30);
constexpr platform::COLORREF kCellCursor = platform::RGB(255, 200, 0);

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

class BoardRenderer {
 public:
  // Reads the stone metrics from the image file; a missing or unreadable
  // file gives stones of size 0.
  void LoadMetrics(const QString& stoneFile);

  // Makes the sprite strip and the save image and loads the stone images
  // into the strip, once for the whole run.
  void LoadSprites();
  void MakeBan(platform::Surface& target);
  void DrawKoma(platform::Surface& target, const platform::Surface& source, const std::string& name,
                int element);
  void DrawRect(platform::Surface& target, int left, int top, int width, int height,
                platform::COLORREF fill, int penWidth);
  // The tray square with the stone of `myKoma` ("wh2", or "bl1" for anything else).
  void DrawTrayKoma(const QString& myKoma);
  void ClearClient(platform::Surface& target, const QRect& rect, int extraHeight);

  // Marks within one cell's square (column, row), never on the grid lines:
  // a redraw of the board takes them all away.
  void DrawHintDot(platform::Surface& target, board::CellPoint cell);
  void DrawLastMoveMark(platform::Surface& target, board::CellPoint cell);
  void DrawCellCursor(platform::Surface& target, board::CellPoint cell);
  // "黒 NN" and "白 NN" right of the board, above the clocks and in their
  // font; nullopt puts the background back where they stand.
  void DrawCounts(platform::Surface& target, std::optional<board::StoneCounts> counts);

  void ReleaseSurfaces();

  std::array<platform::Surface, 5> Surfaces;
  StoneMetrics Metrics;
  bool SpritesLoaded = false;
};

}  // namespace mainwindow
