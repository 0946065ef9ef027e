/*
 * Installs Qt's own translated texts for a locale into the application. useQtTranslations keeps at
 * most one translator installed through it, removing and deleting the previous one before loading
 * the next.
 */
#include "platform/dialogs/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace dialogs {

QTranslator* loadQtTranslations(const QLocale& language)
{
    // English and the C locale need no translator, so the result is nullptr.
    if (language.language() == QLocale::English || language.language() == QLocale::C)
        return nullptr;
    // Owned by the application: it lives as long as the texts it serves.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(language, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load is deleted here and was never installed.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

QTranslator* useQtTranslations(const QLocale& language)
{
    // The QPointer turns null if the translator is deleted elsewhere, so it is never deleted
    // twice.
    static QPointer<QTranslator> current;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    current = loadQtTranslations(language);
    return current;
}

} // namespace dialogs
