// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's analysis panel: the button that starts the analysis, the
// texts for the position shown, the progress bar and the plot.
#include <QMetaObject>
#include <algorithm>

#include "platform/twips.h"
#include "records/analysis_texts.h"
#include "records/form2.h"

namespace records {

namespace {

// The viewer's size with the panel; without it, the window's own.
constexpr int kWideTwips = 4950;
constexpr int kTallTwips = 3780;
// The same size as the constructor of Form2 sets, 186 by 63 pixels; change both together.
constexpr int kSmallWidthTwips = 2790;
constexpr int kSmallHeightTwips = 945;

QLabel* PanelLabel(QWidget* parent, int left, int top, int width) {
  auto* label = new QLabel(parent);
  platform::PlaceTwips(label, left, top, width, 255);
  label->setFont(platform::MinchoFont(9));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The button sits right of the line number, above the step buttons, so
// that the viewer keeps its size until the analysis is asked for.
void Form2::BuildAnalysisPanel() {
  AnalyseButton = new QPushButton(QStringLiteral("解析"), this);
  platform::PlaceTwips(AnalyseButton, 1920, 0, 735, 330);
  AnalyseButton->setFont(platform::MinchoFont(9));
  ValueLabel = PanelLabel(this, 120, 840, 2400);
  BestLabel = PanelLabel(this, 2640, 840, 2190);
  PlayedLabel = PanelLabel(this, 120, 1140, 4710);
  AnalysisProgress = new QProgressBar(this);
  platform::PlaceTwips(AnalysisProgress, 120, 1440, 4710, 240);
  AnalysisProgress->setTextVisible(false);
  Plot = new ValuePlot(this);
  platform::PlaceTwips(Plot, 120, 1740, 4710, 1920);
  Plot->onPick = [this](int line) {
    s_.PlayPos = std::clamp(line, 0, s_.PlayLast);
    DispLay();
  };
  connect(AnalyseButton, &QPushButton::clicked, this, [this] { StartAnalysis(); });
  // Comes last because it needs the widgets created above.
  ShowAnalysisPanel(false);
}

void Form2::ShowAnalysisPanel(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{ValueLabel, BestLabel, PlayedLabel, Plot}) {
    w->setVisible(shown);
  }
  // The bar depends on analyser_, so StartAnalysis creates the analyser before it shows the panel.
  AnalysisProgress->setVisible(shown && Analysing());
  // Width and side are both taken before the resize, which would change them.
  const int before = width();
  // Placed left of the main window, the viewer grows leftwards, so that it
  // still covers none of the board.
  const QWidget* main = parentWidget();
  const bool leftOfMain = main != nullptr && frameGeometry().right() < main->frameGeometry().left();
  if (shown) {
    setFixedSize(platform::Px(kWideTwips), platform::Px(kTallTwips));
  } else {
    setFixedSize(platform::Px(kSmallWidthTwips), platform::Px(kSmallHeightTwips));
  }
  // Keeps the right edge in place: growing from 186 to 330 pixels moves the window 144 to the
  // left, and shrinking moves it back.
  if (leftOfMain) move(x() + before - width(), y());
}

void Form2::StartAnalysis() {
  if (!loaded_) return;
  StopAnalysis();
  // From here values_ has one entry per position, both indexed by line of the record.
  positions_ = reading_.positions;
  values_.assign(positions_.size(), std::nullopt);
  losses_.clear();
  analysed_ = 0;
  analysisComplete_ = false;
  // Captured by value in both callbacks, so their reports can be told from those of a later run.
  const int run = ++analysisRun_;
  QObject* reports = &reports_;
  analyser_ = std::make_unique<analysis::RecordAnalyser>(
      positions_, analysisLimit,
      [this, reports, run](const analysis::RecordAnalyser::Progress& p) {
        // Called on the analysis thread, so it touches no widget or member data there; p is copied
        // into the queued call, which runs later on the viewer's thread.
        QMetaObject::invokeMethod(reports, [this, run, p] { OnAnalysed(run, p); }, Qt::QueuedConnection);
      },
      [this, reports, run](bool complete) {
        QMetaObject::invokeMethod(reports, [this, run, complete] { OnAnalysisEnd(run, complete); },
                                  Qt::QueuedConnection);
      });
  AnalyseButton->setEnabled(false);
  AnalysisProgress->setRange(0, static_cast<int>(positions_.size()));
  AnalysisProgress->setValue(0);
  ShowAnalysisPanel(true);
  Plot->SetValues(std::vector<std::optional<int>>(positions_.size()));
  Plot->SetWorst({});
  ShowAnalysis();
}

void Form2::StopAnalysis() {
  if (!analyser_) return;
  // Raised before the analyser goes, so reports already queued, or queued while its thread is
  // being joined, no longer match and are dropped. With analyser_ empty, ShowAnalysis then shows a
  // dash instead of 解析中 for positions not reached.
  ++analysisRun_;
  analyser_.reset();
  AnalysisProgress->hide();
  AnalyseButton->setEnabled(loaded_);
  ShowAnalysis();
}

void Form2::ClearAnalysis() {
  // Must precede the clearing: a report accepted afterwards would index an empty values_.
  StopAnalysis();
  positions_.clear();
  values_.clear();
  losses_.clear();
  analysed_ = 0;
  analysisComplete_ = false;
  Plot->SetValues({});
  Plot->SetWorst({});
  ShowAnalysisPanel(false);
}

// Stops the thread when the dialog is closed. A step merely hides the window without coming
// through here, so the analysis goes on while the user steps.
void Form2::done(int result) {
  StopAnalysis();
  QDialog::done(result);
}

void Form2::OnAnalysed(int run, const analysis::RecordAnalyser::Progress& progress) {
  // Checked before anything is indexed, since progress.line of an old run may lie outside the
  // present values_.
  if (run != analysisRun_) return;
  values_[static_cast<size_t>(progress.line)] = progress.value;
  analysed_ = progress.done;
  // Worked out anew from all values so far, so losses_ and the plot's worst marks stay in step
  // with values_.
  losses_ = analysis::Losses(positions_, values_);
  AnalysisProgress->setValue(progress.done);
  std::vector<std::optional<int>> black;
  // Positions without a value keep an empty entry, so an index in the plot's list is still a line
  // number.
  for (const auto& v : values_) black.push_back(v ? std::optional<int>(v->black) : std::nullopt);
  Plot->SetValues(std::move(black));
  std::vector<int> worst;
  for (const analysis::MoveLoss& m : losses_) {
    if (m.worst) worst.push_back(m.line);
  }
  Plot->SetWorst(std::move(worst));
  ShowAnalysis();
}

void Form2::OnAnalysisEnd(int run, bool complete) {
  if (run != analysisRun_) return;
  analysisComplete_ = complete;
  // Runs from the event loop, not inside the analyser's own callback, so the thread can be joined
  // here. It comes before ShowAnalysis, which would otherwise still take the analysis as running.
  analyser_.reset();
  AnalysisProgress->hide();
  // A finished analysis has nothing more to find; one cut short may be run again.
  AnalyseButton->setEnabled(!complete && loaded_);
  ShowAnalysis();
}

void Form2::ShowAnalysis() {
  const size_t line = static_cast<size_t>(s_.PlayPos);
  // Without an analysis positions_ is empty, so DispLay can call this at any time. The check
  // covers values_ too, as both have the same length.
  if (line >= positions_.size()) return;
  const Pending pending = Analysing() && s_.PlayPos >= analysed_ ? Pending::Yes : Pending::No;
  ValueLabel->setText(ValueText(values_[line], pending));
  const analysis::Orientation orientation = OrientationShown();
  BestLabel->setText(BestMoveText(values_[line], pending, orientation));
  const analysis::RecordPosition& p = positions_[line];
  std::optional<analysis::MoveLoss> loss;
  // losses_ is searched by line because its index is not a line number; without a match the move
  // is shown with no loss.
  for (const analysis::MoveLoss& m : losses_) {
    if (m.line == s_.PlayPos) loss = m;
  }
  if (p.next == analysis::Step::TakeBack) {
    PlayedLabel->setText(TakenBackText());
  } else {
    std::optional<int> played;
    // When no move follows, played stays empty and the text shows a dash.
    if (p.next != analysis::Step::None) played = p.played;
    PlayedLabel->setText(PlayedText(played, loss, orientation));
  }
  Plot->SetCurrent(s_.PlayPos);
}

}  // namespace records
