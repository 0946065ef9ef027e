// The main toolbar's "Print": the whole job on the real windows, to a PDF file, with the names
// typed into the variable window and a sheet changed since its last rebuild.
#include "fixture.h"

#include "core/vartable.h"
#include "mainwin/formnomidescrizioni.h"
#include "platform/grid/flexgrid.h"
#include "render/formconfigurastampa.h"
#include "render/formstampa.h"
#include "render/printer.h"
#include "tests/support/pdfpages.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPrinter>

namespace mainwintest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putSeparator;

class PrintCommand : public ProgramFolder {
protected:
    // Types a name and a description into the variable window's row of an address.
    static void nameInGrid(FormNomiDescrizioni& form, const QString& address, const QString& name, const QString& description)
    {
        grid::FlexGrid& g = *form.GridVariabili;
        for (int r = 1; r < g.Rows(); ++r) {
            if (g.TextMatrix(r, 1) == address) {
                g.setTextMatrix(r, 0, name);
                g.setTextMatrix(r, 2, description);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << address.toStdString();
    }
};

TEST_F(PrintCommand, PrintsTheProjectFromTheToolbar)
{
    MDIFormMain& main = loadMainWindow();
    const int first = core::sheet().SheetRows - 40; // below the template's rows
    putSeparator(first, QStringLiteral("Pumps"));
    putCell(first + 2, 1, QStringLiteral("NA:I1"));
    putCell(first + 2, 17, QStringLiteral("BOB:Q1"));
    putComment(first + 2, 1, QStringLiteral("Start button"));
    main.ToolbarMDI_ButtonClick(QStringLiteral("Desc"));
    FormNomiDescrizioni* names = FormNomiDescrizioni::instance();
    ASSERT_NE(names, nullptr);
    nameInGrid(*names, QStringLiteral("I1"), QStringLiteral("StartButton"), QStringLiteral("Green push button"));
    // An edit after the last rebuild: the tables must show it.
    putCell(first + 4, 1, QStringLiteral("NA:I7"));
    core::variableWindow().VariabileModificata = true;

    render::programPrinter().setOutputFormat(QPrinter::PdfFormat);
    render::programPrinter().setPageSize(QPageSize(QPageSize::A4));
    forms::setModalHookForTests([](QWidget& w) {
        if (auto* d = qobject_cast<FormConfiguraStampa*>(&w))
            d->CmdOK_Click();
    });
    QAction* print = main.ToolbarButton(QStringLiteral("Print"));
    ASSERT_TRUE(print->isEnabled());
    EXPECT_EQ(print->toolTip(), Variabili_A::LangText(26));
    print->trigger();

    EXPECT_FALSE(FormStampa::IsLoaded());
    EXPECT_TRUE(scripted->unexpected().empty());
    // An untitled project: "Ladrix.pdf" in the installation root, for want of a last project.
    const QString pdf = dir.file(QStringLiteral("Ladrix.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(main.Panel(1)->text(), Variabili_A::LangText(979) + QLatin1Char(' ') + QDir::toNativeSeparators(pdf));
    const QStringList pages = testsupport::pdfPageTexts(pdf);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].simplified().startsWith(main.windowTitle().trimmed())) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("pagina %1").arg(i + 1))) << i;
    }
    EXPECT_TRUE(pages[0].simplified().contains(Variabili_A::LangText(327) + QLatin1Char(' ') + core::settings().PlcType.trimmed()));
    EXPECT_TRUE(pages.join(QString()).contains(QStringLiteral("Start button")));
    const QString tables = pages.last().simplified();
    EXPECT_TRUE(tables.contains(QStringLiteral("StartButton I1 Green push button")));
    EXPECT_TRUE(tables.contains(QStringLiteral("I7"))) << "rebuilt before the first table";
    EXPECT_FALSE(core::variableWindow().VariabileModificata);

    // The variable window is left out of sight, filtered on the last table.
    ASSERT_TRUE(FormNomiDescrizioni::IsLoaded());
    EXPECT_FALSE(names->isVisible());
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(names->parentWidget())->isVisible());
    EXPECT_EQ(names->CurrentFilterKey, QStringLiteral("Q"));
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf, QStringLiteral("print-from-toolbar")));
}

// A new project as the template leaves it, its first rung on row 12 right under the "(Main)"
// title, printed by area ("Stampa compressa" unticked): the rung's page is in the printout, the
// areas without rungs are not.
TEST_F(PrintCommand, PrintsTheFirstRungUnderMainOfANewProject)
{
    MDIFormMain& main = loadMainWindow();
    ASSERT_EQ(core::sheet().IndiceBitMapCella_RC(11, 0), core::SEPA);
    putCell(12, 1, QStringLiteral("NA:I1"));
    putCell(12, 17, QStringLiteral("BOB:Q1"));
    putComment(12, 1, QStringLiteral("Start button"));

    render::programPrinter().setOutputFormat(QPrinter::PdfFormat);
    render::programPrinter().setPageSize(QPageSize(QPageSize::A4));
    forms::setModalHookForTests([](QWidget& w) {
        if (auto* d = qobject_cast<FormConfiguraStampa*>(&w)) {
            d->chkConfig(1)->setChecked(false);
            d->CmdOK_Click();
        }
    });
    main.ToolbarButton(QStringLiteral("Print"))->trigger();

    EXPECT_TRUE(scripted->unexpected().empty());
    const QString pdf = dir.file(QStringLiteral("Ladrix.pdf"));
    const QStringList pages = testsupport::pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3) << "the summary, (Main), the tables";
    const QString ladder = pages[1].simplified();
    EXPECT_TRUE(ladder.contains(QStringLiteral("(Main)"))) << ladder.toStdString();
    EXPECT_TRUE(ladder.contains(QStringLiteral("Start button")));
    EXPECT_TRUE(ladder.contains(QStringLiteral("Q1")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("(Init)"))) << "areas without rungs are left out";
}

} // namespace
} // namespace mainwintest
