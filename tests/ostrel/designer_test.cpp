// The shipped library and its Designer plugin from the installed tree: the toolbox entry, the
// library's own boxes, a form edited in Designer's form editor and a saved one loaded at run time
// through the plugin, and the saved form compiled by uic.
#include "ostrel/numbox.h"
#include "tests/ostrel/realboxes.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "ui_boundsform.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QPluginLoader>
#include <QTest>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerObjectInspectorInterface>
#include <QtDesigner/QDesignerActionEditorInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerWidgetBoxInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QUiLoader>
#include <QXmlStreamReader>

namespace {

// Tests the numBox widget library and its Qt Designer plugin as installed in the distribution
// tree. One test loads the plugin with QPluginLoader and checks its toolbox entry, icon, domXml
// and a created widget; another watches the library's own message box through RealBoxes.
// DesignerSession builds Designer's form editor without its main window, so a form can be edited
// as the property editor does and then saved; loadForm reads saved .ui contents with QUiLoader
// from the same plugin folder. The last tests check that saved bounds and values come back,
// whether loaded at run time or compiled by uic, with no message box shown.
const QString kPluginFolder = QStringLiteral(LADRIX_DIST_DIR "/designer");

// A box of a loaded form, with the saved bounds and value.
void expectSaved(const ostrel::numBox* box, double min, double max, double value)
{
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MinValue(), min);
    EXPECT_EQ(box->MaxValue(), max);
    EXPECT_EQ(box->Value(), value);
}

// Qt Designer's form editor without its main window: the plugin as Designer loads it, and
// properties set as its property editor sets them. Torn down in the order Designer uses.
class DesignerSession {
public:
    DesignerSession()
    {
        QCoreApplication::addLibraryPath(QStringLiteral(LADRIX_DIST_DIR)); // plugins in <path>/designer
        core_ = QDesignerComponents::createFormEditor(nullptr);
        QDesignerComponents::initializeResources();
        QDesignerComponents::initializePlugins(core_);
        // Each component gets window_ as parent, so resetting window_ destroys them all before the
        // core goes.
        core_->setWidgetBox(QDesignerComponents::createWidgetBox(core_, window_.get()));
        QDesignerComponents::createTaskMenu(core_, window_.get());
        core_->setPropertyEditor(QDesignerComponents::createPropertyEditor(core_, window_.get()));
        core_->setObjectInspector(QDesignerComponents::createObjectInspector(core_, window_.get()));
        core_->setActionEditor(QDesignerComponents::createActionEditor(core_, window_.get()));
        core_->setIntegration(new QDesignerIntegration(core_, window_.get()));
    }
    ~DesignerSession()
    {
        // The form goes first, then the window holding the components, and the core last, since
        // the form and the components were made from it.
        delete form_;
        window_.reset();
        delete core_;
    }
    QDesignerFormWindowInterface* newForm(const QString& ui)
    {
        // The form window has no parent; the session owns it and deletes it in its destructor.
        form_ = core_->formWindowManager()->createFormWindow(nullptr);
        form_->setContents(ui);
        return form_;
    }

private:
    QDesignerFormEditorInterface* core_ = nullptr;
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    QDesignerFormWindowInterface* form_ = nullptr;
};

// A form loaded at run time, its custom widgets made by the plugin of the installed tree.
std::unique_ptr<QWidget> loadForm(QIODevice& ui)
{
    QUiLoader loader;
    // QUiLoader looks for custom widget plugins in this folder, so numBox comes from the installed
    // tree.
    loader.addPluginPath(kPluginFolder);
    EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("ostrel::numBox")));
    // load returns null on failure; errorString then tells why, and callers check the pointer
    // before use.
    std::unique_ptr<QWidget> form(loader.load(&ui));
    EXPECT_NE(form, nullptr) << loader.errorString().toStdString();
    return form;
}

using DesignerPlugin = testsupport::ProgramTest;

TEST_F(DesignerPlugin, LoadsFromTheInstalledTreeWithItsToolboxEntry)
{
    // Loading the library file directly, not through the library paths, shows that the installed
    // file itself loads.
    QPluginLoader loader(kPluginFolder + QStringLiteral("/libOstrelDesigner.so"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->name(), QStringLiteral("ostrel::numBox"));
    EXPECT_EQ(plugin->group(), QStringLiteral("Quorvel"));
    EXPECT_EQ(plugin->includeFile(), QStringLiteral("ostrel/numbox.h"));
    EXPECT_FALSE(plugin->isContainer());
    // A picture that is not all gray means the icon has colour, not a blank or grayscale image.
    const QPixmap picture = plugin->icon().pixmap(QSize(16, 15));
    EXPECT_EQ(picture.size(), QSize(16, 15));
    EXPECT_FALSE(picture.toImage().allGray());

    QXmlStreamReader xml(plugin->domXml());
    QString displayName, widgetClass;
    // The ui element's displayname comes before the first widget element, whose class is what
    // Designer instantiates; scanning stops there.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("ui"))
            displayName = xml.attributes().value(QLatin1String("displayname")).toString();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            widgetClass = xml.attributes().value(QLatin1String("class")).toString();
            break;
        }
    }
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(displayName, QStringLiteral("numBox")); // what the toolbox shows
    EXPECT_EQ(widgetClass, QStringLiteral("ostrel::numBox"));

    QWidget parent;
    QWidget* widget = plugin->createWidget(&parent);
    auto* box = qobject_cast<ostrel::numBox*>(widget);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &parent);
    EXPECT_EQ(box->txtBox()->text(), QStringLiteral("0"));
}

TEST_F(DesignerPlugin, TheLibraryShowsItsOwnQtBoxes)
{
    ostreltest::RealBoxes watch;
    ostrel::numBox box;
    // 2000 lies above the maximum, so it is refused: MinValue keeps -1000, and one box is shown
    // with a title, a text and a 0 icon field.
    box.setMinValue(2000);
    EXPECT_EQ(watch.shown, QStringList{"Ostrel|Il minimo non può superare il massimo.|0"}); // no icon
    EXPECT_EQ(box.MinValue(), -1000);
}

TEST_F(DesignerPlugin, UiLoaderBuildsASavedFormThroughThePluginWithoutABox)
{
    ostreltest::RealBoxes watch;
    QFile file(QStringLiteral(OSTREL_FORM));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::unique_ptr<QWidget> form = loadForm(file);
    ASSERT_NE(form, nullptr);

    auto* high = form->findChild<ostrel::numBox*>(QStringLiteral("high"));
    auto* low = form->findChild<ostrel::numBox*>(QStringLiteral("low"));
    expectSaved(high, 2000, 3000, 2500);
    expectSaved(low, -5000, -2000, -2000.5);
    // expectSaved's ASSERT_NE only returns from that helper, so both pointers are checked again
    // before they are used below.
    ASSERT_TRUE(high && low);
    EXPECT_EQ(high->Language(), ostrel::numBox::Inglese);
    EXPECT_EQ(low->txtBox()->text(), QStringLiteral("-2000.5"));
    EXPECT_EQ(high->MaxDigits(), 4);
    // Waiting runs the event loop, so a box posted for later would also have reached watch.shown.
    QTest::qWait(50);
    EXPECT_TRUE(watch.shown.isEmpty());
}

TEST_F(DesignerPlugin, AFormEditedInDesignerSavesTheBagAndLoadsBackWithoutABox)
{
    ostreltest::RealBoxes watch;
    DesignerSession designer;
    QDesignerFormWindowInterface* form = designer.newForm(QStringLiteral(
        "<ui version=\"4.0\"><class>Form</class><widget class=\"QWidget\" name=\"Form\">"
        "<widget class=\"ostrel::numBox\" name=\"high\"/></widget></ui>"));
    auto* high = form->mainContainer()->findChild<ostrel::numBox*>(QStringLiteral("high"));
    ASSERT_NE(high, nullptr);

    // As the property editor sets them: the top first, so that each bound is accepted.
    form->cursor()->setWidgetProperty(high, QStringLiteral("MaxValue"), 3000.0);
    form->cursor()->setWidgetProperty(high, QStringLiteral("MinValue"), 2000.0);
    form->cursor()->setWidgetProperty(high, QStringLiteral("Value"), 2500.0);
    const QString saved = form->contents();

    // The bounds are saved together in one PropertyBag property rather than each on its own.
    EXPECT_TRUE(saved.contains(QStringLiteral("<property name=\"PropertyBag\">"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("<property name=\"MinValue\">")));
    QByteArray bytes = saved.toUtf8();
    // The saved text is read back from memory, through the same loader as a file.
    QBuffer buffer(&bytes);
    const std::unique_ptr<QWidget> loaded = loadForm(buffer);
    ASSERT_NE(loaded, nullptr);
    expectSaved(loaded->findChild<ostrel::numBox*>(QStringLiteral("high")), 2000, 3000, 2500);
    QTest::qWait(50);
    EXPECT_TRUE(watch.shown.isEmpty());
}

TEST_F(DesignerPlugin, AFormCompiledByUicHasTheSavedValues)
{
    ostreltest::RealBoxes watch;
    QWidget form;
    // Ui::BoundsForm is the uic output of the saved form; setupUi builds it with its saved
    // properties.
    Ui::BoundsForm ui;
    ui.setupUi(&form);
    expectSaved(ui.high, 2000, 3000, 2500);
    expectSaved(ui.low, -5000, -2000, -2000.5);
    EXPECT_EQ(ui.high->BackTextColor(), QColor(0xC0, 0xFF, 0xC0));
    QTest::qWait(50);
    EXPECT_TRUE(watch.shown.isEmpty());
}

} // namespace
