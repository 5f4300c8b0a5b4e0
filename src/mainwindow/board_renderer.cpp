// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/board_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/square_names.h"
#include "board/piece_names.h"

namespace mainwindow {

size_t SpriteOf(board::Colour colour) { return colour == board::Colour::Black ? 0 : 1; }

BoardCells CellsOf(const board::Board& board) {
  BoardCells cells;
  for (int k = 0; k < 64; ++k) cells[static_cast<size_t>(k)] = board.ColourAt(board::CellOf(k));
  return cells;
}

using platform::Surface;

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

StoneMetrics StoneMetrics::ForStone(int width, int height) {
  StoneMetrics m;
  m.KomaW = width;
  m.KomaH = height;
  m.CellW = width + 3;
  m.CellH = height + 3;
  m.BanW = 8 * m.CellW;
  m.BanH = 8 * m.CellH;
  for (int i = 0; i <= 12; ++i) m.SpriteX[i] = i * width;
  m.TrayX = RoundHalfEven(width / 2.0 + m.BanW + kBoardLeft);
  return m;
}

DeviceGeometry DeviceGeometry::For(const StoneMetrics& m, double ratio) {
  const auto px = [ratio](int logical) { return platform::DevicePixels(logical, ratio); };
  DeviceGeometry d;
  d.Ratio = ratio;
  d.Left = px(kBoardLeft);
  d.Top = px(kBoardTop);
  d.CellW = px(m.CellW);
  d.CellH = px(m.CellH);
  d.Line = std::max(1, px(1));
  d.Outline = std::max(1, px(2));
  // A stone never reaches into the next cell's grid line.
  d.KomaW = std::clamp(px(m.KomaW), 0, std::max(0, d.CellW - d.Line));
  d.KomaH = std::clamp(px(m.KomaH), 0, std::max(0, d.CellH - d.Line));
  d.BanW = 8 * d.CellW;
  d.BanH = 8 * d.CellH;
  d.TrayX = px(m.TrayX);
  for (int i = 0; i <= 12; ++i) d.SpriteX[static_cast<size_t>(i)] = i * d.KomaW;
  return d;
}

namespace {

// The stone pictures of a piece, smallest first.
constexpr const char* kPictureSuffixes[] = {"", "@1.5x", "@2x", "@3x"};

QImage ReadBitmap(const QString& file) {
  // Read as what the files are, bitmaps: left to guess, the reader would
  // load every image plugin to ask it.
  return QImage(file, "BMP");
}

}  // namespace

QImage LoadStonePicture(const std::string& name, int width, int height) {
  const QString base = QString::fromStdString(name);
  QImage chosen;
  for (const char* suffix : kPictureSuffixes) {
    const QImage picture = ReadBitmap(base + QLatin1String(suffix) + ".bmp");
    if (picture.isNull()) continue;
    chosen = picture;
    if (picture.width() >= width && picture.height() >= height) break;
  }
  if (chosen.isNull()) return {};
  return platform::ScaleKeyed(chosen, width, height, kStoneKey);
}

void BoardRenderer::SetRatio(double ratio) {
  if (ratio <= 0) ratio = 1.0;
  // The strip holds stones of the old size.
  if (ratio != ratio_) {
    SpritesLoaded = false;
    drawn_.reset();
  }
  ratio_ = ratio;
  for (Surface& s : Surfaces) s.SetRatio(ratio);
}

void BoardRenderer::LoadMetrics(const QString& stoneFile) {
  const QImage stone = ReadBitmap(stoneFile);
  Metrics = StoneMetrics::ForStone(stone.width(), stone.height());
}

void BoardRenderer::LoadSprites() {
  if (SpritesLoaded) return;
  const DeviceGeometry d = Device();
  Surfaces[SpriteStrip].CreateImage(3 * d.KomaW, d.KomaH);
  // Only the client area's part of the save image is ever written or read,
  // and only once a stone is dragged: its memory is not touched before.
  Surfaces[SaveSurface].CreateUntouchedImage(2 * d.BanW, 2 * d.BanH);
  int offset = 0;
  for (const board::Colour colour : {board::Colour::Black, board::Colour::White}) {
    const std::string& name = board::PieceName(colour);
    Surface& load = Surfaces[LoadSurface];
    load.SelectImage(ratio_ == 1.0 ? ReadBitmap(QString::fromStdString(name) + ".bmp")
                                   : LoadStonePicture(name, d.KomaW, d.KomaH));
    if (load.HasImage()) {
      platform::BitBlt(Surfaces[SpriteStrip].Image(), offset, 0, d.KomaW, d.KomaH, load.Image(), 0, 0);
    }
    load.Release();
    offset += d.KomaW;
  }
  SpritesLoaded = true;
}

void BoardRenderer::MakeBan(Surface& target) {
  const DeviceGeometry d = Device();
  const QRect all = target.Pixels().rect();
  DrawBanSquare(target, all);
  Surface& blend = Surfaces[BlendSurface];
  blend.CreateImage(2 * d.KomaW, 3 * d.KomaH);
  platform::BitBlt(blend.Image(), 0, 0, d.KomaW, d.KomaH, target.Pixels(), d.Left + d.Line,
                   d.Top + d.Line);
  DrawGridLines(target, all);
  drawn_.reset();
}

void BoardRenderer::DrawBanSquare(Surface& target, const QRect& clip) {
  const DeviceGeometry d = Device();
  platform::DrawRectangleWithin(target, clip, d.Left, d.Top, d.BanW + d.Left, d.BanH + d.Top,
                                {0, d.Outline}, kBoardGreen);
}

void BoardRenderer::DrawGridLines(Surface& target, const QRect& clip) {
  const DeviceGeometry d = Device();
  // Each line runs from its grid point rightwards or downwards, one pixel
  // wide at ratio 1 like a line drawn with a one-pixel pen.
  // A line that misses the clip draws nothing: one cell's square, redrawn
  // for a received move, meets at most four of the fourteen.
  for (int i = 1; i <= 7; ++i) {
    const int x = d.Left + i * d.CellW;
    const int y = d.Top + i * d.CellH;
    if (clip.intersects(QRect(x, d.Top, d.Line, d.BanH))) {
      platform::DrawRectangleWithin(target, clip, x, d.Top, x + d.Line, d.BanH + d.Top, {0, 0}, 0);
    }
    if (clip.intersects(QRect(d.Left, y, d.BanW, d.Line))) {
      platform::DrawRectangleWithin(target, clip, d.Left, y, d.BanW + d.Left, y + d.Line, {0, 0}, 0);
    }
  }
}

// A cell's square with the grid lines on its four sides: everything its stone
// and its marks may cover, and nothing of another cell's.
QRect BoardRenderer::CellSquare(int element) const {
  const DeviceGeometry d = Device();
  return QRect(d.Left + (element % 8) * d.CellW, d.Top + (element / 8) * d.CellH,
               d.CellW + d.Line, d.CellH + d.Line);
}

void BoardRenderer::DrawBoard(Surface& target, const BoardCells& cells) {
  if (!drawn_ || drawnOn_ != &target) {
    MakeBan(target);
    for (size_t k = 0; k < cells.size(); ++k) DrawCellStone(target, cells[k], int(k));
    drawn_ = cells;
    drawnOn_ = &target;
    marked_.reset();
    turningDrawn_ = turning_;
    return;
  }
  // What stands elsewhere is drawn already: a received move redraws the
  // stone placed and those it flipped, and the presentation then compares
  // and copies those cells alone.
  for (size_t k = 0; k < cells.size(); ++k) {
    if ((*drawn_)[k] == cells[k] && !marked_[k] && turningDrawn_[k] == turning_[k]) continue;
    const QRect square = CellSquare(int(k));
    DrawBanSquare(target, square);
    DrawGridLines(target, square);
    DrawCellStone(target, cells[k], int(k));
    (*drawn_)[k] = cells[k];
    marked_[k] = false;
    turningDrawn_[k] = turning_[k];
  }
}

void BoardRenderer::DrawCellStone(Surface& target, std::optional<board::Colour> colour, int element) {
  const std::optional<TurningStone>& turning = turning_[static_cast<size_t>(element)];
  if (!turning) {
    if (colour) DrawKoma(target, Surfaces[SpriteStrip], *colour, element);
    return;
  }
  // The strip's stone brought to the narrower width, kept hard-edged on the
  // key colour, and centred where the whole stone stands.
  const DeviceGeometry d = Device();
  const int width = std::clamp(RoundHalfEven(d.KomaW * turning->share), 1, std::max(1, d.KomaW));
  const QImage stone =
      Surfaces[SpriteStrip].Pixels().copy(d.SpriteX[SpriteOf(turning->colour)], 0, d.KomaW, d.KomaH);
  const QImage narrow = platform::ScaleKeyed(stone, width, d.KomaH, kStoneKey);
  platform::TransparentBlt(target, d.StoneX(element % 8) + (d.KomaW - width) / 2,
                           d.StoneY(element / 8), width, d.KomaH, narrow, 0, 0, kStoneKey);
}

void BoardRenderer::ForgetBoard() { drawn_.reset(); }

void BoardRenderer::NoteMark(const Surface& target, board::CellPoint cell) {
  if (&target == drawnOn_ && cell.x >= 0 && cell.x < 8 && cell.y >= 0 && cell.y < 8) {
    marked_[static_cast<size_t>(cell.y * 8 + cell.x)] = true;
  }
}

void BoardRenderer::DrawKoma(Surface& target, const Surface& source, board::Colour colour,
                             int element) {
  const DeviceGeometry d = Device();
  platform::TransparentBlt(target, d.StoneX(element % 8), d.StoneY(element / 8), d.KomaW, d.KomaH,
                           source.Pixels(), d.SpriteX[SpriteOf(colour)], 0, kStoneKey);
}

void BoardRenderer::DrawRect(Surface& target, int left, int top, int width, int height,
                             platform::COLORREF fill, int penWidth) {
  platform::DrawRectangle(target, left, top, left + width, top + height,
                          {kTrayOutline, penWidth}, fill);
}

void BoardRenderer::DrawTrayKoma(board::Colour mine) {
  const DeviceGeometry d = Device();
  Surface& back = Surfaces[BackSurface];
  DrawRect(back, d.TrayX, d.Top, d.KomaW, d.KomaH, kBoardGreen, d.Line);
  const int sx = d.SpriteX[SpriteOf(mine)];
  platform::TransparentBlt(back, d.TrayX, d.Top, d.KomaW, d.KomaH, Surfaces[SpriteStrip].Pixels(),
                           sx, 0, kStoneKey);
}

void BoardRenderer::ClearClient(Surface& target, const QRect& rect, int extraHeight) {
  if (&target == drawnOn_) drawn_.reset();
  if (&target == namesOn_) namesDrawn_.reset();
  const QRect r =
      target.ToDevice(QRect(rect.left(), rect.top(), rect.width(), rect.height() + extraHeight));
  platform::DrawRectangle(target, r.left(), r.top(), r.left() + r.width(),
                          r.top() + r.height(), {0, 0}, platform::MenuColor());
}

void BoardRenderer::ReleaseSurfaces() {
  for (Surface& s : Surfaces) s.Release();
  drawn_.reset();
  namesDrawn_.reset();
}

namespace {

// The mark's size: about a fifth of a stone, never less than two pixels.
int MarkSize(int komaW) { return std::max(2, RoundHalfEven(komaW / 5.0)); }

// The hint: two fifths of a stone, large enough to see from across the room.
int HintSize(int komaW) { return std::max(3, RoundHalfEven(komaW * 2 / 5.0)); }

}  // namespace

// The pixels of `target` whose centres lie between the radii `inner` and
// `outer` round the stone's centre on `cell`, in `colour`: a disc when
// `inner` is 0. Drawn in device pixels like the stones, so that at any ratio
// the marks sit where the stones do.
void BoardRenderer::FillRing(Surface& target, board::CellPoint cell, double outer, double inner,
                             platform::COLORREF colour) {
  if (!target.HasImage()) return;
  NoteMark(target, cell);
  const DeviceGeometry d = Device();
  const double cx = d.StoneX(cell.x) + d.KomaW / 2.0;
  const double cy = d.StoneY(cell.y) + d.KomaH / 2.0;
  const QRgb rgb = platform::ToQRgb(colour);
  const int top = static_cast<int>(std::floor(cy - outer));
  const int bottom = static_cast<int>(std::ceil(cy + outer));
  const int left = static_cast<int>(std::floor(cx - outer));
  const int right = static_cast<int>(std::ceil(cx + outer));
  QImage& img = target.UntrackedImage();
  for (int y = std::max(top, 0); y <= bottom && y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = std::max(left, 0); x <= right && x < img.width(); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double r2 = dx * dx + dy * dy;
      if (r2 <= outer * outer && r2 >= inner * inner) row[x] = rgb;
    }
  }
  target.MarkChanged(QRect(QPoint(left, top), QPoint(right, bottom)) & img.rect());
}

void BoardRenderer::DrawHintDot(Surface& target, board::CellPoint cell) {
  FillRing(target, cell, HintSize(Device().KomaW) / 2.0, 0, kHintDot);
}

void BoardRenderer::DrawLastMoveMark(Surface& target, board::CellPoint cell) {
  NoteMark(target, cell);
  const DeviceGeometry d = Device();
  const int size = MarkSize(d.KomaW);
  const int left = d.StoneX(cell.x) + (d.KomaW - size) / 2;
  const int top = d.StoneY(cell.y) + (d.KomaH - size) / 2;
  platform::DrawRectangle(target, left, top, left + size, top + size, {0, 0}, kLastMoveMark);
}

void BoardRenderer::DrawCellCursor(Surface& target, board::CellPoint cell) {
  NoteMark(target, cell);
  const DeviceGeometry d = Device();
  // The inside of the cell, clear of the grid lines and the board's outline,
  // framed by bars two pixels thick (at ratio 1).
  const int left = d.StoneX(cell.x), top = d.StoneY(cell.y);
  const int right = left + d.CellW - 2 * d.Line, bottom = top + d.CellH - 2 * d.Line;
  const int t = platform::DevicePixels(2, d.Ratio);
  platform::DrawRectangle(target, left, top, right, top + t, {0, 0}, kCellCursor);
  platform::DrawRectangle(target, left, bottom - t, right, bottom, {0, 0}, kCellCursor);
  platform::DrawRectangle(target, left, top, left + t, bottom, {0, 0}, kCellCursor);
  platform::DrawRectangle(target, right - t, top, right, bottom, {0, 0}, kCellCursor);
}

// A ring three quarters of a stone across, its band an eighth of a stone
// (at least two pixels): it leaves the hint's dot inside it uncovered.
void BoardRenderer::DrawBestMoveMark(Surface& target, board::CellPoint cell) {
  const int komaW = Device().KomaW;
  const double outer = komaW * 3 / 8.0;
  FillRing(target, cell, outer, outer - std::max(2.0, komaW / 8.0), kBestMoveMark);
}

void BoardRenderer::DrawCounts(Surface& target, std::optional<board::StoneCounts> counts) {
  if (!target.HasImage()) return;
  const StoneMetrics& m = Metrics;
  const QFontMetrics font(platform::DefaultSurfaceFont());
  // In the game's coordinates, as the clock texts: two lines above the
  // clocks, at their spacing.
  const int left = m.BanW + 75;
  const int tops[2] = {m.BanH - 155, m.BanH - 123};
  const int width = font.horizontalAdvance(QString::fromUtf8("黒 8888"));
  for (int top : tops) {
    const QRect r = target.ToDevice(QRect(left, top, width, font.height()));
    platform::DrawRectangle(target, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                            {0, 0}, platform::MenuColor());
  }
  if (!counts) return;
  platform::DrawText(target, left, tops[0], QString::fromUtf8("黒 ") + QString::number(counts->black));
  platform::DrawText(target, left, tops[1], QString::fromUtf8("白 ") + QString::number(counts->white));
}

EdgeNames EdgeNamesOf(int orientation) {
  const auto name = [orientation](int x, int y) {
    return QString::fromStdString(analysis::StandardName(orientation, 8 * y + x));
  };
  // Along a row as shown either the letter or the digit stays the same.
  const bool lettersAcross = name(0, 0)[1] == name(1, 0)[1];
  EdgeNames names;
  for (int i = 0; i < 8; ++i) {
    names.rows[static_cast<size_t>(i)] = lettersAcross ? name(0, i)[1] : name(0, i)[0];
    names.columns[static_cast<size_t>(i)] = lettersAcross ? name(i, 0)[0] : name(i, 0)[1];
  }
  return names;
}

// In the margins the window leaves free: left of the board, and between
// its lower edge and the message line.
bool BoardRenderer::DrawSquareNames(Surface& target, std::optional<int> orientation) {
  if (!target.HasImage()) return false;
  if (&target == namesOn_ && namesDrawn_ == orientation) return false;
  if (&target != namesOn_ && !orientation) return false;  // nothing of ours is there
  const StoneMetrics& m = Metrics;
  const QRect side = target.ToDevice(QRect(kBoardLeft - 18, kBoardTop, 15, m.BanH));
  const QRect foot = target.ToDevice(QRect(kBoardLeft, kBoardTop + m.BanH + 3, m.BanW, 16));
  QImage& image = target.UntrackedImage();
  QPainter painter(&image);
  const QColor background(QRgb(platform::ToQRgb(platform::MenuColor())));
  painter.fillRect(side, background);
  painter.fillRect(foot, background);
  if (orientation) {
    const DeviceGeometry d = Device();
    const EdgeNames names = EdgeNamesOf(*orientation);
    painter.setFont(platform::DefaultSurfaceFont(ratio_));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    for (int i = 0; i < 8; ++i) {
      const QRect row(side.left(), d.Top + i * d.CellH, side.width(), d.CellH);
      painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, names.rows[static_cast<size_t>(i)]);
      const QRect column(d.Left + i * d.CellW, foot.top(), d.CellW, foot.height());
      painter.drawText(column, Qt::AlignHCenter | Qt::AlignTop, names.columns[static_cast<size_t>(i)]);
    }
  }
  target.MarkChanged(side);
  target.MarkChanged(foot);
  namesOn_ = &target;
  namesDrawn_ = orientation;
  return true;
}

}  // namespace mainwindow
