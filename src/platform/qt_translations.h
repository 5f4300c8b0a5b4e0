// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own texts (the standard buttons of message and input boxes, the line edit's context
// menu) in Japanese, whatever the user's locale: every other text of the game is Japanese,
// so "OK"/"Cancel" in English beside a Japanese prompt would read as a foreign program.
// The translation comes from Debian's qt6-translations-l10n.

class QCoreApplication;

namespace platform {

// Loads Qt's Japanese translation from Qt's own translations directory and installs it into
// the application. False when it is not installed; Qt's texts then stay in English.
bool InstallQtJapaneseTranslation(QCoreApplication& app);

}  // namespace platform
