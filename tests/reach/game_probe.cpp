// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the game, in fakes of its window, reached through this
// machine's router and LAN as the program is: commands on its input, one a
// line ("serve", "join ADDRESS", "disconnect", "quit"; the end of the input
// quits), and on its output each new text of the status box, the message
// line and the servers listed, one a line:
//   status TEXT / tooltip TEXT / message TEXT / found NAME|NAME...
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "game/reach.h"

namespace {

void Say(const QString& kind, const QString& text) {
  std::printf("%s %s\n", qPrintable(kind), text.toUtf8().constData());
  std::fflush(stdout);
}

// The fake window, saying what it is told to show.
class SaidView : public fakes::FakeView {
 public:
  void SetStatusText(const QString& text) override {
    FakeView::SetStatusText(text);
    Say("status", text);
  }
  void SetStatusToolTip(const QString& text) override {
    FakeView::SetStatusToolTip(text);
    Say("tooltip", text);
  }
  void SetMessageLine(const QString& text) override {
    FakeView::SetMessageLine(text);
    Say("message", text);
  }
  void SetFoundServers(const QStringList& items) override {
    FakeView::SetFoundServers(items);
    Say("found", items.join(QLatin1Char('|')));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SaidView view;
  fakes::FakeHost host;
  {
    game::Game game(host, view, dir.path());
    game.SetReach(game::MakeNetworkReach());
    game.Start();
    game.ShowServerList(dir.path());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char line[256] = {};
      const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
      const QString command = QString::fromUtf8(line, n > 0 ? int(n) : 0).trimmed();
      if (n <= 0 || command == "quit") {
        input.setEnabled(false);
        app.quit();
      } else if (command == "serve") {
        game.Serve();
      } else if (command.startsWith("join ")) {
        game.Join(command.mid(5));
      } else if (command == "disconnect") {
        game.Disconnect();
      }
    });
    Say("ready", QString());
    app.exec();
  }
  Say("ended", QString());
  return 0;
}
