// Writes the seed corpora of the fuzz targets from our own writers, into <folder>/<target>/:
// a rich saved project and its backup, block files, settings records, converted and raw
// pictures, Modbus replies and boot-mode answer scripts. Hand-made edge files live beside
// them in the repository.
#include "fuzz/support/harness.h"

#include "core/block_files.h"
#include "core/legacy_files.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/settings_record.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/model_state.h"
#include "core/vartable.h"
#include "link/datafile.h"
#include "platform/dao/dao.h"
#include "platform/smrx/rtu.h"
#include "platform/vb/record.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QtEndian>
#include <cstdio>

namespace {

QString outDir;

// Creates <outDir>/<target> when it is missing, then writes the bytes to a file called name there.
// writeFile aborts the whole run through fail if the file cannot be written.
void seed(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(outDir + QLatin1Char('/') + target);
    fuzz::writeFile(outDir + QLatin1Char('/') + target + QLatin1Char('/') + name, bytes);
}

// Sets four fields of one cell of the global sheet. The defaults (empty code, type -1, number 0)
// suit cells such as VCC, nodes, bends and separators that carry no code.
void place(int r, int c, int16_t kind, const QString& code = QString(), int16_t type = -1, int16_t number = 0)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(r, c) = kind;
    s.TestoFunzioneLogicaEnumero_RC(r, c) = code;
    s.IndiceTipoFunzioneLogicaCella_RC(r, c) = type;
    s.NumeroFunzioneLogicaCella_RC(r, c) = number;
}

// A sheet with contacts, a function with all four parameters, a coil, nodes, a comment on a
// blank cell and a separator; a variable table and user-table rows.
void richProject()
{
    core::Sheet& s = core::sheet();
    place(0, 0, core::VCC);
    place(0, 1, core::NA, QStringLiteral("I1"), 0, 0);
    s.TestoDescrizioneCella_RC(0, 1) = QStringLiteral("start, caf\u00e9");
    place(0, 3, core::NC, QStringLiteral("I2"), 0, 1);
    place(0, 5, core::IFF, QStringLiteral("MOVE"), 12, 3);
    s.TestoParametriFunzioneLogica_RC(0, 5) = QStringLiteral("D1 D2 D3 D4");
    // The four parameter values are -1, 0 and the int32 extremes. The minimum is written as
    // -2147483647 - 1 so that the expression stays an int.
    const int32_t values[] = {-1, 0, 2147483647, -2147483647 - 1};
    for (int k = 0; k < 4; ++k) {
        s.ValoreParametro_NRC0(k, 0, 5) = values[k];
        // Aux values per slot: k = 0, 1, 2 give 10, 11, 12; k = 3 adds 100 and gives 113.
        s.AuxALParametro_NRC0(k, 0, 5) = int16_t(10 + k + (k == 3 ? 100 : 0));
        s.TipoParametro_NRC0(k, 0, 5) = int16_t(k);
    }
    place(0, 17, core::BOB, QStringLiteral("Q1"), 1, 0);
    place(1, 2, core::NODOV);
    place(1, 4, core::CURVA1);
    // The description is written straight into a cell that place never set. It is 64 'c'
    // characters, with a code text beside it.
    s.TestoDescrizioneCella_RC(2, 0) = QString(64, QLatin1Char('c'));
    s.TestoFunzioneLogicaEnumero_RC(2, 0) = QStringLiteral("comment's end");
    place(3, 0, core::SEPA);
    auto& table = Modulo_SchedaVar::VarTable();
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Start"), QStringLiteral("I1"), QStringLiteral("green button"), 0, -17));
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Count"), QStringLiteral("D1"), QStringLiteral("pieces"), 0, -13));
    table.back().Posizioni.push_back(6);
    // The same two rows go into the model's user database and into DBswap.mdb, which startProgram
    // copied from UserTable.mdb. freshProgram's restoreFiles later puts both files back, because
    // their write time moved.
    for (const QString& db : {core::userDatabaseNameOf(QStringLiteral("KR470A")), QStringLiteral("DBswap.mdb")}) {
        auto d = dao::Database::Open(fuzz::fileInc(db));
        d->Execute(QStringLiteral("INSERT INTO TabUTENTE (IndiceOrdinamento, Descrizione, IDWord, Visualizzazione, AbilitaModifica) "
                                  "VALUES (1, 'speed', 40100, 'x', 63), (2, 'length', 40102, 'x', 63)"));
    }
    // A file that is not in the pristine set, so restoreFiles removes it at the next freshProgram.
    fuzz::writeFile(fuzz::root() + QStringLiteral("/Vostek/KR470A/DefVar.h"), "#define SPEED 40100\n");
    // Replaces the two MODBUS-SLAVE entries that freshProgram's Model level sets.
    core::model().ProtocolSer = {QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-SLAVE"), QString()};
}

// Each int is cut to one char, so only its low 8 bits survive: 255 becomes 0xFF and 256 becomes
// 0x00.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// The value is cast to int16_t first, so only its low 16 bits are kept.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<int16_t>(int16_t(v), b.data());
    return b;
}
QByteArray le32(int v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<int32_t>(v, b.data());
    return b;
}
// A record is '#', a 2-byte little-endian type and a 4-byte little-endian length, followed by the
// data. With 2 data bytes a record is 1 + 2 + 4 + 2 = 9 bytes.
QByteArray record(int type, const QByteArray& data)
{
    return QByteArray("#") + le16(type) + le32(int(data.size())) + data;
}

void projectSeeds()
{
    // Restores the installation files and state and selects KR470A, so the template and the rich
    // project are both built on the same starting model.
    fuzz::freshProgram(fuzz::Fresh::Model);
    const QByteArray templ = fuzz::readFile(fuzz::fileInc(QStringLiteral("Nuovo_ita")));
    seed(QStringLiteral("project"), QStringLiteral("template.lxp"), templ + QByteArray(1, '\0'));
    seed(QStringLiteral("project"), QStringLiteral("template.bkp_lxp"), templ + QByteArray(1, '\1'));
    richProject();
    const QByteArray rich = ModuloFS::BuildProjectFile();
    seed(QStringLiteral("project"), QStringLiteral("rich.lxp"), rich + QByteArray(1, '\0'));
    seed(QStringLiteral("project"), QStringLiteral("rich.bkp_lxp"), rich + QByteArray(1, '\1'));
    // The float-values seed below puts a 9-byte version record holding 455 after this magic. It
    // drops the same 9 bytes from the rich file after the magic and keeps the rest of the records
    // unchanged.
    const QByteArray magic(ModuloFS::Magic, ModuloFS::MagicLength);
    // Older float values, a newer program's record type, a record cut short.
    seed(QStringLiteral("project"), QStringLiteral("float-values.lxp"),
         magic + record(ModuloFS::VersionRecord, le16(455)) + rich.mid(magic.size() + 9) + QByteArray(1, '\0'));
    // The data "unknown" gives record 42 a length field of 7. No other record follows.
    seed(QStringLiteral("project"), QStringLiteral("newer-type.lxp"),
         magic + record(ModuloFS::MaxTypeRecord, le16(11)) + record(42, "unknown") + QByteArray(1, '\0'));
    // Keeps the first half of the file, rounded down: a 1001-byte file keeps 500 bytes, then gets
    // the trailing 0.
    seed(QStringLiteral("project"), QStringLiteral("cut.lxp"), rich.left(rich.size() / 2) + QByteArray(1, '\0'));

    // The user table alone, as the project carries it.
    qsizetype pos = ModuloFS::MagicLength;
    // Walks the records: the type is read at offset 1 and the length at offset 3 from each
    // record's start. The walk stops once a whole header no longer fits. If several user-table
    // records appear, each is written under the same name and the last one wins.
    while (pos + ModuloFS::RecordHeaderLength <= rich.size()) {
        const int type = qFromLittleEndian<int16_t>(rich.constData() + pos + 1);
        const int length = qFromLittleEndian<int32_t>(rich.constData() + pos + 3);
        if (type == ModuloFS::UserDbRecord)
            seed(QStringLiteral("user_db"), QStringLiteral("user-table.mdb"), rich.mid(pos + ModuloFS::RecordHeaderLength, length));
        pos += ModuloFS::RecordHeaderLength + length;
    }
    // The installed user table, with no rows added.
    seed(QStringLiteral("user_db"), QStringLiteral("empty-user-table.mdb"), fuzz::readFile(fuzz::fileInc(QStringLiteral("UserTable.mdb"))));

    // Older formats: the rows the block writer writes are the older files' cell records.
    const QString blockPath = fuzz::root() + QStringLiteral("/rows.lxl");
    // Writes to a new scratch file under root. The file is read back at once and removed by
    // restoreFiles at the next freshProgram.
    C_File::SaveBlockLxl(blockPath, 0, 2);
    const QByteArray rows = fuzz::readFile(blockPath);
    seed(QStringLiteral("block"), QStringLiteral("rows.lxl"), QByteArray(1, '\4') + rows);
    seed(QStringLiteral("block"), QStringLiteral("rows-at-end.lxl"), QByteArray(1, char(0x81)) + rows);
    // Four texts, each in a fixed 32-character field, fill the 4 × 32 = 128 bytes the writer is
    // sized for.
    vb::RecordWriter trailer(4 * 32);
    for (const char* text : {"KR470A", "MODBUS-MASTER", "MODBUS-SLAVE", "MODBUS-SLAVE"})
        trailer.fixedText(QString::fromLatin1(text), 32);
    seed(QStringLiteral("legacy"), QStringLiteral("rows.lx5"), rows + QByteArray(1, '\0'));
    seed(QStringLiteral("legacy"), QStringLiteral("rows.lx4"), rows + QByteArray(1, '\1'));
    // Padded by the target to a whole file, with the trailer after 19 unread records.
    seed(QStringLiteral("legacy"), QStringLiteral("rows-padded.lx3"), rows + trailer.data() + QByteArray(1, char(0x82)));
    seed(QStringLiteral("legacy"), QStringLiteral("rows-padded.lx2"), rows + trailer.data() + QByteArray(1, char(0x83)));
    seed(QStringLiteral("legacy"), QStringLiteral("rows-padded.lx4"), rows + trailer.data() + QByteArray(1, char(0x81)));

    // Settings: the start values as an exit writes them, the same with port 0 (a record without
    // settings, as earlier versions wrote it), a full record, and one with bytes beyond the record.
    const QByteArray start = core::encodeSettingsRecord(core::Settings{});
    seed(QStringLiteral("settings_record"), QStringLiteral("start.ini"), start);
    // Only the first two bytes change; every later byte of the start record is kept.
    seed(QStringLiteral("settings_record"), QStringLiteral("no-settings.ini"), QByteArray(2, '\0') + start.mid(2));
    core::Settings s;
    s.ComPortNumber = 3;
    s.PlcType = QStringLiteral("KR470A");
    s.LanguageIndex = 1;
    s.SheetBackColor = 0xFFFFFF;
    s.CellFontName = QStringLiteral("Courier New");
    s.CellFontSize = 10;
    s.CellFontBold = true;
    s.AutoSaveSeconds = 300;
    s.LogPosition = 29990;
    s.LastProjectPath = QStringLiteral("c:\\Ladrix40\\plant.lxp");
    s.MultiPlcMode = true;
    s.PlcReplyDelayMs = 20;
    s.PcRetryDelayMs = 50;
    const QByteArray full = core::encodeSettingsRecord(s);
    seed(QStringLiteral("settings_record"), QStringLiteral("full.ini"), full);
    // The settings_record target checks that bytes past SettingsRecordLength survive the exit's
    // write unchanged.
    seed(QStringLiteral("settings_record"), QStringLiteral("longer.ini"), full + QByteArray("beyond the record"));
}

void logSeeds()
{
    // An entry is a 4-byte little-endian position, then one byte each for lines, length and the
    // file flag, then the old content. Each of the three byte fields keeps only its low 8 bits.
    auto entry = [](int32_t position, int lines, int length, bool file, const QByteArray& old) {
        return le32(position) + char(lines) + char(length) + char(file ? 1 : 0) + old;
    };
    seed(QStringLiteral("log_ring"), QStringLiteral("first-line"), entry(0, 1, 10, false, {}));
    // Position 29990 equals the LogPosition of the full settings seed. The old content is 30010
    // bytes, 20 past that position.
    seed(QStringLiteral("log_ring"), QStringLiteral("near-the-end"), entry(29990, 3, 40, true, QByteArray(30010, 'o')));
    seed(QStringLiteral("log_ring"), QStringLiteral("past-the-file"), entry(500, 2, 5, true, QByteArray(100, 'o')));
    seed(QStringLiteral("log_ring"), QStringLiteral("negative"), entry(-7, 1, 0, true, "\"old\"\r\n"));
}

// Saves through Qt and reads the bytes back. Every call reuses the same scratch path, overwriting
// it, and a failed save aborts the run.
QByteArray bmp(const QImage& image)
{
    const QString path = fuzz::root() + QStringLiteral("/seed.bmp");
    if (!image.save(path, "BMP"))
        fuzz::fail("cannot write a seed picture");
    return fuzz::readFile(path);
}

// A 4-bit BMP of width × height with a 16-entry table, written by hand (Qt writes none).
QByteArray bmp4(int width, int height)
{
    // Two pixels per byte, rounded up, then padded to a multiple of 4. For width 5: (6 / 2 + 3) /
    // 4 × 4 = 4 bytes per row.
    const int stride = ((width + 1) / 2 + 3) / 4 * 4;
    // A 14-byte file header, a 40-byte info header and 16 four-byte palette entries: 118 bytes
    // before the pixels.
    const int offBits = 14 + 40 + 16 * 4;
    QByteArray f = "BM" + le32(offBits + stride * height) + le32(0) + le32(offBits);
    // Planes 1, 4 bits per pixel, no compression, the image size, 2835 pixels per metre on both
    // axes, 16 colours used and 0 important. For 5 × 4 the file is 118 + 16 = 134 bytes.
    f += le32(40) + le32(width) + le32(height) + le16(1) + le16(4) + le32(0) + le32(stride * height) + le32(2835)
        + le32(2835) + le32(16) + le32(0);
    for (int i = 0; i < 16; ++i)
        f += bytes({i * 16, 255 - i * 16, i * 8, 0});
    // With a positive height, BMP stores rows bottom-up, so y = 0 here is the bottom row of the
    // picture.
    for (int y = 0; y < height; ++y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x)
            row[x / 2] = char(row[x / 2] | ((x + y) % 16) << (x % 2 ? 0 : 4));
        f += row;
    }
    return f;
}

void bitmapSeeds()
{
    seed(QStringLiteral("bitmap"), QStringLiteral("palette.bmp"), fuzz::readFile(fuzz::fileInc(QStringLiteral("Palette.bmp"))));
    QImage rgb(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixelColor(x, y, QColor(x * 60, y * 100, (x * y * 37) % 256));
    seed(QStringLiteral("bitmap"), QStringLiteral("rgb-5x3.bmp"), bmp(rgb));
    QImage indexed(7, 2, QImage::Format_Indexed8);
    // The table has 256 colours, and each pixel is (x × 31 + y × 97) % 256: pixel (6, 1) gives
    // (186 + 97) % 256 = 27.
    indexed.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        indexed.setColor(i, qRgb(i, 255 - i, (i * 7) % 256));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, uint((x * 31 + y * 97) % 256));
    seed(QStringLiteral("bitmap"), QStringLiteral("indexed-7x2.bmp"), bmp(indexed));
    seed(QStringLiteral("bitmap"), QStringLiteral("nibbles-5x4.bmp"), bmp4(5, 4));
}

void rtuSeeds()
{
    // Six bytes of request (slave, function choice, first register, count) and the reply.
    auto head = [](int slave, int choice, int first, int count) {
        return bytes({slave, choice, first >> 8, first & 0xFF, count >> 8, count & 0xFF});
    };
    seed(QStringLiteral("rtu_reply"), QStringLiteral("read-3"),
         head(255, 0, 100, 3) + smrx::withCrc(QByteArray::fromHex("ff0306000100020003")));
    seed(QStringLiteral("rtu_reply"), QStringLiteral("read-input-1"),
         head(1, 1, 0, 1) + smrx::withCrc(QByteArray::fromHex("01040212ab")));
    seed(QStringLiteral("rtu_reply"), QStringLiteral("write-one"),
         head(255, 2, 40100, 7) + smrx::writeOneRequest(255, 40100, 7));
    // Five registers, each 300 ^ 0x5A5A = 0x5B76. The reply to a write of many registers is the
    // request's first 6 bytes (slave, function, address, count) with a CRC.
    const QByteArray many = smrx::writeManyRequest(17, 300, std::vector<uint16_t>(5, uint16_t(300 ^ 0x5A5A)));
    seed(QStringLiteral("rtu_reply"), QStringLiteral("write-many"), head(17, 3, 300, 5) + smrx::withCrc(many.left(6)));
    // Function 0x83 is the exception form of function 3, here with exception code 2.
    seed(QStringLiteral("rtu_reply"), QStringLiteral("exception"), head(255, 0, 0, 1) + smrx::withCrc(QByteArray::fromHex("ff8302")));
}

void bootSeeds()
{
    // Policy, kernel length choice, frame choice, then one chunk per transmission.
    auto chunk = [](const QByteArray& bytes) { return char(bytes.size()) + bytes; };
    QByteArray kernel4 = chunk("\x00") + chunk("\x00") + chunk("\xAA") + chunk(QByteArray(1, '\0')) + chunk("\x04");
    for (int i = 0; i < 3; ++i)
        kernel4 += chunk("\x01");
    kernel4 += chunk("\x01\xAA");
    const QByteArray frames = chunk("\x0F") + chunk("\x0F") + chunk("\x0F");
    // One silent 0x00 try first, then the answers of a controller that takes everything.
    seed(QStringLiteral("boot_answers"), QStringLiteral("all-taken"),
         bytes({1, 3, 2}) + chunk("") + kernel4.mid(0) + frames);
    seed(QStringLiteral("boot_answers"), QStringLiteral("erase-refused"), bytes({0, 0, 0}) + chunk("\x00") + chunk("\x55"));
    seed(QStringLiteral("boot_answers"), QStringLiteral("frame-refused-after-resend"),
         bytes({0x44, 0, 1}) + chunk("\xAA") + chunk("\xAA") + chunk(QByteArray(1, '\0')) + chunk("\x01")
             + chunk("\x01\xAA") + chunk("") + chunk("\x0F\x0E"));
}

// int16_t(40000) wraps to 40000 - 65536 = -25536, so the V-area file carries that negative
// address.
void dataFileSeeds()
{
    // A V area as the backup window saves it, and a hand-written file with every separator.
    seed(QStringLiteral("data_file"), QStringLiteral("v-area.df"),
         plclink::formatDataFile({{1000, 5}, {1001, -1}, {1002, 32767}, {1003, -32768}, {int16_t(40000), 0}}));
    // Covers a comma, a tab, a spaced comma, lone CR, lone LF, CRLF, an empty line and no final
    // newline. 40000 and 65535 lie beyond int16.
    seed(QStringLiteral("data_file"), QStringLiteral("separators.df"), "10,+7\r11\t40000\n12 , -3\r\n\r\n13,65535");
}

} // namespace

int main(int argc, char** argv)
{
    // Anything but exactly one argument is refused with exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Must come first: it creates the application and the scratch folder, which root and fileInc
    // use. It also copies the installed files.
    fuzz::startProgram(&argc, &argv);
    outDir = QString::fromLocal8Bit(argv[1]);
    // projectSeeds is the only step that calls freshProgram. The later steps need only the scratch
    // folder that startProgram made.
    projectSeeds();
    logSeeds();
    bitmapSeeds();
    rtuSeeds();
    bootSeeds();
    dataFileSeeds();
    return 0;
}
