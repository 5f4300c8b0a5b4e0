// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/value_plot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/twips.h"

namespace records {

namespace {

constexpr int kScaleStep = 8;
constexpr double kMargin = 3;  // room for the marks at the edges

}  // namespace

ValuePlot::ValuePlot(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background with this attribute set, so paintEvent must cover the whole
  // rectangle itself; its white fill therefore comes before the early return for an empty record.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
}

// Each setter replaces only its own state, and update() merely queues a repaint, so several can be
// called in a row.
void ValuePlot::SetValues(std::vector<std::optional<int>> black) {
  values_ = std::move(black);
  update();
}

void ValuePlot::SetWorst(std::vector<int> lines) {
  worst_ = std::move(lines);
  update();
}

void ValuePlot::SetCurrent(int line) {
  current_ = line;
  update();
}

int ValuePlot::Scale() const {
  int largest = 1;
  for (const std::optional<int>& v : values_) {
    if (v) largest = std::max(largest, std::abs(*v));
  }
  // Rounds up to a multiple of the step: 13 gives 20 / 8 = 2, so 16, while 16 stays 16. As largest
  // starts at 1, the result is at least 8 and PointOf can divide by it.
  return (largest + kScaleStep - 1) / kScaleStep * kScaleStep;
}

double ValuePlot::Step() const {
  // Counting at least two positions keeps the divisor from being zero.
  const int lines = std::max(static_cast<int>(values_.size()), 2);
  return (width() - 1 - 2 * kMargin) / (lines - 1);
}

QPointF ValuePlot::PointOf(int line, int value) const {
  const double middle = (height() - 1) / 2.0;
  const double half = middle - kMargin;
  // Widget y grows downwards, so black's lead is subtracted. At height 107 and scale 16, a value
  // of 8 lies at 53 - 50 * 8 / 16 = 28.
  return {kMargin + line * Step(), middle - half * value / Scale()};
}

int ValuePlot::LineAt(double x) const {
  if (values_.empty()) return 0;
  // Inverts the x of PointOf; the clamp gives clicks in the margins the first or last position.
  const int line = static_cast<int>(std::lround((x - kMargin) / Step()));
  return std::clamp(line, 0, static_cast<int>(values_.size()) - 1);
}

void ValuePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (values_.empty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  const double zero = PointOf(0, 0).y();
  painter.drawLine(QPointF(0, zero), QPointF(width(), zero));
  // Which side of the zero line is whose lead, and by how much at the edge.
  painter.setFont(platform::MinchoFont(8));
  const QRectF inside = QRectF(rect()).adjusted(kMargin + 1, 1, -kMargin - 1, -1);
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("黒 +%1").arg(Scale()));
  painter.drawText(inside, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("白 +%1").arg(Scale()));

  painter.setPen(QPen(QColor(0, 120, 215), 1.5));
  QPainterPath path;
  bool drawing = false;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (!values_[i]) {
      // A missing value breaks the curve: the next value starts a new subpath instead of being
      // joined across the gap.
      drawing = false;
      continue;
    }
    const QPointF p = PointOf(static_cast<int>(i), *values_[i]);
    if (drawing) {
      path.lineTo(p);
    } else {
      path.moveTo(p);
    }
    drawing = true;
  }
  painter.drawPath(path);

  painter.setPen(QPen(QColor(220, 0, 0), 2.5));
  // Set only after the value curve is drawn, since drawPath would fill the curve with this brush.
  painter.setBrush(QColor(220, 0, 0));
  for (int line : worst_) {
    const size_t i = static_cast<size_t>(line);
    // The segment needs a value at both ends, so the last position is skipped, as are lines past
    // the current values.
    if (i + 1 >= values_.size() || !values_[i] || !values_[i + 1]) continue;
    const QPointF from = PointOf(line, *values_[i]);
    painter.drawLine(from, PointOf(line + 1, *values_[i + 1]));
    painter.drawEllipse(from, 2.5, 2.5);
  }

  painter.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DashLine));
  // Only x is used, so the marker also shows at a position without a value.
  const double x = PointOf(current_, 0).x();
  painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void ValuePlot::mousePressEvent(QMouseEvent* event) {
  // LineAt returns 0 for an empty record, which is no position to pick.
  if (event->button() != Qt::LeftButton || values_.empty()) return;
  if (onPick) onPick(LineAt(event->position().x()));
}

}  // namespace records
