// Generated C: exact lines of each compile mode, the program name, areas, panel files, and the
// checksum that the generation writes and the checksum run computes.
#include "tests/compiler/compiler_fixture.h"

#include "compiler/comp_opt.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"

#include <QFile>

using namespace compilertest;
using core::sheet;

namespace {

// The lines that open ladder.c before the program name. The three include lines in the middle also
// open each panel file.
const QStringList kHeader = {
    QStringLiteral("/* Funzione da richiamare in modo ciclico */"),
    QStringLiteral("#include     \"defvar.h\""),
    QStringLiteral("#include     \"defplc.h\""),
    QStringLiteral("#include     \"ptypeplc.h\""),
    QStringLiteral("#pragma memory = constseg(OUT_STOP)"),
    QStringLiteral("const long TabUsciteInStop[] = { 0x00000000 };"),
};

// Adds a saved project file, and helpers that cut the generated body out of ladder.c and draw one
// rung under a Main separator.
class GenerateTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // A saved project name puts "Plant" into the program name line, as in ".lxpPlant 1462".
        core::project().ProjectFile = root.file(QStringLiteral("Plant.lxp"));
    }
    // ladder.c after the program name's closing pragma (and after Fronte in O-SEQ mode).
    QStringList body()
    {
        QStringList lines = modelLines(QStringLiteral("ladder.c"));
        const qsizetype at = lines.indexOf(QStringLiteral("#pragma memory = default"));
        lines = lines.mid(at + 1);
        // In O-SEQ mode the Fronte definition comes first and ends at the first line that is a tab
        // and a closing brace. This index is used only when Fronte is present.
        const qsizetype fronteEnd = lines.indexOf(QStringLiteral("\t}"));
        if (!lines.isEmpty() && lines[0].startsWith(QLatin1String("unsigned char Fronte(")))
            lines = lines.mid(fronteEnd + 1);
        return lines;
    }
    void rung(const QString& mode)
    {
        // The mode word is read from the comment of cell (1, 0), the first cell of the rung below
        // the separator.
        putSeparator(0, QStringLiteral("(Main)"));
        putRow(1, QStringLiteral("VCC NA:I4 WIRE NA:M2 WIRE BOB:Q1"));
        putComment(1, 0, mode);
    }
};

// One rung in each compile mode: the lines and the checksum written into the program name.
TEST_F(GenerateTest, OneRungInEachMode)
{
    const QStringList calls = {
        QStringLiteral("    if (Ina( 4)) NodoSet( 1);"),
        QStringLiteral("    if (Nodo( 1) &&  Mna( 2)) NodoSet( 2);"),
        QStringLiteral("    if (Nodo( 2)) QSet( 1);"),
    };
    // Node 1 is bit 0x02 of word 0 and node 2 is bit 0x04. The inline form writes the Nodo and
    // NodoSet calls as bit operations on StatoNodi, while Ina, Mna and QSet stay calls.
    const QStringList inl = {
        QStringLiteral("    if (Ina( 4)) (StatoNodi[0] |= 0x02);"),
        QStringLiteral("    if ((StatoNodi[0] & 0x02) &&  Mna( 2)) (StatoNodi[0] |= 0x04);"),
        QStringLiteral("    if ((StatoNodi[0] & 0x04)) QSet( 1);"),
    };
    const QStringList head = {QStringLiteral("void LadderMain  (void)"), QStringLiteral("{"),
                              QStringLiteral("     ResetNodi( 0, 1);")};
    struct Case { QString mode; QStringList body; QString digits; bool fronte; };
    // Lower-case "o-seq" is not recognised and gives the calls form. Blanks around " O-ROW " are
    // trimmed. The same statement lines give the same digits: 1462 for calls and 190C for inline.
    const Case cases[] = {
        {QString(), head + calls + QStringList{QStringLiteral("}")}, QStringLiteral("1462"), false},
        {QStringLiteral("o-seq"), head + calls + QStringList{QStringLiteral("}")}, QStringLiteral("1462"), false},
        {QStringLiteral("O-SPEED"), head + inl + QStringList{QStringLiteral("}")}, QStringLiteral("190C"), false},
        {QStringLiteral("  O-ROW "), head + inl + QStringList{QStringLiteral("}")}, QStringLiteral("190C"), false},
        // Only blanks are trimmed: a tab keeps the word from matching.
        {QStringLiteral("O-SPEED\t"), head + calls + QStringList{QStringLiteral("}")}, QStringLiteral("1462"), false},
        {QStringLiteral("O-SEQ"),
         {QString(), QStringLiteral("void LadderMain  (void)"), QStringLiteral("{"), QStringLiteral("ResetNodi( 0,1);"),
          QStringLiteral("if((ContattiMarker[0] & 2) && (IngressiDigitali[0] & 8))   BobineReleUscita[0] |= 1;"),
          QStringLiteral("}")},
         QStringLiteral("189A"), true},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared sheet, so nothing of the previous drawing remains.
        core::InizializzaFoglioVariabili();
        rung(c.mode);
        ASSERT_TRUE(B_Compiler::Compile()) << c.mode.toStdString();
        const QStringList all = modelLines(QStringLiteral("ladder.c"));
        EXPECT_EQ(all.mid(0, 6), kHeader);
        EXPECT_EQ(all.value(6), QStringLiteral("const char NomePLC[80] = { \".lxpPlant ") + c.digits + QStringLiteral("\" };"));
        EXPECT_EQ(all.value(7), QStringLiteral("#pragma memory = default"));
        EXPECT_EQ(all.value(8).startsWith(QLatin1String("unsigned char Fronte(unsigned int, unsigned int")), c.fronte);
        EXPECT_EQ(body(), c.body) << c.mode.toStdString();
        EXPECT_EQ(core::project().ProgramChecksumText, QStringLiteral(" [ChkSum: ") + c.digits + QStringLiteral("]"));
        // The checksum run agrees without writing.
        core::project().ProgramChecksumText.clear();
        EXPECT_EQ(B_Compiler::ProgramChecksum(), QStringLiteral(" [ChkSum: ") + c.digits + QStringLiteral("]"));
    }
}

TEST_F(GenerateTest, FronteFunctionIsWrittenInSequentialMode)
{
    rung(QStringLiteral("O-SEQ"));
    ASSERT_TRUE(B_Compiler::Compile());
    // The layout is fixed: the prototype at 8, a blank line, the definition from 10, and its
    // closing "\t}" at 37.
    const QStringList all = modelLines(QStringLiteral("ladder.c"));
    EXPECT_EQ(all.value(8), QStringLiteral("unsigned char Fronte(unsigned int, unsigned int, unsigned char, unsigned int cond);"));
    EXPECT_EQ(all.value(9), QString());
    EXPECT_EQ(all.value(10), QStringLiteral("unsigned char Fronte(unsigned int wordNodo, unsigned int bitMaskNodo, "
                                            "unsigned char fronteSalita, unsigned int cond)"));
    EXPECT_EQ(all.value(14), QStringLiteral("\t\tStatoNodi[wordNodo] |= bitMaskNodo;"));
    EXPECT_EQ(all.value(17), QStringLiteral("\t\t\tif (!(OldStatoNodi[wordNodo] & bitMaskNodo))"));
    EXPECT_EQ(all.value(37), QStringLiteral("\t}"));
}

// Column order for O-SPEED, row order for O-ROW: the same statements.
TEST_F(GenerateTest, SpeedAndRowModesDifferOnlyInOrder)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I2 WIRE BOB:Q2"));
    const QString i1 = QStringLiteral("    if (Ina( 1)) (StatoNodi[0] |= 0x02);");
    const QString i2 = QStringLiteral("    if (Ina( 2)) (StatoNodi[0] |= 0x04);");
    const QString q1 = QStringLiteral("    if ((StatoNodi[0] & 0x02)) QSet( 1);");
    const QString q2 = QStringLiteral("    if ((StatoNodi[0] & 0x04)) QSet( 2);");
    putComment(1, 0, QStringLiteral("O-SPEED"));
    ASSERT_TRUE(B_Compiler::Compile());
    // mid(3, 4) skips the header, brace and reset line. O-SPEED writes both input statements
    // before both coil statements.
    EXPECT_EQ(body().mid(3, 4), (QStringList{i1, i2, q1, q2}));
    // Only the mode comment changes; the same drawing is compiled again.
    putComment(1, 0, QStringLiteral("O-ROW"));
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_EQ(body().mid(3, 4), (QStringList{i1, q1, i2, q2}));
}

// Statements of single cells: the line of the cell in the default and an inline mode.
TEST_F(GenerateTest, CellStatements)
{
    struct Case {
        const char* name;
        std::function<void()> draw; // row 1, after a separator row
        QString callsLine;
        QString inlineLine;
    };
    // Each drawing is compiled in the calls mode and in O-ROW. Only the presence of the expected
    // line in the body is checked.
    const Case cases[] = {
        {"coil on the rail", [] { putRow(1, QStringLiteral("VCC BOB:Q3")); },
         QStringLiteral("    QSet( 3);"), QStringLiteral("    QSet( 3);")},
        {"code with digits and parameters carries the operand",
         [] {
             putRow(1, QStringLiteral("VCC BOB:T5"));
             putParam(1, 1, 0, 104, 1, 0);
             putParam(1, 1, 1, 1, 0, 100);
         },
         QStringLiteral("    TSet( 5, 1, 0, 100);"), QStringLiteral("    TSet( 5, 1, 0, 100);")},
        {"the list stops at the first empty slot",
         [] {
             putRow(1, QStringLiteral("VCC BOB:T5"));
             putParam(1, 1, 0, 104, 2, 0);
             // Slot 1 stays empty, so slot 2's values are never written: only "5, 2" follows the
             // code.
             putParam(1, 1, 2, 1, 0, 100);
         },
         QStringLiteral("    TSet( 5, 2);"), QStringLiteral("    TSet( 5, 2);")},
        {"bit contact", [] {
             putRow(1, QStringLiteral("VCC NA:BIT WIRE BOB:Q1"));
             putParam(1, 1, 0, 1, 1, 4);
             putParam(1, 1, 1, 102, 3, 0);
         },
         QStringLiteral("    if (BITna( 1, 4, 3)) NodoSet( 1);"),
         QStringLiteral("    if (((long)AreaVariabili[4] & TabMaskBitIO[3])) (StatoNodi[0] |= 0x02);")},
        {"closed bit contact", [] {
             putRow(1, QStringLiteral("VCC NC:BIT WIRE BOB:Q1"));
             // Area 10 is not inlined by CompileBITnc, so O-ROW keeps the call form and its
             // trailing blank, as in the inline-text test.
             putParam(1, 1, 0, 1, 10, 4);
             putParam(1, 1, 1, 102, 3, 0);
         },
         QStringLiteral("    if (BITnc( 10, 4, 3)) NodoSet( 1);"),
         QStringLiteral("    if (BITnc( 10, 4, 3) ) (StatoNodi[0] |= 0x02);")},
        {"comparison", [] {
             putRow(1, QStringLiteral("VCC IFF:IF WIRE BOB:Q1"));
             putParam(1, 1, 0, 1, 1, 5);
             putParam(1, 1, 1, 103, 2, 0);
             // The calls form puts a blank before a non-negative number and only the sign before a
             // negative one: "0,-100".
             putParam(1, 1, 2, 1, 0, -100);
         },
         QStringLiteral("    if (IFna( 1, 5, 2, 0,-100)) NodoSet( 1);"),
         QStringLiteral("    if ((long)AreaVariabili[5] > -100) (StatoNodi[0] |= 0x02);")},
        {"move", [] {
             putRow(1, QStringLiteral("VCC BOB:MOV"));
             putParam(1, 1, 0, 1, 1, 7);
             // In O-ROW this is the assignment CompileMOV builds from " 1, 7, 11, 3".
             putParam(1, 1, 1, 1, 11, 3);
         },
         QStringLiteral("    MOVSet( 1, 7, 11, 3);"), QStringLiteral("    AreaVariabili[7] = (long)PresetContatore[2];")},
        {"text slot of a coil is the comment as a C string", [] {
             putRow(1, QStringLiteral("VCC BOB:TX"));
             putParam(1, 1, 0, 142, 0, 0);
             putComment(1, 1, QStringLiteral("say \"hi\" \\ ok?\?=  "));
         },
         QStringLiteral("    TXSet(\"say \\\"hi\\\" \\\\ ok?\\?=\");"),
         QStringLiteral("    TXSet(\"say \\\"hi\\\" \\\\ ok?\\?=\");")},
        {"a lone question mark stays as typed; a run of them is broken up", [] {
             putRow(1, QStringLiteral("VCC BOB:TX"));
             putParam(1, 1, 0, 142, 0, 0);
             putComment(1, 1, QStringLiteral("Start? x?\?\?=y"));
         },
         QStringLiteral("    TXSet(\"Start? x?\\?\\?=y\");"), QStringLiteral("    TXSet(\"Start? x?\\?\\?=y\");")},
        {"input coil takes the comment last", [] {
             putRow(1, QStringLiteral("VCC BOB:INPUT"));
             putParam(1, 1, 0, 1, 1, 7);
             putParam(1, 1, 1, 45, 0, 3);
             // The comment becomes the last argument, quoted and with no blank after the comma.
             putComment(1, 1, QStringLiteral("Speed"));
         },
         QStringLiteral("    INPUTSet( 1, 7, 0, 3,\"Speed\");"), QStringLiteral("    INPUTSet( 1, 7, 0, 3,\"Speed\");")},
        {"C statement coil", [] {
             putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:c"));
             // The comment of the coil's cell is copied as C code after the condition; its outer
             // blanks go.
             putComment(1, 3, QStringLiteral("  AreaVariabili[3]++;  "));
         },
         QStringLiteral("    if (Nodo( 1)) AreaVariabili[3]++;"),
         QStringLiteral("    if ((StatoNodi[0] & 0x02)) AreaVariabili[3]++;")},
        {"C statement coil loses its blanks only", [] {
             putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:c"));
             // Only blanks are trimmed: the tabs around "x++;" stay in the written line.
             putComment(1, 3, QStringLiteral(" \tx++;\t "));
         },
         QStringLiteral("    if (Nodo( 1)) \tx++;\t"), QStringLiteral("    if ((StatoNodi[0] & 0x02)) \tx++;\t")},
        {"negation on the rail tests node 0", [] { putRow(1, QStringLiteral("VCC NOTT WIRE BOB:Q1")); },
         QStringLiteral("    if (!Nodo( 0)) NodoSet( 1);"),
         QStringLiteral("    if (!(StatoNodi[0] & 0x01)) (StatoNodi[0] |= 0x02);")},
        {"rising and falling edges", [] { putRow(1, QStringLiteral("VCC NA:I1 WIRE NAP WIRE NAN WIRE BOB:Q1")); },
         QStringLiteral("    if (Pna( 1)) NodoSet( 2);"), QStringLiteral("    if (Pna( 1)) (StatoNodi[0] |= 0x04);")},
        {"closed contact", [] { putRow(1, QStringLiteral("VCC NC:M12 WIRE BOB:Q1")); },
         QStringLiteral("    if (Mnc( 12)) NodoSet( 1);"), QStringLiteral("    if (Mnc( 12)) (StatoNodi[0] |= 0x02);")},
    };
    for (const Case& c : cases) {
        for (const QString& mode : {QString(), QStringLiteral("O-ROW")}) {
            // Cleared for every case and mode, because all cases draw on the same rows.
            core::InizializzaFoglioVariabili();
            putSeparator(0, QStringLiteral("(Main)"));
            c.draw();
            putComment(1, 0, mode);
            ASSERT_TRUE(B_Compiler::Compile()) << c.name;
            const QString expected = mode.isEmpty() ? c.callsLine : c.inlineLine;
            // The whole body is printed on failure, since the check only looks for one line
            // anywhere in it.
            EXPECT_TRUE(body().contains(expected)) << c.name << " " << mode.toStdString() << "\n"
                                                   << body().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(GenerateTest, NodeBitTexts)
{
    // Node n is bit n % 16 of word n / 16, so node 19 is word 1, mask 1 << 3 = 0x08. Masks below
    // 0x100 get two digits and others get four: node 8 gives 0x0100.
    EXPECT_EQ(B_Compiler::NodeBitTest(19), QStringLiteral("(StatoNodi[1] & 0x08)"));
    EXPECT_EQ(B_Compiler::NodeBitSet(19), QStringLiteral("(StatoNodi[1] |= 0x08)"));
    EXPECT_EQ(B_Compiler::NodeBitTest(16), QStringLiteral("(StatoNodi[1] & 0x01)"));
    EXPECT_EQ(B_Compiler::NodeBitTest(15), QStringLiteral("(StatoNodi[0] & 0x8000)"));
    EXPECT_EQ(B_Compiler::NodeBitTest(8), QStringLiteral("(StatoNodi[0] & 0x0100)"));
}

// The program name: marker, project name, blank, digits; at most 80 code-page bytes, and
// never anything but a string literal.
TEST_F(GenerateTest, ProgramNameText)
{
    struct Case { const char* name; bool newProject; QString file; QString expectedValue; };
    // A 71-character name fills the limit: 4 + 71 + 1 + 4 digits = 80 bytes. Longer names are cut
    // to 71 characters.
    const QString n71 = QString(71, QLatin1Char('x'));
    // The directory never appears. A never-saved project, or a name no longer than ".lxp", leaves
    // the name empty. The euro sign takes one byte, so 70 e's remain after it, and a character
    // outside the code page becomes "?".
    const Case cases[] = {
        {"saved project", false, QStringLiteral("Plant.lxp"), QStringLiteral(".lxpPlant ")},
        {"never saved", true, QStringLiteral("Plant.lxp"), QStringLiteral(".lxp ")},
        {"long name cut to 80", false, n71 + QStringLiteral("yyyyy.lxp"), QStringLiteral(".lxp") + n71 + QLatin1Char(' ')},
        {"name of 71 kept whole", false, n71 + QStringLiteral(".lxp"), QStringLiteral(".lxp") + n71 + QLatin1Char(' ')},
        {"quote and trigraph", false, QStringLiteral("a\"b?\?=c.lxp"), QStringLiteral(".lxpa\"b?\?=c ")},
        {"code-page character is one byte", false, QStringLiteral("\u20ac") + QString(72, QLatin1Char('e')) + QStringLiteral(".lxp"),
         QStringLiteral(".lxp\u20ac") + QString(70, QLatin1Char('e')) + QLatin1Char(' ')},
        {"character outside the code page", false, QStringLiteral("a\u2713.lxp"), QStringLiteral(".lxpa? ")},
        {"name shorter than its extension", false, QStringLiteral("ab"), QStringLiteral(".lxp ")},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        putRow(0, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
        core::project().NewProject = c.newProject;
        core::project().ProjectFile = QStringLiteral("c:\\Progetti\\") + c.file;
        ASSERT_TRUE(B_Compiler::Compile()) << c.name;
        // The text starts with " [ChkSum: ", ten characters, so the digits begin at index 10.
        const QString digits = core::project().ProgramChecksumText.mid(10, 4);
        // Read back the C string literal: unescape and compare the value.
        const QByteArray raw = readModelFile(QStringLiteral("ladder.c")).split('\n').value(6);
        const QByteArray prefix = "const char NomePLC[80] = { \"";
        ASSERT_TRUE(raw.startsWith(prefix)) << c.name;
        const QByteArray literal = raw.mid(prefix.size(), raw.size() - prefix.size() - QByteArray("\" };\r").size());
        QByteArray value;
        // A backslash is dropped and the next byte kept as it is, so \" and \? read back as " and
        // ?. A bare quote would end the literal, so it fails the case.
        for (qsizetype i = 0; i < literal.size(); ++i) {
            if (literal[i] == '\\')
                ++i;
            else
                ASSERT_NE(literal[i], '"') << c.name << ": unescaped quote";
            value += literal[i];
        }
        // Compared as code-page bytes, so the 80 limit is checked on what the file holds, not on
        // characters.
        EXPECT_EQ(value, vb::toCp1252(c.expectedValue + digits)) << c.name;
        EXPECT_LE(value.size(), 80) << c.name;
    }
}

TEST_F(GenerateTest, SheetWithoutAreasUsesTheFixedLayoutAndNoUserFile)
{
    // No separator row, so the sheet has no areas.
    putRow(0, QStringLiteral("VCC NA:I4 WIRE NA:M2 WIRE BOB:Q1"));
    putComment(1, 0, QStringLiteral("O-SPEED"));
    ASSERT_TRUE(B_Compiler::Compile());
    // Without areas the four functions have fixed resets: 0,32 for init, 30,1 and 31,1 for the
    // interrupts, and 0,30 for LadderMain. There is one blank before "(void)". The O-SPEED comment
    // on row 1 still leaves the calls form here.
    const QStringList expected = {
        QStringLiteral("void LadderInit (void)"), QStringLiteral("{"), QStringLiteral("     ResetNodi(0,32);"), QStringLiteral("}"),
        QStringLiteral("void LadderInterrupt1 (void)"), QStringLiteral("{"), QStringLiteral("     ResetNodi(30,1);"), QStringLiteral("}"),
        QStringLiteral("void LadderInterrupt2 (void)"), QStringLiteral("{"), QStringLiteral("     ResetNodi(31,1);"), QStringLiteral("}"),
        QStringLiteral("void LadderMain (void)"), QStringLiteral("{"), QStringLiteral("     ResetNodi(0,30);"),
        QStringLiteral("    if (Ina( 4)) NodoSet( 1);"), QStringLiteral("    if (Nodo( 1) &&  Mna( 2)) NodoSet( 2);"),
        QStringLiteral("    if (Nodo( 2)) QSet( 1);"), QStringLiteral("}"),
    };
    EXPECT_EQ(body(), expected);
    EXPECT_EQ(core::project().ProgramChecksumText, QStringLiteral(" [ChkSum: 08B4]"));
    // The user file does not enter this checksum, not even when it is missing.
    QFile::remove(modelDir() + QStringLiteral("/Utente.c"));
    EXPECT_EQ(B_Compiler::ProgramChecksum(), QStringLiteral(" [ChkSum: 08B4]"));
}

TEST_F(GenerateTest, UserFileEntersTheChecksumOfAreas)
{
    rung(QString());
    const QString before = B_Compiler::ProgramChecksum();
    // The only difference between the two runs is the blank appended after the last CR LF of
    // Utente.c.
    writeUserFile("/* user code */\r\nvoid Utente(void)\r\n{\r\n}\r\n ");
    const QString after = B_Compiler::ProgramChecksum();
    EXPECT_NE(before, after);
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_EQ(core::project().ProgramChecksumText, after);
    EXPECT_EQ(B_Compiler::ProgramChecksum(), after);

    QFile::remove(modelDir() + QStringLiteral("/Utente.c"));
    // With areas the user file is read, so its absence throws, unlike the sheet without areas
    // above.
    EXPECT_THROW(B_Compiler::ProgramChecksum(), vb::Error);
}

TEST_F(GenerateTest, NodeWordsOfTwoAreas)
{
    const QString eight = QStringLiteral(
        "VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1");
    putSeparator(0, QStringLiteral("(Main)"));
    // Eight contacts per row, so rows 1 and 2 take nodes 1 to 16.
    putRow(1, eight);
    putRow(2, eight);
    putRow(3, QStringLiteral("VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1")); // nodes 17 to 20
    putSeparator(4, QStringLiteral("(Sub) second part"));
    putRow(5, eight); // nodes 32 to 39
    putRow(6, QStringLiteral("VCC NA:I1 WIRE BOB:Q1")); // node 40
    ASSERT_TRUE(B_Compiler::Compile());
    // The highest node is 40, so 41 are counted.
    EXPECT_EQ(B_Compiler::state().NodesUsed, 41);
    const QStringList lines = body();
    EXPECT_TRUE(lines.contains(QStringLiteral("void LadderMain  (void)")));
    // Main's nodes end at 20, inside words 0 and 1, so Main clears two words. Sub starts on word 2
    // (node 32) and clears one.
    EXPECT_TRUE(lines.contains(QStringLiteral("     ResetNodi( 0, 2);")));
    EXPECT_TRUE(lines.contains(QStringLiteral("void LadderSub  (void)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("     ResetNodi( 2, 1);")));
}

// Edge bits of the sequential mode: a block for the bit, then the edge call; the next area
// starts on the next word, and each area clears the words it takes.
TEST_F(GenerateTest, SequentialEdgesAndResets)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE NAP WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I2 WIRE NAN WIRE BOB:Q2"));
    putSeparator(3, QStringLiteral("(Sub)"));
    putRow(4, QStringLiteral("VCC NA:I3 WIRE NAP WIRE BOB:Q3"));
    ASSERT_TRUE(B_Compiler::Compile());
    // Each edge first sets its node bit in a block under the contact's condition. It then calls
    // Fronte with the word, the mask, 1 for NAP or 0 for NAN, and the same condition. Sub starts
    // on the next word, so its bit is in StatoNodi[1].
    const QStringList expected = {
        QString(), QStringLiteral("void LadderMain  (void)"), QStringLiteral("{"), QStringLiteral("ResetNodi( 0,1);"),
        QStringLiteral("if((IngressiDigitali[0] & 1))"), QStringLiteral("{"), QStringLiteral("\tStatoNodi[0] |= 1;"),
        QStringLiteral("}"),
        QStringLiteral("if(Fronte(0, 1, 1, (IngressiDigitali[0] & 1)))   BobineReleUscita[0] |= 1;"),
        QStringLiteral("if((IngressiDigitali[0] & 2))"), QStringLiteral("{"), QStringLiteral("\tStatoNodi[0] |= 2;"),
        QStringLiteral("}"),
        QStringLiteral("if(Fronte(0, 2, 0, (IngressiDigitali[0] & 2)))   BobineReleUscita[0] |= 2;"),
        QStringLiteral("}"),
        QString(), QStringLiteral("void LadderSub  (void)"), QStringLiteral("{"), QStringLiteral("ResetNodi( 1,1);"),
        QStringLiteral("if((IngressiDigitali[0] & 4))"), QStringLiteral("{"), QStringLiteral("\tStatoNodi[1] |= 1;"),
        QStringLiteral("}"),
        QStringLiteral("if(Fronte(1, 1, 1, (IngressiDigitali[0] & 4)))   BobineReleUscita[0] |= 4;"),
        QStringLiteral("}"),
    };
    EXPECT_EQ(body(), expected);
    EXPECT_EQ(B_Compiler::state().EdgeBitCount, 32);
    const QString written = core::project().ProgramChecksumText;
    EXPECT_EQ(B_Compiler::ProgramChecksum(), written);
    // The checksum run leaves EdgeBitCount where Compile left it.
    EXPECT_EQ(B_Compiler::state().EdgeBitCount, 32);
}

TEST_F(GenerateTest, SequentialStatementCoilLosesItsBlanksOnly)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:c"));
    putComment(1, 3, QStringLiteral(" \tx++; "));
    ASSERT_TRUE(B_Compiler::Compile());
    // Index 4 is the first statement; a blank line, the header, the brace and the reset line come
    // before it.
    EXPECT_EQ(body().value(4), QStringLiteral("if((IngressiDigitali[0] & 1))   \tx++;"));
}

// Each area's statements are counted and stepped from the start again: the checksum of two
// one-rung areas is the user file's plus the two areas' own.
TEST_F(GenerateTest, ChecksumCountsEachAreaFromItsStart)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    putSeparator(2, QStringLiteral("(Sub)"));
    putRow(3, QStringLiteral("VCC NA:I2 WIRE BOB:Q2"));
    ASSERT_TRUE(B_Compiler::Compile());
    // Sub starts on word 1, so its coil tests node 16.
    EXPECT_TRUE(body().contains(QStringLiteral("    if (Nodo( 16)) QSet( 2);")));
    EXPECT_EQ(core::project().ProgramChecksumText, QStringLiteral(" [ChkSum: 1723]"));
    EXPECT_EQ(B_Compiler::ProgramChecksum(), QStringLiteral(" [ChkSum: 1723]"));
}

// Sequential areas: the forms of the graph's texts and how the actions are grouped, as the
// lines after the area's reset call.
TEST_F(GenerateTest, SequentialTextsAndBlocks)
{
    struct Case {
        const char* name;
        std::function<void()> draw; // from row 1, after the separator row
        QStringList lines;
    };
    const QString q1 = QStringLiteral("   BobineReleUscita[0] |= 1;");
    const Case cases[] = {
        {"an area without elements", [] {}, {QStringLiteral("}")}},
        {"a coil on the rail is unconditioned", [] { putRow(1, QStringLiteral("VCC BOB:Q1")); },
         {QStringLiteral("BobineReleUscita[0] |= 1;"), QStringLiteral("}")}},
        {"a coil of code I takes the general form", [] { putRow(1, QStringLiteral("VCC NA:M1 WIRE BOB:I3")); },
         {QStringLiteral("if((ContattiMarker[0] & 1))   ISet( 3 );"), QStringLiteral("}")}},
        {"a marker contact ignores its parameters",
         [] {
             putRow(1, QStringLiteral("VCC NA:M2 WIRE BOB:Q1"));
             // The parameter on the marker contact leaves its condition unchanged.
             putParam(1, 1, 0, 1, 1, 5);
         },
         {QStringLiteral("if((ContattiMarker[0] & 2))") + q1, QStringLiteral("}")}},
        {"a closed comparison takes the general form",
         [] {
             putRow(1, QStringLiteral("VCC NC:IF WIRE BOB:Q1"));
             putParam(1, 1, 0, 1, 1, 5);
             putParam(1, 1, 1, 103, 2, 0);
             putParam(1, 1, 2, 1, 0, 100);
         },
         {QStringLiteral("if(IFnc( 1, 5, 2, 0, 100 ))") + q1, QStringLiteral("}")}},
        {"two inputs of one node are wrapped in parentheses",
         [] {
             putRow(1, QStringLiteral("VCC NA:I1 NODO WIRE BOB:Q1"));
             putRow(2, QStringLiteral("VCC NA:I2 CURVA1"));
         },
         {QStringLiteral("if(((IngressiDigitali[0] & 1) || (IngressiDigitali[0] & 2)))") + q1, QStringLiteral("}")}},
        {"a split node left of a join is no stop point",
         [] {
             putRow(1, QStringLiteral("VCC NA:I1 NODO NA:M3 NODO WIRE BOB:Q1"));
             putRow(2, QStringLiteral("_ _ CURVA2 NA:I2 CURVA1"));
         },
         {QStringLiteral("if(((ContattiMarker[0] & 4) && (IngressiDigitali[0] & 1) || "
                         "(IngressiDigitali[0] & 2) && (IngressiDigitali[0] & 1)))") + q1,
          QStringLiteral("}")}},
        {"a split node marked earlier by a negation stays no stop point",
         [] {
             putRow(1, QStringLiteral("VCC NA:I1 NODO NOTT WIRE BOB:Q1"));
             putRow(2, QStringLiteral("_ _ CURVA2 NA:I2 WIRE BOB:Q2"));
         },
         {QStringLiteral("if(!((IngressiDigitali[0] & 1)))") + q1,
          QStringLiteral("if((IngressiDigitali[0] & 2) && (IngressiDigitali[0] & 1))   BobineReleUscita[0] |= 2;"),
          QStringLiteral("}")}},
        {"an action between two on one split node opens a second block",
         [] {
             putRow(1, QStringLiteral("VCC NA:I1 NODO NA:M3 WIRE BOB:Q1"));
             // Q5 sits between the two rungs of the split node, so the node's block closes before
             // it and opens again after it.
             putRow(2, QStringLiteral("VCC BOB:Q5 WIREV"));
             putRow(3, QStringLiteral("_ _ CURVA2 NA:I2 WIRE BOB:Q2"));
         },
         {QStringLiteral("if((IngressiDigitali[0] & 1))"), QStringLiteral("{"),
          QStringLiteral("\tif((ContattiMarker[0] & 4))") + q1, QStringLiteral("}"),
          QStringLiteral("BobineReleUscita[0] |= 16;"),
          QStringLiteral("if((IngressiDigitali[0] & 1))"), QStringLiteral("{"),
          QStringLiteral("\tif((IngressiDigitali[0] & 2))   BobineReleUscita[0] |= 2;"), QStringLiteral("}"),
          QStringLiteral("}")}},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        putSeparator(0, QStringLiteral("(Main)"));
        c.draw();
        putComment(1, 0, QStringLiteral("O-SEQ"));
        ASSERT_TRUE(B_Compiler::Compile()) << c.name;
        // No drawing here may cause a message box.
        EXPECT_TRUE(dialogs->calls().empty()) << c.name;
        const QStringList lines = body();
        EXPECT_EQ(lines.value(3), QStringLiteral("ResetNodi( 0,1);")) << c.name;
        EXPECT_EQ(lines.mid(4), c.lines) << c.name;
    }
}

// The lines of one sequential emission are counted from 0; a block's header takes one count
// and every line inside it shares the next.
TEST_F(GenerateTest, SequentialChecksumCountsBlocks)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO NA:M3 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC BOB:Q5 WIREV"));
    putRow(3, QStringLiteral("_ _ CURVA2 NA:I2 WIRE BOB:Q2"));
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_EQ(core::project().ProgramChecksumText, QStringLiteral(" [ChkSum: 2B28]"));
    // The user file's own checksum, used below to show that an area without actions adds nothing.
    const int32_t user = B_Compiler::ChecksumFile(modelDir() + QStringLiteral("/Utente.c"));
    EXPECT_EQ(B_Compiler::ProgramChecksum(), QStringLiteral(" [ChkSum: 2B28]"));

    // An area without actions adds nothing to the user file's checksum.
    core::InizializzaFoglioVariabili();
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    // ChecksumTextOf turns the raw number into the same " [ChkSum: XXXX]" form ProgramChecksum
    // returns.
    EXPECT_EQ(B_Compiler::ProgramChecksum(), B_Compiler::ChecksumTextOf(user));
}

// Rungs sharing a split node share one block under the node's condition.
TEST_F(GenerateTest, SequentialBlocksOnASplitNode)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO NA:M3 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("_ _ CURVA2 NA:I2 WIRE BOB:Q2"));
    ASSERT_TRUE(B_Compiler::Compile());
    // One "if" on I1 opens the block. Both rungs inside it are indented by a tab and test only
    // their own contact.
    EXPECT_EQ(body().mid(4), (QStringList{
        QStringLiteral("if((IngressiDigitali[0] & 1))"), QStringLiteral("{"),
        QStringLiteral("\tif((ContattiMarker[0] & 4))   BobineReleUscita[0] |= 1;"),
        QStringLiteral("\tif((IngressiDigitali[0] & 2))   BobineReleUscita[0] |= 2;"),
        QStringLiteral("}"), QStringLiteral("}")}));
}

// Edge elements on the rail are reported like a negation there and written as "0", so the
// file still compiles.
TEST_F(GenerateTest, SequentialEdgeOnTheRailIsReported)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NAP WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NOTT WIRE BOB:Q2"));
    // One OK answer is queued for each reported cell; the recorded calls keep drawing order.
    dialogs->answerMsgBox(dialogs::vbOK);
    dialogs->answerMsgBox(dialogs::vbOK);
    ASSERT_TRUE(B_Compiler::Compile());
    ASSERT_EQ(dialogs->calls().size(), 2u);
    // These prompts use "r:" and "c:", not the R/C form that cellPrompt builds.
    EXPECT_EQ(dialogs->calls()[0].prompt, QStringLiteral("Cell r:1 c:1"));
    EXPECT_EQ(dialogs->calls()[0].buttons, int(dialogs::vbCritical));
    EXPECT_EQ(dialogs->calls()[1].prompt, QStringLiteral("Cell r:2 c:1"));
    const QStringList lines = body();
    // Compile still returns true, with each condition written as 0.
    EXPECT_TRUE(lines.contains(QStringLiteral("if(0)   BobineReleUscita[0] |= 1;"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("if(0)   BobineReleUscita[0] |= 2;")));
}

TEST_F(GenerateTest, PanelMainAreaGoesToTheThreeFiles)
{
    // With MT560, the Main area's statements go to ladder1.c, and LadderMain only calls the three
    // functions.
    usePlcType(QStringLiteral("MT560"));
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    putSeparator(2, QStringLiteral("(Aux)"));
    putRow(3, QStringLiteral("VCC NA:I2 WIRE BOB:Q2"));
    ASSERT_TRUE(B_Compiler::Compile());
    const QStringList includes = kHeader.mid(1, 3);
    EXPECT_EQ(body().mid(0, 7), (QStringList{
        QStringLiteral("void LadderMain  (void)"), QStringLiteral("{"), QStringLiteral("     ResetNodi( 0, 1);"),
        QStringLiteral("     Ladder1();"), QStringLiteral("     Ladder2();"), QStringLiteral("     Ladder3();"),
        QStringLiteral("}")}));
    const QStringList ladder1 = includes + QStringList{
        QStringLiteral("void Ladder1(void)"), QStringLiteral("{"), QStringLiteral("    if (Ina( 1)) NodoSet( 1);"),
        QStringLiteral("    if (Nodo( 1)) QSet( 1);"), QStringLiteral("}")};
    const QStringList ladder2 = includes + QStringList{
        QStringLiteral("void Ladder2(void)"), QStringLiteral("{"), QStringLiteral("}")};
    EXPECT_EQ(modelLines(QStringLiteral("ladder1.c")), ladder1);
    EXPECT_EQ(modelLines(QStringLiteral("ladder2.c")), ladder2);
    // Areas other than Main stay in ladder.c.
    EXPECT_TRUE(body().contains(QStringLiteral("void LadderAux  (void)")));
}

// In the sequential mode a panel's Main area is written into ladder.c like any other area, and
// the three extra files hold empty functions.
TEST_F(GenerateTest, SequentialPanelMainAreaStaysInTheProgram)
{
    usePlcType(QStringLiteral("MT560"));
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_EQ(body(), (QStringList{QString(), QStringLiteral("void LadderMain  (void)"), QStringLiteral("{"),
                                   QStringLiteral("ResetNodi( 0,1);"),
                                   QStringLiteral("if((IngressiDigitali[0] & 1))   BobineReleUscita[0] |= 1;"),
                                   QStringLiteral("}")}));
    // mid(3) skips the three include lines of each file.
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(modelLines(QStringLiteral("ladder%1.c").arg(f)).mid(3),
                  (QStringList{QStringLiteral("void Ladder%1(void)").arg(f), QStringLiteral("{"), QStringLiteral("}")}))
            << f;
}

// Rows of a long panel Main area are spread over the three files at lines where the braces
// balance; 1000 rows still go whole into the first.
TEST_F(GenerateTest, LongPanelMainAreaIsSplit)
{
    usePlcType(QStringLiteral("MT640"));
    // Grows the sheet to 1100 rows so that 1001 rows of Main fit.
    core::growSheetRows(int16_t(1100 - sheet().SheetRows));
    putComment(1, 0, QStringLiteral("O-SPEED"));
    // draw(n) puts the Main separator at row 0, FM coils on rows 1 to n - 1 and the Aux separator
    // at row n. So draw(1001) gives 1000 FM statements.
    auto draw = [](int mainRows) {
        core::InizializzaFoglioVariabili();
        putSeparator(0, QStringLiteral("(Main)"));
        putComment(1, 0, QStringLiteral("O-SPEED"));
        for (int r = 1; r < mainRows; ++r) {
            // Each FM inline text ends in "AbilitaInterruptLadder(); }", which the count below
            // relies on.
            putRow(r, QStringLiteral("VCC NA:I1 WIRE BOB:FM"));
            putParam(r, 3, 0, 1, 1, r);
            putParam(r, 3, 1, 1, 1, 2);
            putParam(r, 3, 2, 109, 0, 0);
            putParam(r, 3, 3, 1, 0, 1);
        }
        putSeparator(mainRows, QStringLiteral("(Aux)"));
    };
    draw(1000);
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_GT(modelLines(QStringLiteral("ladder1.c")).size(), 3000);
    // Unsplit, ladder2.c holds only the three includes, its header and two braces: 6 lines.
    EXPECT_EQ(modelLines(QStringLiteral("ladder2.c")).size(), 6);
    // LadderMain_TMP.c appears only once the area is split.
    EXPECT_FALSE(QFile::exists(modelDir() + QStringLiteral("/LadderMain_TMP.c")));

    draw(1001);
    ASSERT_TRUE(B_Compiler::Compile());
    EXPECT_TRUE(QFile::exists(modelDir() + QStringLiteral("/LadderMain_TMP.c")));
    int statements = 0;
    for (int f = 1; f <= 3; ++f) {
        const QStringList lines = modelLines(QStringLiteral("ladder%1.c").arg(f));
        EXPECT_EQ(lines.value(3), QStringLiteral("void Ladder%1(void)").arg(f));
        EXPECT_EQ(lines.last(), QStringLiteral("}"));
        const QString text = lines.join(QLatin1Char('\n'));
        // Balanced braces in each file mean no FM block was cut between files.
        EXPECT_EQ(text.count(QLatin1Char('{')), text.count(QLatin1Char('}'))) << f;
        EXPECT_GT(lines.size(), 500) << f;
        statements += int(text.count(QStringLiteral("AbilitaInterruptLadder(); }")));
    }
    // Every statement lands in exactly one of the three files.
    EXPECT_EQ(statements, 1000);
}

TEST_F(GenerateTest, PanelFilesAreClosedWithoutAMainArea)
{
    usePlcType(QStringLiteral("MT560"));
    // Covers both modes, each with and without a separator that names no Main area.
    for (const QString& mode : {QString(), QStringLiteral("O-SEQ")}) {
        for (bool areas : {false, true}) {
            core::InizializzaFoglioVariabili();
            if (areas)
                putSeparator(0, QStringLiteral("(Other)"));
            putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
            putComment(1, 0, mode);
            ASSERT_TRUE(B_Compiler::Compile());
            for (int f = 1; f <= 3; ++f) {
                const QStringList lines = modelLines(QStringLiteral("ladder%1.c").arg(f));
                const QString text = lines.join(QLatin1Char('\n'));
                EXPECT_GE(text.count(QLatin1Char('}')), text.count(QLatin1Char('{'))) << f;
                // Index 3 is the header, so an empty body follows it directly in each file.
                EXPECT_EQ(lines.value(4), QStringLiteral("{"));
                EXPECT_EQ(lines.value(5), QStringLiteral("}")) << mode.toStdString() << areas;
            }
        }
    }
}

TEST_F(GenerateTest, StoppedCheckLeavesTheFilesAsTheyWere)
{
    rung(QString());
    ASSERT_TRUE(B_Compiler::Compile());
    const QByteArray before = readModelFile(QStringLiteral("ladder.c"));
    // The "_" leaves a gap between contact and coil, so Compile asks whether to go on.
    putRow(3, QStringLiteral("VCC NA:I1 _ BOB:Q1"));
    // Answering No stops the compile, and ladder.c must stay byte for byte as the first compile
    // wrote it.
    dialogs->answerMsgBox(dialogs::vbNo);
    EXPECT_FALSE(B_Compiler::Compile());
    EXPECT_EQ(readModelFile(QStringLiteral("ladder.c")), before);
}

TEST_F(GenerateTest, MissingModelFolderIsAnErrorAndWritesNothing)
{
    putRow(0, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    // No folder exists for this type, because usePlcType is never called for it.
    core::settings().PlcType = QStringLiteral("NOSUCH");
    try {
        B_Compiler::Compile();
        // Reached only if Compile returns instead of throwing.
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    // Nothing may reach the app folder either.
    EXPECT_FALSE(QFile::exists(appDir() + QStringLiteral("/ladder.c")));
}

TEST_F(GenerateTest, StatusPanelShowsTheCompileStart)
{
    putRow(0, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    ASSERT_TRUE(B_Compiler::Compile());
    // shown keeps only the latest text, so "Compiling", text 877 of the fixture's table, is also
    // the last status Compile set.
    EXPECT_EQ(status.shown, QStringLiteral("Compiling"));
}

} // namespace
