// Saving the control into its property bag and loading it back, as a host's form does.
#include "tests/ostrel/numbox_fixture.h"

#include <QLineEdit>

using ostreltest::NumBoxTest;

namespace {

using Persistence = NumBoxTest;

QStringList linesOf(const QString& bagText)
{
    // SkipEmptyParts drops the empty part after the final '\n', so indices count only real
    // entries.
    return bagText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(Persistence, DefaultsWriteOnlyTheFontAndLoadBackAsDefaults)
{
    // A new control writes only TextFont, since every other property still equals its default.
    const QString defaults = box->propertyBagText();
    EXPECT_EQ(ostrel::PropertyBag::fromText(defaults).names(), QStringList{"TextFont"});

    box->setMaxValue(10);
    box->setValue(5);
    box->setLanguage(ostrel::numBox::Inglese);
    box->setTextColor(Qt::red);
    log.clear();
    // Entries missing from the bag load as their defaults, undoing each change made above.
    box->setPropertyBag(defaults);

    EXPECT_EQ(box->MinValue(), -1000);
    EXPECT_EQ(box->MaxValue(), 1000);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(box->Language(), ostrel::numBox::Italiano);
    EXPECT_EQ(box->TextColor(), QColor(Qt::black));
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(text(), QStringLiteral("0"));
    EXPECT_EQ(box->MaxDigits(), 4);
    // The text still reads 5 when TextFont is notified. The "0" of the default Value replaces it
    // only afterwards.
    EXPECT_EQ(log, QStringList{"changed TextFont@5"}); // the font goes through its setter
}

TEST_F(Persistence, BoundsZeroAndZeroComeBack)
{
    // Max is set first, since setting min 0 while max is still 1000 is accepted. Both 0s differ
    // from the defaults and so are written.
    box->setMaxValue(0);
    box->setMinValue(0);
    const QStringList lines = linesOf(box->propertyBagText());
    EXPECT_TRUE(lines.contains(QStringLiteral("MinValue=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MaxValue=0")));

    ostrel::numBox loaded;
    loaded.setPropertyBag(box->propertyBagText());
    EXPECT_EQ(loaded.MinValue(), 0);
    EXPECT_EQ(loaded.MaxValue(), 0);
    // A range of 0..0 leaves room for one digit.
    EXPECT_EQ(loaded.MaxDigits(), 1);
}

TEST_F(Persistence, MinimumAboveMaximumLoadsAsStoredWithoutABox)
{
    // Loading stores both bounds without the setters' check, so no message box appears.
    load(QStringLiteral("MinValue=50\nMaxValue=10"));
    EXPECT_EQ(box->MinValue(), 50);
    EXPECT_EQ(box->MaxValue(), 10);
    // Both 50 and 10 have two digits.
    EXPECT_EQ(box->MaxDigits(), 2);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Persistence, EveryValueComesBackExactly)
{
    box->setMinValue(-1e300);
    box->setValue(0.1);
    box->setLanguage(ostrel::numBox::Inglese);
    box->setBackTextColor(QColor(1, 2, 3));
    box->setTextColor(QColor(250, 251, 252));
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    font.setPointSizeF(11.5);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    box->setTextFont(font);
    // MaxValue keeps its default and is left out.
    const QString saved = box->propertyBagText();

    const QStringList lines = linesOf(saved);
    // Names come in the order the control writes them.
    EXPECT_EQ(ostrel::PropertyBag::fromText(saved).names(),
              (QStringList{"TextFont", "Language", "Value", "MinValue", "BackTextColor", "TextColor"}));
    EXPECT_EQ(lines[1], QStringLiteral("Language=1"));
    EXPECT_EQ(lines[2], QStringLiteral("Value=0.1"));
    // The bag writes the double in exponent form, and reading it back gives exactly -1e300.
    EXPECT_EQ(lines[3], QStringLiteral("MinValue=-1e+300"));
    EXPECT_EQ(lines[4], QStringLiteral("BackTextColor=197121")); // &H030201
    EXPECT_EQ(lines[5], QStringLiteral("TextColor=16579578"));   // &HFCFBFA

    ostrel::numBox loaded;
    QStringList notified;
    QObject::connect(&loaded, &ostrel::numBox::propertyChanged, [&](const QString& name) { notified << name; });
    loaded.setPropertyBag(saved);

    EXPECT_EQ(loaded.Value(), 0.1);
    EXPECT_EQ(loaded.MinValue(), -1e300);
    EXPECT_EQ(loaded.MaxValue(), 1000);
    EXPECT_EQ(loaded.Language(), ostrel::numBox::Inglese);
    EXPECT_EQ(loaded.BackTextColor(), QColor(1, 2, 3));
    EXPECT_EQ(loaded.TextColor(), QColor(250, 251, 252));
    EXPECT_EQ(loaded.TextFont(), font);
    EXPECT_EQ(loaded.txtBox()->font(), font);
    EXPECT_EQ(loaded.txtBox()->text(), QStringLiteral("0.1"));
    // Saving the loaded control again gives the same text, byte for byte.
    EXPECT_EQ(loaded.propertyBagText(), saved);
    // Loading notifies the host only through the font's setter.
    EXPECT_EQ(notified, QStringList{"TextFont"});
    EXPECT_EQ(loaded.MaxDigits(), 301); // the digits of 1e300
}

TEST_F(Persistence, LanguageOutsideThePairsLoadsAsItalian)
{
    for (const char* stored : {"Language=5", "Language=-3"}) {
        load(QString::fromLatin1(stored));
        EXPECT_EQ(box->Language(), ostrel::numBox::Italiano) << stored;
    }
    // The Italian refusal shows which language the control is actually using.
    type(QStringLiteral("{Esc}5000{Enter}"));
    EXPECT_EQ(log, (QStringList{"box Errore valore inserito.|Il valore inserito è esterno al range prefissato.|0@5000",
                                "BadRange@5000"}));
}

TEST_F(Persistence, MalformedEntriesAreSkippedAndTheRestLoads)
{
    // Bad entries are skipped one by one: a line without '=', an empty name, non-numbers, a font
    // with bad fields, an infinite value, and a language and colour outside their ranges. The
    // trailing "\r\n" still loads. TextColor=255 is the only good colour entry, and it loads as
    // red.
    load(QStringLiteral("garbage\n=5\nMinValue=abc\nMaxValue=50\nTextFont=Arial,abc,x,y,z\nValue=1e999\n"
                        "Language=70000\nBackTextColor=-5000000000\nTextColor=255\r\n"));
    EXPECT_EQ(box->MinValue(), -1000);
    EXPECT_EQ(box->MaxValue(), 50);
    EXPECT_EQ(box->Value(), 0);
    EXPECT_EQ(box->Language(), ostrel::numBox::Italiano);
    EXPECT_EQ(box->TextFont().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(box->txtBox()->font().pointSizeF(), 8.25);
    EXPECT_EQ(box->BackTextColor(), QColor(Qt::white));
    EXPECT_EQ(box->TextColor(), QColor(Qt::red));
    // The -1000 bound still gives the four digits, even though MaxValue is now 50.
    EXPECT_EQ(box->MaxDigits(), 4);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Persistence, BoundsAndValuesThatAreNoFiniteNumberKeepTheirDefaults)
{
    // Each of these fails to load as a finite double, so all three entries keep their defaults.
    for (const char* stored : {"inf", "-inf", "+inf", "infinity", "nan", "1e999", "-1e999"}) {
        SCOPED_TRACE(stored);
        const QString entry = QString::fromLatin1(stored);
        load(QStringLiteral("MinValue=%1\nMaxValue=%1\nValue=%1").arg(entry));
        EXPECT_EQ(box->MinValue(), -1000);
        EXPECT_EQ(box->MaxValue(), 1000);
        EXPECT_EQ(box->Value(), 0);
        EXPECT_EQ(box->MaxDigits(), 4);
        EXPECT_EQ(text(), QStringLiteral("0"));
        // The bag written afterwards holds only TextFont, because nothing was stored.
        EXPECT_EQ(ostrel::PropertyBag::fromText(box->propertyBagText()).names(), QStringList{"TextFont"});
    }
}

TEST_F(Persistence, LoadingShowsTheValueInItsColoursAcrossTheWidth)
{
    box->resize(150, box->height());
    // Leaves "12" typed and counted as 2 digits before loading.
    type(QStringLiteral("{Esc}12"));
    // 255 is red and 16777215 is white in the bag's integer colours.
    load(QStringLiteral("Value=-2.5\nMinValue=-5\nBackTextColor=255\nTextColor=16777215"));
    EXPECT_EQ(text(), QStringLiteral("-2.5"));
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(box->txtBox()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(box->txtBox()->width(), 150);
    // Loading replaces the text but keeps the count from the typing.
    EXPECT_EQ(box->DigitCount(), 2);
    EXPECT_EQ(box->MaxDigits(), 4);
}

TEST(PropertyBagText, DefaultsAreLeftOutAndReadBack)
{
    ostrel::PropertyBag bag;
    // A value equal to its default is not written.
    bag.WriteProperty(QStringLiteral("A"), 0.0, 0.0);
    // 0 differs from the default -1000, so it is written.
    bag.WriteProperty(QStringLiteral("B"), 0.0, -1000.0);
    bag.WriteProperty(QStringLiteral("C"), QStringLiteral("x"));
    EXPECT_EQ(bag.names(), (QStringList{"B", "C"}));
    // A missing name reads back as the default passed in.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("A"), 7), QVariant(7));
    // A stored entry wins over the default passed in.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("B"), -1000.0).toDouble(), 0.0);
    EXPECT_FALSE(bag.ReadProperty(QStringLiteral("Z")).isValid());

    // CRLF endings are accepted and a line without '=' is skipped. The later B=3 replaces B=1 but
    // keeps B's first place.
    const ostrel::PropertyBag read = ostrel::PropertyBag::fromText(QStringLiteral("B=1\r\nno entry\nC=2\nB=3\n"));
    EXPECT_EQ(read.names(), (QStringList{"B", "C"}));
    EXPECT_EQ(read.ReadProperty(QStringLiteral("B")).toString(), QStringLiteral("3"));
    // Each entry is written as name=value followed by '\n', in stored order.
    EXPECT_EQ(read.toText(), QStringLiteral("B=3\nC=2\n"));
}

} // namespace
