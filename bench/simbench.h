#pragma once
// A simulated controller for the benchmarks that talk to one over a line paced like a real one.
#include "platform/smrx/rtu.h"
#include "tools/ctlsim/simulator.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

namespace benchsupport {

// The controller of cfg on a pseudo-terminal, reachable as COM<comPort> when comPort is not 0.
// Null after telling the benchmark why it could not start.
inline std::unique_ptr<ctlsim::Simulator> startController(benchmark::State& state, ctlsim::Config cfg, int comPort = 0)
{
    auto sim = std::make_unique<ctlsim::Simulator>(std::move(cfg));
    QString error;
    if (!sim->start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    if (comPort != 0)
        qputenv(QStringLiteral("LADRIX_COM%1").arg(comPort).toLatin1().constData(), sim->portPath().toLocal8Bit());
    return sim;
}

// The model's controller pacing its bytes at paceBaud (-1: the speed its port is set to).
inline std::unique_ptr<ctlsim::Simulator> startController(benchmark::State& state, const char* model, int paceBaud,
                                                          int comPort = 0)
{
    ctlsim::Config cfg;
    cfg.model = *ctlsim::findModel(QString::fromLatin1(model));
    cfg.paceBaud = paceBaud;
    return startController(state, std::move(cfg), comPort);
}

// Seconds the line itself takes for one Modbus exchange at rate, 10 bits a byte: the request,
// the reply, and the silence the Modbus standard asks before each frame (3.5 character times,
// 1.75 ms on lines faster than 19200 bit/s), which every master of the suite keeps before each
// request (the test programs' own RTU master too) and the controller before each reply. No
// cycle can take less: a figure under 1 is a fault of the measurement.
inline double modbusExchangeSeconds(int requestBytes, int replyBytes, int rate)
{
    const int64_t charUs = (10'000'000LL + rate - 1) / rate;
    return (requestBytes + replyBytes) * 10.0 / rate + 2.0 * static_cast<double>(smrx::frameGapUs(charUs)) / 1e6;
}

} // namespace benchsupport
