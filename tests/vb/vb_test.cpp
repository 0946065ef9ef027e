#include "platform/vb/cp1252.h"
#include "tests/support/skips.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/numeric.h"
#include "platform/vb/record.h"
#include "tests/support/sizelimit.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using testsupport::TempDir;

TEST(Cp1252, MapsTheHighRangeBothWaysAndReplacesWhatItLacks)
{
    struct Case { QString text; QByteArray bytes; };
    const Case cases[] = {
        {QStringLiteral("abc"), QByteArray("abc")},
        {QString(QChar(0x20AC)), QByteArray("\x80", 1)},      // euro sign
        {QString(QChar(0x00E8)), QByteArray("\xE8", 1)},      // e grave
        {QString(QChar(0x0178)), QByteArray("\x9F", 1)},      // Y diaeresis
        {QString(QChar(0x2019)), QByteArray("\x92", 1)},      // right single quote
        {QString(QChar(0x00A0)), QByteArray("\xA0", 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::toCp1252(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(vb::fromCp1252(c.bytes), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(vb::toCp1252(QString(QChar(0x03A9))), QByteArray("?")); // Greek omega is not in the code page
}

// Texts as long as a file's fields, read eight bytes at a time: a byte of 0x80..0x9F is put
// right wherever it stands, first, last, at the edge of eight or alone in a run of plain text,
// and the bytes round it keep their characters.
TEST(Cp1252, ReadsTheHighRangeAnywhereInALongText)
{
    const QString plain = QStringLiteral("pump 12 on, valve 7 shut: tank ");
    struct Case { const char* name; qsizetype at; char byte; QChar expected; };
    const Case cases[] = {
        {"first byte, euro sign", 0, '\x80', QChar(0x20AC)},
        {"last byte of the first eight", 7, '\x9F', QChar(0x0178)},
        {"first byte of the second eight", 8, '\x85', QChar(0x2026)},
        {"an undefined byte", 13, '\x81', QChar(0x0081)},
        {"another undefined byte", 20, '\x9D', QChar(0x009D)},
        {"last byte", 31, '\x92', QChar(0x2019)},
        {"0x7F stays", 16, '\x7F', QChar(0x7F)},
        {"0xA0 stays", 16, '\xA0', QChar(0xA0)},
        {"0xFF stays", 24, '\xFF', QChar(0xFF)},
        {"0xE8 stays", 3, '\xE8', QChar(0xE8)},
        {"a zero byte", 9, '\0', QChar(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = plain.toLatin1();
        bytes[c.at] = c.byte;
        QString expected = plain;
        expected[c.at] = c.expected;
        EXPECT_EQ(vb::fromCp1252(bytes), expected);
        // Read from inside a larger buffer, as the file reader takes its fields.
        const QByteArray record = QByteArray("\x93\x94\x95") + bytes + QByteArray("\x96");
        EXPECT_EQ(vb::fromCp1252(record.constData() + 3, bytes.size()), expected);
    }
    // Every byte of the range in one text, between plain ones.
    QByteArray all;
    QString expected;
    for (int b = 0x80; b < 0xA0; ++b) {
        all += char(b);
        all += 'x';
        expected += vb::fromCp1252(QByteArray(1, char(b)));
        expected += QLatin1Char('x');
    }
    EXPECT_EQ(vb::fromCp1252(all), expected);
    EXPECT_EQ(vb::toCp1252(expected), all);
}

TEST(FixedString, PadsAndCutsToItsLength)
{
    vb::FixedString<4> f;
    EXPECT_EQ(f.str(), QStringLiteral("    "));
    f = QStringLiteral("ab");
    EXPECT_EQ(f.str(), QStringLiteral("ab  "));
    f = QStringLiteral("abcdef");
    EXPECT_EQ(f.str(), QStringLiteral("abcd"));
}

TEST(Conversions, RoundHalfToEvenAndRaiseOverflowOutsideTheType)
{
    struct Case { double in; int expected; };
    const Case ints[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                         {2.4999, 2}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const Case& c : ints)
        EXPECT_EQ(vb::CInt(c.in), c.expected) << c.in;
    EXPECT_EQ(vb::CLng(2147483646.5), 2147483646);
    EXPECT_EQ(vb::CLng(-2147483648.4), -2147483647 - 1);

    const double overflowInt[] = {32767.5, -32768.6, 1e9, NAN};
    for (double v : overflowInt) {
        try {
            vb::CInt(v);
            ADD_FAILURE() << "no overflow for " << v;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::ErrOverflow);
        }
    }
    EXPECT_THROW(vb::CLng(2147483647.5), vb::Error);
}

TEST(Conversions, ValReadsTheLeadingNumber)
{
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        {"123", 123}, {"  12 34", 1234}, {"-3.7x", -3.7}, {"1.5E2", 150}, {"1D3", 1000},
        {"&HFF", 255}, {"&hffff", -1}, {"&H10000", 65536}, {"&O17", 15}, {"abc", 0},
        {"", 0}, {".5", 0.5}, {"+7", 7}, {"12e", 12}, {"\t9\n9", 99},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(Conversions, ValLongReadsHexAndOctalDigitsAsThe32BitNumberTheySpell)
{
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        {"&HFFFF", 65535}, {"&h8000", 32768}, {"&H0FFFF", 65535}, {"&O177777", 65535}, {"&HFF", 255},
        {"&HFFFFFFFF", -1}, {"&H80000000", -2147483648.0}, {"&O37777777777", -1},
        // Everything else as Val reads it.
        {"12abc", 12}, {"-3.7x", -3.7}, {"1D3", 1000}, {"abc", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vb::ValLong(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(Conversions, IsNumericTakesOnlyAWholeNumberText)
{
    struct Case { const char* text; bool numeric; };
    const Case cases[] = {
        {"7", true}, {"  007 ", true}, {"-2.5", true}, {"+.5", true}, {"5.", true}, {"1.5E2", true},
        {"1e-3", true}, {"2D3", true}, {"", false}, {"   ", false}, {".", false}, {"-", false},
        {"1 2", false}, {"12x", false}, {"x12", false}, {"1e", false}, {"1e+", false}, {"&H10", false},
        {"1e999", false}, {"1,5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::IsNumeric(QString::fromLatin1(c.text)), c.numeric) << c.text;
}

// A number typed in the user's notation has one reading or none: the locale's decimal mark and
// the point are decimal marks, but a point before three digits where the comma is the decimal
// mark, and any grouping mark between digits, could mean a thousand times more.
TEST(Conversions, UsersNumberHasOneReadingOrNone)
{
    const QString narrowSpace = QString(QChar(0x202F));
    const QString apostrophe = QString(QChar(0x2019));
    struct Case {
        QString text;
        std::optional<double> comma; // where the comma is the decimal mark
        std::optional<double> point; // where the point is
    };
    const std::nullopt_t no = std::nullopt;
    const Case cases[] = {
        {"1.500", no, 1.5},
        {"1.234", no, 1.234},
        {"65.536", no, 65.536},
        {"-1.500", no, -1.5},
        {"1.234e1", no, 12.34},
        {"1,5", 1.5, no},
        {" 12,5 ", 12.5, no},
        {"-2,5", -2.5, no},
        {"1,234", 1.234, no},
        {"1.5", 1.5, 1.5},
        {"12.75", 12.75, 12.75},
        {"1.2345", 1.2345, 1.2345},
        {"1320", 1320, 1320},
        {"1'234", no, no},
        {"1" + apostrophe + "234", no, no},
        {"1" + narrowSpace + "234", no, no},
        {"1" + QString(QChar(0x00A0)) + "234", no, no},
        {"1 234", no, no},
        {"1.234,5", no, no},
        {"1,234.5", no, no},
        {"1,5,0", no, no},
        {"1.234.567", no, no},
        {"abc", no, no},
    };
    for (const char* name : {"it_IT", "de_DE", "de_AT", "fr_FR", "pt_PT", "ru_RU", "C", "en_US", "de_CH"}) {
        const QLocale locale(QString::fromLatin1(name));
        const bool comma = locale.decimalPoint() == QLatin1String(",");
        ASSERT_TRUE(comma || locale.decimalPoint() == QLatin1String(".")) << name;
        for (const Case& c : cases) {
            const std::optional<double> expected = comma ? c.comma : c.point;
            const std::optional<double> read = vb::UsersNumber(c.text, locale);
            EXPECT_EQ(read.has_value(), expected.has_value()) << name << " \"" << c.text.toStdString() << '"';
            if (read && expected) {
                EXPECT_DOUBLE_EQ(*read, *expected) << name << " \"" << c.text.toStdString() << '"';
            }
        }
    }
}

// The one check of every box that takes a whole number (address, operand number, register): the
// whole text, read one way, with no fraction; Val's "&H"/"&O" texts within 32 bits as Val reads them.
TEST(Conversions, UsersWholeNumberTakesOnlyAWholeNumberReadOneWay)
{
    struct Case {
        const char* text;
        std::optional<double> comma; // where the comma is the decimal mark
        std::optional<double> point; // where the point is
    };
    const std::nullopt_t no = std::nullopt;
    const Case cases[] = {
        {"12", 12, 12},       {" 12 ", 12, 12},    {"-7", -7, -7},        {"12,0", 12, no},     {"3.0", 3, 3},
        {"1e3", 1000, 1000},  {"&H10", 16, 16},    {"&HFFFF", -1, -1},    {"&O17", 15, 15},     {"12,5", no, no},
        {"12.5", no, no},     {"1,5", no, no},     {"1.500", no, no},    {"1'2", no, no},      {"12,,0", no, no},
        {"12abc", no, no},    {"", no, no},        {"-&H1", no, no},      {"&H123456789", no, no},
        {"&O77777777777", no, no},
    };
    for (const char* name : {"it_IT", "de_CH", "en_US", "C"}) {
        const QLocale locale(QString::fromLatin1(name));
        const bool comma = locale.decimalPoint() == QLatin1String(",");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " \"" + c.text + '"');
            EXPECT_EQ(vb::UsersWholeNumber(QString::fromLatin1(c.text), locale), comma ? c.comma : c.point);
        }
    }
}

TEST(Records, WriteLittleEndianFieldsAndFixedTexts)
{
    vb::RecordWriter w;
    w.i16(-2).i32(0x01020304).fixedText(QStringLiteral("Caff") + QChar(0xE8), 8).fixedText(QStringLiteral("toolong"), 3).u8(0xAB);
    const QByteArray expected("\xFE\xFF\x04\x03\x02\x01" "Caff\xE8   " "too" "\xAB", 2 + 4 + 8 + 3 + 1);
    EXPECT_EQ(w.data(), expected);

    vb::RecordReader r(w.data());
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.i32(), 0x01020304);
    EXPECT_EQ(r.fixedText(8), QStringLiteral("Caff") + QChar(0xE8) + QStringLiteral("   "));
    r.skip(3);
    EXPECT_EQ(r.u8(), 0xAB);
    try {
        r.i16();
        ADD_FAILURE() << "read past the end";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::ErrInputPastEnd);
    }
}

TEST(Records, FloatsRoundTripBitForBit)
{
    vb::RecordWriter w;
    w.f32(1.5f).f64(-0.1);
    EXPECT_EQ(w.data().left(4), QByteArray("\x00\x00\xC0\x3F", 4));
    vb::RecordReader r(w.data());
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.1);
}

TEST(AtomicFiles, PatchKeepsTheRestAndExtendsWithZeros)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("data.bin"));
    vb::patchFileAtomically(path, 2, QByteArray("xy"));
    EXPECT_EQ(dir.read(QStringLiteral("data.bin")), QByteArray("\0\0xy", 4));

    dir.write(QStringLiteral("data.bin"), QByteArray("0123456789"));
    vb::patchFileAtomically(path, 3, QByteArray("ab"));
    EXPECT_EQ(dir.read(QStringLiteral("data.bin")), QByteArray("012ab56789"));
}

// Out of space (a file-size limit of 4096 bytes), a write fails and the old file stays byte for
// byte, with no temporary file left beside it: content that fits Qt's write buffer of 16 KiB
// (whose failure shows only at the flush inside the commit) as well as content beyond it.
TEST(AtomicFiles, AWriteOutOfSpaceRaisesAndKeepsTheOldFile)
{
    constexpr qint64 limit = 4096;
    struct Case { qsizetype size; bool fits; };
    for (const Case c : {Case{1000, true}, Case{6000, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        const QByteArray old(3000, 'o');
        dir.write(QStringLiteral("data.bin"), old);
        const QByteArray fresh(c.size, 'n');
        const std::optional<QByteArray> outcome = testsupport::runUnderFileSizeLimit(limit, [&] {
            try {
                vb::writeFileAtomically(dir.file(QStringLiteral("data.bin")), fresh);
                return QByteArray("written");
            } catch (const vb::Error& e) {
                return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        });
        ASSERT_TRUE(outcome.has_value());
        if (c.fits) {
            EXPECT_EQ(*outcome, QByteArray("written"));
            EXPECT_EQ(dir.read(QStringLiteral("data.bin")), fresh);
        } else {
            EXPECT_TRUE(outcome->startsWith("3100 ")) << "the limit named as the cause: " << outcome->constData();
            EXPECT_EQ(dir.read(QStringLiteral("data.bin")), old);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});
    }
}

// On a disk that is really full, the writer names the failure 61 ("Disk full"), which the save's
// box tells as a full disk; a file-size limit is another failure (3100, above). The old file stays
// byte for byte and nothing is left beside it.
TEST(AtomicFiles, AWriteOntoAFullDiskRaisesDiskFull)
{
    TempDir dir;
    const QString disk = dir.file(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString path = disk + QStringLiteral("/data.bin");
    const QByteArray old(3000, 'o');
    for (const qsizetype size : {qsizetype(1000), qsizetype(400000)}) {
        SCOPED_TRACE(size);
        const std::optional<QByteArray> outcome = testsupport::runOnASmallDisk(disk, 256 * 1024, [&] {
            vb::writeFileAtomically(path, old);
            QByteArray report;
            try {
                // The disk full first, so that even a small write finds no room.
                QFile filler(disk + QStringLiteral("/filler"));
                if (size < 100000 && filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                    const QByteArray block(4096, 'f');
                    while (filler.write(block) == block.size()) {
                    }
                    filler.close();
                }
                vb::writeFileAtomically(path, QByteArray(size, 'n'));
                report = "written";
            } catch (const vb::Error& e) {
                report = QByteArray::number(e.number());
            }
            QFile::remove(disk + QStringLiteral("/filler"));
            QFile kept(path);
            const bool same = kept.open(QIODevice::ReadOnly) && kept.readAll() == old;
            return report + (same ? " kept " : " changed ") + QDir(disk).entryList(QDir::Files | QDir::Hidden).join(',').toUtf8();
        });
        ASSERT_TRUE(outcome.has_value());
        if (*outcome == testsupport::kNoSmallDisk)
            SKIP_CASE(ThisMachine) << "this machine mounts no disk for a test";
        EXPECT_EQ(QString::fromUtf8(*outcome), QStringLiteral("61 kept data.bin"));
    }
}

// Content handed over in pieces replaces the file only at the commit: until then, and when the
// writer is dropped without it (whatever made the content failed), the old file stays as it
// was and nothing is left beside it.
TEST(AtomicFiles, PiecesReplaceTheFileOnlyAtTheCommit)
{
    TempDir dir;
    dir.write(QStringLiteral("data.bin"), QByteArray("old"));
    const QString path = dir.file(QStringLiteral("data.bin"));
    const QByteArray first(300000, 'a');
    const QByteArray second("end");
    {
        vb::AtomicFileWriter file(path);
        file.write(first);
        EXPECT_EQ(dir.read(QStringLiteral("data.bin")), QByteArray("old"));
    }
    EXPECT_EQ(dir.read(QStringLiteral("data.bin")), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.bin")});

    vb::AtomicFileWriter file(path);
    vb::RecordWriter w(16);
    w.bytes(first).writeTo(file);
    w.bytes(second).writeTo(file);
    EXPECT_EQ(w.size(), 0);
    file.commit();
    EXPECT_EQ(dir.read(QStringLiteral("data.bin")), first + second);
    EXPECT_THROW(file.commit(), vb::Error);
}

TEST(AtomicFiles, FailuresRaiseAndLeaveNoFile)
{
    TempDir dir;
    dir.write(QStringLiteral("notafolder"), QByteArray("x"));
    const QString path = dir.file(QStringLiteral("notafolder/data.bin"));
    try {
        vb::writeFileAtomically(path, QByteArray("abc"));
        ADD_FAILURE() << "wrote below a file";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), vb::ErrPathFileAccess);
    }
    EXPECT_THROW(vb::readWholeFile(dir.file(QStringLiteral("missing.bin"))), vb::Error);
}
