# The executable's icon, which packaging/windows draws and src/ puts into the program.
set(VANTRELIX_ICO ${PROJECT_BINARY_DIR}/packaging/windows/vantrelix.ico)
# The Windows build: where the DLLs its programs load are found, for running them under Wine:
# Qt, ICU and the mingw runtime (libstdc++, libgcc and winpthread) that scripts/windows-deps.sh
# keeps beside them.
set(VANTRELIX_WINDOWS_DLL_DIRS ${VANTRELIX_WINDOWS_DEPS}/qt/bin ${VANTRELIX_WINDOWS_DEPS}/icu/bin
  ${VANTRELIX_WINDOWS_DEPS}/runtime/bin)
