; The installer's account checks on their own, with what Windows reports replaced from the
; command line where Wine cannot give it (Wine has one account, always elevated):
;   probe.exe [/S] [/PROCESS=DOMAIN\name] [/SESSION=DOMAIN\name] [/ELEVATION=1|2|3]
; Writes what Windows reported, then, if the installer would go on, whether its finish page
; would offer to start the program, to probe.txt beside itself.
; makensis -DACCOUNTS=accounts.nsh -DOUTFILE=probe.exe accounts_probe.nsi

Target amd64-unicode
RequestExecutionLevel user
Unicode true
OutFile "${OUTFILE}"
Name "Vantrelix"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${ACCOUNTS}"

!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro AccountStrings

!macro Override OPTION VARIABLE
  ClearErrors
  ${GetOptions} $0 "${OPTION}" $1
  ${IfNot} ${Errors}
    StrCpy ${VARIABLE} $1
  ${EndIf}
!macroend

Function .onInit
  Call QueryAccounts
  FileOpen $9 "$EXEDIR\probe.txt" w
  FileWrite $9 "process=$ProcessAccount$\r$\nsession=$SessionAccount$\r$\nelevation=$ElevationType$\r$\n"
  FileClose $9
  ${GetParameters} $0
  !insertmacro Override "/PROCESS=" $ProcessAccount
  !insertmacro Override "/SESSION=" $SessionAccount
  !insertmacro Override "/ELEVATION=" $ElevationType
  Call CheckAccounts
  Call DecideRun
  FileOpen $9 "$EXEDIR\probe.txt" a
  FileSeek $9 0 END
  FileWrite $9 "installs=1$\r$\nrun_offered=$RunOffered$\r$\n"
  FileClose $9
  ; Only the decisions are probed; Quit alone would end with the code of an abort.
  SetErrorLevel 0
  Quit
FunctionEnd

Section
SectionEnd
