// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/form3.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include "platform/player_files.h"
#include "records/form4.h"
#include "platform/twips.h"

namespace records {

// Turns a choice of drive, directory and file into one full path and hands it on according to the
// mode. The constructor builds and connects the controls, fills the drive and directory lists,
// then applies the mode; each step uses widgets made by the first. A drive choice moves the
// directory list, whose path feeds the file list, and a click there puts the name in the shared
// state and the name box. The visible button then opens the memo pad or leaves the path in the
// state and closes.
Form3::Form3(int32_t MnuFlag, SideWindowState& state, SideWindowHost host, QWidget* parent,
             const QString& startDir)
    : QDialog(parent), s_(state), host_(std::move(host)) {
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("開く"));
  setFixedSize(platform::Px(7635), platform::Px(4095));
  BuildControls();
  StartAt(startDir);
  Form_Load(MnuFlag);
}

void Form3::BuildControls() {
  const QFont mincho = platform::MinchoFont(9);
  Label1 = new QLabel(QStringLiteral("ファイル名(&N):"), this);
  platform::PlaceTwips(Label1, 120, 180, 1335, 255);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
  Label1->setFont(mincho);

  Text1 = new QLineEdit(this);
  platform::PlaceTwips(Text1, 1560, 120, 4575, 270);
  Text1->setFont(mincho);
  Text1->setToolTip(QStringLiteral("ファイル名の手動変更はできません。"));
  Label1->setBuddy(Text1);

  Command1 = new QPushButton(QStringLiteral("開\u3000く"), this);
  platform::PlaceTwips(Command1, 6480, 120, 975, 270);
  Command2 = new QPushButton(QStringLiteral("実\u3000行"), this);
  // Shares its place with Command1; Form_Load shows just one of the two.
  platform::PlaceTwips(Command2, 6480, 120, 975, 255);

  Drive1 = new QComboBox(this);
  platform::PlaceTwips(Drive1, 120, 720, 3255, 300);
  Drive1->setFont(mincho);
  Option1 = new QRadioButton(QStringLiteral(".TXT"), this);
  platform::PlaceTwips(Option1, 3840, 720, 735, 375);
  Option1->setFont(mincho);
  Option2 = new QRadioButton(QStringLiteral(".CHS"), this);
  platform::PlaceTwips(Option2, 4680, 600, 975, 615);
  Option2->setFont(mincho);
  Dir1 = new DirList(this);
  platform::PlaceTwips(Dir1, 120, 1200, 3255, 2610);
  Dir1->setFont(mincho);
  File1 = new FileList(this);
  platform::PlaceTwips(File1, 3600, 1320, 3615, 2430);
  File1->setFont(mincho);

  QWidget* order[] = {Text1, Drive1, Dir1, File1, Command1, Command2, Option1, Option2};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  Text1->setFocus();

  connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
  connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  Dir1->onChange = [this] { Dir1_Change(); };
  Dir1->onError = [this](const QString& error) { host_.messageBox(error); };
  File1->onClick = [this](const QString& name) { File1_Click(name); };
}

void Form3::StartAt(const QString& startDir) {
  // An installed copy's records are in a directory made on first use.
  if (!startDir.isEmpty()) platform::MakeDirectory(startDir);
  // A directory that could not be made fails isDir, so the lists start in the working directory
  // instead.
  const QString start =
      startDir.isEmpty() || !QFileInfo(startDir).isDir() ? QDir::currentPath() : startDir;
  const QStringList roots = DriveRoots();
  // Drive1 is already connected, and filling it changes its index; unblocked, that would run
  // Drive1_Change and move the directory list to a drive nobody chose.
  const QSignalBlocker quiet(Drive1);
  Drive1->addItems(roots);
  shownDrive_ = static_cast<int>(roots.indexOf(DriveOf(start, roots)));
  Drive1->setCurrentIndex(shownDrive_);
  QString error;
  if (!Dir1->SetPath(start, &error)) Dir1->SetPath(QStringLiteral("/"), &error);
}

void Form3::Form_Load(int32_t MnuFlag) {
  if (MnuFlag == 1) {
    Command1->setVisible(false);
    Command2->setVisible(true);
    Option2->setEnabled(false);
    Option1->setEnabled(false);
    File1->SetPattern(QStringLiteral("*.chs"));
  } else {
    Command1->setVisible(true);
    Command2->setVisible(false);
    File1->SetPattern(QStringLiteral("*.txt"));
    Option1->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to fill the file list.
    Option1_Click();
  }
}

QString Form3::FullPath(const QString& dir, const QString& name) {
  // "/" and "a.chs" give "/a.chs"; "/rec" and "a.chs" give "/rec/a.chs".
  return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

void Form3::Drive1_Change() {
  QString error;
  if (Dir1->SetPath(Drive1->currentText(), &error)) {
    shownDrive_ = Drive1->currentIndex();
    return;
  }
  {
    // Putting the old drive back would otherwise call this handler again. The block ends with the
    // braces, before the message box.
    const QSignalBlocker quiet(Drive1);
    Drive1->setCurrentIndex(shownDrive_);
  }
  host_.messageBox(error);
}

void Form3::Dir1_Change() { File1->SetPath(Dir1->Path()); }

void Form3::Option1_Click() {
  File1->SetPattern(QStringLiteral("*.txt"));
  Dir1_Change();
}

void Form3::Option2_Click() {
  File1->SetPattern(QStringLiteral("*.chs"));
  Dir1_Change();
}

void Form3::File1_Click(const QString& name) {
  // Must come before setText, which runs Text1_Change at once: with the old name still stored, the
  // box would revert to it.
  s_.ChosenFile = name;
  Text1->setText(name);
}

// The name box only ever shows the name picked in the file list.
void Form3::Text1_Change() {
  // setText triggers this handler once more; the texts then match and the recursion ends.
  if (Text1->text() != s_.ChosenFile) Text1->setText(s_.ChosenFile);
}

void Form3::Command1_Click() {
  if (Text1->text().isEmpty()) {
    host_.messageBox(QStringLiteral("ファイルを指定してください。"));
    return;
  }
  FileOpen(FullPath(Dir1->Path(), Text1->text()));
}

void Form3::Command2_Click() {
  s_.ExFile = Text1->text().isEmpty() ? QString() : FullPath(Dir1->Path(), Text1->text());
  close();
}

void Form3::FileOpen(const QString& path) {
  s_.FileN = path;
  // Form4's constructor reads FileN and calls the lambda, so the path is set first and the chooser
  // closes before the memo pad is shown. The memo pad lives on this stack frame, so showModal must
  // block until it closes.
  Form4 memo(s_, host_, [this] { close(); }, parentWidget());
  host_.showModal(memo);
}

}  // namespace records
