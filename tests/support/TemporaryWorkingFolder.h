#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A new empty folder as the working folder of one test; the folder the test started in comes
// back before this one is removed.
class TemporaryWorkingFolder {
public:
    TemporaryWorkingFolder() : previous_(QDir::currentPath()) {
        entered_ = folder_.isValid() && QDir::setCurrent(folder_.path());
    }
    ~TemporaryWorkingFolder() { QDir::setCurrent(previous_); }
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    bool isValid() const { return entered_; }
    QString path() const { return folder_.path(); }

private:
    QString previous_;
    QTemporaryDir folder_;
    bool entered_ = false;
};
