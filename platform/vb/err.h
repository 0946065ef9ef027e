#pragma once
// Errors in the form the rest of the suite reports them: a number, the procedure or object
// that raised it, and a description. An Error "reaches the caller" as a C++ exception; a
// guard that catches one records it as the pending error (Err()), which the log reads.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace vb {

// The run-time error numbers the suite raises itself.
enum ErrNumber : int32_t {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrSubscript = 9,
    ErrTypeMismatch = 13,
    ErrBadFileName = 52,
    ErrFileNotFound = 53,
    ErrIoError = 57,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectNotSet = 91,
    ErrInvalidNull = 94,
    ErrNoCurrentRecord = 3021,
    // A write went past the process's file-size limit (ulimit -f); the disk may have room.
    ErrFileTooLarge = 3100,
};

// The description the run time gives for a number when the raiser gives none.
QString standardDescription(int32_t number);

class Error : public std::runtime_error {
public:
    Error(int32_t number, QString source, QString description = QString());
    int32_t number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }

private:
    int32_t number_;
    QString source_;
    QString description_;
};

[[noreturn]] void raise(int32_t number, const QString& source, const QString& description = QString());

// The pending error: set by a guard that caught an Error, cleared when a guarded procedure
// ends normally. Number 0 means none.
struct ErrObject {
    int32_t Number = 0;
    QString Source;
    QString Description;
    void Clear() { Number = 0; Source.clear(); Description.clear(); }
    void Set(const Error& e) { Number = e.number(); Source = e.source(); Description = e.description(); }
};

ErrObject& Err();

} // namespace vb
