#include "Console.h"

#include <cstdio>

namespace Platform {

bool Console::attach() {
    return true;
}

void Console::write(Stream stream, const QString& text) {
    std::FILE* const file = stream == Stream::Output ? stdout : stderr;
    std::fputs(text.toLocal8Bit().constData(), file);
    std::fflush(file);
}

}  // namespace Platform
