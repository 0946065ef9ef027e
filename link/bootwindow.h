#pragma once
// What the two boot-mode loader windows share around the protocol: where their files are, the
// status text each failure leaves, and the message of a port that cannot be used.
#include "platform/comm/bootprotocol.h"

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace plclink {

// name in the program's Vostek/Comm folder.
QString commFilePath(const QString& name);

// The status line a failed phase leaves: empty for a success and for an abort (the abort word
// stays) and for a port error (see showBootPortError). files names the kernel and image when
// the protocol refused their sizes.
QString bootFailureText(comm::BootOutcome outcome, const QString& files);

// The port error exit of every phase: message box, then the status text.
void showBootPortError(QLabel* status);

// The loaders' controls in a modal dialog without a control box (the button is the only way
// out): status line, progress bar, the default button, the start timer (once, 50 ms after it
// is started) and the close timer (once; the caller sets its interval).
struct LoaderControls {
    QLabel* status;
    QProgressBar* progress;
    QPushButton* button;
    QTimer* start;
    QTimer* close;
};
LoaderControls buildLoaderControls(QDialog& window);

} // namespace plclink
