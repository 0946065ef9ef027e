#include "core/build_inputs.h"

#include "core/model_rules.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>

namespace core {
namespace {

class Digest {
public:
    void add(int32_t n) { hash_.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n)); }
    // Length first, so that two texts never read as one.
    void add(const QString& text)
    {
        add(int32_t(text.size()));
        hash_.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar))));
    }
    void add(const QByteArray& bytes)
    {
        add(int32_t(bytes.size()));
        hash_.addData(bytes);
    }
    QByteArray result() const { return hash_.result(); }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

bool blankCell(const Sheet& s, int row, int col)
{
    return s.IndiceBitMapCella_RC(row, col) == BLANK && s.TestoDescrizioneCella_RC(row, col).trimmedView().isEmpty();
}

// Rows past the last drawn one make no code: growing the sheet changes nothing of the program.
int usedRows(const Sheet& s)
{
    for (int row = std::min<int>(s.SheetRows, s.IndiceBitMapCella_RC.rows()) - 1; row >= 0; --row)
        for (int col = 0; col < SheetColumns; ++col)
            if (!blankCell(s, row, col))
                return row + 1;
    return 0;
}

// What the generation reads of the cells: an empty cell's kind and comment (a comment may be the
// compile mode word), every field of an element but its node number and its shown texts.
void addCells(Digest& d)
{
    const Sheet& s = sheet();
    const int rows = usedRows(s);
    d.add(int32_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < SheetColumns; ++col) {
            const int16_t kind = s.IndiceBitMapCella_RC(row, col);
            d.add(int32_t(kind));
            d.add(s.TestoDescrizioneCella_RC(row, col).str());
            if (kind == BLANK)
                continue;
            d.add(s.TestoFunzioneLogicaEnumero_RC(row, col).str());
            d.add(int32_t(s.IndiceTipoFunzioneLogicaCella_RC(row, col)));
            d.add(int32_t(s.NumeroFunzioneLogicaCella_RC(row, col)));
            d.add(s.TestoParametriFunzioneLogica_RC(row, col).str());
            for (int slot = 0; slot < ParamSlots; ++slot) {
                d.add(s.ValoreParametro_NRC0(slot, row, col));
                d.add(int32_t(s.TipoParametro_NRC0(slot, row, col)));
                d.add(int32_t(s.AuxALParametro_NRC0(slot, row, col)));
            }
        }
    }
}

// A file of the model folder as the build reads it; a missing file differs from an empty one.
void addModelFile(Digest& d, const QString& name)
{
    d.add(name);
    QFile f(shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + settings().PlcType + QLatin1Char('\\') + name));
    if (!f.open(QIODevice::ReadOnly)) {
        d.add(int32_t(-1));
        return;
    }
    d.add(int32_t(0));
    d.add(f.readAll());
}

} // namespace

QString programName()
{
    const ProjectState& p = project();
    QString name = QStringLiteral(".lxp");
    if (!p.NewProject) {
        QString file = p.ProjectFile;
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        name += file.size() >= 4 ? file.left(file.size() - 4) : QString();
    }
    // Counted in bytes of the code page, as the controller's field holds it.
    name = vb::fromCp1252(vb::toCp1252(name));
    if (name.size() + 1 + 4 > 80)
        name = name.left(75);
    return name;
}

BuildInputs currentBuildInputs()
{
    const ModelState& m = model();
    const QString& plcType = settings().PlcType;
    Digest d;
    d.add(plcType);
    d.add(m.CompilerType);
    for (size_t port = 0; port < m.ProtocolSer.size(); ++port) {
        d.add(m.ProtocolSer[port]);
        d.add(m.ProtocolLibSer[port]);
        d.add(m.ProtocolDestSer[port]);
    }
    addCells(d);
    d.add(programName());
    addModelFile(d, m.PlcFileExtension);
    addModelFile(d, QStringLiteral("DefVar.h"));
    if (isPanelModel(plcType))
        addModelFile(d, QStringLiteral("messaggi.s20"));

    BuildInputs inputs;
    inputs.digest = d.result();
    inputs.logicImage = plcType == QLatin1String("MT560") && project().FpgaImageFlag == 1;
    return inputs;
}

BuildCurrency buildCurrency()
{
    const ProjectState& p = project();
    if (p.BuildState != Built || p.BuiltFrom.digest.isEmpty())
        return BuildCurrency::Stale;
    const BuildInputs now = currentBuildInputs();
    if (now.digest != p.BuiltFrom.digest)
        return BuildCurrency::Stale;
    return now.logicImage == p.BuiltFrom.logicImage ? BuildCurrency::Current : BuildCurrency::ExpansionChanged;
}

void recordBuild(const BuildInputs& inputs)
{
    project().BuiltFrom = inputs;
}

} // namespace core
