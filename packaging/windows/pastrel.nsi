; Per-user installer of the Windows program: no administrator rights needed.
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!ifndef EXE
  !error "Pass the program with /DEXE=path\to\pastrel.exe"
!endif
!ifndef OUTFILE
  !define OUTFILE "pastrel-2.00-setup.exe"
!endif

Name "Varnock Pastrel 2.0"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Pastrel"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pastrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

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
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Varnock Pastrel 2.0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "2.00"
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

; The snippets live in the registry and stay there unless the user asks to remove them.
Section "Uninstall"
  SetShellVarContext current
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
  Delete "$INSTDIR\pastrel.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
