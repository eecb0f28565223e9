#pragma once

#include "FileSystem.h"

// What Windows' error codes mean for a page file. Written by number, without windows.h, so that
// the rules are built and tested on every system; Win32FileSystem.cpp checks the numbers
// against windows.h and tells the rules what it saw of the file.
namespace Platform::WindowsErrors {

// The codes of winerror.h that the rules name.
enum Code : quint32 {
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    WriteProtect = 19,
    SharingViolation = 32,
    LockViolation = 33,
    HandleDiskFull = 39,
    FileExists = 80,
    DiskFull = 112,
    AlreadyExists = 183,
    FileTooLarge = 223,
    Directory = 267,
    UserMappedFile = 1224,
    CantResolveFilename = 1921,
    // Of the cloud files API, which keeps files of OneDrive, Dropbox and the like online only
    // until they are read.
    CloudFileProviderNotRunning = 362,
    CloudFileNetworkUnavailable = 388,
    CloudFileInUse = 391,
    CloudFileRequestTimeout = 426,
};

// What Win32FileSystem.cpp found out about the file once Windows had refused.
struct Seen {
    // The refusal was of a rename or removal of the name, where Windows says "access denied"
    // also while another program has the file open for a moment.
    bool renaming = false;
    bool readOnly = false;  // the file has the read-only attribute
    bool heldOpen = false;  // another program has the file open
};

// The error for code, in the system's words text, which the messages put inside a sentence of
// their own: without its full stop. An online-only file's error leaves the folder of its sync
// provider to be filled in.
SystemError error(quint32 code, const QString& text, const Seen& seen = {});

}  // namespace Platform::WindowsErrors
