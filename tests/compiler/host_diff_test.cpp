// The same rungs compiled in the default, O-SEQ and O-SPEED modes and built for the host against a small runtime give
// the same outputs, scan by scan, for every input combination and every change between them.
#include "tests/compiler/compiler_fixture.h"

#include <QFile>
#include <QProcess>

using namespace compilertest;

namespace {

class HostDiffTest : public CompilerTest {
protected:
    // The model folder's headers under the names the generated file includes.
    void installHeaders()
    {
        const QString src = testsupport::sourceDir() + QStringLiteral("/install/Vostek/common/");
        const std::pair<const char*, const char*> headers[] = {
            {"DefVar.h", "defvar.h"}, {"defplc.h", "defplc.h"}, {"ptypeplc.h", "ptypeplc.h"}};
        for (const auto& [from, to] : headers) {
            QFile::remove(modelDir() + QLatin1Char('/') + QLatin1String(to));
            ASSERT_TRUE(QFile::copy(src + QLatin1String(from), modelDir() + QLatin1Char('/') + QLatin1String(to))) << from;
        }
    }

    void drawRungs()
    {
        putSeparator(0, QStringLiteral("(Main)"));
        // Q1 = (I1 | I3) & I2
        putRow(1, QStringLiteral("VCC NA:I1 NODO NA:I2 WIRE BOB:Q1"));
        putRow(2, QStringLiteral("VCC NA:I3 CURVA1"));
        // Q2 = I4 & !I5, Q3 = I4 & I6: two rungs on one split node
        putRow(3, QStringLiteral("VCC NA:I4 NODO NC:I5 WIRE BOB:Q2"));
        putRow(4, QStringLiteral("_ _ CURVA2 NA:I6 WIRE BOB:Q3"));
        // Q4 = !I7; Q5 on the rise of I8; Q6 on its fall
        putRow(5, QStringLiteral("VCC NA:I7 WIRE NOTT WIRE BOB:Q4"));
        putRow(6, QStringLiteral("VCC NA:I8 WIRE NAP WIRE BOB:Q5"));
        putRow(7, QStringLiteral("VCC NA:I8 WIRE NAN WIRE BOB:Q6"));
        // M1 latches on I1 and drops on I2; Q7 = M1 & I3
        putRow(8, QStringLiteral("VCC NA:I1 NODO NC:I2 WIRE BOB:M1"));
        putRow(9, QStringLiteral("VCC NA:M1 CURVA1"));
        putRow(10, QStringLiteral("VCC NA:M1 WIRE NA:I3 WIRE BOB:Q7"));
        // Q8 = (I2 & I3) | (I4 & I5)
        putRow(11, QStringLiteral("VCC NA:I2 WIRE NA:I3 NODO WIRE WIRE BOB:Q8"));
        putRow(12, QStringLiteral("VCC NA:I4 WIRE NA:I5 CURVA1"));
        // M2 = previous Q1 & !I6
        putRow(13, QStringLiteral("VCC NA:Q1 WIRE NC:I6 WIRE BOB:M2"));
        // Q9 = VW1 > 100 (the runtime copies the low input byte into VW1)
        putRow(14, QStringLiteral("VCC IFF:IF WIRE BOB:Q9"));
        putParam(14, 1, 0, 1, 1, 1);
        putParam(14, 1, 1, 103, 2, 0);
        putParam(14, 1, 2, 1, 0, 100);
        // Q10 = !(I1 & I2) & I3, a negation after a series
        putRow(15, QStringLiteral("VCC NA:I1 WIRE NA:I2 WIRE NOTT WIRE NA:I3 WIRE BOB:Q10"));
    }

    // Builds the program of the current sheet in `mode` and runs the input sequence.
    QStringList run(const QString& mode, const QByteArray& sequence)
    {
        putComment(1, 0, mode);
        if (!B_Compiler::Compile()) {
            ADD_FAILURE() << "compile stopped";
            return {};
        }
        const QString exe = modelDir() + QStringLiteral("/ladder_host");
        QProcess cc;
        cc.setWorkingDirectory(modelDir());
        cc.start(QStringLiteral(LADRIX_HOST_CC),
                 {QStringLiteral("-std=gnu89"), QStringLiteral("-w"), QStringLiteral("-I"), modelDir(),
                  modelDir() + QStringLiteral("/ladder.c"),
                  testsupport::sourceDir() + QStringLiteral("/tests/compiler/host_runtime.c"),
                  QStringLiteral("-o"), exe});
        if (!cc.waitForFinished(60000) || cc.exitCode() != 0) {
            ADD_FAILURE() << mode.toStdString() << ": host build failed\n" << cc.readAllStandardError().toStdString();
            return {};
        }
        QProcess prog;
        prog.start(exe, {});
        prog.write(sequence);
        prog.closeWriteChannel();
        if (!prog.waitForFinished(60000) || prog.exitCode() != 0) {
            ADD_FAILURE() << mode.toStdString() << ": program failed";
            return {};
        }
        return QString::fromLatin1(prog.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(HostDiffTest, EveryModeGivesTheSameOutputs)
{
    installHeaders();
    drawRungs();
    ASSERT_TRUE(B_Compiler::CheckConnections());
    ASSERT_TRUE(dialogs->calls().empty());

    // Every combination of inputs 1 to 8, in counting order and in Gray-code order, so that
    // every input both rises and falls, alone and with others.
    std::vector<uint32_t> inputs;
    for (uint32_t i = 0; i < 256; ++i)
        inputs.push_back(i);
    for (uint32_t i = 0; i < 256; ++i)
        inputs.push_back(i ^ (i >> 1));
    QByteArray sequence;
    for (uint32_t i : inputs)
        sequence += QByteArray::number(i, 16) + '\n';

    const QStringList reference = run(QString(), sequence);
    ASSERT_EQ(reference.size(), qsizetype(inputs.size()));

    // The reference itself follows the rungs.
    auto in = [&](size_t scan, int n) { return bool(inputs[scan] >> (n - 1) & 1); };
    bool q1Before = false;
    for (size_t s = 0; s < inputs.size(); ++s) {
        const QStringList words = reference[qsizetype(s)].split(QLatin1Char(' '));
        const uint32_t q = words[0].toUInt(nullptr, 16);
        const uint32_t m = words[1].toUInt(nullptr, 16);
        auto qb = [&](int n) { return bool(q >> (n - 1) & 1); };
        const bool before8 = s > 0 && in(s - 1, 8);
        EXPECT_EQ(qb(1), (in(s, 1) || in(s, 3)) && in(s, 2)) << s;
        EXPECT_EQ(qb(2), in(s, 4) && !in(s, 5)) << s;
        EXPECT_EQ(qb(3), in(s, 4) && in(s, 6)) << s;
        EXPECT_EQ(qb(4), !in(s, 7)) << s;
        EXPECT_EQ(qb(5), in(s, 8) && !before8) << s;
        EXPECT_EQ(qb(6), !in(s, 8) && before8) << s;
        EXPECT_EQ(qb(8), (in(s, 2) && in(s, 3)) || (in(s, 4) && in(s, 5))) << s;
        EXPECT_EQ(qb(9), (inputs[s] & 0xFF) > 100) << s;
        EXPECT_EQ(qb(10), !(in(s, 1) && in(s, 2)) && in(s, 3)) << s;
        EXPECT_EQ(bool(m & 2), q1Before && !in(s, 6)) << s;
        q1Before = qb(1);
    }

    // O-ROW is left out: it evaluates row by row, so a branch drawn below the junction it
    // joins (row 2 here) is evaluated after the contact that reads that junction.
    for (const QString& mode : {QStringLiteral("O-SEQ"), QStringLiteral("O-SPEED")}) {
        const QStringList outputs = run(mode, sequence);
        ASSERT_EQ(outputs.size(), reference.size()) << mode.toStdString();
        for (qsizetype s = 0; s < outputs.size(); ++s)
            ASSERT_EQ(outputs[s], reference[s]) << mode.toStdString() << " scan " << s << " inputs " << inputs[size_t(s)];
    }
}

} // namespace
