// The control as a host sets it: a new control, the property setters with their checks and
// messages in both languages, the host's notifications, the layout, and how it looks.
#include "tests/ostrel/numbox_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QTest>
#include <limits>

using ostreltest::NumBoxTest;

namespace {

using NewControl = NumBoxTest;

TEST_F(NewControl, HasTheDefaultsAndShowsZero)
{
    EXPECT_EQ(box->MinValue(), -1000);
    EXPECT_EQ(box->MaxValue(), 1000);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(box->Language(), ostrel::numBox::Italiano);
    EXPECT_EQ(box->BackTextColor(), QColor(Qt::white));
    EXPECT_EQ(box->TextColor(), QColor(Qt::black));
    EXPECT_EQ(text(), QStringLiteral("0"));
    EXPECT_EQ(box->MaxDigits(), 4);
    EXPECT_EQ(box->DigitCount(), 0);
    EXPECT_EQ(box->MouseSelection(), 0);
    // The colours are kept, not yet given to the text box.
    QLineEdit plain;
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Base), plain.palette().color(QPalette::Base));
    EXPECT_EQ(box->TextFont().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(box->TextFont().pointSizeF(), 8.25);
    EXPECT_EQ(box->txtBox()->font(), box->TextFont());
    // The inner line edit covers the whole control.
    EXPECT_EQ(box->txtBox()->geometry(), box->rect());
}

// ---------------------------------------------------------------------------------------------
// Setters, through the property interface a host (or Designer) uses

struct SetterCase {
    std::string name;
    int language;
    // Set through QObject::setProperty, so the value goes through the declared property and its
    // setter.
    const char* property;
    QVariant value;
    // Stays at the old value when the setter refuses the new one.
    QVariant after; // what the getter gives afterwards
    QString text;   // the box's text afterwards
    QStringList log;
};

// Refusals come with the title "Ostrel" while the box still shows 0.
const QString kMinOverMaxIt = QStringLiteral("box Ostrel|Il minimo non può superare il massimo.|0@0");
const QString kMinOverMaxEn = QStringLiteral("box Ostrel|Min value must be less then max value.|0@0");

void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<SetterCase> setterCases()
{
    // Wrapped as the enum, so the comparison with property() matches both the type and the value.
    const QVariant italian = QVariant::fromValue(ostrel::numBox::Italiano);
    const QVariant english = QVariant::fromValue(ostrel::numBox::Inglese);
    // Example: in English, MinValue 1000.5 exceeds the max of 1000, so it is refused, MinValue
    // stays -1000 and the English message is logged. ValueAtTheTopShown logs "@0" because the host
    // is told before the text shows 1000.
    return {
        {"LanguageEnglishAccepted", 0, "Language", 1, english, "0", {"changed Language@0"}},
        {"LanguageTwoRefusedInItalian", 0, "Language", 2, italian, "0", {"box Ostrel|Lingua non accettata.|0@0"}},
        {"LanguageMinusOneRefusedInEnglish", 1, "Language", -1, english, "0", {"box Ostrel|Bad language.|0@0"}},
        {"MinValueEqualToMaxAccepted", 0, "MinValue", 1000.0, 1000.0, "0", {"changed MinValue@0"}},
        {"MaxValueEqualToMinAccepted", 0, "MaxValue", -1000.0, -1000.0, "0", {"changed MaxValue@0"}},
        {"MinValueAboveMaxRefusedInItalian", 0, "MinValue", 1001.0, -1000.0, "0", {kMinOverMaxIt}},
        {"MinValueAboveMaxRefusedInEnglish", 1, "MinValue", 1000.5, -1000.0, "0", {kMinOverMaxEn}},
        {"MaxValueBelowMinRefusedInItalian", 0, "MaxValue", -1001.0, 1000.0, "0", {kMinOverMaxIt}},
        {"MaxValueBelowMinRefusedInEnglish", 1, "MaxValue", -1001.0, 1000.0, "0", {kMinOverMaxEn}},
        {"ValueAtTheTopShown", 0, "Value", 1000.0, 1000.0, "1000", {"changed Value@0"}},
        {"ValueAtTheBottomShown", 0, "Value", -1000.0, -1000.0, "-1000", {"changed Value@0"}},
        {"FractionShownWithThePoint", 0, "Value", -0.25, -0.25, "-0.25", {"changed Value@0"}},
        {"ValueOutsideRefusedInItalian", 0, "Value", 1000.5, 0.0, "0", {"box Ostrel|Valore non compreso nel range.|0@0"}},
        {"ValueOutsideRefusedInEnglish", 1, "Value", -1001.0, 0.0, "0", {"box Ostrel|Value out of range.|0@0"}},
        {"BackTextColorKept", 0, "BackTextColor", QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), "0",
         {"changed BackTextColor@0"}},
        {"TextColorKept", 0, "TextColor", QColor(0xAB, 0xCD, 0xEF), QColor(0xAB, 0xCD, 0xEF), "0",
         {"changed TextColor@0"}},
        {"TextFontKept", 0, "TextFont", QFont(QStringLiteral("DejaVu Sans"), 12), QFont(QStringLiteral("DejaVu Sans"), 12),
         "0", {"changed TextFont@0"}},
    };
}

class Setters : public NumBoxTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(Setters, AcceptOrRefuseWithTheMessageOfTheLanguage)
{
    const SetterCase& c = GetParam();
    // A non-zero language loads Language=1 first, and load() clears the log that this produces.
    if (c.language)
        load(QStringLiteral("Language=1"));

    // setProperty reports true even for a refused value. Refusal shows only in the getter and the
    // log.
    EXPECT_TRUE(box->setProperty(c.property, c.value));

    EXPECT_EQ(box->property(c.property), c.after);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(log, c.log);
    // Setters leave MaxDigits at 4.
    EXPECT_EQ(box->MaxDigits(), 4);
}

INSTANTIATE_TEST_SUITE_P(NumBox, Setters, ::testing::ValuesIn(setterCases()),
                         [](const auto& info) { return info.param.name; });

using SetterEffects = NumBoxTest;

// A bound or value that is no finite number is refused as NaN always was: an infinite bound
// would let an infinite Value in, which the box cannot show, Enter cannot give back and the
// bag cannot load.
TEST_F(SetterEffects, RefuseBoundsAndValuesThatAreNoFiniteNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Try {
        const char* property;
        double value;
        const char* refusal;
    };
    const char* const bounds = "Il minimo non può superare il massimo.";
    const char* const range = "Valore non compreso nel range.";
    const Try tries[] = {
        {"MaxValue", inf, bounds}, {"MinValue", -inf, bounds}, {"Value", inf, range},  {"Value", -inf, range},
        {"MaxValue", nan, bounds}, {"MinValue", nan, bounds},  {"Value", nan, range},
    };
    QStringList expected;
    for (const Try& t : tries) {
        // Every try is refused, each with its own message entry.
        EXPECT_TRUE(box->setProperty(t.property, t.value));
        expected << QStringLiteral("box Ostrel|%1|0@0").arg(QString::fromUtf8(t.refusal));
    }

    EXPECT_EQ(log, expected);
    EXPECT_EQ(box->MinValue(), -1000);
    EXPECT_EQ(box->MaxValue(), 1000);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(text(), QStringLiteral("0"));
    // Nothing was stored, so the bag still holds only TextFont.
    EXPECT_EQ(ostrel::PropertyBag::fromText(box->propertyBagText()).names(), QStringList{"TextFont"});
}

TEST_F(SetterEffects, ColoursAndFontReachTheTextBox)
{
    box->setBackTextColor(QColor(0x20, 0x40, 0x80));
    box->setTextColor(QColor(0xFF, 0xFF, 0x00));
    const QFont font(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    box->setTextFont(font);
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Base), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(box->txtBox()->font(), font);
    EXPECT_EQ(box->TextFont(), font);

    // The widget's own font (a property of its own in Designer) is the same font.
    const QFont other(QStringLiteral("DejaVu Serif"), 9);
    // Setting the widget's font also reaches the inner edit and TextFont.
    box->setFont(other);
    EXPECT_EQ(box->txtBox()->font(), other);
    EXPECT_EQ(box->TextFont(), other);
}

TEST_F(SetterEffects, ABoundLeavesValueAndDigitsAlone)
{
    box->setMinValue(500);
    EXPECT_EQ(box->MinValue(), 500);
    EXPECT_EQ(box->Value(), 0); // now below the range, until set or confirmed again
    EXPECT_EQ(text(), QStringLiteral("0"));
    EXPECT_EQ(box->MaxDigits(), 4);
    // A far larger top still leaves MaxDigits at 4. In these tests only loading a bag gave a new
    // digit count.
    box->setMaxValue(100000);
    EXPECT_EQ(box->MaxDigits(), 4);
    EXPECT_EQ(log, (QStringList{"changed MinValue@0", "changed MaxValue@0"}));
}

TEST_F(SetterEffects, ResizingPutsTheValueBackOverUnconfirmedTyping)
{
    box->setValue(-2.5);
    type(QStringLiteral("{Esc}12"));
    // A resize puts the text of Value back over the typing, with the caret at its end (4 for
    // "-2.5"). The count of 2 from the typing stays.
    box->resize(box->width() + 40, box->height() + 10);
    EXPECT_EQ(text(), QStringLiteral("-2.5"));
    EXPECT_EQ(caret(), 4);
    EXPECT_EQ(box->DigitCount(), 2);
    EXPECT_EQ(box->txtBox()->geometry(), box->rect());
}

// ---------------------------------------------------------------------------------------------
// How it looks

using NumBoxLooks = testsupport::ProgramTest;

// Written whole and renamed into place: the program's shuffled runs go side by side and save the
// same files, and a plain save empties the file another run is about to check.
bool saveWhole(QWidget& w, const QString& file)
{
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and renames it on commit. The && chain stops at the
    // first failure and returns false.
    return out.open(QIODevice::WriteOnly) && w.grab().save(&out, "PNG") && out.commit();
}

TEST_F(NumBoxLooks, NewAndColouredBoxesInAHostForm)
{
    // The folder comes from a build-time macro and is created if it does not exist.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));

    ostrel::numBox fresh;
    fresh.resize(80, 21);
    fresh.show();
    // Grabbing before the window is exposed could capture an unpainted widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    const QString newFile = QDir(folder).filePath(QStringLiteral("ostrel_new.png"));
    ASSERT_TRUE(saveWhole(fresh, newFile));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Host form"));
    form.resize(260, 90);
    auto* label = new QLabel(QStringLiteral("Offset:"), &form);
    label->setGeometry(12, 30, 60, 24);
    auto* coloured = new ostrel::numBox(&form);
    coloured->setGeometry(80, 26, 160, 32);
    coloured->setMinValue(-50);
    coloured->setBackTextColor(QColor(0xFF, 0xF0, 0xC0));
    coloured->setTextColor(QColor(0x00, 0x30, 0x90));
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    font.setBold(true);
    coloured->setTextFont(font);
    // Set after the bounds so that -12.75 falls inside -50..1000.
    coloured->setValue(-12.75);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString formFile = QDir(folder).filePath(QStringLiteral("ostrel_host_form.png"));
    ASSERT_TRUE(saveWhole(form, formFile));

    EXPECT_EQ(coloured->txtBox()->text(), QStringLiteral("-12.75"));
    // Both files must exist with some content. The pixels are not compared.
    EXPECT_GT(QFileInfo(newFile).size(), 0);
    EXPECT_GT(QFileInfo(formFile).size(), 0);
}

} // namespace
