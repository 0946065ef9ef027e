#pragma once
// A simulated controller on a pseudo-terminal, reachable as COM<port> by the serial layers, for
// every suite that talks to a controller (link with ctlsim_core).
#include "tools/ctlsim/simulator.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class SimulatedController {
public:
    explicit SimulatedController(ctlsim::Config cfg, int comPort = 7)
        : sim_(std::make_unique<ctlsim::Simulator>(std::move(cfg)))
        , comPort_(comPort)
    {
        QString error;
        started_ = sim_->start(&error);
        EXPECT_TRUE(started_) << error.toStdString();
        qputenv(QStringLiteral("LADRIX_COM%1").arg(comPort).toLatin1().constData(), sim_->portPath().toLocal8Bit());
    }
    ~SimulatedController()
    {
        sim_->stop();
        qunsetenv(QStringLiteral("LADRIX_COM%1").arg(comPort_).toLatin1().constData());
    }
    ctlsim::Simulator& operator*() { return *sim_; }
    ctlsim::Simulator* operator->() { return sim_.get(); }
    int comPort() const { return comPort_; }
    // Descriptors of this process open on the controller's terminal; the simulator keeps one
    // of its own.
    int terminalDescriptors() const
    {
        int n = 0;
        const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& fd : fds)
            n += fd.symLinkTarget() == sim_->slavePath();
        return n;
    }
    bool started() const { return started_; }

private:
    std::unique_ptr<ctlsim::Simulator> sim_;
    int comPort_;
    bool started_ = false;
};

inline ctlsim::Config modelConfig(const char* model)
{
    ctlsim::Config cfg;
    cfg.model = *ctlsim::findModel(QString::fromLatin1(model));
    return cfg;
}

// The model's controller sending and taking bytes at the speed its port is set to, as a real
// line does: a reply that arrives whole in one read hides what a real line shows.
inline ctlsim::Config pacedConfig(const char* model)
{
    ctlsim::Config cfg = modelConfig(model);
    cfg.paceBaud = -1;
    return cfg;
}

} // namespace testsupport
