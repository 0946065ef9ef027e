// The toolbox entry of numBox in Qt Designer: name, group, picture, include file and the
// widget itself. In a form the control is stored through its property bag alone.
#include "ostrel/numbox.h"

#include <QIcon>
#include <QPixmap>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace {

// The toolbox picture, 16 x 15: a box holding a number and the caret.
const char* const kToolboxPicture[] = {
    "16 15 4 1",
    "  c None",
    ". c #404040",
    "w c #FFFFFF",
    "k c #000080",
    "                ",
    "                ",
    "................",
    ".wwwwwwwwwwwwww.",
    ".wwwwwkwwkkkwkw.",
    ".wwwwkkwwwwkwkw.",
    ".wkkwwkwwkkkwkw.",
    ".wwwwwkwwkwwwkw.",
    ".wwwwkkkwkkkwkw.",
    ".wwwwwwwwwwwwww.",
    "................",
    "                ",
    "                ",
    "                ",
    "                ",
};

} // namespace

class NumBoxPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    using QObject::QObject;

    // Designer keeps widgets by their class name; the toolbox shows the display name of domXml.
    QString name() const override { return QStringLiteral("ostrel::numBox"); }
    QString group() const override { return QStringLiteral("Quorvel"); }
    QString toolTip() const override { return QStringLiteral("Numeric input box"); }
    QString whatsThis() const override
    {
        return QStringLiteral("A box for a number between a lowest and a highest value.");
    }
    QString includeFile() const override { return QStringLiteral("ostrel/numbox.h"); }
    QIcon icon() const override { return QIcon(QPixmap(kToolboxPicture)); }
    bool isContainer() const override { return false; }
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface*) override { initialized_ = true; }

    QWidget* createWidget(QWidget* parent) override
    {
        auto* box = new ostrel::numBox(parent);
        connect(box, &ostrel::numBox::propertyChanged, this, &NumBoxPlugin::numBox_propertyChanged);
        return box;
    }

    QString domXml() const override
    {
        return QStringLiteral(
            "<ui language=\"c++\" displayname=\"numBox\">\n"
            " <widget class=\"ostrel::numBox\" name=\"numBox\">\n"
            "  <property name=\"geometry\">\n"
            "   <rect><x>0</x><y>0</y><width>80</width><height>21</height></rect>\n"
            "  </property>\n"
            " </widget>\n"
            "</ui>\n");
    }

public slots:
    // A property of the control changed (the container's notification): the bag, which holds
    // every saved property, must be saved with the form. Outside Designer nothing listens.
    void numBox_propertyChanged(const QString&)
    {
        auto* widget = qobject_cast<QWidget*>(sender());
        QDesignerFormWindowInterface* form = widget ? QDesignerFormWindowInterface::findFormWindow(widget) : nullptr;
        if (!form)
            return;
        auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(form->core()->extensionManager(), widget);
        const int index = sheet ? sheet->indexOf(QStringLiteral("PropertyBag")) : -1;
        if (index >= 0)
            sheet->setChanged(index, true);
    }

private:
    bool initialized_ = false;
};

#include "numboxplugin.moc"
