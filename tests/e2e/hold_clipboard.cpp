// Holds the clipboard open for a while as another program would (a clipboard manager, a remote
// desktop client), for the test that clicks Copy meanwhile.
//
//   hold_clipboard MILLISECONDS
//
// Opens the clipboard with a window of its own, without changing it, writes "held" once it has it
// open, closes it after MILLISECONDS and writes "released". Exit code 1 when the clipboard cannot
// be opened, 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: hold_clipboard MILLISECONDS\n", stderr);
        return 2;
    }
    // Opened by a window, as programs do: Wine lets a second program that opens it without one
    // in beside another that opened it without one.
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window || !OpenClipboard(window)) {
        std::fprintf(stderr, "hold_clipboard: cannot open the clipboard (error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(DWORD(std::wcstoul(argv[1], nullptr, 10)));
    CloseClipboard();
    std::puts("released");
    std::fflush(stdout);
    return 0;
}
