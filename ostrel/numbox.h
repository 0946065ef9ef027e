#pragma once
// Ostrel: numBox, a one-line box for typing a number between a lowest and a highest value, with
// its own colours, font and Italian or English messages, and the property bag its host saves
// it in. Hosts: Qt Designer (through the plugin in designer/) and programs built from its forms.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>
#include <utility>
#include <vector>

#if defined(OSTREL_LIBRARY)
#define OSTREL_EXPORT Q_DECL_EXPORT
#else
#define OSTREL_EXPORT Q_DECL_IMPORT
#endif

class QLineEdit;

namespace ostrel {

// Saved properties: ordered Name=value entries. An entry equal to its default is not written,
// and reading an absent entry gives the default, so every value comes back as it was saved.
class OSTREL_EXPORT PropertyBag {
public:
    // A null DefaultValue means there is none: the entry is always written.
    void WriteProperty(const QString& Name, const QVariant& Value, const QVariant& DefaultValue = QVariant());
    // The stored text of the entry, or DefaultValue when there is no such entry.
    QVariant ReadProperty(const QString& Name, const QVariant& DefaultValue = QVariant()) const;
    QStringList names() const;

    // Text form: one Name=value line per entry, in writing order. Doubles are written so that
    // they read back exactly, fonts as QFont::toString, integers (colours too) in decimal.
    QString toText() const;
    // Lines without a name and an '=' are skipped; a later entry of a name replaces an earlier.
    static PropertyBag fromText(const QString& text);

private:
    void put(const QString& name, const QString& text);
    std::vector<std::pair<QString, QString>> entries_;
};

class OSTREL_EXPORT numBox : public QWidget {
    Q_OBJECT
    // In a form the bag text is what is stored: loading it takes the saved values as they are,
    // while the seven properties below go through their checks (saved one by one, bounds such as
    // 2000..3000 would be refused while the other bound is still the default).
    Q_PROPERTY(QString PropertyBag READ propertyBagText WRITE setPropertyBag DESIGNABLE false)
    Q_PROPERTY(Lingua Language READ Language WRITE setLanguage STORED false)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue STORED false)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue STORED false)
    Q_PROPERTY(double Value READ Value WRITE setValue STORED false)
    Q_PROPERTY(QColor BackTextColor READ BackTextColor WRITE setBackTextColor STORED false)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE setTextColor STORED false)
    Q_PROPERTY(QFont TextFont READ TextFont WRITE setTextFont STORED false)

public:
    enum badThing { OutOfRange = 1, NotNumeric = 2 };
    Q_ENUM(badThing)
    // A fixed type: a value outside the two (from the property system or a caller) is a value
    // of the type, which the setter refuses, not undefined.
    enum Lingua : qint16 { Italiano = 0, Inglese = 1 };
    Q_ENUM(Lingua)

    explicit numBox(QWidget* parent = nullptr);
    ~numBox() override;

    // Properties. A refused value leaves everything as it was and shows the refusal message.
    Lingua Language() const;
    void setLanguage(Lingua New_Language);
    double MinValue() const;
    void setMinValue(double New_MinValue);
    double MaxValue() const;
    void setMaxValue(double New_MaxValue);
    double Value() const;
    void setValue(double New_Value);
    QColor BackTextColor() const;
    void setBackTextColor(const QColor& New_BackTextColor);
    QColor TextColor() const;
    void setTextColor(const QColor& New_TextColor);
    QFont TextFont() const;
    void setTextFont(const QFont& NewFont);
    QString propertyBagText() const; // the bag UserControl_WriteProperties writes, as text
    void setPropertyBag(const QString& text); // runs UserControl_ReadProperties on it

    // What the typing rules keep.
    qint16 MaxDigits() const { return MaxDigits_; }
    qint16 DigitCount() const { return DigitCount_; }
    qint16 MouseSelection() const { return MouseSelection_; }
    QLineEdit* txtBox() const;

    // The container's calls.
    void UserControl_Initialize();
    void UserControl_InitProperties();
    void UserControl_ReadProperties(const ostrel::PropertyBag& PropBag);
    void UserControl_WriteProperties(ostrel::PropertyBag& PropBag) const;
    void UserControl_Resize();

    // Input handlers; the text box's key, mouse and focus events come here.
    void txtBox_KeyPress(qint16& KeyAscii);
    void txtBox_KeyUp(qint16& KeyCode, qint16 Shift);
    void txtBox_MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void txtBox_LostFocus();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void BadValue(short WhatsWrong);
    void Badkey();
    void BadRange();
    // The container's notification: Name is the property's bag entry.
    void propertyChanged(const QString& Name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyTextFont();
    void confirm();
    void showValue();
    void computeMaxDigits();
    void applyColour(QPalette::ColorRole role, quint32 ole);
    void refuse(const QString& message) const;

    class TextBox;
    TextBox* box_;
    double Value_ = 0;
    double MinValue_ = -1000;
    double MaxValue_ = 1000;
    qint16 Language_ = Italiano;
    quint32 BackTextColor_ = 0xFFFFFF; // OLE colour &HBBGGRR
    quint32 TextColor_ = 0;
    qint16 MaxDigits_ = 4;
    qint16 DigitCount_ = 0;
    qint16 MouseSelection_ = 0;
};

} // namespace ostrel
