// A top-level window on a thread of its own that records the characters
// posted to it, standing in for another application's focused window.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marksmith::testing {

struct Received {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;        // 0 for a character from the input stream
    bool ViaInput = false;  // translated from a VK_PACKET key, not posted
    bool operator==(const Received&) const = default;
};

class Recorder {
public:
    // className: a class of our own by default; translate: the window's loop
    // turns keys into characters, as an application's does.
    explicit Recorder(const std::wstring& title = L"Recorder", const std::wstring& className = L"MarksmithTestRecorder",
                      bool translate = false);
    ~Recorder();

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return threadId_; }

    // Makes the recorder the foreground window with the keyboard focus.
    void BringToFront();

    // Leaves the window's thread without a focus window, as the frame of a
    // modern app is (its content has the focus, on a thread of its own).
    void DropFocus();

    // Everything received since the last call: a marker message is posted
    // after whatever is on its way and waited for, so "nothing" is certain.
    std::vector<Received> Drain();

    // Waits until the window has received one more press of the marker key
    // (F24), which input sent after other keys reaches only once they are
    // through. Each call waits for a press of its own.
    bool WaitForMarkerKey();

    // The virtual keys of the presses that reached the window (system keys
    // included, the marker key not), since the last call.
    std::vector<WPARAM> TakeKeyPresses();

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Run(std::wstring title, std::wstring className, bool translate);

    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    int markersPosted_ = 0;
    int markers_ = 0;
    int markerKeysAwaited_ = 0;
    int markerKeys_ = 0;
    std::vector<WPARAM> keyPresses_;
    bool packetPressed_ = false;
};

// Makes the window, of any thread or process, the foreground window; returns
// once `settled` holds (the window's thread has put the focus where it wants
// it) and the change of focus can no longer let go of keys held by SendInput.
// A move that the program in front before undoes is made again, three times
// at most; a window that does not keep the foreground fails the test.
void MoveForeground(HWND window, const std::function<bool()>& settled);

// Handles every message waiting for this thread.
void PumpMessages();

// Handles this thread's messages until the condition holds, within a bound
// (in milliseconds).
bool PumpUntil(const std::function<bool()>& condition, int bound = 10000);

}  // namespace marksmith::testing
