; The Windows installer: for the user who runs it, with no administrator, into
; %LOCALAPPDATA%\Programs\Brisolva. makensis is given VERSION (shown), FOLDER (the portable folder
; to install), ICON, OUTFILE and, for 64-bit Windows, WIN64.
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisolva"

Name "Brisolva ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Brisolva"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\brisolva.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Swedish"

Function .onInit
  SetShellVarContext current
!ifdef WIN64
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Brisolva" SecProgram
  SectionIn RO
  ; A running copy holds its files: the install would fail half-way.
  SetOutPath "$INSTDIR"
  File /r "${FOLDER}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Brisolva.lnk" "$INSTDIR\brisolva.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Brisolva"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brisolva.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Starta Brisolva vid inloggning" SecLogon
  CreateShortCut "$SMSTARTUP\Brisolva.lnk" "$INSTDIR\brisolva.exe"
SectionEnd

LangString DESC_Program ${LANG_SWEDISH} "Programmet, enhetsbiblioteket och det de behöver."
LangString DESC_Logon ${LANG_SWEDISH} "Brisolva startar när du loggar in, så att tillslagen fortsätter efter en omstart."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecLogon} $(DESC_Logon)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; What was installed goes; the user's settings (the registry's "VB and VBA Program Settings"),
; log and record (%LOCALAPPDATA%\Brisolva) and devices file (%APPDATA%\Brisolva) stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\Brisolva.lnk"
  Delete "$SMSTARTUP\Brisolva.lnk"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
