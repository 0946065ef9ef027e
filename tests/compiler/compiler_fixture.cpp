/*
 * Builds the starting state of every compiler test, plus helpers for the scratch model folder.
 * SetUp gives the compiler the StatusPanel and clears the sheet and variables. It points
 * LADRIX40_ROOT at the scratch root and prepares the app and KR470A folders. It also fills a
 * Lingue table whose texts the prompt helpers rebuild exactly. The folder helpers derive their
 * paths from the current PlcType, so usePlcType must run before files of another type are touched.
 */
#include "tests/compiler/compiler_fixture.h"

#include <QFile>

namespace compilertest {

QString cellPrompt(int row, int col, bool fatal)
{
    // For example, cellPrompt(2, 3, true) gives "Cell: R2 C3\r\nCompile stopped".
    return kLabel + QStringLiteral(": R%1 C%2\r\n").arg(row).arg(col) + (fatal ? kStop : kGoOn);
}

QString stopPrompt(int row, int col, int text, const QString& detail)
{
    // For example, stopPrompt(1, 4, 2015, "x") gives "[2011]: R1 C4\r\n[2015] x"; with an empty
    // detail no blank is added.
    return T(2011) + QStringLiteral(": R%1 C%2\r\n").arg(row).arg(col) + T(text)
        + (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail);
}

void CompilerTest::SetUp()
{
    B_Compiler::setCompilerUi(&status);
    core::InizializzaMemoriaCelle();
    core::InizializzaFoglioVariabili();
    core::settings().LanguageIndex = 1;
    qputenv("LADRIX40_ROOT", root.path().toLocal8Bit());
    QDir().mkpath(appDir());
    core::app().AppPath = appDir();
    core::model().PlcFileExtension = QStringLiteral("Utente.c");
    usePlcType(QStringLiteral("KR470A"));

    db = dao::Database::Create(root.file(QStringLiteral("var.mdb")));
    db->Execute(QStringLiteral("CREATE TABLE Lingue (Indice INTEGER NOT NULL, Italiano TEXT, Inglese TEXT, "
                               "Francese TEXT, Tedesco TEXT)"));
    db->Execute(QStringLiteral("CREATE UNIQUE INDEX Lingue_Indice ON Lingue(Indice)"));
    const std::pair<int, QString> texts[] = {{857, kLabel}, {858, kGoOn}, {859, kStop}, {114, kTitle},
                                             {877, QStringLiteral("Compiling")}};
    for (const auto& [n, t] : texts)
        db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), {n, t, t, t, t});
    for (int n = 2011; n <= 2023; ++n) // the compile's stops and its stopped status
        db->Execute(QStringLiteral("INSERT INTO Lingue VALUES (?, ?, ?, ?, ?)"), {n, T(n), T(n), T(n), T(n)});
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
}

void CompilerTest::TearDown()
{
    // TearDown runs before the fixture's members, db among them, are destroyed, so the recordset
    // is detached while its database still exists.
    Variabili_A::SetLingueRecordset(nullptr);
    qunsetenv("LADRIX40_ROOT");
}

void CompilerTest::usePlcType(const QString& type)
{
    core::settings().PlcType = type;
    QDir().mkpath(modelDir());
    // Only a missing Utente.c is written, so a user file already in this type's folder is kept.
    if (!QFile::exists(modelDir() + QStringLiteral("/Utente.c")))
        writeUserFile("/* user code */\r\nvoid Utente(void)\r\n{\r\n}\r\n");
}

void CompilerTest::useInstalledCatalogue(const QString& contacts, const QString& coils, const QString& params,
                                         const QString& change)
{
    core::ModelState& m = core::model();
    // The parameter recordset goes before the database it came from is replaced.
    m.ParamRecordset.reset();
    m.VarDatabase.reset();
    QString path = QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb"));
    if (!change.isEmpty()) {
        const QString copy = root.file(QStringLiteral("changed-var.mdb"));
        // A copy left by an earlier call is removed first. The change then runs on the copy, and
        // the installed file is left as it is.
        QFile::remove(copy);
        ASSERT_TRUE(testsupport::copyScratchFile(path, copy));
        dao::Database::Open(copy)->Execute(change);
        path = copy;
    }
    m.VarDatabase = dao::Database::Open(path, true);
    m.ContactsTableName = contacts;
    m.CoilsTableName = coils;
    m.ParamRecordset = m.VarDatabase->OpenTable(params);
}

void CompilerTest::writeUserFile(const QByteArray& bytes) const
{
    root.write(QStringLiteral("Vostek/") + core::settings().PlcType + QStringLiteral("/Utente.c"), bytes);
}

QByteArray CompilerTest::readModelFile(const QString& name) const
{
    return root.read(QStringLiteral("Vostek/") + core::settings().PlcType + QLatin1Char('/') + name);
}

QStringList CompilerTest::modelLines(const QString& name) const
{
    QString text = QString::fromLatin1(readModelFile(name));
    // Dropping the final CR LF keeps split from adding an empty last line: "a\r\nb\r\n" gives
    // {"a", "b"}.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace compilertest
