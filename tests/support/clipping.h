#pragma once
// Texts a shown window cuts off: a caption wider or taller than its control, a control reaching
// past what its parents show, a frame's title run over by a control inside or beside it, a
// window title longer than its title bar can show. Boxes the user types into are not looked at:
// they scroll.
// One line per text, naming the control and its text; empty when every text fits.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace testsupport {

QStringList clippedTexts(const QWidget& window);
// The same, one line each, for a test's expectation: empty when every text fits.
std::string clipped(const QWidget& window);

// A message box as the user saw it: its text and what it cuts off ("not shown" when none came).
struct ShownBox {
    QString text;
    std::string clipped = "not shown";
};

// Runs show, and the first message box it brings up is read, grabbed to imagePath and accepted.
ShownBox answerMessageBoxOf(const std::function<void()>& show, const QString& imagePath);

} // namespace testsupport
