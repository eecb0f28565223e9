#pragma once

#include <QString>

namespace Platform {

// Standard output and error of a program that may have been started without them. A Windows
// window program gets no console: when one started it from a console window, that console is
// where its answers belong.
class Console {
public:
    enum class Stream { Output, Error };

    // Connects standard output and error that lead nowhere to the console of the program that
    // started this one; whether both now lead somewhere (a console, a file or a pipe). On
    // POSIX they always do.
    static bool attach();
    // Writes text to the stream in the encoding its reader expects: a console's own characters
    // on Windows, the locale's encoding elsewhere.
    static void write(Stream stream, const QString& text);
};

}  // namespace Platform
