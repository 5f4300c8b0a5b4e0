// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/view_options.h"

#include <QSettings>

#include "board/move_between.h"

namespace mainwindow {

namespace {

// These keys are what the player's settings are stored under: a renamed key is no longer found,
// and its option falls back to the default.
const char* const kHints = "view/hints";
const char* const kCounts = "view/counts";
const char* const kLastMove = "view/lastMove";
const char* const kSound = "view/sound";
const char* const kSquareNames = "view/squareNames";
const char* const kFlips = "view/flips";

}  // namespace

std::unique_ptr<QSettings> ViewOptions::OpenSettings(const QString& file) {
  if (file.isEmpty()) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("myoruto"), QStringLiteral("myoruto"));
  }
  return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Each default is the member's own initial value, so an empty store gives sound on and the rest
// off. bestMove is neither read here nor written by Save.
ViewOptions ViewOptions::Load(QSettings& settings) {
  ViewOptions o;
  o.hints = settings.value(kHints, o.hints).toBool();
  o.counts = settings.value(kCounts, o.counts).toBool();
  o.lastMove = settings.value(kLastMove, o.lastMove).toBool();
  o.sound = settings.value(kSound, o.sound).toBool();
  o.squareNames = settings.value(kSquareNames, o.squareNames).toBool();
  o.flips = settings.value(kFlips, o.flips).toBool();
  return o;
}

void ViewOptions::Save(QSettings& settings) const {
  settings.setValue(kHints, hints);
  settings.setValue(kCounts, counts);
  settings.setValue(kLastMove, lastMove);
  settings.setValue(kSound, sound);
  settings.setValue(kSquareNames, squareNames);
  settings.setValue(kFlips, flips);
  // Written out at once, since Form1 saves at each toggle, not at exit.
  settings.sync();
}

// Two empty cells are the same; an empty one and a set one differ.
bool SameCell(const std::optional<board::CellPoint>& a, const std::optional<board::CellPoint>& b) {
  if (!a || !b) return !a && !b;
  return a->x == b->x && a->y == b->y;
}

// Hints are compared in order, so the same cells listed in another order count as a change. The
// sizes are compared first, which keeps the index within both lists.
bool BoardMarks::operator==(const BoardMarks& o) const {
  if (hints.size() != o.hints.size()) return false;
  for (size_t i = 0; i < hints.size(); ++i) {
    if (!SameCell(hints[i], o.hints[i])) return false;
  }
  return SameCell(lastMove, o.lastMove) && SameCell(cursor, o.cursor) &&
         SameCell(bestMove, o.bestMove);
}

std::optional<board::CellPoint> PlacedStone(const board::Board& before, const board::Board& after,
                                            std::optional<board::CellPoint> kept) {
  // A pass places no stone, so it is told apart first: with the last stone at (2, 3), the mark
  // stays at (2, 3) instead of being cleared below.
  if (board::IsPass(before, after)) return kept;
  const std::optional<board::Move> placed =
      board::MoveBetween(before, after, std::nullopt, board::Reading::Placement);
  if (!placed) return std::nullopt;
  return placed->cell;
}

}  // namespace mainwindow
