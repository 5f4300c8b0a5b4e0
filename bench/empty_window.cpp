// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up time and memory: a Qt Widgets main window of the
// game's size with the same menu bar and controls, drawing nothing of its
// own, opening no sound and no socket.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

namespace {

QFont Mincho() {
  QFont font(QString::fromUtf8("ＭＳ 明朝"));
  font.setPointSizeF(9);
  return font;
}

// Positions in twips, 15 to the pixel, as the game's own.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
  control->setGeometry(left / 15, top / 15, width / 15, height / 15);
  return control;
}

void AddItems(QMenu* menu, std::initializer_list<const char*> items) {
  for (const char* item : items) menu->addAction(QString::fromUtf8(item));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ 明朝"),
                             {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
  QMainWindow window;
  window.setWindowTitle(QString::fromUtf8("空のウィンドウ"));
  QMenuBar* bar = window.menuBar();
  AddItems(bar->addMenu(QString::fromUtf8("ファイル")),
           {"開く...(&F)", "名前を付けて保存...", "全手保存", "初期化", "将棋終了(&Q)"});
  AddItems(bar->addMenu(QString::fromUtf8("接続")), {"サーバー（&S）", "クライアント（&C）", "切断(&A)"});
  bar->addMenu(QString::fromUtf8("投了"))->menuAction()->setEnabled(false);
  bar->addMenu(QString::fromUtf8("メッセージ"))->menuAction()->setEnabled(false);
  AddItems(bar->addMenu(QString::fromUtf8("棋譜再生")), {"起動"});
  bar->addAction(QString::fromUtf8("バ－ジョン情報"));

  auto* client = new QWidget;
  client->setFixedSize(511, 447);
  Place(new QPushButton(QString::fromUtf8("パス"), client), 6360, 1320, 975, 375)->setEnabled(false);
  auto* combo = Place(new QComboBox(client), 120, 6240, 1455, 300);
  combo->setEditable(true);
  combo->setFont(Mincho());
  combo->addItem(QStringLiteral("127.0.0.1"));
  Place(new QPushButton(QString::fromUtf8("送　信"), client), 6120, 5640, 855, 375)->setEnabled(false);
  Place(new QLineEdit(client), 120, 5640, 5895, 375)->setFont(Mincho());
  Place(new QLineEdit(client), 1800, 6240, 1335, 375)->setFont(Mincho());
  window.setCentralWidget(client);
  window.show();
  return app.exec();
}
