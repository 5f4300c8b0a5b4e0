// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value of each position of a record, black's side, as a line across
// the record: black's lead above the zero line, white's below; the position
// shown marked by an upright line, the moves that lost the most in red from
// the position they were played in to the one after. A click picks the
// position under the pointer.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace records {

class ValuePlot : public QWidget {
 public:
  explicit ValuePlot(QWidget* parent = nullptr);

  void SetValues(std::vector<std::optional<int>> black);
  void SetWorst(std::vector<int> lines);
  void SetCurrent(int line);

  const std::vector<std::optional<int>>& Values() const { return values_; }
  const std::vector<int>& Worst() const { return worst_; }
  int Current() const { return current_; }

  // The margin at the top and bottom edges: the largest value at least, in
  // steps of eight discs.
  int Scale() const;
  // Where a line's value is drawn, and the line nearest to an x coordinate.
  QPointF PointOf(int line, int value) const;
  int LineAt(double x) const;

  std::function<void(int line)> onPick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  double Step() const;

  std::vector<std::optional<int>> values_;
  std::vector<int> worst_;
  int current_ = 0;
};

}  // namespace records
