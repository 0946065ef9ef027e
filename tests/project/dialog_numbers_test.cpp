// Numbers typed into the contact and coil dialogs through the window system, in the notation of
// the user's desktop: what the cell and the saved project hold, and what is refused.
#include "fixture.h"

#include "compiler/b_compiler.h"
#include "core/texts.h"
#include "editor/forminseriscibobine.h"
#include "editor/forminseriscicontatti.h"
#include "editor/main_link.h"
#include "tests/support/defaultlocale.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/windowinput.h"
#include "platform/vb/record.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <optional>

using namespace projecttest;

namespace {

// A parameter box of the installed KR470 catalogue, with the kind and sub-ranges it needs, and
// what the sheet and the compiled program show for the value v it takes (the other boxes hold 7).
struct Box {
    const char* name;
    bool coil;
    int kind;
    std::vector<int> subRanges; // per slot, in order
    int slot;                   // the box typed into
    const char* sheetText;      // %1: the value
    const char* statement;      // in ladder.c
};

const Box kBoxes[] = {
    {"timer preset K", true, 3, {1, 0}, 1, " ( 100ms ,K%1 )", "TSet( 1, 1, 0, %1);"}, // T: time base, preset
    {"compared word VW", false, 8, {1, 2, 0}, 0, " ( VW%1>K7 )", "IFna( 1, %1, 2, 0, 7)"}, // IF: VW 0..1999, >, K
    {"compared constant K", false, 8, {1, 2, 0}, 2, " ( VW7>K%1 )", "IFna( 1, 7, 2, 0, %1)"},
};

// Every slot and operand number is whole: a fraction is refused, never rounded, so that the sheet
// and the printout show the number the controller gets.
struct Typed {
    const char* text;
    std::optional<int> comma; // taken where the comma is the decimal mark; none: refused
    std::optional<int> point; // where the point is
};

const Typed kTyped[] = {
    {"1.500", std::nullopt, std::nullopt}, // 1500 to an Italian, 1.5 to an American
    {"1.234", std::nullopt, std::nullopt}, {"65.536", std::nullopt, std::nullopt},
    {"1,5", std::nullopt, std::nullopt},   {"12,5", std::nullopt, std::nullopt},
    {"1.5", std::nullopt, std::nullopt},   {"12,0", 12, std::nullopt},
    {"3.0", 3, 3},                         {"1320", 1320, 1320},
};

constexpr int kFirstRow = 20;
constexpr int kBefore = 7; // what the box held before the case's text

// The dialogs alone, with no main window around them.
class NoMainWindow : public editor::MainLink {
public:
    bool variableWindowLoaded() const override { return false; }
};

// The compile's progress, shown nowhere.
class NoStatusPanel : public B_Compiler::CompilerUi {
public:
    void setStatusText(const QString&) override {}
};

class DialogNumbers : public ProjectFolder, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        editor::setMainLink(&link_);
        B_Compiler::setCompilerUi(&status_);
    }
    void TearDown() override
    {
        B_Compiler::setCompilerUi(nullptr);
        editor::setMainLink(nullptr);
        ProjectFolder::TearDown();
    }

    // Types into the box as a keyboard does (the box emptied first) and leaves it with Tab.
    static void typeAndLeave(testsupport::WindowInput& input, QLineEdit& box, const QString& text)
    {
        input.click(box);
        input.key(Qt::Key_A, Qt::ControlModifier);
        input.key(Qt::Key_Backspace);
        for (QChar c : text)
            input.key(c.isDigit()                ? Qt::Key_0 + c.digitValue()
                      : c == QLatin1Char(',')    ? Qt::Key_Comma
                      : c == QLatin1Char('\'') ? Qt::Key_Apostrophe
                                                 : Qt::Key_Period,
                      Qt::NoModifier, QString(c));
        input.key(Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // The statements of ladder.c that carry the boxes' values.
    QStringList compiledStatements() const
    {
        QStringList out;
        const QString c = QString::fromLatin1(vb::readWholeFile(dir.file(QStringLiteral("ladder.c"))));
        static const QRegularExpression statement(QStringLiteral(R"((TSet\([^;]*;|IFna\([^)]*\)))"));
        for (auto it = statement.globalMatch(c); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }

    // The compile stops at column 2 of the row, on the value shown as K12.5, and writes no C.
    void expectCompileStopsAtK125(int row)
    {
        const qsizetype seen = scripted->msgBoxPrompts().size();
        EXPECT_FALSE(B_Compiler::Compile());
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen),
                  QStringList{Variabili_A::LangText(2011) + QStringLiteral(": R%1 C2\r\n").arg(row) + Variabili_A::LangText(2023)
                              + QStringLiteral(" K12.5")});
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("ladder.c"))));
    }

private:
    NoMainWindow link_;
    NoStatusPanel status_;
};

TEST_P(DialogNumbers, FractionsAndTextsOfTwoReadingsAreRefusedWith429)
{
    const QLocale locale{QString::fromLatin1(GetParam())};
    const testsupport::DefaultLocale users(locale);
    const bool commaLocale = locale.decimalPoint() == QLatin1String(",");
    const QString refusal = Variabili_A::LangText(429);
    QStringList expectedCells;
    QStringList expectedStatements;
    std::vector<std::pair<int, int>> cells; // row, column
    int row = kFirstRow;
    for (const Box& b : kBoxes) {
        for (const Typed& t : kTyped) {
            const QString typed = QString::fromLatin1(t.text);
            SCOPED_TRACE(std::string(b.name) + " \"" + t.text + "\"");
            // A rung the compiler takes: the contact in column 1, the coil in column 2.
            const int col = b.coil ? 2 : 1;
            testsupport::putRow(row, QString::fromLatin1(b.coil ? "VCC NA:I1 BOB" : "VCC NA WIRE BOB:Q1"));
            core::sheetView().SelRow = row;
            core::sheetView().SelCol = int16_t(col);
            core::sheetView().CellDialogOpen = true;
            // The dialog unloads itself at a taken OK: a test that finds it gone stops there.
            const QPointer<editor::ElementDialog> d = b.coil ? static_cast<editor::ElementDialog*>(&FormInserisciBobine::Load())
                                                             : static_cast<editor::ElementDialog*>(&FormInserisciContatti::Load());
            ASSERT_FALSE(d->LoadFailed);
            d->show();
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            d->OptionTipo[size_t(b.kind)]->click();
            for (size_t n = 0; n < b.subRanges.size(); ++n)
                d->Slots[n].ComboTipoParametro->setCurrentIndex(b.subRanges[n]);
            const QPointer<QLineEdit> box = d->Slots[size_t(b.slot)].TextValoreParametro;
            ASSERT_FALSE(box->isHidden());
            testsupport::WindowInput input(*d);
            for (size_t n = 0; n < b.subRanges.size(); ++n) {
                if (!d->Slots[n].TextValoreParametro->isHidden())
                    typeAndLeave(input, *d->Slots[n].TextValoreParametro, QString::number(kBefore));
            }
            const qsizetype seen = scripted->msgBoxPrompts().size();

            typeAndLeave(input, *box, typed);
            const std::optional<int> taken = commaLocale ? t.comma : t.point;
            if (taken) {
                EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList());
                EXPECT_EQ(d->ValorePar[size_t(b.slot)].value_or(-1), *taken);
            } else {
                EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList{refusal});
                EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard is not back in the refused box";
                EXPECT_EQ(d->ValorePar[size_t(b.slot)].value_or(-1), kBefore);
                // OK with the refused text still in the box writes nothing, and the keyboard
                // goes back to the box once the message is answered.
                const QString cell = cellText(row, col);
                const qsizetype beforeOk = scripted->msgBoxPrompts().size();
                input.click(*d->TastoOk);
                QCoreApplication::processEvents();
                ASSERT_TRUE(d && d->isVisible()) << "OK took a refused text";
                EXPECT_EQ(cellText(row, col), cell);
                // The press takes the keyboard from the box (its check) and the click runs OK's;
                // a scripted answer, unlike a real box, lets the click through to OK.
                const QStringList atOk = scripted->msgBoxPrompts().mid(beforeOk);
                EXPECT_FALSE(atOk.isEmpty());
                EXPECT_EQ(atOk, QStringList(atOk.size(), refusal));
                EXPECT_EQ(QApplication::focusWidget(), box);
                // Corrected by the user, as the box asks.
                typeAndLeave(input, *box, QString::number(kBefore));
            }
            input.click(*d->TastoOk);
            QCoreApplication::processEvents();
            ASSERT_FALSE(d && d->isVisible()) << "OK refused the value";

            const int stored = taken.value_or(kBefore);
            const core::Sheet& s = core::sheet();
            EXPECT_EQ(s.ValoreParametro_NRC0(b.slot, row, col), stored);
            EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(row, col).str().trimmed(),
                      QString::fromLatin1(b.sheetText).arg(stored).trimmed());
            expectedCells << cellText(row, col);
            cells.emplace_back(row, col);
            expectedStatements << QString::fromLatin1(b.statement).arg(stored);
            ++row;
        }
    }
    // A cell of an older project whose text shows a fraction the cell never held opens as it is.
    const int older = row;
    testsupport::putRow(older, QStringLiteral("VCC NA:I1 BOB:T2"));
    testsupport::putParam(older, 2, 0, 104, 1, 0);
    testsupport::putParam(older, 2, 1, 1, 0, 12);
    testsupport::putParameterText(older, 2, QStringLiteral(" ( 100ms ,K12.5 )"));
    expectedCells << cellText(older, 2);
    cells.emplace_back(older, 2);
    expectedStatements << QStringLiteral("TSet( 2, 1, 0, 12);");
    ++row;

    // The saved project, read into an emptied sheet, holds what each case stored, and the
    // program compiled from it the same numbers.
    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    load(core::project().ProjectFile);
    QStringList read;
    for (const auto& [r, c] : cells)
        read << cellText(r, c);
    EXPECT_EQ(read, expectedCells);
    // Its compile stops at that cell: the controller would run 12 where the sheet shows 12.5.
    expectCompileStopsAtK125(older);
    // The value confirmed in its dialog, the cell shows what it holds.
    testsupport::putParameterText(older, 2, QStringLiteral(" ( 100ms ,K12 )"));
    ASSERT_TRUE(B_Compiler::Compile());
    // The statements come column by column: compared as sets of lines.
    QStringList compiled = compiledStatements();
    compiled.sort();
    expectedStatements.sort();
    EXPECT_EQ(compiled, expectedStatements);
}

// The operand number is whole too: a text with a decimal mark or a grouping mark stays in the
// list's box as typed, and OK refuses it with 429 and leaves the cell as it was; it is never read
// as the digits left once the marks are dropped ("12,5" as 125).
TEST_P(DialogNumbers, OperandNumbersThatAreNoWholeNumberAreRefusedWith429)
{
    const testsupport::DefaultLocale users(QLocale{QString::fromLatin1(GetParam())});
    const QString refusal = Variabili_A::LangText(429);
    struct Dialog {
        const char* name;
        bool coil;
        int kind; // M among the dialog's kinds
    };
    const Dialog dialogs[] = {{"contact", false, 2}, {"coil", true, 1}};
    int row = kFirstRow;
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        const int col = dialog.coil ? 2 : 1;
        testsupport::putRow(row, QString::fromLatin1(dialog.coil ? "VCC NA:I1 BOB" : "VCC NA WIRE BOB:Q1"));
        core::sheetView().SelRow = row;
        core::sheetView().SelCol = int16_t(col);
        // Types into the operand number's box as a keyboard does and presses OK; answers whether
        // the dialog took it, with the box's text as it stood at OK.
        auto typeAndOk = [&](const QString& text, bool chooseMarker, QString& shownAtOk) {
            core::sheetView().CellDialogOpen = true;
            const QPointer<editor::ElementDialog> d = dialog.coil ? static_cast<editor::ElementDialog*>(&FormInserisciBobine::Load())
                                                                  : static_cast<editor::ElementDialog*>(&FormInserisciContatti::Load());
            if (!d || d->LoadFailed) {
                ADD_FAILURE() << "the dialog did not load";
                return false;
            }
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d)) {
                ADD_FAILURE() << "the dialog never became active";
                return false;
            }
            if (chooseMarker)
                d->OptionTipo[size_t(dialog.kind)]->click();
            testsupport::WindowInput input(*d);
            typeAndLeave(input, *d->ComboNumero->lineEdit(), text);
            shownAtOk = d->ComboNumero->currentText();
            input.click(*d->TastoOk);
            QCoreApplication::processEvents();
            if (!d || !d->isVisible())
                return true;
            d->TastoAnnulla_Click();
            return false;
        };
        QString shown;
        ASSERT_TRUE(typeAndOk(QStringLiteral("7"), true, shown));
        ASSERT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(row, col).str().trimmed(), QStringLiteral("M7"));
        const QString before = cellText(row, col);

        for (const char* text : {"12,5", "12.5", "1,5", "1.500", "12,,0", "1'2"}) {
            SCOPED_TRACE(text);
            const qsizetype seen = scripted->msgBoxPrompts().size();
            EXPECT_FALSE(typeAndOk(QString::fromLatin1(text), false, shown)) << "OK took the text";
            EXPECT_EQ(shown, QString::fromLatin1(text)) << "the box dropped what it did not take";
            EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList{refusal});
            EXPECT_EQ(cellText(row, col), before);
        }
        const qsizetype seen = scripted->msgBoxPrompts().size();
        ASSERT_TRUE(typeAndOk(QStringLiteral("12"), false, shown));
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList());
        EXPECT_EQ(core::sheet().TestoFunzioneLogicaEnumero_RC(row, col).str().trimmed(), QStringLiteral("M12"));
        EXPECT_EQ(core::sheet().NumeroFunzioneLogicaCella_RC(row, col), 11);
        ++row;
    }
}

// An older project's file (before version 456) kept each value as a floating number beside the
// text shown then. The open rounds 12.5 to 12 and keeps the text; the compile stops at that cell,
// naming the value as the sheet shows it, rather than run 12 unseen.
TEST_P(DialogNumbers, AnOlderProjectsFractionStopsTheCompileAtItsCell)
{
    const testsupport::DefaultLocale users(QLocale{QString::fromLatin1(GetParam())});
    const auto single = [](float f) {
        QByteArray b(4, '\0');
        std::memcpy(b.data(), &f, 4);
        return b;
    };
    const std::array<Slot, 4> timer = {Slot{single(0), 104, 1}, Slot{single(12.5f), 1, 0}, Slot{single(-1), -1, 0},
                                       Slot{single(0), 0, 0}};
    const QString file = dir.file(QStringLiteral("older.lxp"));
    dir.write(QStringLiteral("older.lxp"), magic() + record(7, le16(455)) + record(0, cellData(kFirstRow, 0, core::VCC))
                                                 + record(0, cellData(kFirstRow, 1, core::NA, "I1", 0, 0))
                                                 + record(0, cellData(kFirstRow, 2, core::BOB, "T2", 3, 1, " ( 100ms ,K12.5 )", "", timer)));
    load(file);
    const core::Sheet& s = core::sheet();
    EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(kFirstRow, 2).str().trimmed(), QStringLiteral("( 100ms ,K12.5 )"));
    EXPECT_EQ(s.ValoreParametro_NRC0(1, kFirstRow, 2), 12);

    expectCompileStopsAtK125(kFirstRow);
}

INSTANTIATE_TEST_SUITE_P(Locales, DialogNumbers, ::testing::Values("it_IT", "de_DE", "fr_FR", "de_CH", "en_US", "C"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
