; The Marksmith installer: a per-user installation that needs no administrator
; rights. The release target (packaging/CMakeLists.txt) builds it and defines
;   VERSION    the product version, as CMake's project holds it ("1.5.0")
;   STAGE      the folder of the stripped files to install
;   PACKAGING  this folder
;   OUTFILE    the installer to write
;
; Command line, besides NSIS's own /S (silent) and /D=folder:
;   /AUTOSTART=1 or /AUTOSTART=0   start Marksmith at sign-in or not; without
;                                  it a new installation starts it and an
;                                  update keeps the earlier choice.

Unicode true
; 64-bit: the binaries are, and Wine here runs no 32-bit programs.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Marksmith"
!define PUBLISHER "The Marksmith developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Marksmith"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUT "$SMPROGRAMS\Marksmith.lnk"
; The single-instance mutexes of the main program and of the keyboard hint.
!define MAIN_MUTEX "quillpad_mutex"
!define HINT_MUTEX "quillpad_kbd_mutex"

; The binaries must carry the version this installer announces.
!getdllversion "${STAGE}/marksmith.exe" BUILT_
!if "${BUILT_1}.${BUILT_2}.${BUILT_3}" != "${VERSION}"
  !error "marksmith.exe carries version ${BUILT_1}.${BUILT_2}.${BUILT_3}, the release is ${VERSION}"
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Marksmith"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2008 ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "Marksmith-${VERSION}-setup.exe"

!define MUI_ICON "${PACKAGING}/marksmith.ico"
!define MUI_UNICON "${PACKAGING}/marksmith.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\marksmith.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNow)"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(HelpPage)"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(ShowHelp)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Both languages of the programs; the installer and the uninstaller take the
; one of the user's Windows display language, English for any other.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString StartNow ${LANG_ENGLISH} "Start Marksmith now"
LangString StartNow ${LANG_RUSSIAN} "Запустить Marksmith"
LangString ShowHelp ${LANG_ENGLISH} "Show the help page"
LangString ShowHelp ${LANG_RUSSIAN} "Открыть справку"
LangString HelpPage ${LANG_ENGLISH} "readme.en.htm"
LangString HelpPage ${LANG_RUSSIAN} "readme.ru.htm"
LangString AutostartSection ${LANG_ENGLISH} "Start Marksmith when I sign in"
LangString AutostartSection ${LANG_RUSSIAN} "Запускать Marksmith при входе в систему"
LangString ShortcutComment ${LANG_ENGLISH} "Type typographic characters with the control key"
LangString ShortcutComment ${LANG_RUSSIAN} "Ввод типографских символов с управляющей клавишей"
LangString CannotClose ${LANG_ENGLISH} "Marksmith is running and could not be closed: it may run as administrator.$\r$\n$\r$\nClose it (Exit in its menu in the notification area), then choose Retry."
LangString CannotClose ${LANG_RUSSIAN} "Marksmith запущен, и закрыть его не удалось: возможно, он запущен от имени администратора.$\r$\n$\r$\nЗакройте его (команда «Выход» в его меню в области уведомлений) и нажмите «Повтор»."
LangString StillRunning ${LANG_ENGLISH} "Marksmith is still running."
LangString StillRunning ${LANG_RUSSIAN} "Marksmith всё ещё запущен."
LangString CouldNotRemove ${LANG_ENGLISH} "Could not remove"
LangString CouldNotRemove ${LANG_RUSSIAN} "Не удалось удалить"

Var WasRunning

; Sets $R9 to 1 while the named mutex exists, else 0. A mutex that cannot be
; opened for waiting exists too: only "not found" (error 2) means none.
!macro MutexExists NAME
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${NAME}") p .R8 ?e'
  Pop $R5
  ${If} $R8 P<> 0
    System::Call 'kernel32::CloseHandle(p R8)'
    StrCpy $R9 1
  ${ElseIf} $R5 = 2
    StrCpy $R9 0
  ${Else}
    StrCpy $R9 1
  ${EndIf}
!macroend

; Sets $R9 to 1 while a Marksmith runs that this installer's programs cannot
; end: one started with other rights (as administrator) does not receive
; their messages; its mutex then denies full access.
!macro OutOfReach
  !insertmacro MutexExists "${MAIN_MUTEX}"
  ${If} $R9 = 1
    System::Call 'kernel32::OpenMutexW(i 0x001F0001, i 0, w "${MAIN_MUTEX}") p .R8'
    ${If} $R8 P<> 0
      System::Call 'kernel32::CloseHandle(p R8)'
      StrCpy $R9 0
    ${EndIf}
  ${EndIf}
!macroend

; Asks a running Marksmith and its keyboard hint to end, with the programs in
; FOLDER, and waits (10 s at most) until both are gone. The main program saves
; its settings on the way out. One that does not end stops the installation:
; files are never replaced under a running program. The user is asked to
; close it and try again; a silent installation ends with exit code 3.
!macro CloseMarksmith FOLDER
  ${Do}
    !insertmacro OutOfReach
    ${If} $R9 = 0
      ExecWait '"${FOLDER}\marksmith.exe" /closeall'
      ExecWait '"${FOLDER}\crib.en.exe" /closeall'
      StrCpy $R7 0
      ${Do}
        !insertmacro MutexExists "${MAIN_MUTEX}"
        StrCpy $R6 $R9
        !insertmacro MutexExists "${HINT_MUTEX}"
        ${If} $R6 = 0
        ${AndIf} $R9 = 0
          ${Break}
        ${EndIf}
        IntOp $R7 $R7 + 1
        ${If} $R7 > 100
          ${Break}
        ${EndIf}
        Sleep 100
      ${Loop}
      !insertmacro MutexExists "${MAIN_MUTEX}"
    ${EndIf}
    ${If} $R9 = 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 3
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CannotClose)" IDRETRY +2
    Abort "$(StillRunning)"
  ${Loop}
!macroend

; Deletes FILE, retrying for a while: a program that has just ended (or the
; hint that the main program starts on its way out) may still hold it.
!macro DeleteSoon FILE
  StrCpy $R7 0
  ${Do}
    ClearErrors
    Delete "${FILE}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $R7 $R7 + 1
    ${If} $R7 > 100
      DetailPrint "$(CouldNotRemove) ${FILE}"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
!macroend

!macro RemoveProgramFiles
  !insertmacro DeleteSoon "$INSTDIR\marksmith.exe"
  !insertmacro DeleteSoon "$INSTDIR\crib.en.exe"
  !insertmacro DeleteSoon "$INSTDIR\keysnare.dll"
  !insertmacro DeleteSoon "$INSTDIR\unicode-names.bin"
  !insertmacro DeleteSoon "$INSTDIR\readme.en.htm"
  !insertmacro DeleteSoon "$INSTDIR\readme.ru.htm"
!macroend

Section "Marksmith" SecProgram
  SectionIn RO
  SetShellVarContext current

  ; The new programs end whatever Marksmith runs now, installed here or not.
  !insertmacro MutexExists "${MAIN_MUTEX}"
  StrCpy $WasRunning $R9
  InitPluginsDir
  SetOutPath "$PLUGINSDIR\closer"
  File "${STAGE}/marksmith.exe"
  File "${STAGE}/crib.en.exe"
  !insertmacro CloseMarksmith "$PLUGINSDIR\closer"

  SetOutPath "$INSTDIR"
  !insertmacro RemoveProgramFiles
  File "${STAGE}/marksmith.exe"
  File "${STAGE}/crib.en.exe"
  File "${STAGE}/keysnare.dll"
  File "${STAGE}/unicode-names.bin"
  File "${STAGE}/readme.en.htm"
  File "${STAGE}/readme.ru.htm"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\marksmith.exe" "" "$INSTDIR\marksmith.exe" 0 SW_SHOWNORMAL "" \
      "$(ShortcutComment)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\marksmith.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(AutostartSection)" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\marksmith.exe"'
SectionEnd

Section "-Finish"
  ; An update that drops the choice takes back the earlier entry.
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
  ; Interactively the finish page offers to start it; a silent update starts
  ; again what it ended.
  ${If} ${Silent}
  ${AndIf} $WasRunning = 1
    Exec '"$INSTDIR\marksmith.exe"'
  ${EndIf}
SectionEnd

Function .onInit
  ; An update keeps the earlier choice about starting at sign-in.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    ClearErrors
    ReadRegStr $1 HKCU "${RUN_KEY}" "${PRODUCT}"
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "0"
      !insertmacro UnselectSection ${SecAutostart}
    ${Else}
      !insertmacro SelectSection ${SecAutostart}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro CloseMarksmith "$INSTDIR"
  !insertmacro RemoveProgramFiles
  Delete "$INSTDIR\uninstall.exe"
  ; Not recursive: whatever the user put there stays.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The settings file, %APPDATA%\marksmith\marksmith.ini, is the user's: it stays.
SectionEnd
