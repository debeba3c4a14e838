; Per-user installer of the Windows program: no administrator rights needed.
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!ifndef EXE
  !error "Pass the program with /DEXE=path\to\pastrel.exe"
!endif
!ifndef VERSION_RECORD
  !error "Pass the version with /DVERSION_RECORD=2.00: scripts/package.sh reads it from the build"
!endif
!ifndef PRODUCT_NAME
  !error "Pass the product name with /DPRODUCT_NAME=...: scripts/package.sh reads it from the build"
!endif
!ifndef OUTFILE
  !define OUTFILE "pastrel-${VERSION_RECORD}-setup.exe"
!endif

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Pastrel"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pastrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The class of Pastrel's hidden tray window, which lives as long as the program does.
!define TRAY_CLASS "Pastrel.Tray"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Pastrel" sec_main
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=pastrel.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Pastrel"
  CreateShortcut "$SMPROGRAMS\Pastrel\Pastrel.lnk" "$INSTDIR\pastrel.exe"
  CreateShortcut "$SMPROGRAMS\Pastrel\Uninstall Pastrel.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_RECORD}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Varnock Inc"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pastrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start Pastrel with Windows" sec_autostart
  WriteRegStr HKCU "${RUN_KEY}" "Pastrel" '"$INSTDIR\pastrel.exe"'
SectionEnd

; A running Pastrel ends before anything is removed: the user is asked first (a silent
; uninstall goes on as if OK had been chosen), then the program is asked through its window
; to end as through Exit. While it keeps running the uninstall stops and removes nothing.
Function un.end_pastrel
  FindWindow $0 "${TRAY_CLASS}"
  ${If} $0 = 0
    Return
  ${EndIf}
  MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION \
    "Pastrel is running. It has to end before it can be removed.$\r$\n$\r$\nChoose OK to quit Pastrel and go on, or Cancel to keep it." \
    /SD IDOK IDOK close_it
  SetErrorLevel 2
  Abort "Pastrel is still running: nothing was removed."
  close_it:
  ; Its window goes at the end; the wait is 10 s at most, as a program that does not answer
  ; gets no longer than 5 s for the request itself.
  FindWindow $0 "${TRAY_CLASS}"
  ${If} $0 <> 0
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ${EndIf}
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${TRAY_CLASS}"
    ${If} $0 = 0
      Return
    ${EndIf}
    ${If} $1 >= 100
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Pastrel did not end.$\r$\n$\r$\nChoose Exit in its tray menu, then Retry; or Cancel to keep it." \
    /SD IDCANCEL IDRETRY close_it
  SetErrorLevel 2
  Abort "Pastrel is still running: nothing was removed."
FunctionEnd

; Removes the file on the stack. A program that has just ended may hold its file for a
; moment, so the removal is tried again for 3 s; a file that stays is added to the list of
; what could not be removed, $R9.
Function un.remove_file
  Exch $0
  Push $1
  StrCpy $1 0
  ${Do}
    Delete "$0"
    ${IfNot} ${FileExists} "$0"
      ${ExitDo}
    ${EndIf}
    ${If} $1 >= 30
      DetailPrint "Could not remove $0"
      StrCpy $R9 "$R9$\r$\n$0"
      ${ExitDo}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

; The snippets live in the registry and stay there unless the user asks to remove them.
Section "Uninstall"
  SetShellVarContext current
  Call un.end_pastrel
  StrCpy $R9 ""
  DeleteRegValue HKCU "${RUN_KEY}" "Pastrel"
  ; A silent uninstall keeps the data unless /REMOVEDATA is given.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    Goto remove_data
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Also remove your snippets and settings?$\r$\n$\r$\nChoose No to keep them for a later install." \
    /SD IDNO IDNO keep_data
  remove_data:
    DeleteRegKey HKCU "Software\Varnock Inc\Pastrel"
    DeleteRegKey /ifempty HKCU "Software\Varnock Inc"
  keep_data:
  Delete "$SMPROGRAMS\Pastrel\Pastrel.lnk"
  Delete "$SMPROGRAMS\Pastrel\Uninstall Pastrel.lnk"
  RMDir "$SMPROGRAMS\Pastrel"
  Push "$INSTDIR\pastrel.exe"
  Call un.remove_file
  ; An uninstaller started in place (with _?=) cannot remove itself, and is not reported.
  ${If} "$EXEPATH" == "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
  ${Else}
    Push "$INSTDIR\uninstall.exe"
    Call un.remove_file
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
      DetailPrint "Could not remove the folder $INSTDIR"
      StrCpy $R9 "$R9$\r$\n$INSTDIR"
    ${EndIf}
  ${EndIf}
  ; When something stayed and so did the uninstaller, the entry stays too, so that the
  ; uninstall can be run again.
  ${If} $R9 == ""
  ${OrIfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  ${If} $R9 != ""
    SetErrorLevel 2
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "Pastrel was uninstalled, but these could not be removed:$R9$\r$\n$\r$\nRemove them by hand once the program that holds them has ended." \
      /SD IDOK
  ${EndIf}
SectionEnd
