// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/analysis_texts.h"


namespace records {

namespace {

// Turns analysis results into the panel's one-line Japanese texts, working from the arguments
// alone. ValueText and BestMoveText read a missing value through the Pending flag, as still being
// worked out or as a dash. PlayedText names the move and adds its loss when one is given. Both
// move texts name squares through SquareText, so a pass reads the same in either.
const QString kNone = QStringLiteral("―");
const QString kPending = QStringLiteral("解析中");

}  // namespace

QString SquareText(int square, analysis::Orientation orientation) {
  if (square == engine::kPass) return QStringLiteral("パス");
  return QString::fromStdString(analysis::StandardName(orientation, square));
}

QString ValueText(const std::optional<analysis::PositionValue>& value, Pending pending) {
  const QString head = QStringLiteral("評価：");
  if (!value) return head + (pending == Pending::Yes ? kPending : kNone);
  // The sign picks the side and the text shows the magnitude: black = -4 gives 白 +4.
  QString text = value->black == 0 ? QStringLiteral("互角")
                 : value->black > 0 ? QStringLiteral("黒 +%1").arg(value->black)
                                    : QStringLiteral("白 +%1").arg(-value->black);
  // Tested before exact, so a finished game that is also exact is marked 終局 alone.
  if (value->gameOver) return head + text + QStringLiteral("（終局）");
  if (value->exact) return head + text + QStringLiteral("（読み切り）");
  return head + text;
}

QString BestMoveText(const std::optional<analysis::PositionValue>& value, Pending pending,
                     analysis::Orientation orientation) {
  const QString head = QStringLiteral("最善手：");
  if (!value) return head + (pending == Pending::Yes ? kPending : kNone);
  // A finished game has no move to name, so best is not read.
  if (value->gameOver) return head + kNone;
  return head + SquareText(value->best, orientation);
}

QString TakenBackText() { return QStringLiteral("実戦：取り消し"); }

QString PlayedText(std::optional<int> played, const std::optional<analysis::MoveLoss>& loss,
                   analysis::Orientation orientation) {
  const QString head = QStringLiteral("実戦：");
  if (!played) return head + kNone;
  QString text = head + SquareText(*played, orientation);
  if (!loss) return text;
  // A loss of 6 becomes -6.
  const QString cost = loss->loss == 0 ? QStringLiteral("±0") : QStringLiteral("-%1").arg(loss->loss);
  return text + QStringLiteral("（") + cost + (loss->worst ? QStringLiteral(" 悪手") : QString()) +
         QStringLiteral("）");
}

}  // namespace records
