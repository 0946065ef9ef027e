#include "platform/dialogs/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dialogs {

bool loadQtTranslations(const QLocale& language)
{
    if (language.language() == QLocale::English || language.language() == QLocale::C)
        return false;
    // Owned by the application: it lives as long as the texts it serves.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(language, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace dialogs
