#pragma once
// The launcher for tests: it records every program started and every file or address opened,
// and starts and opens nothing. A program "starts" when its file exists, as the real one would.
#include "platform/shell/launcher.h"

#include <QFileInfo>
#include <vector>

namespace testsupport {

class RecordingLauncher : public shell::Launcher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    struct Open {
        QString target;
        QString folder;
    };

    RecordingLauncher() { shell::setLauncher(this); }
    ~RecordingLauncher() override { shell::setLauncher(nullptr); }
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    shell::Started start(const QString& program, const QStringList& arguments) override
    {
        starts.push_back({program, arguments});
        if (!QFileInfo(program).isFile())
            return shell::Started{0, QStringLiteral("No such file or directory")};
        return shell::Started{++lastPid_, QString()};
    }
    int32_t open(const QString& target, const QString& folder) override
    {
        opens.push_back({target, folder});
        return openAnswer;
    }

    std::vector<Start> starts;
    std::vector<Open> opens;
    // What every open answers.
    int32_t openAnswer = shell::kOpenDone;

private:
    int64_t lastPid_ = 1000;
};

} // namespace testsupport
