/*
 * Turns what the detection reads into decisions: the list text becomes a slave address, register 0
 * becomes boot-software state and a model, the program-name words become the tree's name, and an
 * identifier becomes its catalogue row and port protocols. Nothing here keeps state, and each
 * catalogue function opens the variables database for its own call. portProtocolsOf needs the
 * entry that catalogueEntryOf returned, since the protocol table names come from that row.
 * Catalogue errors are logged and end as an empty result rather than being thrown.
 */
#include "link/detection_rules.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "platform/dao/dao.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/numeric.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <memory>

namespace plclink {

const std::array<QString, 7> kDetectionSpeeds = {
    QStringLiteral("9600,n,8,1"),  QStringLiteral("19200,n,8,1"), QStringLiteral("28800,n,8,1"),
    QStringLiteral("38400,n,8,1"), QStringLiteral("57600,n,8,1"), QStringLiteral("4800,n,8,1"),
    QStringLiteral("2400,n,8,1"),
};

QString detectionFallbackSettings(const QString& plcType)
{
    if (plcType == QLatin1String("MT560") || plcType == QLatin1String("MT640"))
        return QStringLiteral("57600,n,8,1");
    return QStringLiteral("19200,n,8,1");
}

// Example: "300" gives listNumber 254 and shown "254", "0" gives 1 and "1", and "17" gives 17 with
// shown left empty. With a single controller, a text that is no whole number counts as 0, so the
// list shows "1", and slave is 255 whatever the list says.
DetectionAddress detectionAddress(const QString& listText, bool multiPlcMode)
{
    DetectionAddress a;
    // Read as every typed number is: "1.500" or "1,5" has no single reading, and a fraction
    // rounded, or the number a text only begins with, would be another controller than typed.
    const std::optional<double> typed = vb::UsersWholeNumber(listText);
    const bool whole = typed.has_value();
    if (!whole && multiPlcMode) {
        a.refused = true;
        return a;
    }
    const double n = whole ? *typed : 0;
    if (n <= 0) {
        a.listNumber = 1;
        a.shown = QStringLiteral("1");
    } else if (n >= 255) {
        a.listNumber = 254;
        a.shown = QStringLiteral("254");
    } else {
        // The conversion is exact: typed is whole here and lies in 1..254.
        a.listNumber = int16_t(n);
    }
    a.slave = multiPlcMode ? a.listNumber : int16_t(255);
    return a;
}

bool runsBootSoftware(int16_t deviceIdRegister)
{
    // Example: 0 and 0x8005 (negative as int16_t) are boot software, of model 2 and 5. The value 7
    // is not boot software and is its own model.
    return deviceIdRegister == 0 || (uint16_t(deviceIdRegister) & 0x8000) != 0;
}

int16_t bootSoftwareId(int16_t deviceIdRegister)
{
    return deviceIdRegister == 0 ? int16_t(2) : int16_t(uint16_t(deviceIdRegister) & 0x7FFF);
}

int16_t modelOfIdentifier(int16_t deviceIdRegister)
{
    return runsBootSoftware(deviceIdRegister) ? bootSoftwareId(deviceIdRegister) : deviceIdRegister;
}

// Each word gives two characters, high byte first, and a low byte of 0 becomes a blank too, so
// unused words trim away. Example: the trimmed text "PROG1A2B" gives "PROG [ChkSum: 1A2B]". A name
// shorter than four characters, or one whose last four hold a colon, comes back unchanged.
QString programNameFromWords(const std::array<int16_t, kProgramNameWords>& words)
{
    QByteArray bytes;
    bytes.reserve(2 * kProgramNameWords);
    for (int16_t w : words) {
        const uint16_t u = uint16_t(w);
        // A high byte of 0x80 or above makes the word negative and reads as a blank.
        bytes.append(w < 256 ? ' ' : char(u >> 8));
        bytes.append((u & 0xFF) == 0 ? ' ' : char(u & 0xFF));
    }
    // The first four characters are the build's marker (".lxp").
    QString name = vb::fromCp1252(bytes.mid(4));
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    const QString digits = name.right(4);
    if (name.size() >= 4 && !digits.contains(QLatin1Char(':')))
        return name.left(name.size() - 4) + QStringLiteral(" [ChkSum: ") + digits + QLatin1Char(']');
    return name;
}

QString unknownModelName(int16_t id)
{
    return QString::number(id);
}

QString unknownModelDescription(int16_t id)
{
    return QStringLiteral("ID") + QString::number(id) + QStringLiteral(" ' THIS IS NOT PLC '");
}

namespace {

// Puts the error into the shared error object so C_File::LogError records it, then clears it so
// later code does not see a stale error.
void logCatalogueError(const QString& procedure, const vb::Error& e)
{
    vb::Err().Set(e);
    C_File::LogError(procedure);
    vb::Err().Clear();
}

QString textField(const dao::Recordset& rs, const QString& name)
{
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

std::optional<CatalogueEntry> catalogueEntryOf(int16_t id)
{
    try {
        std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath(), true);
        // The identifier is bound as a parameter. ORDER BY rowid with LIMIT 1 takes the first
        // stored row when several rows share the IDPLC.
        std::unique_ptr<dao::Recordset> rs =
            db->OpenQuery(QStringLiteral("SELECT * FROM PLC_Supportati WHERE IDPLC = ? ORDER BY rowid LIMIT 1"), {int(id)});
        if (rs->EOF())
            return std::nullopt;
        CatalogueEntry e;
        e.folder = textField(*rs, QStringLiteral("NomeDIRPlc"));
        e.description = textField(*rs, QStringLiteral("DescrizionePLC"));
        // Column names carry the port number 1..3, and array slot n holds port n + 1.
        for (int n = 0; n < 3; ++n) {
            const QString port = QString::number(n + 1);
            e.protocolTables[size_t(n)] = textField(*rs, QStringLiteral("Nome Tabella Protocolli SER") + port);
            e.portLabels[size_t(n)] = textField(*rs, QStringLiteral("DescrizioneComboSER") + port);
        }
        return e;
    } catch (const vb::Error& e) {
        logCatalogueError(QStringLiteral("FormAnalisiDispositivo.catalogueEntryOf"), e);
        return std::nullopt;
    }
}

std::array<QString, 3> portProtocolsOf(const CatalogueEntry& entry, const std::array<int16_t, 3>& indexes)
{
    std::array<QString, 3> protocols;
    try {
        std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath(), true);
        for (size_t n = 0; n < 3; ++n) {
            // A table name read from the catalogue reaches the query only as a plain identifier.
            const QString& table = entry.protocolTables[n];
            // A rejected or absent table leaves that port's protocol as "" and the next port is
            // tried.
            if (!dao::IsPlainTableName(table) || !db->TableExists(table))
                continue;
            std::unique_ptr<dao::Recordset> rs = db->OpenQuery(QStringLiteral("SELECT TipoProtocollo FROM ")
                                                                   + dao::Database::QuoteIdentifier(table)
                                                                   + QStringLiteral(" WHERE Indice = ? ORDER BY rowid LIMIT 1"),
                                                               {int(indexes[n])});
            if (!rs->EOF())
                protocols[n] = textField(*rs, QStringLiteral("TipoProtocollo"));
        }
    } catch (const vb::Error& e) {
        logCatalogueError(QStringLiteral("FormAnalisiDispositivo.ReadPortProtocols"), e);
    }
    return protocols;
}

} // namespace plclink
