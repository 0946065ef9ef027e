#include "tests/compiler/compiler_fixture.h"

#include <QFile>
#include <QRegularExpression>

namespace compilertest {

namespace {
int16_t kindOf(const QString& word)
{
    static const QHash<QString, int16_t> kinds = {
        {QStringLiteral("_"), core::BLANK}, {QStringLiteral("VCC"), core::VCC}, {QStringLiteral("NA"), core::NA},
        {QStringLiteral("NC"), core::NC}, {QStringLiteral("WIRE"), core::WIRE}, {QStringLiteral("BOB"), core::BOB},
        {QStringLiteral("NODO"), core::NODO}, {QStringLiteral("NODOV"), core::NODOV},
        {QStringLiteral("WIREV"), core::WIREV}, {QStringLiteral("CURVA1"), core::CURVA1},
        {QStringLiteral("CURVA2"), core::CURVA2}, {QStringLiteral("SEPA"), core::SEPA},
        {QStringLiteral("NODOVD"), core::NODOVD}, {QStringLiteral("IFF"), core::IFF},
        {QStringLiteral("NOTT"), core::NOTT}, {QStringLiteral("NAP"), core::NAP}, {QStringLiteral("NAN"), core::NAN_},
    };
    const auto it = kinds.find(word);
    if (it == kinds.end())
        throw std::runtime_error("unknown cell kind " + word.toStdString());
    return it.value();
}
} // namespace

void putCell(int row, int col, const QString& word)
{
    core::Sheet& s = core::sheet();
    const QString kind = word.section(QLatin1Char(':'), 0, 0);
    const QString code = word.section(QLatin1Char(':'), 1);
    s.IndiceBitMapCella_RC(row, col) = kindOf(kind);
    s.TestoFunzioneLogicaEnumero_RC(row, col) = code;
    static const QRegularExpression kDigits(QStringLiteral("(\\d+)$"));
    const auto m = kDigits.match(code);
    s.NumeroFunzioneLogicaCella_RC(row, col) = m.hasMatch() ? int16_t(m.captured(1).toInt() - 1) : int16_t(0);
    s.IndiceTipoFunzioneLogicaCella_RC(row, col) = code.isEmpty() ? int16_t(-1) : int16_t(0);
    for (int slot = 0; slot < core::ParamSlots; ++slot)
        s.AuxALParametro_NRC0(slot, row, col) = -1;
}

void putRow(int row, const QString& words)
{
    const QStringList list = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int c = 0; c < list.size(); ++c)
        putCell(row, c, list[c]);
}

void putParam(int row, int col, int slot, int16_t id, int16_t subRange, int32_t value)
{
    core::Sheet& s = core::sheet();
    s.AuxALParametro_NRC0(slot, row, col) = id;
    s.TipoParametro_NRC0(slot, row, col) = subRange;
    s.ValoreParametro_NRC0(slot, row, col) = value;
}

void putComment(int row, int col, const QString& comment)
{
    core::sheet().TestoDescrizioneCella_RC(row, col) = comment;
}

void putSeparator(int row, const QString& title)
{
    for (int c = 0; c < core::SheetColumns; ++c)
        core::sheet().IndiceBitMapCella_RC(row, c) = core::SEPA;
    putComment(row, 0, title);
}

QString cellPrompt(int row, int col, bool fatal)
{
    return kLabel + QStringLiteral(": R%1 C%2\r\n").arg(row).arg(col) + (fatal ? kStop : kGoOn);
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
    Variabili_A::SetLingueRecordset(db->OpenTable(QStringLiteral("Lingue")));
}

void CompilerTest::TearDown()
{
    Variabili_A::SetLingueRecordset(nullptr);
    qunsetenv("LADRIX40_ROOT");
}

void CompilerTest::usePlcType(const QString& type)
{
    core::settings().PlcType = type;
    QDir().mkpath(modelDir());
    if (!QFile::exists(modelDir() + QStringLiteral("/Utente.c")))
        writeUserFile("/* user code */\r\nvoid Utente(void)\r\n{\r\n}\r\n");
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
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace compilertest
