#pragma once
// Window layouts are given in twips, 15 to the pixel, and the side windows'
// controls use the main window's Mincho face.

#include <QFont>
#include <QWidget>

namespace records {

constexpr int Px(int twips) { return twips / 15; }

inline void PlaceTwips(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

inline QFont MinchoFont(double points) {
  QFont font(QStringLiteral("ＭＳ 明朝"));
  font.setPointSizeF(points);
  return font;
}

}  // namespace records
