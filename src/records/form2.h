// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playback viewer: steps through the positions of a record file on the
// main window's own board. It has no board of its own; each step replaces the
// main window's position.
//
// 解析 analyses the record on a thread of its own while the viewer goes on:
// the window grows a panel with the value and best move of the position
// shown, the move played from it and what it lost, a progress bar while the
// analysis runs and the plot of the values through the record, which picks
// a position when clicked. Closing the viewer or loading another record
// stops the analysis.

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/position_values.h"
#include "analysis/record_analyser.h"
#include "analysis/record_positions.h"
#include "analysis/square_names.h"
#include "records/side_windows.h"
#include "records/value_plot.h"

namespace records {

// What the viewer asks of the main window, whose board it steps through.
class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;
  // The main window's position becomes `line`, read and drawn; a line that
  // is no position leaves the board as it was, and the window says so.
  virtual void ShowPosition(const std::string& line) = 0;
  // The board's edges name the squares in this orientation (the game's of
  // the line shown) while the viewer is open; nullopt once it closes.
  virtual void ShowSquareNames(std::optional<analysis::Orientation> orientation) {
    (void)orientation;
  }
  // The side to move at the line shown, as the record tells it, while the
  // viewer is open.
  virtual void ShowSideToMove(analysis::Side side) { (void)side; }
  virtual void InvalidateClient() = 0;
  virtual void MessageBox(const QString& text) = 0;
};

class Form2 : public QDialog {
 public:
  // Loads state.ExFile at once, as the window's load does.
  Form2(SideWindowState& state, PlaybackHost& host, QWidget* parent = nullptr);
  ~Form2() override;

  // Stays modal across the steps: a step hides the window, which would end
  // the modal loop, so the loop is entered again while the viewer is open.
  int exec() override;

  void LoadFile(const QString& FNAME);
  void DispLay();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  // The analysis of the lines loaded, from the start.
  void StartAnalysis();
  void done(int result) override;

  bool Analysing() const { return analyser_ != nullptr; }
  // Every position of the record has been analysed.
  bool AnalysisComplete() const { return analysisComplete_; }
  const std::vector<std::optional<analysis::PositionValue>>& Values() const { return values_; }
  const std::vector<analysis::MoveLoss>& Losses() const { return losses_; }

  QLabel* Label1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* AnalyseButton = nullptr;
  QLabel* ValueLabel = nullptr;
  QLabel* BestLabel = nullptr;
  QLabel* PlayedLabel = nullptr;
  QProgressBar* AnalysisProgress = nullptr;
  ValuePlot* Plot = nullptr;
  // How far each position is searched; tests make it small.
  engine::Limit analysisLimit = analysis::AnalysisLimit();

 private:
  void BuildControls();
  void BuildAnalysisPanel();
  void ShowAnalysisPanel(bool shown);
  QString ReadPlayLines(const QString& FNAME);
  // Ends the analysis running, if any; what it found so far stays.
  void StopAnalysis();
  void ClearAnalysis();
  void OnAnalysed(int run, const analysis::RecordAnalyser::Progress& progress);
  void OnAnalysisEnd(int run, bool complete);
  // The panel's texts and the plot's marks for line PlayPos.
  void ShowAnalysis();
  // The naming of the squares of the game of line PlayPos.
  analysis::Orientation OrientationShown() const;
  // The side to move at line PlayPos.
  analysis::Side SideShown() const;

  SideWindowState& s_;
  PlaybackHost& host_;
  bool inModalLoop_ = false;
  bool hiddenByStep_ = false;
  bool loaded_ = false;

  // The games of the lines loaded and how each names its squares.
  analysis::RecordReading reading_;
  std::vector<analysis::Orientation> orientations_;
  std::vector<analysis::RecordPosition> positions_;
  std::vector<std::optional<analysis::PositionValue>> values_;
  std::vector<analysis::MoveLoss> losses_;
  int analysed_ = 0;  // positions reported so far, from the first
  bool analysisComplete_ = false;
  // Numbers each analysis, so that a report still queued from one that was
  // stopped is dropped.
  int analysisRun_ = 0;
  // The analysis thread's reports are queued to this object, and so handled
  // on the viewer's thread; it outlives the thread, which analyser_ joins.
  QObject reports_;
  std::unique_ptr<analysis::RecordAnalyser> analyser_;
};

}  // namespace records
