/*
 * Looks up numbered user texts in the Lingue recordset handed over by the model selection, reading
 * the column of the current language. KeptLangText caches them by language and number. The
 * recordset and that cache live in one program-wide holder, so handing over a new recordset also
 * empties the cache.
 */
#include "core/texts.h"

#include "core/state.h"
#include "platform/dao/dao.h"
#include "platform/shell/moduloapi.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

#include <QHash>
#include <QPair>

namespace Variabili_A {
namespace {
// The open Lingue table of the model catalogue (closed with the catalogue's database).
struct Lingue {
    std::unique_ptr<dao::Recordset> recordset;
    // KeptLangText's texts by language and number, for this recordset.
    QHash<QPair<int, int16_t>, QString> kept;
};
std::unique_ptr<dao::Recordset>& lingue()
{
    return vb::programWide<Lingue>().recordset;
}
} // namespace

void SetLingueRecordset(std::unique_ptr<dao::Recordset> recordset)
{
    lingue() = std::move(recordset);
    // The cached texts came from the previous table; clearing them keeps KeptLangText in step with
    // the new one.
    vb::programWide<Lingue>().kept.clear();
}

dao::Recordset* LingueRecordset()
{
    return lingue().get();
}

QString LangText(int16_t n)
{
    static const QString kSource = QStringLiteral("LangText");
    dao::Recordset* rs = lingue().get();
    if (!rs)
        vb::raise(vb::ErrObjectNotSet, kSource);

    rs->SetIndex(QStringLiteral("Indice"));
    rs->Seek(QStringLiteral("="), {QVariant(int(n))});

    const char* field = nullptr;
    switch (core::settings().LanguageIndex) {
    case 0: field = "Italiano"; break;
    case 1: field = "Inglese"; break;
    case 2: field = "Francese"; break;
    case 3: field = "Tedesco"; break;
    default: return QString(); // no column is read, so a missing row goes unnoticed
    }
    if (rs->NoMatch())
        vb::raise(vb::ErrNoCurrentRecord, kSource, QStringLiteral("Text %1 is missing from table Lingue.").arg(n));
    const QVariant v = rs->Field(QString::fromLatin1(field));
    if (v.isNull())
        vb::raise(vb::ErrInvalidNull, kSource, QStringLiteral("Text %1 has no %2 wording.").arg(n).arg(QLatin1String(field)));
    return v.toString();
}

QString KeptLangText(int16_t n)
{
    QHash<QPair<int, int16_t>, QString>& kept = vb::programWide<Lingue>().kept;
    // The language is part of the key, so a change of LanguageIndex reads the table again instead
    // of showing the old wording.
    const QPair<int, int16_t> key(core::settings().LanguageIndex, n);
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return it.value();
    // A failed look-up raises every time, as LangText does.
    const QString text = LangText(n);
    // Reached only when LangText returned, so a raised error caches nothing; the empty text of an
    // unknown language index is cached like any other.
    kept.insert(key, text);
    return text;
}

QString ProgramFailureText(const vb::Error& error)
{
    switch (error.number()) {
    case ModuloAPI::ErrProgramTimedOut:
    case ModuloAPI::ErrProgramStopped:
    case ModuloAPI::ErrProgramNotStarted:
        // The error number doubles as the text number: a time-out gives the wording of that text,
        // a line break, then the program the error names.
        return LangText(int16_t(error.number())) + QStringLiteral("\r\n") + error.description();
    default:
        return error.description();
    }
}

} // namespace Variabili_A
