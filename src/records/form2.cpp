// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/form2.h"

#include <QDir>

#include "platform/sjis_text.h"
#include "platform/twips.h"

namespace records {

Form2::Form2(SideWindowState& state, PlaybackHost& host, QWidget* parent)
    : QDialog(parent), s_(state), host_(host) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("PLAY"));
  setFixedSize(platform::Px(2790), platform::Px(945));
  BuildControls();
  BuildAnalysisPanel();
  LoadFile(s_.ExFile);
}

Form2::~Form2() { StopAnalysis(); }

// Created in tab order, ">" first, so that it has the focus when the viewer
// opens: Qt 6.4's setTabOrder does not reliably reorder them the other way.
void Form2::BuildControls() {
  Command3 = new QPushButton(QStringLiteral(">"), this);
  platform::PlaceTwips(Command3, 1920, 360, 735, 375);
  Command2 = new QPushButton(QStringLiteral("<"), this);
  platform::PlaceTwips(Command2, 960, 360, 735, 375);
  Command1 = new QPushButton(QStringLiteral("<<"), this);
  platform::PlaceTwips(Command1, 0, 360, 735, 375);
  Label1 = new QLabel(this);
  platform::PlaceTwips(Label1, 240, 0, 1095, 255);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setFont(platform::MinchoFont(9));
  Label1->setTextFormat(Qt::PlainText);
  Command3->setFocus();
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

int Form2::exec() {
  inModalLoop_ = true;
  int result = QDialog::exec();
  while (hiddenByStep_) {
    hiddenByStep_ = false;
    result = QDialog::exec();
  }
  inModalLoop_ = false;
  return result;
}

// Fills the table from the file; gives why it could not, or nothing. A line
// with bytes that are not Shift_JIS is no position either; it goes to the
// board like any other, U+FFFD standing for those bytes, since the viewer
// never writes the file back.
QString Form2::ReadPlayLines(const QString& FNAME) {
  const platform::TextReadResult read =
      platform::ReadTextLines(FNAME, platform::InvalidBytes::Replace);
  const QString where = u'\n' + QDir::toNativeSeparators(FNAME);
  if (!read.ok) return read.error;
  if (read.lines.isEmpty()) return QStringLiteral("棋譜ファイルが空です。") + where;
  if (read.lines.size() > kPlayLinesSize) {
    return QStringLiteral("棋譜が%1行を超えています。").arg(kPlayLinesSize) + where;
  }
  for (int i = 0; i < read.lines.size(); ++i) s_.PlayLines[static_cast<size_t>(i)] = read.lines[i];
  s_.PlayLast = static_cast<int32_t>(read.lines.size()) - 1;
  std::vector<std::string> lines;
  for (const QString& line : read.lines) lines.push_back(line.toStdString());
  reading_ = analysis::ReadGames(lines);
  orientations_.clear();
  for (const analysis::RecordGame& game : reading_.games) {
    orientations_.push_back(analysis::GameOrientation(game));
  }
  return {};
}

void Form2::LoadFile(const QString& FNAME) {
  setWindowTitle(QStringLiteral("PLAY:") + s_.ExFile);
  s_.PlayPos = 0;
  ClearAnalysis();
  reading_ = {};
  orientations_.clear();
  const QString error = ReadPlayLines(FNAME);
  loaded_ = error.isEmpty();
  AnalyseButton->setEnabled(loaded_);
  if (!error.isEmpty()) {
    // The table may hold an earlier record's positions; stepping through
    // them under this file's name would mislead.
    for (QPushButton* b : {Command1, Command2, Command3}) b->setEnabled(false);
    host_.MessageBox(error);
    return;
  }
  host_.ShowSquareNames(OrientationShown());
  host_.ShowSideToMove(SideShown());
  host_.ShowPosition(s_.PlayLines[0].toStdString());
  host_.InvalidateClient();
  Label1->setText(QStringLiteral("1"));
}

analysis::Orientation Form2::OrientationShown() const {
  const size_t line = static_cast<size_t>(s_.PlayPos);
  if (line >= reading_.positions.size()) return 0;
  const int game = reading_.positions[line].game;
  return game < 0 ? 0 : orientations_[static_cast<size_t>(game)];
}

analysis::Side Form2::SideShown() const {
  const size_t line = static_cast<size_t>(s_.PlayPos);
  if (line >= reading_.positions.size()) return analysis::Side::Unknown;
  return reading_.positions[line].toMove;
}

void Form2::DispLay() {
  Label1->setText(QString::number(s_.PlayPos + 1));
  ShowAnalysis();
  const std::string line = s_.PlayLines[static_cast<size_t>(s_.PlayPos)].toStdString();
  hide();
  host_.ShowSquareNames(OrientationShown());
  host_.ShowSideToMove(SideShown());
  host_.ShowPosition(line);
  if (inModalLoop_) {
    hiddenByStep_ = true;  // exec() shows the viewer again, modally
  } else {
    show();
  }
  host_.InvalidateClient();
}

void Form2::Command1_Click() {
  s_.PlayPos = 0;
  DispLay();
}

void Form2::Command2_Click() {
  if (s_.PlayPos > 0) --s_.PlayPos;
  DispLay();
}

void Form2::Command3_Click() {
  if (s_.PlayPos < s_.PlayLast) ++s_.PlayPos;
  DispLay();
}

}  // namespace records
