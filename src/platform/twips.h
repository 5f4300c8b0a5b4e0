// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window layouts are given in twips, 15 to the pixel, and the windows'
// controls use the Mincho face.

#include <QFont>
#include <QWidget>

namespace platform {

constexpr int Px(int twips) { return twips / 15; }

template <typename Control>
Control* PlaceTwips(Control* control, int left, int top, int width, int height) {
  control->setGeometry(Px(left), Px(top), Px(width), Px(height));
  return control;
}

inline QFont MinchoFont(double points) {
  QFont font(QStringLiteral("ＭＳ 明朝"));
  font.setPointSizeF(points);
  return font;
}

}  // namespace platform
