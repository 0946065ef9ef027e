#pragma once
// Qt's own translations for the program's interface language, so the standard buttons of the
// boxes and dialogs speak the user's language. Each program calls it once after making its
// application object.
#include <QLocale>

class QTranslator;

namespace dialogs {

// Installs Qt's translations of the language, owned by the application; nullptr for English or
// when none was found.
QTranslator* loadQtTranslations(const QLocale& language);

// As loadQtTranslations, in place of the translations this call installed before: for a program
// whose interface language changes while it runs.
QTranslator* useQtTranslations(const QLocale& language);

} // namespace dialogs
