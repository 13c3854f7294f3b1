#!/usr/bin/env python3
"""Reads the import tables of the shipped binaries and fails on any DLL that
Windows would look for beside the program before the system folder (only
KnownDLLs, and comctl32 bound through the manifest, are safe to import: any
other DLL of that name planted in a Downloads folder would run inside the
program), and on any function that Windows 7 lacks (those are resolved at
run time, so that the programs still start there)."""

import struct
import sys
from pathlib import Path

# KnownDLLs of Windows 10 and 11, which always come from the system folder;
# ntdll is loaded before any program; comctl32 version 6 comes from the side
# by side store the manifest names.
SAFE_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll", "ntdll.dll",
    "comctl32.dll",
}

# Every function the binaries may import, each checked to be in Windows 7 (the
# documentation's minimum supported client, or the MinGW runtime's needs of
# msvcrt, which every Windows since 2000 has). A new import fails here until
# it is checked and added; a function newer than Windows 7 is looked up at
# run time instead.
WINDOWS_7 = {
    "kernel32.dll": """
        AcquireSRWLockExclusive AcquireSRWLockShared AddVectoredExceptionHandler CloseHandle CompareFileTime CreateDirectoryW
        CreateEventA CreateEventW CreateFileMappingA CreateFileW CreateMutexW CreateProcessW CreateSemaphoreA CreateThread
        DeleteCriticalSection DisableThreadLibraryCalls DuplicateHandle EnterCriticalSection FormatMessageW FreeLibrary
        FreeLibraryAndExitThread GetCommandLineW GetCurrentProcess GetCurrentProcessId GetCurrentThread
        GetCurrentThreadId GetEnvironmentVariableW GetFileAttributesExW GetFileAttributesW GetFileSizeEx GetHandleInformation GetLastError
        GetModuleFileNameW GetModuleHandleExW GetModuleHandleW GetPrivateProfileSectionW GetPrivateProfileStringW
        GetProcAddress GetProcessAffinityMask GetStartupInfoW GetSystemDirectoryW GetSystemTimeAsFileTime
        GetThreadContext GetThreadPriority GetTickCount64 GetUserDefaultUILanguage GlobalAddAtomW GlobalDeleteAtom
        InitializeCriticalSection IsDebuggerPresent LeaveCriticalSection LoadLibraryExW LoadLibraryW LocalFree MapViewOfFile MulDiv MultiByteToWideChar
        OpenFileMappingA OpenMutexW OpenProcess OutputDebugStringA QueryFullProcessImageNameW RaiseException
        ReadFile ReleaseSRWLockExclusive ReleaseSRWLockShared ReleaseSemaphore RemoveVectoredExceptionHandler ResetEvent
        ResumeThread RtlCaptureContext RtlLookupFunctionEntry RtlUnwindEx RtlVirtualUnwind SetEvent SetLastError
        SetProcessAffinityMask SetThreadContext SetThreadPriority SetUnhandledExceptionFilter Sleep SuspendThread
        TlsAlloc TlsGetValue TlsSetValue TryEnterCriticalSection UnmapViewOfFile VirtualProtect VirtualQuery
        WaitForMultipleObjects WaitForSingleObject WideCharToMultiByte WriteFile WritePrivateProfileStringW
        __C_specific_handler lstrcatW lstrcpynW lstrlenW
        CancelIo CancelIoEx CancelSynchronousIo CompareStringOrdinal GetDriveTypeW CreateWaitableTimerW FindCloseChangeNotification
        FindFirstChangeNotificationW GetOverlappedResult ReadDirectoryChangesW SetWaitableTimer
        GlobalAlloc GlobalFree GlobalLock GlobalUnlock
        SleepConditionVariableSRW WakeAllConditionVariable FlsAlloc FlsFree FlsGetValue FlsSetValue
    """,
    "msvcrt.dll": """
        __iob_func __set_app_type __setusermatherr __wgetmainargs __winitenv _amsg_exit _beginthreadex _cexit
        _close _commode _endthreadex _errno _fmode _initterm _lock _onexit _read _setjmp _strdup _ultoa _unlock
        _wcmdln _wcsicmp abort
        calloc exit fprintf free fwrite longjmp malloc memchr memcmp memcpy memmove memset printf realloc signal
        strcmp strlen strncmp strstr vfprintf wcslen
    """,
    "user32.dll": """
        AdjustWindowRectEx AppendMenuW BeginPaint ChildWindowFromPointEx ClientToScreen CopyImage CreatePopupMenu
        CreateWindowExW DefWindowProcW DestroyIcon DestroyMenu DestroyWindow DispatchMessageW DrawEdge DrawFocusRect
        DrawTextW EnableWindow EndPaint EnumChildWindows EnumDisplayMonitors EnumThreadWindows FillRect
        GetActiveWindow GetAncestor GetAsyncKeyState GetCapture GetClassInfoExW GetClassNameW GetClientRect
        GetCursorPos GetDC GetDoubleClickTime GetFocus
        GetForegroundWindow GetGUIThreadInfo GetKeyState GetMessageW GetMonitorInfoW GetNextDlgTabItem GetParent
        GetPropW GetSysColor GetSysColorBrush GetSystemMetrics GetWindow GetWindowLongPtrW GetWindowRect GetWindowTextA
        GetWindowTextLengthW GetWindowTextW GetWindowThreadProcessId InflateRect InvalidateRect IsChild IsDialogMessageW
        IsWindow IsWindowEnabled IsWindowVisible KillTimer LoadCursorW LoadIconW LoadImageW MapVirtualKeyW
        MapWindowPoints MessageBoxW MonitorFromPoint MsgWaitForMultipleObjectsEx MonitorFromRect MonitorFromWindow MoveWindow NotifyWinEvent
        PostMessageW PostQuitMessage PostThreadMessageW PtInRect
        RegisterClassExW RegisterHotKey RegisterWindowMessageW ReleaseCapture ReleaseDC RemovePropW ScreenToClient
        SendInput SendMessageTimeoutW SendMessageW SetCapture SetCursor SetFocus SetForegroundWindow
        SetLayeredWindowAttributes SetPropW SetTimer SetWinEventHook SetWindowLongPtrW SetWindowPos
        SetWindowTextW SetWindowsHookExW ShowWindow SystemParametersInfoW TrackMouseEvent TrackPopupMenu TranslateMessage
        UnhookWinEvent UnhookWindowsHookEx UnregisterHotKey UpdateWindow CallNextHookEx GetMessageW
        PeekMessageW GetKeyboardLayout MapVirtualKeyExW ToUnicodeEx
        GetMessageTime GetRawInputData RegisterRawInputDevices
        CloseClipboard EmptyClipboard GetDesktopWindow GetLastInputInfo OpenClipboard SetClipboardData
        AllowSetForegroundWindow EndMenu GetTopWindow InSendMessage IsIconic ReplyMessage
    """,
    "gdi32.dll": """
        BitBlt CreateBitmap CreateCompatibleBitmap CreateCompatibleDC CreateDIBSection CreateFontIndirectW CreateFontW
        CreateSolidBrush DeleteDC DeleteObject GdiFlush GdiTransparentBlt GetDeviceCaps GetDIBits GetFontData
        GetGlyphIndicesW GetGlyphOutlineW GetObjectW GetPixel GetTextExtentPoint32W GetTextFaceW GetTextMetricsW
        IntersectClipRect PatBlt RestoreDC SaveDC SelectObject SetBkColor SetBkMode SetTextAlign SetTextColor
        SetViewportOrgEx TextOutW
        CreatePen GetStockObject GetTextColor Rectangle
    """,
    "comctl32.dll": """
        DefSubclassProc ImageList_Add ImageList_AddMasked ImageList_Create ImageList_Destroy ImageList_GetIcon
        RemoveWindowSubclass SetWindowSubclass
    """,
    "advapi32.dll": "GetSidSubAuthority GetSidSubAuthorityCount GetTokenInformation IsValidSid OpenProcessToken",
    "shell32.dll": "ShellExecuteExW Shell_NotifyIconW",
}
WINDOWS_7 = {dll: set(names.split()) for dll, names in WINDOWS_7.items()}

# KnownDLLs the programs still never import: COM (ole32, oleaut32, and with
# them combase and rpcrt4) is loaded at run time when a screen reader or a
# shell call first needs it, so a program that runs without costs none of
# its memory.
LOADED_WHEN_NEEDED = {"ole32.dll", "oleaut32.dll", "combase.dll", "rpcrt4.dll"}


def imports(path):
    """{dll name in lower case: [function names]} of a PE32+ file, plain and
    delay-loaded imports both (by ordinal as "#N")."""
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a PE file")
    sections_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        raise ValueError(f"{path}: not a 64-bit PE file")
    directories = optional + 112
    sections = [struct.unpack_from("<8xIIII", data, optional + optional_size + 40 * i)
                for i in range(sections_count)]

    def offset(rva):
        for virtual_size, address, raw_size, raw in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw
        raise ValueError(f"{path}: address {rva:#x} in no section")

    def text(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii")

    def names(thunks_rva):
        found, at = [], offset(thunks_rva)
        while (thunk := struct.unpack_from("<Q", data, at)[0]) != 0:
            found.append(f"#{thunk & 0xFFFF}" if thunk >> 63 else text((thunk & 0x7FFFFFFF) + 2))
            at += 8
        return found

    table = {}
    # The import directory: 20-byte entries (names of thunks, ..., DLL name, thunks).
    rva, _ = struct.unpack_from("<II", data, directories + 8)
    at = offset(rva) if rva else None
    while at is not None and (entry := struct.unpack_from("<IIIII", data, at))[3] != 0:
        table.setdefault(text(entry[3]).lower(), []).extend(names(entry[0] or entry[4]))
        at += 20
    # The delay-load directory: 32-byte entries (attributes, DLL name, ..., names of thunks, ...).
    rva, _ = struct.unpack_from("<II", data, directories + 13 * 8)
    at = offset(rva) if rva else None
    while at is not None and (entry := struct.unpack_from("<8I", data, at))[1] != 0:
        table.setdefault(text(entry[1]).lower(), []).extend(names(entry[4]))
        at += 32
    return table


def main(binaries):
    problems = []
    for binary in binaries:
        table = imports(binary)
        if not table:
            problems.append(f"{binary}: no import table found")
        print(f"{Path(binary).name}: {', '.join(sorted(table))}")
        for dll, functions in sorted(table.items()):
            if dll in LOADED_WHEN_NEEDED:
                problems.append(f"{Path(binary).name} imports {dll}: load it at run time, when first needed")
                continue
            if dll not in SAFE_DLLS:
                problems.append(f"{Path(binary).name} imports {dll}, which Windows would look for beside the "
                                f"program first: load it from the system folder at run time")
                continue
            for function in functions:
                if function not in WINDOWS_7.get(dll, ()):
                    problems.append(f"{Path(binary).name} imports {dll}!{function}: if Windows 7 has it, add it "
                                    f"to the list in {Path(__file__).name}; if not, look it up at run time")
    print("\n".join(problems) or "every import is a function of Windows 7 in a known system DLL")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
