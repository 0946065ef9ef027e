// A box whose text is stored single-byte: what the user types or pastes reaches the text only
// when the code page can store every character of it.
#include "platform/forms/cp1252text.h"
#include "platform/vb/cp1252.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Cp1252Box : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        forms::acceptOnlyCp1252(&box);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    }
    QLineEdit box;
};

TEST_F(Cp1252Box, TypedCharactersTheCodePageLacksAreRefused)
{
    struct Case {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {QStringLiteral("Valvola 3"), QStringLiteral("Valvola 3")},
        {QStringLiteral("àèìòù ß €5 “x” – Ÿ"), QStringLiteral("àèìòù ß €5 “x” – Ÿ")},
        {QStringLiteral("R=10") + QChar(0x03A9) + QStringLiteral("!"), QStringLiteral("R=10!")},
        {QStringLiteral("a") + QChar(0x4E2D) + QChar(0x0416) + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("?"), QStringLiteral("?")},
    };
    for (const Case& c : cases) {
        box.clear();
        testsupport::typeCharacters(&box, c.typed);
        EXPECT_EQ(box.text(), c.kept) << c.typed.toStdString();
        // What is kept comes back from the stored bytes as typed.
        EXPECT_EQ(vb::fromCp1252(vb::toCp1252(box.text())), box.text());
    }
}

TEST_F(Cp1252Box, APasteHoldingOneSuchCharacterIsRefusedWhole)
{
    QTest::keyClicks(&box, QStringLiteral("M1 "));
    QGuiApplication::clipboard()->setText(QStringLiteral("motore ") + QChar(0x03A9));
    box.paste();
    EXPECT_EQ(box.text(), QStringLiteral("M1 "));

    QGuiApplication::clipboard()->setText(QStringLiteral("motore €"));
    box.paste();
    EXPECT_EQ(box.text(), QStringLiteral("M1 motore €"));
}

} // namespace
