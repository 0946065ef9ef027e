#pragma once
// Small helpers of the simulator's suite.
#include "platform/smrx/smrx.h"
#include "tests/support/loadedwaits.h"

#include <QByteArray>
#include <QString>

namespace ctlsimtest {

// The Modbus master on COM port comPort at 19200 bit/s, opened; replies are waited for with a
// loaded machine's margin.
inline void openMaster(smrx::SMRX& m, int comPort, int replyTimeoutMs = testsupport::kLoadedAnswerMs)
{
    m.setCommPort(static_cast<int16_t>(comPort));
    m.setSettings(QStringLiteral("19200,n,8,1"));
    m.setReplyTimeout(replyTimeoutMs);
    m.setPortOpen(true);
}

// n bytes that differ from their neighbours, different for each seed.
inline QByteArray pattern(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return b;
}

} // namespace ctlsimtest
