/*
 * Supplies standard descriptions, builds and throws Error, and returns the one pending ErrObject
 * shared by the whole program.
 */
#include "platform/vb/err.h"

#include "platform/vb/programstate.h"

namespace vb {

QString standardDescription(int32_t number)
{
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrSubscript: return QStringLiteral("Subscript out of range");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrIoError: return QStringLiteral("Device I/O error");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrInputPastEnd: return QStringLiteral("Input past end of file");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    case ErrObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case ErrInvalidNull: return QStringLiteral("Invalid use of Null");
    case ErrNoCurrentRecord: return QStringLiteral("No current record.");
    case ErrFileTooLarge: return QStringLiteral("File too large for the file-size limit");
    // Any number not listed here, the tab strip's 380 among them, gets this generic text.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// An empty description is replaced by the standard text in both what() and description(). The base
// class is initialised before description_ moves the argument away, so it still reads the text.
Error::Error(int32_t number, QString source, QString description)
    : std::runtime_error((description.isEmpty() ? standardDescription(number) : description).toStdString())
    , number_(number)
    , source_(std::move(source))
    , description_(description.isEmpty() ? standardDescription(number) : std::move(description))
{
}

void raise(int32_t number, const QString& source, const QString& description)
{
    // Callers always leave here through the exception, which matches the [[noreturn]] declaration.
    throw Error(number, source, description);
}

ErrObject& Err()
{
    return programWide<ErrObject>(ResetStage::Platform);
}

} // namespace vb
