#include "tests/support/tallfont.h"
#include "tests/support/skips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

// Every table a TrueType or OpenType face of a Latin text font may carry, but its signature,
// which no longer holds once the face is changed.
const char* const kTables[] = {"cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "cvt ", "fpgm", "glyf",
                               "loca", "prep", "gasp", "CFF ", "CFF2", "VORG", "hdmx", "kern", "LTSH", "VDMX", "vhea",
                               "vmtx", "BASE", "GDEF", "GPOS", "GSUB", "JSTF", "MATH", "STAT", "meta"};
// What a face needs to be drawn and measured.
const char* const kNeeded[] = {"head", "hhea", "hmtx", "cmap", "maxp"};

void put16(QByteArray& table, int offset, int value)
{
    qToBigEndian<quint16>(quint16(value), table.data() + offset);
}

// A name table of the names fontconfig and Qt read a face's family and style from.
QByteArray nameTable(const QString& family, const QString& style)
{
    const QString postScript = QString(family).remove(QLatin1Char(' ')) + QLatin1Char('-') + style;
    const std::vector<std::pair<int, QString>> names{{1, family},
                                                     {2, style},
                                                     {3, family + QLatin1Char(' ') + style},
                                                     {4, family + QLatin1Char(' ') + style},
                                                     {6, postScript}};
    QByteArray strings;
    QByteArray table(int(6 + 12 * names.size()), '\0');
    put16(table, 0, 0);
    put16(table, 2, int(names.size()));
    put16(table, 4, table.size());
    int record = 6;
    for (const auto& [id, text] : names) {
        QByteArray utf16(int(text.size()) * 2, '\0');
        for (qsizetype i = 0; i < text.size(); ++i)
            put16(utf16, int(i) * 2, text.at(i).unicode());
        for (int value : {3, 1, 0x409, id, int(utf16.size()), int(strings.size())}) {
            put16(table, record, value);
            record += 2;
        }
        strings += utf16;
    }
    return table + strings;
}

quint32 checksum(const QByteArray& padded)
{
    quint32 sum = 0;
    for (int i = 0; i + 4 <= padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

// The tables as one font file.
QByteArray sfnt(const std::map<QByteArray, QByteArray>& tables)
{
    const int count = int(tables.size());
    int power = 1;
    int selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray file(12 + 16 * count, '\0');
    qToBigEndian<quint32>(tables.count("CFF ") ? 0x4F54544Fu /* OTTO */ : 0x00010000u, file.data());
    put16(file, 4, count);
    put16(file, 6, power * 16);
    put16(file, 8, selector);
    put16(file, 10, count * 16 - power * 16);
    int record = 12;
    for (const auto& [tag, data] : tables) {
        QByteArray padded = data;
        padded.append((4 - padded.size() % 4) % 4, '\0');
        std::copy(tag.begin(), tag.end(), file.begin() + record);
        qToBigEndian<quint32>(checksum(padded), file.data() + record + 4);
        qToBigEndian<quint32>(quint32(file.size()), file.data() + record + 8);
        qToBigEndian<quint32>(quint32(data.size()), file.data() + record + 12);
        record += 16;
        file += padded;
    }
    return file;
}

} // namespace

QString drawnFamily(const QFont& font)
{
    QString family = QFontInfo(font).family();
    static const QRegularExpression foundry(QStringLiteral(R"( \[[^\]]*\]$)"));
    return family.remove(foundry);
}

TallerFont::TallerFont(const QString& family, bool bold, double ascentEm, double descentEm)
    : family_(family)
{
    QFont asked(family);
    asked.setBold(bold);
    if (drawnFamily(asked).compare(family, Qt::CaseInsensitive) == 0) {
        why_ = QStringLiteral("the machine has %1 itself").arg(family);
        return;
    }
    // A Type 1 face (ghostscript's own) has no tables to change: a face that install-deps installs
    // stands in for it.
    std::map<QByteArray, QByteArray> tables;
    QStringList tried;
    for (const QString& candidate : {family, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}) {
        QFont font(candidate);
        font.setBold(bold);
        const QRawFont face = QRawFont::fromFont(font);
        tables.clear();
        for (const char* tag : kTables)
            if (QByteArray data = face.fontTable(tag); !data.isEmpty())
                tables[QByteArray(tag, 4)] = data;
        if (std::all_of(std::begin(kNeeded), std::end(kNeeded), [&](const char* tag) { return tables.count(QByteArray(tag, 4)) > 0; }))
            break;
        tried << QFontInfo(font).family();
        tables.clear();
    }
    if (tables.empty()) {
        // DejaVu Sans and Liberation Sans are install-deps's: a skip for want of them fails CI.
        reason_ = SkipReason::NotInstalled;
        why_ = QStringLiteral("a TrueType or OpenType face among %1").arg(tried.join(QStringLiteral(", ")));
        return;
    }
    QByteArray& head = tables["head"];
    QByteArray& hhea = tables["hhea"];
    const int unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
    const int ascent = int(std::lround(ascentEm * unitsPerEm));
    const int descent = int(std::lround(descentEm * unitsPerEm));
    put16(hhea, 4, ascent);
    put16(hhea, 6, -descent);
    put16(hhea, 8, 0);
    if (auto os2 = tables.find("OS/2"); os2 != tables.end() && os2->second.size() >= 78) {
        QByteArray& t = os2->second;
        put16(t, 68, ascent);
        put16(t, 70, -descent);
        put16(t, 72, 0);
        put16(t, 74, ascent);
        put16(t, 76, descent);
    }
    const QString tall = QStringLiteral("Ladrix Taller Test");
    tables["name"] = nameTable(tall, bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));

    QFont::insertSubstitution(family, tall);
    // Added after the substitution: adding a font empties Qt's font cache, which may still hold
    // what the family was drawn with.
    id_ = QFontDatabase::addApplicationFontFromData(sfnt(tables));
    if (id_ < 0 || !QFontDatabase::applicationFontFamilies(id_).contains(tall)) {
        why_ = QStringLiteral("Qt did not take the taller face");
        return;
    }
    QFont check(family);
    check.setBold(bold);
    active_ = QFontInfo(check).family() == tall;
    if (!active_)
        why_ = QStringLiteral("%1 is still drawn with %2").arg(family, QFontInfo(check).family());
}

TallerFont::~TallerFont()
{
    QFont::removeSubstitutions(family_);
    // Removing the font empties the font cache again.
    if (id_ >= 0)
        QFontDatabase::removeApplicationFont(id_);
}

} // namespace testsupport
