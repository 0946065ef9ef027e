// Writes the language templates Nuovo_ita, Nuovo_eng, Nuovo_frn and Nuovo_ted of the FileInc
// folder: the empty project a user sees after New, bound to the catalogue's first model with the
// protocols the model dialog preselects, and an empty user table. Its rows 0 to 11 hold the
// program areas Init, Interrupt1 and Interrupt2 and the title of Main, whose rungs start at
// row 12, the row where older files land. Also the older-format template
// Nuovo, which the open command of lx2 and lx3 files reads first: an lx4 file of 200 blank rows
// for a KR470A with MODBUS-SLAVE on its three ports. Run by the build:
//   mktemplate <FileInc folder of the installed tree>
#include "core/legacy_files.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "platform/dao/dao.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kTemplateTable = QStringLiteral("Template.mdb");

// The writer takes the user table from the data-table window's database: here an empty one.
class TemplateUi : public core::ProjectUi {
public:
    QString userDatabaseName() const override { return kTemplateTable; }
};

// The protocol the model dialog preselects for a port: MODBUS-SLAVE when the port's table has
// it, else its first; "" for a port the model does not have.
QString defaultProtocol(dao::Database& db, const QString& model, int port)
{
    std::unique_ptr<dao::Recordset> row = db.OpenQuery(
        QStringLiteral("SELECT * FROM PLC_Supportati WHERE NomeDIRPlc = ?"), {model});
    const QString n = QString::number(port);
    if (row->EOF() || !core::yesNoField(row->Field(QStringLiteral("Ser") + n + QStringLiteral("Abilitata"))).value_or(false))
        return QString();
    const QString table = row->Field(QStringLiteral("Nome Tabella Protocolli SER") + n).toString();
    std::unique_ptr<dao::Recordset> protocols = db.OpenTable(table);
    QString first;
    for (; !protocols->EOF(); protocols->MoveNext()) {
        const QString type = protocols->Field(QStringLiteral("TipoProtocollo")).toString();
        if (type == QLatin1String("MODBUS-SLAVE"))
            return type;
        if (first.isEmpty())
            first = type;
    }
    return first;
}

// The editor draws no separators, so the program areas a user can ever have are these. Row 1
// stays empty under the Init title: its comment is the compile-mode cell (empty: default mode).
void putProgramAreas()
{
    static const struct { int row; const char* title; } kAreas[] = {
        {0, "(Init)"}, {4, "(Interrupt1)"}, {8, "(Interrupt2)"}, {11, "(Main)"},
    };
    core::Sheet& s = core::sheet();
    for (const auto& area : kAreas) {
        for (int c = 0; c < core::SheetColumns; ++c)
            s.IndiceBitMapCella_RC(area.row, c) = core::SEPA;
        s.TestoDescrizioneCella_RC(area.row, 0) = QString::fromLatin1(area.title);
    }
}

// The lx4 file of the sheet's first rows: their cells, the unread records and the trailer (the
// model and the three port protocols, then bytes nobody reads), zero bytes where nothing is read.
QByteArray olderFormatTemplate(int rows)
{
    vb::RecordWriter w;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            C_File::WriteLegacyCell(w, r, c);
    w.bytes(QByteArray((C_File::LegacyTrailerGap - 1) * C_File::LegacyRecordLength, '\0'));
    w.fixedText(QStringLiteral("KR470A"), 32);
    for (int port = 0; port < 3; ++port)
        w.fixedText(QStringLiteral("MODBUS-SLAVE"), 32);
    w.bytes(QByteArray(C_File::LegacyRecordLength - 4 * 32, '\0'));
    return w.data();
}

void copyFile(const QString& from, const QString& to)
{
    vb::writeFileAtomically(to, vb::readWholeFile(from));
}

int run(const QString& fileInc)
{
    QTemporaryDir work;
    if (!work.isValid())
        vb::raise(vb::ErrPathFileAccess, QStringLiteral("mktemplate"), QStringLiteral("no scratch folder"));
    const QDir program(work.path());
    program.mkpath(QStringLiteral("FileInc"));
    copyFile(QDir(fileInc).filePath(QStringLiteral("var.mdb")), program.filePath(QStringLiteral("FileInc/var.mdb")));
    const QString userTable = QDir(fileInc).filePath(QStringLiteral("UserTable.mdb"));
    copyFile(userTable, program.filePath(QStringLiteral("FileInc/DBswap.mdb")));
    copyFile(userTable, program.filePath(QStringLiteral("FileInc/") + kTemplateTable));
    // An installation root of our own with an empty model folder: the template carries no
    // model files (New starts them from the model's own templates).
    qputenv("LADRIX40_ROOT", work.path().toLocal8Bit());

    vb::resetProgramState();
    core::app().AppPath = work.path();
    core::InizializzaMemoriaCelle();
    core::InizializzaFoglioVariabili();
    core::settings().PlcType.clear(); // the catalogue's first model
    C_File::SelectPlcModel();
    const QString model = core::settings().PlcType;
    program.mkpath(QStringLiteral("Vostek/") + model);
    ModuloFS::GetPlcDatabaseName();
    {
        std::unique_ptr<dao::Database> db = dao::Database::Open(C_File::VarDatabasePath(), true);
        for (int port = 1; port <= 3; ++port)
            core::model().ProtocolSer[size_t(port - 1)] = defaultProtocol(*db, model, port);
    }
    Modulo_SchedaVar::ResetVarTable();
    putProgramAreas();

    TemplateUi ui;
    core::setProjectUi(&ui);
    const QByteArray bytes = ModuloFS::BuildProjectFile();
    core::setProjectUi(nullptr);
    C_File::CloseVarDatabase();

    for (const char* suffix : {"_ita", "_eng", "_frn", "_ted"})
        vb::writeFileAtomically(QDir(fileInc).filePath(QStringLiteral("Nuovo") + QLatin1String(suffix)), bytes);
    core::InizializzaFoglioVariabili();
    vb::writeFileAtomically(QDir(fileInc).filePath(QStringLiteral("Nuovo")), olderFormatTemplate(200));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplate <FileInc folder>\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]));
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "mktemplate: error %d in %s: %s\n", int(e.number()), qPrintable(e.source()),
                     qPrintable(e.description()));
        return 1;
    }
}
