; Who the installer runs as. A per-user install goes into the folders and the Start menu of the
; account that runs it: a standard user who starts it with "Run as administrator" and types an
; administrator's password installs for that administrator, and would not find the program.
; And a program started from an elevated installer would run elevated too.

!include "LogicLib.nsh"

Var ProcessAccount ; DOMAIN\name of the installer's process
Var SessionAccount ; DOMAIN\name of whoever is signed in to this Windows session
Var ElevationType  ; TOKEN_ELEVATION_TYPE: 1 no split token, 2 elevated, 3 not elevated
Var RunOffered     ; 1 when the finish page may start the program

Function QueryAccounts
  Push $0
  Push $1
  Push $2
  StrCpy $ProcessAccount ""
  StrCpy $SessionAccount ""
  StrCpy $ElevationType 1
  System::Call 'secur32::GetUserNameExW(i 2, w .r0, *i ${NSIS_MAX_STRLEN}) i .r1' ; NameSamCompatible
  ${If} $1 <> 0
    StrCpy $ProcessAccount $0
  ${EndIf}
  ; WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION; 7 WTSDomainName, 5 WTSUserName.
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 7, *p .r0, *i .r1) i .r2'
  ${If} $2 <> 0
    System::Call '*$0(&w${NSIS_MAX_STRLEN} .r1)'
    System::Call 'wtsapi32::WTSFreeMemory(p r0)'
    System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 5, *p .r0, *i .r2) i .r2'
    ${If} $2 <> 0
      System::Call '*$0(&w${NSIS_MAX_STRLEN} .r2)'
      System::Call 'wtsapi32::WTSFreeMemory(p r0)'
      ; A service's session has no user; then there is no one else to install for.
      ${If} $2 != ""
        StrCpy $SessionAccount "$1\$2"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r2' ; TOKEN_QUERY
  ${If} $2 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .r0, i 4, *i .r2) i .r2'
    ${If} $2 <> 0
      StrCpy $ElevationType $0
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Names the two accounts when they differ; Cancel (the default) ends the installer. Silent, it
; installs: whoever runs it silently chose the account.
Function CheckAccounts
  ${If} $ProcessAccount != ""
  ${AndIf} $SessionAccount != ""
  ${AndIf} $ProcessAccount != $SessionAccount ; compared without regard to case, as Windows does
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(OtherAccount)" /SD IDOK IDOK install
    Abort
  ${EndIf}
  install:
FunctionEnd

; Started from here, the program would get the installer's rights and account; elevated, the
; Start menu starts it as the signed-in user with a normal user's rights.
Function DecideRun
  StrCpy $RunOffered 1
  ${If} $ElevationType = 2
    StrCpy $RunOffered 0
  ${EndIf}
  ${If} $SessionAccount != ""
  ${AndIf} $ProcessAccount != $SessionAccount
    StrCpy $RunOffered 0
  ${EndIf}
FunctionEnd

; After the languages.
!macro AccountStrings
  LangString OtherAccount ${LANG_ENGLISH} "This installer runs as $ProcessAccount, but $SessionAccount is signed in to Windows. Vantrelix installs for one account, without administrator rights: now it would go into the folders and the Start menu of $ProcessAccount, and $SessionAccount would not find it.$\r$\n$\r$\nTo install it for $SessionAccount, click Cancel and start the installer again with a double-click (not with $\"Run as administrator$\"). To install it for $ProcessAccount, click OK."
  LangString OtherAccount ${LANG_JAPANESE} "このインストーラーは $ProcessAccount として実行されていますが、Windows にサインインしているのは $SessionAccount です。Vantrelix は管理者権限を使わずに 1 つのアカウントにだけインストールされるため、このままでは $ProcessAccount のフォルダーとスタート メニューにインストールされ、$SessionAccount からは見つかりません。$\r$\n$\r$\n$SessionAccount にインストールするには、[キャンセル] をクリックし、インストーラーを（「管理者として実行」ではなく）ダブルクリックで起動し直してください。$ProcessAccount にインストールするには [OK] をクリックしてください。"
  LangString StartFromMenu ${LANG_ENGLISH} "Vantrelix has been installed.$\r$\n$\r$\nStart it from the Start menu: started from here, it would run with the administrator rights of this installer."
  LangString StartFromMenu ${LANG_JAPANESE} "Vantrelix のインストールが完了しました。$\r$\n$\r$\nスタート メニューから起動してください。ここから起動すると、このインストーラーと同じ管理者権限で実行されてしまいます。"
!macroend
