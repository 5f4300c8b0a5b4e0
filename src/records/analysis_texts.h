// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the playback viewer says of the position shown once the record has
// been analysed: its value, its best move and what was played from it.
// Squares are named on the standard board, as the exports name them
// (analysis/square_names.h), by the orientation of the game shown.

#include <QString>
#include <optional>

#include "analysis/position_values.h"
#include "analysis/square_names.h"

namespace records {

enum class Pending { No, Yes };  // the position's analysis is still to come

// 「評価：黒 +4」, 「評価：白 +2（読み切り）」, 「評価：互角」, 「評価：黒 +10（終局）」.
QString ValueText(const std::optional<analysis::PositionValue>& value, Pending pending);
// 「最善手：F5」, 「最善手：パス」.
QString BestMoveText(const std::optional<analysis::PositionValue>& value, Pending pending,
                     analysis::Orientation orientation);
// The move played from the position and what it lost: 「実戦：D3（-6 悪手）」.
// `played` is a square or engine::kPass; nullopt when no move follows.
QString PlayedText(std::optional<int> played, const std::optional<analysis::MoveLoss>& loss,
                   analysis::Orientation orientation);
// The position was taken back to an earlier one: 「実戦：取り消し」.
QString TakenBackText();

QString SquareText(int square, analysis::Orientation orientation);  // "F5", "パス"

}  // namespace records
