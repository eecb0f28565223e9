#include "Console.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace Platform {

#ifdef Q_OS_WIN

namespace {

DWORD handleName(Console::Stream stream) {
    return stream == Console::Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

// A handle the program was given: a console, or a file or pipe it was redirected to.
bool leadsSomewhere(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

bool Console::attach() {
    const Stream streams[] = {Stream::Output, Stream::Error};
    bool all = true;
    for (const Stream stream : streams)
        all = all && leadsSomewhere(GetStdHandle(handleName(stream)));
    if (all) return true;
    // Started from Explorer or a shortcut there is no parent console, and the answer goes into
    // a message box instead.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    for (const Stream stream : streams) {
        if (leadsSomewhere(GetStdHandle(handleName(stream)))) continue;
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE) return false;
        SetStdHandle(handleName(stream), console);
    }
    return true;
}

void Console::write(Stream stream, const QString& text) {
    const HANDLE handle = GetStdHandle(handleName(stream));
    if (!leadsSomewhere(handle)) return;
    DWORD written = 0;
    if (isConsole(handle)) {
        // In the console's own characters, whatever its code page.
        WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()), DWORD(text.size()),
                      &written, nullptr);
        return;
    }
    // A file or pipe gets the system's code page, as `type` and other programs read it, and the
    // line ends Windows programs expect.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray bytes = crlf.toLocal8Bit();
    WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

#else

bool Console::attach() {
    return true;
}

void Console::write(Stream stream, const QString& text) {
    std::FILE* const file = stream == Stream::Output ? stdout : stderr;
    std::fputs(text.toLocal8Bit().constData(), file);
    std::fflush(file);
}

#endif

}  // namespace Platform
