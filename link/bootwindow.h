#pragma once
// What Ladrix40's two boot-mode loader windows say beyond the shared loader core: where their
// files are, the status text each failure leaves, the message of a port that cannot be used,
// the line speed after the synchronisation and the fast cable's announcement.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/memorymap.h"
#include "platform/loader/loaderwindow.h"

#include <QString>

namespace smrx {
class SMRX;
}

namespace plclink {

// name in the program's Vostek/Comm folder.
QString commFilePath(const QString& name);

// The status line a failed phase leaves: empty for a success and for an abort (the abort word
// stays) and for a port error (the program's port error text). files names the kernel and
// image when the protocol refused their sizes or an image past the frame addresses.
QString bootFailureText(comm::BootOutcome outcome, const QString& files);

// The files, texts and port error message of the program's loaders.
loader::LoaderProgram loaderProgram();

// True when the project's model folder links the 64 KB program layout (it has Link64.xcl), as
// the build decides.
bool modelLinksLayout64();

// The bytes of the logic image the build puts into the memory image: the model folder's
// Fpga.bit, for an MT560 built for its expansion part; 0 otherwise.
qsizetype builtLogicBytes();

// The status line for an image its memory refused: the file, the model, the area and the sizes.
QString imageRefusal(const QString& file, const memorymap::Verdict& verdict);

// Kernel and frames after the synchronisation: the fast cable's speed when the flag is still
// set outside download mode 0.
QString bootLineSpeed();

// Tells the controller on the project's port to expect the fast cable's speed; the answer is
// not needed.
void announceFastCable(smrx::SMRX& smrx);

} // namespace plclink
