#pragma once
// A boot-mode loader window against a simulated controller on COM7: the window's files in the
// program folder's Vostek/Comm, its boot waits those of a loaded machine, the window loaded and its transfer
// run as its start timer does, and its end as its button or its close timer brings it.
// Folder is the suite's program folder fixture (it owns the scratch folder `dir`).
#include "core/state.h"
#include "link/link_services.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace testsupport {

// What differs between the loaders' suites: the line settings the project starts with, the kernels the window's modes name, and the test bytes: kernel n
// (from 1) holds kernelBytes + n bytes of seed n * kernelSeed.
struct LoaderSuite {
    QString serialSettings;
    std::vector<const char*> kernels;
    int kernelBytes;
    int kernelSeed;
    int patternStep;
    int patternShift;
};

template <class Window, class Folder>
class LoaderWindowTest : public Folder {
protected:
    static constexpr int kCom = 7;

    explicit LoaderWindowTest(LoaderSuite suite)
        : suite_(std::move(suite))
    {
    }

    void SetUp() override
    {
        Folder::SetUp();
        QDir().mkpath(commDir());
        useLoadedMachineWaits(Window::timing());
        core::settings().ComPortNumber = kCom;
        core::project().SerialSettings = suite_.serialSettings;
        int n = 0;
        for (const char* name : suite_.kernels) {
            ++n;
            writeComm(QLatin1String(name), pattern(suite_.kernelBytes + n, n * suite_.kernelSeed));
        }
    }

    // Bytes that differ from their neighbours and from one seed to the next.
    QByteArray pattern(qsizetype n, int seed) const
    {
        QByteArray b(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * suite_.patternStep + seed + (i >> suite_.patternShift)) & 0xFF);
        return b;
    }

    QString commDir() const { return this->dir.file(QStringLiteral("Vostek/Comm")); }
    void writeComm(const QString& name, const QByteArray& bytes) { this->dir.write(QStringLiteral("Vostek/Comm/") + name, bytes); }
    QByteArray comm(const QString& name) const { return this->dir.read(QStringLiteral("Vostek/Comm/") + name); }

    void startSimulator(ctlsim::Config cfg)
    {
        sim.emplace(std::move(cfg), kCom);
        ASSERT_TRUE(sim->started());
    }

    // Loads the window and runs the transfer up to its result, as its start timer does.
    Window& run(int mode)
    {
        core::project().DownloadMode = int16_t(mode);
        Window& form = Window::Load();
        form.TimerStart->stop(); // the test runs the transfer itself
        form.StartTransfer();
        return form;
    }

    // The rest of the start timer's run: the button (or the close timer), the port closed, the
    // window gone.
    void finish(Window& form)
    {
        if (form.succeeded())
            form.Timeresci_Timer();
        else
            form.Command1_Click();
        form.WaitForEndAndUnload();
        EXPECT_FALSE(Window::IsLoaded());
        EXPECT_FALSE(plclink::services().loaderWindowOpen());
    }

    // The line speed of each entry of this kind in the controller's log, in order.
    std::vector<int> speeds(ctlsim::LogEntry::Kind kind)
    {
        std::vector<int> out;
        for (const auto& e : (*sim)->log())
            if (e.kind == kind)
                out.push_back(e.lineSpeed);
        return out;
    }

    std::optional<SimulatedController> sim;

private:
    LoaderSuite suite_;
};

} // namespace testsupport
