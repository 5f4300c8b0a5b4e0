// The side windows opened from the main window's menus.
#include "mainwindow/form1.h"

namespace mainwindow {

void Form1::nmuFileOpen_Click() { MnuFlag = 0; }

void Form1::mnuPlay_Click() { MnuFlag = 1; }

}  // namespace mainwindow
