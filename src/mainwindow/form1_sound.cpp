// The move sound: played once from its start, and waited for.
#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::駒音() { platform::PlayAndWait(Sound, QStringLiteral("koma")); }

}  // namespace mainwindow
