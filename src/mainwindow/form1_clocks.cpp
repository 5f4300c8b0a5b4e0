// SPDX-License-Identifier: GPL-3.0-or-later
// The two clocks: tick counters, one of which advances each second, drawn as
// text into the back surface right of the board.
#include "mainwindow/form1.h"

namespace mainwindow {

QString Jikan(int32_t seconds) {
  const int32_t hours = seconds / 3600;
  const int32_t minutes = (seconds % 3600) / 60;
  const int32_t secs = seconds % 60;
  return QStringLiteral("%1h%2m%3s")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(secs, 2, 10, QLatin1Char('0'));
}

void Form1::ShowClocks() {
  DrawClockTexts();
  BoardView& board = client_->View();
  if (board.Released()) return;
  const StoneMetrics& m = board.Metrics();
  const int left = RoundHalfEven(m.KomaH / 2.0 + m.BanW + kBoardLeft);
  const int top = m.BanH + kBoardTop;
  // 80 by 100 with right and bottom outside, as the window system's
  // rectangles have them; QRect's two-corner form would take one more of each.
  board.Invalidate(QRect(left, top, 80, 100));
}

void Form1::DrawClockTexts() {
  const StoneMetrics& m = client_->View().Metrics();
  platform::Surface& back = client_->View().Back();
  platform::DrawText(back, m.BanW + 75, m.BanH - 91, QString::fromUtf8("相手"));
  platform::DrawText(back, m.BanW + 75, m.BanH - 59, QString::fromUtf8("自分"));
  const std::array<int32_t, 2>& secs = game_->State().ClockSecs;
  platform::DrawText(back, m.BanW + 105, m.BanH - 91, Jikan(secs[0]));
  platform::DrawText(back, m.BanW + 105, m.BanH - 59, Jikan(secs[1]));
  ClocksDrawn = true;
}

}  // namespace mainwindow
