// Numbers typed into the contact and coil dialogs through the window system, in the notation of
// the user's desktop: what the cell and the saved project hold, and what is refused.
#include "fixture.h"

#include "core/texts.h"
#include "editor/forminseriscibobine.h"
#include "editor/forminseriscicontatti.h"
#include "editor/main_link.h"
#include "tests/support/defaultlocale.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/windowinput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <optional>

using namespace projecttest;

namespace {

// A parameter box of the installed KR470 catalogue, with the kind and sub-ranges it needs.
struct Box {
    const char* name;
    bool coil;
    int kind;
    std::vector<int> subRanges; // per slot, in order
    int slot;                   // the box typed into
    const char* prefix;         // its operand's letters on the sheet
};

const Box kBoxes[] = {
    {"timer preset K", true, 3, {1, 0}, 1, "K"},        // T: time base, preset
    {"compared word VW", false, 8, {1, 2, 0}, 0, "VW"}, // IF: VW 0..1999, ==, K
    {"compared constant K", false, 8, {1, 2, 0}, 2, "K"},
};

// A number taken, with the whole number the cell stores (rounded half to even).
struct Taken {
    double value;
    int32_t stored;
};

struct Typed {
    const char* text;
    std::optional<Taken> comma; // where the comma is the decimal mark; none: refused
    std::optional<Taken> point; // where the point is
};

const Typed kTyped[] = {
    {"1.500", std::nullopt, Taken{1.5, 2}},   {"1.234", std::nullopt, Taken{1.234, 1}},
    {"65.536", std::nullopt, Taken{65.536, 66}}, {"1,5", Taken{1.5, 2}, std::nullopt},
    {"12,5", Taken{12.5, 12}, std::nullopt},  {"1.5", Taken{1.5, 2}, Taken{1.5, 2}},
    {"1320", Taken{1320, 1320}, Taken{1320, 1320}},
};

constexpr int kFirstRow = 20;
constexpr int kCol = 1;
constexpr double kBefore = 7; // what the box held before the case's text

// The dialogs alone, with no main window around them.
class NoMainWindow : public editor::MainLink {
public:
    bool variableWindowLoaded() const override { return false; }
};

class DialogNumbers : public ProjectFolder, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        editor::setMainLink(&link_);
    }
    void TearDown() override
    {
        editor::setMainLink(nullptr);
        ProjectFolder::TearDown();
    }

    static QString sheetNumber(double v) { return QString::number(v, 'g', 15); }

    // Types into the box as a keyboard does (the box emptied first) and leaves it with Tab.
    static void typeAndLeave(testsupport::WindowInput& input, QLineEdit& box, const QString& text)
    {
        input.click(box);
        input.key(Qt::Key_A, Qt::ControlModifier);
        input.key(Qt::Key_Backspace);
        for (QChar c : text)
            input.key(c.isDigit() ? Qt::Key_0 + c.digitValue() : c == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period,
                      Qt::NoModifier, QString(c));
        input.key(Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

private:
    NoMainWindow link_;
};

TEST_P(DialogNumbers, AreTakenInTheUsersNotationOrRefusedWith429)
{
    const QLocale locale{QString::fromLatin1(GetParam())};
    const testsupport::DefaultLocale users(locale);
    const bool commaLocale = locale.decimalPoint() == QLatin1String(",");
    const QString refusal = Variabili_A::LangText(429);
    QStringList expected;
    int row = kFirstRow;
    for (const Box& b : kBoxes) {
        for (const Typed& t : kTyped) {
            const QString typed = QString::fromLatin1(t.text);
            SCOPED_TRACE(std::string(b.name) + " \"" + t.text + "\"");
            testsupport::putCell(row, kCol, QString::fromLatin1(b.coil ? "BOB" : "NA"));
            core::sheetView().SelRow = row;
            core::sheetView().SelCol = kCol;
            core::sheetView().CellDialogOpen = true;
            editor::ElementDialog& d = b.coil ? static_cast<editor::ElementDialog&>(FormInserisciBobine::Load())
                                              : static_cast<editor::ElementDialog&>(FormInserisciContatti::Load());
            ASSERT_FALSE(d.LoadFailed);
            d.show();
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            d.OptionTipo[size_t(b.kind)]->click();
            for (size_t n = 0; n < b.subRanges.size(); ++n)
                d.Slots[n].ComboTipoParametro->setCurrentIndex(b.subRanges[n]);
            QLineEdit& box = *d.Slots[size_t(b.slot)].TextValoreParametro;
            ASSERT_FALSE(box.isHidden());
            testsupport::WindowInput input(d);
            for (size_t n = 0; n < b.subRanges.size(); ++n) {
                if (!d.Slots[n].TextValoreParametro->isHidden())
                    typeAndLeave(input, *d.Slots[n].TextValoreParametro, sheetNumber(kBefore));
            }
            const qsizetype seen = scripted->msgBoxPrompts().size();

            typeAndLeave(input, box, typed);
            const std::optional<Taken> taken = commaLocale ? t.comma : t.point;
            if (taken) {
                EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList());
                EXPECT_EQ(d.ValorePar[size_t(b.slot)].value_or(-1), taken->value);
            } else {
                EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), QStringList{refusal});
                EXPECT_EQ(QApplication::focusWidget(), &box) << "the keyboard is not back in the refused box";
                EXPECT_EQ(d.ValorePar[size_t(b.slot)].value_or(-1), kBefore);
                // OK with the refused text still in the box writes nothing, and the keyboard
                // goes back to the box once the message is answered.
                const QString cell = cellText(row, kCol);
                input.click(*d.TastoOk);
                QCoreApplication::processEvents();
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(cellText(row, kCol), cell);
                EXPECT_EQ(scripted->msgBoxPrompts().last(), refusal);
                EXPECT_EQ(QApplication::focusWidget(), &box);
                // Corrected by the user, as the box asks.
                typeAndLeave(input, box, sheetNumber(kBefore));
            }
            input.click(*d.TastoOk);
            QCoreApplication::processEvents();
            EXPECT_FALSE(d.isVisible());

            // The sheet shows the number with the point, the cell holds it rounded.
            const Taken stored = taken.value_or(Taken{kBefore, int32_t(kBefore)});
            const double value = stored.value;
            const core::Sheet& s = core::sheet();
            EXPECT_EQ(s.ValoreParametro_NRC0(b.slot, row, kCol), stored.stored);
            EXPECT_TRUE(s.TestoParametriFunzioneLogica_RC(row, kCol).str().contains(QLatin1String(b.prefix) + sheetNumber(value)))
                << s.TestoParametriFunzioneLogica_RC(row, kCol).str().toStdString();
            expected << cellText(row, kCol);
            ++row;
        }
    }

    // The saved project, read into an emptied sheet, holds what each case stored.
    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    load(core::project().ProjectFile);
    QStringList read;
    for (int r = kFirstRow; r < row; ++r)
        read << cellText(r, kCol);
    EXPECT_EQ(read, expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, DialogNumbers, ::testing::Values("it_IT", "de_DE", "fr_FR", "C"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
