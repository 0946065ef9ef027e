#include "platform/dialogs/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dialogs {

QTranslator* loadQtTranslations(const QLocale& language)
{
    if (language.language() == QLocale::English || language.language() == QLocale::C)
        return nullptr;
    // Owned by the application: it lives as long as the texts it serves.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(language, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace dialogs
