#pragma once
// A program folder and an installation root in a scratch directory: copies of the installed
// databases and project templates, model folders with their file templates, the shared state
// a fresh program with the sheet allocated and a model selected, scripted dialogs, and a window
// stand-in that records what the project code asks of the windows (the model dialog and the
// data-table window are the real ones).
#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_fs.h"
#include "core/project_commands.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "link/formleggidatiplc.h"
#include "mainwin/formnuovoplc.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"
#include "tests/support/fakelinkui.h"
#include "tests/support/programtest.h"
#include "tests/support/tempdir.h"
#include "tests/support/usertable.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace projecttest {

class RecordingUi : public core::ProjectUi {
public:
    void setStatusText(const QString& text) override { status = text; calls << QStringLiteral("status:") + text; }
    void setCaption(const QString& text) override
    {
        caption = text;
        captions << text;
    }
    void setBusyPointer(bool busy) override { calls << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); }
    void redrawPage() override { calls << QStringLiteral("redraw"); }
    void scrollToFirstRow() override { calls << QStringLiteral("scroll"); }
    void resetUndo() override { calls << QStringLiteral("undo"); }
    void rebuildProjectTree() override
    {
        calls << QStringLiteral("tree");
        variablesMarkedAtTree = core::variableWindow().VariabileModificata;
    }
    void unloadVariableWindow() override { calls << QStringLiteral("unloadVariables"); }
    void releaseSymbolView() override { calls << QStringLiteral("releaseF13"); }
    void setSheetQueryPointer(bool on) override { calls << (on ? QStringLiteral("queryPointer") : QStringLiteral("defaultPointer")); }
    void sheetRowsAdded(int addedRows) override { calls << QStringLiteral("rows+%1").arg(addedRows); }
    bool dataTableOnline() const override { return !FormLeggiDatiPLC::Load().OfflineFlag; }
    void setDataTableOffLine() override
    {
        calls << QStringLiteral("offline");
        FormLeggiDatiPLC::Load().SetOffLine();
    }
    QString userDatabaseName() const override { return FormLeggiDatiPLC::Load().NomeDatabase; }
    void showModelDialog(ModuloFS::ReplacedFiles* changedFiles) override
    {
        calls << QStringLiteral("modelDialog");
        FormNuovoPlc::ShowChoice(changedFiles);
    }
    void applyModelSilently() override
    {
        calls << QStringLiteral("silentModel");
        if (failSilentModel)
            vb::raise(vb::ErrPathFileAccess, QStringLiteral("FormNuovoPlc"), QStringLiteral("The model dialog failed to load."));
        FormNuovoPlc::Load();
        FormNuovoPlc::Unload(); // as its timer does a second later
    }
    void runNewProjectCommand() override
    {
        calls << QStringLiteral("new");
        ProjectCommands::MenuNew_Click();
    }

    QStringList calls;
    // The silent model dialog fails, as one whose catalogue cannot be read does.
    bool failSilentModel = false;
    // Whether the variable table was marked for rebuilding when the tree was last rebuilt.
    bool variablesMarkedAtTree = false;
    QString status;
    QString caption;
    QStringList captions; // every caption set, in order
};

// Folder names of the models whose folders the fixture lays out.
inline const QStringList& modelFolders()
{
    static const QStringList folders = {QStringLiteral("KR470A"), QStringLiteral("KR480x1"), QStringLiteral("MT560")};
    return folders;
}

class ProjectFolder : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        previousRoot_ = qgetenv("LADRIX40_ROOT");
        qputenv("LADRIX40_ROOT", dir.path().toLocal8Bit());
        core::setProjectUi(&ui);

        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("*.mdb"), QStringLiteral("Nuovo_*")}), QString());
        ASSERT_TRUE(testsupport::copyScratchFile(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswap.mdb"))));
        ASSERT_TRUE(testsupport::copyScratchFile(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswapTMP.mdb"))));
        for (const QString& model : modelFolders()) {
            dir.write(QStringLiteral("Vostek/%1/Default").arg(model), "/* user code of " + model.toLatin1() + " */\n");
            dir.write(QStringLiteral("Vostek/%1/Prototypes").arg(model), "/* variables of " + model.toLatin1() + " */\n");
            if (model == QLatin1String("MT560"))
                dir.write(QStringLiteral("Vostek/%1/DefaultGr").arg(model), "; messages\n");
        }
        core::app().AppPath = dir.path();
        // As the main window's load leaves it: the data-table window takes no model without it.
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
        shell::setExeDirForTests(dir.path());
        core::sheetView().VisibleRows = 28;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        selectModel(QStringLiteral("KR470A"));
    }

    void TearDown() override
    {
        if (previousRoot_.isNull())
            qunsetenv("LADRIX40_ROOT");
        else
            qputenv("LADRIX40_ROOT", previousRoot_);
    }

    // Binds the project to a model as an open does: selection, silent dialog, data-table window.
    void selectModel(const QString& folder)
    {
        core::settings().PlcType = folder;
        C_File::CloseVarDatabase();
        C_File::SelectPlcModel();
        core::model().SilentPlcSetup = true;
        FormNuovoPlc::Load();
        FormNuovoPlc::Unload();
        FormLeggiDatiPLC::Load().SetOffLine();
        ui.calls.clear();
    }

    QString fileInc(const QString& name = QString()) const
    {
        return name.isEmpty() ? dir.file(QStringLiteral("FileInc")) : dir.file(QStringLiteral("FileInc/") + name);
    }
    QString modelFile(const QString& model, const QString& name) const
    {
        return dir.file(QStringLiteral("Vostek/%1/%2").arg(model, name));
    }
    std::unique_ptr<dao::Database> open(const QString& name) const { return dao::Database::Open(fileInc(name)); }

    // Rows of TabUTENTE of a database of the folder, as "description@register".
    QStringList userRows(const QString& name) const { return testsupport::userRows(fileInc(name)); }
    void addUserRow(const QString& name, int index, const QString& description, int reg) const
    {
        testsupport::addUserRow(fileInc(name), index, description, reg);
    }
    QString userDb() const { return FormLeggiDatiPLC::Load().NomeDatabase; }

    QString log() const { return QString::fromLatin1(vb::readWholeFile(dir.file(QStringLiteral("LogErr.txt")))); }

    // Reads a file as the open command does after clearing the sheet.
    void load(const QString& path)
    {
        core::project().ProjectFile = path;
        core::InizializzaFoglioVariabili();
        ModuloFS::LoadFileLxp();
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    RecordingUi ui;
    testsupport::FakeLinkUi mainUi;

private:
    QByteArray previousRoot_;
};

// Little-endian pieces for hand-made files.
inline QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    return b;
}
inline QByteArray le32(int64_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}
inline QByteArray padded(const QByteArray& text, int n)
{
    return text.left(n) + QByteArray(std::max(0, n - int(text.size())), ' ');
}
inline QByteArray record(int type, const QByteArray& data)
{
    return QByteArray("#") + le16(type) + le32(data.size()) + data;
}
inline QByteArray magic()
{
    return QByteArray(ModuloFS::Magic, ModuloFS::MagicLength);
}

// A CellRecord's data: row, column, kind, code, type, number, parameter text, comment, slots.
struct Slot {
    QByteArray value; // 4 bytes
    int id;
    int subRange;
};
inline QByteArray cellData(int row, int col, int kind, const QByteArray& code = "", int type = -1, int number = 0,
                           const QByteArray& params = "", const QByteArray& comment = "",
                           std::array<Slot, 4> slotList = {Slot{le32(-1), -1, 0}, Slot{le32(-1), -1, 0}, Slot{le32(-1), -1, 0},
                                                        Slot{le32(0), 0, 0}})
{
    QByteArray d = le16(row) + le16(col) + le16(kind) + padded(code, 16) + le16(type) + le16(number) + padded(params, 64)
        + padded(comment, 64);
    for (const Slot& s : slotList)
        d += s.value + le16(s.id) + le16(s.subRange);
    return d;
}
inline QByteArray plcData(const QByteArray& type, const QByteArray& s1, const QByteArray& s2, const QByteArray& s3)
{
    return padded(type, 32) + padded(s1, 32) + padded(s2, 32) + padded(s3, 32);
}

// Every stored property of one cell as text.
inline QString cellText(int r, int c)
{
    const core::Sheet& s = core::sheet();
    QString cell = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(s.IndiceBitMapCella_RC(r, c))
                       .arg(s.TestoFunzioneLogicaEnumero_RC(r, c).str())
                       .arg(s.IndiceTipoFunzioneLogicaCella_RC(r, c))
                       .arg(s.NumeroFunzioneLogicaCella_RC(r, c))
                       .arg(s.TestoParametriFunzioneLogica_RC(r, c).str())
                       .arg(s.TestoDescrizioneCella_RC(r, c).str())
                       .arg(s.NumeroNodo(r, c));
    for (int k = 0; k < core::ParamSlots; ++k)
        cell += QStringLiteral("|%1,%2,%3")
                    .arg(s.ValoreParametro_NRC0(k, r, c))
                    .arg(s.AuxALParametro_NRC0(k, r, c))
                    .arg(s.TipoParametro_NRC0(k, r, c));
    return cell;
}

// Every stored property of every cell, for comparing sheets.
inline QByteArray sheetDigest()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(core::sheet().SheetRows));
    for (int r = 0; r < core::sheet().SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            h.addData(cellText(r, c).toUtf8());
    return h.result();
}

// The records of a project file in order: (type, data).
inline std::vector<std::pair<int, QByteArray>> splitRecords(const QByteArray& file)
{
    std::vector<std::pair<int, QByteArray>> out;
    qsizetype pos = ModuloFS::MagicLength;
    while (pos + 7 <= file.size() && file[pos] == '#') {
        const int type = ModuloFS::GetInt16(file, pos + 1);
        const int length = ModuloFS::GetInt32(file, pos + 3);
        out.emplace_back(type, file.mid(pos + 7, length));
        pos += 7 + length;
    }
    EXPECT_EQ(pos, file.size()) << "the file does not end where its last record ends";
    return out;
}

} // namespace projecttest
