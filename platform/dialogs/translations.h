#pragma once
// Qt's own translations for the program's interface language, so the standard buttons of the
// boxes and dialogs speak the user's language. Each program calls it once after making its
// application object.
#include <QLocale>

namespace dialogs {

// Installs Qt's translations of the language (none for English); false when none was found.
bool loadQtTranslations(const QLocale& language);

} // namespace dialogs
