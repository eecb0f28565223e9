; Per-user installer: no administrator rights, the program under the user's programs folder, page
; files in the user's roaming application data, which the uninstaller never touches.
; makensis -DVERSION=x.y.z -DAPP_ID=id -DSTAGE=dir -DFILES=install.nsh -DUNFILES=uninstall.nsh
;          -DICON=vantrelix.ico -DNOTICE=notice.txt -DOUTFILE=setup.exe
;          [-DSIGN_PYTHON=python3 -DSIGN_SCRIPT=sign_files.py -DSIGN_ARGS=sign.args] vantrelix.nsi

Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"
!include "${__FILEDIR__}/accounts.nsh"

; Given a certificate, the build signs the installer and the uninstaller it carries.
!ifdef SIGN_ARGS
  !finalize '"${SIGN_PYTHON}" "${SIGN_SCRIPT}" "@${SIGN_ARGS}" "%1"'
  !uninstfinalize '"${SIGN_PYTHON}" "${SIGN_SCRIPT}" "@${SIGN_ARGS}" "%1"'
!endif

!define PRODUCT "Vantrelix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PAGE_FOLDER "$APPDATA\${PRODUCT}"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "Vantrelix Developers"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 Vantrelix Developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The licence page informs; nothing needs accepting.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceBottom)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${NOTICE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Elevated, the finish page offers no start and says why (accounts.nsh).
Var FinishText
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunFromPageFolder
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_PAGE_CUSTOMFUNCTION_PRE FinishPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallKeepsPages)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ConfirmShow
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; Windows' display language picks one; English is the fallback.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString LicenceBottom ${LANG_ENGLISH} "Vantrelix and the libraries it ships with come under these licences; their full texts are installed in the LICENSES folder. Click Next to continue."
LangString LicenceBottom ${LANG_JAPANESE} "Vantrelix と同梱のライブラリは上記のライセンスに従います。全文は LICENSES フォルダーにインストールされます。続けるには [次へ] をクリックしてください。"
LangString UninstallKeepsPages ${LANG_ENGLISH} "This removes the program's folder shown below and the Start menu shortcut.$\r$\nYour pages stay: the page files (pvx1.txt to pvx5.txt) in the page folder ${PAGE_FOLDER} are not deleted."
LangString UninstallKeepsPages ${LANG_JAPANESE} "下に表示したプログラムのフォルダーと、スタート メニューのショートカットを削除します。$\r$\nページは残ります。ページフォルダー「${PAGE_FOLDER}」のページファイル「pvx1.txt」～「pvx5.txt」は削除しません。"
LangString ProgramRunning ${LANG_ENGLISH} "Vantrelix is running. Close its window (store what you want to keep first), then click Retry."
LangString ProgramRunning ${LANG_JAPANESE} "Vantrelix が実行中です。残したい内容を先に記憶してからウィンドウを閉じ、[再試行] をクリックしてください。"
LangString ShortcutComment ${LANG_ENGLISH} "Snippet pad: five pages of text boxes with Copy buttons"
LangString ShortcutComment ${LANG_JAPANESE} "定型文パッド：「Copy」ボタン付きのテキストボックスが 5 ページ分"
!insertmacro AccountStrings

; A running program's files cannot be replaced or removed: wait until its window is closed.
!macro EnsureProgramClosed UN
Function ${UN}EnsureProgramClosed
  retry:
  IfFileExists "$INSTDIR\vantrelix.exe" 0 done
  ClearErrors
  FileOpen $0 "$INSTDIR\vantrelix.exe" a
  IfErrors 0 closed
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
  Abort
  closed:
  FileClose $0
  done:
FunctionEnd
!macroend
!insertmacro EnsureProgramClosed ""
!insertmacro EnsureProgramClosed "un."

Section "Install"
  Call EnsureProgramClosed
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the program in the per-user page folder and names that folder with
  ; --user-folder too, as the Linux desktop entry does.
  CreateDirectory "${PAGE_FOLDER}"
  SetOutPath "${PAGE_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vantrelix.exe" "--user-folder" \
      "$INSTDIR\vantrelix.exe" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"
  Push "$SMPROGRAMS\${PRODUCT}.lnk"
  Call SetShortcutAppId

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantrelix.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vantrelix Developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; Shown in Settings > Apps, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The shortcut on the stack gets the application ID that the program's window claims: the two then
; share one taskbar button, and a button pinned from the window starts the program as the
; shortcut does. NSIS has no command for it; the shortcut's own property store takes it.
Function SetShortcutAppId
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r1 ""
  ${If} $1 P<> 0
    ${IUnknown::QueryInterface} $1 '("${IID_IPersistFile}",.r2)'
    ${If} $2 P<> 0
      ${IPersistFile::Load} $2 '("$0",${STGM_READWRITE}).r3'
      ${IUnknown::QueryInterface} $1 '("${IID_IPropertyStore}",.r4)'
      ${If} $3 = 0
      ${AndIf} $4 P<> 0
        System::Call '*(&w${NSIS_MAX_STRLEN} "${APP_ID}")p.r6'
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r3'
        System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,$6)p.r5'
        ${IPropertyStore::SetValue} $4 '($3,$5)'
        ${IPropertyStore::Commit} $4 ""
        System::Free $3
        System::Free $5
        System::Free $6
        ${IPersistFile::Save} $2 '("$0",1)'
      ${EndIf}
      !insertmacro ComHlpr_SafeRelease $4
      ${IUnknown::Release} $2 ""
    ${EndIf}
    ${IUnknown::Release} $1 ""
  ${EndIf}
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function FinishPre
  ${If} $RunOffered = 1
    StrCpy $FinishText "$(MUI_TEXT_FINISH_INFO_TEXT)"
  ${Else}
    StrCpy $FinishText "$(StartFromMenu)"
  ${EndIf}
FunctionEnd

Function FinishShow
  ${If} $RunOffered <> 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
  ${EndIf}
FunctionEnd

Function RunFromPageFolder
  ${If} $RunOffered = 1
    SetOutPath "${PAGE_FOLDER}"
    Exec '"$INSTDIR\vantrelix.exe" --user-folder'
  ${EndIf}
FunctionEnd

; The text above the folder gets half its height again and the folder's row moves down as much:
; four lines do not hold the Japanese text with a long page folder path.
!macro MoveControl CONTROL DOWN GROW
  System::Call 'user32::GetWindowRect(p ${CONTROL}, p r0)'
  System::Call 'user32::MapWindowPoints(p 0, p $mui.UnConfirmPage, p r0, i 2)'
  System::Call '*$0(i .r1, i .r2, i .r3, i .r4)'
  IntOp $3 $3 - $1 ; width
  IntOp $4 $4 - $2 ; height
  IntOp $4 $4 + ${GROW}
  IntOp $2 $2 + ${DOWN}
  System::Call 'user32::SetWindowPos(p ${CONTROL}, p 0, i r1, i r2, i r3, i r4, i 0x14)' ; SWP_NOZORDER|SWP_NOACTIVATE
!macroend

Function un.ConfirmShow
  System::Call '*(i, i, i, i) p .r0'
  System::Call 'user32::GetWindowRect(p $mui.UnConfirmPage.Text, p r0)'
  System::Call '*$0(i, i .r1, i, i .r2)'
  IntOp $5 $2 - $1
  IntOp $5 $5 / 2
  !insertmacro MoveControl $mui.UnConfirmPage.Text 0 $5
  !insertmacro MoveControl $mui.UnConfirmPage.DirectoryText $5 0
  !insertmacro MoveControl $mui.UnConfirmPage.Directory $5 0
  System::Free $0
FunctionEnd

Section "Uninstall"
  Call un.EnsureProgramClosed
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: a folder that still holds page files or anything else of the user's stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Function .onInit
  SetShellVarContext current
  Call QueryAccounts
  Call CheckAccounts
  Call DecideRun
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd
