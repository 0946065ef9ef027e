#include "core/modulo_fs.h"

#include "core/c_file.h"
#include "core/legacy_files.h"
#include "core/model_rules.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/numeric.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"
#include "platform/vb/runtime.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#ifndef LADRIX_FILE_VERSION
#error "LADRIX_FILE_VERSION must be defined by the build"
#endif

namespace ModuloFS {
namespace {

const QString kSaveSource = QStringLiteral("ModuloFS.SaveFileLxp");
const QString kLoadSource = QStringLiteral("ModuloFS.LoadFileLxp");
const QString kUserTable = QStringLiteral("TabUTENTE");
const QString kDbSwap = QStringLiteral("DBswap.mdb");
const QString kDbSwapTmp = QStringLiteral("DBswapTMP.mdb");
const QString kModbusSlave = QStringLiteral("MODBUS-SLAVE");
const QString kMessagesFile = QStringLiteral("messaggi.s20");
const QString kDefVarFile = QStringLiteral("DefVar.h");
// The writer counts an entry's length in 16 bits.
constexpr int32_t MaxVarTableRecordLength = 32767;

[[noreturn]] void reject(const QString& why)
{
    vb::raise(ErrInvalidFileFormat, kLoadSource, why);
}

QString fileInc(const QString& name)
{
    return shell::resolvePath(core::fileIncPath(name));
}

QString modelFile(const QString& plcType, const QString& name)
{
    return shell::joinPath(ModelFolderOf(plcType), name);
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

void header(vb::RecordWriter& w, int16_t type, int32_t length)
{
    w.u8('#').i16(type).i32(length);
}

void writeFileRecord(vb::RecordWriter& w, int16_t type, const QString& path)
{
    if (!isFile(path))
        return;
    const QByteArray data = vb::readWholeFile(path);
    header(w, type, int32_t(data.size()));
    w.bytes(data);
}

// The user table alone in a database made for the purpose, so that the same table always
// gives the same bytes (the working copy's own change counters move with every copy).
QByteArray embeddedUserDatabase()
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        vb::raise(vb::ErrPathFileAccess, kSaveSource, QStringLiteral("No scratch folder for the user table."));
    const QString path = scratch.filePath(QStringLiteral("usertable.mdb"));
    dao::Database::Create(path)->Close();
    Modulo_DB::CopyUserTable(fileInc(kDbSwap), path, kUserTable);
    return vb::readWholeFile(path);
}

// NomeFileEstensione of a catalogue model; "" when the catalogue lacks it.
QString catalogueFileExtension(const QString& plcType)
{
    std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath(), true);
    std::unique_ptr<dao::Recordset> rs = db->OpenQuery(
        QStringLiteral("SELECT NomeFileEstensione FROM PLC_Supportati WHERE NomeDIRPlc = ?"), {plcType});
    return rs->EOF() ? QString() : rs->Field(0).toString();
}

enum class EmbeddedDb { Readable, Access };

bool startsWithAt(const QByteArray& data, qsizetype at, const char* text)
{
    const qsizetype n = qsizetype(std::strlen(text));
    return data.size() >= at + n && std::memcmp(data.constData() + at, text, size_t(n)) == 0;
}

struct Record {
    int16_t type;
    qsizetype at; // first data byte in the file
    int32_t length;
    // The controller type in force at this record and the extension of its user file, as an
    // index into the plan's contexts: a large project has some 200,000 records and few of them.
    int context = 0;
};

// A controller type (the file's last controller record before a record, else the open
// project's) and the extension of its user file.
struct RecordContext {
    QString plcType;
    QString extension;
};

// What the checks found, for the steps that change things.
struct Plan {
    std::vector<Record> records;
    std::vector<RecordContext> contexts;
    const RecordContext& contextOf(const Record& r) const { return contexts[size_t(r.context)]; }
    std::vector<EmbeddedDb> userDbs; // one per UserDbRecord, in file order
    // The controller type and user file extension after the last record, and the extension the
    // project takes: the same, but a user table before any controller record takes the open
    // project's extension from the catalogue again.
    QString plcType;
    QString extension;
    QString projectExtension;
    // The file ends inside a record: its data was completed with zeros (when it is kept) and
    // it is the last record read. The position and type are those of the record cut short
    // (type -1: its header itself is cut).
    bool cutShort = false;
    qsizetype cutAt = 0;
    int16_t cutType = -1;
    bool cutRecordKept() const
    {
        return cutShort && !records.empty() && records.back().at - RecordHeaderLength == cutAt;
    }
    // Whole records that stop before the closing MaxTypeRecord, which every project file of
    // this program ends with: at a byte that starts no record, or at the end of the file. The
    // position is where reading stopped.
    enum class Stop { Closed, BadTag, NoClosingRecord };
    Stop stop = Stop::Closed;
    qsizetype stopAt = 0;
    bool incomplete() const { return cutShort || stop != Stop::Closed; }
};

// A large project is tens of megabytes of records, walked through more than once: the bytes a
// walk reads of a record are asked of memory some records ahead (__builtin_prefetch, written
// where it is used: a function that only prefetches is taken for one without effect and left
// out), not waited for one by one.
constexpr qsizetype kRecordsAhead = 8;

// A byte of the file, or its last one past its end.
const char* byteAt(const QByteArray& file, qsizetype at)
{
    return file.constData() + std::clamp<qsizetype>(at, 0, std::max<qsizetype>(0, file.size() - 1));
}

// The first byte of the record some records after the one at index, or of the last record.
const char* recordAhead(const QByteArray& file, const std::vector<Record>& records, size_t index)
{
    const size_t ahead = std::min<size_t>(index + size_t(kRecordsAhead), records.size() - 1);
    return byteAt(file, records[ahead].at);
}

QByteArray dataOf(const QByteArray& file, const Record& r)
{
    return QByteArray::fromRawData(file.constData() + r.at, r.length);
}

// Checks made once per controller type and file.
class CatalogueChecks {
public:
    bool known(const QString& plcType)
    {
        auto it = known_.find(plcType);
        if (it == known_.end())
            it = known_.insert(plcType, C_File::IsKnownPlcType(plcType));
        return *it;
    }

    // The user-data database the reader empties or fills: it must exist with its user table.
    void requireUserDatabase(const QString& plcType)
    {
        if (checkedDb_.contains(plcType))
            return;
        const QString name = core::userDatabaseNameOf(plcType);
        if (name.isEmpty())
            vb::raise(vb::ErrNoCurrentRecord, kLoadSource,
                      QStringLiteral("The model catalogue names no user-data database for the controller type \"%1\".").arg(plcType));
        const QString path = fileInc(name);
        if (!isFile(path))
            vb::raise(dao::ErrFileNotFound, kLoadSource, QStringLiteral("The user-data database %1 is missing.").arg(name));
        if (!dao::Database::Open(path, true)->TableExists(kUserTable))
            vb::raise(dao::ErrTableNotFound, kLoadSource, QStringLiteral("The user-data database %1 has no table TabUTENTE.").arg(name));
        checkedDb_.insert(plcType, true);
    }

private:
    QHash<QString, bool> known_;
    QHash<QString, bool> checkedDb_;
};

void checkCellPlace(int16_t row, int16_t col, qsizetype at)
{
    if (row < 0 || col < 0 || col >= core::SheetColumns)
        reject(QStringLiteral("The cell record at byte %1 names row %2, column %3, outside the sheet.").arg(at).arg(row).arg(col));
    if (int(row) >= core::MaxSheetRows)
        reject(QStringLiteral("The cell record at byte %1 names row %2: the sheet cannot hold more than %3 rows.")
                   .arg(at).arg(row).arg(core::MaxSheetRows));
}

void checkVarTableRecord(const QByteArray& d, qsizetype at)
{
    qsizetype p = 0;
    auto cut = [&]() { reject(QStringLiteral("The variable table record at byte %1 does not fit its length.").arg(at)); };
    for (int text = 0; text < 3; ++text) {
        if (p + 2 > d.size())
            cut();
        const int16_t n = GetInt16(d, p);
        if (n < 0 || p + 2 + n > d.size())
            cut();
        p += 2 + n;
    }
    if (p + 2 > d.size())
        cut();
    const int16_t count = GetInt16(d, p);
    if (count < 0 || p + 2 + 4 * qsizetype(count) > d.size())
        cut();
}

EmbeddedDb checkUserDb(const QByteArray& d, qsizetype at)
{
    if (startsWithAt(d, 4, "Standard Jet DB") || startsWithAt(d, 4, "Standard ACE DB"))
        return EmbeddedDb::Access;
    if (!startsWithAt(d, 0, "SQLite format 3"))
        reject(QStringLiteral("The user table record at byte %1 holds no database this program can read.").arg(at));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        vb::raise(vb::ErrPathFileAccess, kLoadSource, QStringLiteral("No scratch folder for the user table."));
    const QString path = scratch.filePath(QStringLiteral("usertable.mdb"));
    vb::writeFileAtomically(path, d);
    bool hasTable = false;
    try {
        hasTable = dao::Database::Open(path, true)->IsStoredTable(kUserTable);
    } catch (const vb::Error&) {
        hasTable = false;
    }
    if (!hasTable)
        reject(QStringLiteral("The user table record at byte %1 holds a damaged database or one without a stored table TabUTENTE.").arg(at));
    return EmbeddedDb::Readable;
}

// Splits the file into records and checks all of them against the sheet, the catalogue and the
// installation, before anything is changed. The controller type and extension are followed here
// only; the steps that change things read them from the plan.
// A file cut short (a copy broken off, a full disk) keeps every record before the cut: the
// record the file ends in is completed with zeros in file and becomes the last one read. A
// header cut short holds no data, so the records end before it.
Plan examine(QByteArray& file)
{
    Plan plan;
    const qsizetype size = file.size();
    qsizetype pos = MagicLength;
    CatalogueChecks catalogue;
    QString plcType = core::settings().PlcType;
    QString extension = core::model().PlcFileExtension;
    plan.projectExtension = extension;
    bool plcRecordSeen = false;
    int varEntries = 0;
    auto check = [&](Record& r) {
        const QByteArray d = dataOf(file, r);
        const qsizetype at = r.at - RecordHeaderLength;
        auto atLeast = [&](int32_t n) {
            if (r.length < n)
                reject(QStringLiteral("The record at byte %1 (type %2) is cut short: %3 bytes, %4 needed.")
                           .arg(at).arg(r.type).arg(r.length).arg(n));
        };
        switch (r.type) {
        case CellRecord: {
            atLeast(CellRecordLength);
            const int16_t row = GetInt16(d, 0), col = GetInt16(d, 2);
            checkCellPlace(row, col, at);
            for (int k = 0; k < core::ParamSlots; ++k) {
                const int16_t id = GetInt16(d, 158 + 8 * k);
                if (!Modulo_SchedaVar::IsKnownParamSlot(id))
                    reject(QStringLiteral("The cell at row %1, column %2 has the parameter identifier %3 in slot %4, "
                                          "which the parameter definitions do not have.")
                               .arg(row).arg(col).arg(id).arg(k));
            }
            break;
        }
        case DescriptionRecord:
            atLeast(4);
            checkCellPlace(GetInt16(d, 0), GetInt16(d, 2), at);
            break;
        case PlcRecord:
            plcType = vb::trimBlanks(GetAnsiString(d, 0, 32));
            if (!catalogue.known(plcType))
                reject(QStringLiteral("The file names the controller type \"%1\", which the model catalogue does not have.").arg(plcType));
            catalogue.requireUserDatabase(plcType);
            extension = catalogueFileExtension(plcType);
            plan.projectExtension = extension;
            plcRecordSeen = true;
            break;
        case VarTableRecord:
            atLeast(8);
            // One entry's data never passes the 16-bit length the writer counts it in.
            if (r.length > MaxVarTableRecordLength)
                reject(QStringLiteral("The variable table record at byte %1 is %2 bytes long; an entry holds at most 32767.")
                           .arg(at).arg(r.length));
            checkVarTableRecord(d, at);
            if (++varEntries > Modulo_SchedaVar::MaxVarEntries)
                reject(QStringLiteral("The file holds more than %1 variable table entries.").arg(Modulo_SchedaVar::MaxVarEntries));
            break;
        case UserDbRecord:
            plan.userDbs.push_back(checkUserDb(d, at));
            if (plan.userDbs.back() == EmbeddedDb::Readable) {
                if (!plcRecordSeen && !catalogue.known(plcType))
                    reject(QStringLiteral("The file carries a user table but no controller type the model catalogue has."));
                catalogue.requireUserDatabase(plcType);
            }
            if (!plcRecordSeen)
                plan.projectExtension = catalogueFileExtension(plcType);
            break;
        case MaxTypeRecord:
        case VersionRecord:
            atLeast(2);
            break;
        case ModelFileRecord:
        case MessagesRecord:
        case DefVarRecord: {
            // Files go only into the folder of a model the catalogue has.
            if (!catalogue.known(plcType))
                reject(QStringLiteral("The file carries model files for the controller type \"%1\", which the model catalogue does not have.").arg(plcType));
            if (!QFileInfo(ModelFolderOf(plcType)).isDir())
                vb::raise(vb::ErrPathNotFound, kLoadSource, QStringLiteral("The model folder of %1 is missing.").arg(plcType));
            if (r.type == ModelFileRecord && !core::isPlainFileName(extension))
                reject(QStringLiteral("The model %1 names no plain user file name (\"%2\").").arg(plcType, extension));
            break;
        }
        default:
            break; // skipped by its length
        }
        if (plan.contexts.empty() || plan.contexts.back().plcType != plcType || plan.contexts.back().extension != extension)
            plan.contexts.push_back({plcType, extension});
        r.context = int(plan.contexts.size()) - 1;
    };
    // Each whole record is checked as soon as it is split off, while its bytes are at hand; a
    // record that cannot be split off is reported first all the same, then the first one that
    // failed its checks.
    std::exception_ptr checkFailed;
    // The last byte alone never starts a record.
    bool badTag = false;
    // Nearly all of a large project's records are cells.
    plan.records.reserve(size_t(size / (RecordHeaderLength + CellRecordLength)) + 16);
    while (pos + 1 < size) {
        if (file.constData()[pos] != '#') {
            badTag = true;
            break;
        }
        if (size - pos < RecordHeaderLength) {
            plan.cutShort = true;
            plan.cutAt = pos;
            break;
        }
        const int16_t type = GetInt16(file, pos + 1);
        const int32_t length = GetInt32(file, pos + 3);
        const qsizetype at = pos + RecordHeaderLength;
        const bool modelFileType = type == ModelFileRecord || type == MessagesRecord || type == DefVarRecord;
        if (length < 0 || (length == 0 && !modelFileType))
            reject(QStringLiteral("The record at byte %1 (type %2) has the length %3.").arg(pos).arg(type).arg(length));
        if (length > size - at) {
            plan.cutShort = true;
            plan.cutAt = pos;
            plan.cutType = type;
            // An embedded file cut short would replace a whole one with a damaged copy, and more
            // missing bytes than a variable entry holds make no record of ours: both are left out.
            const bool embeddedFile = modelFileType || type == UserDbRecord;
            if (!embeddedFile && length <= MaxVarTableRecordLength) {
                file.append(QByteArray(length - (size - at), '\0'));
                plan.records.push_back({type, at, length});
            }
            break;
        }
        plan.records.push_back({type, at, length});
        // A record some way ahead, were the records between as long as this one: its header and
        // place, and a cell's parameter identifiers.
        const qsizetype ahead = at + length + kRecordsAhead * (RecordHeaderLength + length);
        __builtin_prefetch(byteAt(file, ahead));
        __builtin_prefetch(byteAt(file, ahead + RecordHeaderLength + 158));
        if (!checkFailed) {
            try {
                check(plan.records.back());
            } catch (...) {
                checkFailed = std::current_exception();
            }
        }
        pos = at + length;
    }
    if (checkFailed)
        std::rethrow_exception(checkFailed);

    // The record cut short, once its zeros make it one the reader refuses, is left out: the
    // records before it still load.
    if (plan.cutRecordKept()) {
        const auto before = std::make_tuple(plcType, extension, plan.projectExtension, plcRecordSeen, varEntries, plan.userDbs);
        try {
            check(plan.records.back());
        } catch (const vb::Error& e) {
            if (e.number() != ErrInvalidFileFormat)
                throw;
            C_File::LogLine(QStringLiteral("LoadFileLxp() record cut short left out: ") + e.description());
            std::tie(plcType, extension, plan.projectExtension, plcRecordSeen, varEntries, plan.userDbs) = before;
            plan.records.pop_back();
        }
    }
    plan.plcType = plcType;
    plan.extension = extension;
    // Every file this program writes ends with its MaxTypeRecord: records that stop before one
    // were not read whole. Bytes after it are not a project's, and are left as the reader always did.
    if (!plan.cutShort && (plan.records.empty() || plan.records.back().type != MaxTypeRecord)) {
        plan.stop = badTag ? Plan::Stop::BadTag : Plan::Stop::NoClosingRecord;
        plan.stopAt = badTag ? pos : size;
    }
    return plan;
}

// Grows the sheet to hold row: two screenfuls for a short overrun, else exactly what is missing,
// never past the row limit (the checks made sure the row itself fits).
void growFor(int row)
{
    core::Sheet& s = core::sheet();
    if (row < s.SheetRows)
        return;
    const int missing = row - s.SheetRows + 1;
    const int visible = core::sheetView().VisibleRows;
    int n = visible > missing ? 2 * visible : missing;
    n = std::min(n, core::MaxSheetRows - int(s.SheetRows));
    Variabili_A::GrowSheet(int16_t(n));
}

// The load's changes to the program's files, made first on scratch copies and in memory; the
// files themselves change only at the commit, once the whole project file has been taken.
class Staging {
public:
    Staging()
    {
        if (!scratch_.isValid())
            vb::raise(vb::ErrPathFileAccess, kLoadSource, QStringLiteral("No scratch folder for the project's databases."));
    }

    // The copy of a database of the program that the load's statements run on.
    QString database(const QString& live)
    {
        for (const Staged& d : databases_)
            if (d.live == live)
                return d.scratch;
        const QString copy = scratch_.filePath(QStringLiteral("%1-%2").arg(databases_.size()).arg(QFileInfo(live).fileName()));
        if (isFile(live))
            vb::writeFileAtomically(copy, vb::readWholeFile(live));
        databases_.push_back({live, copy});
        return copy;
    }

    // A file of the scratch folder only, for a database to copy from.
    QString scratchFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = scratch_.filePath(name);
        vb::writeFileAtomically(path, bytes);
        return path;
    }

    // templatePath: a model folder's file, given its template (ReplacedFiles::replaceModelFile).
    void putFile(const QString& live, const QByteArray& bytes, const QString& templatePath = QString())
    {
        for (File& f : files_) {
            if (f.live == live) {
                f.bytes = bytes;
                f.templatePath = templatePath;
                return;
            }
        }
        files_.push_back({live, bytes, templatePath});
    }

    // Every staged database and file into its place; on a failure the ones already placed are
    // put back, and the error goes on.
    ReplacedFiles commit()
    {
        ReplacedFiles done;
        try {
            for (const Staged& d : databases_)
                if (isFile(d.scratch))
                    done.replaceFile(d.live, vb::readWholeFile(d.scratch));
            for (const File& f : files_) {
                if (f.templatePath.isEmpty())
                    done.replaceFile(f.live, f.bytes);
                else
                    done.replaceModelFile(f.live, f.bytes, f.templatePath, QStringLiteral("LoadFileLxp"));
            }
        } catch (const vb::Error&) {
            done.restore();
            throw;
        }
        return done;
    }

private:
    struct Staged {
        QString live, scratch;
    };
    struct File {
        QString live;
        QByteArray bytes;
        QString templatePath;
    };
    QTemporaryDir scratch_;
    std::vector<Staged> databases_;
    std::vector<File> files_;
};

void copyModelTemplate(Staging& staging, const QString& plcType, const QString& from, const QString& to)
{
    const QString source = modelFile(plcType, from);
    if (isFile(source))
        staging.putFile(modelFile(plcType, to), vb::readWholeFile(source), source);
}

// The databases and the model folder, in file order, staged. Runs after the checks: a failure
// here (a damaged embedded database, a full disk) leaves every file as it was.
void stageFiles(Staging& staging, const QByteArray& file, const Plan& plan)
{
    QString dbName;
    bool plcRecordSeen = false, userTableRead = false, messagesSeen = false;
    bool userFileGiven = false, messagesGiven = false, defVarGiven = false;
    size_t userDbIndex = 0;
    for (const Record& r : plan.records) {
        const QByteArray d = dataOf(file, r);
        const QString& plcType = plan.contextOf(r).plcType;
        switch (r.type) {
        case PlcRecord:
            dbName = core::userDatabaseNameOf(plcType);
            plcRecordSeen = true;
            Modulo_DB::EmptyTable(staging.database(fileInc(dbName)), kUserTable);
            break;
        case UserDbRecord: {
            if (plan.userDbs[userDbIndex++] == EmbeddedDb::Access)
                break;
            const QByteArray data(d.constData(), d.size());
            staging.putFile(fileInc(kDbSwapTmp), data);
            const QString swap = staging.database(fileInc(kDbSwap));
            Modulo_DB::CopyUserTable(staging.scratchFile(kDbSwapTmp, data), swap, kUserTable);
            if (!plcRecordSeen)
                dbName = core::userDatabaseNameOf(plcType);
            Modulo_DB::CopyUserTable(swap, staging.database(fileInc(dbName)), kUserTable);
            userTableRead = true;
            break;
        }
        case ModelFileRecord: {
            const QString& extension = plan.contextOf(r).extension;
            QString target = extension;
            if (core::isPanelModel(plcType) && !messagesSeen) {
                // Older panel projects kept the message source in this record.
                copyModelTemplate(staging, plcType, QStringLiteral("Default"), extension);
                target = kMessagesFile;
                messagesGiven = true;
            }
            staging.putFile(modelFile(plcType, target), QByteArray(d.constData(), d.size()),
                            modelFile(plcType, target == kMessagesFile ? QStringLiteral("DefaultGr") : QStringLiteral("Default")));
            userFileGiven = true;
            break;
        }
        case MessagesRecord:
            messagesSeen = true;
            messagesGiven = true;
            staging.putFile(modelFile(plcType, kMessagesFile), QByteArray(d.constData(), d.size()), modelFile(plcType, QStringLiteral("DefaultGr")));
            break;
        case DefVarRecord:
            defVarGiven = true;
            staging.putFile(modelFile(plcType, kDefVarFile), QByteArray(d.constData(), d.size()), modelFile(plcType, QStringLiteral("Prototypes")));
            break;
        default:
            break;
        }
    }
    // What the file does not carry starts from the model's templates, so the next build never
    // uses files the previous project left in the folder.
    const QString& plcType = plan.plcType;
    const QString& extension = plan.extension;
    if (!core::isPlainFileName(plcType) || !QFileInfo(ModelFolderOf(plcType)).isDir() || !C_File::IsKnownPlcType(plcType))
        return;
    // A file that stops before its controller record keeps the open controller type, but never
    // the open project's user table.
    if (plan.incomplete() && !plcRecordSeen && !userTableRead) {
        const QString name = core::userDatabaseNameOf(plcType);
        if (core::isPlainFileName(name) && isFile(fileInc(name)))
            Modulo_DB::EmptyTable(staging.database(fileInc(name)), kUserTable);
    }
    if (!userFileGiven && core::isPlainFileName(extension))
        copyModelTemplate(staging, plcType, QStringLiteral("Default"), extension);
    if (!defVarGiven)
        copyModelTemplate(staging, plcType, QStringLiteral("Prototypes"), kDefVarFile);
    if (core::isPanelModel(plcType) && !messagesGiven)
        copyModelTemplate(staging, plcType, QStringLiteral("DefaultGr"), kMessagesFile);
}

// A fixed text field of a record. Blanks only, as most cells' texts are, give no text: the sheet
// shares one blank text among them instead of a copy each.
QString fixedField(const QByteArray& d, qsizetype offset, qsizetype n)
{
    static const QByteArray blanks(64, ' ');
    if (n <= blanks.size() && offset >= 0 && offset + n <= d.size()
        && std::memcmp(d.constData() + offset, blanks.constData(), size_t(n)) == 0)
        return QString();
    return vb::padFixed(GetAnsiString(d, offset, n), n);
}

// The shared state from the checked records.
void applyToMemory(const QByteArray& file, const Plan& plan, int16_t version)
{
    core::Sheet& s = core::sheet();
    core::ModelState& m = core::model();
    std::array<QString, 3> protocols = m.ProtocolSer;
    std::vector<VarTableEntry> table(1);
    bool newerProgram = false;

    for (const Record& r : plan.records) {
        const char* ahead = recordAhead(file, plan.records, size_t(&r - plan.records.data()));
        for (qsizetype line = 0; line < CellRecordLength; line += 64)
            __builtin_prefetch(byteAt(file, ahead - file.constData() + line));
        const QByteArray d = dataOf(file, r);
        switch (r.type) {
        case CellRecord: {
            const int row = GetInt16(d, 0), col = GetInt16(d, 2);
            growFor(row);
            s.IndiceBitMapCella_RC(row, col) = GetInt16(d, 4);
            s.TestoFunzioneLogicaEnumero_RC(row, col) = fixedField(d, 6, 16);
            s.IndiceTipoFunzioneLogicaCella_RC(row, col) = GetInt16(d, 22);
            s.NumeroFunzioneLogicaCella_RC(row, col) = GetInt16(d, 24);
            s.TestoParametriFunzioneLogica_RC(row, col) = fixedField(d, 26, 64);
            s.TestoDescrizioneCella_RC(row, col) = fixedField(d, 90, 64);
            for (int k = 0; k < core::ParamSlots; ++k) {
                const int32_t raw = GetInt32(d, 154 + 8 * k);
                int32_t value = raw;
                if (version < FirstIntegerVersion) {
                    float f;
                    std::memcpy(&f, &raw, sizeof f);
                    value = SingleToLong(f);
                }
                s.ValoreParametro_NRC0(k, row, col) = value;
                s.AuxALParametro_NRC0(k, row, col) = GetInt16(d, 158 + 8 * k);
                s.TipoParametro_NRC0(k, row, col) = GetInt16(d, 160 + 8 * k);
            }
            break;
        }
        case DescriptionRecord: {
            const int row = GetInt16(d, 0), col = GetInt16(d, 2);
            growFor(row);
            core::emptyCell(s, row, col, {.clearedSlots = core::ParamSlots, .texts = true, .parameterText = true});
            if (r.length == DescriptionRecordLength) {
                s.TestoDescrizioneCella_RC(row, col) = fixedField(d, 4, 64);
                s.TestoFunzioneLogicaEnumero_RC(row, col) = fixedField(d, 68, 16);
            }
            break;
        }
        case PlcRecord:
            for (int p = 0; p < 3; ++p)
                protocols[size_t(p)] = vb::trimBlanks(GetAnsiString(d, 32 * (p + 1), 32));
            if (protocols[2].size() > 30)
                protocols[2] = kModbusSlave;
            break;
        case VarTableRecord: {
            VarTableEntry e;
            qsizetype p = 0;
            QString* texts[3] = {&e.Nome, &e.Indirizzo, &e.Descrizione};
            for (QString* t : texts) {
                const int16_t n = GetInt16(d, p);
                *t = GetAnsiString(d, p + 2, n);
                p += 2 + n;
            }
            const int16_t count = GetInt16(d, p);
            p += 2;
            e.Posizioni.reserve(size_t(count));
            for (int i = 0; i < count; ++i, p += 4)
                e.Posizioni.push_back(GetInt32(d, p));
            table.push_back(std::move(e));
            break;
        }
        case MaxTypeRecord:
            core::project().MaxRecordType = GetInt16(d, 0);
            if (core::project().MaxRecordType >= FirstUnknownRecordType)
                newerProgram = true;
            break;
        default:
            break;
        }
    }

    Modulo_SchedaVar::VarTable() = std::move(table);
    core::settings().PlcType = plan.plcType;
    m.ProtocolSer = protocols;
    m.PlcFileExtension = plan.projectExtension;
    if (newerProgram)
        dialogs::current().MsgBox(Variabili_A::LangText(835) + QStringLiteral(". ") + Variabili_A::LangText(836)
                                      + QStringLiteral("!"),
                                  dialogs::vbCritical);
}

// What became of the record a file cut short ends in, as the user is told: read with zeros, or
// left out, and then what it would have carried when that is a file of the project's.
int16_t cutRecordFate(const Plan& plan)
{
    if (plan.cutRecordKept())
        return TextCutRecordZeros;
    switch (plan.cutType) {
    case UserDbRecord: {
        // No user table read before it: the loader left the table empty.
        const bool tableBefore =
            std::any_of(plan.records.begin(), plan.records.end(), [](const Record& r) { return r.type == UserDbRecord; });
        return tableBefore ? TextCutRecordLeftOut : TextCutUserTableLeftOut;
    }
    case ModelFileRecord:
    case MessagesRecord:
    case DefVarRecord:
        return TextCutModelFileLeftOut;
    default:
        return TextCutRecordLeftOut;
    }
}

// The project is not taken for whole: the user learns where reading stopped and which record
// was read last, and the project stays modified so that the next save writes a whole file.
void reportIncomplete(const Plan& plan)
{
    core::project().SheetModified = true;
    QString heading, log;
    int16_t none = TextNoRecordBefore;
    if (plan.cutShort) {
        heading = Variabili_A::LangText(TextFileCutShort).arg(Variabili_A::LangText(cutRecordFate(plan)));
        none = TextNoRecordRead;
        log = QStringLiteral("file cut short at byte %1, the record there %2")
                  .arg(plan.cutAt)
                  .arg(plan.cutRecordKept() ? QStringLiteral("read with zeros") : QStringLiteral("left out"));
    } else if (plan.stop == Plan::Stop::BadTag) {
        heading = Variabili_A::LangText(TextBadRecordTag).arg(plan.stopAt);
        log = QStringLiteral("no record at byte %1").arg(plan.stopAt);
    } else {
        heading = Variabili_A::LangText(TextNoClosingRecord).arg(plan.stopAt);
        log = QStringLiteral("file ends at byte %1 without its closing record").arg(plan.stopAt);
    }
    QString last = Variabili_A::LangText(none);
    if (!plan.records.empty()) {
        const Record& r = plan.records.back();
        last = Variabili_A::LangText(TextLastRecordRead)
                   .arg(plan.records.size())
                   .arg(r.type)
                   .arg(r.at - RecordHeaderLength);
    }
    C_File::LogLine(QStringLiteral("LoadFileLxp() ") + log);
    dialogs::current().MsgBox(heading + QLatin1Char(' ') + last, dialogs::vbExclamation);
}

QString caption()
{
    return core::model().PlcDescription + QStringLiteral(" - ") + core::ShownProjectFile(core::project().ProjectFile);
}

} // namespace

int16_t FileVersion()
{
    return int16_t(LADRIX_FILE_VERSION);
}

bool IsWriteRefused(const vb::Error& error)
{
    return error.number() == vb::ErrPathFileAccess && error.source() == kSaveSource;
}

void NoteRecordType(int16_t t)
{
    if (t > core::project().MaxRecordType)
        core::project().MaxRecordType = t;
}

int16_t GetInt16(const QByteArray& data, qsizetype offset)
{
    if (offset < 0 || offset + 2 > data.size())
        vb::raise(vb::ErrSubscript, QStringLiteral("ModuloFS.GetInt16"));
    const auto* b = reinterpret_cast<const uchar*>(data.constData() + offset);
    return int16_t(uint16_t(b[0] | (b[1] << 8)));
}

int32_t GetInt32(const QByteArray& data, qsizetype offset)
{
    if (offset < 0 || offset + 4 > data.size())
        vb::raise(vb::ErrSubscript, QStringLiteral("ModuloFS.GetInt32"));
    const auto* b = reinterpret_cast<const uchar*>(data.constData() + offset);
    return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

QString GetAnsiString(const QByteArray& data, qsizetype offset, qsizetype n)
{
    if (offset < 0 || offset >= data.size() || n <= 0)
        return QString();
    return vb::fromCp1252(data.constData() + offset, std::min(n, data.size() - offset));
}

int32_t SingleToLong(float x)
{
    const double v = x;
    if (std::isnan(v) || v >= 2147483648.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    return int32_t(vb::RoundHalfEven(v));
}

void ShowStatusText(const QString& text)
{
    core::projectUi().setStatusText(text);
}

QString ModelFolderOf(const QString& plcType)
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + plcType);
}

int16_t ReadFileVersion(const QByteArray& file)
{
    qsizetype pos = MagicLength;
    while (pos < file.size()) {
        if (file[pos] != '#' || file.size() - pos < RecordHeaderLength)
            return 0;
        const int16_t type = GetInt16(file, pos + 1);
        const int32_t length = GetInt32(file, pos + 3);
        const qsizetype at = pos + RecordHeaderLength;
        if (length < 0 || length > file.size() - at)
            return 0;
        if (type == VersionRecord) {
            const int16_t v = length >= 2 ? GetInt16(file, at) : int16_t(0);
            const QString s = QString::number(v);
            const qsizetype cut = std::max<qsizetype>(0, s.size() - 2);
            const QString shown = s.left(cut) + QLatin1Char('.') + s.mid(cut);
            ShowStatusText(Variabili_A::LangText(315) + QStringLiteral(". ") + Variabili_A::LangText(333)
                           + QLatin1Char(' ') + shown);
            return v;
        }
        pos = at + length;
    }
    return 0;
}

void WriteVersionRecord(vb::RecordWriter& w)
{
    NoteRecordType(VersionRecord);
    header(w, VersionRecord, 2);
    w.i16(FileVersion());
}

void WriteCellRecord(vb::RecordWriter& w, int row, int col)
{
    const core::Sheet& s = core::sheet();
    header(w, CellRecord, CellRecordLength);
    w.i16(int16_t(row)).i16(int16_t(col)).i16(s.IndiceBitMapCella_RC(row, col));
    w.fixedText(s.TestoFunzioneLogicaEnumero_RC(row, col), 16);
    w.i16(s.IndiceTipoFunzioneLogicaCella_RC(row, col)).i16(s.NumeroFunzioneLogicaCella_RC(row, col));
    w.fixedText(s.TestoParametriFunzioneLogica_RC(row, col), 64);
    w.fixedText(s.TestoDescrizioneCella_RC(row, col), 64);
    for (int k = 0; k < core::ParamSlots; ++k)
        w.i32(s.ValoreParametro_NRC0(k, row, col)).i16(s.AuxALParametro_NRC0(k, row, col)).i16(s.TipoParametro_NRC0(k, row, col));
}

void WriteDescriptionRecord(vb::RecordWriter& w, int row, int col)
{
    const core::Sheet& s = core::sheet();
    header(w, DescriptionRecord, DescriptionRecordLength);
    w.i16(int16_t(row)).i16(int16_t(col));
    w.fixedText(s.TestoDescrizioneCella_RC(row, col), 64);
    w.fixedText(s.TestoFunzioneLogicaEnumero_RC(row, col), 16);
}

void WritePlcRecord(vb::RecordWriter& w)
{
    NoteRecordType(PlcRecord);
    header(w, PlcRecord, PlcRecordLength);
    w.fixedText(core::settings().PlcType, 32);
    for (const QString& protocol : core::model().ProtocolSer)
        w.fixedText(protocol, 32);
}

void WriteVarTableRecords(vb::RecordWriter& w)
{
    NoteRecordType(VarTableRecord);
    const std::vector<VarTableEntry>& table = Modulo_SchedaVar::VarTable();
    for (size_t i = 1; i < table.size(); ++i) {
        const VarTableEntry& e = table[i];
        const QByteArray name = vb::toCp1252(e.Nome);
        const QByteArray address = vb::toCp1252(e.Indirizzo);
        const QByteArray description = vb::toCp1252(e.Descrizione);
        const qsizetype length = name.size() + address.size() + description.size() + 4 * qsizetype(e.Posizioni.size()) + 8;
        if (length > 32767)
            vb::raise(vb::ErrOverflow, kSaveSource,
                      QStringLiteral("The variable %1 has too long texts or too many uses to be saved.").arg(e.Indirizzo));
        header(w, VarTableRecord, int32_t(length));
        w.i16(int16_t(name.size())).bytes(name);
        w.i16(int16_t(address.size())).bytes(address);
        w.i16(int16_t(description.size())).bytes(description);
        w.i16(int16_t(e.Posizioni.size()));
        for (int32_t p : e.Posizioni)
            w.i32(p);
    }
}

void WriteUserDbRecord(vb::RecordWriter& w)
{
    NoteRecordType(UserDbRecord);
    // A model without a user-data database has no user table to carry.
    const QString name = core::projectUi().userDatabaseName();
    if (!core::isPlainFileName(name))
        return;
    Modulo_DB::CopyUserTable(fileInc(name), fileInc(kDbSwap), kUserTable);
    const QByteArray data = embeddedUserDatabase();
    header(w, UserDbRecord, int32_t(data.size()));
    w.bytes(data);
}

void WriteRowCountRecord(vb::RecordWriter& w)
{
    NoteRecordType(RowCountRecord);
    header(w, RowCountRecord, 2);
    w.i16(core::sheet().SheetRows);
}

void WriteMessagesRecord(vb::RecordWriter& w)
{
    NoteRecordType(MessagesRecord);
    const QString& plcType = core::settings().PlcType;
    if (core::isPanelModel(plcType))
        writeFileRecord(w, MessagesRecord, modelFile(plcType, kMessagesFile));
}

void WriteModelFileRecord(vb::RecordWriter& w)
{
    NoteRecordType(ModelFileRecord);
    const QString& extension = core::model().PlcFileExtension;
    if (core::isPlainFileName(extension))
        writeFileRecord(w, ModelFileRecord, modelFile(core::settings().PlcType, extension));
}

void WriteDefVarRecord(vb::RecordWriter& w)
{
    NoteRecordType(DefVarRecord);
    writeFileRecord(w, DefVarRecord, modelFile(core::settings().PlcType, kDefVarFile));
}

void WriteMaxTypeRecord(vb::RecordWriter& w)
{
    header(w, MaxTypeRecord, 2);
    w.i16(core::project().MaxRecordType);
}

namespace {

// The records around the sheet's, made before anything is written: whatever can fail in making
// a project file (the model folder, the user table, the files it carries) fails here, before the
// file on disk is touched. The sheet's own records cannot fail; they are made as they are written.
struct ProjectFileParts {
    vb::RecordWriter head; // the magic and the version
    vb::RecordWriter tail; // from the controller record to the end
};

ProjectFileParts projectFileParts()
{
    const QString& plcType = core::settings().PlcType;
    if (!core::isPlainFileName(plcType) || !QFileInfo(ModelFolderOf(plcType)).isDir())
        vb::raise(vb::ErrPathNotFound, kSaveSource, QStringLiteral("The model folder of \"%1\" is missing.").arg(plcType));
    ProjectFileParts parts;
    parts.head.bytes(QByteArray(Magic, MagicLength));
    WriteVersionRecord(parts.head);
    WritePlcRecord(parts.tail);
    WriteVarTableRecords(parts.tail);
    WriteUserDbRecord(parts.tail);
    WriteRowCountRecord(parts.tail);
    WriteMessagesRecord(parts.tail);
    WriteModelFileRecord(parts.tail);
    WriteDefVarRecord(parts.tail);
    WriteMaxTypeRecord(parts.tail);
    return parts;
}

// A cell's record: a blank cell keeps only a comment, or the comment's end in the code field,
// which shows on the page even under a blank comment (an older file can hold one); it is not
// dropped unseen.
enum class KeptAs { Nothing, Cell, Description };

KeptAs keptAs(const core::Sheet& s, int row, int col)
{
    if (s.IndiceBitMapCella_RC(row, col) != core::BLANK)
        return KeptAs::Cell;
    static const QString blankComment(64, QLatin1Char(' '));
    static const QString blankCommentEnd(16, QLatin1Char(' '));
    if (s.TestoDescrizioneCella_RC(row, col).str() != blankComment
        || s.TestoFunzioneLogicaEnumero_RC(row, col).str() != blankCommentEnd)
        return KeptAs::Description;
    return KeptAs::Nothing;
}

// The sheet's records row by row into w; whenever w holds a piece's worth, full(w) takes it.
template <class Full>
void writeSheetRecords(vb::RecordWriter& w, qsizetype piece, Full full)
{
    const core::Sheet& s = core::sheet();
    for (int row = 0; row < s.SheetRows; ++row) {
        for (int col = 0; col < core::SheetColumns; ++col) {
            switch (keptAs(s, row, col)) {
            case KeptAs::Cell: WriteCellRecord(w, row, col); break;
            case KeptAs::Description: WriteDescriptionRecord(w, row, col); break;
            case KeptAs::Nothing: break;
            }
        }
        if (w.size() >= piece)
            full(w);
    }
}

// What a save hands the file at a time: small enough to stay in the processor's cache between
// being made and being copied out, large enough that the writes cost nothing.
constexpr qsizetype kSavePiece = 256 * 1024;
constexpr qsizetype kRecordHeaderLength = 7;
constexpr qsizetype kSheetRowBytes = core::SheetColumns * (kRecordHeaderLength + CellRecordLength);

} // namespace

QByteArray BuildProjectFile()
{
    const ProjectFileParts parts = projectFileParts();
    const core::Sheet& s = core::sheet();
    // Room for the sheet's records up front, so a large sheet is not copied as the buffer grows.
    qsizetype sheetBytes = 0;
    for (int row = 0; row < s.SheetRows; ++row)
        for (int col = 0; col < core::SheetColumns; ++col)
            switch (keptAs(s, row, col)) {
            case KeptAs::Cell: sheetBytes += kRecordHeaderLength + CellRecordLength; break;
            case KeptAs::Description: sheetBytes += kRecordHeaderLength + DescriptionRecordLength; break;
            case KeptAs::Nothing: break;
            }
    vb::RecordWriter w(parts.head.size() + sheetBytes + parts.tail.size());
    w.bytes(parts.head.data());
    writeSheetRecords(w, std::numeric_limits<qsizetype>::max(), [](vb::RecordWriter&) {});
    w.bytes(parts.tail.data());
    return w.data();
}

namespace {

bool endsWithAny(const QString& name, std::initializer_list<QLatin1String> endings)
{
    return std::any_of(endings.begin(), endings.end(),
                       [&](QLatin1String e) { return name.endsWith(e, Qt::CaseInsensitive); });
}

// A numbered text with its arguments; the English wording while the texts are out of reach.
QString textOr(int16_t n, const QString& english, const QStringList& args)
{
    QString text = english;
    try {
        text = Variabili_A::LangText(n);
    } catch (const vb::Error&) {
        // the texts are not open: the English wording tells the same
    }
    for (const QString& a : args)
        text = text.arg(a);
    return text;
}

} // namespace

QString AutoSaveBackupName(const QString& projectFile)
{
    const qsizetype nameAt = std::max(projectFile.lastIndexOf(QLatin1Char('/')), projectFile.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString name = projectFile.mid(nameAt);
    if (!name.endsWith(QLatin1String(".lxp")) || name.size() == 4 || name.startsWith(QLatin1Char('*')))
        return QString();
    return projectFile.left(projectFile.size() - 4) + QStringLiteral(".bkp_lxp");
}

QString WriteFailureText(const QString& path, const vb::Error& error)
{
    // The longest file name the usual file systems take (ext4, NTFS), in bytes or characters.
    constexpr qsizetype kLongestName = 255;
    // Less free space than this left after a failed write: the disk was full.
    constexpr qint64 kNearlyFull = 1 << 20;
    const QString native = shell::resolvePath(path);
    const QFileInfo file(native);
    const QString folder = file.absolutePath();
    const QString shown = core::ShownProjectFile(path);
    const QString name = file.fileName();
    const auto told = [](int16_t n, const QString& english, const QString& arg) { return textOr(n, english, {arg}); };
    if (file.isDir())
        return told(TextFolderOfThatName, QStringLiteral("The project was NOT saved: %1 is a folder, not a file."), shown);
    if (name.size() > kLongestName || QFile::encodeName(name).size() > kLongestName)
        return told(TextNameTooLong, QStringLiteral("The project was NOT saved: the file name is too long for the disk. %1"), shown);
    if (!QFileInfo(folder).isDir())
        return told(TextNoSuchFolder, QStringLiteral("The project was NOT saved: the folder %1 does not exist."), QDir::toNativeSeparators(folder));
    if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()))
        return told(TextNoPermission, QStringLiteral("The project was NOT saved: you have no permission to write %1."), shown);
    if (error.number() == vb::ErrFileTooLarge)
        return told(TextFileTooLarge,
                    QStringLiteral("The project was NOT saved: %1 is too large for the file-size limit this program runs under."), shown);
    const QStorageInfo disk(folder);
    if (error.number() == vb::ErrDiskFull || (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNearlyFull))
        return told(TextDiskFull, QStringLiteral("The project was NOT saved: the disk is full, %1 cannot be written."), shown);
    return textOr(831, error.description(), {});
}

QString ProjectSaveName(const QString& name)
{
    if (endsWithAny(name, {QLatin1String(".lxp"), QLatin1String(".bkp_lxp")}))
        return name;
    return name + QStringLiteral(".lxp");
}

QString SaveTarget(const QString& projectFile)
{
    if (endsWithAny(projectFile, {QLatin1String(".lx2"), QLatin1String(".lx3"), QLatin1String(".lx4"), QLatin1String(".lx5")}))
        return projectFile.left(projectFile.size() - 3) + QStringLiteral("lxp");
    return ProjectSaveName(projectFile);
}

void SaveFileLxp()
{
    const QString current = core::project().ProjectFile;
    if (current.isEmpty())
        vb::raise(vb::ErrBadFileName, kSaveSource, QStringLiteral("No project file name to save to."));
    const QString target = SaveTarget(current);

    // An .lx5 file keeps its content under the "_old.lx5" name; that name must be free.
    QString oldName;
    if (current.endsWith(QLatin1String(".lx5")) && isFile(shell::resolvePath(current))) {
        oldName = current.left(current.size() - 4) + QStringLiteral("_old.lx5");
        if (QFileInfo::exists(shell::resolvePath(oldName)))
            vb::raise(ErrFileAlreadyExists, kSaveSource,
                      textOr(TextOldNameTaken,
                             QStringLiteral("%1 already exists: the opened file cannot be kept under that name. Rename or "
                                            "move that file and save again."),
                             {core::ShownProjectFile(oldName)}));
    }

    ProjectFileParts parts = projectFileParts();
    try {
        // The sheet's records go out in pieces as they are made: a large sheet is never held
        // whole. Only the file can fail from here on.
        vb::AtomicFileWriter file(shell::resolvePath(target));
        parts.head.writeTo(file);
        vb::RecordWriter sheetPiece(kSavePiece + kSheetRowBytes);
        writeSheetRecords(sheetPiece, kSavePiece, [&](vb::RecordWriter& w) { w.writeTo(file); });
        sheetPiece.writeTo(file);
        parts.tail.writeTo(file);
        file.commit();
    } catch (const vb::Error& e) {
        dialogs::current().MsgBox(WriteFailureText(target, e), dialogs::vbOKOnly | dialogs::vbExclamation, QString());
        vb::raise(vb::ErrPathFileAccess, kSaveSource, e.description());
    }
    core::project().ProjectFile = target;
    // The project is saved whatever becomes of the older file: a failed rename is told, not
    // reported as a failed save.
    if (!oldName.isEmpty() && !QFile::rename(shell::resolvePath(current), shell::resolvePath(oldName))) {
        const QString text = textOr(TextOldNotRenamed, QStringLiteral("The project was saved as %1, but %2 could not be renamed to %3."),
                                    {core::ShownProjectFile(target), core::ShownProjectFile(current), core::ShownProjectFile(oldName)});
        C_File::LogLine(QStringLiteral("ModuloFS.SaveFileLxp.Rename: ") + text);
        dialogs::current().MsgBox(text, dialogs::vbOKOnly | dialogs::vbExclamation, QString());
    }
}

ReplacedFiles::ReplacedFiles() = default;
ReplacedFiles::~ReplacedFiles() = default;
ReplacedFiles::ReplacedFiles(ReplacedFiles&&) noexcept = default;
ReplacedFiles& ReplacedFiles::operator=(ReplacedFiles&&) noexcept = default;

ReplacedFiles::Entry ReplacedFiles::asItIs(const QString& path)
{
    Entry kept{path, std::nullopt};
    if (isFile(path))
        kept.bytes = vb::readWholeFile(path);
    return kept;
}

void ReplacedFiles::replaceFile(const QString& path, const QByteArray& bytes)
{
    Entry kept = asItIs(path);
    vb::writeFileAtomically(path, bytes);
    entries_.push_back(std::move(kept));
}

namespace {
// Where a set-aside name puts its time: after path's folder and name, before its suffix.
qsizetype setAsideTimeAt(const QString& path)
{
    const qsizetype folderEnd = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > folderEnd + 1 ? dot : path.size();
}
} // namespace

QString SetAsideName(const QString& path, const QDateTime& when)
{
    const qsizetype suffixAt = setAsideTimeAt(path);
    const QString stem = path.left(suffixAt) + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString suffix = path.mid(suffixAt);
    QString name = stem + suffix;
    for (int n = 2; n < 100 && QFileInfo::exists(shell::resolvePath(name)); ++n)
        name = stem + QStringLiteral(" (%1)").arg(n) + suffix;
    return name;
}

bool IsSetAsideName(const QString& copy, const QString& path)
{
    static const QRegularExpression kTime(QStringLiteral("^ \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( \\(\\d+\\))?$"));
    const qsizetype suffixAt = setAsideTimeAt(path);
    const qsizetype suffixSize = path.size() - suffixAt;
    return copy.size() > path.size() && copy.startsWith(QStringView(path).left(suffixAt)) && copy.endsWith(QStringView(path).mid(suffixAt))
        && kTime.match(QStringView(copy).mid(suffixAt, copy.size() - suffixAt - suffixSize)).hasMatch();
}

QString SetAsideModelFileName(const QString& path)
{
    return SetAsideName(path, vb::Now());
}

namespace {

// A copy SetAsideModelFileName named, beside path, that holds bytes already; empty when none does.
// A copy that cannot be read holds nothing known, and stops no command.
QString setAsideCopyHolding(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QDir folder(info.path());
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QStringList copies = folder.entryList({info.completeBaseName() + QStringLiteral(" *") + suffix}, QDir::Files);
    for (const QString& name : copies) {
        const QString copy = folder.filePath(name);
        if (!IsSetAsideName(copy, folder.filePath(info.fileName())) || QFileInfo(copy).size() != bytes.size())
            continue;
        try {
            if (vb::readWholeFile(copy) == bytes)
                return copy;
        } catch (const vb::Error& e) {
            C_File::LogFailure(QStringLiteral("CopieModelli: ") + copy, e);
        }
    }
    return QString();
}

// The record of whose the model folders' files are. Lines, tab-separated, UTF-8:
//   F  file  project                          the project the model folder's file belongs to
//   C  sha256  copy  file  set-aside  project  a copy of file set aside, and whose it was
// Copies whose file is gone, cannot be read or holds other bytes are dropped at the next write, and
// only the newest kMaxCopies are kept: a copy the user keeps longer is still there, only unoffered.
// A copy line counts only for a set-aside name beside its file (SetAsideName): any other names a
// file that was never the folder's, and is left out as a damaged line is.
constexpr int kMaxCopies = 200;
constexpr int kMaxOwners = 200;

struct CopyLine {
    QByteArray digest;
    QString copy, file, project;
    QDateTime setAside;
};

struct ModelCopiesRecord {
    std::vector<std::pair<QString, QString>> owners; // file, project; the latest last
    std::vector<CopyLine> copies;                    // the latest last
};

QString modelCopiesRecordFile()
{
    return shell::resolvePath(shell::joinPath(core::app().AppPath, QStringLiteral("FileInc\\CopieModelli.txt")));
}

QString keyOf(const QString& path)
{
    return QFileInfo(shell::resolvePath(path)).absoluteFilePath();
}

ModelCopiesRecord readModelCopies()
{
    ModelCopiesRecord record;
    const QString file = modelCopiesRecordFile();
    if (!QFileInfo(file).isFile())
        return record;
    QByteArray bytes;
    try {
        bytes = vb::readWholeFile(file);
    } catch (const vb::Error& e) {
        // Without the record no copy is offered; the command goes on.
        C_File::LogFailure(QStringLiteral("CopieModelli: "), e);
        return record;
    }
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 3 && f[0] == "F" && !f[1].isEmpty() && !f[2].isEmpty()) {
            record.owners.emplace_back(QString::fromUtf8(f[1]), QString::fromUtf8(f[2]));
        } else if (f.size() == 6 && f[0] == "C" && f[1].size() == 64) {
            CopyLine c{QByteArray::fromHex(f[1]), QString::fromUtf8(f[2]), QString::fromUtf8(f[3]), QString::fromUtf8(f[5]),
                       QDateTime::fromString(QString::fromLatin1(f[4]), Qt::ISODate)};
            if (c.digest.size() == 32 && c.setAside.isValid() && !c.file.isEmpty() && !c.project.isEmpty() && IsSetAsideName(c.copy, c.file))
                record.copies.push_back(std::move(c));
        }
        // Any other line is not ours (a damaged or newer record): left out.
    }
    return record;
}

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The copy still holds what it held when it was set aside.
bool copyIntact(const CopyLine& c)
{
    if (!QFileInfo(c.copy).isFile())
        return false;
    try {
        return digestOf(vb::readWholeFile(c.copy)) == c.digest;
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("CopieModelli: ") + c.copy, e);
        return false;
    }
}

void writeModelCopies(ModelCopiesRecord record)
{
    QByteArray bytes;
    const size_t firstOwner = record.owners.size() > size_t(kMaxOwners) ? record.owners.size() - kMaxOwners : 0;
    for (size_t i = firstOwner; i < record.owners.size(); ++i)
        bytes += "F\t" + record.owners[i].first.toUtf8() + '\t' + record.owners[i].second.toUtf8() + '\n';
    std::erase_if(record.copies, [](const CopyLine& c) { return !copyIntact(c); });
    const size_t firstCopy = record.copies.size() > size_t(kMaxCopies) ? record.copies.size() - kMaxCopies : 0;
    for (size_t i = firstCopy; i < record.copies.size(); ++i) {
        const CopyLine& c = record.copies[i];
        bytes += "C\t" + c.digest.toHex() + '\t' + c.copy.toUtf8() + '\t' + c.file.toUtf8() + '\t'
            + c.setAside.toString(Qt::ISODate).toLatin1() + '\t' + c.project.toUtf8() + '\n';
    }
    vb::writeFileAtomically(modelCopiesRecordFile(), bytes);
}

struct OwnerNoteHook {
    std::function<void()> hook;
};
std::function<void()>& ownerNoteHook()
{
    return vb::programWide<OwnerNoteHook>().hook;
}

} // namespace

SetAsideError::SetAsideError(const QString& copy, const vb::Error& cause)
    : vb::Error(cause.number(), cause.source(), copy + QStringLiteral(": ") + cause.description()), copy_(copy)
{
}

QString ModelFileKeptAs(const QString& path)
{
    if (isFile(path)) {
        const QString equal = setAsideCopyHolding(path, vb::readWholeFile(path));
        if (!equal.isEmpty())
            return equal;
    }
    return SetAsideModelFileName(path);
}

void NoteModelFileOwner(const QStringList& files, const QString& project)
{
    try {
        if (ownerNoteHook())
            ownerNoteHook()();
        ModelCopiesRecord record = readModelCopies();
        const QString owner = project.isEmpty() ? QString() : keyOf(project);
        for (const QString& file : files) {
            const QString key = keyOf(file);
            std::erase_if(record.owners, [&](const auto& o) { return o.first == key; });
            if (owner.isEmpty())
                continue;
            record.owners.emplace_back(key, owner);
            // What the project set aside of this file earlier is older than what it holds from now
            // on, or was taken back: never offered again.
            std::erase_if(record.copies, [&](const CopyLine& c) { return c.file == key && c.project == owner; });
        }
        writeModelCopies(std::move(record));
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("CopieModelli: "), e);
    }
}

namespace {
QString ownerIn(const ModelCopiesRecord& record, const QString& file)
{
    const QString key = keyOf(file);
    for (auto it = record.owners.rbegin(); it != record.owners.rend(); ++it)
        if (it->first == key)
            return it->second;
    return QString();
}
} // namespace

QString ModelFileOwner(const QString& file)
{
    return ownerIn(readModelCopies(), file);
}

bool OwnsModelFile(const QString& project, const QString& file)
{
    return !project.isEmpty() && ModelFileOwner(file) == keyOf(project);
}

std::optional<OwnCopy> OwnSetAsideCopy(const QString& file, const QString& project)
{
    const QString fileKey = keyOf(file);
    const QString projectKey = keyOf(project);
    const ModelCopiesRecord record = readModelCopies();
    for (auto it = record.copies.rbegin(); it != record.copies.rend(); ++it)
        if (it->file == fileKey && it->project == projectKey && copyIntact(*it))
            return OwnCopy{it->copy, it->setAside};
    return std::nullopt;
}

void onModelFileOwnerNoteForTests(std::function<void()> hook)
{
    ownerNoteHook() = std::move(hook);
}

void ReplacedFiles::replaceModelFile(const QString& path, const QByteArray& bytes, const QString& templatePath, const QString& command,
                                     const QString& keptAs)
{
    const bool exists = isFile(path);
    const QByteArray held = exists ? vb::readWholeFile(path) : QByteArray();
    if (exists && held == bytes) {
        replaceFile(path, bytes);
        return;
    }
    QString aside;
    if (exists && !(isFile(templatePath) && vb::readWholeFile(templatePath) == held)) {
        aside = setAsideCopyHolding(path, held);
        if (aside.isEmpty()) {
            aside = keptAs.isEmpty() || QFileInfo::exists(keptAs) ? SetAsideModelFileName(path) : keptAs;
            keep(aside);
            try {
                vb::writeFileAtomically(aside, held);
            } catch (const vb::Error& e) {
                throw SetAsideError(aside, e);
            }
            C_File::LogLine(command + QStringLiteral("() conservato ") + path + QStringLiteral(" come ") + aside);
        }
    }
    // The record never names an owner beside bytes that are not the owner's: the owner goes, with
    // its copy recorded, before the file is replaced, and the command names the new one when it
    // is done. A crash in between leaves the file nobody's. A command that fails later puts the
    // record back with the rest.
    try {
        ModelCopiesRecord record = readModelCopies();
        const QString owner = ownerIn(record, path);
        if (!owner.isEmpty()) {
            keep(modelCopiesRecordFile());
            const QString fileKey = keyOf(path);
            std::erase_if(record.owners, [&](const auto& o) { return o.first == fileKey; });
            if (!aside.isEmpty()) {
                const QString copyKey = keyOf(aside);
                std::erase_if(record.copies, [&](const CopyLine& c) { return c.copy == copyKey; });
                record.copies.push_back({digestOf(held), copyKey, fileKey, owner, vb::Now()});
            }
            writeModelCopies(std::move(record));
        }
    } catch (const vb::Error& e) {
        C_File::LogFailure(QStringLiteral("CopieModelli: ") + path, e);
    }
    replaceFile(path, bytes);
}

void ReplacedFiles::keep(const QString& path)
{
    entries_.push_back(asItIs(path));
}

void ReplacedFiles::adopt(ReplacedFiles&& other)
{
    for (Entry& e : other.entries_)
        entries_.push_back(std::move(e));
    other.entries_.clear();
}

void ReplacedFiles::restore()
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        try {
            if (it->bytes)
                vb::writeFileAtomically(it->path, *it->bytes);
            else if (QFileInfo::exists(it->path) && !QFile::remove(it->path))
                vb::raise(vb::ErrPathFileAccess, it->path, QStringLiteral("The file could not be removed."));
        } catch (const vb::Error& e) {
            C_File::LogFailure(QStringLiteral("LoadFileLxp() not put back: ") + it->path, e);
        }
    }
    entries_.clear();
}

void LoadFileLxp(ReplacedFiles* replaced)
{
    core::ProjectUi& ui = core::projectUi();
    ShowStatusText(QString());
    QByteArray file = vb::readWholeFile(shell::resolvePath(core::project().ProjectFile));

    ui.unloadVariableWindow();
    ui.releaseSymbolView();
    core::sheetView().ShowSymbolNames = false;

    if (file.size() < MagicLength || std::memcmp(file.constData(), Magic, MagicLength) != 0) {
        C_File::LoadFileLx4();
        return;
    }

    const Plan plan = examine(file);
    const int16_t version = ReadFileVersion(file);
    Staging staging;
    stageFiles(staging, file, plan);
    applyToMemory(file, plan, version);

    C_File::CloseVarDatabase();
    C_File::SelectPlcModel();
    ui.redrawPage();
    core::project().BuildState = core::NotBuilt;
    ui.setCaption(caption());
    ReplacedFiles done = staging.commit();
    if (replaced)
        replaced->adopt(std::move(done));
    C_File::LogLine(QStringLiteral("LoadFileLxp() Fine"));

    if (std::find(plan.userDbs.begin(), plan.userDbs.end(), EmbeddedDb::Access) != plan.userDbs.end())
        dialogs::current().MsgBox(Variabili_A::LangText(903), dialogs::vbExclamation);
    if (plan.incomplete())
        reportIncomplete(plan);
}

} // namespace ModuloFS
