/*
 * Reads the calibration access code from the environment and falls back on the default when it is
 * unset or not a 16-bit value.
 */
#include "platform/smrx/accesscodes.h"

#include <QByteArray>
#include <QtGlobal>

namespace smrx {

int16_t calibrationAccessCode()
{
    const QByteArray env = qgetenv("LADRIX_CALIBRATION_ACCESS_CODE").trimmed();
    if (env.isEmpty())
        return kDefaultCalibrationAccessCode;
    bool ok = false;
    // With base 0, toInt takes 0x-prefixed hexadecimal as well as decimal.
    const int v = env.toInt(&ok, 0);
    if (!ok || v < -32768 || v > 65535) {
        // Say which setting is wrong, never its value.
        qWarning("LADRIX_CALIBRATION_ACCESS_CODE is not a 16-bit number; the default applies");
        return kDefaultCalibrationAccessCode;
    }
    // Values above 32767 wrap through uint16_t: 65535 becomes -1 and 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

} // namespace smrx
