// Holds a file open for a while as another program would (a virus scanner, the search indexer,
// a sync tool), for the test that presses 記憶 meanwhile.
//
//   hold_file PATH MILLISECONDS [none|read|read-delete]
//
// Opens PATH for reading, sharing nothing with other programs (or only reading, or reading and
// deleting), writes "held" once it has the file, closes it after MILLISECONDS and writes
// "released". Exit code 1 when the file cannot be opened, 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

int usage() {
    std::fputs("usage: hold_file PATH MILLISECONDS [none|read|read-delete]\n", stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || argc > 4) return usage();
    DWORD share = 0;
    if (argc == 4) {
        if (std::wcscmp(argv[3], L"read") == 0)
            share = FILE_SHARE_READ;
        else if (std::wcscmp(argv[3], L"read-delete") == 0)
            share = FILE_SHARE_READ | FILE_SHARE_DELETE;
        else if (std::wcscmp(argv[3], L"none") != 0)
            return usage();
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(DWORD(std::wcstoul(argv[2], nullptr, 10)));
    CloseHandle(file);
    std::puts("released");
    std::fflush(stdout);
    return 0;
}
