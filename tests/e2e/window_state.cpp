// Tells, from outside, what another program's window is: for the test that drives the system
// menu by keys and then checks that the window stays above the others.
//
//   window_state TITLE
//
// Writes "topmost=1 sizing=0" for the first top-level window titled TITLE: whether it has the
// topmost style and a sizing border. Exit code 1 when there is no such window, 2 for a usage
// error.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: window_state TITLE\n", stderr);
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) return 1;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    std::printf("topmost=%d sizing=%d\n", (extended & WS_EX_TOPMOST) ? 1 : 0,
                (style & WS_THICKFRAME) ? 1 : 0);
    return 0;
}
