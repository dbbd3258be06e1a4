#pragma once

// The session manager's request that the program commit its data before the session ends, as
// the window answers it: the part of Qt's QSessionManager it uses, so that the answer can be
// tried without a session manager.
class SessionRequest {
public:
    virtual ~SessionRequest() = default;
    // Whether the program may ask the user now; it may then ask until release().
    virtual bool allowsInteraction() = 0;
    // The program has asked what it needed; the session may go on.
    virtual void release() = 0;
    // The session is not to end (the user cancelled).
    virtual void cancel() = 0;
};
