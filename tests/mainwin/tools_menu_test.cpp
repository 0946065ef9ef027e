// The Tools menu offers the bitmap converter to the panel models only, deciding at each opening,
// and opens it beside the main window without waiting for it.
#include "compiler/frmbmptoasm.h"
#include "fixture.h"

#include <QAction>
#include <QMenu>

namespace mainwintest {
namespace {

class ToolsMenu : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
    }
    // Opens and closes the menu as the user does.
    void openTools()
    {
        QMenu* tools = main->Menu(QStringLiteral("MenuTools"));
        tools->popup(QPoint());
        tools->hide();
    }
    MDIFormMain* main = nullptr;
};

TEST_F(ToolsMenu, OffersTheBitmapConverterOnlyForThePanelsAsTheModelIsAtEachOpening)
{
    struct Step {
        const char* model;
        bool offered;
    };
    const Step steps[] = {{"MT560", true}, {"KR470A", false}, {"MT640", true}, {"JB700", false}, {"", false}, {"MT640", true}};
    for (const Step& s : steps) {
        core::settings().PlcType = QLatin1String(s.model);
        openTools();
        EXPECT_EQ(main->MenuItem(QStringLiteral("MenuBitmap"))->isEnabled(), s.offered) << s.model;
    }
}

TEST_F(ToolsMenu, TheBitmapConverterOpensWithoutWaitingAndOnlyOnce)
{
    core::settings().PlcType = QStringLiteral("MT560");
    openTools();
    main->MenuItem(QStringLiteral("MenuBitmap"))->trigger();
    ASSERT_TRUE(FrmBmpToAsm::IsLoaded());
    FrmBmpToAsm* converter = FrmBmpToAsm::instance();
    EXPECT_TRUE(converter->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(converter->windowTitle(), Variabili_A::LangText(845));

    main->MenuItem(QStringLiteral("MenuBitmap"))->trigger();
    EXPECT_EQ(FrmBmpToAsm::instance(), converter);
}

} // namespace
} // namespace mainwintest
