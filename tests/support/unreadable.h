#pragma once
// A file that cannot be read, for the super-user too: its mode forbids reading, and while an
// Unreadable lives the calling thread goes without the super-user's override of file modes (as a
// user's program would run). Without that right to begin with, the mode alone does it.
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class Unreadable {
public:
    explicit Unreadable(const QString& path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::Permissions());
        ::syscall(SYS_capget, &header_, kept_);
        __user_cap_data_struct without[2] = {kept_[0], kept_[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, without);
    }
    ~Unreadable()
    {
        ::syscall(SYS_capset, &header_, kept_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;

private:
    QString path_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct kept_[2]{};
};

} // namespace testsupport
