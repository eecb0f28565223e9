#include "WindowsErrors.h"

#include <algorithm>
#include <iterator>

namespace Platform::WindowsErrors {

namespace {

// The errors a message names by their cause; any other is Cause::Other, in the system's words.
constexpr struct {
    quint32 code;
    Cause cause;
} kCauses[] = {
    {FileNotFound, Cause::NotFound},
    {PathNotFound, Cause::NotFound},
    {DiskFull, Cause::NoSpace},
    {HandleDiskFull, Cause::NoSpace},
    {WriteProtect, Cause::ReadOnlyFileSystem},
    {AccessDenied, Cause::Permission},
    {SharingViolation, Cause::InUse},
    {LockViolation, Cause::InUse},
    {UserMappedFile, Cause::InUse},
    {CloudFileInUse, Cause::InUse},
    {CantResolveFilename, Cause::LinkLoop},
    {Directory, Cause::NotAFolder},
    {FileTooLarge, Cause::TooLarge},
    {FileExists, Cause::AlreadyExists},
    {AlreadyExists, Cause::AlreadyExists},
};

// ERROR_CLOUD_FILE_*: the provider not running, offline, signed out, timed out or failing. Its
// "in use" is a hold like any other; "not a cloud file" and "not under a sync root" are
// answers to questions this program never asks.
constexpr quint32 kCloudFileErrors[] = {
    358, CloudFileProviderNotRunning,
    363, 364,
    365, 366,
    374, 375,
    377, 378,
    379, 380,
    381, 382,
    383, 386,
    387, CloudFileNetworkUnavailable,
    389, 392,
    393, 394,
    395, 396,
    397, 398,
    404, CloudFileRequestTimeout,
};

}  // namespace

SystemError error(quint32 code, const QString& text, const Seen& seen) {
    QString words = text.trimmed();
    // 「(デバイスの種類が不正です。)。」 would end twice.
    while (words.endsWith(u'.') || words.endsWith(u'。') || words.endsWith(u'．')) words.chop(1);
    SystemError error{Cause::Other, words};
    if (std::find(std::begin(kCloudFileErrors), std::end(kCloudFileErrors), code) !=
        std::end(kCloudFileErrors)) {
        error.cause = Cause::CloudFile;
        return error;
    }
    for (const auto& entry : kCauses)
        if (entry.code == code) error.cause = entry.cause;
    if (code == AccessDenied) {
        if (seen.readOnly) {
            error.cause = Cause::ReadOnlyFile;
            return error;
        }
        if (seen.heldOpen) error.cause = Cause::InUse;
        // The holder may have let go before it was looked for.
        error.mayPass = seen.renaming;
    }
    if (error.cause == Cause::InUse) error.mayPass = true;
    return error;
}

}  // namespace Platform::WindowsErrors
