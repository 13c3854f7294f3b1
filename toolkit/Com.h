// COM on a thread, entered only when something needs it: a screen reader's
// question (WM_GETOBJECT) or a shell call that may hand its work to a shell
// extension. Until then neither ole32 nor oleaut32 (nor combase and rpcrt4,
// which they bring) is mapped into the program: ole32 is loaded at run time
// from the system folder, never imported.
#pragma once

#include <windows.h>

namespace tk {

// Holds the apartment of the thread that makes it, for as long as it lives:
// nothing is entered when it is made; the first EnterComApartment on the
// thread enters a single-threaded apartment, which the holder leaves when
// it goes. One holder per thread at a time.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Entered() const { return entered_; }

private:
    friend bool EnterComApartment();
    ComApartment* previous_;
    bool entered_ = false;
};

// Enters this thread's single-threaded apartment unless it is in one
// already; without a holder on the thread the apartment is kept for the
// thread's life. False when COM cannot be had (then the caller goes on
// without, as it did before COM was asked for).
bool EnterComApartment();

}  // namespace tk
