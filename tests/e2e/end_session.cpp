// Ends the desktop session for one program as Windows does: WM_QUERYENDSESSION to each of its
// top-level windows (hidden ones too) until one says no, then WM_ENDSESSION with the outcome to
// each window asked. Wine's own wineboot --end-session sends no ENDSESSION_* flags.
//
//   end_session TITLE [none|logoff|critical|closeapp]
//
// TITLE is the title of a visible window of the program. Writes "query N" once the queries are
// answered (1: every window agreed) and "ended" after WM_ENDSESSION. Exit code 1 when no such
// window is found, 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

struct Search {
    const wchar_t* title;
    DWORD process = 0;
    std::vector<HWND> windows;
};

BOOL CALLBACK findProcess(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (!IsWindowVisible(window) || std::wcscmp(title, search->title) != 0) return TRUE;
    GetWindowThreadProcessId(window, &search->process);
    return FALSE;
}

BOOL CALLBACK collectWindows(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process) search->windows.push_back(window);
    return TRUE;
}

int usage() {
    std::fputs("usage: end_session TITLE [none|logoff|critical|closeapp]\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2 || argc > 3) return usage();
    LPARAM flags = 0;
    if (argc == 3) {
        if (std::wcscmp(argv[2], L"logoff") == 0)
            flags = ENDSESSION_LOGOFF;
        else if (std::wcscmp(argv[2], L"critical") == 0)
            flags = ENDSESSION_CRITICAL;
        else if (std::wcscmp(argv[2], L"closeapp") == 0)
            flags = ENDSESSION_CLOSEAPP;
        else if (std::wcscmp(argv[2], L"none") != 0)
            return usage();
    }
    Search search{argv[1], 0, {}};
    EnumWindows(findProcess, reinterpret_cast<LPARAM>(&search));
    if (!search.process) {
        std::fputs("end_session: no such window\n", stderr);
        return 1;
    }
    EnumWindows(collectWindows, reinterpret_cast<LPARAM>(&search));

    // Long enough for a person, or a test, to answer a question.
    constexpr UINT kTimeoutMs = 120'000;
    std::vector<HWND> asked;
    DWORD_PTR agreed = TRUE;
    for (HWND window : search.windows) {
        DWORD_PTR answer = TRUE;
        if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, flags, SMTO_NORMAL, kTimeoutMs,
                                 &answer))
            continue;  // gone meanwhile
        asked.push_back(window);
        if (!answer) {
            agreed = FALSE;
            break;
        }
    }
    std::printf("query %d\n", agreed ? 1 : 0);
    std::fflush(stdout);
    for (HWND window : asked) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_ENDSESSION, agreed, flags, SMTO_NORMAL, kTimeoutMs,
                            &ignored);
    }
    std::puts("ended");
    std::fflush(stdout);
    return 0;
}
