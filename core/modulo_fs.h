#pragma once
// The project file: a 13-byte magic, then '#'-tagged records (type, length, data) holding the
// non-empty cells, the controller type and port protocols, the variable table, the user's own
// data table as a whole embedded database, and the files of the model folder the user edits.
// The same format serves the .lx5 files, the language templates and the auto-save backups.
#include "core/modulo_db.h"

#include "platform/vb/err.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QString>
#include <cstdint>

#include <functional>
#include <optional>
#include <vector>

namespace vb { class RecordWriter; }

namespace ModuloFS {

// Files of the program that a load replaced (the model files, the databases whose user table it
// changed), with what they held before, so that a command that fails after the load can put
// them back.
class ReplacedFiles {
public:
    ReplacedFiles();
    ~ReplacedFiles();
    ReplacedFiles(ReplacedFiles&&) noexcept;
    ReplacedFiles& operator=(ReplacedFiles&&) noexcept;

    // Writes the whole file, keeping what it held (or that it did not exist).
    void replaceFile(const QString& path, const QByteArray& bytes);
    // replaceFile for an editable file of a model folder, which every project of that model
    // shares: what the file holds that is neither its template's bytes (templatePath) nor bytes
    // may be another project's only copy, and is first copied beside it under a dated name
    // (SetAsideModelFileName) and logged with the command's name; not when an equal copy already
    // sits there. A failure later removes that copy again with the rest.
    // The copy is recorded with the project the file belonged to (ModelFileOwner), and the file is
    // nobody's until the command names its new owner (NoteModelFileOwner). keptAs: the
    // name the caller told the user (ModelFileKeptAs); empty, a fresh one. A copy that cannot be
    // written raises SetAsideError, and nothing is replaced.
    void replaceModelFile(const QString& path, const QByteArray& bytes, const QString& templatePath, const QString& command,
                          const QString& keptAs = QString());
    // Keeps what the file holds now, before someone else changes it in place (a database).
    void keep(const QString& path);
    // Takes over what other replaced, to be put back before this one's.
    void adopt(ReplacedFiles&& other);
    // Puts every file back byte for byte, the last replaced first, and then holds nothing. A file
    // that cannot be put back is logged, and the others still are.
    void restore();
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        QString path;
        std::optional<QByteArray> bytes; // none: the file did not exist
    };
    static Entry asItIs(const QString& path);
    std::vector<Entry> entries_;
};

// The one dated name of a file set aside beside path, spelled as path is: its name with the time
// before its suffix (messaggi 2026-12-16 10-20-00.s20, plant 2026-12-16 10-20-00.bkp_lxp),
// numbered " (2)" on where that name is taken.
QString SetAsideName(const QString& path, const QDateTime& when);
// copy is a name SetAsideName gives beside path, spelled as path is.
bool IsSetAsideName(const QString& copy, const QString& path);
// A free name beside a model file for its bytes set aside now.
QString SetAsideModelFileName(const QString& path);
// The name replaceModelFile keeps what path holds under: a copy beside it that holds the same
// bytes already, else a free name.
QString ModelFileKeptAs(const QString& path);

// The copy of a model folder's file that could not be set aside (a full disk, a file-size limit):
// the command that would have replaced the file stops with everything as it was.
class SetAsideError : public vb::Error {
public:
    SetAsideError(const QString& copy, const vb::Error& cause);
    const QString& copy() const { return copy_; }

private:
    QString copy_;
};

// This installation's record of whose the files of the model folders are (FileInc/CopieModelli.txt):
// the project each file belongs to now, and each copy set aside with the project it belonged to,
// so that the project's type coming back offers the project's own copy. A missing or damaged
// record offers nothing and stops no command; a record that cannot be written is logged.
// The project owning a file no longer offers what it set aside of it before.
void NoteModelFileOwner(const QStringList& files, const QString& project); // project empty: nobody's
QString ModelFileOwner(const QString& file);
bool OwnsModelFile(const QString& project, const QString& file);
struct OwnCopy {
    QString path;
    QDateTime setAside;
};
// The copy of file set aside last that belonged to project and still holds what it held then.
std::optional<OwnCopy> OwnSetAsideCopy(const QString& file, const QString& project);
// Runs at the start of each NoteModelFileOwner; an error it raises fails the note as a record
// that cannot be written does (the command goes on).
void onModelFileOwnerNoteForTests(std::function<void()> hook);

inline constexpr char Magic[] = "VARNOX LADRIX";
constexpr int MagicLength = 13;

enum RecordType : int16_t {
    CellRecord = 0,
    DescriptionRecord = 1,
    PlcRecord = 2,
    VarTableRecord = 3,
    UserDbRecord = 4,
    MaxTypeRecord = 5,
    RowCountRecord = 6,
    VersionRecord = 7,
    ModelFileRecord = 8,
    MessagesRecord = 9,
    DefVarRecord = 10,
};
constexpr int RecordHeaderLength = 7; // '#', Int16 type, Int32 length
constexpr int32_t CellRecordLength = 186;
constexpr int32_t DescriptionRecordLength = 84;
constexpr int32_t PlcRecordLength = 128;
// Files of this version or later hold integer parameter values; older ones 32-bit floats.
constexpr int16_t FirstIntegerVersion = 456;
// A MaxTypeRecord of this or more comes from a newer program.
constexpr int16_t FirstUnknownRecordType = 11;

// Texts telling the user that a project file was not read whole.
constexpr int16_t TextFileCutShort = 906;    // the file ends inside a record, the records before read; %1 what became of it
constexpr int16_t TextCutRecordZeros = 915;  // the record cut short was read with zeros for its missing bytes
constexpr int16_t TextCutRecordLeftOut = 916; // the record cut short was left out
constexpr int16_t TextCutUserTableLeftOut = 917; // the record cut short, the user table, left out: the table is empty
constexpr int16_t TextCutModelFileLeftOut = 918; // the record cut short, one of the model's files, left out
constexpr int16_t TextLastRecordRead = 907;  // record %1 (type %2) at byte %3
constexpr int16_t TextNoRecordRead = 908;    // no record could be read (the file ends in its first)
constexpr int16_t TextBadRecordTag = 909;    // no record begins at byte %1, reading stopped there
constexpr int16_t TextNoClosingRecord = 910; // the file ends at byte %1 without its closing record
constexpr int16_t TextNoRecordBefore = 911;  // no record was read before
constexpr int16_t TextOldNameTaken = 921;    // %1 exists: the opened .lx5 file cannot be kept under that name
constexpr int16_t TextOldNotRenamed = 922;   // saved as %1, but %2 was not renamed to %3
// Why a project file could not be written, each naming the file (%1) or its folder.
constexpr int16_t TextNameTooLong = 962;     // the name %1 is longer than the file system takes
constexpr int16_t TextNoSuchFolder = 963;    // the folder %1 does not exist
constexpr int16_t TextFolderOfThatName = 964; // %1 is a folder
constexpr int16_t TextNoPermission = 965;    // no permission to write %1
constexpr int16_t TextDiskFull = 966;        // the disk of %1 is full
constexpr int16_t TextFileTooLarge = 946;    // %1 would pass the file-size limit this program runs under

// Errors of the reader for a file it will not take, and of the writer for a name it cannot use.
constexpr int32_t ErrInvalidFileFormat = 321;
constexpr int32_t ErrFileAlreadyExists = 58;

// This program's version as the VersionRecord holds it: major, minor and revision digits in a row.
int16_t FileVersion();

// The name a project file is saved under: name whole when it ends in ".lxp" (or is an auto-save
// backup's), else with ".lxp" added. A typed name is never cut: "plant.bak" is saved as
// "plant.bak.lxp", not over "plant.lxp".
QString ProjectSaveName(const QString& name);

// The file SaveFileLxp writes for ProjectFile: an older ladder file's name (.lx2 to .lx5) gives
// its ".lxp" sibling (plant.lx4 is saved as plant.lxp), any other name ProjectSaveName's.
QString SaveTarget(const QString& projectFile);

// The auto-save backup of a project file: its name with ".bkp_lxp" in place of its ".lxp" (the
// extension as the file name ends, case included), beside it. Empty for any other name (an older
// file opened and not yet saved, "Pompa.lxp.lx4") and for an untitled project's "*.lxp": the
// auto-save writes nothing for them.
QString AutoSaveBackupName(const QString& projectFile);

// Why the project file at path could not be written, for the user: a name too long, a folder that
// does not exist, a folder of that name, no permission, a full disk; text 831 when none of these.
QString WriteFailureText(const QString& path, const vb::Error& error);

// Writes the open project to SaveTarget(ProjectFile), which then becomes ProjectFile; an .lx5
// file is kept under its "_old.lx5" name. The new file is complete before it replaces an older
// one of that name. A file that cannot be written shows WriteFailureText; every error reaches the
// caller, and on any error ProjectFile and the files on disk stay as they were. Whether an
// existing file may be replaced is the caller's question.
void SaveFileLxp();

// The whole file SaveFileLxp writes (it refreshes DBswap.mdb with the current user table).
QByteArray BuildProjectFile();

// Reads ProjectFile into the shared state; the caller has cleared the sheet. A file without the
// magic goes to the older-format reader. A file that ends inside a record loads up to it: that
// record is read with zeros for the missing bytes (left out when the zeros make it unreadable,
// as are a header and an embedded file cut short). A file whose records stop before the
// closing MaxTypeRecord (a byte that starts no record, or the end of the file) loads up to
// there. In all these cases the user is told where reading stopped and which record was read
// last, the project stays modified, and what the file did not give is not taken from the
// previous project: the model files start from the model's templates and the user table is
// empty. The whole file is checked before anything changes: a
// file that has a record of length 0 or less, a cell outside the sheet or its
// row limit, a parameter identifier outside the parameter definitions, a variable entry that
// does not fit its record, a controller type the catalogue lacks, or an embedded database that
// is neither one we can read nor an Access file is refused with error 321 and nothing changed.
// An embedded Access database is not imported (the user is told); the rest of the file loads.
// The model files and the user tables change only once the whole file has been taken: on any
// error they are as they were. Given replaced, what they held goes there, for a caller that may
// still fail after the load.
void LoadFileLxp(ReplacedFiles* replaced = nullptr);

// True for the error SaveFileLxp raises after it has told why the file could not be written.
bool IsWriteRefused(const vb::Error& error);

// Raises MaxRecordType to t when t is greater.
void NoteRecordType(int16_t t);

// Little-endian integers and code-page text at a byte offset of a record's data. The integers
// raise error 9 past the end; the text stops early there.
int16_t GetInt16(const QByteArray& data, qsizetype offset);
int32_t GetInt32(const QByteArray& data, qsizetype offset);
QString GetAnsiString(const QByteArray& data, qsizetype offset, qsizetype n);

// The version pre-scan from the byte after the magic: the value of the first VersionRecord, 0
// when there is none or the records end first. Shows the version in the status bar when found.
int16_t ReadFileVersion(const QByteArray& file);

// A float parameter value of an older file as the sheet's 32-bit value: rounded half to even,
// out-of-range and NaN values clamped.
int32_t SingleToLong(float x);

void ShowStatusText(const QString& text);

// The model folder of a controller type: the installation root's Vostek\<type>.
QString ModelFolderOf(const QString& plcType);

// One writer per record type; each appends the header and its data.
void WriteVersionRecord(vb::RecordWriter& w);
void WriteCellRecord(vb::RecordWriter& w, int row, int col);
void WriteDescriptionRecord(vb::RecordWriter& w, int row, int col);
void WritePlcRecord(vb::RecordWriter& w);
void WriteVarTableRecords(vb::RecordWriter& w);
void WriteUserDbRecord(vb::RecordWriter& w);
void WriteRowCountRecord(vb::RecordWriter& w);
void WriteMessagesRecord(vb::RecordWriter& w);
void WriteModelFileRecord(vb::RecordWriter& w);
void WriteDefVarRecord(vb::RecordWriter& w);
void WriteMaxTypeRecord(vb::RecordWriter& w);

} // namespace ModuloFS
